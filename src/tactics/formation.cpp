// The formation search, the block shift of a team without the ball and its chaser's run.
//
// Sections: shared terms | randomStep and the evaluators | PlacementCost | the team's methods.
#include "tactics/formation.h"

#include <cmath>

#include "ballplay/intercept.h"
#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"

// The attacking evaluator is the spacing alone. An offside term for the team-mates who stand
// offside now would be the same for the current and the candidate target, so it could change
// no decision and is left out. The candidate's own offside position is not weighed either: the
// automatic pass already passes over offside team-mates and the advance with the carrier holds
// them back, and a pull away from the offside line would work against the spread the spacing
// is there to give.

namespace {

// ---------------------------------------------------------------------------------------------
// Shared terms, for one spot (F = float) or for a spot in every lane (F = Float4). The
// evaluators and PlacementCost both compute through these, so they agree by construction on
// the formulas, lane by lane; PlacementCost only reads its inputs earlier, and lays the
// spacing loop out differently with the same operations in the same order.

constexpr float kEdgeMargin = 0.3f;

// randomStep with the draw n (0 to 32767) taken: n mapped to [-1, about 1.00006] and scaled
// to the step, pushed inward off the lower edge first, else off the upper one.
template <class F>
F stepOfDraw(F n, F value, float step, float margin, float fieldMin, float fieldMax) {
  const F d = (n / 16383.0f - 1.0f) * step;
  const float m = step + margin;
  const F low = value - m;
  const F high = value + m;
  return splat<F>(fieldMin) > low ? (fieldMin - low) + d : splat<F>(fieldMax) < high ? (fieldMax - high) + d : d;
}

// The distance to the nearer of the two goals.
template <class F>
F nearerGoalDistance(F x, F y, float ownX, float ownY, float attackedX, float attackedY) {
  const F dOwn = distanceTo(x, y, ownX, ownY);
  const F dAttacked = distanceTo(x, y, attackedX, attackedY);
  return dAttacked < dOwn ? dAttacked : dOwn;
}

// Two thirds of the nominal spacing at a goal, all of it halfway between the goals.
template <class F>
F idealSpacing(F nearerGoal, float halfLength, float spacing) {
  return (nearerGoal / halfLength + 2.0f) / 3.0f * spacing;
}

// A clear gain only, growing with the move (sx, sy), so that a settled formation does not jitter.
template <class F>
F acceptanceThreshold(F sx, F sy) {
  return (squareRoot(sx * sx + sy * sy) + 2.0f) * 0.7f;
}

// Sum over the other field players j of (distance to j's target - ideal)^2. The targets are
// read live: a player placed earlier in the same search has already moved.
float spacingSum(const Team& team, int count, int i, float x, float y, float ideal) {
  float sum = 0.0f;
  for (int j = 1; j < count; ++j) {
    if (j == i) continue;
    float d = distance2D(x, y, team.players[j].targetX, team.players[j].targetY) - ideal;
    sum += d * d;
  }
  return sum;
}

// Where a defender marks an opponent: 30 % of the way from the opponent's expected position
// (the midpoint of where he is and where he goes) toward the defended goal.

// Nothing to mark: no field players in a team of one.
constexpr float kNoMarkingCost = 20000.0f;
constexpr float kMarkSqStart = 10000.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// randomStep and the evaluators.

float randomStep(Game& game, float value, float step, float margin, Axis axis) {
  const float n = static_cast<float>(nextRandom(game));
  return axis == Axis::X ? stepOfDraw(n, value, step, margin, game.minX, game.maxX)
                         : stepOfDraw(n, value, step, margin, game.minY, game.maxY);
}

float freePlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing) {
  const Team& other = team.opponentTeam(game);
  float g = nearerGoalDistance(x, y, team.goalX, team.goalY, other.goalX, other.goalY);
  return spacingSum(team, game.playerCount(), i, x, y, idealSpacing(g, game.fieldHalfLength, spacing));
}

float attackPlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing) {
  return freePlacementCost(game, team, i, x, y, spacing);
}

