/*
 * Rounds double-precision sines to float and tests points against a player's heading.
 */
#include "common/geometry.h"

#include <cmath>

float sinOf(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float cosOf(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

bool isBallInFront(const Player& player, float bx, float by) {
  float h = player.heading * kDegToRad;
  // Projects the offset onto the facing vector: heading 0 faces +Y.
  float v = -sinOf(h) * (bx - player.x) + cosOf(h) * (by - player.y);
  return v >= 0.0f;
}
