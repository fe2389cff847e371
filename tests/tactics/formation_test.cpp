/*
 * Checks how a team places its players: the random step, the placement costs, the search that
 * tries such steps and keeps those that pay, the shift of the whole block, and the chaser's run.
 * The random generator's state is part of the global `game`, so the tests seed it, foresee the
 * draws, seed it again and let the code repeat them; this works only while the number and order of
 * draws stay the same. Where exact prediction is not the point, many rounds are run and counters
 * make sure that the interesting case really occurred. Setting up the pitch resets the record, so
 * bounds, possession and roles are set after it.
 */
#include "tactics/formation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <set>

#include "ballplay/intercept.h"
#include "common/random.h"
#include "support/cost_trial.h"
#include "support/pitch_fixture.h"

namespace {

using FormationTest = PitchTest;

// The offset of a draw far from every edge: r = n / 16383 - 1, times the step.
float interiorOffset(int n, float step) { return (static_cast<float>(n) / 16383.0f - 1.0f) * step; }

TEST_F(FormationTest, RandomStepPushesCandidatesInsideNearAnEdge) {
  // `lo` and `hi` bound the landing point, not the offset. Away from the edges that is value ±
  // step; near an edge the window is as wide but begins 0.3 inside the edge: on minX = -30 with
  // step 1 it runs from -29.7 to -27.7, with step 2 to -25.7. The interior upper bounds have a
  // little extra because a draw of 32767 maps to 32767 / 16383 - 1 = 1.00006.
  struct Case {
    const char* what;
    Axis axis;
    float value;
    float step;
    float lo, hi;  // where value + offset must land
  };
  const Case cases[] = {
      {"inside", Axis::X, 0.0f, 1.0f, -1.0f, 1.0001f},
      {"twice the step", Axis::X, 0.0f, 2.0f, -2.0f, 2.0002f},
      {"on minX", Axis::X, -30.0f, 1.0f, -29.7f, -27.7f},
      {"far below minX", Axis::X, -500.0f, 1.0f, -29.7f, -27.7f},
      {"on maxX", Axis::X, 30.0f, 1.0f, 27.7f, 29.7f},
      {"far beyond maxX", Axis::X, 500.0f, 1.0f, 27.7f, 29.7f},
      {"on minX with twice the step", Axis::X, -30.0f, 2.0f, -29.7f, -25.7f},
      {"on minY", Axis::Y, -50.0f, 1.0f, -49.7f, -47.7f},
      {"on maxY", Axis::Y, 50.0f, 1.0f, 47.7f, 49.7f},
  };
  setUpPitch(kTacticsPitch.withPlayers(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float lowest = 1e9f, highest = -1e9f;
    for (int k = 0; k < 2000; ++k) {
      // The function returns an offset, so a start far outside gets a large one: from -500 it is
      // about 471, enough to land inside in a single step.
      float v = c.value + randomStep(game, c.value, c.step, 0.3f, c.axis);
      lowest = std::fmin(lowest, v);
      highest = std::fmax(highest, v);
    }
    EXPECT_GE(lowest, c.lo - 1e-4f);
    EXPECT_LE(highest, c.hi + 1e-4f);
    // The bounds above would also pass for a constant result, so the extremes must come within
    // 0.01 of both ends. Of 2000 even draws about 10 fall in the last 0.01 of a window 2 wide, and
    // about 5 when it is 4 wide.
    EXPECT_LT(lowest, c.lo + 0.01f) << "the draws span the whole step";
    EXPECT_GT(highest, c.hi - 0.01f);
  }
}

TEST_F(FormationTest, RandomStepTestsTheLowerEdgeFirst) {
  // A field narrower than the step reaches over both edges: the push is off the lower one.
  setUpPitch(kTacticsPitch.withPlayers(2));
  // Both edges are within reach of 0 ± 1. Off the lower edge the window is -0.5 + 0.3 = -0.2 to
  // 1.8; off the upper one it would be -1.8 to 0.2. Much of the window lies beyond maxX, so a
  // pushed step can still leave a narrow field and the search has to check its candidates.
  game.minX = -0.5f;
  game.maxX = 0.5f;
  for (int k = 0; k < 500; ++k) {
    float v = randomStep(game, 0.0f, 1.0f, 0.3f, Axis::X);
    ASSERT_GE(v, -0.2f - 1e-4f);
    ASSERT_LE(v, 1.8f + 1e-4f);
  }
}

TEST_F(FormationTest, RandomStepMapsEachDrawOntoTheStep) {
  setUpPitch(kTacticsPitch.withPlayers(2));
  for (uint32_t seed : {1u, 77u, 40000u}) {
    // Seeding twice makes randomStep consume the very number that nextRandom showed. The equality
    // is exact, so the offset must be computed with the same float operations in the same order as
    // in interiorOffset.
    seedRandom(game, seed);
    int n = nextRandom(game);
    seedRandom(game, seed);
    EXPECT_EQ(randomStep(game, 0.0f, 1.5f, 0.3f, Axis::Y), interiorOffset(n, 1.5f)) << seed;
  }
}

// A team of three: player 1 tries a move; player 2 is the chaser, whom the search passes over,
// so every call draws exactly player 1's two offsets, X first.
TEST_F(FormationTest, AMoveIsKeptOnlyForAGainAboveItsThreshold) {
  // Positions come from a generator of their own, so choosing them does not disturb the draws of
  // the record. The ranges stay at least 10 from the touch lines and 15 from the goal lines, well
  // beyond the step of 1: no edge push occurs and interiorOffset predicts the offsets.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> across(-20.0f, 20.0f), along(-35.0f, 35.0f);
  int accepted = 0, rejectedDespiteAGain = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    setUpPitch(kTacticsPitch.withPlayers(3));
    possession(1, 1);
    Team& team = game.team[0];
    place(0, 2, across(rng), along(rng)).role = RoleAttack;
    // A reference into the record: after the search `p` shows the new target, which is why the old
    // one is saved in tx and ty.
    Player& p = place(0, 1, across(rng), along(rng));
    const float tx = p.targetX, ty = p.targetY;

    seedRandom(game, seed);
    float sx = interiorOffset(nextRandom(game), 1.0f);
    float sy = interiorOffset(nextRandom(game), 1.0f);
    // Old cost minus new cost, positive when the move helps. It has to be computed before the
    // search, which may change the target.
    float gain =
        freePlacementCost(game, team, 1, tx, ty, 13.0f) - freePlacementCost(game, team, 1, tx + sx, ty + sy, 13.0f);
    // Longer moves must gain more. An offset of (0.6, 0.8) has length 1 and needs a gain above (1
    // + 2) x 0.7 = 2.1; even a tiny one needs more than 1.4.
    float threshold = (std::sqrt(sx * sx + sy * sy) + 2.0f) * 0.7f;

    // Winds the generator back, so the search tries the same sx and sy.
    seedRandom(game, seed);
    ASSERT_EQ(team.formationOfTeamPlayers(game, Placement::Free, 13.0f, 1.0f, 0), 0);
    const bool moved = p.targetX != tx || p.targetY != ty;
    ASSERT_EQ(moved, gain > threshold) << "seed " << seed << " gain " << gain << " threshold " << threshold;
    if (moved) {
      EXPECT_EQ(p.targetX, tx + sx);
      EXPECT_EQ(p.targetY, ty + sy);
      ++accepted;
    } else if (gain > 0.0f) {
      ++rejectedDespiteAGain;
    }
  }
  // Both outcomes must be common. The second counter matters most: without moves that gain
  // something but too little, a search with no threshold would pass too.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(rejectedDespiteAGain, 100);
}

TEST_F(FormationTest, ASettledFormationDoesNotJitter) {
  // At the ideal spacing no move can gain the least threshold of 1.4.
  setUpPitch(kTacticsPitch.withPlayers(3));
  // Team 0 is without the ball and neither of its field players is given the chaser's role, so the
  // search tries both of them.
  possession(1, 1);
  place(0, 1, 0.0f, 0.0f);
  place(0, 2, 13.0f, 0.0f);  // halfway between the goals the ideal spacing is the nominal one
  // Repeated so that even a rare accepted move would show. A rejected move writes nothing, hence
  // the exact comparisons.
  for (int k = 0; k < 500; ++k) game.team[0].formationOfTeamPlayers(game, Placement::Free, 13.0f, 1.0f, 0);
  EXPECT_EQ(player(0, 1).targetX, 0.0f);
  EXPECT_EQ(player(0, 1).targetY, 0.0f);
  EXPECT_EQ(player(0, 2).targetX, 13.0f);
  EXPECT_EQ(player(0, 2).targetY, 0.0f);
}

TEST_F(FormationTest, TheSearchPassesOverTheCarrierTheReceiverTheChaserAndThePersonsPlayer) {
  struct Case {
    const char* what;
    int team;
    bool hasBall;
    int holder;
    Role roles[5];  // of players 0 to 4
    int controlMode;
    int controlledActor;
    Placement placement;
    // The indices whose targets must move; the rest must stay exactly where they were put.
    std::set<int> placed;
  };
  const Role K = RoleGoalKeeper, N = RoleNoRole, A = RoleAttack, R = RoleReceiveBall;
  // Whether a role exempts a player depends on possession. With the ball the receiver is passed
  // over but RoleAttack is placed like anyone else (player 3 in the first row); without it the
  // chaser is passed over and RoleReceiveBall is placed (player 2 in the third). controlledActor
  // counts for team 0 alone, so the same index 3 exempts nobody in team 1.
  const Case cases[] = {
      {"with the ball", 0, true, 1, {K, N, R, A, N}, 0, 1, Placement::Attack, {3, 4}},
      {"with the ball in flight", 1, true, -1, {K, N, R, A, N}, 0, 1, Placement::Free, {1, 3, 4}},
      {"without the ball", 0, false, 1, {K, A, R, N, N}, 0, 1, Placement::Defence, {2, 3, 4}},
      {"the person's player", 0, false, 1, {K, A, N, N, N}, 2, 3, Placement::Defence, {2, 4}},
      {"team 1 has no person's player", 1, false, 1, {K, A, N, N, N}, 2, 3, Placement::Defence, {2, 3, 4}},
      {"an index naming nobody", 0, false, 1, {K, N, N, N, N}, 2, -7, Placement::Free, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpPitch(kTacticsPitch.withPlayers(5));
    possession(c.hasBall ? c.team : 1 - c.team, c.holder);
    game.controlMode = c.controlMode;
    game.controlledActor = c.controlledActor;
    place(c.team, 0, 0.0f, c.team == 0 ? -48.0f : 48.0f).role = c.roles[0];
    // Crowding makes the spacing cost high, so a searched player soon finds a move that pays. That
    // lets "did not move" stand for "was passed over".
    for (int i = 1; i < 5; ++i) place(c.team, i, 0.0f, 0.0f).role = c.roles[i];  // all on one spot
    for (int i = 1; i < 5; ++i) place(1 - c.team, i, 5.0f * static_cast<float>(i), 10.0f);

    // One call gives a player a single random try, which may be rejected; 40 calls leave
    // practically no chance that a searched player stays put.
    for (int k = 0; k < 40; ++k) game.team[c.team].formationOfTeamPlayers(game, c.placement, 13.0f, 1.0f, 0);

    EXPECT_EQ(player(c.team, 0).targetY, c.team == 0 ? -48.0f : 48.0f) << "the goalkeeper";
    for (int i = 1; i < 5; ++i) {
      const Player& p = player(c.team, i);
      bool moved = p.targetX != 0.0f || p.targetY != 0.0f;
      EXPECT_EQ(moved, c.placed.count(i) == 1) << "player " << i;
    }
  }
}

TEST_F(FormationTest, ACandidateOutsideTheFieldIsReportedAsCode12) {
  struct Case {
    bool narrow;  // a field too narrow for the step: every candidate lies outside it
    int incoming;
    int expected;
  };
  // A code handed in passes through unchanged when all candidates are inside, and 12 replaces it
  // when one is not.
  const Case cases[] = {{false, 0, 0}, {false, 14, 14}, {true, 0, 12}, {true, 14, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "narrow " << c.narrow << " incoming " << c.incoming);
    setUpPitch(kTacticsPitch.withPlayers(3));
    possession(1, 1);
    place(0, 1, 0.0f, 0.0f);
    place(0, 2, 0.0f, 13.0f);
    // A target at x = 0 with step 1 reaches below minX = 0 and is pushed to between 0.3 and 2.3,
    // which is beyond maxX = 0: no draw can land inside.
    if (c.narrow) game.minX = game.maxX = 0.0f;
    EXPECT_EQ(game.team[0].formationOfTeamPlayers(game, Placement::Free, 13.0f, 1.0f, c.incoming), c.expected);
    EXPECT_EQ(logged("WARNING Team::formationOfTeamPlayers !game.insideFieldBounds(newx, newy)"), c.narrow);
  }
}

using Literal = float (*)(Game&, const Team&, int, float, float, float);

// Every kind of placement with its cost function as written.
const struct {
  // Both comparison tests below loop over this table, so a new kind of placement needs a row here
  // to be covered, and the count of comparisons then changes with it.
  Placement kind;
  Literal literal;
} kEvaluators[] = {{Placement::Free, freePlacementCost},
                   {Placement::Attack, attackPlacementCost},
                   {Placement::Defence, defencePlacementCost}};

// The search's evaluator against the functions as written, on records of every size with
// players and targets anywhere, including targets moved after the evaluator was made.
TEST_F(FormationTest, TheSearchsEvaluatorGivesTheSameFloatsAsTheEvaluators) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-70.0f, 70.0f), spacing(5.0f, 20.0f);
  std::uniform_int_distribution<int> size(1, 11);
  setUpPitch(kTacticsPitch.withPlayers(11));
  int compared = 0;
  for (int record = 0; record < 400; ++record) {
    // Sizes start at 1, which covers a team with no field players. The slots past the chosen size
    // still get random values below, so an evaluator that counted an idle player would be likely
    // to give a different float.
    game.playersPerTeam = size(rng);
    game.fieldHalfLength = spacing(rng) * 4.0f;
    for (Team& t : game.team) {
      t.goalX = coord(rng);
      t.goalY = coord(rng);
      for (Player& p : t.players) {
        p.x = coord(rng);
        p.y = coord(rng);
        p.targetX = coord(rng);
        p.targetY = coord(rng);
      }
    }
    for (int t = 0; t < kTeams; ++t) {
      const Team& team = game.team[t];
      for (const auto& e : kEvaluators) {
        const float a = spacing(rng);
        // Made once and kept for all eight trials, while targets change in between. Anything it
        // stores about targets has to follow those changes; `literal` reads the team afresh at
        // each call.
        PlacementCost cost(game, team, e.kind, a);
        auto literal = [&](int i, float x, float y) { return e.literal(game, team, i, x, y, a); };
        for (int trial = 0; trial < 8; ++trial) {
          ASSERT_TRUE(sameCostAfterAMove(rng, game.team[t], cost, literal))
              << "record " << record << " team " << t << " kind " << static_cast<int>(e.kind);
          ++compared;
        }
      }
    }
  }
  // 19200 comparisons: a loop or table that shrank fails here instead of quietly testing less.
  EXPECT_EQ(compared, 400 * 2 * 3 * 8);
}

