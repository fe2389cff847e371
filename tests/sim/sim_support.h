// Helpers of the simulator's tests: a scratch folder per test, running pitchcraft-sim as a
// process, reading its reports, and asking whether the real library plays whole matches yet.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

// The replay that replay.html embeds (gzip-compressed columns in base64), as JSON.
Json embeddedReplay(const std::string& page);

// The report without what differs between runs of the same match: timings and paths.
inline Json deterministicPart(Json report) {
  report.erase("timing");
  report.erase("files");
  return report;
}

// Runs pitchcraft-sim with `args` in the folder `cwd`.
inline SimRun runSim(const std::vector<std::string>& args, const fs::path& cwd) {
  fs::path outFile = cwd / ".sim-stdout", errFile = cwd / ".sim-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {PITCHCRAFT_SIM_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  SimRun r;
  pid_t pid = -1;
  if (posix_spawn(&pid, PITCHCRAFT_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return r;
}

// The exports that a whole match needs and the library at `path` lacks, "" when it has all.
inline std::string missingMatchExports(const char* path) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) return "the library itself";
  std::string missing;
  for (const char* name :
       {"pitchcraftUpdate", "pitchcraftStartThread", "pitchcraftEndThread", "pitchcraftSeedRandom"}) {
    if (!dlsym(h, name)) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  dlclose(h);
  return missing;
}

// A fresh folder of the test's own, removed afterwards.
class ScratchTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch_ = fs::temp_directory_path() / (std::string("pitchcraft-sim-") + info->test_suite_name() + "-" +
                                            info->name() + "-" + std::to_string(getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  const fs::path& scratch() const { return scratch_; }

private:
  fs::path scratch_;
};

}  // namespace simtest
