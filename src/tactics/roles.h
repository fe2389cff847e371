// Role assignment helpers shared by the team tactics and the team dump.
#pragma once

#include "record/game.h"

// True when the player can run at the ball without having to turn round behind it: the ball
// is slow, or its movement over the last step points toward him (a player level with the
// ball's path counts as in front).
bool canApproachBallFromFront(Game& game, const Player& player);
