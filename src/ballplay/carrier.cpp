// The team in possession: the carrier's shot, pass or dribble step, and his team-mates' advance.
#include "ballplay/carrier.h"

#include <cmath>

#include "ballplay/intercept.h"
#include "ballplay/offside.h"
#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"

namespace {

// The distance from (x, y) to the team's nearest field player; farther than 100 counts as 100.
// For one spot or one in every lane (F = Float4), each the strict search in index order.
template <class F>
F nearestFieldPlayerDistanceFrom(Game& game, const Team& team, F x, F y) {
  F bestSq = splat<F>(10000.0f);
  const int count = game.playerCount();
  for (int i = 1; i < count; ++i) {
    const F dx = x - team.players[i].x;
    const F dy = y - team.players[i].y;
    bestSq = keepSmaller(dx * dx + dy * dy, bestSq);
  }
  return squareRoot(bestSq);
}

// Cost of the carrier standing at S: far from the attack point, near an opponent, or near his
// own goal all cost. The first term may be measured from another point than the other two.
template <class F>
F dribbleCost(const Team& team, float ax, float ay, F fromAx, F fromAy, F nearestOpponent, F fromOwnX, F fromOwnY) {
  return distanceTo(fromAx, fromAy, ax, ay) + 30.0f / (nearestOpponent + 0.5f) +
         100.0f / (distanceTo(fromOwnX, fromOwnY, team.goalX, team.goalY) + 3.0f);
}

// The eight dribble directions, 45 degrees apart from heading 0: the same floats as sinDeg and
// cosDeg give, taken once.
struct DribbleDirections {
  alignas(16) float x[8];
  alignas(16) float y[8];
  DribbleDirections() {
    for (int k = 0; k < 8; ++k) {
      const float a = 45.0f * static_cast<float>(k);
      x[k] = -sinDeg(a);
      y[k] = cosDeg(a);
    }
  }
};

const DribbleDirections& dribbleDirections() {
  static const DribbleDirections directions;
  return directions;
}

}  // namespace

float randomRange(Game& game, float lo, float hi) {
  float u = static_cast<float>(nextRandom(game)) / 32767.0f;
  return lo + u * (hi - lo);
}

float Team::nearestFieldPlayerDistance(Game& game, float x, float y) const {
  return nearestFieldPlayerDistanceFrom(game, *this, x, y);
}

Float4 nearestFieldPlayerDistances(Game& game, const Team& team, Float4 x, Float4 y) {
  return nearestFieldPlayerDistanceFrom(game, team, x, y);
}

float Team::positionScore(Game& game, float x, float y, bool checkBounds) const {
  if (checkBounds && !game.insideFieldBounds(x, y)) return 0.0f;
  const Player* carrier = playerAt(game, game.playerIdxWithBall);
  if (!carrier) {
    logWarning(game, 1, "Team::positionScore playerIdxWithBall=", game.playerIdxWithBall, " names no player");
    return 0.0f;
  }

  const float bx = game.ballX;
  const float by = game.ballY;
  const float dBall = distance2D(bx, by, x, y);
  // A spot at the ball has no direction from it; then no opponent's cosine is defined.
  float ux = 0.0f;
  float uy = 0.0f;
  if (dBall > 0.0f) {
    ux = (x - bx) / dBall;
    uy = (y - by) / dBall;
  }
  const Team& other = opponentTeam(game);
  const float dOwn = distance2D(x, y, goalX, goalY);
  const float dAttacked = distance2D(x, y, other.goalX, other.goalY);

  // The nearest opponent, and the opponent most nearly in the way, both where they will be soon.
  float minSq = game.fieldHalfLength * game.fieldHalfLength * 100.0f;
  float maxCos = 0.0f;
  for (int j = 0; j < game.playerCount(); ++j) {
    const Player& m = other.players[j];
    float mx = (m.x + m.targetX) * 0.5f;
    float my = (m.y + m.targetY) * 0.5f;
    float sq = distanceSq(mx, my, x, y);
    if (sq < minSq) minSq = sq;
    float dj = distance2D(bx, by, mx, my);
    if (dj > 0.0f && dj <= dBall) {  // at the ball his direction is undefined: he never counts
      float cosine = ((mx - bx) / dj) * ux + ((my - by) / dj) * uy;
      if (cosine > maxCos) maxCos = cosine;
    }
  }
  const float dPass = distance2D(carrier->x, carrier->y, x, y);
  return (1.0f - maxCos) * (minSq + dOwn) / (dPass + dAttacked + 1.0f);
}

