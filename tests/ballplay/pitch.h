// A small pitch for the ball-play tests: centre spot (0, 0), goal lines at y = -40 and y = 40,
// touch lines at x = -25 and x = 25, goals 7 wide. Team 0 defends the low-Y goal and attacks
// the high-Y one. A case lines up the few players it needs.
#pragma once

#include <initializer_list>

#include "support/record_fixture.h"

struct Spot {
  float x;
  float y;
};

class BallPlayTest : public RecordTest {
protected:
  void SetUp() override;

  // Sets playersPerTeam to the size of the lists (they must be equal) and places both teams,
  // every player standing on his target, facing +Y, without a role.
  static void lineUp(std::initializer_list<Spot> team0, std::initializer_list<Spot> team1);
  // Player i of team t holds the ball in open play; the ball lies at his feet.
  static void giveBall(int t, int i);
  static Player& player(int t, int i) { return game.team[t].players[i]; }
  // True when the record equals `before` in every field but the log's entry counter.
  static bool unchangedApartFromLog(const Game& before);
};
