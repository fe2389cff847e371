// Roles: a team without the ball names its goalkeeper and one chaser; a team with the ball
// only ends the pass roles once the pass is over.
#include "tactics/roles.h"

#include "common/geometry.h"
#include "log/log.h"

bool canApproachBallFromFront(Game& game, const Player& player) {
  if (game.ballSpeed < 3.0f) return true;
  float mx = game.ballX - game.lastBallX;
  float my = game.ballY - game.lastBallY;
  float vx = player.x - game.ballX;
  float vy = player.y - game.ballY;
  return vx * mx + vy * my >= 0.0f;
}

int Team::assignRoles(Game& game) {
  const int count = game.playerCount();

  if (hasBall(game)) {
    const float hold = game.ballHoldDistance;
    const float passedReachSq = 2.25f * (hold * hold);
    for (int i = 0; i < count; ++i) {
      Player& p = players[i];
      if (p.role == RolePassedBall && distanceSq(p.x, p.y, game.ballX, game.ballY) > passedReachSq) {
        p.role = RoleNoRole;
        logInfo(game, 2, "Team", teamIdx, " P", i, " RolePassedBall -> RoleNoRole  ballSpeed=", game.ballSpeed);
      }
      if (p.role == RoleReceiveBall && game.playerIdxWithBall >= 0) {
        p.role = RoleNoRole;
        logInfo(game, 2, "Team", teamIdx, " P", i, " RoleReceiveBall -> RoleNoRole");
      }
    }
    return 0;
  }

  players[0].role = RoleGoalKeeper;
  for (int i = 1; i < count; ++i) players[i].role = RoleNoRole;

  // The chaser: the nearest field player who can get at the ball. While someone holds it, a
  // fast ball moving away from a player is out of his reach unless he is right next to it.
  // The loop writes no field of the match: what it reads of it is read once.
  const float ballX = game.ballX, ballY = game.ballY;
  const bool ballHeld = game.playerIdxWithBall >= 0;
  float bestSq = 1000000.0f;
  Player* chaser = nullptr;
  for (int i = 1; i < count; ++i) {
    if (isHumanControlled(game, i)) continue;
    Player& p = players[i];
    float dx = ballX - p.x;
    float dy = ballY - p.y;
    float sq = dx * dx + dy * dy;
    if (!(sq < bestSq)) continue;
    if (!ballHeld || canApproachBallFromFront(game, p) || sq < 1.9f) {
      bestSq = sq;
      chaser = &p;
    }
  }
  if (chaser) chaser->role = RoleAttack;
  return 0;
}
