/*
 * Picks the team 1 player for the second person and turns his keys into a point to run to, keeping
 * no state: the earlier choice comes in as `current`.
 */
#include "host/second_person.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pitchhost {

namespace {

constexpr float kSteer = 3.0f;         // m ahead along his direction, as an agent's player
constexpr float kSwitchMargin = 3.0f;  // m nearer the ball before he is given another player

// Squared, which is enough for ranking; roots are taken only where the margin in metres is added.
float distance2(const PlayerBody& p, const Ball& b) { return (p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y); }

}  // namespace

int secondPersonPlayer(const World& w, const StepOutputs& out, int playersPerTeam, int current) {
  const int n = std::clamp(playersPerTeam, 1, kPlayerSlots);
  if (out.holderTeam(n) == 1) return out.playerIdxWithBall;
  if (n == 1) return 0;
  int best = -1;
  float bestD = 0.0f;
  // Skips the goalkeeper in slot 0; on a tie the lower index wins.
  for (int i = 1; i < n; ++i) {
    const float d = distance2(w.players[1][i], w.ball);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  if (current >= 1 && current < n && current != best) {
    const float mine = std::sqrt(distance2(w.players[1][current], w.ball));
    // With the nearest at 8 m, a current player at 10 m stays (10 <= 11), one at 11.5 m is
    // replaced.
    if (mine <= std::sqrt(bestD) + kSwitchMargin) return current;
  }
  return best;
}

bool secondPersonTarget(const PlayerBody& p, uint32_t keys, float& tx, float& ty) {
  // Opposite keys cancel to 0.
  const float dx = ((keys & kKeyAimPlusX) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusX) ? 1.0f : 0.0f);
  const float dy = ((keys & kKeyAimPlusY) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusY) ? 1.0f : 0.0f);
  tx = p.x + kSteer * dx;
  ty = p.y + kSteer * dy;
  return dx != 0.0f || dy != 0.0f;
}

}  // namespace pitchhost
