// A run's folder while it is written: another run into it is told apart from one that a run
// which died left behind, and only the second kind is reported beside a new run.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "sim_support.h"

using namespace simtest;

class RunFolderTest : public ScratchTest {};

TEST_F(RunFolderTest, AFolderBeingWrittenIsToldFromOneLeftBehind) {
  const fs::path busy = scratch() / sim::pathFromText("busy \u00e9"), left = scratch() / "left";
  auto running = std::make_unique<sim::RunFolder>(busy);
  fs::create_directories(sim::workPathFor(left));  // a run that died: nobody holds its lock
  std::ofstream(sim::workPathFor(left) / ".lock");
  fs::create_directories(sim::workPathFor(scratch() / "made"));  // made, not yet locked

  struct Case {
    fs::path target;
    std::string message;
  };
  const Case cases[] = {
      {busy, "is in use by another run"},
      {left, "was begun by an earlier run that did not finish (it failed or was stopped)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sim::pathText(c.target));
    try {
      sim::RunFolder again(c.target);
      ADD_FAILURE() << "a second run into the folder";
    } catch (const sim::RunError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(sim::unfinishedRunsIn(scratch()), std::vector<fs::path>{sim::workPathFor(left)})
      << "a run in progress, or one being made, is not one left behind";

  running->commit();
  EXPECT_FALSE(fs::exists(busy / ".lock")) << "a finished run holds only its files";
  running.reset();
  EXPECT_TRUE(fs::is_directory(busy));
}

#if !defined(_WIN32)
// The lock is the first file in a new run's folder: until it is held, the folder is empty, which
// another run takes for one being made rather than one left behind. A process that can open no
// more files shows the order: it fails at the lock, and leaves nothing.
TEST_F(RunFolderTest, TheLockComesBeforeAnyOtherFileInTheFolder) {
  const fs::path target = scratch() / "run";
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  const int next = open("/dev/null", O_RDONLY);  // the lowest free descriptor: from here on, none is left
  ASSERT_GE(next, 0);
  close(next);
  const rlimit none = {static_cast<rlim_t>(next), before.rlim_max};
  setrlimit(RLIMIT_NOFILE, &none);
  std::string message;
  try {
    sim::RunFolder folder(target);
  } catch (const sim::RunError& e) {
    message = e.what();
  }
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_NE(message.find("cannot lock the output folder"), std::string::npos) << message;
  EXPECT_TRUE(fs::is_empty(scratch()));
}
#endif

TEST_F(RunFolderTest, AFolderThatLooksLeftBehindOnlyForAMomentIsNotReported) {
  // A run that finishes unlocks its folder, then renames it; on Linux a new run creates its lock,
  // then takes it. Each moment happens here while the folders are looked at.
  const fs::path committing = scratch() / "committing", making = scratch() / "making", left = scratch() / "left";
  for (const fs::path& run : {committing, making, left}) {
    fs::create_directories(sim::workPathFor(run));
    std::ofstream(sim::workPathFor(run) / ".lock");
  }
  std::ofstream(sim::workPathFor(committing) / "report.json");
  std::unique_ptr<sim::os::FileLock> taken;
  int looks = 0;
  const auto found = sim::unfinishedRunsIn(scratch(), [&] {
    if (looks++ > 0) return;
    fs::rename(sim::workPathFor(committing), committing);
    std::string why;
    taken = sim::os::FileLock::take(sim::workPathFor(making) / ".lock", why);
    ASSERT_TRUE(taken) << why;
  });
  EXPECT_EQ(found, std::vector<fs::path>{sim::workPathFor(left)});
  EXPECT_EQ(looks, 5) << "a folder that still looks left behind is looked at again, a few times";
}

TEST_F(RunFolderTest, ANewRunsNamePassesOverFinishedFoldersAndWorkingOnes) {
  // The names of one second: a run begun in it and not finished yet holds the first in its working
  // folder, a finished one the second.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const fs::path first = sim::newRunPath(scratch(), "match");
    fs::create_directories(sim::workPathFor(first));
    const fs::path second = sim::newRunPath(scratch(), "match");
    fs::create_directories(second);
    const fs::path third = sim::newRunPath(scratch(), "match");
    if (third.filename().string().rfind(first.filename().string(), 0) != 0) continue;  // the clock turned a second
    EXPECT_EQ(second, fs::path(first.string() + "-2"));
    EXPECT_EQ(third, fs::path(first.string() + "-3"));
    return;
  }
  FAIL() << "the clock turned a second in every attempt";
}
