// pitchcraft-sim batch with the stand-in library: parallel processes, a summary over them, and
// the matches that failed or did not finish named by their seeds.
#include <gtest/gtest.h>

#include <chrono>

#include "sim/commands/batch.h"
#include "sim_support.h"

using namespace simtest;

class BatchTest : public ScratchTest {};

TEST_F(BatchTest, SummarizesTheMatchesAndNamesTheOnesThatFailed) {
  // Seeds 10 to 14: 13 makes the stand-in abort.
  SimRun r = runSim({"batch", "--library", kStub, "--matches", "5", "--jobs", "3", "--seed", "10", "--players", "2",
                     "--end-mode", "5", "--max-minutes", "2", "--out", "b"},
                    scratch());
  // One failed match turns the exit code to 1, yet the other four are still summarized, so the
  // checks below go on.
  EXPECT_EQ(r.exitCode, 1) << "a match process failed" << r.err;
  const fs::path dir = scratch() / "b";
  ASSERT_TRUE(fs::exists(dir / "summary.json")) << r.err;
  EXPECT_TRUE(fs::exists(dir / "summary.txt"));
  Json s = readJson(dir / "summary.json");
  EXPECT_EQ(s["matches"], 5);
  EXPECT_EQ(s["ran"], 4);
  // Asserted, not just expected: the lines below index the first entry.
  ASSERT_EQ(s["failed"].size(), 1u);
  EXPECT_EQ(s["failed"][0]["seed"], 13);
  // abort(): a signal on Linux, exit code 3 from the Windows C runtime.
#if defined(_WIN32)
  EXPECT_NE(s["failed"][0]["reason"].get<std::string>().find("exit code 3"), std::string::npos);
#else
  EXPECT_NE(s["failed"][0]["reason"].get<std::string>().find("signal"), std::string::npos);
#endif
  // "finished" is a count but "notFinished" a list, so its size is added: together they make the 4
  // that ran, 5 less the aborted one.
  EXPECT_EQ(s["finished"].get<int>() + s["notFinished"].size(), 4u);
  EXPECT_GT(s["goals"]["perMatch"].get<double>(), 0.0);
  EXPECT_GT(s["transitions"]["seen"].get<int>(), 0);
  EXPECT_LT(s["transitions"]["seen"].get<int>(), s["transitions"]["known"].get<int>());
  EXPECT_FALSE(s["transitions"]["unexpected"].empty()) << "the stand-in restarts straight from an out";
  for (int seed : {10, 11, 12, 14}) {
    char name[64];
    // Matches are numbered from 1, so the number is the seed less 9: seed 10 has the folder
    // match-0001-seed10. Seed 13 is left out of the loop because its process died.
    std::snprintf(name, sizeof name, "match-%04d-seed%d", seed - 9, seed);
    EXPECT_TRUE(fs::exists(dir / name / "report.json")) << name;
    EXPECT_FALSE(fs::exists(dir / name / "replay.jsonl")) << "no replays unless asked for";
  }
  EXPECT_NE(r.out.find("Pitchcraft batch: 5 matches"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("match 4, seed 13"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("5/5 matches"), std::string::npos) << "the progress bar" << r.err;
}

TEST_F(BatchTest, AMatchThatNeverEndsIsListedWithItsSeed) {
  SimRun r = runSim({"batch", "--library", kStub, "--matches", "2", "--jobs", "2", "--seed", "20", "--players", "2",
                     "--end-mode", "never", "--max-minutes", "0.5", "--out", "b"},
                    scratch());
  // Reaching the host's limit is a result, not a failure, hence 0 here.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json s = readJson(scratch() / "b" / "summary.json");
  EXPECT_EQ(s["finished"], 0);
  ASSERT_EQ(s["notFinished"].size(), 2u);
  // Seed 20 is expected first although both matches run at once: the list goes by seed, not by
  // which process ended first.
  EXPECT_EQ(s["notFinished"][0]["seed"], 20);
  EXPECT_NE(s["notFinished"][0]["reason"].get<std::string>().find("host's limit"), std::string::npos);
}

TEST_F(BatchTest, AMatchPastTheTimeoutIsStoppedAndNamed) {
  // Seed 17 hangs: its process is stopped after the timeout, the other match is summarized. The
  // timeout leaves the match that ends room to start and finish on a loaded machine under wine;
  // the hanging one is stopped no sooner than the timeout's seconds (the stand-in's matches end
  // within milliseconds: a timeout taken in a smaller unit would stop them all the same).
  const auto start = std::chrono::steady_clock::now();
  SimRun r = runSim({"batch", "--library", kStub, "--matches", "2", "--jobs", "2", "--seed", "16", "--players", "2",
                     "--end-mode", "2", "--max-minutes", "0.5", "--timeout", "5", "--out", "b"},
                    scratch());
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  Json s = readJson(scratch() / "b" / "summary.json");
  EXPECT_EQ(s["ran"], 1);
  ASSERT_EQ(s["failed"].size(), 1u);
  EXPECT_EQ(s["failed"][0]["seed"], 17);
  EXPECT_EQ(s["failed"][0]["reason"], "stopped after 5 s of wall time");
}

TEST_F(BatchTest, BadInputFailsBeforeAnyMatch) {
  fs::create_directories(scratch() / "previous");
  // A regular file where the third case needs a parent folder, so a-file/batch cannot be created.
  std::ofstream(scratch() / "a-file") << "x";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--library", kStubPartial, "--out", "partial"}, "does not export pitchcraftInit"},
      {{"--library", kStub, "--out", "previous"}, "exists already; a previous run is never overwritten"},
      {{"--library", kStub, "--out", "a-file/batch"}, "cannot create the output folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Shared by the cases, which add only their library and output folder. All run in one scratch
    // folder, so the listing after the loop covers what any of them left.
    std::vector<std::string> args = {"batch", "--matches", "2", "--players", "2", "--max-minutes", "0.5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SimRun r = runSim(args, scratch());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("matches,"), std::string::npos) << "no match was started: " << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(scratch())) left.push_back(sim::pathText(e.path().filename()));
  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  // No "partial" here: a library that lacks an export is refused without leaving an output folder
  // behind.
  EXPECT_EQ(left, (std::vector<std::string>{"a-file", "previous"}));
}

TEST(BatchSummary, UnusuallyLongStatesAreFlagged) {
  sim::BatchOptions b;
  std::vector<sim::MatchOutcome> outcomes(1);
  outcomes[0].ran = true;
  outcomes[0].seed = 7;
  Json team = {{"possession", 0.5},      {"passes", 10},  {"passesCompleted", 6}, {"shots", 1},
               {"shotsOnGoal", 1},       {"throwIns", 0}, {"corners", 0},         {"offsides", 0},
               {"goalkeeperCatches", 0}, {"tackles", 0}};
  // Three stays probe the rule: one a millisecond over its limit, one exactly at its limit, which
  // is still allowed, and a very long one in StateFinished, which is not flagged at all.
  outcomes[0].report = {{"result", {{"finished", true}, {"score", {1, 0}}, {"endReason", ""}}},
                        {"teams", {team, team}},
                        {"transitions", Json::array()},
                        {"states",
                         {{"StateHasBall", {{"longestMs", sim::kLongOpenPlayMs + 1}, {"longestFromMs", 1000}}},
                          {"StateOutsideFindBall", {{"longestMs", sim::kLongRestartMs}, {"longestFromMs", 0}}},
                          {"StateFinished", {{"longestMs", 999999}, {"longestFromMs", 0}}}}},
                        {"stepCodes", {{"counts", Json::object()}}},
                        {"timing", Json::object()}};
  Json s = sim::batchSummary(b, outcomes);
  ASSERT_EQ(s["longStays"].size(), 1u);
  EXPECT_EQ(s["longStays"][0]["state"], "StateHasBall");
  EXPECT_EQ(s["longStays"][0]["seed"], 7);
  // Taken over both teams, each with 6 of 10 passes completed: 12 / 20 = 0.6.
  EXPECT_DOUBLE_EQ(s["passing"]["completion"].get<double>(), 0.6);
}