float defencePlacementCost(Game& game, const Team& team, int i, float x, float y, float spacing) {
  const int count = game.playerCount();
  if (count < 2) return kNoMarkingCost;
  const Team& other = team.opponentTeam(game);
  float markSq = kMarkSqStart;
  for (int k = 1; k < count; ++k) {
    float gx, gy;
    guardPoint(other.players[k], team, gx, gy);
    float sq = distanceSq(x, y, gx, gy);
    if (sq < markSq) markSq = sq;
  }
  return freePlacementCost(game, team, i, x, y, spacing) + 2.0f * markSq;
}

// ---------------------------------------------------------------------------------------------
// PlacementCost.

void PlacementCost::moveTarget(int i, float x, float y) { targets_.move(i, x, y); }

void PlacementCost::fixedTerms(const Spots& x, const Spots& y, Spots& ideal, Spots& marking) const {
  constexpr int kVectors = kSpots / 4;
  Float4 sx[kVectors], sy[kVectors];
  for (int v = 0; v < kVectors; ++v) {
    sx[v] = vectorAt(x.lane, v);
    sy[v] = vectorAt(y.lane, v);
    const Float4 g = nearerGoalDistance(sx[v], sy[v], ownGoalX_, ownGoalY_, attackedGoalX_, attackedGoalY_);
    storeVector(ideal.lane, v, idealSpacing(g, halfLength_, spacing_));
  }
  // The defence's smallest squared distance to a guard point: the literal search in index
  // order, every lane a spot.
  const bool defence = kind_ == Placement::Defence;
  Float4 markSq[kVectors];
  for (Float4& m : markSq) m = broadcast(kMarkSqStart);
  for (int k = 1; defence && k < count_; ++k) {
    for (int v = 0; v < kVectors; ++v) {
      const Float4 dx = sx[v] - guardX_[k], dy = sy[v] - guardY_[k];
      markSq[v] = keepSmaller(dx * dx + dy * dy, markSq[v]);
    }
  }
  for (int v = 0; v < kVectors; ++v) storeVector(marking.lane, v, defence ? 2.0f * markSq[v] : Float4{});
}

inline PlacementCost::Costs PlacementCost::operator()(const TargetLanes::Others& others, const Spot& a,
                                                      const Spot& b) const {
  const bool defence = kind_ == Placement::Defence;
  if (defence && count_ < 2) return {kNoMarkingCost, kNoMarkingCost};
  const TargetLanes::Sums spacing = targets_.spacingSums(others, a.x, a.y, a.ideal, b.x, b.y, b.ideal);
  if (!defence) return {spacing.a, spacing.b};
  return {spacing.a + a.marking, spacing.b + b.marking};
}

float PlacementCost::operator()(int i, float x, float y) const {
  Spots sx{}, sy{}, ideal, marking;
  sx.lane[0] = x;
  sy.lane[0] = y;
  fixedTerms(sx, sy, ideal, marking);
  const Spot spot{x, y, ideal.lane[0], marking.lane[0]};
  return (*this)(othersThan(i), spot, spot).a;
}

// ---------------------------------------------------------------------------------------------
// The team's methods.

