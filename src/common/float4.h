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

// `if (a < acc) acc = a;`, in every lane: a search's strict test, so a value that is not a
// number never wins.
inline float keepSmaller(float a, float acc) { return a < acc ? a : acc; }
inline Float4 keepSmaller(Float4 a, Float4 acc) { return a < acc ? a : acc; }
