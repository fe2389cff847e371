#include "match/restart.h"

#include "common/geometry.h"
#include "common/random.h"

namespace {

// The serve rule in the pitch's own frame: "across" is the axis of the touch lines' offsets,
// "along" the long axis, from goal line to goal line.
struct ServeFrame {
  float ballAcross, ballAlong;
  float minAcross, maxAcross, minAlong, maxAlong;
  float centreAcross, centreAlong;
  float touchInset, cornerInset;  // distance of a serve from the touch line, from the goal line
};

void serveInFrame(const ServeFrame& f, float& serveAcross, float& serveAlong) {
  serveAcross = f.ballAcross;
  serveAlong = f.ballAlong;
  if (f.ballAcross <= f.minAcross)
    serveAcross = f.minAcross + f.touchInset;
  else if (f.ballAcross >= f.maxAcross)
    serveAcross = f.maxAcross - f.touchInset;

  if (f.minAlong < f.ballAlong && f.ballAlong < f.maxAlong) {
    // Over a touch line; a ball on the halfway line is moved off it.
    float fromHalfway = f.ballAlong - f.centreAlong;
    if (-0.5f < fromHalfway && fromHalfway < 0.5f) {
      serveAlong = fromHalfway <= 0.0f ? f.centreAlong - 1.0f : f.centreAlong + 1.0f;
    }
  } else {
    // Over a goal line: from the corner on the ball's side. There is no goal kick.
    serveAlong = f.ballAlong <= f.minAlong ? f.minAlong + f.cornerInset : f.maxAlong - f.cornerInset;
    serveAcross = f.ballAcross < f.centreAcross ? f.minAcross + f.touchInset : f.maxAcross - f.touchInset;
  }
}

bool outsideBounds(Game& game, float x, float y) {
  return x < game.minX || x > game.maxX || y < game.minY || y > game.maxY;
}

// One candidate offset of the restart search: 1/3276 in single precision.
constexpr float kRandomScale = 0.0003052503161597997f;

}  // namespace

void computeServePos(Game& game) {
  const Game& g = game;
  if (isLongAxisY(game)) {
    serveInFrame({g.ballX, g.ballY, g.minX, g.maxX, g.minY, g.maxY, g.fieldCenterX, g.fieldCenterY, 0.5f, 1.0f},
                 game.servePosX, game.servePosY);
  } else {
    // Only a match whose set-up failed has another orientation: the same rule, axes exchanged.
    serveInFrame({g.ballY, g.ballX, g.minY, g.maxY, g.minX, g.maxX, g.fieldCenterY, g.fieldCenterX, 0.5f, 1.0f},
                 game.servePosY, game.servePosX);
  }
}

float spacingCost(Game& game, const Team& team, int i, float x, float y, float spacing) {
  float sum = 0.0f;
  for (int j = 1; j < game.playerCount(); ++j) {
    if (j == i) continue;
    float d = distance2D(x, y, team.players[j].targetX, team.players[j].targetY) - spacing;
    sum += d * d;
  }
  return sum;
}

namespace {

constexpr float kRestartSpacing = 10.0f;

}  // namespace

void anchorOf(Game& game, const Team& team, float& x, float& y) {
  if (team.hasBall(game)) {
    x = game.fieldCenterX;
    y = game.fieldCenterY;
  } else {
    x = (team.goalX + game.fieldCenterX) * 0.5f;
    y = (team.goalY + game.fieldCenterY) * 0.5f;
  }
}

namespace {

// Off the pitch or too near the serve, a spot costs the square.
float restartCost(Game& game, float spacing, float x, float y, float anchorX, float anchorY, float clearSq) {
  float c = spacing + distanceSq(x, y, anchorX, anchorY);
  if (distanceSq(x, y, game.servePosX, game.servePosY) <= clearSq || outsideBounds(game, x, y)) return c * c;
  return c;
}

}  // namespace

float positionCost(Game& game, const Team& team, int i, float x, float y, float radius) {
  float anchorX, anchorY;
  anchorOf(game, team, anchorX, anchorY);
  float clear = radius + 1.0f;
  return restartCost(game, spacingCost(game, team, i, x, y, kRestartSpacing), x, y, anchorX, anchorY, clear * clear);
}

void RestartCost::moveTarget(int i, float x, float y) { targets_.move(i, x, y); }

RestartCost::Costs RestartCost::operator()(Game& game, int i, float ax, float ay, float bx, float by) const {
  const TargetLanes::Sums s =
      targets_.spacingSums(targets_.othersThan(i), ax, ay, kRestartSpacing, bx, by, kRestartSpacing);
  return {restartCost(game, s.a, ax, ay, anchorX_, anchorY_, clearSq_),
          restartCost(game, s.b, bx, by, anchorX_, anchorY_, clearSq_)};
}

void Team::positionPlayers(Game& game, float radius) {
  const bool inPossession = hasBall(game);
  RestartCost cost(game, *this, radius);
  const int count = game.playerCount();  // once: a cost is a call, after which it would be read again
  for (int i = 1; i < count; ++i) {
    if (inPossession && i == game.playerIdxWithBall) continue;  // the holder stays where he is
    Player& p = players[i];
    float r1 = static_cast<float>(nextRandom(game));
    float r2 = static_cast<float>(nextRandom(game));
    float cx = p.x + (r1 * kRandomScale - 5.0f);
    float cy = p.y + (r2 * kRandomScale - 5.0f);
    // The player's place and the candidate, both against the targets as they stand.
    const RestartCost::Costs c = cost(game, i, p.x, p.y, cx, cy);
    const float current = c.a, candidate = c.b;
    if (candidate < current - 1.0f) {
      p.targetX = cx;
      p.targetY = cy;
      cost.moveTarget(i, cx, cy);
    }
  }
  moveGoalKeeper(game);
}
