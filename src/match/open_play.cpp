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

int32_t timerPlus(Game& game, int32_t milliseconds) { return wrappingAdd(game.timer, milliseconds); }

bool ballInsideField(Game& game) { return game.insideFieldBounds(game.ballX, game.ballY); }

// The team in possession, or nullptr with a warning when teamIdxWithBall names no team (the
// host wrote it); the restart then does nothing until a valid team is set.
Team* teamInPossession(Game& game, const char* where) {
  Team* team = game.teamAt(game.teamIdxWithBall);
  if (!team) logWarning(game, 1, where, " teamIdxWithBall=", game.teamIdxWithBall, " names no team");
  return team;
}

// Distance from the player to the other team's field player nearest to the ball: the
// opponents must keep clear of a serve. Undefined (never "far enough") without a player.
float opponentDistance(Game& game, const Player* player, const Team& other) {
  const Player& nearest = other.players[other.closestPlayerToBall(game, true)];
  return player ? distance2D(player->x, player->y, nearest.x, nearest.y) : std::numeric_limits<float>::quiet_NaN();
}

void scoreGoal(Game& game, int32_t& goals, int concedingTeam) {
  goals = wrappingAdd(goals, 1);
  if (isMatchOver(game)) {
    game.state = StateFinished;
    return;
  }
  game.state = StateMadeGoal;
  game.playerIdxWithBall = -1;
  game.teamIdxWithBall = 1 - concedingTeam;  // the scoring team, for the log of the next state
}

void switchOffHumanControl(Game& game) {
  game.savedControlMode = game.controlMode;
  game.controlMode = 0;
}

}  // namespace

