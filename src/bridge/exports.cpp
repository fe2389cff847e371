/*
 * Passes the host's calls on to the one shared match, and hands out raw addresses inside the game
 * record for the host to use directly. The address functions only compute and read no field. The
 * others forward their arguments unchanged to sharedMatch.
 */
#include "bridge/exports.h"

#include <cstring>

#include "bridge/matches.h"
#include "bridge/shared.h"

#include "common/random.h"
#include "log/log.h"
#include "platform/platform.h"
#include "record/game.h"
#include "record/layout.h"
#include "recording/recorder.h"

namespace {

// The address arithmetic that the exports promise, without an access and without the
// undefined behaviour of pointer arithmetic outside an object: the host passes the indices.
void* playerFieldAddress(int32_t team, int32_t player, uint32_t offset) {
  // The signed indices become unsigned before the multiplication, so a negative one wraps instead
  // of overflowing. Team 1, player 2, offset 4 gives the players' base + kTeamSize + 2 *
  // kPlayerSize + 4.
  uintptr_t address = reinterpret_cast<uintptr_t>(&game) + kPlayersOffset +
                      static_cast<uintptr_t>(kTeamSize * static_cast<uint32_t>(team)) +
                      static_cast<uintptr_t>(kPlayerSize * static_cast<uint32_t>(player)) + offset;
  return reinterpret_cast<void*>(address);  // NOLINT(performance-no-int-to-ptr): handed to the host
}

void printLine(const char* text) { platform::writeConsole(text, std::strlen(text), platform::Orientation::Narrow); }

}  // namespace

extern "C" {

void* PITCHCRAFT_CALL getGameAdr() noexcept { return &game; }

void* PITCHCRAFT_CALL getPlayersAdr(int32_t team) noexcept { return playerFieldAddress(team, 0, 0); }

void* PITCHCRAFT_CALL getAdrOf(int32_t team, int32_t player, int32_t offset) noexcept {
  printLine("Pitchcraft: getAdrOf was called \n");
  // As unsigned, a negative offset is huge (-4 becomes 4294967292), so the single comparison with
  // 28 turns it away too.
  uint32_t field = static_cast<uint32_t>(offset);
  if (field > 28 || field % 4 != 0) return nullptr;  // rotateToTarget (32) is not served
  return playerFieldAddress(team, player, field);
}

void PITCHCRAFT_CALL myfunc() noexcept { printLine("Pitchcraft: func was called \n"); }

void PITCHCRAFT_CALL pitchcraftInit(int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode,
                                    float fieldCenterX, float fieldCenterY, float fieldCenterZ, float fieldAngle,
                                    float fieldHalfLength, float fieldHalfWidth) noexcept {
  matchInit(sharedMatch, playersPerTeam, controlMode, gameEndMode, fieldCenterX, fieldCenterY, fieldCenterZ, fieldAngle,
            fieldHalfLength, fieldHalfWidth);
}

// The step goes through the recorder, so that a recording begun with pitchcraftRecordInputs takes
// in the steps run from here.
int32_t PITCHCRAFT_CALL pitchcraftUpdate() noexcept { return recording::step(sharedMatch, false); }

void PITCHCRAFT_CALL pitchcraftSeedRandom(int32_t seed) noexcept { matchSeedRandom(sharedMatch, seed); }

void PITCHCRAFT_CALL pitchcraftSetRandomState(int32_t state) noexcept { matchSetRandomState(sharedMatch, state); }

int32_t PITCHCRAFT_CALL pitchcraftRecordInputs(const char* path) noexcept {
  return matchRecordInputs(sharedMatch, path);
}

}  // extern "C"
