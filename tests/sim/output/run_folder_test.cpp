// A run's folder while it is written: another run into it is told apart from one that a run
// which died left behind, and only the second kind is reported beside a new run.
#include <gtest/gtest.h>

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