// The search with the evaluators as written, every field player trying one move: the search's
// own evaluator must lead it to the very same targets.
TEST_F(FormationTest, TheSearchMovesTargetsAsTheEvaluatorsWouldHaveIt) {
  // Order is part of what is compared. Players go by rising index, X is drawn before Y, both are
  // drawn even if the move is then rejected, and an accepted target is written at once, so the
  // players after him are judged against it. A change to any of these would shift the later draws
  // or costs.
  auto referenceSearch = [](Team& team, Literal cost) {
    for (int i = 1; i < game.playerCount(); ++i) {
      Player& p = team.players[i];
      const float tx = p.targetX, ty = p.targetY;
      float current = cost(game, team, i, tx, ty, 13.0f);
      float sx = randomStep(game, tx, 1.0f, 0.3f, Axis::X);
      float sy = randomStep(game, ty, 1.0f, 0.3f, Axis::Y);
      if (cost(game, team, i, tx + sx, ty + sy, 13.0f) < current - (std::sqrt(sx * sx + sy * sy) + 2.0f) * 0.7f) {
        p.targetX = tx + sx;
        p.targetY = ty + sy;
      }
    }
  };

  std::mt19937 rng(23);
  std::uniform_real_distribution<float> across(-30.0f, 30.0f), along(-50.0f, 50.0f);
  std::uniform_int_distribution<int> size(2, 11);
  int moves = 0;
  for (int record = 0; record < 300; ++record) {
    setUpPitch(kTacticsPitch.withPlayers(size(rng)));
    possession(1, -1);  // team 0 without the ball; nobody holds a role the search passes over
    for (Team& t : game.team) {
      for (int i = 1; i < game.playerCount(); ++i) {
        Player& p = t.players[i];
        p.x = across(rng);
        p.y = along(rng);
        p.targetX = across(rng) * 0.3f;  // crowded, so that many moves pay
        p.targetY = along(rng) * 0.3f;
      }
    }
    // The search changes both the targets and the generator's state, so each kind of placement and
    // each of the two searches begins from this copy and the same seed.
    const Game start = game;
    for (const auto& e : kEvaluators) {
      game = start;
      seedRandom(game, static_cast<uint32_t>(record));
      game.team[0].formationOfTeamPlayers(game, e.kind, 13.0f, 1.0f, 0);
      // Copied out before the record is restored for the reference run.
      const Team searched = game.team[0];
      game = start;
      seedRandom(game, static_cast<uint32_t>(record));
      referenceSearch(game.team[0], e.literal);
      for (int i = 1; i < game.playerCount(); ++i) {
        // Compares bit patterns, not values: even 0 and -0 would count as different.
        ASSERT_EQ(std::bit_cast<uint32_t>(searched.players[i].targetX),
                  std::bit_cast<uint32_t>(game.team[0].players[i].targetX))
            << "record " << record << " kind " << static_cast<int>(e.kind) << " player " << i;
        ASSERT_EQ(std::bit_cast<uint32_t>(searched.players[i].targetY),
                  std::bit_cast<uint32_t>(game.team[0].players[i].targetY));
        if (searched.players[i].targetX != start.team[0].players[i].targetX) ++moves;
      }
    }
  }
  EXPECT_GT(moves, 1000) << "the records exercise accepted moves";
}

