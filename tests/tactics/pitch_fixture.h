// A set-up pitch for the team tactics' tests: 60 wide and 100 long around the origin, team 0
// defending the goal at y = -50, team 1 the one at y = +50, every player standing at the
// centre spot until a test places the few it needs.
#pragma once

#include "log/log.h"
#include "match/random.h"
#include "record/game.h"
#include "support/record_fixture.h"

class TacticsTest : public RecordTest {
protected:
  // Sets the match up as the first update step does, then starts an empty log and a fixed
  // random sequence, so that what a test reads comes from the test alone.
  void setUpPitch(int playersPerTeam, uint32_t seed = 20240601u) {
    game.playersPerTeam = playersPerTeam;
    game.fieldHalfLength = 50.0f;
    game.fieldHalfWidth = 30.0f;
    game.goalWidth = 7.0f;
    game.goalHeight = 2.5f;
    game.goalDepth = 2.0f;
    game.init();
    game.state = StateHasBall;
    logOpen();
    seedRandom(seed);
  }

  Player& player(int team, int i) { return game.team[team].players[i]; }

  // Puts a player at (x, y) with his target where he stands.
  Player& place(int team, int i, float x, float y) {
    Player& p = player(team, i);
    p.x = p.targetX = x;
    p.y = p.targetY = y;
    return p;
  }

  // Open play with the given team in possession; `holder` -1 = the ball is free.
  void possession(int team, int holder) {
    game.state = StateHasBall;
    game.teamIdxWithBall = team;
    game.playerIdxWithBall = holder;
    game.ballControlled = holder >= 0 ? 1 : 0;
  }

  void ballAt(float x, float y) {
    game.ballX = game.lastBallX = game.ballEstX = x;
    game.ballY = game.lastBallY = game.ballEstY = y;
  }
};
