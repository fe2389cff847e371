// A kick that the engine orders by itself for a carrier whom someone else steers (the page's
// second person, an agent of the vector environment), taken back after the step: he keeps the
// ball, as after a dribble, and the pass roles are as they were. A kick ordered before the step
// (his own pass) stands.
#pragma once

#include <cstdint>

#include "host/driver.h"

namespace pitchhost {

// The record of the kick and the pass roles before a step.
struct CarrierBefore {
  bool valid = false;  // the step starts in open play
  int32_t roles[kTeams][kPlayerSlots] = {};
  int32_t kickBall = 0;
  float kick[3] = {};
  int32_t holder = -1;
};
CarrierBefore carrierBefore(const RecordView& rec);

// Whether the step just made ordered a kick for `team` in open play: the kick flag is up while
// the team holds the ball, and it was down before, or a player held the ball then (which puts
// it down), or the vector is another. Its kicker is the one player of the team marked as having
// passed (a kick first clears that mark from the rest).
bool kickOrderedInStep(const RecordView& rec, const CarrierBefore& before, int team);

// Takes the kick of `player` of `team` back (both checked by the caller).
void takeBackKick(const RecordView& rec, const CarrierBefore& before, int team, int player);

// The second person's case: true when it took back a kick ordered in the step for `player`.
bool takeBackCarrierKick(const RecordView& rec, const CarrierBefore& before, int team, int player);

}  // namespace pitchhost
