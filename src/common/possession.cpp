// Who can take the ball: asked by the referee and by the team dump.
#include "common/geometry.h"
#include "record/game.h"

int Team::tryControlBall(Game& game, bool skipGoalKeeper) const {
  if (game.playerIdxWithBall == 0) return -1;  // a goalkeeper holds the ball

  const int first = skipGoalKeeper ? 1 : 0;
  const bool inPossession = hasBall(game);
  int candidate = first;
  float candidateSq = 10000.0f;
  for (int i = first; i < game.playerCount(); ++i) {
    const Player& p = players[i];
    if (inPossession && p.role == RolePassedBall) continue;
    float sq = distanceSq(p.x, p.y, game.ballX, game.ballY);
    if (sq < candidateSq) {
      candidateSq = sq;
      candidate = i;
    }
  }

  // A little more reach near the own goal, and more for the goalkeeper.
  float q = distanceSq(game.ballX, game.ballY, goalX, goalY) + 1.0f;
  float reach = q >= 20.0f ? 0.5625f : 0.5625f + (0.25f + q) / q - 1.0f;
  if (!skipGoalKeeper && candidate == 0) reach *= 1.6899998f;

  if (candidateSq < reach && isBallInFront(players[candidate], game.ballX, game.ballY)) return candidate;
  return -1;
}
