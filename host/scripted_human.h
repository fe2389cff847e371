// A scripted person at the keyboard for team 0: the keys he would hold in the next step.
//
// He steers the controlled player with the four aim keys (eight directions): toward the goal
// that team 0 attacks while he holds the ball, toward the ball otherwise. He presses KeyPass to
// shoot near the goal, to pass to a team-mate ahead when an opponent closes in, and (control
// modes 3 and 4) to hand control to a team-mate much nearer the ball. A press lasts one step
// and is followed by at least half a second without one, as a person taps a key.
#pragma once

#include <cstdint>

#include "physics.h"

namespace pitchhost {

struct HumanSight {  // what the person sees on the screen
  int32_t controlMode;
  int32_t controlledActor;
  int32_t state;
  int32_t teamIdxWithBall;
  int32_t playerIdxWithBall;
  int playersPerTeam;               // 1 to 11
  const PlayerBody (*players)[11];  // [team][player]
  float ballX, ballY;
};

class ScriptedHuman {
public:
  uint32_t keys(const HumanSight& s, const Pitch& pitch, int32_t timer);

private:
  int32_t lastPress_ = -1000000;
};

// The aim keys that point the closest of eight directions along (dx, dy); none for a
// direction shorter than 0.5.
uint32_t aimKeysToward(float dx, float dy);

}  // namespace pitchhost
