#include "common/lanes.h"

#include <bit>
#include <cmath>

TargetLanes::TargetLanes(const Team& team) : count_(game.playerCount()), x_(), y_(), fieldPlayer_() {
  for (int j = 1; j < count_; ++j) {
    x_[j] = team.players[j].targetX;
    y_[j] = team.players[j].targetY;
    fieldPlayer_[j] = ~0u;
  }
}

void TargetLanes::move(int i, float x, float y) {
  if (i < 1 || i >= count_) return;
  x_[i] = x;
  y_[i] = y;
}

float TargetLanes::spacingSum(int i, float x, float y, float ideal) const {
  float terms[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    float dx = x - x_[j];
    float dy = y - y_[j];
    float e = std::sqrt(dx * dx + dy * dy) - ideal;
    terms[j] = std::bit_cast<float>(std::bit_cast<uint32_t>(e * e) & fieldPlayer_[j]);
  }
  if (i >= 1 && i < count_) terms[i] = 0.0f;
  float sum = 0.0f;
  for (int j = 0; j < kLanes; ++j) sum += terms[j];
  return sum;
}

PointLanes fieldPlayerPositions(const Team& team) {
  PointLanes lanes;
  for (int i = 1; i < game.playerCount(); ++i) lanes.set(i, team.players[i].x, team.players[i].y);
  return lanes;
}
