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
// Shared terms. The evaluators and PlacementCost both compute through these, so they agree by
// construction on the formulas; PlacementCost only reads its inputs earlier, and lays the
// spacing loop out differently with the same operations in the same order.

constexpr float kEdgeMargin = 0.3f;

// A draw of the generator mapped to [-1, about 1.00006].
float drawUnit() { return static_cast<float>(nextRandom()) / 16383.0f - 1.0f; }

// The distance to the nearer of the two goals, from the distances to each.
float nearerOf(float dOwn, float dAttacked) { return dAttacked < dOwn ? dAttacked : dOwn; }
float nearerGoalDistance(float x, float y, float ownX, float ownY, float attackedX, float attackedY) {
  return nearerOf(distance2D(x, y, ownX, ownY), distance2D(x, y, attackedX, attackedY));
}

// Two thirds of the nominal spacing at a goal, all of it halfway between the goals.
float idealSpacing(float nearerGoal, float halfLength, float spacing) {
  return (nearerGoal / halfLength + 2.0f) / 3.0f * spacing;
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
void guardPoint(const Player& opponent, const Team& defender, float& gx, float& gy) {
  float mx = (opponent.x + opponent.targetX) * 0.5f;
  float my = (opponent.y + opponent.targetY) * 0.5f;
  gx = defender.goalX * 0.3f + mx * 0.7f;
  gy = defender.goalY * 0.3f + my * 0.7f;
}

// Nothing to mark: no field players in a team of one.
constexpr float kNoMarkingCost = 20000.0f;
constexpr float kMarkSqStart = 10000.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// randomStep and the evaluators.

float randomStep(float value, float step, float margin, Axis axis) {
  float d = drawUnit() * step;
  float fieldMin = axis == Axis::X ? game.minX : game.minY;
  float fieldMax = axis == Axis::X ? game.maxX : game.maxY;
  float m = step + margin;
  float low = value - m;
  float high = value + m;
  if (fieldMin > low) return (fieldMin - low) + d;
  if (fieldMax < high) return (fieldMax - high) + d;
  return d;
}

float freePlacementCost(const Team& team, int i, float x, float y, float spacing) {
  const Team& other = team.opponentTeam();
  float g = nearerGoalDistance(x, y, team.goalX, team.goalY, other.goalX, other.goalY);
  return spacingSum(team, game.playerCount(), i, x, y, idealSpacing(g, game.fieldHalfLength, spacing));
}

float attackPlacementCost(const Team& team, int i, float x, float y, float spacing) {
  return freePlacementCost(team, i, x, y, spacing);
}

float defencePlacementCost(const Team& team, int i, float x, float y, float spacing) {
  const int count = game.playerCount();
  if (count < 2) return kNoMarkingCost;
  const Team& other = team.opponentTeam();
  float markSq = kMarkSqStart;
  for (int k = 1; k < count; ++k) {
    float gx, gy;
    guardPoint(other.players[k], team, gx, gy);
    float sq = distanceSq(x, y, gx, gy);
    if (sq < markSq) markSq = sq;
  }
  return freePlacementCost(team, i, x, y, spacing) + 2.0f * markSq;
}

// ---------------------------------------------------------------------------------------------
// PlacementCost.

PlacementCost::PlacementCost(const Team& team, Placement kind, float spacing)
    : kind_(kind), spacing_(spacing), count_(game.playerCount()), halfLength_(game.fieldHalfLength), targets_(team) {
  targets_.setSpares(team.goalX, team.goalY, team.opponentTeam().goalX, team.opponentTeam().goalY);
  if (kind_ != Placement::Defence) return;
  const Team& other = team.opponentTeam();
  for (int k = 1; k < count_; ++k) {
    float gx, gy;
    guardPoint(other.players[k], team, gx, gy);
    guards_.set(k, gx, gy);
  }
}

void PlacementCost::moveTarget(int i, float x, float y) { targets_.move(i, x, y); }

float PlacementCost::spacingTerm(int i, float x, float y) const {
  // The goals lie in the spare lanes: their distances come with the targets'.
  const TargetLanes::Distances d = targets_.distancesFrom(x, y);
  const float g = nearerOf(d.d[TargetLanes::kSpareLow], d.d[TargetLanes::kSpareHigh]);
  return targets_.spacingSum(d, i, idealSpacing(g, halfLength_, spacing_));
}

float PlacementCost::operator()(int i, float x, float y) const {
  const bool defence = kind_ == Placement::Defence;
  if (defence && count_ < 2) return kNoMarkingCost;
  const float spacing = spacingTerm(i, x, y);
  return defence ? spacing + 2.0f * guards_.nearestSq(x, y, kMarkSqStart) : spacing;
}

// ---------------------------------------------------------------------------------------------
// The team's methods.

int Team::formationOfTeamPlayers(Placement evaluator, float spacing, float step, int code) {
  PlacementCost cost(*this, evaluator, spacing);
  const bool inPossession = hasBall();
  // The search changes no player count: read once, not again after every cost, which the
  // compiler must take to have written the record.
  const int count = game.playerCount();
  for (int i = 1; i < count; ++i) {
    Player& p = players[i];
    if (isHumanControlled(i)) continue;
    // The carrier and the receiver follow the ball; the chaser runs at it.
    if (inPossession && (i == game.playerIdxWithBall || p.role == RoleReceiveBall)) continue;
    if (!inPossession && p.role == RoleAttack) continue;

    const float tx = p.targetX;
    const float ty = p.targetY;
    float current = cost(i, tx, ty);
    float sx = randomStep(tx, step, kEdgeMargin, Axis::X);
    float sy = randomStep(ty, step, kEdgeMargin, Axis::Y);
    float nx = tx + sx;
    float ny = ty + sy;
    if (!game.insideFieldBounds(nx, ny)) {
      // randomStep keeps candidates inside unless the field is too narrow for the step.
      logWarning(1, "Team::formationOfTeamPlayers !game.insideFieldBounds(newx, newy)");
      code = 12;
    }
    float candidate = cost(i, nx, ny);
    // A clear gain only, growing with the move, so that a settled formation does not jitter.
    float threshold = (std::sqrt(sx * sx + sy * sy) + 2.0f) * 0.7f;
    if (candidate < current - threshold) {
      p.targetX = nx;
      p.targetY = ny;
      cost.moveTarget(i, nx, ny);
    }
  }
  return code;
}

int Team::shiftBlock(float margin, float step) {
  const int count = game.playerCount();
  if (count < 2) return 14;  // no field players: the block has no centre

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

  const float sx = randomStep(cx, step, kEdgeMargin, Axis::X);
  const float sy = randomStep(cy, step, kEdgeMargin, Axis::Y);
  const float movedX = cx + sx;
  const float movedY = cy + sy;
  const int code = game.insideFieldBounds(movedX, movedY) ? 0 : 14;
  const float after = distanceSq(movedX, movedY, centreX, centreY);
  if (after < before - margin) {
    for (int i = 1; i < count; ++i) {
      Player& p = players[i];
      if (p.role == RoleAttack || isHumanControlled(i)) continue;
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

int Team::updateTargetOfBallAttacker(int code) {
  const int count = game.playerCount();  // once: the interception is a call, after which it would be read again
  for (int i = 1; i < count; ++i) {
    Player& p = players[i];
    if (p.role != RoleAttack) continue;
    if (isHumanControlled(i)) logWarning(1, "Team::updateTargetOfBallAttacker. Attacker is a controlled player.");
    setInterceptTarget(p, true);
  }
  return code;
}