TEST_F(FormationTest, MarkingCostsNothingToMarkInATeamOfOne) {
  setUpPitch(kTacticsPitch.withPlayers(1));
  // Index 1 is no player in a team of one. There are no team-mates to keep a distance from, so the
  // spacing part is 0, as the next line shows, and the whole 20000 stands for having nobody to
  // mark.
  EXPECT_EQ(defencePlacementCost(game, game.team[0], 1, 3.0f, 4.0f, 13.0f), 20000.0f);
  EXPECT_EQ(freePlacementCost(game, game.team[0], 1, 3.0f, 4.0f, 13.0f), 0.0f);
}

TEST_F(FormationTest, TheDefenceMarksTheNearestGuardPointOfAnOpposingFieldPlayer) {
  // Team 0 defends (0, -50); opponent 1 stands at (0, 10) and goes to (0, 30): his guard point
  // is 0.3 x (0, -50) + 0.7 x (0, 20) = (0, -1). Opponent 2 is far away, and the opposing
  // goalkeeper, whose guard point would be nearer still, is nobody to mark.
  setUpPitch(kTacticsPitch.withPlayers(3));
  Player& a = place(1, 1, 0.0f, 10.0f);
  // place also sets the target to the player's own spot, so only Y has to change to make him run
  // straight up the pitch. His guard point is based on (0, 20), midway between where he stands and
  // where he goes.
  a.targetY = 30.0f;
  place(1, 2, 25.0f, 45.0f);
  // Were he marked, his guard point would be 0.3 x (0, -50) + 0.7 x (3, 25) = (2.1, 2.5), only
  // about 1 from the candidate (3, 3), and the cost would come out far lower.
  place(1, 0, 3.0f, 25.0f);
  const Team& team = game.team[0];
  const float spacingOnly = freePlacementCost(game, team, 1, 3.0f, 3.0f, 13.0f);
  // From (3, 3) to the guard point (0, -1) the squared distance is 9 + 16 = 25, and marking counts
  // it twice. Taking the free cost off leaves the marking term alone.
  EXPECT_FLOAT_EQ(defencePlacementCost(game, team, 1, 3.0f, 3.0f, 13.0f), spacingOnly + 2.0f * 25.0f);
}

