// The state handlers of open play and of the restarts. Each runs inside one update step,
// after the frame has placed the ball, counted the step, tested the match end and passed the
// pause test, and before the step end.
#pragma once

#include "record/game.h"

int stateHasBall(Game& game);  // returns the code of the last team update of the step
void stateMustServe(Game& game);
void stateReadyForServe(Game& game);
void stateOffside(Game& game);
void stateMadeGoal(Game& game);
void stateMadeGoalPositionPlayers(Game& game);
void stateGoalKeeperHasBall(Game& game);
void stateOutside(Game& game);
void stateOutsideFindBall(Game& game);

// Gives up a ball fetch whose deadline ReachTargetTimeout has passed: the holder is sent to
// the centre spot, play pauses for 2 seconds and a new deadline is set. True when it fired.
bool checkReachTargetTimeout(Game& game, Player& holder);

// How long a restart may wait for the opponents to keep their distance, in milliseconds of
// timer: a goalkeeper releases the ball within six seconds, and a server serves.
inline constexpr int32_t kRestartDeadline = 6000;
