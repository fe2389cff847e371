// Match set-up and the referee's goal tests.
#include <bit>
#include <cstdint>

#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"
#include "record/game.h"

namespace {

// The cosine and sine of a team's frame, of -angle. The two angles that a set-up gives the teams
// are taken once: matches on other threads read them too, so nothing is cached that a step writes.
struct FrameTrig {
  float c, s;
};

FrameTrig trigOfAngle(float angle) {
  const float radians = -angle * kDegToRad;
  return {cosOf(radians), sinOf(radians)};
}

FrameTrig frameTrigOf(float angle) {
  static const FrameTrig ahead = trigOfAngle(0.0f), behind = trigOfAngle(180.0f);
  if (std::bit_cast<uint32_t>(angle) == std::bit_cast<uint32_t>(0.0f)) return ahead;
  if (std::bit_cast<uint32_t>(angle) == std::bit_cast<uint32_t>(180.0f)) return behind;
  return trigOfAngle(angle);
}

}  // namespace

int Game::init() {
  Game& game = *this;
  logInfo(game, 1, "Game::init() called\n");
  seedRandomForMatch(game);
  if (playersPerTeam != playerCount()) {
    // Every loop over a team is bounded by the clamped count; say so once per match.
    logWarning(game, 1, "Game::init playersPerTeam=", playersPerTeam, " is outside 1 to 11; the teams play with ",
               playerCount());
  }

  playerIdxWithBall = -1;
  teamIdxWithBall = -1;
  kickX = kickY = kickZ = 0.0f;
  formationOnly = 0;
  kickBall = 0;
  ballControlled = 0;
  ballHoldDistance = 1.0f;
  savedControlMode = controlMode;
  serveDistance = fieldHalfWidth / 1.5f;
  controlledActor = 1;
  offsideRule = 1;
  stepResetWord = 0;
  goals0 = 0;
  goals1 = 0;

  const float teamAngles[kTeams] = {fieldAngle, static_cast<float>(static_cast<double>(fieldAngle) + 180.0)};
  for (int t = 0; t < kTeams; ++t) {
    int code = team[t].init(game, t, team[1 - t], teamAngles[t]);
    if (code != 0) {
      logError(game, 1, "Game::init() failed:", code, "\n");
      return code;
    }
  }

  minX = fieldCenterX - fieldHalfWidth;
  maxX = fieldCenterX + fieldHalfWidth;
  minY = fieldCenterY - fieldHalfLength;
  maxY = fieldCenterY + fieldHalfLength;
  lastBallX = ballEstX = ballX;
  lastBallY = ballEstY = ballY;
  timer = 0;
  lastTime = 0;
  ballSpeed = 0.0f;
  stateTimeout = 0;
  ReachTargetTimeout = 0;
  return 0;
}

int Team::init(Game& game, int idx, Team& other, float teamAngle) {
  teamIdx = idx;
  angle = teamAngle;
  opponent = static_cast<uint32_t>(&other - game.team) + 1;
  if (teamAngle != 0.0f && teamAngle != 180.0f) return 10;

  goalX = game.fieldCenterX;
  goalY = teamAngle == 0.0f ? game.fieldCenterY - game.fieldHalfLength : game.fieldCenterY + game.fieldHalfLength;
  Player& keeper = players[0];
  keeper.role = RoleGoalKeeper;
  keeper.targetX = goalX * 0.9f + game.fieldCenterX * 0.1f;
  keeper.targetY = goalY * 0.9f + game.fieldCenterY * 0.1f;
  players[1].targetX = game.ballX;
  players[1].targetY = game.ballY;
  return 0;
}

bool Team::isBallInGoal(Game& game) const {
  if (hasBall(game) && game.playerIdxWithBall == 0) return false;  // held by this team's goalkeeper

  const FrameTrig frame = frameTrigOf(angle);
  const float c = frame.c;
  const float s = frame.s;
  float dx = game.ballX - game.fieldCenterX;
  float dy = game.ballY - game.fieldCenterY;
  float dz = game.ballZ - game.fieldCenterZ;
  float along = s * dx + c * dy;
  float across = c * dx - s * dy;
  return along < -game.fieldHalfLength && along > -(game.fieldHalfLength + game.goalDepth) &&
         -game.goalWidth * 0.5f < across && across < game.goalWidth * 0.5f && dz >= 0.0f && dz <= game.goalHeight;
}

bool Team::isGoalKeeperInGoal(Game& game) const {
  return distance2D(goalX, goalY, players[0].x, players[0].y) <= game.goalWidth * 0.5f;
}
