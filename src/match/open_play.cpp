// Open play and the restarts: possession and tackles, goals, balls out of play and their
// fetching, serves, the goalkeeper's restart and the free kick after offside.
//
// Sections: helpers | open play | serve | goal and goalkeeper | out of play.
#include "match/open_play.h"

#include <atomic>
#include <limits>

#include "common/geometry.h"
#include "log/log.h"
#include "match/restart.h"
#include "match/update.h"

namespace {

int32_t timerPlus(int32_t milliseconds) { return wrappingAdd(game.timer, milliseconds); }

bool ballInsideField() { return game.insideFieldBounds(game.ballX, game.ballY); }

// The team in possession, or nullptr with a warning when teamIdxWithBall names no team (the
// host wrote it); the restart then does nothing until a valid team is set.
Team* teamInPossession(const char* where) {
  Team* team = game.teamAt(game.teamIdxWithBall);
  if (!team) logWarning(1, where, " teamIdxWithBall=", game.teamIdxWithBall, " names no team");
  return team;
}

// Distance from the player to the other team's field player nearest to the ball: the
// opponents must keep clear of a serve. Undefined (never "far enough") without a player.
float opponentDistance(const Player* player, const Team& other) {
  const Player& nearest = other.players[other.closestPlayerToBall(true)];
  return player ? distance2D(player->x, player->y, nearest.x, nearest.y) : std::numeric_limits<float>::quiet_NaN();
}

void scoreGoal(int32_t& goals, int concedingTeam) {
  goals = wrappingAdd(goals, 1);
  if (isMatchOver()) {
    game.state = StateFinished;
    return;
  }
  game.state = StateMadeGoal;
  game.playerIdxWithBall = -1;
  game.teamIdxWithBall = 1 - concedingTeam;  // the scoring team, for the log of the next state
}

void switchOffHumanControl() {
  game.savedControlMode = game.controlMode;
  game.controlMode = 0;
}

}  // namespace

