// The library's exports as a host calls them: plain function pointers, filled either from a
// loaded library (dlsym by name) or, in-process, with the library's own functions.
#pragma once

#include <cstdint>

namespace pitchhost {

struct EngineApi {
  void* (*getGameAdr)() = nullptr;
  void* (*getPlayersAdr)(int32_t team) = nullptr;
  void (*pitchcraftInit)(int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
                         float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
                         float fieldHalfWidth) = nullptr;
  int32_t (*pitchcraftUpdate)() = nullptr;
  int32_t (*pitchcraftStartThread)() = nullptr;
  int32_t (*pitchcraftEndThread)() = nullptr;
  // Non-zero: every later match set-up seeds the library's generator with it; 0: the clock.
  void (*pitchcraftSeedRandom)(int32_t seed) = nullptr;
  // Extensions for recordings: start (a path) or end (nullptr) one; set the generator's state.
  int32_t (*pitchcraftRecordInputs)(const char* path) = nullptr;
  void (*pitchcraftSetRandomState)(int32_t state) = nullptr;
};

}  // namespace pitchhost
