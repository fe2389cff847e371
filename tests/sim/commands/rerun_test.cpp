// pitchcraft-sim rerun with the real library: a recorded match re-runs step for step, whether
// it was recorded from the start or in the middle, seeded or by the clock, through direct calls
// or the worker; a library with one behaviour changed is caught at the first step it departs;
// damaged, cut-off and foreign files get their clear errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include "host/driver.h"
#include "host/record_view.h"
#include "sim/commands/rerun.h"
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
  auto startRecording = [&] { EXPECT_EQ(api.pitchcraftRecordInputs(api.context, recording.string().c_str()), 0); };
  if (before == 0) startRecording();  // before the set-up, as a game script records
  driver.start();
  for (int64_t i = 0; i < before + recorded && !driver.finished(); ++i) {
    if (i == before && before > 0) startRecording();
    driver.playFrame();
  }
  EXPECT_EQ(api.pitchcraftRecordInputs(api.context, nullptr), 0);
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

// A host may write any clock: one that jumps from the largest value to the smallest and back
// re-runs, its report and replay made, with no arithmetic out of range (the sanitizers' builds
// run this too).
TEST_F(RerunTest, ARecordingOfAWildClockReRuns) {
  {
    sim::DirectoryScope in(scratch());
    sim::Library lib(PITCHCRAFT_LIBRARY);
    pitchhost::EngineApi api = lib.exports(pitchhost::DriveMode::Direct);
    ASSERT_EQ(api.pitchcraftRecordInputs(api.context, "wild.rec"), 0);
    api.pitchcraftInit(api.context, 3, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
    auto* timer = static_cast<int32_t*>(api.getGameAdr(api.context)) + 44 / 4;
    for (const int32_t t : {0, INT32_MAX, INT32_MIN, INT32_MAX - 1, 5, INT32_MIN + 1, INT32_MAX}) {
      *timer = t;
      api.pitchcraftUpdate(api.context);
    }
    ASSERT_EQ(api.pitchcraftRecordInputs(api.context, nullptr), 0);
  }
  SimRun r = runSim(rerun("wild.rec", "rerun"), scratch());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("7 steps, all matched"), std::string::npos) << r.out;
}

// A host that puts the ball 1e17 high for a few frames: every step matches, and the replay page,
// which cannot hold that height exactly, says so in a note without changing the verdict.
TEST_F(RerunTest, AReplayValueThePageCannotHoldIsANoteNotAFailure) {
  {
    sim::DirectoryScope in(scratch());
    sim::Library lib(PITCHCRAFT_LIBRARY);
    pitchhost::EngineApi api = lib.exports(pitchhost::DriveMode::Direct);
    ASSERT_EQ(api.pitchcraftRecordInputs(api.context, "high.rec"), 0);
    api.pitchcraftSeedRandom(api.context, 4);
    api.pitchcraftInit(api.context, 3, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 40.0f, 25.0f);
    auto* record = static_cast<uint8_t*>(api.getGameAdr(api.context));
    for (int i = 0; i < 60; ++i) {
      int32_t timer = 33 * i;
      std::memcpy(record + pitchhost::rec::timer.offset, &timer, 4);
      if (i >= 20 && i < 25) {
        const float high = 1e17f;
        std::memcpy(record + pitchhost::rec::ballZ.offset, &high, 4);
      }
      api.pitchcraftUpdate(api.context);
    }
    ASSERT_EQ(api.pitchcraftRecordInputs(api.context, nullptr), 0);
  }
  SimRun r = runSim(rerun("high.rec", "rerun"), scratch());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("60 steps, all matched"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Note: the replay page shows "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cannot hold exactly as the nearest it can hold"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(scratch() / "rerun" / "replay.html"));
  EXPECT_FALSE(fs::exists(scratch() / ".rerun.incomplete"));
  EXPECT_NE(readFile(scratch() / "rerun" / "report.json").find("cannot hold exactly"), std::string::npos);
}

