#include "support/pitch_fixture.h"

#include "bridge/exports.h"

void PitchTest::SetUp() {
  RecordTest::SetUp();
  pitchcraftSeedRandom(kSeed);
}

void PitchTest::TearDown() {
  pitchcraftSeedRandom(0);  // the seed outlives the record: later tests expect the clock
  RecordTest::TearDown();
}

void PitchTest::setUpPitch(const Pitch& pitch) {
  pitchcraftInit(pitch.playersPerTeam, 0, 0, pitch.centreX, pitch.centreY, pitch.centreZ, pitch.angle,
                 pitch.halfLength, pitch.halfWidth);
  game.goalWidth = pitch.goalWidth;
  game.goalHeight = pitch.goalHeight;
  game.goalDepth = pitch.goalDepth;
  game.ballX = pitch.centreX;
  game.ballY = pitch.centreY;
  game.ballZ = pitch.centreZ;
  game.init();
  parkPlayers();
}

void PitchTest::parkPlayers() {
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < kPlayerSlots; ++i) {
      Player& p = player(t, i);
      p.x = game.fieldCenterX + 1000.0f + 200.0f * static_cast<float>(i);
      p.y = game.fieldCenterY + 1000.0f + 200.0f * static_cast<float>(t);
      p.heading = 0.0f;
    }
  }
}

Player& PitchTest::place(int team, int i, float x, float y, float heading) {
  Player& p = player(team, i);
  p.x = x;
  p.y = y;
  p.heading = heading;
  return p;
}

void PitchTest::placeBall(float x, float y) {
  game.ballX = x;
  game.ballY = y;
}
