// The update step: the frame of every step and the states that set a match up and end it.
//
// Sections: helpers | the states of set-up and end | Game::gameUpdate.
#include "match/update.h"

#include "common/geometry.h"
#include "log/log.h"
#include "match/open_play.h"

bool isMatchOver(Game& game) {
  if (game.state == StateInitGame) return false;
  switch (game.gameEndMode) {
    case 0: return game.timer > 480000;
    case 1: return game.timer > 300000;
    case 2: return game.timer > 180000;
    case 3: return game.goals0 >= 8 || game.goals1 >= 8;
    case 4: return game.goals0 >= 5 || game.goals1 >= 5;
    case 5: return game.goals0 >= 3 || game.goals1 >= 3;
    default: return false;
  }
}

void switchTeamWithBall(Game& game) {
  if (game.teamIdxWithBall == 0)
    game.teamIdxWithBall = 1;
  else if (game.teamIdxWithBall == 1)
    game.teamIdxWithBall = 0;
}

void estimateBallSpeed(Game& game) {
  float d = distance2D(game.lastBallX, game.lastBallY, game.ballX, game.ballY);
  int32_t dt = wrappingSub(game.timer, game.lastTime);
  if (dt == 0) dt = 1;
  game.ballSpeed = (d * 1000.0f / static_cast<float>(dt) + game.ballSpeed) * 0.5f;
  game.ballEstX = (game.ballX + game.ballEstX) * 0.5f;
  game.ballEstY = (game.ballY + game.ballEstY) * 0.5f;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The states of set-up and end.

int stateInitGame(Game& game) {
  logInfo(game, 3, "StateInitGame");
  int code = game.init();
  game.state = StateInitPositions;  // whatever the set-up returned
  return code;
}

void stateInitPositions(Game& game) {
  logInfo(game, 3, "StateInitPositions");
  game.playerIdxWithBall = -1;
  game.teamIdxWithBall = -1;
  game.team[0].positionPlayers(game, 3.0f);
  game.team[1].positionPlayers(game, 3.0f);
  if (game.team[0].isGoalKeeperInGoal(game) && game.team[1].isGoalKeeperInGoal(game)) {
    // Team 0 kicks off; nobody holds the ball when play starts.
    game.playerIdxWithBall = -1;
    game.teamIdxWithBall = 0;
    game.state = StateHasBall;
  }
}

void pressReset(Game& game) {
  game.state = StateHasBall;
  game.teamIdxWithBall = 0;
  // controlledActor may name no player of team 0; then nobody holds the ball and play resumes
  // with a free ball, rather than with an index that names no record.
  if (game.team[0].playerAt(game, game.controlledActor)) {
    game.playerIdxWithBall = game.controlledActor;
  } else {
    game.playerIdxWithBall = -1;
    logWarning(game, 1, "Pressed Reset with controlledActor=", game.controlledActor, ", which names no player");
  }
  game.lastBallX = game.ballX;
  game.lastBallY = game.ballY;
  game.controlMode = game.savedControlMode;
  logInfo(game, 1, "Pressed Reset.");
}

void placeBallAtHoldersFeet(Game& game) {
  Player* holder = game.holder();
  logAssert(game, holder != nullptr, "Pitchcraft::pitchcraftUpdate pWithBall");
  if (!holder) return;
  float h = holder->heading * kDegToRad;
  game.ballX = holder->x - sinOf(h) * game.ballHoldDistance;
  game.ballY = holder->y + cosOf(h) * game.ballHoldDistance;
  game.ballControlled = 1;
  game.kickBall = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int Game::gameUpdate() noexcept {
  Game& game = *this;
  stepResetWord = 0;
  int code = StepNormal;

  if (keyFlags & KeyReset) pressReset(game);
  if (playerIdxWithBall >= 0) placeBallAtHoldersFeet(game);

  estimateCounter = wrappingAdd(estimateCounter, 1);
  stepCounter = wrappingAdd(stepCounter, 1);
  if (estimateCounter > 5) {
    estimateCounter = 0;
    estimateBallSpeed(game);
  }

  if (isMatchOver(game)) state = StateFinished;

  const bool paused = timer < stateTimeout && state != StateInitGame;
  if (!paused) {
    switch (state) {
      case StateInitGame: code = stateInitGame(game); break;
      case StateInitPositions: stateInitPositions(game); break;
      case StateNoTeamHasBall: logInfo(game, 3, "StateNoTeamHasBall"); break;
      case StateFinished: logInfo(game, 3, "StateFinished"); break;
      case StateCancelled: logInfo(game, 3, "StateCancelled"); break;
      case StateHasBall: code = stateHasBall(game); break;
      case StateMustServe: stateMustServe(game); break;
      case StateReadyForServe: stateReadyForServe(game); break;
      case StateOffside: stateOffside(game); break;
      case StateMadeGoal: stateMadeGoal(game); break;
      case StateOutside: stateOutside(game); break;
      case StateOutsideFindBall: stateOutsideFindBall(game); break;
      case StateMadeGoalPositionPlayers: stateMadeGoalPositionPlayers(game); break;
      case StateGoalKeeperHasBall: stateGoalKeeperHasBall(game); break;
      default:
        // Until the host writes a valid state; such a step skips the step end.
        logWarning(game, 1, "Pitchcraft::pitchcraftUpdate unknown state:", state);
        return StepUnknownState;
    }
  }

  lastBallX = ballX;
  lastBallY = ballY;
  lastTime = timer;
  keyFlags = 0;
  if (code != StepNormal) logError(game, 2, "pitchcraftUpdate() err:", code);
  return code;
}