bool Team::passBallOrShootGoal(Game& game, float nearestOpponentDistance) {
  const bool inPossession = hasBall(game);
  logAssert(game, inPossession, "Team::passBall.. but hasBall() is false");
  if (!inPossession || game.playerIdxWithBall < 0) return false;
  const int c = game.playerIdxWithBall;
  if (!playerAt(game, c)) {
    logWarning(game, 1, "Team::passBallOrShootGoal playerIdxWithBall=", c, " names no player");
    return false;
  }

  const Team& other = opponentTeam(game);
  const float zone = game.fieldHalfLength * 0.5f;
  if (distanceSq(game.ballX, game.ballY, other.goalX, other.goalY) < zone * zone) {
    if (isLongAxisY(game)) {
      // One draw on every call in the zone, taken or not.
      float aimX = other.goalX + randomRange(game, -1.0f, 1.0f) * game.goalWidth * 0.45f;
      if (positionScore(game, aimX, other.goalY, false) > 0.08f) {
        kickBallTo(game, aimX, other.goalY, 2.0f);
        return true;
      }
    } else {
      logError(game, 1, "Team::passBallOrShootGoal not implemented code");
    }
  }

  if (game.playerCount() <= 2 || !(nearestOpponentDistance < 1.5f)) return false;
  // Player 1 receives when no team-mate scores above 0, offside or not.
  int best = 1;
  float bestScore = 0.0f;
  OffsideJudge offside(game, *this);
  for (int i = 1; i < game.playerCount(); ++i) {
    if (i == c || offside.isOffside(game, c, i)) continue;
    float score = positionScore(game, players[i].x, players[i].y, true);
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  passToPlayer(game, players[best], 1.7f);
  return true;
}

void Team::updateTargetOfBallReceiver(Game& game) {
  for (int i = 1; i < game.playerCount(); ++i) {
    if (isHumanControlled(game, i) || players[i].role != RoleReceiveBall) continue;
    setInterceptTarget(game, players[i], false);
    return;
  }
}

int Team::updateTargetsWithBall(Game& game) {
  const int c = game.playerIdxWithBall;
  if (c < 0) {  // the ball is free, as after a kick
    updateTargetOfBallReceiver(game);
    return StepNormal;
  }
  Player* carrier = playerAt(game, c);
  if (!carrier) {
    logWarning(game, 1, "Team::updateTargetsWithBall playerIdxWithBall=", c, " names no player");
    return StepNormal;
  }

  const Team& other = opponentTeam(game);
  float offX = 0.0f;
  float offY = 0.0f;
  if (isHumanControlled(game, c)) {
    // The person steers the carrier's target; the team-mates follow that step.
    offX = carrier->targetX - carrier->x;
    offY = carrier->targetY - carrier->y;
  } else {
    const float dNear = other.nearestFieldPlayerDistance(game, carrier->x, carrier->y);
    if (passBallOrShootGoal(game, dNear)) return StepNormal;

    // Dribble: one step of 3.0 in the best of eight directions, if it beats standing still.
    const float ax = 0.8f * other.goalX + 0.2f * game.fieldCenterX;
    const float ay = 0.8f * other.goalY + 0.2f * game.fieldCenterY;
    float bestCost =
        dribbleCost(*this, ax, ay, carrier->targetX, carrier->targetY, dNear, carrier->x, carrier->y) + 3.0f;
    const DribbleDirections& directions = dribbleDirections();
    // The eight steps' costs first, four directions a vector (each lane's floats those of the
    // scalar cost), then the choice among them in the directions' order.
    alignas(16) float costs[8];
    for (int v = 0; v < 2; ++v) {
      const Float4 sx = carrier->x + 3.0f * vectorAt(directions.x, v);
      const Float4 sy = carrier->y + 3.0f * vectorAt(directions.y, v);
      storeVector(costs, v,
                  dribbleCost(*this, ax, ay, sx, sy, nearestFieldPlayerDistances(game, other, sx, sy), sx, sy));
    }
    for (int k = 0; k < 8; ++k) {
      const float dirX = directions.x[k];
      const float dirY = directions.y[k];
      const float sx = carrier->x + 3.0f * dirX;
      const float sy = carrier->y + 3.0f * dirY;
      // The ball lies ahead of him: it must stay on the pitch.
      if (!game.insideFieldBounds(sx + game.ballHoldDistance * dirX, sy + game.ballHoldDistance * dirY)) continue;
      const float cost = costs[k];
      if (cost < bestCost) {
        bestCost = cost;
        offX = 3.0f * dirX;
        offY = 3.0f * dirY;
      }
    }
  }

  // The carrier takes the step; his team-mates move up or back along the long axis with him,
  // those ahead more than those behind, and none into an offside place.
  OffsideJudge offside(game, *this);
  const int count = game.playerCount();  // once: the judge is a call, after which it would be read again
  for (int i = 1; i < count; ++i) {
    if (isHumanControlled(game, i)) continue;
    Player& p = players[i];
    if (i == c) {
      p.targetX = p.x + offX;
      p.targetY = p.y + offY;
      continue;
    }
    float dy;
    if (offside.attack().levelOrAhead(p, carrier->x, carrier->y)) {
      if (game.offsideRule != 0 && offside.isOffside(game, c, i)) continue;
      dy = offY * 0.9f;
    } else {
      dy = offY * 0.3f;
    }
    float newY = p.y + dy;
    if (game.insideFieldBounds(p.targetX, newY)) p.targetY = newY;
  }
  return StepNormal;
}
