// Placement while the ball is out of play, and the place of the next serve.
#pragma once

#include "common/lanes.h"
#include "record/game.h"

// Where the next serve or throw-in is taken, from where the ball left the pitch.
void computeServePos(Game& game);

// Cost of field player i's target at (x, y) during a restart; lower is better.
float positionCost(Game& game, const Team& team, int i, float x, float y, float radius);
// Sum over the other field players j of (distance from (x, y) to j's target - spacing)^2.
float spacingCost(Game& game, const Team& team, int i, float x, float y, float spacing);
// The centre spot while the team has the ball, otherwise the middle of its own half.
void anchorOf(Game& game, const Team& team, float& x, float& y);

// positionCost for the length of one placement of a team, with what stays fixed meanwhile taken
// once (the anchor, the zone around the serve) and the team's targets laid out side by side.
// Each cost is the very float positionCost returns for the record as it then stands, provided
// every target the placement moves is passed on through moveTarget.
class RestartCost {
public:
  RestartCost(Game& game, const Team& team, float radius);
  // The costs of two spots a and b of field player i.
  struct Costs {
    float a, b;
  };
  Costs operator()(Game& game, int i, float ax, float ay, float bx, float by) const;
  float operator()(Game& game, int i, float x, float y) const { return (*this)(game, i, x, y, x, y).a; }
  void moveTarget(int i, float x, float y);

private:
  TargetLanes targets_;
  float anchorX_, anchorY_;
  float clearSq_;  // (radius + 1)^2
};

// Inline, so that the targets are laid out straight into the placement's own object.
inline RestartCost::RestartCost(Game& game, const Team& team, float radius) : targets_(game, team) {
  anchorOf(game, team, anchorX_, anchorY_);
  const float clear = radius + 1.0f;
  clearSq_ = clear * clear;
}
