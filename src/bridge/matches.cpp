// TEMPORARY: a stand-in over the library's one shared match, so that hosts can be written
// against matches.h before one match becomes one value. It serves one match at a time.
#include "bridge/matches.h"

#include "bridge/exports.h"
#include "record/game.h"

struct Match {
  int unused;
};

Match* matchCreate() noexcept {
  static Match one{};
  return &one;
}

void matchDestroy(Match*) noexcept {}

Game& matchRecord(Match&) noexcept { return *static_cast<Game*>(getGameAdr()); }

void matchInit(Match&, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
               float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
               float fieldHalfWidth) noexcept {
  pitchcraftInit(playersPerTeam, controlMode, gameEndMode, fieldCenterX, fieldCenterY, fieldCenterZ, fieldAngle,
                 fieldHalfLength, fieldHalfWidth);
}

int32_t matchUpdate(Match&) noexcept { return pitchcraftUpdate(); }

void matchSeedRandom(Match&, int32_t seed) noexcept { pitchcraftSeedRandom(seed); }

void matchSetRandomState(Match&, int32_t state) noexcept { pitchcraftSetRandomState(state); }

void matchPassBall(Match&, int32_t team, float aimX, float aimY) noexcept {
  if (team != 0 && team != 1) return;
  static_cast<Game*>(getGameAdr())->team[team].passBall(aimX, aimY);
}