TEST_F(FormationTest, TheSpacingTermPrefersTwoThirdsOfTheSpacingAtAGoal) {
  // Halfway between the goals the ideal is the nominal spacing; at a goal two thirds of it.
  setUpPitch(kTacticsPitch.withPlayers(3));
  const Team& team = game.team[0];
  place(0, 2, 13.0f, 0.0f);
  EXPECT_EQ(freePlacementCost(game, team, 1, 0.0f, 0.0f, 13.0f), 0.0f);
  // About 8.67. With the team-mate that far from the goal the cost vanishes; with him on the same
  // spot it is the square of the missing distance, about 75.1.
  const float third = 13.0f * 2.0f / 3.0f;
  place(0, 2, 0.0f, -50.0f + third);
  EXPECT_NEAR(freePlacementCost(game, team, 1, 0.0f, -50.0f, 13.0f), 0.0f, 1e-4f);
  place(0, 2, 0.0f, -50.0f);
  EXPECT_FLOAT_EQ(freePlacementCost(game, team, 1, 0.0f, -50.0f, 13.0f), third * third);
}

using ShiftBlockTest = PitchTest;

TEST_F(ShiftBlockTest, TheBlockMovesTogetherButNotTheChaserOrThePersonsPlayer) {
  // Team 0 without the ball, deep in its half; the ball at (25, 40) puts the point between ball
  // and goal at (12.5, -5). Player 5 stands on the right touch line.
  setUpPitch(kTacticsPitch.withPlayers(6));
  possession(1, 3);
  ballAt(25.0f, 40.0f);
  game.controlMode = 1;
  game.controlledActor = 2;
  place(0, 1, -20.0f, -40.0f).role = RoleAttack;
  place(0, 2, -20.0f, -40.0f);
  place(0, 3, -20.0f, -40.0f);
  place(0, 4, -20.0f, -30.0f);
  place(0, 5, 30.0f, -40.0f);

  int towardTheTouchLine = 0, shifts = 0;
  for (int k = 0; k < 200; ++k) {
    // Six entries for the six players set up above; the two numbers must agree.
    Player before[6];
    std::copy(game.team[0].players, game.team[0].players + 6, before);
    ASSERT_EQ(game.team[0].shiftBlock(game, 3.0f, 1.0f), 0);
    // Player 3 is neither chaser nor steered and has room on all sides, so his movement serves as
    // the measure of the block's shift.
    const float dx = player(0, 3).targetX - before[3].targetX;
    const float dy = player(0, 3).targetY - before[3].targetY;
    EXPECT_EQ(player(0, 1).targetX, -20.0f);
    EXPECT_EQ(player(0, 2).targetX, -20.0f);
    // A random shift that does not pay is not kept and still returns 0, so such rounds have
    // nothing to compare.
    if (dx == 0.0f && dy == 0.0f) continue;
    ++shifts;
    // The same offset is added to coordinates of different size, such as -40 and -30, and rounds
    // differently; hence a tolerance.
    EXPECT_NEAR(player(0, 4).targetX - before[4].targetX, dx, 1e-4f);
    EXPECT_NEAR(player(0, 4).targetY - before[4].targetY, dy, 1e-4f);
    // He starts on maxX = 30, so any shift to the right would carry him out. Then his whole target
    // stays, Y included, while the others still move.
    if (before[5].targetX + dx > 30.0f) {
      ++towardTheTouchLine;
      EXPECT_EQ(player(0, 5).targetX, before[5].targetX) << "a target would leave the field: it stays";
      EXPECT_EQ(player(0, 5).targetY, before[5].targetY);
    } else {
      EXPECT_NEAR(player(0, 5).targetX - before[5].targetX, dx, 1e-4f);
    }
  }
  // Without these counts the test would pass if no shift were ever accepted, or none toward the
  // touch line.
  EXPECT_GT(shifts, 10);
  EXPECT_GT(towardTheTouchLine, 0);
  EXPECT_EQ(player(0, 1).targetY, -40.0f);
  EXPECT_EQ(player(0, 2).targetY, -40.0f);
}

