/*
 * Builds match situations by writing straight into the shared record `game`, so a later helper
 * overwrites what an earlier one left. setUpPitch comes first, since it puts the ball back on the
 * centre and may park the players. Players are placed before possession is given with the ball at
 * the holder's feet, because that spot is computed from where he stands at that moment.
 */
#include "support/pitch_fixture.h"

#include <cstring>

#include "bridge/exports.h"
#include "common/geometry.h"
#include "common/random.h"
#include "log/log.h"

void PitchTest::SetUp() {
  RecordTest::SetUp();
  pitchcraftSeedRandom(kMatchSeed);
}

void PitchTest::TearDown() {
  pitchcraftSeedRandom(0);  // the seed outlives the record: later tests expect the clock
  RecordTest::TearDown();
}

void PitchTest::setUpPitch(const Pitch& pitch) {
  pitchcraftInit(pitch.playersPerTeam, 0, 0, pitch.centreX, pitch.centreY, pitch.centreZ, pitch.angle, pitch.halfLength,
                 pitch.halfWidth);
  game.goalWidth = pitch.goalWidth;
  game.goalHeight = pitch.goalHeight;
  game.goalDepth = pitch.goalDepth;
  game.ballX = pitch.centreX;
  game.ballY = pitch.centreY;
  game.ballZ = pitch.centreZ;
  // A failed assertion leaves only this function: the caller runs on, with nobody parked and no
  // log opened.
  ASSERT_EQ(game.init(), StepNormal);
  if (pitch.parked) parkPlayers();
  // Comes after init, whose own seeding from the match seed would otherwise replace this one.
  if (pitch.seed) seedRandom(game, *pitch.seed);
  logOpen(game);
}

void PitchTest::parkPlayers() {
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < kPlayerSlots; ++i) {
      Player& p = player(t, i);
      // With the centre at (0, 0), slot 3 of team 1 stands at (1600, 1200). Targets stay as they
      // were.
      p.x = game.fieldCenterX + 1000.0f + 200.0f * static_cast<float>(i);
      p.y = game.fieldCenterY + 1000.0f + 200.0f * static_cast<float>(t);
      p.heading = 0.0f;
    }
  }
}

void PitchTest::lineUp(std::initializer_list<Spot> team0, std::initializer_list<Spot> team1) {
  ASSERT_EQ(team0.size(), team1.size());
  // Slots past the lists' length keep their old positions.
  game.playersPerTeam = static_cast<int32_t>(team0.size());
  int t = 0;
  for (const auto& spots : {team0, team1}) {
    int i = 0;
    for (Spot s : spots) {
      place(t, i, s.x, s.y).role = i == 0 ? RoleGoalKeeper : RoleNoRole;
      ++i;
    }
    ++t;
  }
}

Player& PitchTest::place(int team, int i, float x, float y, Target target, float heading) {
  Player& p = player(team, i);
  p.x = x;
  p.y = y;
  p.heading = heading;
  if (target == Target::OnTheSpot) {
    p.targetX = x;
    p.targetY = y;
  }
  return p;
}

void PitchTest::ballAt(float x, float y, BallHistory history) {
  game.ballX = x;
  game.ballY = y;
  if (history == BallHistory::AtRest) {
    game.lastBallX = game.ballEstX = x;
    game.lastBallY = game.ballEstY = y;
  }
}

void PitchTest::possession(int team, int holder, Ball ball, int32_t state) {
  game.state = state;
  game.teamIdxWithBall = team;
  game.playerIdxWithBall = holder;
  game.ballControlled = holder >= 0 ? 1 : 0;
  const Player* h = game.holder();
  if (ball == Ball::AtHisFeet && h) {
    // Heading 90 has sine 1 and cosine 0, so the ball lies ballHoldDistance toward -X.
    game.ballX = h->x - sinDeg(h->heading) * game.ballHoldDistance;
    game.ballY = h->y + cosDeg(h->heading) * game.ballHoldDistance;
    game.kickBall = 0;
  }
}

bool PitchTest::unchangedApartFromLog(const Game& before) {
  // The comparison is bytewise, so even 0.0 turned into -0.0 counts as a change.
  Game expected = before;
  expected.logCounter = game.logCounter;
  return std::memcmp(&expected, &game, sizeof(Game)) == 0;
}
