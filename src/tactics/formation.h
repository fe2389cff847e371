// The formation: a small random search that moves each field player's target a little in
// every update, kept when a placement cost drops by a clear margin.
#pragma once

#include "common/lanes.h"
#include "record/game.h"

enum class Axis { X, Y };

// An offset of at most `step` to add to the coordinate `value`, drawn from the generator and
// pushed inward near the field's edges so that value + offset stays `margin` inside the field
// (the lower edge is tested first).
float randomStep(Game& game, float value, float step, float margin, Axis axis);

// The placement evaluators: the cost of field player i's target at (x, y); lower is better.
// `spacing` is the preferred distance between two field players' targets at midfield.
float freePlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing);
float attackPlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing);
float defencePlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing);

// Where a defender marks an opponent: between the defender's goal and the opponent's way.
inline void guardPoint(const Player& opponent, const Team& defender, float& gx, float& gy) {
  float mx = (opponent.x + opponent.targetX) * 0.5f;
  float my = (opponent.y + opponent.targetY) * 0.5f;
  gx = defender.goalX * 0.3f + mx * 0.7f;
  gy = defender.goalY * 0.3f + my * 0.7f;
}

// One evaluator for the length of one formation search, with what stays fixed meanwhile
// computed once (the goals and the opponents' guard points: the search moves only this team's
// targets) and this team's targets copied side by side for the spacing loop. Each cost is the
// very float the matching function above returns for the record as it then stands, provided
// every target the search moves is passed on through moveTarget.
class PlacementCost {
public:
  PlacementCost(Game& game, const Team& team, Placement kind, float spacing);

  // Up to kSpots spots side by side, one a lane, for the terms of their costs that owe nothing
  // to the team's targets.
  static constexpr int kSpots = 12;
  struct Spots {
    alignas(16) float lane[kSpots];
  };
  // For every lane: the ideal spacing at the spot (from its distances to the goals) and the
  // marking term (2 x its smallest squared distance to a guard point; 0 but for the defence).
  void fixedTerms(const Spots& x, const Spots& y, Spots& ideal, Spots& marking) const;
  // The costs of two spots a and b of field player i, whose fixed terms are given, with
  // `others` the lanes of his team-mates (TargetLanes::othersThan).
  struct Spot {
    float x, y, ideal, marking;
  };
  struct Costs {
    float a, b;
  };
  Costs operator()(const TargetLanes::Others& others, const Spot& a, const Spot& b) const;
  TargetLanes::Others othersThan(int i) const { return targets_.othersThan(i); }
  // The cost of field player i's target at (x, y).
  float operator()(int i, float x, float y) const;

  // The search has moved field player i's target.
  void moveTarget(int i, float x, float y);

private:
  Placement kind_;
  float spacing_;
  int count_;
  float halfLength_;
  float ownGoalX_, ownGoalY_;
  float attackedGoalX_, attackedGoalY_;
  TargetLanes targets_;
  // The guard points of the opponent's field players 1 .. count_ - 1 (the defence only).
  float guardX_[kPlayerSlots];
  float guardY_[kPlayerSlots];
};

// Inline, so that the search lays the targets out straight into its own evaluator.
inline PlacementCost::PlacementCost(Game& game, const Team& team, Placement kind, float spacing)
    : kind_(kind),
      spacing_(spacing),
      count_(game.playerCount()),
      halfLength_(game.fieldHalfLength),
      ownGoalX_(team.goalX),
      ownGoalY_(team.goalY),
      attackedGoalX_(team.opponentTeam(game).goalX),
      attackedGoalY_(team.opponentTeam(game).goalY),
      targets_(game, team) {
  if (kind_ != Placement::Defence) return;
  const Team& other = team.opponentTeam(game);
  for (int k = 1; k < count_; ++k) guardPoint(other.players[k], team, guardX_[k], guardY_[k]);
}
