// Four floats side by side, for the searches that measure one spot against many players: the
// vector extension of GCC and clang, which SSE2 and WebAssembly's 128-bit SIMD carry out lane by
// lane, every operation rounding as its scalar form does.
#pragma once

using Float4 = float __attribute__((vector_size(16)));

inline Float4 broadcast(float v) { return Float4{v, v, v, v}; }

// Per lane `if (a < acc) acc = a;`: the scalar search's strict test, so a lane that is not a
// number never wins and the lanes of `acc` stay numbers.
inline Float4 keepSmaller(Float4 a, Float4 acc) { return a < acc ? a : acc; }

// The smallest lane of `v`, all of whose lanes are numbers. A strict search in index order over
// the values of all lanes ends on this very float: with no not-a-number among them, and no -0.0
// (sums of squares never are), the smallest value is one float whatever the order of the tests.
inline float smallestLane(Float4 v) {
  const float a = v[0] < v[1] ? v[0] : v[1];
  const float b = v[2] < v[3] ? v[2] : v[3];
  return a < b ? a : b;
}
