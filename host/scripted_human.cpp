/*
 * Picks the keys by a fixed order of rules in which the first that applies returns: shoot, pass,
 * run at the goal, hand control to a nearer team-mate, chase the ball. Each rule aims through
 * aimKeysToward with a vector that starts at the controlled player. The one thing kept between
 * calls is the time of the last press, so the result depends on the calls before and the timer has
 * to move forward for a press to come back.
 */
#include "scripted_human.h"

#include <cmath>

#include "record_view.h"

namespace pitchhost {

namespace {

constexpr int32_t kPressGapMs = 500;
constexpr float kShootRange = 22.0f;    // distance to the goal from which he shoots
constexpr float kPressureRange = 3.0f;  // an opponent this near makes him pass
constexpr float kSwitchRatio = 0.5f;    // a team-mate at half his distance to the ball takes over

float dist(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

bool holdsBallState(int32_t state) {
  return state == kStateHasBall || state == kStateMustServe || state == kStateGoalKeeperHasBall;
}

}  // namespace

uint32_t aimKeysToward(float dx, float dy) {
  float len = std::sqrt(dx * dx + dy * dy);
  // Written as a negated >= so that a NaN length gives no keys either.
  if (!(len >= 0.5f)) return 0;
  // cos 67.5 degrees: a component above it puts that axis into the closest of eight directions.
  const float edge = 0.3827f * len;
  uint32_t keys = 0;
  // (3, 4) has length 5 and an edge of about 1.91, so both axes are set; (1, 4) has an edge of
  // about 1.58, so only plus Y is.
  if (dx > edge) keys |= kKeyAimPlusX;
  if (dx < -edge) keys |= kKeyAimMinusX;
  if (dy > edge) keys |= kKeyAimPlusY;
  if (dy < -edge) keys |= kKeyAimMinusY;
  return keys;
}

uint32_t ScriptedHuman::keys(const HumanSight& s, const Pitch& pitch, int32_t timer) {
  if (s.controlMode == 0) return 0;
  const int n = s.playersPerTeam;
  const int me = s.controlledActor;
  if (me < 0 || me >= n) return 0;
  const PlayerBody& self = s.players[0][me];
  // lastPress_ starts far below zero, so a timer that begins at 0 allows a press at once.
  const bool canPress = timer - lastPress_ >= kPressGapMs;
  auto press = [&](uint32_t aim) {
    lastPress_ = timer;
    return aim | kKeyPass;
  };

  const float goalX = pitch.centerX;
  const float goalY = pitch.centerY + pitch.halfLength;  // team 0 attacks the high-Y goal
  const bool teamHasBall = holdsBallState(s.state) && s.teamIdxWithBall == 0;

  if (teamHasBall && s.playerIdxWithBall == me) {
    float toGoal = dist(self.x, self.y, goalX, goalY);
    if (toGoal < kShootRange && canPress) return press(aimKeysToward(goalX - self.x, goalY - self.y));
    float nearestOpponent = 1e9f;
    // Player 0 is left out; with one player a side the distance stays 1e9 and no pass is tried.
    for (int j = 1; j < n; ++j) {
      float d = dist(self.x, self.y, s.players[1][j].x, s.players[1][j].y);
      if (d < nearestOpponent) nearestOpponent = d;
    }
    if (nearestOpponent < kPressureRange && canPress) {
      // The nearest team-mate who stands ahead of him.
      int best = -1;
      float bestD = 1e9f;
      for (int i = 1; i < n; ++i) {
        if (i == me || s.players[0][i].y < self.y) continue;
        float d = dist(self.x, self.y, s.players[0][i].x, s.players[0][i].y);
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
      if (best >= 0) return press(aimKeysToward(s.players[0][best].x - self.x, s.players[0][best].y - self.y));
    }
    return aimKeysToward(goalX - self.x, goalY - self.y);
  }

  float myDistance = dist(self.x, self.y, s.ballX, s.ballY);
  if (s.controlMode >= 3 && canPress && myDistance > 8.0f) {
    int nearest = -1;
    // At 20 from the ball, only a team-mate nearer to it than 10 takes over.
    float nearestD = myDistance * kSwitchRatio;
    for (int i = 1; i < n; ++i) {
      if (i == me) continue;
      float d = dist(s.players[0][i].x, s.players[0][i].y, s.ballX, s.ballY);
      if (d < nearestD) {
        nearestD = d;
        nearest = i;
      }
    }
    if (nearest >= 0) return press(aimKeysToward(s.players[0][nearest].x - self.x, s.players[0][nearest].y - self.y));
  }
  return aimKeysToward(s.ballX - self.x, s.ballY - self.y);
}

}  // namespace pitchhost