bool checkReachTargetTimeout(Game& game, Player& holder) {
  if (game.timer <= game.ReachTargetTimeout) return false;
  holder.targetX = game.fieldCenterX;
  holder.targetY = game.fieldCenterY;
  game.stateTimeout = timerPlus(game, 2000);
  game.ReachTargetTimeout = timerPlus(game, 7000);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Open play.

int stateHasBall(Game& game) {
  logInfo(game, 3, "StateHasBall");

  // A defender within reach takes the ball, from the holder too.
  const int defendingIdx = game.teamIdxWithBall == 1 ? 0 : 1;
  Team& defending = game.team[defendingIdx];
  int taker = defending.tryControlBall(game, false);
  if (taker != -1) {
    game.teamIdxWithBall = defendingIdx;  // the other team, also when the host wrote no valid one
    game.playerIdxWithBall = taker;
  }

  if (game.playerIdxWithBall == 0) {
    game.state = StateGoalKeeperHasBall;
    game.ReachTargetTimeout = timerPlus(game, kRestartDeadline);
    return StepNormal;
  }
  if (game.team[0].isBallInGoal(game)) {
    logInfo(game, 3, "team[0].isBallInGoal");
    scoreGoal(game, game.goals1, 0);
    return StepNormal;
  }
  if (game.team[1].isBallInGoal(game)) {
    logInfo(game, 3, "team[1].isBallInGoal");
    scoreGoal(game, game.goals0, 1);
    return StepNormal;
  }
  if (!ballInsideField(game) && game.playerIdxWithBall != 0) {
    computeServePos(game);
    game.state = StateOutside;
    return StepNormal;
  }

  // Both teams play in every step, the first one alternating; while the worker is told to end
  // (mutex -1) one team per step, in turns.
  int code = StepNormal;
  const bool endRequested = std::atomic_ref<int32_t>(game.mutex).load(std::memory_order_relaxed) == -1;
  const bool teamZeroFirst = game.stepCounter > 1;
  if (teamZeroFirst) game.stepCounter = 0;
  if (endRequested) {
    code = game.team[teamZeroFirst ? 0 : 1].teamUpdate(game);
  } else if (teamZeroFirst) {
    game.team[0].teamUpdate(game);
    code = game.team[1].teamUpdate(game);
  } else {
    game.team[1].teamUpdate(game);
    code = game.team[0].teamUpdate(game);
  }

  if (game.playerIdxWithBall < 0) {
    Team* attacking = game.teamAt(game.teamIdxWithBall);
    logAssert(game, attacking != nullptr, "Pitchcraft::pitchcraftUpdate attackingTeam");
    if (attacking) {
      int i = attacking->tryControlBall(game, false);
      if (i != -1) {
        game.playerIdxWithBall = i;
        logInfo(game, 2, "Team", attacking->teamIdx, " P", i, " hasBall");
      }
    }
  }
  game.ballControlled = game.playerIdxWithBall >= 0 ? 1 : 0;
  return code;
}

void stateOffside(Game& game) {
  logInfo(game, 3, "StateOffside");
  game.state = StateHasBall;
  switchTeamWithBall(game);  // the pass set playerIdxWithBall to 1: the other team's player 1
}

// ---------------------------------------------------------------------------------------------
// Serve.

void stateReadyForServe(Game& game) {
  logInfo(game, 3, "StateReadyForServe teamIdxWithBall=", game.teamIdxWithBall,
          " serving player:", game.playerIdxWithBall);
  game.stateTimeout = timerPlus(game, 1000);
  game.state = StateMustServe;
  game.ReachTargetTimeout = timerPlus(game, kRestartDeadline);
}

void stateMustServe(Game& game) {
  logInfo(game, 3, "StateMustServe");
  Team* serving = teamInPossession(game, "StateMustServe");
  if (!serving) return;
  Team& other = serving->opponentTeam(game);
  serving->positionPlayers(game, 3.0f);
  other.positionPlayers(game, game.serveDistance);

  // The serve waits until the nearest opponent keeps his distance, or the deadline passes.
  if (!(opponentDistance(game, serving->playerAt(game, game.playerIdxWithBall), other) > game.serveDistance)) {
    if (game.timer <= game.ReachTargetTimeout) return;
    logInfo(game, 2, "StateMustServe timeout: serve anyway");
  }
  logInfo(game, 3, "StateMustServe do serve. team:", game.teamIdxWithBall, " serving player:", game.playerIdxWithBall);
  if (!ballInsideField(game)) {
    logWarning(game, 1, "Performing serve or throw-in but the ball is outsideFieldBounds:", game.ballX, ", ",
               game.ballY);
  }
  game.controlMode = game.savedControlMode;
  game.state = StateHasBall;
  serving->passBallOrShootGoal(game, 0.0f);  // with fewer than 3 players the server simply keeps the ball
}

// ---------------------------------------------------------------------------------------------
// Goal and goalkeeper.

void stateMadeGoal(Game& game) {
  logInfo(game, 2, "StateMadeGoal: caused by team:", game.teamIdxWithBall);
  switchOffHumanControl(game);
  switchTeamWithBall(game);
  logInfo(game, 2, "StateMadeGoal: team with ball:", game.teamIdxWithBall);
  game.state = StateMadeGoalPositionPlayers;
}

void stateMadeGoalPositionPlayers(Game& game) {
  logInfo(game, 2, "StateMadeGoal_PositionPlayers: teamIdxWithBall=", game.teamIdxWithBall,
          " playerIdxWithBall=", game.playerIdxWithBall);
  Team* restarting = teamInPossession(game, "StateMadeGoal_PositionPlayers");
  if (!restarting) return;
  restarting->positionPlayers(game, game.serveDistance * 0.5f);
  restarting->opponentTeam(game).positionPlayers(game, game.serveDistance * 1.5f);
  game.stateTimeout = timerPlus(game, 700);
  game.state = StateGoalKeeperHasBall;
  game.ReachTargetTimeout = timerPlus(game, kRestartDeadline);
}

void stateGoalKeeperHasBall(Game& game) {
  logInfo(game, 2, "State_GoalKeeperHasBall: teamIdxWithBall", game.teamIdxWithBall,
          " playerIdxWithBall=", game.playerIdxWithBall);
  if (game.controlMode != 0) switchOffHumanControl(game);
  Team* keeperTeam = teamInPossession(game, "State_GoalKeeperHasBall");
  if (!keeperTeam) return;
  game.playerIdxWithBall = 0;
  Team& other = keeperTeam->opponentTeam(game);
  keeperTeam->positionPlayers(game, game.serveDistance * 0.5f);
  other.positionPlayers(game, game.serveDistance * 1.5f);

  if (!ballInsideField(game)) return;
  if (opponentDistance(game, &keeperTeam->players[0], other) > game.serveDistance * 1.5f) {
    game.state = StateReadyForServe;
  } else if (game.timer > game.ReachTargetTimeout) {
    // Opponents caught between the goalkeeper and the zone they keep clear would hold the
    // restart back for ever.
    logInfo(game, 2, "State_GoalKeeperHasBall timeout: serve anyway");
    game.state = StateReadyForServe;
  }
}

// ---------------------------------------------------------------------------------------------
// Out of play.

void stateOutside(Game& game) {
  logInfo(game, 3, "StateOutside: caused by team:", game.teamIdxWithBall);
  switchTeamWithBall(game);
  game.playerIdxWithBall = -1;
  game.team[0].positionPlayers(game, 3.0f);
  game.team[1].positionPlayers(game, 3.0f);
  switchOffHumanControl(game);
  game.state = StateOutsideFindBall;
  game.ReachTargetTimeout = timerPlus(game, 7000);
  logInfo(game, 3, "StateOutside: now team:", game.teamIdxWithBall, " has ball");
}

void stateOutsideFindBall(Game& game) {
  game.team[0].positionPlayers(game, 3.0f);
  game.team[1].positionPlayers(game, 3.0f);
  Team* restarting = game.teamAt(game.teamIdxWithBall);
  logAssert(game, restarting != nullptr, "Game::gameUpdate StateOutsideFindBall");
  if (!restarting) return;

  if (game.playerIdxWithBall < 0) {
    logInfo(game, 3, "StateOutsideFindBall: noPlayerHasBall ReachTargetTimeout=", game.ReachTargetTimeout);
    Player& fetcher = restarting->players[restarting->closestPlayerToBall(game, true)];
    fetcher.targetX = game.ballX;
    fetcher.targetY = game.ballY;
    fetcher.role = RoleNoRole;
    int i = restarting->tryControlBall(game, true);
    if (i != -1) {
      logInfo(game, 3, "StateOutsideFindBall: playerIdxWithBall=", i);
      game.playerIdxWithBall = i;
      game.ReachTargetTimeout = timerPlus(game, 7000);
    } else if (game.timer > game.ReachTargetTimeout) {
      // The fetch took too long: the nearest player has the ball from now on.
      logInfo(game, 3, "StateOutsideFindBall: playerIdxWithBall=", -1, " timer=", game.timer,
              " ReachTargetTimeout=", game.ReachTargetTimeout);
      game.playerIdxWithBall = restarting->closestPlayerToBall(game, true);
      checkReachTargetTimeout(game, restarting->players[game.playerIdxWithBall]);
      return;
    } else {
      return;
    }
  }

  Player* holder = restarting->playerAt(game, game.playerIdxWithBall);
  if (!holder) return;  // the frame has reported an index that names no player
  logInfo(game, 3, "StateOutsideFindBall: somePlayerHasBall; team:", game.teamIdxWithBall, " servePos:(",
          game.servePosX, ",", game.servePosY, ")");
  holder->targetX = game.servePosX;
  holder->targetY = game.servePosY;
  if (checkReachTargetTimeout(game, *holder)) return;
  if (distance2D(holder->x, holder->y, game.servePosX, game.servePosY) < 1.0f && ballInsideField(game)) {
    game.state = StateReadyForServe;
    logInfo(game, 3, "state = StateReadyForServe, team:", game.teamIdxWithBall, " player:", game.playerIdxWithBall);
  }
}
