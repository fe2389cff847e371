// Stands in for the host game's memory that the load-menu probe reads.
//
// On Windows the two bytes lie inside the game's executable image, which is mapped at
// 0x400000. The test program does the same: it carries a zero-filled stand-in for that image
// in its own data, which the linker places over both addresses, and the library's real probe
// reads the bytes there. (Allocating the pages instead does not work under wine: a heap of the
// system's already covers them when a program starts.) Elsewhere the test answers through the
// probe seam of the platform layer.
#pragma once

#include <cstdint>

class GameMemory {
public:
  GameMemory();
  ~GameMemory();
  GameMemory(const GameMemory&) = delete;
  GameMemory& operator=(const GameMemory&) = delete;

  // False when the stand-in does not cover the addresses in this build (Windows): skip.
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
};
