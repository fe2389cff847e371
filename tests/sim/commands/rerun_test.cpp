// pitchcraft-sim rerun with the real library: a recorded match re-runs step for step, whether
// it was recorded from the start or in the middle, seeded or by the clock, through direct calls
// or the worker; a library with one behaviour changed is caught at the first step it departs;
// damaged, cut-off and foreign files get their clear errors.
#include <gtest/gtest.h>

#include <cstring>

#include "host/driver.h"
#include "sim/library/library.h"
#include "sim/output/run_folder.h"
#include "sim_support.h"
#include "step_log.h"

using namespace simtest;

namespace {

// A short match of the real library, recorded by play.
std::vector<std::string> playRecorded(const std::string& recording, const std::string& out,
                                      std::vector<std::string> extra) {
  std::vector<std::string> a = {"play",  "--library", PITCHCRAFT_LIBRARY, "--seed",     "2024", "--record", recording,
                                "--out", out,         "--quiet",          "--no-replay"};
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

std::vector<std::string> rerun(const std::string& recording, const std::string& out,
                               const char* library = PITCHCRAFT_LIBRARY) {
  return {"rerun", recording, "--library", library, "--out", out};
}

struct Played {
  int64_t recordedFrames = 0;
  Json score;
};

// Plays in this process through the loaded library, 5 a side for 3 minutes at 10 frames a
// second: `before` frames, then up to `recorded` frames into `recording`.
Played recordInProcess(const fs::path& dir, const fs::path& recording, int32_t seed, int64_t before, int64_t recorded) {
  sim::DirectoryScope in(dir);  // the library's log goes there
  sim::Library lib(PITCHCRAFT_LIBRARY);
  pitchhost::EngineApi api = lib.exports(pitchhost::DriveMode::Direct);
  pitchhost::MatchSetup setup;
  setup.playersPerTeam = 5;
  setup.gameEndMode = 2;
  setup.fps = 10;
  setup.seed = seed;  // 0: the set-up seeds from the clock
  pitchhost::MatchDriver driver(api, setup);
  auto startRecording = [&] { EXPECT_EQ(api.pitchcraftRecordInputs(recording.string().c_str()), 0); };
  if (before == 0) startRecording();  // before the set-up, as a game script records
  driver.start();
  for (int64_t i = 0; i < before + recorded && !driver.finished(); ++i) {
    if (i == before && before > 0) startRecording();
    driver.playFrame();
  }
  EXPECT_EQ(api.pitchcraftRecordInputs(nullptr), 0);
  const pitchhost::StepOutputs& out = driver.lastFrame().out;
  return {driver.framesPlayed() - before, Json::array({out.goals[0], out.goals[1]})};
}

uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

}  // namespace

class RerunTest : public ScratchTest {};

TEST_F(RerunTest, APlayedMatchReRunsStepForStepInEitherMode) {
  for (const char* mode : {"direct", "worker"}) {
    SCOPED_TRACE(mode);
    const std::string name = std::string(mode) + ".rec";
    SimRun played = runSim(
        playRecorded(name, std::string("play-") + mode,
                     {"--mode", mode, "--players", "5", "--control-mode", "3", "--fps", "10", "--max-minutes", "0.5"}),
        scratch());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const Json report = readJson(scratch() / (std::string("play-") + mode) / "report.json");
    const int64_t frames = report["result"]["frames"].get<int64_t>();

    SimRun r = runSim(rerun(name, std::string("rerun-") + mode), scratch());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(std::to_string(frames) + " steps, all matched"), std::string::npos) << r.out;
    const fs::path dir = scratch() / (std::string("rerun-") + mode);
    for (const char* file : {"Pitchcraft.log", "report.json", "replay.jsonl", "replay.html"}) {
      EXPECT_TRUE(fs::exists(dir / file)) << file;
    }
    const Json again = readJson(dir / "report.json");
    for (const char* part : {"goals", "teams", "states", "transitions"}) EXPECT_EQ(again[part], report[part]) << part;
    EXPECT_EQ(again["result"]["score"], report["result"]["score"]);
    EXPECT_EQ(again["result"]["frames"], report["result"]["frames"]);

    const auto entries = stepLogEntries(scratch() / name, scratch() / (std::string("play-") + mode) / "Pitchcraft.log");
    EXPECT_FALSE(entries.empty());
    EXPECT_EQ(stepLogEntries(scratch() / name, dir / "Pitchcraft.log"), entries)
        << "the steps write the same log entries, numbers and all";
  }
}

