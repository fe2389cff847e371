// Helpers of the simulator's tests: a scratch folder per test, running pitchcraft-sim as a
// process, reading its reports, and asking whether the real library plays whole matches yet.
// They run on Linux and, under wine, on Windows: processes and libraries go through sim/os/os.h.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/output_support.h"
#include "sim/library/library.h"
#include "sim/os/os.h"
#include "sim/output/run_folder.h"
#include "support/scratch_folder.h"

namespace simtest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct SimRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Json readJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

using hosttest::embeddedReplay;

// The report without what differs between runs of the same match: timings and paths.
inline Json deterministicPart(Json report) {
  report.erase("timing");
  report.erase("files");
  return report;
}

// A path given to the build as text, made absolute here: under wine a path without a drive
// means another drive in a child process whose current folder is elsewhere.
inline std::string absoluteText(const char* path) { return sim::pathText(fs::absolute(sim::pathFromText(path))); }
inline const std::string kSimProgram = absoluteText(PITCHCRAFT_SIM_PROGRAM);
inline const std::string kLibrary = absoluteText(PITCHCRAFT_LIBRARY);
inline const std::string kStub = absoluteText(PITCHCRAFT_STUB);
inline const std::string kStubPartial = absoluteText(PITCHCRAFT_STUB_PARTIAL);
inline const std::string kEchoArgs = absoluteText(PITCHCRAFT_ECHO_ARGS);

// Runs `program` with `args` in the folder `cwd`, its output collected.
inline SimRun runProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd) {
  sim::os::ProcessLaunch launch{sim::pathFromText(program), args, cwd, cwd / ".sim-stdout", cwd / ".sim-stderr"};
  SimRun r;
  std::string error;
  if (auto child = sim::os::ChildProcess::start(launch, error)) {
    sim::os::ProcessEnd end = child->wait();
    r.exitCode = end.exited ? end.exitCode : 128;
  } else {
    r.err = "cannot start " + program + ": " + error;
    return r;
  }
  r.out = readFile(launch.stdoutFile);
  r.err = readFile(launch.stderrFile);
  fs::remove(launch.stdoutFile);
  fs::remove(launch.stderrFile);
  return r;
}

// Runs pitchcraft-sim with `args` in the folder `cwd`.
inline SimRun runSim(const std::vector<std::string>& args, const fs::path& cwd) {
  return runProgram(kSimProgram, args, cwd);
}

// A fresh folder of the test's own, removed afterwards.
class ScratchTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = testscratch::makeFolder(std::string("sim-") + info->test_suite_name() + "-" + info->name());
  }
  void TearDown() override { sim::removeTree(scratch_); }
  const fs::path& scratch() const { return scratch_; }

private:
  fs::path scratch_;
};

}  // namespace simtest
