// A pitch set up as a host sets up a match (pitchcraftInit, the goal dimensions, then the set-up
// step's Game::init, with a fixed match seed), for tests that place only the few players a case
// needs. Team 0 defends the goal at the low-Y end and attacks the high-Y one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "bridge/shared.h"
#include "record/game.h"
#include "support/record_fixture.h"

struct Spot {
  float x;
  float y;
};

// What a test's match is set up with. Every suite keeps the pitch its cases were computed for.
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
  // Every player starts far off the pitch (PitchTest::parkPlayers); false: at (0, 0), where
  // pitchcraftInit leaves him.
  bool parked = true;
  // The generator's seed once the match is set up; none: as the set-up seeded it, from the
  // match seed.
  std::optional<uint32_t> seed = std::nullopt;

  constexpr Pitch withPlayers(int32_t count) const {
    Pitch p = *this;
    p.playersPerTeam = count;
    return p;
  }
};

// The team tactics' pitch: 60 wide and 100 long around the origin, goals 7 wide, team 0
// defending the goal at y = -50; a player stands at the centre spot until a test places him.
inline constexpr Pitch kTacticsPitch{
    .halfLength = 50.0f, .halfWidth = 30.0f, .goalWidth = 7.0f, .parked = false, .seed = 20240601u};

// Where place leaves the player's target.
enum class Target { OnTheSpot, Kept };
// What ballAt does with the ball's history (lastBallX, lastBallY, ballEstX, ballEstY): a ball
// at rest has its history on the spot; a kept history makes the next step see the ball move.
enum class BallHistory { AtRest, Kept };
// Where possession leaves the ball.
enum class Ball { Stays, AtHisFeet };

// The helpers work on the library's record, `game`.
class PitchTest : public RecordTest {
protected:
  static constexpr int32_t kMatchSeed = 20240611;  // pitchcraftSeedRandom before every test

  void SetUp() override;
  void TearDown() override;

  // Sets the match up on `pitch`, then starts an empty log: what a test reads comes from the
  // test alone.
  static void setUpPitch(const Pitch& pitch = {});
  // Puts every player of both teams more than 100 units from the pitch and from each other's
  // spots, facing +Y, so that only the players a test places take part in proximity searches.
  static void parkPlayers();
  // Sets playersPerTeam to the size of the lists (they must be equal) and places both teams on
  // their spots, every player standing on his target, facing +Y, the first of each team with the
  // goalkeeper's role and the others without one.
  static void lineUp(std::initializer_list<Spot> team0, std::initializer_list<Spot> team1);

  static Player& player(int team, int i) { return game.team[team].players[i]; }
  // Puts player i of `team` at (x, y), facing `heading` (0 faces +Y, 90 faces -X).
  static Player& place(int team, int i, float x, float y, Target target = Target::OnTheSpot, float heading = 0.0f);
  static void ballAt(float x, float y, BallHistory history = BallHistory::AtRest);
  // `team` has the ball in `state` (open play unless given) and its player `holder` holds it
  // (-1: the ball is free). Ball::AtHisFeet puts the ball where the step puts a holder's ball:
  // `game.ballHoldDistance` in front of him, controlled, no kick ordered.
  static void possession(int team, int holder, Ball ball = Ball::Stays, int32_t state = StateHasBall);

  // True when the record equals `before` in every field but the log's entry counter.
  static bool unchangedApartFromLog(const Game& before);
};
