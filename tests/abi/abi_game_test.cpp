// The shipped DLL in a program that stands in for the game: the load menu, read by the DLL's
// real probe at the game's fixed addresses.
#include <windows.h>

#include "abi_fixture.h"

using namespace host;

namespace {

constexpr uintptr_t kMenuActive = 0xB7CB49;
constexpr uintptr_t kMenuPage = 0xBA68A5;

// The two bytes lie in the game's executable image, mapped at 0x400000. This program's image
// sits there too, and this zero-filled data stretches it over both addresses. (Allocating the
// pages instead does not work under wine: a heap of the system's covers them from the start.)
alignas(4096) __attribute__((used)) uint8_t gameImage[0xA00000];

volatile uint8_t* inImage(uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(gameImage);
  if (address < base || address - base >= sizeof gameImage) return nullptr;
  return gameImage + (address - base);
}

}  // namespace

TEST_F(AbiTest, TheLoadMenuCancelsTheWorkerWhileTheScriptWaits) {
  volatile uint8_t* menuActive = inImage(kMenuActive);
  volatile uint8_t* menuPage = inImage(kMenuPage);
  if (!menuActive || !menuPage) GTEST_SKIP() << "this program's image does not cover 0xB7CB49 and 0xBA68A5";

  ASSERT_NO_FATAL_FAILURE(startWorker());
  const auto thread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(word(kHThread).load()));
  *menuActive = 1;
  *menuPage = 9;
  word(kMutex).store(1);  // the script waits for a step
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0) << logFile();
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(word(kMutex).load(), 0) << "the waiting script is released";
  EXPECT_EQ(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(word(kHThread).load())), thread);
  std::string log = logFile();
  size_t cancel = log.find(": Loadmenu is open. Cancel game.\r\n\r\n");
  ASSERT_NE(cancel, std::string::npos) << log;
  size_t next = log.find("\r\n\r\n", cancel) + 4;
  EXPECT_EQ(log.compare(log.find(": ", next), 30, ": pitchcraftEndThread called\r\n"), 0) << log;
  EXPECT_EQ(log.find("CloseHandle", cancel), std::string::npos) << "nothing else of the call ran\n" << log;

  *menuActive = 0;
  EXPECT_EQ(pitchcraftEndThread(), 0);
  EXPECT_TRUE(logHas(": CloseHandle(hThread) successful.\r\n")) << logFile();
  EXPECT_EQ(word(kHThread).load(), 0);
}
