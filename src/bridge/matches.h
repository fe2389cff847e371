// Many matches in one process. A Match is the whole state of one match: its record, its random
// generator, its log and its recorder. Each is stepped exactly as the library's one shared match
// (the record at getGameAdr(), driven by the exports) would be, and matches on different threads
// share nothing, so a process may step thousands of them at once. These are C++ functions for
// in-process hosts (the vector environment, tests, tools); the DLL's exports are unchanged.
#pragma once

#include <cstdint>

class Game;
struct Match;

// A new match: its record zero as at load, the log settings at their defaults, its log entries
// discarded (no file), no recording. nullptr when memory is short.
Match* matchCreate() noexcept;
void matchDestroy(Match* match) noexcept;

// The match's record: the same 1072-byte layout as the one at getGameAdr().
Game& matchRecord(Match& match) noexcept;

// As pitchcraftInit, pitchcraftUpdate, pitchcraftSeedRandom and pitchcraftSetRandomState, on this
// match alone.
void matchInit(Match& match, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
               float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
               float fieldHalfWidth) noexcept;
int32_t matchUpdate(Match& match) noexcept;
void matchSeedRandom(Match& match, int32_t seed) noexcept;
void matchSetRandomState(Match& match, int32_t state) noexcept;
