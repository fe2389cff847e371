// The update step: the frame of every step and the states that set a match up and end it.
//
// Sections: helpers | the states of set-up and end | Game::gameUpdate.
#include "match/update.h"

#include "common/geometry.h"
#include "log/log.h"
#include "match/open_play.h"

bool isMatchOver() {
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

void switchTeamWithBall() {
  if (game.teamIdxWithBall == 0)
    game.teamIdxWithBall = 1;
  else if (game.teamIdxWithBall == 1)
    game.teamIdxWithBall = 0;
}

void estimateBallSpeed() {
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

int stateInitGame() {
  logInfo(3, "StateInitGame");
  int code = game.init();
  game.state = StateInitPositions;  // whatever the set-up returned
  return code;
}

void stateInitPositions() {
  logInfo(3, "StateInitPositions");
  game.playerIdxWithBall = -1;
  game.teamIdxWithBall = -1;
  game.team[0].positionPlayers(3.0f);
  game.team[1].positionPlayers(3.0f);
  if (game.team[0].isGoalKeeperInGoal() && game.team[1].isGoalKeeperInGoal()) {
    // Team 0 kicks off; nobody holds the ball when play starts.
    game.playerIdxWithBall = -1;
    game.teamIdxWithBall = 0;
    game.state = StateHasBall;
  }
}

void pressReset() {
  game.state = StateHasBall;
  game.teamIdxWithBall = 0;
  // controlledActor may name no player of team 0; then nobody holds the ball and play resumes
  // with a free ball, rather than with an index that names no record.
  if (game.team[0].playerAt(game.controlledActor)) {
    game.playerIdxWithBall = game.controlledActor;
  } else {
    game.playerIdxWithBall = -1;
    logWarning(1, "Pressed Reset with controlledActor=", game.controlledActor, ", which names no player");
  }
  game.lastBallX = game.ballX;
  game.lastBallY = game.ballY;
  game.controlMode = game.savedControlMode;
  logInfo(1, "Pressed Reset.");
}

void placeBallAtHoldersFeet() {
  Player* holder = game.holder();
  logAssert(holder != nullptr, "Pitchcraft::pitchcraftUpdate pWithBall");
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
  stepResetWord = 0;
  int code = 0;

  if (keyFlags & KeyReset) pressReset();
  if (playerIdxWithBall >= 0) placeBallAtHoldersFeet();

  estimateCounter = wrappingAdd(estimateCounter, 1);
  stepCounter = wrappingAdd(stepCounter, 1);
  if (estimateCounter > 5) {
    estimateCounter = 0;
    estimateBallSpeed();
  }

  if (isMatchOver()) state = StateFinished;

  const bool paused = timer < stateTimeout && state != StateInitGame;
  if (!paused) {
    switch (state) {
      case StateInitGame: code = stateInitGame(); break;
      case StateInitPositions: stateInitPositions(); break;
      case StateNoTeamHasBall: logInfo(3, "StateNoTeamHasBall"); break;
      case StateFinished: logInfo(3, "StateFinished"); break;
      case StateCancelled: logInfo(3, "StateCancelled"); break;
      case StateHasBall: code = stateHasBall(); break;
      case StateMustServe: stateMustServe(); break;
      case StateReadyForServe: stateReadyForServe(); break;
      case StateOffside: stateOffside(); break;
      case StateMadeGoal: stateMadeGoal(); break;
      case StateOutside: stateOutside(); break;
      case StateOutsideFindBall: stateOutsideFindBall(); break;
      case StateMadeGoal_PositionPlayers: stateMadeGoalPositionPlayers(); break;
      case State_GoalKeeperHasBall: stateGoalKeeperHasBall(); break;
      default:
        // Until the host writes a valid state; such a step skips the step end.
        logWarning(1, "Pitchcraft::pitchcraftUpdate unknown state:", state);
        return 1;
    }
  }

  lastBallX = ballX;
  lastBallY = ballY;
  lastTime = timer;
  keyFlags = 0;
  if (code != 0) logError(2, "pitchcraftUpdate() err:", code);
  return code;
}
