// The values of the record's state, role and keyFlags fields, and the step codes that
// pitchcraftUpdate returns, with their names: the one list.
// The library's enumerations (record/game.h) are made from it. The host keeps its own copy of
// the values, as the other side of the binary interface (host/record_view.h); it takes the
// names from here, and host/record_view.cpp checks its copy against the list as it compiles.
// Plain macros and constants, so that a host includes it without the library's types.
#pragma once

#include <cstddef>
#include <cstdint>

// X(IDENTIFIER, VALUE, NAME): State##IDENTIFIER in the library, kState##IDENTIFIER in the host;
// NAME is what the log, the reports and the replays print. 4 and 10 name no state.
#define PITCHCRAFT_MATCH_STATES(X)                                \
  X(InitGame, 0, "StateInitGame")                                 \
  X(InitPositions, 1, "StateInitPositions")                       \
  X(NoTeamHasBall, 2, "StateNoTeamHasBall")                       \
  X(HasBall, 3, "StateHasBall")                                   \
  X(MustServe, 5, "StateMustServe")                               \
  X(ReadyForServe, 6, "StateReadyForServe")                       \
  X(Finished, 7, "StateFinished")                                 \
  X(Cancelled, 8, "StateCancelled")                               \
  X(Offside, 9, "StateOffside")                                   \
  X(MadeGoal, 11, "StateMadeGoal")                                \
  X(Outside, 12, "StateOutside")                                  \
  X(OutsideFindBall, 13, "StateOutsideFindBall")                  \
  X(MadeGoalPositionPlayers, 14, "StateMadeGoal_PositionPlayers") \
  X(GoalKeeperHasBall, 15, "State_GoalKeeperHasBall")

// Role##IDENTIFIER, kRole##IDENTIFIER. 2 names no role.
#define PITCHCRAFT_ROLES(X)          \
  X(NoRole, 0, "RoleNoRole")         \
  X(GoalKeeper, 1, "RoleGoalKeeper") \
  X(OfferFront, 3, "RoleOfferFront") \
  X(OfferBack, 4, "RoleOfferBack")   \
  X(Attack, 5, "RoleAttack")         \
  X(PassedBall, 6, "RolePassedBall") \
  X(ReceiveBall, 7, "RoleReceiveBall")

// Key##IDENTIFIER, kKey##IDENTIFIER: bits of keyFlags. Bits 0x01, 0x40 and those above 0x100 have
// no meaning; AimMinusY wins over AimPlusY, AimMinusX over AimPlusX.
#define PITCHCRAFT_KEY_BITS(X)       \
  X(AimPlusY, 0x02, "KeyAimPlusY")   \
  X(AimMinusY, 0x04, "KeyAimMinusY") \
  X(AimPlusX, 0x08, "KeyAimPlusX")   \
  X(AimMinusX, 0x10, "KeyAimMinusX") \
  X(Pass, 0x20, "KeyPass")           \
  X(Reset, 0x80, "KeyReset")         \
  X(Dump, 0x100, "KeyDump")

// Step##IDENTIFIER: what an update step returns; a step that is not sound says why.
//   UnknownState: the host wrote a state that names none, and the step ended early.
//   SetupFailed: a team's angle is neither 0 nor 180, so the pitch is not set up.
//   CandidateOutside: a placement candidate fell outside the field (a field too small).
//   BlockOutside: the block's shifted centre is outside the field, or the block has none.
#define PITCHCRAFT_STEP_CODES(X)                  \
  X(Normal, 0, "StepNormal")                      \
  X(UnknownState, 1, "StepUnknownState")          \
  X(SetupFailed, 10, "StepSetupFailed")           \
  X(CandidateOutside, 12, "StepCandidateOutside") \
  X(BlockOutside, 14, "StepBlockOutside")

struct RecordValueName {
  int64_t value;
  const char* name;
};

#define PITCHCRAFT_VALUE_NAME(identifier, value, name) RecordValueName{value, name},
inline constexpr RecordValueName kMatchStateNames[] = {PITCHCRAFT_MATCH_STATES(PITCHCRAFT_VALUE_NAME)};
inline constexpr RecordValueName kRoleNames[] = {PITCHCRAFT_ROLES(PITCHCRAFT_VALUE_NAME)};
inline constexpr RecordValueName kKeyBitNames[] = {PITCHCRAFT_KEY_BITS(PITCHCRAFT_VALUE_NAME)};
inline constexpr RecordValueName kStepCodeNames[] = {PITCHCRAFT_STEP_CODES(PITCHCRAFT_VALUE_NAME)};
#undef PITCHCRAFT_VALUE_NAME

// The name of `value` in `list`, or nullptr for a value the list does not name.
template <size_t N>
constexpr const char* recordValueName(const RecordValueName (&list)[N], int64_t value) {
  for (const RecordValueName& entry : list)
    if (entry.value == value) return entry.name;
  return nullptr;
}
