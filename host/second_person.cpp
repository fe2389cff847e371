#include "host/second_person.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pitchhost {

namespace {

constexpr float kSteer = 3.0f;         // m ahead along his direction, as an agent's player
constexpr float kSwitchMargin = 3.0f;  // m nearer the ball before he is given another player

float distance2(const PlayerBody& p, const Ball& b) { return (p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y); }

}  // namespace

int secondPersonPlayer(const World& w, const StepOutputs& out, int playersPerTeam, int current) {
  const int n = std::clamp(playersPerTeam, 1, kPlayerSlots);
  if (out.holderTeam(n) == 1) return out.playerIdxWithBall;
  if (n == 1) return 0;
  int best = -1;
  float bestD = 0.0f;
  for (int i = 1; i < n; ++i) {
    const float d = distance2(w.players[1][i], w.ball);
    if (best < 0 || d < bestD) {
      best = i;
      bestD = d;
    }
  }
  if (current >= 1 && current < n && current != best) {
    const float mine = std::sqrt(distance2(w.players[1][current], w.ball));
    if (mine <= std::sqrt(bestD) + kSwitchMargin) return current;
  }
  return best;
}

bool secondPersonTarget(const PlayerBody& p, uint32_t keys, float& tx, float& ty) {
  const float dx = ((keys & kKeyAimPlusX) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusX) ? 1.0f : 0.0f);
  const float dy = ((keys & kKeyAimPlusY) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusY) ? 1.0f : 0.0f);
  tx = p.x + kSteer * dx;
  ty = p.y + kSteer * dy;
  return dx != 0.0f || dy != 0.0f;
}

void writeWorld(const RecordView& rec, const World& w, int playersPerTeam) {
  const int n = std::clamp(playersPerTeam, 0, kPlayerSlots);
  rec.set(rec::ballX, w.ball.x);
  rec.set(rec::ballY, w.ball.y);
  rec.set(rec::ballZ, w.ball.z);
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < n; ++i) {
      rec.setPlayer(t, i, playerRec::x, w.players[t][i].x);
      rec.setPlayer(t, i, playerRec::y, w.players[t][i].y);
      rec.setPlayer(t, i, playerRec::heading, w.players[t][i].heading);
    }
  }
}

CarrierBefore carrierBefore(const RecordView& rec, int team) {
  CarrierBefore b;
  if (team != 0 && team != 1) return b;
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  b.valid = rec.get(rec::state) == kStateHasBall;
  for (int i = 0; i < n; ++i) b.roles[i] = rec.player(team, i, playerRec::role);
  b.kickBall = rec.get(rec::kickBall);
  b.kick[0] = rec.get(rec::kickX);
  b.kick[1] = rec.get(rec::kickY);
  b.kick[2] = rec.get(rec::kickZ);
  b.holder = rec.get(rec::playerIdxWithBall);
  return b;
}

bool takeBackCarrierKick(const RecordView& rec, const CarrierBefore& b, int team, int player) {
  if (!b.valid || (team != 0 && team != 1)) return false;
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  if (player < 0 || player >= n) return false;
  if (rec.get(rec::state) != kStateHasBall || rec.get(rec::teamIdxWithBall) != team || rec.get(rec::kickBall) != 1) {
    return false;
  }
  const bool fresh = b.kickBall != 1 || b.holder >= 0 || !sameBits(rec.get(rec::kickX), b.kick[0]) ||
                     !sameBits(rec.get(rec::kickY), b.kick[1]) || !sameBits(rec.get(rec::kickZ), b.kick[2]);
  if (!fresh || rec.player(team, player, playerRec::role) != kRolePassedBall) return false;
  for (int i = 0; i < n; ++i) {
    const int32_t role = rec.player(team, i, playerRec::role);
    if ((role == kRoleReceiveBall || role == kRolePassedBall) && role != b.roles[i]) {
      rec.setPlayer(team, i, playerRec::role, b.roles[i]);
    }
  }
  rec.set(rec::playerIdxWithBall, int32_t{player});
  rec.set(rec::ballControlled, int32_t{1});
  rec.set(rec::kickBall, int32_t{0});
  rec.set(rec::kickX, b.kick[0]);
  rec.set(rec::kickY, b.kick[1]);
  rec.set(rec::kickZ, b.kick[2]);
  return true;
}

}  // namespace pitchhost
