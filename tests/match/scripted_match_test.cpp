// Whole matches driven by the scripted host, through the record and pitchcraftUpdate only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bridge/exports.h"
#include "log/log.h"
#include "support/record_fixture.h"
#include "support/scripted_host.h"

namespace {

float distanceToGoal(const Team& team, const Player& p) { return std::hypot(p.x - team.goalX, p.y - team.goalY); }

}  // namespace

// The teardown reseeds the random generator before the base class tears down, so a seed set by one
// test's script is not what the next test starts from.
class ScriptedMatchTest : public RecordTest {
protected:
  void TearDown() override {
    pitchcraftSeedRandom(0);
    RecordTest::TearDown();
  }
};

TEST_F(ScriptedMatchTest, BothTeamsWalkToTheirKickOffPlacesAndTeam0KicksOff) {
  ScriptedHost host;
  host.start();
  // The wait ends on the first step that leaves both set-up states, or after 1000 steps. A result
  // of 0 or less is taken to mean that the limit was hit.
  const int steps =
      host.runUntil([](const Game& g) { return g.state != StateInitGame && g.state != StateInitPositions; }, 1000);
  ASSERT_GT(steps, 0) << "the kick-off placement never ended";
  // 37 / 0.2 is 185 steps, so the bounds of 100 and 400 leave room for the set-up step and for a
  // walk that is not quite straight.
  EXPECT_GT(steps, 100);  // the goalkeepers walk 37 from the halfway line at 0.2 a step
  EXPECT_LT(steps, 400);

  const Game& g = host.record();
  EXPECT_EQ(g.state, StateHasBall);
  EXPECT_EQ(g.teamIdxWithBall, 0);
  // Team 0 has the kick-off, but no player holds the ball yet: -1 stands for no holder.
  EXPECT_EQ(g.playerIdxWithBall, -1);
  for (int t = 0; t < kTeams; ++t) {
    SCOPED_TRACE(t);
    const Team& team = g.team[t];
    EXPECT_LE(distanceToGoal(team, team.players[0]), g.goalWidth * 0.5f);
    // The field players gather in their own half, on the pitch and clear of the centre spot.
    for (int i = 1; i < host.playersOnPitch(); ++i) {
      SCOPED_TRACE(i);
      const Player& p = team.players[i];
      EXPECT_TRUE(g.insideFieldBounds(p.targetX, p.targetY));
      // Negating y for team 1 lets one bound serve both halves. With the centre at 0, team 0 must
      // aim below y = 1 and team 1 above y = -1, which allows either team 1 unit past the halfway
      // line.
      EXPECT_LT(t == 0 ? p.targetY : -p.targetY, g.fieldCenterY + 1.0f);
      EXPECT_GT(std::hypot(p.targetX - g.servePosX, p.targetY - g.servePosY), 4.0f);
    }
  }
  EXPECT_TRUE(logged("StateInitGame"));
  EXPECT_TRUE(logged("Game::init() called\n"));
  EXPECT_TRUE(logged("StateInitPositions"));
}

namespace {

// Checks after every step that the holder named before it has the ball at his feet, where and
// as the host put him for the step.
class FeetCheck {
public:
  // The host is kept by reference and must outlive the checker.
  explicit FeetCheck(const ScriptedHost& host) : host_(host) {}

  // Call this once after each step. The ball is placed from the holder found at the start of the
  // step, and the state code may then change the holder, so the check uses the one remembered from
  // the previous call. The first call has none and only records.
  void afterStep() {
    const Game& g = host_.record();
    if (teamBefore_ >= 0 && teamBefore_ < kTeams && playerBefore_ >= 0 && playerBefore_ < host_.playersOnPitch()) {
      const Player& h = g.team[teamBefore_].players[playerBefore_];
      // Heading 0 points to +y and 90 to -x. A holder at (10, 20) with heading 90 and a hold
      // distance of 1 has the ball at (9, 20).
      const double radians = h.heading * (3.141592 / 180.0);
      EXPECT_NEAR(g.ballX, h.x - std::sin(radians) * g.ballHoldDistance, 1e-3) << "step " << host_.steps();
      EXPECT_NEAR(g.ballY, h.y + std::cos(radians) * g.ballHoldDistance, 1e-3) << "step " << host_.steps();
      // Held unless the step kicked it away from his feet.
      EXPECT_EQ(g.ballControlled, g.playerIdxWithBall >= 0 ? 1 : 0);
      ++heldSteps;
      // The comparison is with the last holder checked, so a change of holder counts as a move
      // too.
      if (h.x != lastX_ || h.y != lastY_) ++movingSteps;
      lastX_ = h.x;
      lastY_ = h.y;
    }
    // This must follow the check, which still needs the names from the step before.
    teamBefore_ = g.teamIdxWithBall;
    playerBefore_ = g.playerIdxWithBall;
  }

  int heldSteps = 0;
  int movingSteps = 0;

private:
  const ScriptedHost& host_;
  int32_t teamBefore_ = -1;
  int32_t playerBefore_ = -1;
  float lastX_ = 0.0f;
  float lastY_ = 0.0f;
};

}  // namespace

