// The byte layout of the match record, listed once.
//
// Each list below drives both the compile-time checks (offset and width of every field, on
// every platform) and the run-time table that tests, the README's table and the host
// simulator's own copy of the offsets are checked against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/game.h"

// Pins the byte layout of Game, Team and Player at compile time and offers the same layout as
// constant tables. Each X list is expanded twice: once into static_asserts against the structs of
// record/game.h, and once into an array of RecordField rows. Moving or resizing a listed member
// therefore stops the build until its list line agrees, and the table follows from that same line.
// The type column reaches only the tables; the asserts compare offsets and widths.
enum class FieldType : uint8_t { I32, U32, F32, U8, Link, Record };

// Offsets of nested records add up: x of player 3 in team 1 lies at 224 + 416 + 12 + 3 * 36 + 4 =
// 764.
struct RecordField {
  const char* name;
  uint32_t offset;  // bytes from the start of the enclosing record
  // For an array member this covers all elements: team is 832, which is 2 * 416.
  uint32_t size;    // bytes
  FieldType type;
};

// One field per line, as in the documentation's tables: X(name, offset, size, type).
// clang-format off
#define PITCHCRAFT_GAME_FIELDS(X)          \
  X(playersPerTeam, 0, 4, I32)             \
  X(fieldCenterX, 4, 4, F32)               \
  X(fieldCenterY, 8, 4, F32)               \
  X(fieldCenterZ, 12, 4, F32)              \
  X(fieldAngle, 16, 4, F32)                \
  X(fieldHalfLength, 20, 4, F32)           \
  X(fieldHalfWidth, 24, 4, F32)            \
  X(state, 28, 4, I32)                     \
  X(ballX, 32, 4, F32)                     \
  X(ballY, 36, 4, F32)                     \
  X(playerIdxWithBall, 40, 4, I32)         \
  X(timer, 44, 4, I32)                     \
  X(ballControlled, 48, 4, I32)            \
  X(kickBall, 52, 4, I32)                  \
  X(kickX, 56, 4, F32)                     \
  X(kickY, 60, 4, F32)                     \
  X(kickZ, 64, 4, F32)                     \
  X(keyFlags, 68, 4, U32)                  \
  X(controlMode, 72, 4, I32)               \
  X(controlledActor, 76, 4, I32)           \
  X(mutex, 80, 4, I32)                     \
  X(stepResetWord, 84, 4, I32)             \
  X(goalWidth, 88, 4, F32)                 \
  X(goalHeight, 92, 4, F32)                \
  X(goalDepth, 96, 4, F32)                 \
  X(ballZ, 100, 4, F32)                    \
  X(teamIdxWithBall, 104, 4, I32)          \
  X(stateTimeout, 108, 4, I32)             \
  X(gameEndMode, 112, 4, I32)              \
  X(goals0, 116, 4, I32)                   \
  X(goals1, 120, 4, I32)                   \
  X(minX, 124, 4, F32)                     \
  X(maxX, 128, 4, F32)                     \
  X(minY, 132, 4, F32)                     \
  X(maxY, 136, 4, F32)                     \
  X(lastBallX, 140, 4, F32)                \
  X(lastBallY, 144, 4, F32)                \
  X(ballEstX, 148, 4, F32)                 \
  X(ballEstY, 152, 4, F32)                 \
  X(lastTime, 156, 4, I32)                 \
  X(ballSpeed, 160, 4, F32)                \
  X(ballHoldDistance, 164, 4, F32)         \
  X(aimX, 168, 4, F32)                     \
  X(aimY, 172, 4, F32)                     \
  X(offsideRule, 176, 1, U8)               \
  X(savedControlMode, 180, 4, I32)         \
  X(servePosX, 184, 4, F32)                \
  X(servePosY, 188, 4, F32)                \
  X(serveDistance, 192, 4, F32)            \
  X(formationOnly, 196, 1, U8)             \
  X(ReachTargetTimeout, 200, 4, I32)       \
  X(logToConsole, 204, 1, U8)              \
  X(infoLevel, 208, 4, I32)                \
  X(warningLevel, 212, 4, I32)             \
  X(errorLevel, 216, 4, I32)               \
  X(reserved220, 220, 4, U32)              \
  X(team, 224, 832, Record)                \
  X(stepCounter, 1056, 4, I32)             \
  X(estimateCounter, 1060, 4, I32)         \
  X(logCounter, 1064, 4, I32)              \
  X(hThread, 1068, 4, U32)

