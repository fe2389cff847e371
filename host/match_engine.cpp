/*
 * Builds a table of callbacks that forwards each host call to one in-process match, passing the
 * match back through the table's context pointer.
 */
#include "host/match_engine.h"

#include <cstdint>

#include "bridge/matches.h"
#include "record/game.h"
#include "record/layout.h"

namespace pitchhost {

namespace {

// The cast is unchecked: context must be the Match pointer that matchEngine stored.
Match& matchOf(void* context) { return *static_cast<Match*>(context); }

}  // namespace

EngineApi matchEngine(Match& match) {
  EngineApi api;
  // The lambdas capture nothing, so this pointer is their only way to the match.
  api.context = &match;
  api.getGameAdr = [](void* c) -> void* { return &matchRecord(matchOf(c)); };
  // The same address arithmetic as getPlayersAdr, which does not check the team either.
  api.getPlayersAdr = [](void* c, int32_t team) -> void* {
    // Integer arithmetic, because team is unchecked and may lead outside the record: team 0 gives
    // the record's address plus kPlayersOffset, team 1 lies kTeamSize bytes further.
    const uintptr_t address = reinterpret_cast<uintptr_t>(&matchRecord(matchOf(c))) + kPlayersOffset +
                              static_cast<uintptr_t>(kTeamSize * static_cast<uint32_t>(team));
    return reinterpret_cast<void*>(address);  // NOLINT(performance-no-int-to-ptr): handed to the host
  };
  api.pitchcraftInit = [](void* c, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
                          float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
                          float fieldHalfWidth) {
    matchInit(matchOf(c), playersPerTeam, controlMode, gameEndMode, fieldCenterX, fieldCenterY, fieldCenterZ,
              fieldAngle, fieldHalfLength, fieldHalfWidth);
  };
  api.pitchcraftUpdate = [](void* c) { return matchUpdate(matchOf(c)); };
  api.pitchcraftSeedRandom = [](void* c, int32_t seed) { matchSeedRandom(matchOf(c), seed); };
  api.pitchcraftSetRandomState = [](void* c, int32_t state) { matchSetRandomState(matchOf(c), state); };
  api.pitchcraftRecordInputs = [](void* c, const char* path) { return matchRecordInputs(matchOf(c), path); };
  // Entries not assigned above keep EngineApi's defaults.
  return api;
}

}  // namespace pitchhost
