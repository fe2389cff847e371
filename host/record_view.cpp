/*
 * Maps a state number of the match record to a constant string that the caller never frees.
 */
#include "record_view.h"

namespace pitchhost {

const char* stateName(int32_t state) {
  switch (state) {
    case kStateInitGame: return "StateInitGame";
    case kStateInitPositions: return "StateInitPositions";
    case kStateNoTeamHasBall: return "StateNoTeamHasBall";
    case kStateHasBall: return "StateHasBall";
    case kStateMustServe: return "StateMustServe";
    case kStateReadyForServe: return "StateReadyForServe";
    case kStateFinished: return "StateFinished";
    case kStateCancelled: return "StateCancelled";
    case kStateOffside: return "StateOffside";
    case kStateMadeGoal: return "StateMadeGoal";
    case kStateOutside: return "StateOutside";
    case kStateOutsideFindBall: return "StateOutsideFindBall";
    case kStateMadeGoalPositionPlayers: return "StateMadeGoal_PositionPlayers";
    case kStateGoalKeeperHasBall: return "State_GoalKeeperHasBall";
    // 4 and 10 have no constant, so they end here like a number out of range: a caller has to test
    // for null before it uses the name.
    default: return nullptr;
  }
}

}  // namespace pitchhost
