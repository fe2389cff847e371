// The team in possession: the carrier's shot, pass or dribble, and his team-mates' advance.
// The operations themselves are Team methods (record/game.h).
#pragma once

#include "common/float4.h"
#include "record/game.h"

// lo + u * (hi - lo), with u uniform in [0, 1] (both ends included), drawn from the library's
// one generator.
float randomRange(Game& game, float lo, float hi);

// Team::nearestFieldPlayerDistance from a spot in every lane: the same float in each.
Float4 nearestFieldPlayerDistances(Game& game, const Team& team, Float4 x, Float4 y);
