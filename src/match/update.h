// The update step's helpers that the state handlers share.
#pragma once

#include "record/game.h"

// The end rule of gameEndMode; never over while the match is being set up.
bool isMatchOver(Game& game);
// Team 0 becomes 1 and 1 becomes 0; any other value stays.
void switchTeamWithBall(Game& game);
// Renews ballSpeed and the running mean of the ball's position from the last step's movement.
void estimateBallSpeed(Game& game);

// Counter and clock arithmetic of the record with wrap-around: the host may have written any
// value, even the most negative one.
inline int32_t wrappingAdd(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}
inline int32_t wrappingSub(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(delta));
}
