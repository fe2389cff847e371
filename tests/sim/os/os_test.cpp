// The system's services as the simulator uses them: arguments that reach a child process
// exactly, its current folder and exit code, its output files free once it has ended,
// stopping it, and a rename that never replaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#if defined(_WIN32)
#include <share.h>
#else
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#endif

#include "sim_support.h"

using namespace simtest;
using sim::pathFromText;

class OsTest : public ScratchTest {};

TEST_F(OsTest, ArgumentsAndTheCurrentFolderReachTheChildExactly) {
  // What a command line can misparse: empty and spaced arguments, quotes, backslashes before
  // quotes and at the end, and letters outside any ANSI code page.
  const std::vector<std::string> args = {"",
                                         "plain",
                                         "two words",
                                         "tab\tand\nnewline",
                                         "quote\"inside",
                                         "\"",
                                         "\\",
                                         "trailing\\",
                                         "space and trailing\\",
                                         "a\\\\\"b",
                                         "C:\\Program Files (x86)\\Jos\u00e9\\",
                                         "\\\\server\\share\\",
                                         "\u65e5\u672c\u8a9e \u2713 \U0001F600",
                                         "--out=x y"};
  const fs::path cwd = scratch() / pathFromText("current Jos\u00e9 \u00fc");
  fs::create_directories(cwd);
  SimRun r = runProgram(kEchoArgs, args, cwd);
  EXPECT_EQ(r.exitCode, 7) << r.err;
  Json j = Json::parse(r.out);
  EXPECT_EQ(j["args"].get<std::vector<std::string>>(), args);
  EXPECT_TRUE(fs::equivalent(pathFromText(j["cwd"].get<std::string>()), cwd)) << j["cwd"];
}

TEST_F(OsTest, AnEndedChildsOutputFilesAreClosed) {
  // Under wine a console host that outlived the child once held them open: a removal was put
  // off, and the next run's file of the same name went with it.
  const fs::path out = scratch() / "out", err = scratch() / "err";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    std::string error;
    auto child = sim::os::ChildProcess::start({pathFromText(kEchoArgs), {std::to_string(i)}, {}, out, err}, error);
    ASSERT_NE(child, nullptr) << error;
    EXPECT_EQ(child->wait().exitCode, 7);
#if defined(_WIN32)
    std::FILE* alone = _wfsopen(out.c_str(), L"rb", _SH_DENYRW);
    EXPECT_NE(alone, nullptr) << "another process still has it open";
    if (alone) std::fclose(alone);
#endif
    EXPECT_NE(readFile(out).find("[\"" + std::to_string(i) + "\"]"), std::string::npos);
    fs::remove(out);
    fs::remove(err);
    EXPECT_TRUE(fs::is_empty(scratch()));
  }
}

TEST_F(OsTest, AChildThatCannotStartOrIsStopped) {
  std::string error;
  EXPECT_EQ(sim::os::ChildProcess::start({scratch() / "absent", {}, {}, {}, {}}, error), nullptr);
  EXPECT_FALSE(error.empty());

  auto child = sim::os::ChildProcess::start({pathFromText(kEchoArgs), {"--sleep"}, {}, {}, {}}, error);
  ASSERT_NE(child, nullptr) << error;
  EXPECT_FALSE(child->poll().has_value()) << "it sleeps for a minute";
  child->kill();
  sim::os::ProcessEnd end = child->wait();
  EXPECT_FALSE(end.exited && end.exitCode == 0) << end.how;
  EXPECT_TRUE(child->poll().has_value());
}

#if !defined(_WIN32)
// A child's own processes are in its process group, and end with it.
TEST_F(OsTest, AStoppedChildTakesItsOwnProcessesWithIt) {
  std::string error;
  const fs::path out = scratch() / "out";
  auto child = sim::os::ChildProcess::start({pathFromText(kEchoArgs), {"--sleep-with-child"}, {}, out, {}}, error);
  ASSERT_NE(child, nullptr) << error;
  pid_t own = 0;
  for (int i = 0; i < 1000 && own == 0; ++i) {
    own = static_cast<pid_t>(std::atoi(readFile(out).c_str()));
    if (own == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(own, 0) << "the child did not say which process it started";
  child->kill();
  child->wait();
  // Gone, or a zombie that nobody has reaped yet; its minute of sleep is far from over.
  auto alive = [own] {
    const std::string stat = readFile("/proc/" + std::to_string(own) + "/stat");
    const size_t state = stat.rfind(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
  };
  for (int i = 0; i < 500 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(alive()) << "process " << own << " outlived the child that started it";
  if (alive()) ::kill(own, SIGKILL);
}
#endif

TEST_F(OsTest, ARenameNeverReplacesAFolder) {
  const fs::path from = scratch() / pathFromText("run \u00e4"), busy = scratch() / "busy", to = scratch() / "to";
  fs::create_directories(from);
  std::ofstream(from / "report.json") << "{}";
  fs::create_directories(busy);  // empty: a plain rename would replace it
  std::string error;
  EXPECT_FALSE(sim::os::renameFolderNoReplace(from, busy, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::exists(from / "report.json"));
  EXPECT_TRUE(fs::is_empty(busy));
  EXPECT_TRUE(sim::os::renameFolderNoReplace(from, to, error)) << error;
  EXPECT_TRUE(fs::exists(to / "report.json"));
  EXPECT_FALSE(fs::exists(from));
}
