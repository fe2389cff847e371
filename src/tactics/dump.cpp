// The team state dump: a snapshot of one team in the log, one entry per line.
#include "log/log.h"
#include "record/game.h"
#include "tactics/roles.h"

namespace {

// A value outside the listed roles gives nullptr, not a text, and dump tests for that to log the
// raw number instead.
const char* roleText(int32_t role) {
  switch (role) {
    case RoleNoRole: return " Role:NoRole";
    case RoleGoalKeeper: return " Role:GoalKeeper";
    case RoleOfferFront: return " Role:OfferFront";
    case RoleOfferBack: return " Role:OfferBack";
    case RoleAttack: return " Role:Attack";
    case RolePassedBall: return " Role:PassedBall";
    case RoleReceiveBall: return " Role:ReceiveBall";
    default: return nullptr;
  }
}

}  // namespace

// teamUpdate calls this last, after moveGoalKeeper, so the lines show the team as its positioning
// in this step left it.
void Team::dump(Game& game) const {
  const bool inPossession = hasBall(game);
  logInfo(game, 1, "Team", teamIdx, " hasBall=", inPossession ? "true" : "false",
          " closestPlayerToBall=", closestPlayerToBall(game, true), " tryControlBall=", tryControlBall(game, true));

  for (int i = 0; i < game.playerCount(); ++i) {
    const Player& p = players[i];
    // Takes one role part or two, so that both branches below share the rest of the line.
    auto line = [&](const auto&... roleParts) {
      // Without possession each line says false, even where i equals playerIdxWithBall.
      logInfo(game, 1, " P", i, " ", roleParts...,
              inPossession && i == game.playerIdxWithBall ? " hasBall= TRUE " : " hasBall=false ",
              " rotateToTarget=", p.rotateToTarget, " runMode=", p.runMode,
              " canApproachBallFromFront=", canApproachBallFromFront(game, p) ? 1 : 0);
    };
    if (const char* text = roleText(p.role))
      line(text);
    else
      line(" Role unknown:", p.role);
  }
}
