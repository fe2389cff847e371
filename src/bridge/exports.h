// The functions a host script calls: undecorated names, the cdecl convention, 32-bit integer
// and single-precision float arguments. Nothing throws across this boundary.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define PITCHCRAFT_API __declspec(dllexport)
#define PITCHCRAFT_CALL __cdecl
#else
#define PITCHCRAFT_API __attribute__((visibility("default")))
#define PITCHCRAFT_CALL
#endif

extern "C" {

// Address of the match record.
PITCHCRAFT_API void* PITCHCRAFT_CALL getGameAdr() noexcept;
// Address of game.team[team].players[0]; team is not checked (address arithmetic only).
PITCHCRAFT_API void* PITCHCRAFT_CALL getPlayersAdr(int32_t team) noexcept;
// Address of player field `offset` (0, 4, ..., 28) of game.team[team].players[player]; 0 for
// any other offset. Prints a line to standard output on every call.
PITCHCRAFT_API void* PITCHCRAFT_CALL getAdrOf(int32_t team, int32_t player, int32_t offset) noexcept;
// Prints a line to standard output.
PITCHCRAFT_API void PITCHCRAFT_CALL myfunc() noexcept;
// Stores the match parameters, clears all player slots and both opponent links, and puts the
// match into StateInitGame; the next update step sets it up.
PITCHCRAFT_API void PITCHCRAFT_CALL pitchcraftInit(int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode,
                                                   float fieldCenterX, float fieldCenterY, float fieldCenterZ,
                                                   float fieldAngle, float fieldHalfLength,
                                                   float fieldHalfWidth) noexcept;

// Runs one update step on the caller's thread; returns the step code (0 = normal).
PITCHCRAFT_API int32_t PITCHCRAFT_CALL pitchcraftUpdate() noexcept;
// An extension for reproducible matches: a non-zero seed makes every later match set-up seed
// the random generator with it, so a match can be replayed; 0 returns to the clock.
PITCHCRAFT_API void PITCHCRAFT_CALL pitchcraftSeedRandom(int32_t seed) noexcept;
// An extension for re-runs of a recording: puts the random generator into `state` at once.
PITCHCRAFT_API void PITCHCRAFT_CALL pitchcraftSetRandomState(int32_t state) noexcept;
// An extension for reproducing a match anywhere: a non-empty path starts recording every
// update step into that file (created, or emptied; relative to the current directory), ending
// a recording that runs; a null or empty path ends the recording. Returns 0, or 1 when the
// file cannot be opened, 2 when it cannot be written, 3 when memory is short (each logged).
PITCHCRAFT_API int32_t PITCHCRAFT_CALL pitchcraftRecordInputs(const char* path) noexcept;

}  // extern "C"
