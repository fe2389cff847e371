// Stands in for the host game's memory that the load-menu probe reads. On Windows it commits
// the game's pages at their fixed addresses in the test's own process (they are normally free
// in a small 32-bit program) and writes the two bytes there, so the library's real probe reads
// them. Elsewhere it answers through the probe seam of the platform layer.
#pragma once

#include <cstdint>

class GameMemory {
public:
  GameMemory();
  ~GameMemory();
  GameMemory(const GameMemory&) = delete;
  GameMemory& operator=(const GameMemory&) = delete;

  // False when the addresses are taken in this process (Windows): the test should skip.
  bool available() const { return available_; }
  // The byte at 0xB7CB49 (menu active) and the one at 0xBA68A5 (menu page; 9 = load menu).
  void set(uint8_t menuActive, uint8_t menuPage);
  void openLoadMenu() { set(1, 9); }

#if defined(_WIN32)
  // Changes the protection of both pages (a PAGE_... value).
  void protect(unsigned long protection);
#endif

private:
  bool available_ = false;
#if defined(_WIN32)
  void* regions_[2] = {nullptr, nullptr};
#endif
};