// A replay of a span of the match: every step is re-run and compared, the replay holds the
// frames of that span of match time only.
TEST_F(RerunTest, TheReplayMayHoldASpanOfTheMatch) {
  SimRun played = runSim(playRecorded("span.rec", "play", {"--max-minutes", "1"}), scratch());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  std::vector<std::string> args = rerun("span.rec", "rerun");
  args.insert(args.end(), {"--replay-minutes", "0.25-0.5"});
  SimRun r = runSim(args, scratch());
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" steps, all matched"), std::string::npos) << r.out;
  std::istringstream lines(readFile(scratch() / "rerun" / "replay.jsonl"));
  std::string line;
  std::getline(lines, line);  // the header
  int frames = 0;
  while (std::getline(lines, line)) {
    const int64_t t = Json::parse(line)["t"].get<int64_t>();
    EXPECT_GE(t, 15000);
    EXPECT_LT(t, 30000);
    ++frames;
  }
  EXPECT_GT(frames, 400);  // 15 s at 30 frames a second
  EXPECT_TRUE(fs::exists(scratch() / "rerun" / "replay.html"));

  for (const char* wrong : {"3", "0.5-0.25", "a-1"}) {
    std::vector<std::string> bad = rerun("span.rec", std::string("bad-") + wrong);
    bad.insert(bad.end(), {"--replay-minutes", wrong});
    EXPECT_EQ(runSim(bad, scratch()).exitCode, 2) << wrong;
  }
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

namespace {

// The library as an engine that departs from the recording in exactly one step: after step
// kDepartingStep it leaves one word of the record off by one bit, and puts it back before the
// next step, so that the library itself never sees the change.
constexpr int32_t kDepartingStep = 10;
pitchhost::EngineApi realEngine;
uint32_t departingWord = 0;
int32_t stepsTaken = 0;

int32_t departingUpdate(void* context) {
  auto* words = static_cast<uint32_t*>(realEngine.getGameAdr(context));
  if (stepsTaken == kDepartingStep) words[departingWord] -= 1;
  const int32_t code = realEngine.pitchcraftUpdate(context);
  if (++stepsTaken == kDepartingStep) words[departingWord] += 1;
  return code;
}

}  // namespace

// A step that departs is named with the field it departs in, whichever part of the record holds
// it, and counted when it is the only one; a file that departs and is damaged too is reported as
// damaged (the more telling status), with the departure said all the same.
TEST_F(RerunTest, AStepThatDepartsIsNamedByItsFieldAndADamagedFileOutranksIt) {
  ASSERT_EQ(recordInProcess(scratch(), scratch() / "m.rec", 5, 0, 60).recordedFrames, 60);
  const std::string good = readFile(scratch() / "m.rec");
  const size_t block1 = 1120 + 32 * 2192, block2 = block1 + 24 + u32At(good, block1 + 12);
  const size_t block3 = block2 + 24 + u32At(good, block2 + 12);
  std::string damaged = good;
  damaged[block3 + 24 + 3] ^= 0x10;  // the payload of the block after step 32

  struct Case {
    uint32_t offset;  // of the word that departs
    const char* name;
    bool damaged;
    int status;
  };
  const Case cases[] = {
      {60, "kickY", false, sim::kRerunDeparted},
      {56, "kickX", false, sim::kRerunDeparted},
      {176, "offsideRule", false, sim::kRerunDeparted},  // a byte and its padding
      {224 + 416 + 12 + 2 * 36 + 4, "team[1].players[2].x", false, sim::kRerunDeparted},
      {224 + 12 + 10 * 36 + 32, "team[0].players[10].rotateToTarget", false, sim::kRerunDeparted},
      {224 + 416 + 412, "team[1].teamIdx", false, sim::kRerunDeparted},
      {1056, "stepCounter", false, sim::kRerunDeparted},
      {60, "kickY", true, sim::kRerunDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.damaged ? ", damaged" : ""));
    const fs::path dir = scratch() / (std::string(c.name) + (c.damaged ? "-damaged" : ""));
    fs::create_directories(dir);
    sim::DirectoryScope in(dir);
    sim::Library lib(PITCHCRAFT_LIBRARY);
    realEngine = lib.exports(pitchhost::DriveMode::Direct);
    pitchhost::EngineApi api = realEngine;
    api.pitchcraftUpdate = departingUpdate;
    departingWord = c.offset / 4;
    stepsTaken = 0;
    const std::string& bytes = c.damaged ? damaged : good;
    std::ostringstream out;
    EXPECT_EQ(sim::rerunInProcess(std::vector<uint8_t>(bytes.begin(), bytes.end()), api, out), c.status) << out.str();
    const std::string steps = c.damaged ? "32" : "60";
    const std::string text = out.str();
    const std::string departs =
        "step " + std::to_string(kDepartingStep) + " of " + steps + " departs from the recording (";
    EXPECT_NE(text.find(departs), std::string::npos) << text;
    // The one line of the step's differences, then the count.
    const size_t lines = text.find("):\n", text.find(departs));
    ASSERT_NE(lines, std::string::npos) << text;
    const std::string rest = text.substr(lines + 3);
    EXPECT_EQ(rest.rfind(std::string("  ") + c.name + ": recorded ", 0), 0u) << text;
    EXPECT_EQ(rest.find('\n' + ("1 of the " + steps + " steps departed\n")), rest.find('\n')) << text;
    if (c.damaged) {
      EXPECT_NE(text.find("block 3 (after step 32) at byte " + std::to_string(block3) + " is damaged: its payload"),
                std::string::npos)
          << text;
    }
  }
}

