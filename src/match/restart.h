// Placement while the ball is out of play, and the place of the next serve.
#pragma once

#include "record/game.h"

// Where the next serve or throw-in is taken, from where the ball left the pitch.
void computeServePos();

// Cost of field player i's target at (x, y) during a restart; lower is better.
float positionCost(const Team& team, int i, float x, float y, float radius);
// Sum over the other field players j of (distance from (x, y) to j's target - spacing)^2.
float spacingCost(const Team& team, int i, float x, float y, float spacing);