TEST_F(ShiftBlockTest, ACentreOutsideTheFieldOrNoFieldPlayersGiveCode14) {
  setUpPitch(kTacticsPitch.withPlayers(1));
  possession(1, 0);
  // The goalkeeper is not part of the block, so a team of one has no centre to shift.
  EXPECT_EQ(game.team[0].shiftBlock(game, 3.0f, 1.0f), 14);

  setUpPitch(kTacticsPitch.withPlayers(3));
  possession(1, 0);
  ballAt(0.0f, 40.0f);
  place(0, 1, 0.0f, -40.0f);
  place(0, 2, 0.0f, -40.0f);
  game.minX = game.maxX = 0.0f;  // no shift can keep the centre inside
  // The shift is random, so it is tried repeatedly, and each attempt must report the failure.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(game.team[0].shiftBlock(game, 3.0f, 1.0f), 14);
  EXPECT_EQ(player(0, 1).targetX, 0.0f) << "targets outside the field are not taken";
}

TEST_F(FormationTest, TheChaserRunsAheadOfTheBall) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    setUpPitch(kTacticsPitch.withPlayers(4));
    possession(1, 2);
    ballAt(5.0f, 5.0f);
    game.ballEstX = 3.0f;  // moving toward +X
    game.ballSpeed = 9.0f;
    game.controlMode = mode;
    game.controlledActor = 3;
    place(0, 3, 0.0f, 0.0f).role = RoleAttack;
    // The expected run is computed on a copy before the update touches the real player.
    Player expected = player(0, 3);
    setInterceptTarget(game, expected, true);

    // The incoming 14 comes back unchanged, in both modes.
    EXPECT_EQ(game.team[0].updateTargetOfBallAttacker(game, 14), 14);
    EXPECT_EQ(player(0, 3).targetX, expected.targetX);
    EXPECT_EQ(player(0, 3).targetY, expected.targetY);
    // Independent of setInterceptTarget: the target must lie beyond the ball's x of 5, in the
    // direction the ball moves.
    EXPECT_GT(player(0, 3).targetX, 5.0f);
    // Steering the chaser only adds a warning; his target is set all the same. In mode 0
    // controlledActor names nobody, though it holds 3 there too.
    EXPECT_EQ(logged("WARNING Team::updateTargetOfBallAttacker. Attacker is a controlled player."), mode != 0);
  }
}

}  // namespace