// Every kind of damage to a file of version 2 gets its exit status and a message that names the
// byte; a file of version 1 re-runs as it did and says that it lacks the heads' checksums.
TEST_F(RerunTest, DamagedCutShortAndForeignFilesGetTheirStatusAndMessage) {
  SimRun played = runSim(playRecorded("good.rec", "play", {"--players", "3", "--max-minutes", "0.1"}), scratch());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const std::string good = readFile(scratch() / "good.rec");
  const std::string steps = std::to_string(readJson(scratch() / "play" / "report.json")["result"]["frames"].get<int>());
  // The header (1120 bytes), the tail (32 slots of 2192 bytes), blocks of 16 steps, the end mark.
  const size_t block1 = 1120 + 32 * 2192, block2 = block1 + 24 + u32At(good, block1 + 12);
  const size_t block3 = block2 + 24 + u32At(good, block2 + 12);
  ASSERT_EQ(u32At(good, block2 + 4), 16u) << "the second block follows step 16";
  auto flipped = [&good](size_t at) {
    std::string bytes = good;
    bytes[at] ^= 0x10;
    return bytes;
  };
  std::string newer = good;
  newer[8] = 4;
  const std::string b2 = std::to_string(block2), b3 = std::to_string(block3);

  struct Case {
    const char* name;
    std::string bytes;
    int exitCode;
    std::string out;  // "" for none
    std::string err;
  };
  const Case cases[] = {
      {"complete.rec", good, 0, steps + " steps, all matched", ""},
      {"golden.rec", readFile(PITCHCRAFT_GOLDEN_RECORDING), 0, "(format 1, whose blocks' heads carry no checksum)", ""},
      {"header.rec", flipped(500), 2, "",
       "the header of header.rec is damaged: bytes 0 to 1115 fail the checksum at byte 1116"},
      {"block-head.rec", flipped(block2 + 8), 2, "16 steps, all matched",
       "block 2 (after step 16) at byte " + b2 + " is damaged: its head fails its checksum"},
      {"payload.rec", flipped(block2 + 24 + 10), 2, "16 steps, all matched",
       "block 2 (after step 16) at byte " + b2 + " is damaged: its payload of " +
           std::to_string(u32At(good, block2 + 12)) + " bytes from byte " + std::to_string(block2 + 24) +
           " fails its checksum"},
      {"repeated-block.rec", good.substr(0, block3) + good.substr(block2, block3 - block2) + good.substr(block3), 2,
       "32 steps, all matched", "block 3 (after step 32) at byte " + b3 + " is damaged: it says it follows step 16"},
      {"inside-block.rec", good.substr(0, block2 + 30), 3,
       "Incomplete: the file stops inside block 2 (after step 16) at byte " + b2 +
           ", of 16 steps; its tail holds no later step\nThe last step it holds is step 16 (",
       ""},
      {"after-block.rec", good.substr(0, block3), 3,
       "Incomplete: the file stops after step 32 at byte " + b3 + " without the recording's end mark", ""},
      {"no-end-mark.rec", good.substr(0, good.size() - 24), 3,
       "Incomplete: the file stops after step " + steps + " at byte " + std::to_string(good.size() - 24), ""},
      {"tail.rec", flipped(1120 + 5000), 2, steps + " steps, all matched",
       "the file is damaged: its tail, empty in an ended recording, holds a byte at byte 6120"},
      {"after-end-mark.rec", good + "x", 2, steps + " steps, all matched",
       "the file is damaged: bytes follow its end mark, from byte " + std::to_string(good.size())},
      {"newer.rec", newer, 2, "", "is a recording of format version 4, newer than this program reads (version 3)"},
      {"short.rec", good.substr(0, 600), 2, "", "short.rec ends inside its header, at byte 600 of 1120"},
      // A disk full as the recording began: the header and some of the tail, no step.
      {"no-step.rec", good.substr(0, 61440), 5, "",
       "no-step.rec holds no step, so there is nothing to re-run: the file stops after step 0 at byte 61440"},
      {"header-and-tail.rec", good.substr(0, block1), 5, "", "header-and-tail.rec holds no step"},
      {"first-block.rec", flipped(block1 + 8), 2, "",
       "block 1 (after step 0) at byte " + std::to_string(block1) + " is damaged: its head fails its checksum"},
      {"text.rec", "this is a text file, not a recording\n", 2, "", "is not a Pitchcraft recording"},
      {"empty.rec", "", 2, "", "is not a Pitchcraft recording"},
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
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
  SimRun missing = runSim(rerun("absent.rec", "rerun-absent"), scratch());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read absent.rec"), std::string::npos) << missing.err;
  SimRun noLibrary = runSim(rerun("good.rec", "rerun-no-library", "no-such-library.so"), scratch());
  EXPECT_EQ(noLibrary.exitCode, 4) << noLibrary.err;
}

// FILE is any path: one that begins with / (on Windows, from the root of the current drive;
// under wine, where / begins a Unix path, play's interrupt test re-runs by one), or with - after
// --; a folder is named so, and a recording ended before its first step holds none. Neither of
// those makes a run folder.
TEST_F(RerunTest, AnyPathIsAFileAndAFolderOrARecordingWithoutStepsIsNamed) {
  SimRun played = runSim(playRecorded("good.rec", "play", {"--players", "3", "--max-minutes", "0.05"}), scratch());
  ASSERT_EQ(played.exitCode, 0) << played.err;
  fs::copy_file(scratch() / "good.rec", scratch() / "-odd.rec");
  const fs::path absolute = fs::absolute(scratch() / "good.rec");
  const std::string rooted = sim::pathText(fs::path((fs::path("/") / absolute.relative_path()).generic_u8string()));
  recordInProcess(scratch(), scratch() / "ended.rec", 5, 0, 0);  // started and ended before a step
  fs::create_directories(scratch() / "a folder.rec");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"rerun", rooted, "--library", kLibrary, "--out", "rooted"}, 0, " steps, all matched", ""},
      {{"rerun", "--library", kLibrary, "--out", "dashed", "--", "-odd.rec"}, 0, " steps, all matched", ""},
      {{"rerun", "--out", "after", "--library", kLibrary, "--", rooted}, 0, " steps, all matched", ""},
      {{"rerun", "a folder.rec", "--library", kLibrary, "--out", "folder"},
       2,
       "",
       "a folder.rec is a folder, not a recording"},
      {{"rerun", "ended.rec", "--library", kLibrary, "--out", "ended"},
       5,
       "",
       "ended.rec holds no step, so there is nothing to re-run: the recording was ended after 0 steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    SimRun r = runSim(c.args, scratch());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.out.empty()) {
      EXPECT_TRUE(r.out.empty()) << r.out;
      EXPECT_FALSE(fs::exists(scratch() / c.args[c.args.size() - 1])) << "no run folder";
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    }
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

