/*
 * Lets a test set the two menu bytes that decide whether the load menu counts as open. On Windows
 * they are written at fixed addresses inside a large array of the test program, and the object is
 * unavailable if the array does not cover them. Elsewhere two atomics hold them, and a probe
 * installed for the object's lifetime reads them.
 */
#include "platform/game_memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <atomic>

#include "platform/platform.h"
#endif

#if defined(_WIN32)

namespace {

constexpr uintptr_t kMenuActive = 0xB7CB49;
constexpr uintptr_t kMenuPage = 0xBA68A5;

// Zero-filled data of the program's image, as large as the game's image up to the addresses.
alignas(4096) __attribute__((used)) uint8_t gameImage[0xA00000];

uint8_t* inImage(uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(gameImage);
  // Tested first: the subtraction is unsigned and would wrap below the array.
  if (address < base || address - base >= sizeof gameImage) return nullptr;
  return gameImage + (address - base);
}

}  // namespace

GameMemory::GameMemory() : available_(inImage(kMenuActive) && inImage(kMenuPage)) {
  if (available_) set(0, 0);
}

GameMemory::~GameMemory() {
  if (!available_) return;
  // A test may have left the pages unwritable, and the writes below would then fault.
  protect(PAGE_READWRITE);
  set(0, 0);
}

void GameMemory::set(uint8_t menuActive, uint8_t menuPage) {
  *static_cast<volatile uint8_t*>(inImage(kMenuActive)) = menuActive;
  *static_cast<volatile uint8_t*>(inImage(kMenuPage)) = menuPage;
}

void GameMemory::protect(unsigned long protection) {
  DWORD previous;
  VirtualProtect(inImage(kMenuActive), 1, protection, &previous);
  VirtualProtect(inImage(kMenuPage), 1, protection, &previous);
}

#else

namespace {
std::atomic<uint8_t> menuActive{0};
std::atomic<uint8_t> menuPage{0};
bool probe() { return menuActive.load() != 0 && menuPage.load() == 9; }
}  // namespace

GameMemory::GameMemory() : available_(true) {
  set(0, 0);
  platform::setLoadMenuProbe(probe);
}

GameMemory::~GameMemory() { platform::setLoadMenuProbe(nullptr); }

void GameMemory::set(uint8_t active, uint8_t page) {
  menuActive.store(active);
  menuPage.store(page);
}

#endif
