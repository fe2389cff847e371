/*
 * Drives the platform layer's threads from creation to close and, on Windows, checks the load-menu
 * probe against bytes the test sets itself. The thread tests hand recordingBody a pointer to a
 * local int; on the new thread it notes in three shared atomics that it ran, its id and whether it
 * is a helper, then returns the int as exit code. The held-thread test reads these notes from its
 * own thread, before the release and after the wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/game_memory.h"
#include "platform/platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

std::atomic<bool> bodyRan{false};
std::atomic<uint32_t> bodyThreadId{0};
std::atomic<bool> bodyOnHelper{false};

int32_t recordingBody(void* context) {
  bodyRan = true;
  bodyThreadId = platform::currentThreadId();
  bodyOnHelper = platform::onHelperThread();
  // The context is read only when the body runs, so the int behind it must live until the thread
  // has ended.
  return *static_cast<int32_t*>(context);
}

}  // namespace

// Both kinds of thread go through one life: held, released, waited for, closed. A helper says
// so on its own thread (the Windows loader's entry point asks), and its closer may be the
// loader's process detach, where it is ended from outside.
TEST(PlatformThreads, AHeldThreadRunsOnlyAfterItsRelease) {
  struct Case {
    platform::ThreadKind kind;
    bool insideLoader;
  };
  const Case cases[] = {{platform::ThreadKind::Worker, false},
                        {platform::ThreadKind::Helper, false},
                        {platform::ThreadKind::Helper, true}};
  for (const Case& c : cases) {
    const bool helper = c.kind == platform::ThreadKind::Helper;
    SCOPED_TRACE(std::string(helper ? "helper" : "worker") + (c.insideLoader ? ", closed inside the loader" : ""));
    // The case before left this true, which would fail the check made before the release.
    bodyRan = false;
    int32_t result = -7;
    platform::ThreadStart started = platform::createHeldThread(c.kind, recordingBody, &result);
    ASSERT_NE(started.handle, 0u) << "error " << started.error;
    EXPECT_NE(started.id, 0u);

    // Gives a thread that was not really held the time to run and show itself in bodyRan.
    platform::sleepMilliseconds(30);
    int32_t code = 0;
    EXPECT_FALSE(bodyRan);
    EXPECT_FALSE(platform::threadExitCode(started.handle, code));

    platform::releaseThread(started.handle);
    platform::waitForThread(started.handle);
    EXPECT_TRUE(bodyRan);
    EXPECT_EQ(bodyThreadId.load(), started.id);
    EXPECT_EQ(bodyOnHelper.load(), helper);
    // Asked on the test's own thread: the answer depends on the caller, not on a helper's handle
    // being open.
    EXPECT_FALSE(platform::onHelperThread());
    ASSERT_TRUE(platform::threadExitCode(started.handle, code));
    EXPECT_EQ(code, -7);
    // An ended thread no longer counts as running, although its handle is not closed yet.
    EXPECT_EQ(platform::threadsRunning(), 0);
    platform::waitForThread(started.handle);  // again: it has ended, so this returns at once
    EXPECT_TRUE(platform::closeThread(started.handle, c.insideLoader));
#if !defined(_WIN32)
    EXPECT_FALSE(platform::closeThread(started.handle)) << "released identifiers name no thread";
#endif
  }
}

#if defined(_WIN32)
// Windows keeps one helper: a second is refused while the first is held, and the first's close
// frees the place.
TEST(PlatformThreads, OneHelperAtATime) {
  int32_t result = 0;
  platform::ThreadStart first = platform::createHeldThread(platform::ThreadKind::Helper, recordingBody, &result);
  ASSERT_NE(first.handle, 0u) << "error " << first.error;
  const platform::ThreadStart second = platform::createHeldThread(platform::ThreadKind::Helper, recordingBody, &result);
  EXPECT_EQ(second.handle, 0u);
  EXPECT_EQ(second.error, static_cast<uint32_t>(ERROR_BUSY));
  platform::releaseThread(first.handle);
  EXPECT_TRUE(platform::closeThread(first.handle));
  platform::ThreadStart again = platform::createHeldThread(platform::ThreadKind::Helper, recordingBody, &result);
  ASSERT_NE(again.handle, 0u) << "error " << again.error;
  platform::releaseThread(again.handle);
  EXPECT_TRUE(platform::closeThread(again.handle));
}
#endif

#if defined(_WIN32)
TEST(PlatformLoadMenu, ReadsTheGameBytesOnlyWhereThePagesAreReadable) {
  GameMemory memory;
  if (!memory.available()) GTEST_SKIP() << "the stand-in of the game's image does not cover the game's addresses";
  struct Case {
    uint8_t menuActive, menuPage;
    bool open;
  };
  // A first byte of 255 opens the menu just as 1 does, while the page has to be 9: its neighbours
  // 8 and 10 do not count.
  const Case cases[] = {{0, 0, false}, {0, 9, false}, {1, 9, true}, {255, 9, true}, {1, 8, false}, {1, 10, false}};
  for (const Case& c : cases) {
    memory.set(c.menuActive, c.menuPage);
    EXPECT_EQ(platform::isLoadMenuOpen(), c.open) << int(c.menuActive) << "," << int(c.menuPage);
  }
  // The bytes now say open, so a false answer below comes from the protection alone.
  memory.openLoadMenu();
  // PAGE_GUARD is a modifier: without it the second protection would allow reading.
  for (unsigned long protection : {PAGE_NOACCESS, PAGE_READWRITE | PAGE_GUARD}) {
    memory.protect(protection);
    EXPECT_FALSE(platform::isLoadMenuOpen()) << "protection " << protection;
  }
  memory.protect(PAGE_READONLY);
  EXPECT_TRUE(platform::isLoadMenuOpen());
}
#endif
