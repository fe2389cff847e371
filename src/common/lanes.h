// The targets of one team's field players side by side, for the placement searches that sum a
// spacing term over them for every candidate spot.
//
// The distances go on vector lanes; the sum stays a chain in index order, with the lanes that
// take no part adding +0.0, which changes no sum of squares. So each sum is the very float of
// the plain loop over the team.
#pragma once

#include <cstdint>

#include "record/game.h"

class TargetLanes {
public:
  static constexpr int kLanes = 12;  // the slots, rounded up to whole vector registers

  // The current targets of the field players 1 .. playerCount() - 1.
  explicit TargetLanes(const Team& team);
  // Field player i's target has moved.
  void move(int i, float x, float y);
  // Sum over the field players j other than i, in index order, of
  // (distance from (x, y) to j's target - ideal)^2.
  float spacingSum(int i, float x, float y, float ideal) const;

private:
  int count_;
  alignas(16) float x_[kLanes];
  alignas(16) float y_[kLanes];
  alignas(16) uint32_t fieldPlayer_[kLanes];  // all ones for the lanes of field players
};
