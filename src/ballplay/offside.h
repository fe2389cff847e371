// The offside test of a team's passes, for loops that judge many receivers: the line is
// found once, as long as nobody moves meanwhile. Answers as Team::isOffside does.
#pragma once

#include "record/game.h"

class OffsideJudge {
public:
  explicit OffsideJudge(const Team& team);
  bool isOffside(int passerIdx, int receiverIdx);

private:
  const Team& team_;
  bool applies_;
  bool lineKnown_ = false;
  float lineX_ = 0.0f;
  float lineY_ = 0.0f;
};
