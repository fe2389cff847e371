/*
 * Prepares the game record for the ball-play cases. lineUp has to come before giveBall, which
 * derives the ball's place from the holder's position and heading.
 */
#include "pitch.h"

#include <cstring>

#include "log/log.h"
#include "match/geometry.h"

void BallPlayTest::SetUp() {
  RecordTest::SetUp();
  game.playersPerTeam = kPlayerSlots;
  game.fieldHalfLength = 40.0f;
  game.fieldHalfWidth = 25.0f;
  game.goalWidth = 7.0f;
  game.goalHeight = 2.5f;
  game.goalDepth = 2.0f;
  ASSERT_EQ(game.init(), 0);
  logOpen();  // the cases look only at what they themselves log
}

void BallPlayTest::lineUp(std::initializer_list<Spot> team0, std::initializer_list<Spot> team1) {
  ASSERT_EQ(team0.size(), team1.size());
  // Slots beyond the lists keep their old contents; the smaller count is what leaves them out of
  // play.
  game.playersPerTeam = static_cast<int32_t>(team0.size());
  int t = 0;
  for (const auto& spots : {team0, team1}) {
    int i = 0;
    for (Spot s : spots) {
      Player& p = player(t, i);
      p.x = p.targetX = s.x;
      p.y = p.targetY = s.y;
      p.heading = 0.0f;
      p.role = i == 0 ? RoleGoalKeeper : RoleNoRole;
      ++i;
    }
    ++t;
  }
}

void BallPlayTest::giveBall(int t, int i) {
  game.state = StateHasBall;
  game.teamIdxWithBall = t;
  game.playerIdxWithBall = i;
  game.ballControlled = 1;
  game.kickBall = 0;
  const Player& p = player(t, i);
  // Heading 0 puts the ball ahead along +Y, and heading 90 along -X.
  game.ballX = p.x - sinDeg(p.heading) * game.ballHoldDistance;
  game.ballY = p.y + cosDeg(p.heading) * game.ballHoldDistance;
}

bool BallPlayTest::unchangedApartFromLog(const Game& before) {
  Game expected = before;
  expected.logCounter = game.logCounter;
  // Comparing bytes also catches changes that == would miss, such as 0 becoming -0.
  return std::memcmp(&expected, &game, sizeof(Game)) == 0;
}
