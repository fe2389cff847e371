// pitchcraft-sim play as a person runs it, with the stand-in library: the files of a run,
// reports that the seed decides, and bad input that leaves nothing behind.
#include <gtest/gtest.h>

#include "sim_support.h"

using namespace simtest;

namespace {

// Plays matches through the command line, each test in its own scratch folder, and compares the
// files left there with each other and with the printed text. The options here are the common base
// of the runs: play() puts them after the command and appends what a test adds. Reports are
// compared after deterministicPart has reduced them, since two runs with one seed need not agree
// in everything. The tests of the files list whole folders, so an unexpected extra file fails them
// as well.
const std::vector<std::string> kShortMatch = {"--library",  kStub, "--players",     "3",
                                              "--end-mode", "2",   "--max-minutes", "1"};

// The extra options go last, so one may repeat an option of the short match: play({"--players",
// "0"}) holds --players 3 and then --players 0. The test of bad input relies on the later value
// being the one that is judged.
std::vector<std::string> play(std::vector<std::string> extra) {
  std::vector<std::string> a = {"play"};
  a.insert(a.end(), kShortMatch.begin(), kShortMatch.end());
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

// Entries of a folder, hidden ones included.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(sim::pathText(e.path().filename()));
  // Directory order is unspecified; sorting lets the tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class ProgramTest : public ScratchTest {};

TEST_F(ProgramTest, AMatchWritesItsReportReplayAndViewer) {
  SimRun r = runSim(play({"--seed", "5", "--out", "m"}), scratch());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path dir = scratch() / "m";
  // Comparing whole lists also shows that no temporary file or folder remains beside the run or
  // inside it.
  EXPECT_EQ(entries(scratch()), (std::vector<std::string>{"m"}));
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"Pitchcraft.log", "replay.html", "replay.jsonl", "report.json"}));
  Json report = readJson(dir / "report.json");
  EXPECT_EQ(report["options"]["seed"], 5);
  // --out was the relative "m", but the report must give the path under the scratch folder.
  EXPECT_EQ(report["files"]["viewer"], sim::pathText(dir / "replay.html"));
  EXPECT_NE(r.out.find("Pitchcraft match: 3 a side"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Replay: " + sim::pathText(dir / "replay.html")), std::string::npos) << r.out;

  // The stand-in's matches have goals, shots, outs and step codes.
  EXPECT_FALSE(report["result"]["finished"].get<bool>()) << "the host's one-minute limit comes first";
  EXPECT_GT(report["goals"].size(), 0u);
  EXPECT_GT(report["teams"][0]["shots"].get<int>(), 0);
  EXPECT_GT(report["teams"][0]["throwIns"].get<int>() + report["teams"][1]["throwIns"].get<int>(), 0);
  EXPECT_FALSE(report["stepCodes"]["counts"].empty());

  // One header line and one line per frame; the last frame shows the final score.
  std::istringstream replay(readFile(dir / "replay.jsonl"));
  std::string line, last;
  // Taking the header off first leaves exactly one line per frame for the loop below.
  std::getline(replay, line);
  Json header = Json::parse(line);
  EXPECT_EQ(header["playersPerTeam"], 3);
  EXPECT_FLOAT_EQ(header["pitch"]["halfLength"].get<float>(), 52.5f);
  int64_t frames = 0;
  while (std::getline(replay, line)) {
    // The read that ends the loop may clear the line, so the last frame is kept apart.
    last = line;
    ++frames;
  }
  EXPECT_EQ(frames, report["result"]["frames"].get<int64_t>());
  EXPECT_EQ(Json::parse(last)["g"], report["result"]["score"]);
  std::string page = readFile(dir / "replay.html");
  // The marker must be gone from the finished page, with the replay's data in its place.
  EXPECT_EQ(page.find("@@PITCHCRAFT_REPLAY@@"), std::string::npos);
  Json embedded = embeddedReplay(page);
  ASSERT_TRUE(embedded.is_object()) << "the page holds its replay";
  EXPECT_EQ(embedded["header"], header);
  // In the page "frames" is a number, not the frames themselves, and must equal the lines counted
  // above.
  EXPECT_EQ(embedded["frames"], frames);
}

TEST_F(ProgramTest, TheSameSeedGivesTheSameReportInEitherMode) {
  Json reports[4];
  const char* modes[] = {"direct", "direct", "worker", "worker"};
  for (int i = 0; i < 4; ++i) {
    std::string out = "run" + std::to_string(i);
    SimRun r = runSim(play({"--seed", "9", "--mode", modes[i], "--out", out, "--no-replay", "--quiet"}), scratch());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << "--quiet";
    reports[i] = deterministicPart(readJson(scratch() / out / "report.json"));
  }
  // Each mode is compared with itself before the loop below erases anything, so the step codes and
  // log entries are checked within a mode.
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(reports[2], reports[3]);
  // The modes differ in their name, where the step codes come from and the worker's own log
  // entries only.
  for (Json& r : reports) {
    r["options"].erase("mode");
    r.erase("stepCodes");
    r["log"].erase("entries");
  }
  // One pair is enough: 0 equals 1 and 2 equals 3 already, so all four reports agree.
  EXPECT_EQ(reports[0], reports[2]);

  SimRun other = runSim(play({"--seed", "10", "--out", "other", "--no-replay", "--quiet"}), scratch());
  ASSERT_EQ(other.exitCode, 0) << other.err;
  Json different = deterministicPart(readJson(scratch() / "other" / "report.json"));
  // Only the result is compared: the options hold the seed itself and would differ even if the
  // library ignored it.
  EXPECT_NE(different["result"], reports[0]["result"]) << "the seed reaches the library";
}

// Both runs have the same seed and no --out, so the part of the folder's name after the seed has
// to tell them apart, or the second run would meet an existing folder.
TEST_F(ProgramTest, WithoutOutANewFolderPerRun) {
  SimRun a = runSim(play({"--seed", "3", "--no-replay", "--quiet"}), scratch());
  SimRun b = runSim(play({"--seed", "3", "--no-replay", "--quiet"}), scratch());
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  std::vector<std::string> runs = entries(scratch() / "runs");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].rfind("match-seed3-", 0), 0u) << runs[0];
  EXPECT_TRUE(fs::exists(scratch() / "runs" / runs[1] / "report.json"));
}

