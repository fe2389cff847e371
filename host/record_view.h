// The match record as a host sees it: a block of 1072 bytes in the library, reached by byte
// offset from the address that getGameAdr returns. The host keeps its own table of offsets and
// includes no header of the library, as a game script would; a unit test checks the table
// against the library's own.
//
// Sections: the offset table | typed fields | RecordView.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace pitchhost {

enum class FieldKind : uint8_t { I32, U32, F32, U8, Link, Record };

struct FieldDesc {
  const char* name;
  uint32_t offset;  // bytes from the start of the enclosing record
  uint32_t size;    // bytes
  FieldKind kind;
};

// ---------------------------------------------------------------------------------------------
// The offset table. X(name, offset, size, kind)

#define PITCHHOST_GAME_FIELDS(X)     \
  X(playersPerTeam, 0, 4, I32)       \
  X(fieldCenterX, 4, 4, F32)         \
  X(fieldCenterY, 8, 4, F32)         \
  X(fieldCenterZ, 12, 4, F32)        \
  X(fieldAngle, 16, 4, F32)          \
  X(fieldHalfLength, 20, 4, F32)     \
  X(fieldHalfWidth, 24, 4, F32)      \
  X(state, 28, 4, I32)               \
  X(ballX, 32, 4, F32)               \
  X(ballY, 36, 4, F32)               \
  X(playerIdxWithBall, 40, 4, I32)   \
  X(timer, 44, 4, I32)               \
  X(ballControlled, 48, 4, I32)      \
  X(kickBall, 52, 4, I32)            \
  X(kickX, 56, 4, F32)               \
  X(kickY, 60, 4, F32)               \
  X(kickZ, 64, 4, F32)               \
  X(keyFlags, 68, 4, U32)            \
  X(controlMode, 72, 4, I32)         \
  X(controlledActor, 76, 4, I32)     \
  X(mutex, 80, 4, I32)               \
  X(stepResetWord, 84, 4, I32)       \
  X(goalWidth, 88, 4, F32)           \
  X(goalHeight, 92, 4, F32)          \
  X(goalDepth, 96, 4, F32)           \
  X(ballZ, 100, 4, F32)              \
  X(teamIdxWithBall, 104, 4, I32)    \
  X(stateTimeout, 108, 4, I32)       \
  X(gameEndMode, 112, 4, I32)        \
  X(goals0, 116, 4, I32)             \
  X(goals1, 120, 4, I32)             \
  X(minX, 124, 4, F32)               \
  X(maxX, 128, 4, F32)               \
  X(minY, 132, 4, F32)               \
  X(maxY, 136, 4, F32)               \
  X(lastBallX, 140, 4, F32)          \
  X(lastBallY, 144, 4, F32)          \
  X(ballEstX, 148, 4, F32)           \
  X(ballEstY, 152, 4, F32)           \
  X(lastTime, 156, 4, I32)           \
  X(ballSpeed, 160, 4, F32)          \
  X(ballHoldDistance, 164, 4, F32)   \
  X(aimX, 168, 4, F32)               \
  X(aimY, 172, 4, F32)               \
  X(offsideRule, 176, 1, U8)         \
  X(savedControlMode, 180, 4, I32)   \
  X(servePosX, 184, 4, F32)          \
  X(servePosY, 188, 4, F32)          \
  X(serveDistance, 192, 4, F32)      \
  X(formationOnly, 196, 1, U8)       \
  X(ReachTargetTimeout, 200, 4, I32) \
  X(logToConsole, 204, 1, U8)        \
  X(infoLevel, 208, 4, I32)          \
  X(warningLevel, 212, 4, I32)       \
  X(errorLevel, 216, 4, I32)         \
  X(reserved220, 220, 4, U32)        \
  X(team, 224, 832, Record)          \
  X(stepCounter, 1056, 4, I32)       \
  X(estimateCounter, 1060, 4, I32)   \
  X(logCounter, 1064, 4, I32)        \
  X(hThread, 1068, 4, U32)

#define PITCHHOST_TEAM_FIELDS(X) \
  X(goalX, 0, 4, F32)            \
  X(goalY, 4, 4, F32)            \
  X(angle, 8, 4, F32)            \
  X(players, 12, 396, Record)    \
  X(opponent, 408, 4, Link)      \
  X(teamIdx, 412, 4, I32)

#define PITCHHOST_PLAYER_FIELDS(X) \
  X(hostWord, 0, 4, I32)           \
  X(x, 4, 4, F32)                  \
  X(y, 8, 4, F32)                  \
  X(targetX, 12, 4, F32)           \
  X(targetY, 16, 4, F32)           \
  X(runMode, 20, 4, I32)           \
  X(role, 24, 4, I32)              \
  X(heading, 28, 4, F32)           \
  X(rotateToTarget, 32, 4, I32)

inline constexpr uint32_t kRecordSize = 1072;
inline constexpr uint32_t kTeamRecordSize = 416;
inline constexpr uint32_t kPlayerRecordSize = 36;
inline constexpr uint32_t kTeamsOffset = 224;
inline constexpr int kTeams = 2;
inline constexpr int kPlayerSlots = 11;