TEST_F(ScriptedMatchTest, TheBallFollowsAWalkingHolder) {
  ScriptedHost host;
  host.start();
  FeetCheck feet(host);
  for (int i = 0; i < 20; ++i) {
    host.step();
    feet.afterStep();
  }
  host.step(KeyReset);  // while everyone still walks to his kick-off place
  feet.afterStep();
  ASSERT_EQ(host.record().playerIdxWithBall, 1);
  for (int i = 0; i < 40; ++i) {
    host.step();
    feet.afterStep();
  }
  // The reset step itself is not counted, because no player was remembered before it. That leaves
  // at most 40 held steps from the loop above.
  EXPECT_GT(feet.heldSteps, 20);
  EXPECT_GT(feet.movingSteps, 10);
}

TEST_F(ScriptedMatchTest, TheSeededMatchKeepsTheBallAtItsHoldersFeetAndEndsByTime) {
  ScriptedHost host(seededMatchScript());
  host.start();
  const Game& g = host.record();
  FeetCheck feet(host);
  int32_t finishedAt = -1;
  ASSERT_TRUE(playSeededMatch(host, [&](int32_t) {
    feet.afterStep();
    // Only the first finished step is recorded, since the state stays finished while the timer may
    // run on.
    if (g.state == StateFinished && finishedAt < 0) finishedAt = g.timer;
  }));
  EXPECT_GT(feet.heldSteps, 100);
  // The time limit must be exceeded, not just reached: at 180000 the match still runs, and the
  // next multiple of 50 ends it.
  EXPECT_EQ(finishedAt, 180050) << "the first step after 3 minutes";
  EXPECT_EQ(g.state, StateFinished);
  EXPECT_TRUE(logged("Pressed Reset."));
  EXPECT_TRUE(logged("StateFinished"));
}

TEST_F(ScriptedMatchTest, ASeedReplaysTheMatchExactly) {
  auto play = [this](int32_t seed) {
    // A fresh record keeps leftovers of the previous run out of the trace. It also wipes the log
    // thresholds, so they are set again before the log is opened.
    game = Game{};
    game.infoLevel = game.warningLevel = game.errorLevel = 3;
    logOpen(game);
    HostScript script = seededMatchScript();
    script.seed = seed;
    ScriptedHost host(script);
    host.start();
    std::vector<unsigned char> trace;
    playSeededMatch(host, [&](int32_t code) {
      // The trace takes the raw bytes of the whole record after each step, so a float that differs
      // in its last bit already breaks the comparison.
      const auto* bytes = reinterpret_cast<const unsigned char*>(&game);
      trace.insert(trace.end(), reinterpret_cast<const unsigned char*>(&code),
                   reinterpret_cast<const unsigned char*>(&code) + sizeof code);
      trace.insert(trace.end(), bytes, bytes + sizeof(Game));
    });
    std::string log = logFile();
    trace.insert(trace.end(), log.begin(), log.end());
    return trace;
  };
  const std::vector<unsigned char> first = play(seededMatchScript().seed);
  const std::vector<unsigned char> second = play(seededMatchScript().seed);
  // Without this minimum, two runs that both stopped early would compare equal and prove little.
  ASSERT_GT(first.size(), 1000u * sizeof(Game));
  EXPECT_TRUE(first == second);
  // A different seed must change the trace, which shows that the seed really reaches the match.
  EXPECT_FALSE(first == play(seededMatchScript().seed + 1));
}

TEST_F(ScriptedMatchTest, APlayerCountOutsideOneToElevenPlaysWithTheNearestCount) {
  // 12 and 1000 play as 11, while 0 and -4 play as 1.
  for (int32_t count : {12, 1000, 0, -4}) {
    SCOPED_TRACE(count);
    game = Game{};
    game.infoLevel = game.warningLevel = game.errorLevel = 3;
    logOpen(game);
    HostScript script;
    script.playersPerTeam = count;
    ScriptedHost host(script);
    host.start();
    const int steps = host.runUntil([](const Game& g) { return g.state == StateHasBall; }, 1000);
    EXPECT_GT(steps, 0);
    // A slot past the eleventh would lie on the team records' own fields and what follows them.
    const Game& g = host.record();
    EXPECT_EQ(g.team[0].teamIdx, 0);
    // The link holds the other team's index plus one: 2 in team 0 and 1 in team 1.
    EXPECT_EQ(g.team[0].opponent, 2u);
    EXPECT_EQ(g.team[1].goalY, g.maxY);
    EXPECT_EQ(g.team[1].teamIdx, 1);
    EXPECT_EQ(g.team[1].opponent, 1u);
    EXPECT_GE(g.estimateCounter, 0);
    EXPECT_LE(g.estimateCounter, 5);
    EXPECT_EQ(g.hThread, 0u);
    int warnings = 0;
    for (const std::string& entry : logEntries()) warnings += entry.starts_with("WARNING Game::init playersPerTeam=");
    // The warning belongs to the set-up, so the many steps that follow must not repeat it.
    EXPECT_EQ(warnings, 1);
  }
}
