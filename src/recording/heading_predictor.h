// The heading predictor. A host turns a player the way he walks, so a heading is predicted from
// the step's movement of the player: atan2(-dx, dy) in degrees, 0 to 360, as the record's
// headings are. Integer arithmetic only, so that every platform predicts the same bits whatever
// its floating-point settings: the writer and the reader must predict alike to the bit.
#pragma once

#include <bit>
#include <cstdint>

#include "record_words.h"

namespace recording {

// A float's value in units of 2^-24, truncated toward zero; false when it is not finite or its
// magnitude is 2^38 or more.
inline bool fixedOf(uint32_t bits, int64_t& value) {
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  if (exponent == 0xFF) return false;
  const int shift = exponent - 126;  // in units of 2^-24 the value is mantissa * 2^shift
  if (shift > 38) return false;      // below 2^62 units: a difference of two fits 64 bits
  int64_t mantissa = exponent == 0 ? 0 : (bits & 0x7FFFFF) | 0x800000;  // subnormals are 0 here
  int64_t v = shift >= 0 ? mantissa << shift : shift > -24 ? mantissa >> -shift : 0;
  value = bits >> 31 ? -v : v;
  return true;
}

// The float bits nearest a / 2^22 (ties to even), for 0 < a < 2^31.
inline uint32_t floatBitsOf(uint32_t a) {
  const int width = static_cast<int>(std::bit_width(a));
  uint32_t mantissa;
  int exponent = width - 1 - 22 + 127;
  if (width > 24) {
    const int drop = width - 24;
    mantissa = a >> drop;
    const uint32_t rest = a & ((1u << drop) - 1), half = 1u << (drop - 1);
    if (rest > half || (rest == half && (mantissa & 1))) ++mantissa;
    if (mantissa == 1u << 24) {
      mantissa >>= 1;
      ++exponent;
    }
  } else {
    mantissa = a << (24 - width);
  }
  return static_cast<uint32_t>(exponent) << 23 | (mantissa & 0x7FFFFF);
}

// atan(2^-i) in degrees, in units of 2^-22 degree, rounded.
inline constexpr int64_t kAtanTable[28] = {188743680, 111421900, 58872272, 29884485, 15000234, 7507429, 3754631,
                                           1877430,   938729,    469366,   234683,   117342,   58671,   29335,
                                           14668,     7334,      3667,     1833,     917,      458,     229,
                                           115,       57,        29,       14,       7,        4,       2};
inline constexpr int64_t kFullTurn = int64_t{360} << 22;
inline constexpr uint32_t k360Bits = 0x43B40000u;  // 360.0f

// The heading of a movement (dx, dy) in units of 2^-24, as float bits; false when there is none.
inline bool headingBitsOf(int64_t dx, int64_t dy, uint32_t& bits) {
  // The heading h faces (-sin h, cos h): it is the angle of the vector (dy, -dx).
  int64_t x = dy, y = -dx;
  if (x == 0 && y == 0) return false;
  if (x == 0 || y == 0) {  // along an axis: exactly, as the rotations below would only come near
    bits = y == 0 ? (x > 0 ? 0 : 0x43340000u) : (y > 0 ? 0x42B40000u : 0x43870000u);  // 0, 180, 90, 270
    return true;
  }
  // Bring the larger part to 2^29 or more and below 2^30: room for CORDIC's growth, and bits
  // enough for its precision.
  while ((x < 0 ? -x : x) >= (int64_t{1} << 30) || (y < 0 ? -y : y) >= (int64_t{1} << 30)) {
    x /= 2;
    y /= 2;
  }
  while ((x < 0 ? -x : x) < (int64_t{1} << 29) && (y < 0 ? -y : y) < (int64_t{1} << 29)) {
    x *= 2;
    y *= 2;
  }
  int64_t angle = 0;
  if (x < 0) {  // the rotations below converge in the right half-plane
    x = -x;
    y = -y;
    angle = kFullTurn / 2;
  }
  for (int i = 0; i < 28; ++i) {
    const int64_t xs = x >> i, ys = y >> i;
    if (y > 0) {
      x += ys;
      y -= xs;
      angle += kAtanTable[i];
    } else {
      x -= ys;
      y += xs;
      angle -= kAtanTable[i];
    }
  }
  if (angle < 0) angle += kFullTurn;
  if (angle >= kFullTurn) angle -= kFullTurn;
  bits = angle == 0 ? 0 : floatBitsOf(static_cast<uint32_t>(angle));
  if (bits >= k360Bits) bits = 0;  // rounded up to 360: the host says 0
  return true;
}

// The change of heading word w that the movement of its player in this step predicts, or
// `fallback` when he did not move or his position is no number.
inline uint32_t predictedHeadingChange(const Words& previous, const Words& before, int w, uint32_t fallback) {
  const int xw = w - (kPlayerHeading - kPlayerX), yw = w - (kPlayerHeading - kPlayerY);
  if (before[xw] == previous[xw] && before[yw] == previous[yw]) return fallback;
  int64_t x0, x1, y0, y1;
  uint32_t heading;
  if (!fixedOf(previous[xw], x0) || !fixedOf(before[xw], x1) || !fixedOf(previous[yw], y0) ||
      !fixedOf(before[yw], y1) || !headingBitsOf(x1 - x0, y1 - y0, heading)) {
    return fallback;
  }
  return heading - previous[w];
}

}  // namespace recording
