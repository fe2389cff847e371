// The goalkeeper, and the interception rule every chaser and receiver shares.
#include <cmath>

#include "ballplay/intercept.h"
#include "common/geometry.h"
#include "log/log.h"

namespace {

// +1 when the goal lies at the low-Y end, so that +s points into the pitch.
float intoPitch(Game& game, const Team& team) { return game.fieldCenterY >= team.goalY ? 1.0f : -1.0f; }

}  // namespace

float crossingOffsetX(float ax, float ay, float px, float py, float dx, float dy) {
  float safeDx = dx;
  if (dx > -0.001f && dx < 0.001f) safeDx = dx > 0.0f ? 0.001f : -0.001f;
  return ((px - ax) * dy - safeDx * (py - ay)) / dy;
}

void setInterceptTarget(Game& game, Player& player, bool chase) {
  float mx = game.ballX - game.ballEstX;
  float my = game.ballY - game.ballEstY;
  float len = distance2D(game.ballX, game.ballY, game.ballEstX, game.ballEstY);
  if (len < 0.001f) len = 0.001f;
  float ux = mx / len;
  float uy = my / len;
  float d = distance2D(player.x, player.y, game.ballX, game.ballY);
  float f = d > 1.5f ? 0.8f : 0.2f;
  float lead = game.ballSpeed / 4.5f * f * d;
  if (!chase) {
    lead = lead * 0.5f;
    if (lead > d) lead = d;
  }
  player.targetX = game.ballX + ux * lead;
  player.targetY = game.ballY + uy * lead;
}

int Team::closestPlayerToBall(Game& game, bool skipGoalKeeper) const {
  const int first = skipGoalKeeper ? 1 : 0;
  if (first >= game.playerCount()) return 0;
  int best = 0;
  float bestSq = 10000.0f;  // 100 units: farther players are never the closest
  for (int i = first; i < game.playerCount(); ++i) {
    float sq = distanceSq(players[i].x, players[i].y, game.ballX, game.ballY);
    if (sq < bestSq) {
      best = i;
      bestSq = sq;
    }
  }
  return best;
}

void Team::guardGoal(Game& game, float distance) {
  Player& keeper = players[0];
  const float s = intoPitch(game, *this);
  if (game.playerIdxWithBall == 0 && hasBall(game)) {
    keeper.targetX = goalX;
    keeper.targetY = goalY + s * distance;
    return;
  }
  float dist = distance2D(goalX, goalY, game.ballX, game.ballY);
  if (dist == 0.0f) return;  // a ball on the goal centre gives no guard point
  float ux = (game.ballX - goalX) / dist;
  float gx = goalX + game.goalWidth * ux * 0.45f;
  float gy = goalY + (1.3f - std::fabs(ux)) * s * distance;
  // A dead band keeps the goalkeeper from chasing every small move of the ball.
  if (distanceSq(keeper.x, keeper.y, gx, gy) > 0.09f) {
    keeper.targetX = gx;
    keeper.targetY = gy;
  }
}

void Team::moveGoalKeeper(Game& game) {
  if (!isLongAxisY(game)) {
    logError(game, 1, "Team::moveGoalKeeper() not implemented code.");
    return;
  }
  Player& keeper = players[0];
  const float guardDistance = 2.0f;

  if (game.playerIdxWithBall >= 0) {
    float nearGoal = game.fieldHalfWidth * game.fieldHalfWidth;
    if (!hasBall(game) && game.state == StateHasBall && distanceSq(game.ballX, game.ballY, goalX, goalY) < nearGoal &&
        closestPlayerToBall(game, false) == 0) {
      setInterceptTarget(game, keeper, false);  // an opponent holds the ball near the goal: go for it
    } else {
      guardGoal(game, guardDistance);
    }
    return;
  }

  // A free ball: its direction is the kick vector for the whole flight after a kick.
  float vx, vy;
  if (game.ballControlled != 1 && game.kickBall != 0) {
    vx = game.kickX;
    vy = game.kickY;
  } else {
    vx = game.ballX - game.lastBallX;
    vy = game.ballY - game.lastBallY;
  }
  float towardGoal = (goalX - game.ballX) * vx + (goalY - game.ballY) * vy;
  float halfMouth = game.goalWidth * 0.5f;
  if (vx * vx + vy * vy <= 0.01f || towardGoal <= 0.0f) return guardGoal(game, guardDistance);
  float off = crossingOffsetX(goalX, goalY, game.ballX, game.ballY, vx, vy);
  if (!(-halfMouth < off && off < halfMouth)) return guardGoal(game, guardDistance);

  // The ball is on its way into the goal mouth: meet it on the goal line, or on a line in front.
  float fromLine = game.ballY - goalY;
  if (-1.0f <= fromLine && fromLine <= 1.0f) {
    keeper.targetX = goalX + off;
    keeper.targetY = goalY;
  } else {
    float lineY = goalY + 2.0f * intoPitch(game, *this);
    keeper.targetX = goalX + crossingOffsetX(goalX, lineY, game.ballX, game.ballY, vx, vy);
    keeper.targetY = lineY;
  }
  keeper.rotateToTarget = 1;
}