int Team::formationOfTeamPlayers(Game& game, Placement evaluator, float spacing, float step, int code) {
  PlacementCost cost(game, *this, evaluator, spacing);
  const bool inPossession = hasBall(game);
  const int count = game.playerCount();

  // Every searching player tries one move of his target, in index order, each against the
  // targets as the trials before him left them. The search makes it in two passes with the
  // same floats: first the trials' draws (in the same order), then for all trials at once, a
  // trial a lane, their candidates, thresholds and the terms of their costs that owe nothing
  // to the team-mates' targets; then the spacing sums and the decisions, one trial after
  // another. So the sums, which must wait for the moves before them, wait for nothing else.
  using Spots = PlacementCost::Spots;
  int who[PlacementCost::kSpots];
  Spots tx{}, ty{}, drawX{}, drawY{};
  int n = 0;
  for (int i = 1; i < count; ++i) {
    const Player& p = players[i];
    if (isHumanControlled(game, i)) continue;
    // The carrier and the receiver follow the ball; the chaser runs at it.
    if (inPossession && (i == game.playerIdxWithBall || p.role == RoleReceiveBall)) continue;
    if (!inPossession && p.role == RoleAttack) continue;
    who[n] = i;
    tx.lane[n] = p.targetX;
    ty.lane[n] = p.targetY;
    drawX.lane[n] = static_cast<float>(nextRandom(game));
    drawY.lane[n] = static_cast<float>(nextRandom(game));
    ++n;
  }

  Spots nx, ny, threshold, idealAtTarget, idealAtCandidate, markingAtTarget, markingAtCandidate;
  for (int v = 0; v < PlacementCost::kSpots / 4; ++v) {
    const Float4 x = vectorAt(tx.lane, v), y = vectorAt(ty.lane, v);
    const Float4 sx = stepOfDraw(vectorAt(drawX.lane, v), x, step, kEdgeMargin, game.minX, game.maxX);
    const Float4 sy = stepOfDraw(vectorAt(drawY.lane, v), y, step, kEdgeMargin, game.minY, game.maxY);
    storeVector(nx.lane, v, x + sx);
    storeVector(ny.lane, v, y + sy);
    storeVector(threshold.lane, v, acceptanceThreshold(sx, sy));
  }
  for (int k = 0; k < n; ++k) {
    if (!game.insideFieldBounds(nx.lane[k], ny.lane[k])) {
      // The steps keep candidates inside unless the field is too narrow for them.
      logWarning(game, 1, "Team::formationOfTeamPlayers !game.insideFieldBounds(newx, newy)");
      code = StepCandidateOutside;
    }
  }
  cost.fixedTerms(tx, ty, idealAtTarget, markingAtTarget);
  cost.fixedTerms(nx, ny, idealAtCandidate, markingAtCandidate);

  for (int k = 0; k < n; ++k) {
    const int i = who[k];
    const PlacementCost::Costs c =
        cost(cost.othersThan(i), {tx.lane[k], ty.lane[k], idealAtTarget.lane[k], markingAtTarget.lane[k]},
             {nx.lane[k], ny.lane[k], idealAtCandidate.lane[k], markingAtCandidate.lane[k]});
    const float current = c.a, candidate = c.b;
    if (candidate < current - threshold.lane[k]) {
      players[i].targetX = nx.lane[k];
      players[i].targetY = ny.lane[k];
      cost.moveTarget(i, nx.lane[k], ny.lane[k]);
    }
  }
  return code;
}

int Team::shiftBlock(Game& game, float margin, float step) {
  const int count = game.playerCount();
  if (count < 2) return StepBlockOutside;  // no field players: the block has no centre

  const float centreX = (game.ballX + goalX) * 0.5f;
  const float centreY = (goalY + game.ballY) * 0.5f;
  float sumX = 0.0f;
  float sumY = 0.0f;
  for (int i = 1; i < count; ++i) {
    sumX += players[i].targetX;
    sumY += players[i].targetY;
  }
  const float fieldPlayers = static_cast<float>(count - 1);
  const float cx = sumX / fieldPlayers;
  const float cy = sumY / fieldPlayers;
  const float before = distanceSq(cx, cy, centreX, centreY);

  const float sx = randomStep(game, cx, step, kEdgeMargin, Axis::X);
  const float sy = randomStep(game, cy, step, kEdgeMargin, Axis::Y);
  const float movedX = cx + sx;
  const float movedY = cy + sy;
  const int code = game.insideFieldBounds(movedX, movedY) ? StepNormal : StepBlockOutside;
  const float after = distanceSq(movedX, movedY, centreX, centreY);
  if (after < before - margin) {
    for (int i = 1; i < count; ++i) {
      Player& p = players[i];
      if (p.role == RoleAttack || isHumanControlled(game, i)) continue;
      float nx = p.targetX + sx;
      float ny = p.targetY + sy;
      if (game.insideFieldBounds(nx, ny)) {
        p.targetX = nx;
        p.targetY = ny;
      }
    }
  }
  return code;
}

int Team::updateTargetOfBallAttacker(Game& game, int code) {
  const int count = game.playerCount();  // once: the interception is a call, after which it would be read again
  for (int i = 1; i < count; ++i) {
    Player& p = players[i];
    if (p.role != RoleAttack) continue;
    if (isHumanControlled(game, i))
      logWarning(game, 1, "Team::updateTargetOfBallAttacker. Attacker is a controlled player.");
    setInterceptTarget(game, p, true);
  }
  return code;
}
