// Match set-up and the referee's goal tests.
#include <bit>
#include <cstdint>

#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"
#include "record/match.h"

// Runs from stateInitGame, which moves on to StateInitPositions whatever code comes back. When a
// team's set-up fails, the early return leaves the field bounds, the clock and the deadlines at
// their previous values.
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
  // Later serves and a reset copy savedControlMode back into controlMode, so it must hold the mode
  // in force from the start.
  savedControlMode = controlMode;
  serveDistance = fieldHalfWidth / 1.5f;
  controlledActor = 1;
  offsideRule = 1;
  stepResetWord = 0;
  goals0 = 0;
  goals1 = 0;

  // Team::init accepts exactly 0 and 180, so only a fieldAngle of 0 passes for both teams: 180
  // would give team 1 an angle of 360 and fail.
  const float teamAngles[kTeams] = {fieldAngle, static_cast<float>(static_cast<double>(fieldAngle) + 180.0)};
  for (int t = 0; t < kTeams; ++t) {
    int code = team[t].init(game, t, team[1 - t], teamAngles[t]);
    if (code != StepNormal) {
      logError(game, 1, "Game::init() failed:", code, "\n");
      return code;
    }
  }

  minX = fieldCenterX - fieldHalfWidth;
  maxX = fieldCenterX + fieldHalfWidth;
  minY = fieldCenterY - fieldHalfLength;
  maxY = fieldCenterY + fieldHalfLength;
  // The estimate is a running mean that keeps half its old value at each renewal, so it starts at
  // the ball, not at a leftover position.
  lastBallX = ballEstX = ballX;
  lastBallY = ballEstY = ballY;
  timer = 0;
  lastTime = 0;
  ballSpeed = 0.0f;
  // A leftover deadline above the timer would pause the states that follow set-up.
  stateTimeout = 0;
  ReachTargetTimeout = 0;
  return StepNormal;
}

int Team::init(Game& game, int idx, Team& other, float teamAngle) {
  teamIdx = idx;
  angle = teamAngle;
  // Stored as index plus one: team 0 holds 2, team 1 holds 1.
  opponent = static_cast<uint32_t>(&other - game.team) + 1;
  if (teamAngle != 0.0f && teamAngle != 180.0f) return StepSetupFailed;

  goalX = game.fieldCenterX;
  goalY = teamAngle == 0.0f ? game.fieldCenterY - game.fieldHalfLength : game.fieldCenterY + game.fieldHalfLength;
  Player& keeper = players[0];
  keeper.role = RoleGoalKeeper;
  // A tenth of the way from goal to centre: with the centre at 0 and goalY at -50, targetY is -45.
  keeper.targetX = goalX * 0.9f + game.fieldCenterX * 0.1f;
  keeper.targetY = goalY * 0.9f + game.fieldCenterY * 0.1f;
  players[1].targetX = game.ballX;
  players[1].targetY = game.ballY;
  return StepNormal;
}

bool Team::isBallInGoal(Game& game) const {
  if (hasBall(game) && game.playerIdxWithBall == 0) return false;  // held by this team's goalkeeper

  // The team's frame changes only with its angle: its sine and cosine are kept, in the match.
  MatchFrames& frames = matchOf(game).frames;
  const int t = this == &game.team[1] ? 1 : 0;
  // Comparing bits lets even a NaN angle match its stored copy, which == never would.
  if (std::bit_cast<uint32_t>(frames.angle[t]) != std::bit_cast<uint32_t>(angle)) {
    float radians = -angle * kDegToRad;
    frames.cos[t] = cosOf(radians);
    frames.sin[t] = sinOf(radians);
    frames.angle[t] = angle;
  }
  const float c = frames.cos[t];
  const float s = frames.sin[t];
  float dx = game.ballX - game.fieldCenterX;
  float dy = game.ballY - game.fieldCenterY;
  float dz = game.ballZ - game.fieldCenterZ;
  // Turning by -angle puts this team's own goal at negative along for either angle; at 180, along
  // is about -dy.
  float along = s * dx + c * dy;
  float across = c * dx - s * dy;
  // The goal line itself does not count: with a half length of 50 and a depth of 2, along must lie
  // strictly between -52 and -50.
  return along < -game.fieldHalfLength && along > -(game.fieldHalfLength + game.goalDepth) &&
         -game.goalWidth * 0.5f < across && across < game.goalWidth * 0.5f && dz >= 0.0f && dz <= game.goalHeight;
}

// Kick-off waits in stateInitPositions until this holds for both teams.
bool Team::isGoalKeeperInGoal(Game& game) const {
  return distance2D(goalX, goalY, players[0].x, players[0].y) <= game.goalWidth * 0.5f;
}