#if defined(PITCHCRAFT_CRASHING)
// A library that crashes in a step: the recording keeps every step up to and including that
// one, and a re-run names it, with this library as a crash reproduced, with the real one as a
// step that ran.
TEST_F(RerunTest, ALibraryThatCrashesInAStepLeavesThatStepAndRerunNamesIt) {
  SimRun played = runSim({"play", "--library", PITCHCRAFT_CRASHING, "--seed", "4", "--players", "3", "--record",
                          "crash.rec", "--out", "play", "--quiet", "--no-replay"},
                         scratch());
  EXPECT_NE(played.exitCode, 0) << "the library crashed";
  const std::string n = std::to_string(PITCHCRAFT_CRASH_STEP), before = std::to_string(PITCHCRAFT_CRASH_STEP - 1);
  const std::string died =
      " are from its tail, and step " + n + " began but did not end: the recording process died in it";

  SimRun real = runSim(rerun("crash.rec", "rerun-real"), scratch());
  EXPECT_EQ(real.exitCode, 3) << real.out << real.err;
  EXPECT_NE(real.out.find(before + " steps, all matched\nstep " + n +
                          ", in which the recording's process died, ran to its end in this library"),
            std::string::npos)
      << real.out;
  EXPECT_NE(real.out.find(died), std::string::npos) << real.out;
  EXPECT_NE(real.out.find("The last step it holds is step " + n + " ("), std::string::npos) << real.out;

  SimRun again = runSim(rerun("crash.rec", "rerun-crashing", PITCHCRAFT_CRASHING), scratch());
  EXPECT_EQ(again.exitCode, 3) << again.out << again.err;
  EXPECT_NE(again.out.find("step " + n + " of " + n + " crashed the library ("), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("The recording's process died in this step too: the crash is reproduced"), std::string::npos)
      << again.out;
  EXPECT_NE(again.err.find("the unfinished run is left in "), std::string::npos) << again.err;

  // A crash in a step that the recording holds whole departs from it.
  SimRun whole = runSim(playRecorded("whole.rec", "play-whole", {"--players", "3", "--max-minutes", "0.3"}), scratch());
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  SimRun departs = runSim(rerun("whole.rec", "rerun-whole", PITCHCRAFT_CRASHING), scratch());
  EXPECT_EQ(departs.exitCode, 1) << departs.out << departs.err;
  EXPECT_NE(departs.out.find("step " + n + " of "), std::string::npos) << departs.out;

  // A damaged slot of the tail.
  std::string bytes = readFile(scratch() / "crash.rec");
  const size_t slot = (PITCHCRAFT_CRASH_STEP - 3) % 32, at = 1120 + slot * 2192 + 48 + 100;
  bytes[at] ^= 1;
  write(scratch() / "slot.rec", bytes);
  SimRun damaged = runSim(rerun("slot.rec", "rerun-slot"), scratch());
  EXPECT_EQ(damaged.exitCode, 2) << damaged.out << damaged.err;
  EXPECT_NE(damaged.err.find("; slot " + std::to_string(slot) + " of its tail, at byte " +
                             std::to_string(1120 + slot * 2192) + ", is damaged: step " +
                             std::to_string(PITCHCRAFT_CRASH_STEP - 2) + " fails its check"),
            std::string::npos)
      << damaged.err;
}
#endif

#if !defined(_WIN32)
// A disk that fills while play records (a limit on the size of any file the process writes):
// play says the recording is incomplete and fails; a re-run runs every step the file holds.
TEST_F(RerunTest, ARecordingOntoADiskThatFillsIsReportedAndReRunsWhatItHolds) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;  // inherited by the child: a write past the limit fails instead
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit before = {};
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit limit = {100000, before.rlim_max};  // the header, the tail and a few blocks
  setrlimit(RLIMIT_FSIZE, &limit);
  SimRun played = runSim(playRecorded("full.rec", "play", {"--players", "3", "--max-minutes", "0.5"}), scratch());
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(played.exitCode, 1) << played.err;
  EXPECT_NE(played.err.find("full.rec is incomplete: a write failed"), std::string::npos) << played.err;
  EXPECT_TRUE(fs::exists(scratch() / "play" / "report.json")) << "the match was played to its end";

  SimRun r = runSim(rerun("full.rec", "rerun"), scratch());
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_NE(r.out.find(" steps, all matched\nIncomplete: the file stops "), std::string::npos) << r.out;
}
#endif
