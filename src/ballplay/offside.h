// The offside test of a team's passes, for loops that judge many receivers: the line is
// found once, and whether the passer is beyond it once for each passer, as long as nobody
// moves meanwhile. Answers as Team::isOffside does.
#pragma once

#include <cmath>

#include "record/game.h"

// Which way a team attacks, taken once: along Y toward the opposing goal's Y on the usual pitch
// (isLongAxisY), else along X toward its X.
class AttackDirection {
public:
  AttackDirection(Game& game, const Team& team);
  // Team::isLevelOrAhead for the team's player p: p at least as near the attacked goal, along
  // the attack, as the point (x, y).
  bool levelOrAhead(const Player& p, float x, float y) const {
    return alongY_ ? std::fabs(goal_ - y) >= std::fabs(goal_ - p.y) : std::fabs(goal_ - x) >= std::fabs(goal_ - p.x);
  }

private:
  bool alongY_;
  float goal_;  // the attacked goal's coordinate along the attack
};

// Inline, but for finding the line: the carrier's loop asks it about every team-mate.
class OffsideJudge {
public:
  OffsideJudge(Game& game, const Team& team);
  bool isOffside(Game& game, int passerIdx, int receiverIdx) {
    if (!applies_) return false;
    const Player* passer = team_.playerAt(game, passerIdx);
    const Player* receiver = team_.playerAt(game, receiverIdx);
    if (!passer || !receiver) return false;
    if (!lineKnown_) findLine(game);
    if (passerIdx != passer_) {
      passer_ = passerIdx;
      passerBeyond_ = attack_.levelOrAhead(*passer, lineX_, lineY_);
    }
    if (passerBeyond_) return false;  // the passer is at or beyond the line
    return attack_.levelOrAhead(*receiver, lineX_, lineY_);
  }
  const AttackDirection& attack() const { return attack_; }

private:
  // The line: the opposing field player nearest to the goal this team attacks.
  void findLine(Game& game);

  const Team& team_;
  AttackDirection attack_;
  bool applies_;
  bool lineKnown_ = false;
  float lineX_ = 0.0f;
  float lineY_ = 0.0f;
  int passer_ = -1;  // the passer whose place against the line is known, or -1
  bool passerBeyond_ = false;
};
