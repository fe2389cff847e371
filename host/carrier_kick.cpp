/*
 * Compares the engine's record before and after one step to find a kick that the step ordered for
 * a team, and writes the earlier values back over it. carrierBefore must run before the step,
 * while the record still has the old roles and kick; the others read the record after it, before
 * the host acts on the kick. The caller keeps the snapshot in between.
 */
#include "host/carrier_kick.h"

#include <algorithm>

#include "host/physics.h"  // sameBits

namespace pitchhost {

CarrierBefore carrierBefore(const RecordView& rec) {
  CarrierBefore b;
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  b.valid = rec.get(rec::state) == kStateHasBall;
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < n; ++i) b.roles[t][i] = rec.player(t, i, playerRec::role);
  }
  b.kickBall = rec.get(rec::kickBall);
  b.kick[0] = rec.get(rec::kickX);
  b.kick[1] = rec.get(rec::kickY);
  b.kick[2] = rec.get(rec::kickZ);
  b.holder = rec.get(rec::playerIdxWithBall);
  return b;
}

bool kickOrderedInStep(const RecordView& rec, const CarrierBefore& b, int team) {
  if (team != 0 && team != 1) return false;
  if (rec.get(rec::state) != kStateHasBall || rec.get(rec::teamIdxWithBall) != team || rec.get(rec::kickBall) != 1) {
    return false;
  }
  return b.kickBall != 1 || b.holder >= 0 || !sameBits(rec.get(rec::kickX), b.kick[0]) ||
         !sameBits(rec.get(rec::kickY), b.kick[1]) || !sameBits(rec.get(rec::kickZ), b.kick[2]);
}

void takeBackKick(const RecordView& rec, const CarrierBefore& b, int team, int player) {
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  for (int i = 0; i < n; ++i) {
    const int32_t role = rec.player(team, i, playerRec::role);
    // A pass role that a player already had before the step stays, and so does a change to another
    // role.
    if ((role == kRoleReceiveBall || role == kRolePassedBall) && role != b.roles[team][i]) {
      rec.setPlayer(team, i, playerRec::role, b.roles[team][i]);
    }
  }
  rec.set(rec::playerIdxWithBall, int32_t{player});
  rec.set(rec::ballControlled, int32_t{1});
  rec.set(rec::kickBall, int32_t{0});
  rec.set(rec::kickX, b.kick[0]);
  rec.set(rec::kickY, b.kick[1]);
  rec.set(rec::kickZ, b.kick[2]);
}

bool takeBackCarrierKick(const RecordView& rec, const CarrierBefore& b, int team, int player) {
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  // The range check comes first, because player indexes the record in the role test below.
  if (!b.valid || player < 0 || player >= n || !kickOrderedInStep(rec, b, team)) return false;
  if (rec.player(team, player, playerRec::role) != kRolePassedBall) return false;
  takeBackKick(rec, b, team, player);
  return true;
}

}  // namespace pitchhost