TEST_F(RerunTest, AClockSeededMatchReRunsToTheSameResult) {
  const Played played = recordInProcess(scratch(), scratch() / "clock.rec", 0, 0, 100000);
  SimRun r = runSim(rerun("clock.rec", "rerun"), scratch());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::to_string(played.recordedFrames) + " steps, all matched"), std::string::npos) << r.out;
  const Json report = readJson(scratch() / "rerun" / "report.json");
  EXPECT_TRUE(report["result"]["finished"].get<bool>());
  EXPECT_EQ(report["result"]["score"], played.score);
}

TEST_F(RerunTest, ARecordingStartedInTheMiddleOfAMatchReRunsFromThere) {
  ASSERT_EQ(recordInProcess(scratch(), scratch() / "middle.rec", 77, 400, 300).recordedFrames, 300);
  SimRun r = runSim(rerun("middle.rec", "rerun"), scratch());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("300 steps, all matched"), std::string::npos) << r.out;
}

#if defined(PITCHCRAFT_CHANGED)
TEST_F(RerunTest, ALibraryWithOneBehaviourChangedIsCaughtWhereItDeparts) {
  // The changed library kicks the computer's passes a little harder.
  SimRun played = runSim(playRecorded("m.rec", "play", {"--max-minutes", "0.5"}), scratch());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  SimRun r = runSim(rerun("m.rec", "rerun", PITCHCRAFT_CHANGED), scratch());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(" departs from the recording"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  kickX: recorded "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("all matched"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(scratch() / "rerun" / "replay.html")) << "the re-run goes on to the end";
}
#endif

TEST_F(RerunTest, DamagedCutOffAndForeignFilesGetClearErrors) {
  SimRun played = runSim(playRecorded("good.rec", "play", {"--players", "3", "--max-minutes", "0.4"}), scratch());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const std::string good = readFile(scratch() / "good.rec");
  const std::string steps = std::to_string(readJson(scratch() / "play" / "report.json")["result"]["frames"].get<int>());
  // The header, then blocks of 256 steps (three of them here), then the end mark.
  const size_t block1 = 1108, block2 = block1 + 20 + u32At(good, block1 + 12);
  ASSERT_EQ(u32At(good, block2 + 4), 256u) << "the second block follows step 256";
  std::string flipped = good;
  flipped[block2 + 20 + 100] ^= 0x10;
  std::string newer = good;
  newer[8] = 2;
  std::string damagedHeader = good;
  damagedHeader[500] ^= 1;

  struct Case {
    const char* name;
    std::string bytes;
    int exitCode;
    std::string out;  // "" for none
    std::string err;
  };
  const Case cases[] = {
      {"inside-block.rec", good.substr(0, block2 + 300), 0, "256 steps, all matched",
       "Note: the file stops inside block 2 (after step 256) of 256 steps; 256 whole steps were read"},
      {"no-end-mark.rec", good.substr(0, good.size() - 20), 0, steps + " steps, all matched",
       "Note: the file stops after step " + steps + " without the recording's end mark"},
      {"flipped.rec", flipped, 1, "256 steps, all matched",
       "block 2 (after step 256) is damaged: it fails its checksum"},
      {"newer.rec", newer, 1, "", "is a recording of format version 2, newer than this program reads (version 1)"},
      {"header.rec", damagedHeader, 1, "", "is damaged (it fails its checksum)"},
      {"short.rec", good.substr(0, 600), 1, "", "ends inside its header"},
      {"text.rec", "this is a text file, not a recording\n", 1, "", "is not a Pitchcraft recording"},
      {"empty.rec", "", 1, "", "is not a Pitchcraft recording"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(scratch() / c.name, c.bytes);
    const std::string out = std::string("rerun-") + c.name;
    SimRun r = runSim(rerun(c.name, out), scratch());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.out.empty()) {
      EXPECT_TRUE(r.out.empty()) << r.out;
      EXPECT_FALSE(fs::exists(scratch() / out)) << "a file that cannot be read leaves no run folder";
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    EXPECT_NE((r.out + r.err).find(c.err), std::string::npos) << r.out << r.err;
  }
  SimRun missing = runSim(rerun("absent.rec", "rerun-absent"), scratch());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot read absent.rec"), std::string::npos) << missing.err;
}
