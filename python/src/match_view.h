// TEMPORARY: the match's view as the vector environment's header is about to define it, until
// that header lands.
#pragma once
#include "host/physics.h"
#include "host/vector_env.h"
struct pitchhost::VectorEnv::MatchView {
  Ball ball;
  PlayerBody players[2][11];
  bool parked[2][11];
  int32_t playersPerTeam;
  int32_t state;
  int32_t goals[2];
  int32_t teamIdxWithBall, playerIdxWithBall;
  int32_t controlledActor;
  int32_t timer;
  int64_t frames;
  int64_t episodeSteps;
  int64_t episode;
  uint32_t seed;
  const unsigned char* record;
};
