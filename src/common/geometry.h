// Geometry helpers shared by every subsystem. All in single precision, in the ground plane.
//
// Sine and cosine are taken in double precision and rounded to float: the single-precision
// functions of the C libraries of Linux and Windows differ in the last bit for some angles,
// their double-precision ones rounded to float agree, so both builds compute the same floats.
#pragma once

#include <cmath>

#include "common/float4.h"
#include "record/game.h"

// Degrees to radians: 3.141592 rounded to single precision, divided by 180.
inline constexpr float kDegToRad = 3.141592f / 180.0f;
static_assert(kDegToRad == 0.01745328903198242f);

float sinOf(float radians);
float cosOf(float radians);
// Of an angle in degrees; the product with kDegToRad is rounded to float first.
inline float sinDeg(float degrees) { return sinOf(degrees * kDegToRad); }
inline float cosDeg(float degrees) { return cosOf(degrees * kDegToRad); }

// The square of distance2D, without the root: proximity tests compare squares.
inline float distanceSq(float x1, float y1, float x2, float y2) {
  float dx = x1 - x2;
  float dy = y1 - y2;
  return dx * dx + dy * dy;
}
inline float distance2D(float x1, float y1, float x2, float y2) { return std::sqrt(distanceSq(x1, y1, x2, y2)); }
// distance2D from (x, y) to (px, py), for one spot (float) or one in every lane (Float4).
template <class F>
F distanceTo(F x, F y, float px, float py) {
  const F dx = x - px;
  const F dy = y - py;
  return squareRoot(dx * dx + dy * dy);
}

// True when the point is level with or ahead of the player's facing direction.
bool isBallInFront(const Player& player, float bx, float by);

// True for the pitch orientations whose long axis is world Y (fieldAngle 0, 180 or -180).
inline bool isLongAxisY(const Game& game) {
  return game.fieldAngle == 0.0f || game.fieldAngle == 180.0f || game.fieldAngle == -180.0f;
}
