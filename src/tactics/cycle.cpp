// One team's tactics for one update step, in a fixed order.
#include "platform/platform.h"
#include "record/game.h"

namespace {

constexpr float kSpacing = 13.0f;     // preferred distance of two field players' targets
constexpr float kStep = 1.0f;         // largest random move of a target per coordinate
constexpr float kShiftMargin = 3.0f;  // gain in squared distance a block shift must reach

}  // namespace

int Team::teamUpdate(Game& game) {
  if (game.controlMode != 0 && teamIdx == 0) humanControl(game);
  assignRoles(game);

  int code;
  if (game.formationOnly != 0) {
    // Only the spacing formation; a pass under way still reaches its receiver.
    if (game.playerIdxWithBall < 0) updateTargetOfBallReceiver(game);
    code = formationOfTeamPlayers(game, Placement::Free, kSpacing, kStep, StepNormal);
  } else if (hasBall(game)) {
    code = formationOfTeamPlayers(game, Placement::Attack, kSpacing, kStep, updateTargetsWithBall(game));
  } else {
    code = shiftBlock(game, kShiftMargin, kStep);
    code = updateTargetOfBallAttacker(game, code);
    code = formationOfTeamPlayers(game, Placement::Defence, kSpacing, kStep, code);
  }

  // After the positioning: a goalkeeper whom the person steers is still placed as a goalkeeper.
  moveGoalKeeper(game);

  if (game.keyFlags & KeyDump) {
    platform::beep(1400, 100);
    dump(game);
  }
  return code;
}
