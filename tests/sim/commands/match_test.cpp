// Whole matches of the real library through pitchcraft-sim: seeded short matches finish with a
// report that the seed alone decides, in either driving mode, and a batch summarizes several.
#include <gtest/gtest.h>

#include "sim_support.h"

using namespace simtest;

namespace {

// 3 minutes of 5 a side at 10 frames per second: short, and cheap in the worker mode too,
// whose every step waits for the worker's 10 ms poll.
std::vector<std::string> shortMatch(const std::string& mode, const std::string& out) {
  return {"play",   "--library", kLibrary, "--players", "5",     "--end-mode", "2",           "--fps",  "10",
          "--seed", "2024",      "--mode", mode,        "--out", out,          "--no-replay", "--quiet"};
}

}  // namespace

using MatchTest = ScratchTest;

TEST_F(MatchTest, ASeededShortMatchFinishesWithTheSameReportInEachMode) {
  // Twice with direct calls, once with the worker (whose steps wait for its poll).
  Json reports[3];
  const char* modes[] = {"direct", "direct", "worker"};
  for (int i = 0; i < 3; ++i) {
    std::string out = std::string(modes[i]) + std::to_string(i);
    SimRun r = runSim(shortMatch(modes[i], out), scratch());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    reports[i] = deterministicPart(readJson(scratch() / out / "report.json"));
    SCOPED_TRACE(reports[i].dump(2));
    EXPECT_TRUE(reports[i]["result"]["finished"].get<bool>());
    EXPECT_EQ(reports[i]["result"]["finalState"], "StateFinished");
    EXPECT_GE(reports[i]["result"]["matchTimeMs"].get<int64_t>(), 180000);
    const Json& t = reports[i]["teams"];
    int restarts = 0;
    for (int team = 0; team < 2; ++team) {
      restarts += t[team]["goals"].get<int>() + t[team]["throwIns"].get<int>() + t[team]["corners"].get<int>() +
                  t[team]["goalkeeperCatches"].get<int>();
      EXPECT_GT(t[team]["kicks"].get<int>(), 0) << "team " << team << " never kicked the ball";
    }
    EXPECT_GT(restarts, 0) << "three minutes without a goal, an out or a catch";
  }
  EXPECT_EQ(reports[0], reports[1]);
  for (Json& r : reports) {
    r["options"].erase("mode");
    r.erase("stepCodes");       // from the results in the direct mode, from the log with the worker
    r["log"].erase("entries");  // the worker's start and end are logged too
  }
  EXPECT_EQ(reports[0], reports[2]) << "the worker plays the very same match";
}

TEST_F(MatchTest, ABatchSummarizesSeveralMatches) {
  SimRun r = runSim({"batch", "--library", kLibrary, "--matches", "4", "--jobs", "4", "--seed", "31", "--players", "5",
                     "--end-mode", "2", "--fps", "10", "--out", "b"},
                    scratch());
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  Json s = readJson(scratch() / "b" / "summary.json");
  EXPECT_EQ(s["ran"], 4);
  EXPECT_EQ(s["finished"], 4) << s["notFinished"].dump();
  EXPECT_TRUE(s["failed"].empty());
  EXPECT_GE(s["transitions"]["seen"].get<int>(), 4) << s["transitions"].dump(2);
  EXPECT_TRUE(s["transitions"]["unexpected"].empty()) << s["transitions"]["unexpected"].dump();
  EXPECT_GT(s["passing"]["passes"].get<int>(), 0);
}
