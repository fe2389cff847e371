#include "record/game.h"

#include "record/layout.h"  // compile-time layout checks

// Zero-initialised static storage: every field is 0 when the library is loaded.
Game game;

int Game::playerCount() const {
  if (playersPerTeam < 1) return 1;
  if (playersPerTeam > kPlayerSlots) return kPlayerSlots;
  return playersPerTeam;
}

Team* Game::teamAt(int idx) { return idx == 0 || idx == 1 ? &team[idx] : nullptr; }

Player* Game::holder() {
  Team* t = teamAt(teamIdxWithBall);
  return t ? t->playerAt(playerIdxWithBall) : nullptr;
}

Team& Team::opponentTeam() { return this == &game.team[0] ? game.team[1] : game.team[0]; }

const Team& Team::opponentTeam() const { return this == &game.team[0] ? game.team[1] : game.team[0]; }

Player* Team::playerAt(int i) { return i >= 0 && i < game.playerCount() ? &players[i] : nullptr; }

const Player* Team::playerAt(int i) const { return i >= 0 && i < game.playerCount() ? &players[i] : nullptr; }

bool Team::isHumanControlled(int i) const { return game.controlMode != 0 && teamIdx == 0 && i == game.controlledActor; }
