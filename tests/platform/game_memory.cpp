#include "platform/game_memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <atomic>

#include "platform/platform.h"
#endif

namespace {
constexpr uintptr_t kMenuActive = 0xB7CB49;
constexpr uintptr_t kMenuPage = 0xBA68A5;
}  // namespace

#if defined(_WIN32)

GameMemory::GameMemory() {
  const uintptr_t addresses[2] = {kMenuActive, kMenuPage};
  for (int i = 0; i < 2; ++i) {
    regions_[i] = VirtualAlloc(reinterpret_cast<void*>(addresses[i]), 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!regions_[i]) return;
  }
  available_ = true;
  set(0, 0);
}

GameMemory::~GameMemory() {
  for (void* region : regions_) {
    if (region) VirtualFree(region, 0, MEM_RELEASE);
  }
}

void GameMemory::set(uint8_t menuActive, uint8_t menuPage) {
  *reinterpret_cast<volatile uint8_t*>(kMenuActive) = menuActive;
  *reinterpret_cast<volatile uint8_t*>(kMenuPage) = menuPage;
}

void GameMemory::protect(unsigned long protection) {
  DWORD previous;
  VirtualProtect(reinterpret_cast<void*>(kMenuActive), 1, protection, &previous);
  VirtualProtect(reinterpret_cast<void*>(kMenuPage), 1, protection, &previous);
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
