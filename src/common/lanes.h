// The targets of one team's field players side by side, for the placement searches that sum a
// spacing term over them for every candidate spot.
//
// The distances go on vector lanes; the sum stays a chain in index order, with the lanes that
// take no part adding +0.0, which changes no sum of squares. So each sum is the very float of
// the plain loop over the team. The lanes of slot 0 (the goalkeeper) and of lane 11 (no slot)
// never take part and are left out of the chain, as their +0.0 changes nothing either.
//
// A search tries two spots of one player, his target and a candidate: their two sums run side
// by side, each in its own lane of one vector, so one vector addition takes a step of both
// chains. Inline: the searches evaluate some 40 spots a step, and a call would cost them the
// spills of every register they keep across it.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/float4.h"
#include "record/game.h"

class TargetLanes {
public:
  static constexpr int kLanes = 12;  // the slots, rounded up to whole vector registers

  // The current targets of the field players 1 .. playerCount() - 1.
  TargetLanes(const Game& game, const Team& team) : count_(game.playerCount()) {
    for (int v = 0; v < kLanes / 4; ++v) {
      storeVector(x_, v, Float4{});
      storeVector(y_, v, Float4{});
      const Mask4 lane = Mask4{0, 1, 2, 3} + broadcast(static_cast<int32_t>(4 * v));
      fieldPlayers_.v[v] = (lane < broadcast(static_cast<int32_t>(count_))) & (lane != broadcast(0));
    }
    for (int j = 1; j < count_; ++j) {
      x_[j] = team.players[j].targetX;
      y_[j] = team.players[j].targetY;
    }
  }

  // Field player i's target has moved.
  void move(int i, float x, float y) {
    if (i < 1 || i >= count_) return;
    x_[i] = x;
    y_[i] = y;
  }

  // The lanes that take part in the sums for field player i: those of the other field players.
  struct Others {
    Mask4 v[kLanes / 4];  // lane k is element k % 4 of vector k / 4
  };
  Others othersThan(int i) const {
    Others o;
    const Mask4 self = broadcast(static_cast<int32_t>(i));
    for (int v = 0; v < kLanes / 4; ++v) {
      const Mask4 lane = Mask4{0, 1, 2, 3} + broadcast(static_cast<int32_t>(4 * v));
      o.v[v] = fieldPlayers_.v[v] & (lane != self);  // lane 0, the goalkeeper's, is never summed
    }
    return o;
  }

  // Over the lanes of `others`, in index order, the sums of (distance to the lane's target -
  // ideal)^2 from two spots (a, with idealA, and b, with idealB): the floats of two plain loops.
  struct Sums {
    float a, b;
  };
  Sums spacingSums(const Others& others, float ax, float ay, float idealA, float bx, float by, float idealB) const {
    const Float4 pax = broadcast(ax), pay = broadcast(ay), pbx = broadcast(bx), pby = broadcast(by);
    const Float4 ia = broadcast(idealA), ib = broadcast(idealB);
    Float4 sums{};  // element 0: spot a's chain, element 1: spot b's
    for (int v = 0; v < kLanes / 4; ++v) {
      const Float4 tx = vectorAt(x_, v), ty = vectorAt(y_, v);
      const Float4 dax = pax - tx, day = pay - ty, dbx = pbx - tx, dby = pby - ty;
      const Float4 ea = sqrtLanes(dax * dax + day * day) - ia, eb = sqrtLanes(dbx * dbx + dby * dby) - ib;
      const Float4 ta = masked(ea * ea, others.v[v]), tb = masked(eb * eb, others.v[v]);
      // The terms of lanes 4v .. 4v + 3 as pairs (a, b) in elements 0 and 1, in lane order.
      const Float4 low = __builtin_shufflevector(ta, tb, 0, 4, 1, 5);
      const Float4 high = __builtin_shufflevector(ta, tb, 2, 6, 3, 7);
      if (v != 0) sums += low;  // lane 0 never takes part
      sums += __builtin_shufflevector(low, low, 2, 3, 2, 3);
      sums += high;
      if (v != kLanes / 4 - 1) sums += __builtin_shufflevector(high, high, 2, 3, 2, 3);  // nor lane 11
    }
    return {sums[0], sums[1]};
  }

private:
  int count_;
  Others fieldPlayers_;  // the lanes of the field players 1 .. count_ - 1
  alignas(16) float x_[kLanes];
  alignas(16) float y_[kLanes];
};
