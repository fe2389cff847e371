// The watcher of child processes that batch and rerun share: batch gives every match the same
// time-out and rerun its one child none, so neither shows a child's time-out kept to that child
// while others end beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "sim/run/child_watcher.h"
#include "sim_support.h"

using namespace simtest;
using sim::pathFromText;

namespace {

TEST(ChildWatcherTest, EachEndIsHandedOnOnceWithItsOwnIdAndTimeOut) {
  sim::ChildWatcher children;
  std::string error;
  const fs::path program = pathFromText(kEchoArgs);
  // 3 sleeps a minute with no time-out, 4 sleeps past its second, 5 exits at once.
  ASSERT_TRUE(children.start(3, {program, {"--sleep"}, {}, {}, {}}, std::nullopt, error)) << error;
  ASSERT_TRUE(children.start(4, {program, {"--sleep"}, {}, {}, {}}, std::chrono::seconds(1), error)) << error;
  ASSERT_TRUE(children.start(5, {program, {"exit"}, {}, {}, {}}, std::nullopt, error)) << error;

  std::map<int, sim::ChildEnd> ended;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ended.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
    children.watch([&ended](const sim::ChildEnd& e) { EXPECT_TRUE(ended.emplace(e.id, e).second) << e.id; });
  }
  ASSERT_EQ(ended.size(), 2u);
  ASSERT_TRUE(ended.count(4) && ended.count(5));
  EXPECT_TRUE(ended[4].timedOut);
  EXPECT_FALSE(ended[5].timedOut);
  EXPECT_TRUE(ended[5].end.exited && ended[5].end.exitCode == 7) << ended[5].end.how;

  EXPECT_EQ(children.running(), 1u) << "the child without a time-out runs on";
  EXPECT_EQ(children.stopAll(), std::vector<int>{3});
  EXPECT_EQ(children.running(), 0u);
}

}  // namespace
