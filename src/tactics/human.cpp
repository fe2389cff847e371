// The person's player in team 0: aim, move, pass, and switch to another player.
#include "log/log.h"
#include "record/game.h"

// Only the comparisons below read controlMode (0, 2 or more, 3 or more, 4), so a negative
// mode acts as 1 and a mode above 4 as 3.
void Team::humanControl(Game& game) {
  if (game.controlMode == 0 || teamIdx != 0) return;

  // Control follows team 0's ball carrier.
  if (game.playerIdxWithBall >= 0 && hasBall(game) && game.controlMode >= 2)
    game.controlledActor = game.playerIdxWithBall;

  updateTargets(game);

  if ((game.keyFlags & KeyPass) == 0) return;
  if (game.controlMode < 2 && game.controlledActor != game.playerIdxWithBall) return;
  if (hasBall(game) && game.playerIdxWithBall >= 0) {
    passBall(game, game.aimX, game.aimY);
    return;
  }
  // Nobody of team 0 holds the ball: the key hands control to the team-mate in the aim
  // direction. The receiver of a pass under way is left to the computer unless mode 4.
  if (game.controlMode < 3) return;
  const Player* controlled = playerAt(game, game.controlledActor);
  if (!controlled) return;
  int k = playerInDirection(game, controlled->x, controlled->y, game.aimX, game.aimY);
  const Player* next = playerAt(game, k);
  if (next && (next->role != RoleReceiveBall || game.controlMode == 4)) game.controlledActor = k;
}

void Team::updateTargets(Game& game) {
  if (game.controlMode == 0 || teamIdx != 0) return;

  game.aimX = 0.0f;
  if (game.keyFlags & KeyAimPlusX) game.aimX = 3.0f;
  if (game.keyFlags & KeyAimMinusX) game.aimX = -3.0f;
  game.aimY = 0.0f;
  if (game.keyFlags & KeyAimPlusY) game.aimY = 3.0f;
  if (game.keyFlags & KeyAimMinusY) game.aimY = -3.0f;

  Player* controlled = playerAt(game, game.controlledActor);
  logAssert(game, controlled != nullptr, "Team::updateTargets invalid game.controlledActor.");
  if (!controlled) return;
  controlled->targetX = controlled->x + game.aimX;
  controlled->targetY = controlled->y + game.aimY;
}
