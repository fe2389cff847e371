/*
 * Ground-plane helpers: sines rounded from double, distance, a facing test and pitch orientation.
 */
#include "match/geometry.h"

#include <cmath>

float sinOf(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float cosOf(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

float distance2D(float x1, float y1, float x2, float y2) { return std::sqrt(distanceSq(x1, y1, x2, y2)); }

bool isBallInFront(const Player& player, float bx, float by) {
  float h = player.heading * kDegToRad;
  // Positive along (-sin h, cos h): at heading 90, towards smaller x.
  float v = -sinOf(h) * (bx - player.x) + cosOf(h) * (by - player.y);
  return v >= 0.0f;
}

// Compared exactly, so 360 does not count as 0.
bool isLongAxisY() { return game.fieldAngle == 0.0f || game.fieldAngle == 180.0f || game.fieldAngle == -180.0f; }
