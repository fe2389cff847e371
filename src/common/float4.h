// Four floats side by side, for the searches that measure one spot against many players: the
// vector extension of GCC and clang, which SSE2 and WebAssembly's 128-bit SIMD carry out lane by
// lane, every operation rounding as its scalar form does.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));  // per lane all ones or zero, as comparisons give

inline Float4 broadcast(float v) { return Float4{v, v, v, v}; }
inline Mask4 broadcast(int32_t v) { return Mask4{v, v, v, v}; }

// The lanes of `v` where `mask` is set, +0.0 in the others.
inline Float4 masked(Float4 v, Mask4 mask) { return std::bit_cast<Float4>(std::bit_cast<Mask4>(v) & mask); }

// Vector v of an array of lanes (its lanes 4v .. 4v + 3), and back.
inline Float4 vectorAt(const float* lanes, int v) {
  Float4 out;
  std::memcpy(&out, lanes + static_cast<ptrdiff_t>(v) * 4, sizeof out);
  return out;
}
inline void storeVector(float* lanes, int v, Float4 value) {
  std::memcpy(lanes + static_cast<ptrdiff_t>(v) * 4, &value, sizeof value);
}

// std::sqrt lane by lane, correctly rounded as the scalar one (no errno: -fno-math-errno), which
// the compilers carry out as one vector square root.
inline Float4 sqrtLanes(Float4 v) { return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])}; }

// For formulas written once for one value (float) and for four side by side (Float4): a
// constant of the formula's type, and the square root.
template <class F>
F splat(float v) {
  if constexpr (std::is_same_v<F, Float4>) {
    return broadcast(v);
  } else {
    return v;
  }
}
inline float squareRoot(float v) { return std::sqrt(v); }
inline Float4 squareRoot(Float4 v) { return sqrtLanes(v); }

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
