// The targets of one team's field players side by side, for the placement searches that sum a
// spacing term over them for every candidate spot.
//
// The distances go on vector lanes; the sum stays a chain in index order, with the lanes that
// take no part adding +0.0, which changes no sum of squares. So each sum is the very float of
// the plain loop over the team. The lanes of slot 0 (the goalkeeper) and of lane 11 (no slot)
// never take part and are left out of the chain, as their +0.0 changes nothing either; a search
// may put two points of its own there, whose distances it then has with the targets'.
//
// Inline: the searches evaluate some 40 spots a step, and a call would cost them the spills of
// every register they keep across it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/float4.h"
#include "record/game.h"

class TargetLanes {
public:
  static constexpr int kLanes = 12;                             // the slots, rounded up to whole vector registers
  static constexpr int kSpareLow = 0, kSpareHigh = kLanes - 1;  // the lanes of no field player

  // The current targets of the field players 1 .. playerCount() - 1.
  explicit TargetLanes(const Team& team) : count_(game.playerCount()) {
    for (int j = 0; j < kLanes; ++j) {
      const bool fieldPlayer = j >= 1 && j < count_;
      x_[j] = fieldPlayer ? team.players[j].targetX : 0.0f;
      y_[j] = fieldPlayer ? team.players[j].targetY : 0.0f;
      fieldPlayer_[j] = fieldPlayer ? ~0u : 0u;
    }
  }

  // Field player i's target has moved.
  void move(int i, float x, float y) {
    if (i < 1 || i >= count_) return;
    x_[i] = x;
    y_[i] = y;
  }

  // The points of the spare lanes, kSpareLow and kSpareHigh.
  void setSpares(float lowX, float lowY, float highX, float highY) {
    x_[kSpareLow] = lowX;
    y_[kSpareLow] = lowY;
    x_[kSpareHigh] = highX;
    y_[kSpareHigh] = highY;
  }

  // distance2D from (x, y) to each lane's point.
  struct Distances {
    alignas(16) float d[kLanes];
  };
  Distances distancesFrom(float x, float y) const {
    Distances out;
    for (int j = 0; j < kLanes; ++j) {
      float dx = x - x_[j];
      float dy = y - y_[j];
      out.d[j] = std::sqrt(dx * dx + dy * dy);
    }
    return out;
  }

  // Sum over the field players j other than i, in index order, of
  // (distance from the spot to j's target - ideal)^2, with the spot's distances `d`.
  float spacingSum(const Distances& d, int i, float ideal) const {
    alignas(16) float terms[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      float e = d.d[j] - ideal;
      terms[j] = std::bit_cast<float>(std::bit_cast<uint32_t>(e * e) & fieldPlayer_[j]);
    }
    if (i >= 1 && i < count_) terms[i] = 0.0f;
    float sum = 0.0f;
    for (int j = 1; j < kPlayerSlots; ++j) sum += terms[j];
    return sum;
  }
  float spacingSum(int i, float x, float y, float ideal) const { return spacingSum(distancesFrom(x, y), i, ideal); }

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