// Eleven players of 36 bytes fill 396 bytes from 12, so opponent starts at 408. It must stay 4
// bytes wide on every platform; a native 64-bit pointer there would fail the width check.
#define PITCHCRAFT_TEAM_FIELDS(X) \
  X(goalX, 0, 4, F32)             \
  X(goalY, 4, 4, F32)             \
  X(angle, 8, 4, F32)             \
  X(players, 12, 396, Record)     \
  X(opponent, 408, 4, Link)       \
  X(teamIdx, 412, 4, I32)

// Nine 4-byte fields without gaps, so offset / 4 is the word index. The PlayerWord values in
// recording/codec.h rely on this: heading at 28 is word 7.
#define PITCHCRAFT_PLAYER_FIELDS(X) \
  X(hostWord, 0, 4, I32)            \
  X(x, 4, 4, F32)                   \
  X(y, 8, 4, F32)                   \
  X(targetX, 12, 4, F32)            \
  X(targetY, 16, 4, F32)            \
  X(runMode, 20, 4, I32)            \
  X(role, 24, 4, I32)               \
  X(heading, 28, 4, F32)            \
  X(rotateToTarget, 32, 4, I32)

// clang-format on

inline constexpr uint32_t kGameSize = 1072;
inline constexpr uint32_t kTeamSize = 416;
inline constexpr uint32_t kPlayerSize = 36;
// Player p of team t starts at kPlayersOffset + t * kTeamSize + p * kPlayerSize.
inline constexpr uint32_t kPlayersOffset = 236;  // game.team[0].players[0]

// Record is the struct's name here, not the FieldType value. It also goes into the message, as in
// "Game::ballX moved".
#define PITCHCRAFT_CHECK_FIELD(Record, name, offset, size, type)                  \
  static_assert(offsetof(Record, name) == (offset), #Record "::" #name " moved"); \
  static_assert(sizeof(Record::name) == (size), #Record "::" #name " changed its width");
// The lists pass four arguments, so a wrapper for each struct supplies the fifth, its name.
#define PITCHCRAFT_CHECK_GAME_FIELD(name, offset, size, type) PITCHCRAFT_CHECK_FIELD(Game, name, offset, size, type)
#define PITCHCRAFT_CHECK_TEAM_FIELD(name, offset, size, type) PITCHCRAFT_CHECK_FIELD(Team, name, offset, size, type)
#define PITCHCRAFT_CHECK_PLAYER_FIELD(name, offset, size, type) PITCHCRAFT_CHECK_FIELD(Player, name, offset, size, type)

PITCHCRAFT_GAME_FIELDS(PITCHCRAFT_CHECK_GAME_FIELD)
PITCHCRAFT_TEAM_FIELDS(PITCHCRAFT_CHECK_TEAM_FIELD)
PITCHCRAFT_PLAYER_FIELDS(PITCHCRAFT_CHECK_PLAYER_FIELD)

static_assert(sizeof(Game) == kGameSize);
// Catches a member appended after teamIdx, which the field checks alone would miss.
static_assert(sizeof(Team) == kTeamSize);
static_assert(sizeof(Player) == kPlayerSize);
static_assert(offsetof(Game, team) + offsetof(Team, players) == kPlayersOffset);
// An 8-byte aligned member would raise this to 8.
static_assert(alignof(Game) == 4, "the host addresses the record as 32-bit words");

// The type column is qualified here, so I32 in a list becomes FieldType::I32.
#define PITCHCRAFT_FIELD_ENTRY(name, offset, size, type) RecordField{#name, offset, size, FieldType::type},

inline constexpr RecordField kGameFields[] = {PITCHCRAFT_GAME_FIELDS(PITCHCRAFT_FIELD_ENTRY)};
// Offsets count from the start of a team, so one table serves both.
inline constexpr RecordField kTeamFields[] = {PITCHCRAFT_TEAM_FIELDS(PITCHCRAFT_FIELD_ENTRY)};
inline constexpr RecordField kPlayerFields[] = {PITCHCRAFT_PLAYER_FIELDS(PITCHCRAFT_FIELD_ENTRY)};

#undef PITCHCRAFT_FIELD_ENTRY
#undef PITCHCRAFT_CHECK_PLAYER_FIELD
#undef PITCHCRAFT_CHECK_TEAM_FIELD
#undef PITCHCRAFT_CHECK_GAME_FIELD
#undef PITCHCRAFT_CHECK_FIELD