TEST_F(ProgramTest, BadInputFailsClearlyAndLeavesNothingBehind) {
  fs::create_directories(scratch() / "previous");
  // This report has known content, so the last check can tell that a refused run did not touch it.
  std::ofstream(scratch() / "previous" / "report.json") << "{\"kept\": true}";
  std::ofstream(scratch() / "a-file") << "x";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Exit code 2 is for a mistake in the command line itself, 1 for a failure met while preparing
  // the run. "a-file" serves twice, as a parent that cannot hold a folder and as a recording that
  // exists already. The last case has a valid folder and file name but a library that cannot
  // record, so neither "stub" nor "new.rec" may remain.
  const Case cases[] = {
    {play({"--players", "0"}), 2, "--players must be 1 to 11"},
    {play({"--fps", "-5"}), 2, "--fps must be 1 to 240"},
    {{"play", "--library", sim::pathText(scratch() / "missing.so")}, 1, "missing.so: no such file"},
    {{"play", "--library", kStubPartial, "--out", "partial"}, 1, "does not export pitchcraftInit"},
    {play({"--out", "previous"}), 1, "exists already; a previous run is never overwritten"},
    {play({"--out", "a-file/run"}), 1, "cannot create the output folder"},
#if !defined(_WIN32)
    {play({"--out", "/proc/pitchcraft-sim-test"}), 1, "cannot create the output folder"},
#endif
    {play({"--record", "a-file"}), 1, "a-file exists already; a recording is never overwritten"},
    {play({"--record", "new.rec", "--out", "stub"}), 1, "does not export pitchcraftRecordInputs, which --record needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    SimRun r = runSim(c.args, scratch());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // Checked once after all cases, so it shows that something was left behind but not which case
  // did it.
  EXPECT_EQ(entries(scratch()), (std::vector<std::string>{"a-file", "previous"}));
  EXPECT_EQ(readFile(scratch() / "previous" / "report.json"), "{\"kept\": true}");
}
