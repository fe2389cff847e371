// Many matches in one process. A Match is the whole state of one match: its record, its random
// generator, its log and its recorder. Each is stepped exactly as the library's one shared match
// (the record at getGameAdr(), driven by the exports) would be, and matches on different threads
// share nothing, so a process may step thousands of them at once. These are C++ functions for
// in-process hosts (the vector environment, tests, tools); the DLL's exports are unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

class Game;
struct Match;

// A receiver of a match's log entries (record/match.h): each numbered line as the log file would
// hold it ("12: text\r\n"), one call per entry, on the thread that steps the match.
using LogSink = void (*)(void* context, const char* line, size_t length);

// A new match: its record zero as at load, the log settings at their defaults, its log entries
// discarded (no file), no recording. nullptr when memory is short. A match is stepped by one
// thread at a time; different matches may be stepped at once.
Match* matchCreate() noexcept;
void matchDestroy(Match* match) noexcept;

// The match's record: the same 1072-byte layout as the one at getGameAdr().
Game& matchRecord(Match& match) noexcept;

// As pitchcraftInit, pitchcraftUpdate, pitchcraftSeedRandom, pitchcraftSetRandomState and
// pitchcraftRecordInputs, on this match alone. Ends a recording that runs when destroyed.
void matchInit(Match& match, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
               float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
               float fieldHalfWidth) noexcept;
int32_t matchUpdate(Match& match) noexcept;
void matchSeedRandom(Match& match, int32_t seed) noexcept;
void matchSetRandomState(Match& match, int32_t state) noexcept;
int32_t matchRecordInputs(Match& match, const char* path) noexcept;

// Hands the match's later log entries to `sink` (nullptr: discards them again), called with
// `context`, which must outlive the match or the sink (matchDestroy may still log the end of a
// recording). The record counts the entries either way (logCounter), so a sink changes nothing
// of the match.
void matchSetLogSink(Match& match, LogSink sink, void* context) noexcept;
