// Passing: the receiver in a direction, offside, leading the receiver, and the kick order.
#include <cmath>

#include "ballplay/offside.h"
#include "common/geometry.h"
#include "log/log.h"

namespace {

// The kick order: the host gives the ball this velocity once. Possession is released; the
// team in possession stays the same.
void orderKick(Game& game, float kickX, float kickY) {
  game.kickX = kickX;
  game.kickY = kickY;
  game.kickZ = 2.0f;
  game.playerIdxWithBall = -1;
  game.ballControlled = 0;
  game.kickBall = 1;
}

// A team has at most one player who has just kicked.
void endPassedBallRoles(Game& game, Team& team) {
  for (int i = 0; i < game.playerCount(); ++i) {
    if (team.players[i].role == RolePassedBall) team.players[i].role = RoleNoRole;
  }
}

}  // namespace

void Team::passBall(Game& game, float aimX, float aimY) {
  if (!hasBall(game)) return;
  const int c = game.playerIdxWithBall;
  Player* carrier = playerAt(game, c);
  if (!carrier) {
    // Nobody holds the ball (after a kick): nothing to pass. Any other index is bad input.
    if (c >= 0) logWarning(game, 1, "Team::passBall playerIdxWithBall=", c, " names no player");
    return;
  }

  int r = playerInDirection(game, carrier->x, carrier->y, aimX, aimY);
  if (r == -2) return;  // no direction
  if (r == -1) {        // nobody in that direction: a kick into space
    endPassedBallRoles(game, *this);
    carrier->role = RolePassedBall;
    orderKick(game, aimX * 5.0f, aimY * 5.0f);
    return;
  }
  if (isOffside(game, c, r)) {
    // The state machine gives the ball to the other team's player 1.
    game.playerIdxWithBall = 1;
    game.state = StateOffside;
    return;
  }
  logInfo(game, 2, "Team:", teamIdx, " Pass from:", c, " to:", r);
  passToPlayer(game, players[r], 1.8f);
  if (game.playerIdxWithBall >= 0) logWarning(game, 1, "After pass some player still has the ball.");
}

int Team::playerInDirection(Game& game, float fromX, float fromY, float dirX, float dirY) const {
  float len = std::sqrt(dirX * dirX + dirY * dirY);
  if (len < 0.01f) return -2;
  float ux = dirX / len;
  float uy = dirY / len;
  if (game.playerCount() <= 1) return -1;

  const bool inPossession = hasBall(game);
  int best = -1;
  float bestScore = -10000.0f;
  for (int i = 1; i < game.playerCount(); ++i) {  // never the goalkeeper
    if (inPossession && i == game.playerIdxWithBall) continue;
    const Player& p = players[i];
    float d = distance2D(fromX, fromY, p.x, p.y);
    float cosine = ((p.x - fromX) / d) * ux + ((p.y - fromY) / d) * uy;
    if (!(cosine > 0.7f)) continue;  // outside the cone, or standing on the origin
    float score = cosine / (d + 20.0f);
    if (score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

AttackDirection::AttackDirection(Game& game, const Team& team)
    : alongY_(isLongAxisY(game)), goal_(alongY_ ? team.opponentTeam(game).goalY : team.opponentTeam(game).goalX) {}

bool Team::isLevelOrAhead(Game& game, int playerIdx, float x, float y) const {
  const Player* p = playerAt(game, playerIdx);
  return p && AttackDirection(game, *this).levelOrAhead(*p, x, y);
}

OffsideJudge::OffsideJudge(Game& game, const Team& team)
    : team_(team), attack_(game, team), applies_(game.offsideRule != 0 && game.playerCount() >= 3) {}

void OffsideJudge::findLine(Game& game) {
  const Team& other = team_.opponentTeam(game);
  const AttackDirection otherAttack(game, other);
  lineX_ = other.players[1].x;
  lineY_ = other.players[1].y;
  for (int j = 1; j < game.playerCount(); ++j) {
    if (!otherAttack.levelOrAhead(other.players[j], lineX_, lineY_)) {
      lineX_ = other.players[j].x;
      lineY_ = other.players[j].y;
    }
  }
  lineKnown_ = true;
}

bool Team::isOffside(Game& game, int passerIdx, int receiverIdx) const {
  return OffsideJudge(game, *this).isOffside(game, passerIdx, receiverIdx);
}

void Team::passToPlayer(Game& game, Player& receiver, float speedFactor) {
  float dBall = distance2D(receiver.x, receiver.y, game.ballX, game.ballY);
  float dTarget = distance2D(receiver.x, receiver.y, receiver.targetX, receiver.targetY);
  float lead = (dTarget + 0.3f) * dBall * 0.08f;
  float h = receiver.heading * kDegToRad;
  float leadX = receiver.x - sinOf(h) * lead;
  float leadY = receiver.y + cosOf(h) * lead;
  receiver.targetX = (receiver.targetX + leadX) * 0.5f;
  receiver.targetY = (receiver.targetY + leadY) * 0.5f;
  receiver.role = RoleReceiveBall;
  kickBallTo(game, receiver.targetX, receiver.targetY, speedFactor);
}

void Team::kickBallTo(Game& game, float x, float y, float speedFactor) {
  endPassedBallRoles(game, *this);
  if (Player* carrier = playerAt(game, game.playerIdxWithBall)) carrier->role = RolePassedBall;
  orderKick(game, (x - game.ballX) * speedFactor, (y - game.ballY) * speedFactor);
}
