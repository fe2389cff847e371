// TEMPORARY: the match's view as the stand-in defines it, until host/vector_env.h's lands.
#pragma once
#include "host/vector_env.h"
struct pitchhost::VectorEnv::MatchView {
  int playersPerTeam = 11;
  float x[2][11] = {}, y[2][11] = {}, heading[2][11] = {};
  float ballX = 0, ballY = 0, ballZ = 0;
  int score[2] = {0, 0};
  float halfLength = 52.5f, halfWidth = 34.0f, goalWidth = 7.32f;
  int holderTeam = -1, holderPlayer = -1;
  int clockMs = 0;
};
