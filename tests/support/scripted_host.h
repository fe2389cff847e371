// A small deterministic host that drives the library as a game script does: through the match
// record and the exports only, never through the library's internals.
//
// Before each step it writes its world into the record (ball, every player's position and
// heading, the clock, the keys) and calls pitchcraftUpdate. After the step it walks every player
// a bounded distance toward his target, turning him to face the way he walks, puts the ball at
// the library's ballX, ballY while a player holds it, and advances the clock by a fixed frame.
// The ball is otherwise left where it lies: kicks are not carried out.
//
// Its own arithmetic follows the library's rule for platform-independent floats: every
// transcendental (the heading's atan2) is taken in double precision and rounded to float.
#pragma once

#include <cstdint>
#include <functional>

#include "bridge/shared.h"
#include "record/game.h"

// The match a host sets up, and how it moves its world.
struct HostScript {
  int32_t playersPerTeam = 11;
  int32_t controlMode = 0;
  int32_t gameEndMode = 0;
  float fieldCenterX = 0.0f;
  float fieldCenterY = 0.0f;
  float fieldCenterZ = 0.0f;
  float fieldAngle = 0.0f;
  float fieldHalfLength = 40.0f;
  float fieldHalfWidth = 25.0f;
  float goalWidth = 6.0f;
  float goalHeight = 2.5f;
  float goalDepth = 2.0f;
  int32_t seed = 1;          // for pitchcraftSeedRandom; 0 leaves the clock as the seed
  float walkPerStep = 0.2f;  // the farthest a player moves in one step
  int32_t frameMillis = 50;  // how far the clock advances after each step
};

class ScriptedHost {
public:
  explicit ScriptedHost(const HostScript& script = {});

  // pitchcraftSeedRandom, pitchcraftInit, the goal dimensions; the players lined up in two rows
  // either side of the halfway line, the ball on the centre spot, the clock at 0.
  void start();
  // One frame: writes the world and `keys` (keyFlags bits), runs pitchcraftUpdate, then acts on
  // what the step decided. Returns the step code.
  int32_t step(uint32_t keys = 0);
  // Steps until `done` holds after a step; returns the number of steps taken, or -1 when
  // `maxSteps` steps did not get there.
  int runUntil(const std::function<bool(const Game&)>& done, int maxSteps);

  const Game& record() const { return record_; }
  int32_t clock() const { return clock_; }
  int steps() const { return steps_; }
  // How many players of a team the host has: playersPerTeam, kept to 1..11 as a host must.
  int playersOnPitch() const { return players_; }

private:
  struct Pedestrian {
    float x, y, heading;
  };

  void writeWorld(uint32_t keys);
  void act();

  HostScript script_;
  Game& record_;
  int players_;
  Pedestrian peds_[kTeams][kPlayerSlots] = {};
  float ballX_ = 0.0f;
  float ballY_ = 0.0f;
  float ballZ_ = 0.0f;
  int32_t clock_ = 0;
  int steps_ = 0;
};

// The scenario that the tests and the cross-platform trace share: a seeded 11-a-side match on a
// pitch at game-world coordinates, ended by time (3 minutes). The host walks both teams to their
// kick-off places, waits 20 steps into play, presses the reset key (team 0's controlled player
// gets the ball) and then plays on until the match is over, and 5 steps beyond.
HostScript seededMatchScript();
// Runs the scenario on a started host; `afterStep` sees the code of every step. Returns false
// when a phase did not end within its step limit.
bool playSeededMatch(ScriptedHost& host, const std::function<void(int32_t code)>& afterStep);
