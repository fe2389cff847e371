/*
 * Holds the table of training scenarios and turns one of them into a starting world for a seed.
 * drillStart lays out both teams from their spots, sends parked players outside the pitch and
 * finally puts the ball at the attacker's feet; drillEnded then judges each frame from the
 * engine's outputs. The same scenario, pitch, seed and side give the same start, since the jitter
 * comes from mix64 alone.
 */
#include "host/drills.h"

namespace pitchhost {

namespace {

constexpr Spot P{0.0f, 0.0f, true};  // parked

const Scenario kScenarios[] = {
    {"empty_goal", true, 2, {{0.0f, -50.5f, false}, {0.0f, 32.5f, false}}, {P, P}},
    {"run_at_keeper", true, 2, {{0.0f, -50.5f, false}, {0.0f, 27.5f, false}}, {{0.0f, 50.5f, false}, P}},
    {"3_vs_1_with_keeper",
     true,
     4,
     {{0.0f, -50.5f, false}, {0.0f, 25.0f, false}, {-10.0f, 27.0f, false}, {10.0f, 27.0f, false}},
     {{0.0f, 50.5f, false}, {0.0f, 38.0f, false}, P, P}},
    {"counter_attack",
     true,
     5,
     {{0.0f, -50.5f, false}, {0.0f, 0.0f, false}, {-14.0f, 2.0f, false}, {14.0f, 2.0f, false}, {-5.0f, 6.0f, false}},
     {{0.0f, 50.5f, false}, {-7.0f, 30.0f, false}, {7.0f, 30.0f, false}, P, P}},
    {"5_vs_5", false, 5, {}, {}},
    {"11_vs_11", false, 11, {}, {}},
};

constexpr float kStartJitter = 1.5f;  // m: a drill's players start within this of their spots

// Far from any attack on the other goal and behind every defender, so a parked player sets no
// offside line either. end: -1 beside the goal at low Y (team 0's), +1 at high Y.
void parkingSpot(const Pitch& pitch, int team, int player, float end, float& x, float& y) {
  // Each slot has its own place 2 m from the next: team 1's player 2 counts as 2 + 11 = 13 and
  // stands 15 + 26 = 41 m outside the touch line.
  x = pitch.centerX - pitch.halfWidth - 15.0f - 2.0f * static_cast<float>(player + kPlayerSlots * team);
  y = end < 0.0f ? pitch.centerY - pitch.halfLength + 5.0f : pitch.centerY + pitch.halfLength - 5.0f;
}

}  // namespace

std::span<const Scenario> scenarios() { return kScenarios; }

const Scenario* findScenario(const std::string& name) {
  for (const Scenario& s : kScenarios) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

uint64_t mix64(uint64_t x) {
  // Unsigned arithmetic wraps round on overflow, so a seed mixes to the same value on every
  // platform.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void drillStart(const Scenario& drill, const Pitch& pitch, uint32_t seed, DrillStart& out, bool turned) {
  out = DrillStart{};
  World& world = out.world;
  uint64_t jitter = mix64(seed ^ 0xD1B54A32D192ED03ull);
  auto nextJitter = [&jitter] {
    jitter = mix64(jitter);
    // The top 53 bits over 2^53 give a share from 0 to 1, stretched here to -1 to 1.
    return static_cast<float>(static_cast<double>(jitter >> 11) / 9007199254740992.0) * 2.0f - 1.0f;
  };
  const int n = drill.playersPerTeam;
  for (int t = 0; t < kTeams; ++t) {
    const Spot* spots = (t == 0) != turned ? drill.team0 : drill.team1;
    for (int i = 0; i < n; ++i) {
      PlayerBody& p = world.players[t][i];
      const Spot& spot = spots[i];
      out.parked[t][i] = spot.parked;
      if (spot.parked) {
        parkingSpot(pitch, t, i, turned ? 1.0f : -1.0f, out.parkX[t][i], out.parkY[t][i]);
        p.x = out.parkX[t][i];
        p.y = out.parkY[t][i];
      } else {
        // Slot 0 and parked players draw no jitter, so changing who is parked shifts the draws of
        // those after him.
        const float jx = i == 0 ? 0.0f : nextJitter() * kStartJitter;
        const float jy = i == 0 ? 0.0f : nextJitter() * kStartJitter;
        // Half a turn negates both offsets: a spot at (-10, 27) lands 10 m to the +X side and 27 m
        // to the -Y side of the centre.
        p.x = turned ? pitch.centerX - (spot.x + jx) : pitch.centerX + spot.x + jx;
        p.y = turned ? pitch.centerY - (spot.y + jy) : pitch.centerY + spot.y + jy;
      }
      p.heading = t == 0 ? 0.0f : 180.0f;
    }
  }
  // Comes after the loop, because the ball's place follows from the attacker's jittered position
  // and heading.
  placeAtFeet(world.ball, world.players[turned ? 1 : 0][kDrillAttacker], 1.0f, pitch);
}

bool drillEnded(const StepOutputs& out, int64_t framesIntoDrill, int64_t limitFrames, int attackers) {
  if (out.state != kStateHasBall) return true;        // a goal, an out, a catch, an offside
  if (out.teamIdxWithBall != attackers) return true;  // the defence won the ball
  return framesIntoDrill >= limitFrames;
}

}  // namespace pitchhost