#define PITCHHOST_DESC(name, offset, size, kind) FieldDesc{#name, offset, size, FieldKind::kind},
inline constexpr FieldDesc kGameTable[] = {PITCHHOST_GAME_FIELDS(PITCHHOST_DESC)};
inline constexpr FieldDesc kTeamTable[] = {PITCHHOST_TEAM_FIELDS(PITCHHOST_DESC)};
inline constexpr FieldDesc kPlayerTable[] = {PITCHHOST_PLAYER_FIELDS(PITCHHOST_DESC)};
#undef PITCHHOST_DESC

// ---------------------------------------------------------------------------------------------
// Typed fields: rec::state is an int32_t field at offset 28; teamRec::goalY and playerRec::x are
// fields of a team and of a player record. The type travels with the offset, so a float is
// never read as an integer.

template <typename T>
struct Field {
  uint32_t offset;
};

namespace rec {
#define PITCHHOST_TYPE_I32 int32_t
#define PITCHHOST_TYPE_U32 uint32_t
#define PITCHHOST_TYPE_F32 float
#define PITCHHOST_TYPE_U8 uint8_t
#define PITCHHOST_TYPE_Link uint32_t
#define PITCHHOST_TYPE_Record uint8_t
#define PITCHHOST_FIELD(name, offset, size, kind) inline constexpr Field<PITCHHOST_TYPE_##kind> name{offset};
PITCHHOST_GAME_FIELDS(PITCHHOST_FIELD)
}  // namespace rec
namespace teamRec {
PITCHHOST_TEAM_FIELDS(PITCHHOST_FIELD)
}
namespace playerRec {
PITCHHOST_PLAYER_FIELDS(PITCHHOST_FIELD)
}
#undef PITCHHOST_FIELD
#undef PITCHHOST_TYPE_I32
#undef PITCHHOST_TYPE_U32
#undef PITCHHOST_TYPE_F32
#undef PITCHHOST_TYPE_U8
#undef PITCHHOST_TYPE_Link
#undef PITCHHOST_TYPE_Record

// Values of state, role and keyFlags that the host acts on: the host's own copy, as the other
// side of the binary interface; record_view.cpp checks it against the one list
// (src/record/names.h) as it compiles, and the names come from that list.
enum MatchStateValue : int32_t {
  kStateInitGame = 0,
  kStateInitPositions = 1,
  kStateNoTeamHasBall = 2,
  kStateHasBall = 3,
  kStateMustServe = 5,
  kStateReadyForServe = 6,
  kStateFinished = 7,
  kStateCancelled = 8,
  kStateOffside = 9,
  kStateMadeGoal = 11,
  kStateOutside = 12,
  kStateOutsideFindBall = 13,
  kStateMadeGoalPositionPlayers = 14,
  kStateGoalKeeperHasBall = 15,
};
// The name of a state value, or nullptr for a value that names no state.
const char* stateName(int32_t state);

enum RoleValue : int32_t {
  kRoleNoRole = 0,
  kRoleGoalKeeper = 1,
  kRoleOfferFront = 3,
  kRoleOfferBack = 4,
  kRoleAttack = 5,
  kRolePassedBall = 6,
  kRoleReceiveBall = 7,
};

enum KeyBits : uint32_t {
  kKeyAimPlusY = 0x02,
  kKeyAimMinusY = 0x04,
  kKeyAimPlusX = 0x08,
  kKeyAimMinusX = 0x10,
  kKeyPass = 0x20,
  kKeyReset = 0x80,
  kKeyDump = 0x100,
};

// ---------------------------------------------------------------------------------------------
// Reads and writes fields of the record at `base`. Every access is a copy of the field's bytes,
// so nothing depends on the record's alignment or on the library's types.

class RecordView {
public:
  explicit RecordView(void* base) : base_(static_cast<unsigned char*>(base)) {}
  void* base() const { return base_; }

  template <typename T>
  T get(Field<T> f) const {
    return load<T>(f.offset);
  }
  template <typename T>
  void set(Field<T> f, T value) const {
    store<T>(f.offset, value);
  }

  template <typename T>
  T team(int t, Field<T> f) const {
    return load<T>(teamOffset(t) + f.offset);
  }
  template <typename T>
  T player(int t, int p, Field<T> f) const {
    return load<T>(playerOffset(t, p) + f.offset);
  }
  template <typename T>
  void setPlayer(int t, int p, Field<T> f, T value) const {
    store<T>(playerOffset(t, p) + f.offset, value);
  }

  // The handshake word, for the worker mode: whole 32-bit atomic accesses.
  std::atomic_ref<int32_t> mutexWord() const {
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(base_ + rec::mutex.offset));
  }

  static uint32_t teamOffset(int t) { return kTeamsOffset + kTeamRecordSize * static_cast<uint32_t>(t); }
  static uint32_t playerOffset(int t, int p) {
    return teamOffset(t) + teamRec::players.offset + kPlayerRecordSize * static_cast<uint32_t>(p);
  }

private:
  template <typename T>
  T load(uint32_t offset) const {
    T value;
    std::memcpy(&value, base_ + offset, sizeof value);
    return value;
  }
  template <typename T>
  void store(uint32_t offset, T value) const {
    std::memcpy(base_ + offset, &value, sizeof value);
  }

  unsigned char* base_;
};

}  // namespace pitchhost
