// Sending players onto the path of the ball.
#pragma once

#include "record/game.h"

// Sets the player's target on the ball's path, ahead of the ball by a lead that grows with the
// ball's speed and the player's distance. A chaser (chase) takes the full lead; otherwise it is
// halved and never more than the player's distance to the ball.
void setInterceptTarget(Game& game, Player& player, bool chase);

// Where the ray from (px, py) in direction (dx, dy) meets the line y = ay, as an x offset from
// ax (negative: at smaller x). A dx within 0.001 of 0 is taken as +-0.001.
float crossingOffsetX(float ax, float ay, float px, float py, float dx, float dy);
