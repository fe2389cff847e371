/*
 * Gives a host its own matches through thin calls that fill the record directly or pass the Match
 * on to the generator, the log and the recorder. A match is created, set up by matchInit and then
 * advanced by matchUpdate, whose steps go through the recorder.
 */
#include "bridge/matches.h"

#include <new>

#include "common/random.h"
#include "log/log.h"
#include "record/match.h"
#include "recording/recorder.h"

namespace {

// Fields not named here keep their values through a matchInit.
void clearTeam(Team& team) {
  for (Player& p : team.players) {
    p.x = p.y = p.targetX = p.targetY = 0.0f;
    p.role = RoleNoRole;
    p.rotateToTarget = 0;
  }
  team.opponent = 0;
}

}  // namespace

Match* matchCreate() noexcept {
  Match* match = new (std::nothrow) Match;
  if (!match) return nullptr;
  // The log thresholds as the loader sets them for the shared match.
  match->game.infoLevel = match->game.warningLevel = match->game.errorLevel = 3;
  return match;
}

void matchDestroy(Match* match) noexcept {
  if (!match) return;
  // Must precede the delete: ending a recording still uses the match and its log sink.
  recording::record(*match, nullptr);
  delete match;
}

Game& matchRecord(Match& match) noexcept { return match.game; }

void matchInit(Match& match, int32_t playersPerTeam, int32_t controlMode, int32_t gameEndMode, float fieldCenterX,
               float fieldCenterY, float fieldCenterZ, float fieldAngle, float fieldHalfLength,
               float fieldHalfWidth) noexcept {
  Game& game = match.game;
  logInfo(game, 3, "pitchcraftInit called");
  game.playersPerTeam = playersPerTeam;
  game.controlMode = controlMode;
  game.gameEndMode = gameEndMode;
  game.fieldCenterX = fieldCenterX;
  game.fieldCenterY = fieldCenterY;
  game.fieldCenterZ = fieldCenterZ;
  game.fieldAngle = fieldAngle;
  game.fieldHalfLength = fieldHalfLength;
  game.fieldHalfWidth = fieldHalfWidth;
  clearTeam(game.team[0]);  // all eleven slots, whatever playersPerTeam is
  clearTeam(game.team[1]);
  game.state = StateInitGame;
  game.stateTimeout = 0;
}

int32_t matchUpdate(Match& match) noexcept { return recording::step(match, false); }

// Stored for later set-ups; the current stream goes on undisturbed.
void matchSeedRandom(Match& match, int32_t seed) noexcept { setMatchSeed(match.game, seed); }

// Takes effect at the next draw and leaves the match seed alone.
void matchSetRandomState(Match& match, int32_t state) noexcept { seedRandom(match.game, static_cast<uint32_t>(state)); }

int32_t matchRecordInputs(Match& match, const char* path) noexcept { return recording::record(match, path); }

void matchSetLogSink(Match& match, LogSink sink, void* context) noexcept {
  match.log.sink = sink;
  match.log.sinkContext = context;
}

void matchPassBall(Match& match, int32_t team, float aimX, float aimY) noexcept {
  if (team != 0 && team != 1) return;
  match.game.team[team].passBall(match.game, aimX, aimY);
}

void matchCopyState(Match& to, const Match& from) noexcept {
  if (&to == &from) return;
  // The record includes logCounter, so the copy's numbering continues from that of `from`.
  to.game = from.game;
  to.random = from.random;
}
