// A pitch set up as a host sets up a match (pitchcraftInit, the goal dimensions, then the set-up
// step's Game::init, with a fixed seed), for tests that place only the few players a case needs.
#pragma once

#include <cstdint>

#include "record/game.h"
#include "support/record_fixture.h"

struct Pitch {
  int32_t playersPerTeam = 11;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float centreZ = 0.0f;
  float angle = 0.0f;
  float halfLength = 40.0f;
  float halfWidth = 25.0f;
  float goalWidth = 6.0f;
  float goalHeight = 2.5f;
  float goalDepth = 2.0f;
};

class PitchTest : public RecordTest {
protected:
  static constexpr int32_t kSeed = 20240611;

  void SetUp() override;
  void TearDown() override;

  // Sets the match up on `pitch`; every player then stands far off the pitch (parkPlayers).
  void setUpPitch(const Pitch& pitch = {});
  // Puts every player of both teams more than 100 units from the pitch and from each other's
  // spots, so that only the players a test places take part in proximity searches.
  void parkPlayers();

  Player& player(int team, int i) { return game.team[team].players[i]; }
  Player& place(int team, int i, float x, float y, float heading = 0.0f);
  void placeBall(float x, float y);
};
