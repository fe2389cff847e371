/*
 * Turns an agent's choices into key bits and kick power, and the state of a match into the flat
 * row of floats an agent reads. The FieldOffset enum, the kFields table and observeTeam share one
 * layout, so a change to one has to be carried through the others. observeTeam writes a whole
 * observation except the active player, whom observeAgent marks afterwards. Nothing is kept
 * between calls: the caller supplies the match view and the output array.
 */
#include "host/agent_io.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "host/scripted_human.h"

namespace pitchhost {

namespace {

constexpr float kVelocityScale = 10.0f;  // m/s per unit
constexpr int kStates = 16;              // the record's state values 0 to 15

// Each offset is the one before plus that field's length, so inserting a field shifts all later
// ones. With 11 slots a team's players take 55 floats: own from 6, opponents from 61, holder from
// 116, holder slot 119, active 130, score 141, clock 143, state 144, 160 in all.
enum FieldOffset : int {
  kBall = 0,
  kOwn = kBall + 6,
  kOpponents = kOwn + kPlayerSlots * 5,
  kHolder = kOpponents + kPlayerSlots * 5,
  kHolderSlot = kHolder + 3,
  kActive = kHolderSlot + kPlayerSlots,
  kScore = kActive + kPlayerSlots,
  kClock = kScore + 2,
  kState = kClock + 1,
  kObservationValues = kState + kStates,
};
static_assert(kObservationValues == kObservationSize, "agent_io.h's size is the fields' own");
static_assert(kActive == kActiveOffset, "agent_io.h's offset of \"active\" is the field's own");

using Lanes = float __attribute__((vector_size(16)));

// The fields after the players' cleared in vector stores, one statement each: a loop or a memset
// of this size becomes a string instruction, which starts slowly.
static_assert((kObservationSize - kHolder) % 4 == 0, "the fields after the players clear in whole vectors");
// The fold expands to one 16-byte store per K. For the 44 floats from 116 on, K runs from 0 to 10
// and the last store ends exactly at float 159.
template <size_t... K>
void clearTail(float* out, std::index_sequence<K...>) {
  const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
  (std::memcpy(out + kHolder + 4 * K, &zero, sizeof zero), ...);
}

// Each row is name, offset, length and meaning. The texts state the scaling done in observeTeam,
// and no assert ties them to it.
const std::vector<ObservationField> kFields = {
    {"ball", kBall, 6,
     "x over the pitch's half width, y over its half length, height over the ground in m over the goal's "
     "height, vx, vy, vz in m/s over 10"},
    {"own_players", kOwn, kPlayerSlots * 5,
     "per slot 0 (the goalkeeper) to 10 of the agent's team: x, y (as the ball's), vx, vy (m/s over 10), "
     "present (1, or 0 with zeros for a slot the match does not use or a parked player)"},
    {"opponents", kOpponents, kPlayerSlots * 5, "the same for the other team"},
    {"holder", kHolder, 3,
     "who holds the ball, one-hot: nobody, the agent's team, the other team (in restarts the team whose "
     "player holds it)"},
    {"holder_slot", kHolderSlot, kPlayerSlots, "the holder's slot within his team, one-hot; zeros for nobody"},
    {"active", kActive, kPlayerSlots,
     "the agent's own player, one-hot over his team's slots (AgentMode::Person: the person's player)"},
    {"score", kScore, 2, "goals of the agent's team, goals of the other team"},
    {"clock", kClock, 1,
     "match time elapsed over the match length (a drill's time limit; for a match without a time rule "
     "seconds over 600)"},
    {"state", kState, kStates, "the record's state of play 0 to 15, one-hot (zeros for a value naming no state)"},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Actions.

uint32_t aimBits(int dx, int dy) {
  uint32_t keys = 0;
  if (dx > 0) keys |= kKeyAimPlusX;
  if (dx < 0) keys |= kKeyAimMinusX;
  if (dy > 0) keys |= kKeyAimPlusY;
  if (dy < 0) keys |= kKeyAimMinusY;
  return keys;
}

// A direction or kick out of range is treated as 0, which also keeps the table lookups in bounds.
uint32_t personKeys(int direction, int kick, float heading) {
  if (direction < 0 || direction >= kDirections) direction = 0;
  if (kick < 0 || kick >= kKicks) kick = 0;
  uint32_t keys = aimBits(kDirX[direction], kDirY[direction]);
  if (kick == 0) return keys;
  // A kick needs an aim: when the direction gives no aim keys, the player's heading supplies them.
  if (keys == 0) {
    float fx, fy;
    forwardOf(heading, fx, fy);
    keys = aimKeysToward(fx, fy);
  }
  return keys | kKeyPass;
}

float personKickPower(int kick) { return kick >= 0 && kick < kKicks ? kKickPower[kick] : 0.0f; }

// ---------------------------------------------------------------------------------------------
// Observations.

const std::vector<ObservationField>& observationFields() { return kFields; }

int observationSize() { return kObservationSize; }

// At 30 fps, 4500 frames are 150 s, which in mode 1 (300 s) gives 0.5. The share is not capped, so
// it passes 1 when play runs beyond the length. fps must not be 0.
float matchClockShare(int64_t frames, int fps, int32_t gameEndMode) {
  const double seconds = static_cast<double>(frames) / static_cast<double>(fps);
  double length = 600.0;
  if (gameEndMode == 0) length = 480.0;
  if (gameEndMode == 1) length = 300.0;
  if (gameEndMode == 2) length = 180.0;
  return static_cast<float>(seconds / length);
}

// team must be 0 or 1, as it indexes the goals and the players directly, and out must hold
// kObservationSize floats. The active slots are left at zero.
void observeTeam(const ObservedMatch& m, int team, float* out) {
  const World& w = *m.world;
  const RecordView& rec = m.record;
  const Pitch& pitch = *m.pitch;
  // The count is clamped because it bounds the loops over fixed arrays of kPlayerSlots and the
  // holder check below.
  const int playersPerTeam = std::clamp(m.playersPerTeam, 0, kPlayerSlots);
  // Team 1 sees the pitch turned by half a circle: x, y, vx and vy change sign, while heights do
  // not. With the centre at 0 and a half width of 34, a ball at x 17 reads 0.5 for team 0 and -0.5
  // for team 1.
  const float sign = team == 0 ? 1.0f : -1.0f;
  // The players' slots are written whole below, zeros included: only the fields after them are
  // cleared first.
  clearTail(out, std::make_index_sequence<(kObservationSize - kHolder) / 4>{});
  const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
  auto px = [&](float x) { return sign * (x - pitch.centerX) / pitch.halfWidth; };
  auto py = [&](float y) { return sign * (y - pitch.centerY) / pitch.halfLength; };
  out[kBall + 0] = px(w.ball.x);
  out[kBall + 1] = py(w.ball.y);
  out[kBall + 2] = (w.ball.z - pitch.centerZ) / pitch.goalHeight;
  out[kBall + 3] = sign * w.ball.vx / kVelocityScale;
  out[kBall + 4] = sign * w.ball.vy / kVelocityScale;
  out[kBall + 5] = w.ball.vz / kVelocityScale;
  // A player's values on vector lanes, each lane the same operations on the same operands as the
  // scalar expressions above, so the floats are bit for bit theirs: x, y from his first four
  // floats (x, y, heading, vx; the last two lanes unused), vx, vy from his last four (y, heading,
  // vx, vy; the first two unused), the second stored first and the first's x, y over it.
  static_assert(sizeof(PlayerBody) == 5 * sizeof(float) && offsetof(PlayerBody, y) == sizeof(float) &&
                    offsetof(PlayerBody, vy) == 4 * sizeof(float),
                "a player's body is x, y, heading, vx, vy");
  // The unused lanes get neutral values, 0 to subtract and 1 to divide by, so they cannot raise a
  // division by zero.
  const Lanes centre = {pitch.centerX, pitch.centerY, 0.0f, 0.0f};
  const Lanes positionScale = {pitch.halfWidth, pitch.halfLength, 1.0f, 1.0f};
  const Lanes velocityScale = {1.0f, 1.0f, kVelocityScale, kVelocityScale};
  const Lanes signs = {sign, sign, sign, sign};
  static constexpr bool kNoneParked[kPlayerSlots] = {};
  for (int side = 0; side < kTeams; ++side) {
    // For team 1, side 0 reads team 1 into the own slots and side 1 reads team 0 into the
    // opponents'.
    const int t = side == 0 ? team : 1 - team;
    float* slots = out + (side == 0 ? kOwn : kOpponents);
    const bool* parked = m.parked ? m.parked[t] : kNoneParked;
    // clearTail starts after the players, so slots the match does not use must be zeroed here or
    // they would keep the caller's old values.
    for (int i = playersPerTeam; i < kPlayerSlots; ++i) {
      float* o = slots + static_cast<ptrdiff_t>(i) * 5;
      std::memcpy(o, &zero, sizeof zero);
      o[4] = 0.0f;
    }
    for (int i = 0; i < playersPerTeam; ++i) {
      float* o = slots + static_cast<ptrdiff_t>(i) * 5;
      if (parked[i]) {
        std::memcpy(o, &zero, sizeof zero);
        // The present flag is what tells a parked player from one standing still on the centre
        // spot, whose other four values are zero too.
        o[4] = 0.0f;
        continue;
      }
      const PlayerBody& p = w.players[t][i];
      const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
      Lanes front, back;
      std::memcpy(&front, bytes, sizeof front);
      // Starting one float in, the 16 bytes end with vy, the last of the body's five floats, so
      // the load stays inside the struct.
      std::memcpy(&back, bytes + sizeof(float), sizeof back);
      // Sign first, then the division, in the same order as px and py; regrouping could change the
      // last bit.
      const Lanes position = signs * (front - centre) / positionScale;
      const Lanes velocity = signs * back / velocityScale;
      std::memcpy(o, &velocity, sizeof velocity);
      // Only two lanes are copied, since a full store would overwrite the velocities in o[2] and
      // o[3].
      std::memcpy(o, &position, 2 * sizeof(float));
      o[4] = 1.0f;
    }
  }
  const int32_t holderTeam = rec.get(rec::teamIdxWithBall), holder = rec.get(rec::playerIdxWithBall);
  // A holder with a bad team or a slot beyond the players in use counts as nobody, so exactly one
  // of the three holder floats is set and the slot index stays in range.
  if ((holderTeam == 0 || holderTeam == 1) && holder >= 0 && holder < playersPerTeam) {
    out[kHolder + (holderTeam == team ? 1 : 2)] = 1.0f;
    out[kHolderSlot + holder] = 1.0f;
  } else {
    out[kHolder] = 1.0f;
  }
  const int32_t goals[2] = {rec.get(rec::goals0), rec.get(rec::goals1)};
  // Goals go in as plain counts, unlike the scaled fields.
  out[kScore + 0] = static_cast<float>(goals[team]);
  out[kScore + 1] = static_cast<float>(goals[1 - team]);
  out[kClock] = m.clock;
  const int32_t state = rec.get(rec::state);
  // The range test comes first, as it keeps the write inside the state field.
  if (state >= 0 && state < kStates && stateName(state)) out[kState + state] = 1.0f;
}

void observeAgent(const ObservedMatch& m, int team, int active, float* out) {
  // This has to run before markActive, because it zeroes the active slots and would wipe a mark
  // made earlier.
  observeTeam(m, team, out);
  markActive(out, active, m.playersPerTeam);
}

}  // namespace pitchhost
