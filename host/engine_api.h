// The library's exports as a host calls them: function pointers that each take the host's
// `context`, so that one driver serves a loaded library (dlsym by name), the library's own
// functions in-process, and one of many in-process matches alike.
#pragma once

#include <cstdint>

namespace pitchhost {

// The exports by their own signatures, as a loaded library (or the library in-process) has them.
struct LibraryExports {
  void* (*getGameAdr)() = nullptr;
  void* (*getPlayersAdr)(int32_t team) = nullptr;
  void (*pitchcraftInit)(int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
                         float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
                         float fieldHalfWidth) = nullptr;
  int32_t (*pitchcraftUpdate)() = nullptr;
  int32_t (*pitchcraftStartThread)() = nullptr;
  int32_t (*pitchcraftEndThread)() = nullptr;
  void (*pitchcraftSeedRandom)(int32_t seed) = nullptr;
  int32_t (*pitchcraftRecordInputs)(const char* path) = nullptr;
  void (*pitchcraftSetRandomState)(int32_t state) = nullptr;
};

struct EngineApi {
  // Handed to every function; what it points at outlives the EngineApi.
  void* context = nullptr;
  void* (*getGameAdr)(void* context) = nullptr;
  void* (*getPlayersAdr)(void* context, int32_t team) = nullptr;
  void (*pitchcraftInit)(void* context, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode,
                         float fieldCenterX, float fieldCenterY, float fieldCenterZ, float fieldAngle,
                         float fieldHalfLength, float fieldHalfWidth) = nullptr;
  int32_t (*pitchcraftUpdate)(void* context) = nullptr;
  int32_t (*pitchcraftStartThread)(void* context) = nullptr;
  int32_t (*pitchcraftEndThread)(void* context) = nullptr;
  // Non-zero: every later match set-up seeds the library's generator with it; 0: the clock.
  void (*pitchcraftSeedRandom)(void* context, int32_t seed) = nullptr;
  // Extensions for recordings: start (a path) or end (nullptr) one; set the generator's state.
  int32_t (*pitchcraftRecordInputs)(void* context, const char* path) = nullptr;
  void (*pitchcraftSetRandomState)(void* context, int32_t state) = nullptr;
};

// The EngineApi over a table of plain exports: its context is `exports`, which must outlive it.
// An export missing from the table (nullptr) is missing from the result too.
EngineApi engineOver(const LibraryExports& exports);

}  // namespace pitchhost
