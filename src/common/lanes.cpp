/*
 * Gathers a team's field player positions into lanes, skipping slot 0.
 */
#include "common/lanes.h"

PointLanes fieldPlayerPositions(const Team& team) {
  PointLanes lanes;
  for (int i = 1; i < game.playerCount(); ++i) lanes.set(i, team.players[i].x, team.players[i].y);
  return lanes;
}
