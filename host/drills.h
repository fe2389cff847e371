// The scenarios that agents train on (host/vector_env.h) and that play.html's practice drills
// play: their start positions and the drills' end rule, in one home so that a drill on the page
// starts and ends as the agents' does.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/driver.h"

namespace pitchhost {

// Positions in metres from the centre spot, in team 0's frame (it attacks +Y).
struct Spot {
  float x, y;
  bool parked;
};

struct Scenario {
  const char* name;
  bool drill;
  int playersPerTeam;
  Spot team0[kPlayerSlots];
  Spot team1[kPlayerSlots];
};

std::span<const Scenario> scenarios();
const Scenario* findScenario(const std::string& name);

inline constexpr int kDrillAttacker = 1;  // the attacker who starts with the ball

// A seed's mix (also the vector environment's seeds).
uint64_t mix64(uint64_t x);

// Where a drill's players start for a seed (within a seeded jitter of their spots, the attacker
// facing the goal with the ball at his feet), and where its parked players are kept: beyond the
// touch line beside the goal the attack leaves, where they take no part. Turned, the drill is
// played the other way round, for a side to defend (play.html's press drill): team 1 takes team
// 0's spots and team 0 team 1's, turned by half a turn, and team 1 attacks the goal at -Y with
// the ball at its attacker kDrillAttacker's feet.
struct DrillStart {
  World world;
  bool parked[kTeams][kPlayerSlots] = {};
  float parkX[kTeams][kPlayerSlots] = {}, parkY[kTeams][kPlayerSlots] = {};
};
void drillStart(const Scenario& drill, const Pitch& pitch, uint32_t seed, DrillStart& out, bool turned = false);

// Whether a drill has ended after a frame: a goal, the ball out of play, a catch or an offside
// (play is no longer open), the defence winning the ball from the attacking team, or its time up.
bool drillEnded(const StepOutputs& out, int64_t framesIntoDrill, int64_t limitFrames, int attackers = 0);

}  // namespace pitchhost
