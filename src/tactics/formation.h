// The formation: a small random search that moves each field player's target a little in
// every update, kept when a placement cost drops by a clear margin.
#pragma once

#include "common/lanes.h"
#include "record/game.h"

enum class Axis { X, Y };

// An offset of at most `step` to add to the coordinate `value`, drawn from the generator and
// pushed inward near the field's edges so that value + offset stays `margin` inside the field
// (the lower edge is tested first).
float randomStep(float value, float step, float margin, Axis axis);

// The placement evaluators: the cost of field player i's target at (x, y); lower is better.
// `spacing` is the preferred distance between two field players' targets at midfield.
float freePlacementCost(const Team& team, int i, float x, float y, float spacing);
float attackPlacementCost(const Team& team, int i, float x, float y, float spacing);
float defencePlacementCost(const Team& team, int i, float x, float y, float spacing);

// One evaluator for the length of one formation search, with what stays fixed meanwhile
// computed once (the goals and the opponents' guard points: the search moves only this team's
// targets) and this team's targets copied side by side for the spacing loop. Each cost is the
// very float the matching function above returns for the record as it then stands, provided
// every target the search moves is passed on through moveTarget.
class PlacementCost {
public:
  PlacementCost(const Team& team, Placement kind, float spacing);
  float operator()(int i, float x, float y) const;
  // The search has moved field player i's target.
  void moveTarget(int i, float x, float y);

private:
  float spacingTerm(int i, float x, float y) const;

  Placement kind_;
  float spacing_;
  int count_;
  float halfLength_;
  TargetLanes targets_;  // with the own goal in the low spare lane, the attacked one in the high
  PointLanes guards_;    // of the opponent's field players 1 .. count_ - 1, each in his lane
};
