// The team in possession: the carrier's shot, pass or dribble, and his team-mates' advance.
// The operations themselves are Team methods (record/game.h).
#pragma once

#include "common/lanes.h"

// lo + u * (hi - lo), with u uniform in [0, 1] (both ends included), drawn from the library's
// one generator.
float randomRange(float lo, float hi);

// Team::nearestFieldPlayerDistance with the team's field players laid out once
// (fieldPlayerPositions), for the carrier's many spots: the same float.
float distanceToNearest(const PointLanes& fieldPlayers, float x, float y);
