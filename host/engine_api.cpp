/*
 * Adapts exports that know no context to the host's pointers that take one. Each lambda gets the
 * table back from its context and forwards the call; since it captures nothing, it converts to a
 * plain function pointer. Control thus runs from the EngineApi through the lambda into the table,
 * which is read anew at each call.
 */
#include "host/engine_api.h"

namespace pitchhost {

namespace {

// Undoes the cast made in engineOver, so it is valid only for a context set there.
const LibraryExports& table(void* context) { return *static_cast<const LibraryExports*>(context); }

}  // namespace

EngineApi engineOver(const LibraryExports& exports) {
  EngineApi api;
  // The const goes only because context is a plain void*; table() puts it back before any use.
  api.context = const_cast<LibraryExports*>(&exports);
  // The test is made once, here: an export filled into the table later stays missing from this
  // result.
  if (exports.getGameAdr) api.getGameAdr = [](void* c) { return table(c).getGameAdr(); };
  if (exports.getPlayersAdr) api.getPlayersAdr = [](void* c, int32_t team) { return table(c).getPlayersAdr(team); };
  if (exports.pitchcraftInit) {
    api.pitchcraftInit = [](void* c, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode,
                            float fieldCenterX, float fieldCenterY, float fieldCenterZ, float fieldAngle,
                            float fieldHalfLength, float fieldHalfWidth) {
      table(c).pitchcraftInit(playersPerTeam, controlMode, gameEndMode, fieldCenterX, fieldCenterY, fieldCenterZ,
                              fieldAngle, fieldHalfLength, fieldHalfWidth);
    };
  }
  if (exports.pitchcraftUpdate) api.pitchcraftUpdate = [](void* c) { return table(c).pitchcraftUpdate(); };
  if (exports.pitchcraftStartThread) {
    api.pitchcraftStartThread = [](void* c) { return table(c).pitchcraftStartThread(); };
  }
  if (exports.pitchcraftEndThread) api.pitchcraftEndThread = [](void* c) { return table(c).pitchcraftEndThread(); };
  if (exports.pitchcraftSeedRandom) {
    api.pitchcraftSeedRandom = [](void* c, int32_t seed) { table(c).pitchcraftSeedRandom(seed); };
  }
  if (exports.pitchcraftRecordInputs) {
    api.pitchcraftRecordInputs = [](void* c, const char* path) { return table(c).pitchcraftRecordInputs(path); };
  }
  if (exports.pitchcraftSetRandomState) {
    api.pitchcraftSetRandomState = [](void* c, int32_t state) { table(c).pitchcraftSetRandomState(state); };
  }
  return api;
}

}  // namespace pitchhost
