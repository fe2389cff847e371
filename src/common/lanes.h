// The targets of one team's field players side by side, for the placement searches that sum a
// spacing term over them for every candidate spot.
//
// The distances go on vector lanes; the sum stays a chain in index order, with the lanes that
// take no part adding +0.0, which changes no sum of squares. So each sum is the very float of
// the plain loop over the team.
#pragma once

#include <cstdint>
#include <limits>

#include "common/float4.h"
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

// Up to 12 points side by side, for the searches of the nearest one to a spot; a lane without
// a point lies infinitely far away and is never the nearest.
class PointLanes {
public:
  static constexpr int kLanes = 12;

  PointLanes() {
    for (int v = 0; v < kVectors; ++v) x_[v] = y_[v] = broadcast(std::numeric_limits<float>::infinity());
  }
  void set(int lane, float x, float y) {
    if (lane < 0 || lane >= kLanes) return;
    x_[lane / 4][lane % 4] = x;
    y_[lane / 4][lane % 4] = y;
  }

  // The smallest squared distance from (x, y) to a point, or `start` when none is nearer: the
  // float of the strict search over the points in lane order (float4.h says why the order of
  // the tests does not matter).
  float nearestSq(float x, float y, float start) const {
    const Float4 px = broadcast(x), py = broadcast(y);
    Float4 best = broadcast(start);
    for (int v = 0; v < kVectors; ++v) {
      const Float4 dx = px - x_[v];
      const Float4 dy = py - y_[v];
      best = keepSmaller(dx * dx + dy * dy, best);
    }
    return smallestLane(best);
  }

private:
  static constexpr int kVectors = kLanes / 4;
  Float4 x_[kVectors];  // lane k is element k % 4 of vector k / 4
  Float4 y_[kVectors];
};

// The positions of the team's field players 1 .. playerCount() - 1, each in the lane of his index.
PointLanes fieldPlayerPositions(const Team& team);
