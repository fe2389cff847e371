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

// Between two steps, for a host whose agents play team 0 or team 1 (the vector environment):
// team `team` passes toward (aimX, aimY), as a person's KeyPass makes team 0 pass inside a step:
// its carrier to the team-mate in that direction or into space, an offside pass ending in
// StateOffside; the kick order is left in the record for the host to carry out. Nothing happens
// unless that team holds the ball, nor for a team other than 0 and 1. The host writes the
// world's positions into the record first, as before a step.
void matchPassBall(Match& match, int32_t team, float aimX, float aimY) noexcept;

// Makes `to` the match `from` is now: its record and its random generator (its log and its
// recording stay its own), so that a host can try a step on the copy (the vector environment asks
// what the engine would do for the person's player).
void matchCopyState(Match& to, const Match& from) noexcept;