bool checkReachTargetTimeout(Player& holder) {
  if (game.timer <= game.ReachTargetTimeout) return false;
  holder.targetX = game.fieldCenterX;
  holder.targetY = game.fieldCenterY;
  game.stateTimeout = timerPlus(2000);
  game.ReachTargetTimeout = timerPlus(7000);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Open play.

int stateHasBall() {
  logInfo(3, "StateHasBall");

  // A defender within reach takes the ball, from the holder too.
  const int defendingIdx = game.teamIdxWithBall == 1 ? 0 : 1;
  Team& defending = game.team[defendingIdx];
  int taker = defending.tryControlBall(false);
  if (taker != -1) {
    game.teamIdxWithBall = defendingIdx;  // the other team, also when the host wrote no valid one
    game.playerIdxWithBall = taker;
  }

  if (game.playerIdxWithBall == 0) {
    game.state = State_GoalKeeperHasBall;
    game.ReachTargetTimeout = timerPlus(kRestartDeadline);
    return 0;
  }
  if (game.team[0].isBallInGoal()) {
    logInfo(3, "team[0].isBallInGoal");
    scoreGoal(game.goals1, 0);
    return 0;
  }
  if (game.team[1].isBallInGoal()) {
    logInfo(3, "team[1].isBallInGoal");
    scoreGoal(game.goals0, 1);
    return 0;
  }
  if (!ballInsideField() && game.playerIdxWithBall != 0) {
    computeServePos();
    game.state = StateOutside;
    return 0;
  }

  // Both teams play in every step, the first one alternating; while the worker is told to end
  // (mutex -1) one team per step, in turns.
  int code = 0;
  const bool endRequested = std::atomic_ref<int32_t>(game.mutex).load(std::memory_order_relaxed) == -1;
  const bool teamZeroFirst = game.stepCounter > 1;
  if (teamZeroFirst) game.stepCounter = 0;
  if (endRequested) {
    code = game.team[teamZeroFirst ? 0 : 1].teamUpdate();
  } else if (teamZeroFirst) {
    game.team[0].teamUpdate();
    code = game.team[1].teamUpdate();
  } else {
    game.team[1].teamUpdate();
    code = game.team[0].teamUpdate();
  }

  if (game.playerIdxWithBall < 0) {
    Team* attacking = game.teamAt(game.teamIdxWithBall);
    logAssert(attacking != nullptr, "Pitchcraft::pitchcraftUpdate attackingTeam");
    if (attacking) {
      int i = attacking->tryControlBall(false);
      if (i != -1) {
        game.playerIdxWithBall = i;
        logInfo(2, "Team", attacking->teamIdx, " P", i, " hasBall");
      }
    }
  }
  game.ballControlled = game.playerIdxWithBall >= 0 ? 1 : 0;
  return code;
}

void stateOffside() {
  logInfo(3, "StateOffside");
  game.state = StateHasBall;
  switchTeamWithBall();  // the pass set playerIdxWithBall to 1: the other team's player 1
}

// ---------------------------------------------------------------------------------------------
// Serve.

void stateReadyForServe() {
  logInfo(3, "StateReadyForServe teamIdxWithBall=", game.teamIdxWithBall, " serving player:", game.playerIdxWithBall);
  game.stateTimeout = timerPlus(1000);
  game.state = StateMustServe;
  game.ReachTargetTimeout = timerPlus(kRestartDeadline);
}

void stateMustServe() {
  logInfo(3, "StateMustServe");
  Team* serving = teamInPossession("StateMustServe");
  if (!serving) return;
  Team& other = serving->opponentTeam();
  serving->positionPlayers(3.0f);
  other.positionPlayers(game.serveDistance);

  // The serve waits until the nearest opponent keeps his distance, or the deadline passes.
  if (!(opponentDistance(serving->playerAt(game.playerIdxWithBall), other) > game.serveDistance)) {
    if (game.timer <= game.ReachTargetTimeout) return;
    logInfo(2, "StateMustServe timeout: serve anyway");
  }
  logInfo(3, "StateMustServe do serve. team:", game.teamIdxWithBall, " serving player:", game.playerIdxWithBall);
  if (!ballInsideField()) {
    logWarning(1, "Performing serve or throw-in but the ball is outsideFieldBounds:", game.ballX, ", ", game.ballY);
  }
  game.controlMode = game.savedControlMode;
  game.state = StateHasBall;
  serving->passBallOrShootGoal(0.0f);  // with fewer than 3 players the server simply keeps the ball
}

// ---------------------------------------------------------------------------------------------
// Goal and goalkeeper.

void stateMadeGoal() {
  logInfo(2, "StateMadeGoal: caused by team:", game.teamIdxWithBall);
  switchOffHumanControl();
  switchTeamWithBall();
  logInfo(2, "StateMadeGoal: team with ball:", game.teamIdxWithBall);
  game.state = StateMadeGoal_PositionPlayers;
}

void stateMadeGoalPositionPlayers() {
  logInfo(2, "StateMadeGoal_PositionPlayers: teamIdxWithBall=", game.teamIdxWithBall,
          " playerIdxWithBall=", game.playerIdxWithBall);
  Team* restarting = teamInPossession("StateMadeGoal_PositionPlayers");
  if (!restarting) return;
  restarting->positionPlayers(game.serveDistance * 0.5f);
  restarting->opponentTeam().positionPlayers(game.serveDistance * 1.5f);
  game.stateTimeout = timerPlus(700);
  game.state = State_GoalKeeperHasBall;
  game.ReachTargetTimeout = timerPlus(kRestartDeadline);
}

void stateGoalKeeperHasBall() {
  logInfo(2, "State_GoalKeeperHasBall: teamIdxWithBall", game.teamIdxWithBall,
          " playerIdxWithBall=", game.playerIdxWithBall);
  if (game.controlMode != 0) switchOffHumanControl();
  Team* keeperTeam = teamInPossession("State_GoalKeeperHasBall");
  if (!keeperTeam) return;
  game.playerIdxWithBall = 0;
  Team& other = keeperTeam->opponentTeam();
  keeperTeam->positionPlayers(game.serveDistance * 0.5f);
  other.positionPlayers(game.serveDistance * 1.5f);

  if (!ballInsideField()) return;
  if (opponentDistance(&keeperTeam->players[0], other) > game.serveDistance * 1.5f) {
    game.state = StateReadyForServe;
  } else if (game.timer > game.ReachTargetTimeout) {
    // Opponents caught between the goalkeeper and the zone they keep clear would hold the
    // restart back for ever.
    logInfo(2, "State_GoalKeeperHasBall timeout: serve anyway");
    game.state = StateReadyForServe;
  }
}

// ---------------------------------------------------------------------------------------------
// Out of play.

void stateOutside() {
  logInfo(3, "StateOutside: caused by team:", game.teamIdxWithBall);
  switchTeamWithBall();
  game.playerIdxWithBall = -1;
  game.team[0].positionPlayers(3.0f);
  game.team[1].positionPlayers(3.0f);
  switchOffHumanControl();
  game.state = StateOutsideFindBall;
  game.ReachTargetTimeout = timerPlus(7000);
  logInfo(3, "StateOutside: now team:", game.teamIdxWithBall, " has ball");
}

void stateOutsideFindBall() {
  game.team[0].positionPlayers(3.0f);
  game.team[1].positionPlayers(3.0f);
  Team* restarting = game.teamAt(game.teamIdxWithBall);
  logAssert(restarting != nullptr, "Game::gameUpdate StateOutsideFindBall");
  if (!restarting) return;

  if (game.playerIdxWithBall < 0) {
    logInfo(3, "StateOutsideFindBall: noPlayerHasBall ReachTargetTimeout=", game.ReachTargetTimeout);
    Player& fetcher = restarting->players[restarting->closestPlayerToBall(true)];
    fetcher.targetX = game.ballX;
    fetcher.targetY = game.ballY;
    fetcher.role = RoleNoRole;
    int i = restarting->tryControlBall(true);
    if (i != -1) {
      logInfo(3, "StateOutsideFindBall: playerIdxWithBall=", i);
      game.playerIdxWithBall = i;
      game.ReachTargetTimeout = timerPlus(7000);
    } else if (game.timer > game.ReachTargetTimeout) {
      // The fetch took too long: the nearest player has the ball from now on.
      logInfo(3, "StateOutsideFindBall: playerIdxWithBall=", -1, " timer=", game.timer,
              " ReachTargetTimeout=", game.ReachTargetTimeout);
      game.playerIdxWithBall = restarting->closestPlayerToBall(true);
      checkReachTargetTimeout(restarting->players[game.playerIdxWithBall]);
      return;
    } else {
      return;
    }
  }

  Player* holder = restarting->playerAt(game.playerIdxWithBall);
  if (!holder) return;  // the frame has reported an index that names no player
  logInfo(3, "StateOutsideFindBall: somePlayerHasBall; team:", game.teamIdxWithBall, " servePos:(", game.servePosX, ",",
          game.servePosY, ")");
  holder->targetX = game.servePosX;
  holder->targetY = game.servePosY;
  if (checkReachTargetTimeout(*holder)) return;
  if (distance2D(holder->x, holder->y, game.servePosX, game.servePosY) < 1.0f && ballInsideField()) {
    game.state = StateReadyForServe;
    logInfo(3, "state = StateReadyForServe, team:", game.teamIdxWithBall, " player:", game.playerIdxWithBall);
  }
}
