// What an agent sees and does, for every host of agents alike (the vector environment, the page's
// policy player): the observation vector of a player's team and the person's keys of an action.
// One home for both, so that a policy trained on the vector environment steers the page's
// player from the very same numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "host/driver.h"
#include "host/physics.h"
#include "host/record_view.h"

namespace pitchhost {

// ---------------------------------------------------------------------------------------------
// Actions: two integers per agent.

inline constexpr int kActionSize = 2;
// [0] direction: 0 none, 1 to 8 the eight directions clockwise from +Y (toward the goal the
// agent attacks): 1 +Y, 2 +X+Y, 3 +X, 4 +X-Y, 5 -Y, 6 -X-Y, 7 -X, 8 -X+Y, in the agent's frame.
inline constexpr int kDirections = 9;
// [1] kick: 0 none, 1 a tap (pass toward the direction, or switch player without the ball),
// 2 to 4 the charged shot at a third, two thirds and full power.
inline constexpr int kKicks = 5;

inline constexpr int kDirX[kDirections] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int kDirY[kDirections] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr float kKickPower[kKicks] = {0.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};

// The aim keys of a direction (team 0's frame, the world's).
uint32_t aimBits(int dx, int dy);

// The person's keys for an action of the person's player (team 0): the direction's aim keys and,
// with a kick, KeyPass; a kick with no direction goes the way `heading` faces, as the page sends
// the last aim. Out of range values count as none.
uint32_t personKeys(int direction, int kick, float heading);
float personKickPower(int kick);

// ---------------------------------------------------------------------------------------------
// Observations: one float vector per agent, its fields listed once in observationFields().

struct ObservationField {
  const char* name;     // e.g. "ball", "own_players", "holder"
  int offset;           // first float in the vector
  int size;             // floats
  const char* meaning;  // one line, with units and ranges, for the docs and the dict form
};
const std::vector<ObservationField>& observationFields();
inline constexpr int kObservationSize = 160;  // floats; observationFields() lists them
int observationSize();

struct ObservedMatch {
  const World* world;
  RecordView record;
  const Pitch* pitch;
  int playersPerTeam;
  const bool (*parked)[kPlayerSlots];  // [team][player] kept off the pitch; nullptr: none
  float clock;                         // match time elapsed over the match length
};

// Writes the observation of `team`'s agent whose player is `active` (-1: none) into
// out[kObservationSize].
void observeAgent(const ObservedMatch& m, int team, int active, float* out);
// The same in two parts, for hosts of many agents of one team: the team's view, every field but
// "active" (the same for all its agents), and the mark of an agent's own player in it.
void observeTeam(const ObservedMatch& m, int team, float* out);
inline constexpr int kActiveOffset = 6 + 2 * kPlayerSlots * 5 + 3 + kPlayerSlots;  // "active"'s first float
// out must be a team's view whose "active" field is still zero.
inline void markActive(float* out, int active, int playersPerTeam) {
  if (active >= 0 && active < playersPerTeam && active < kPlayerSlots) out[kActiveOffset + active] = 1.0f;
}

// Match time elapsed over the match length for a whole match of the end rule `gameEndMode`
// (8, 5, 3 minutes; the others count seconds over 600).
float matchClockShare(int64_t frames, int fps, int32_t gameEndMode);

}  // namespace pitchhost
