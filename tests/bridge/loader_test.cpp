/*
 * Feeds loader reasons to platform::onLoaderEvent and checks what each leaves in the record's log
 * settings and in the log file. Process attach starts the log afresh, while the other reasons
 * tested append one entry each.
 */
#include "platform/loader.h"

#include <gtest/gtest.h>

#include "log/log.h"
#include "support/record_fixture.h"

class LoaderTest : public RecordTest {};

TEST_F(LoaderTest, EveryCallResetsTheLogSettings) {
  for (int reason : {0, 1, 2, 3, 7}) {
    game.logToConsole = 0;  // no echo into the test's output
    // None of the three levels starts at 3, so each must really be written.
    game.infoLevel = 1;
    game.warningLevel = 0;
    game.errorLevel = 2;
    platform::onLoaderEvent(reason);
    EXPECT_EQ(game.logToConsole, 0);
    EXPECT_EQ(game.infoLevel, 3) << reason;
    EXPECT_EQ(game.warningLevel, 3) << reason;
    EXPECT_EQ(game.errorLevel, 3) << reason;
  }
}

TEST_F(LoaderTest, ProcessAttachEmptiesTheLogAndWritesTheBanner) {
  // This entry must vanish, and the numbering must restart: the banner is 1 again.
  logInfo(game, 1, "from an earlier run");
  platform::onLoaderEvent(platform::ProcessAttach);
  EXPECT_EQ(logFile(),
            "1: Pitchcraft 1.0, the football engine for GTA San Andreas\r\n\r\n"
            "2: Pitchcraft.dll DLL_PROCESS_ATTACH\r\n\r\n\r\n");
}

TEST_F(LoaderTest, EachReasonHasItsEntry) {
  platform::onLoaderEvent(platform::ThreadAttach);
  platform::onLoaderEvent(platform::ThreadDetach);
  // A reason without a name of its own is logged by its number.
  platform::onLoaderEvent(7);
  platform::onLoaderEvent(platform::ProcessDetach);
  EXPECT_EQ(logEntries(),
            (std::vector<std::string>{"Pitchcraft.dll DLL_THREAD_ATTACH\n", "Pitchcraft.dll DLL_THREAD_DETACH\n",
                                      "Pitchcraft.dll main called. Reason:7", "Pitchcraft.dll DLL_PROCESS_DETACH\n"}));
}
