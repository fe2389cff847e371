// The match record: the one block of memory that the host and the library share.
//
// The host reaches every field by byte offset, so the layout below is a binary interface:
// layout.h lists each offset once and checks it at compile time, on every platform.
// The record is plain data, the first member of its match (record/match.h): the shared match's
// is in zero-initialised static storage, a created match's is zeroed; nothing constructs it.
//
// Sections: enumerations | Player | Team | Game | the safe accessors.
#pragma once

#include <cstdint>

#include "record/names.h"

// ---------------------------------------------------------------------------------------------
// Enumerations. Fields that hold these values are plain 32-bit integers, because the host may
// write any value there. The states, roles, step codes and key bits come from their list
// (record/names.h).

#define PITCHCRAFT_STATE_ENUMERATOR(identifier, value, name) State##identifier = (value),
enum MatchState : int32_t { PITCHCRAFT_MATCH_STATES(PITCHCRAFT_STATE_ENUMERATOR) };
#undef PITCHCRAFT_STATE_ENUMERATOR

#define PITCHCRAFT_ROLE_ENUMERATOR(identifier, value, name) Role##identifier = (value),
enum Role : int32_t { PITCHCRAFT_ROLES(PITCHCRAFT_ROLE_ENUMERATOR) };
#undef PITCHCRAFT_ROLE_ENUMERATOR

// What an update step returns (pitchcraftUpdate's step code).
#define PITCHCRAFT_STEP_ENUMERATOR(identifier, value, name) Step##identifier = (value),
enum StepCode : int32_t { PITCHCRAFT_STEP_CODES(PITCHCRAFT_STEP_ENUMERATOR) };
#undef PITCHCRAFT_STEP_ENUMERATOR

// Bits of Game::keyFlags.
#define PITCHCRAFT_KEY_ENUMERATOR(identifier, value, name) Key##identifier = (value),
enum KeyFlag : uint32_t { PITCHCRAFT_KEY_BITS(PITCHCRAFT_KEY_ENUMERATOR) };
#undef PITCHCRAFT_KEY_ENUMERATOR

inline constexpr int kPlayerSlots = 11;  // player slots per team; index 0 is the goalkeeper
inline constexpr int kTeams = 2;

// The placement evaluators of the formation search (tactics/formation.h).
enum class Placement { Free, Attack, Defence };

// ---------------------------------------------------------------------------------------------

// The fields' comments stay aligned in one column.
// clang-format off
struct Player {
  int32_t hostWord;        // for the host's own use; the library neither reads nor writes it
  float x;                 // current position, world units (host)
  float y;
  float targetX;           // where the player is to go (library)
  float targetY;
  int32_t runMode;         // how the host moves the player; only shown in the team dump (host)
  int32_t role;            // a Role value (library)
  float heading;           // facing in degrees; forward is (-sin, cos), 0 faces +Y (host)
  int32_t rotateToTarget;  // 1 = turn towards the target (library, goalkeeper)
};
// clang-format on

// ---------------------------------------------------------------------------------------------

class Game;

// A team's methods take the Game whose record the team is part of: through it they reach the
// rest of that match (record/match.h), so that no state is shared between matches.
class Team {
public:
  float goalX;  // centre of the goal this team defends
  float goalY;
  float angle;  // playing direction in degrees: 0 defends the low-Y goal, 180 the high-Y goal
  Player players[kPlayerSlots];
  // Link to the other team: its index + 1, 0 = none. An index rather than an address keeps
  // the field 4 bytes wide on every platform, and records byte-identical across platforms.
  // The library's code never follows it (opponentTeam() derives the other team from this
  // record's own place), so no value the host writes here can lead astray.
  uint32_t opponent;
  int32_t teamIdx;  // 0 or 1

  // Safe access. The record is host memory, so an index read from it is checked before use.
  Team& opponentTeam(Game& game);
  const Team& opponentTeam(Game& game) const;
  Player* playerAt(Game& game, int i);  // nullptr unless 0 <= i < Game::playerCount()
  const Player* playerAt(Game& game, int i) const;
  bool isHumanControlled(Game& game, int i) const;  // player i is the person's: controlMode != 0, team 0
  bool hasBall(Game& game) const;                   // a state of possession, and teamIdxWithBall names this team

  // Who can take the ball (common/possession.cpp).
  int tryControlBall(Game& game, bool skipGoalKeeper) const;

  // Set-up and the referee's goal tests (match/setup.cpp).
  int init(Game& game, int idx, Team& other, float teamAngle);
  bool isBallInGoal(Game& game) const;
  bool isGoalKeeperInGoal(Game& game) const;

  // Restart positioning (match/restart.cpp).
  void positionPlayers(Game& game, float radius);

  // Goalkeeper and interception (ballplay/goalkeeper.cpp).
  int closestPlayerToBall(Game& game, bool skipGoalKeeper) const;
  void guardGoal(Game& game, float distance);
  void moveGoalKeeper(Game& game);

  // Passing (ballplay/passing.cpp).
  void passBall(Game& game, float aimX, float aimY);
  int playerInDirection(Game& game, float fromX, float fromY, float dirX, float dirY) const;
  bool isLevelOrAhead(Game& game, int playerIdx, float x, float y) const;
  bool isOffside(Game& game, int passerIdx, int receiverIdx) const;
  void passToPlayer(Game& game, Player& receiver, float speedFactor);
  void kickBallTo(Game& game, float x, float y, float speedFactor);

  // The ball carrier's pass, shot or dribble (ballplay/carrier.cpp).
  float nearestFieldPlayerDistance(Game& game, float x, float y) const;
  float positionScore(Game& game, float x, float y, bool checkBounds) const;
  bool passBallOrShootGoal(Game& game, float nearestOpponentDistance);
  void updateTargetOfBallReceiver(Game& game);
  int updateTargetsWithBall(Game& game);

  // Team tactics (tactics/).
  int teamUpdate(Game& game);
  void humanControl(Game& game);
  void updateTargets(Game& game);
  int assignRoles(Game& game);
  int formationOfTeamPlayers(Game& game, Placement evaluator, float spacing, float step, int code);
  int shiftBlock(Game& game, float margin, float step);
  int updateTargetOfBallAttacker(Game& game, int code);
  void dump(Game& game) const;
};

// ---------------------------------------------------------------------------------------------

class Game {
public:
  // clang-format off
  int32_t playersPerTeam;  // 1 to 11 (host, through pitchcraftInit); loops use playerCount()
  float fieldCenterX;      // centre spot
  float fieldCenterY;
  float fieldCenterZ;      // ground height of the pitch
  float fieldAngle;        // team 0's playing direction in degrees; only 0 sets a match up
  float fieldHalfLength;   // centre spot to each goal line, along Y
  float fieldHalfWidth;    // centre spot to each touch line, along X
  int32_t state;           // a MatchState value
  float ballX;             // ball position (host; library while a player holds the ball)
  float ballY;
  int32_t playerIdxWithBall;  // player of team teamIdxWithBall who holds the ball; -1 = nobody
  int32_t timer;              // match clock in milliseconds (host)
  int32_t ballControlled;     // 1 while a player holds the ball
  int32_t kickBall;           // 1 = a kick was ordered: the host gives the ball (kickX, kickY, kickZ)
  float kickX;
  float kickY;
  float kickZ;
  uint32_t keyFlags;          // KeyFlag bits held by the person (host); cleared after every step
  int32_t controlMode;        // how the person takes part; 0 = not at all
  int32_t controlledActor;    // index in team 0 of the person's player
  int32_t mutex;              // handshake: 1 = a step is due, 0 = the host owns the record, -1 = end
  int32_t stepResetWord;      // cleared by every step; read nowhere
  float goalWidth;            // goal mouth (host)
  float goalHeight;           // above fieldCenterZ
  float goalDepth;            // behind the goal line
  float ballZ;                // ball height, world Z (host)
  int32_t teamIdxWithBall;    // team in possession or entitled to the restart; -1 = none
  int32_t stateTimeout;       // timer value before which the state machine only waits
  int32_t gameEndMode;        // 0, 1, 2: 8, 5, 3 minutes; 3, 4, 5: 8, 5, 3 goals; else never
  int32_t goals0;
  int32_t goals1;
  float minX;                 // pitch bounds, inclusive
  float maxX;
  float minY;
  float maxY;
  float lastBallX;            // ball at the end of the previous step
  float lastBallY;
  float ballEstX;             // running mean of the ball position
  float ballEstY;
  int32_t lastTime;           // timer at the end of the previous step
  float ballSpeed;            // estimated ball speed, world units per second
  float ballHoldDistance;     // how far in front of its holder the ball lies
  float aimX;                 // the person's aim offset: 3.0, -3.0 or 0.0
  float aimY;
  uint8_t offsideRule;        // non-zero = the offside rule applies
  uint8_t padding177[3];
  int32_t savedControlMode;   // controlMode kept while a restart holds it at 0
  float servePosX;            // place of the next serve or throw-in
  float servePosY;
  float serveDistance;        // least distance of the opponents from the server
  uint8_t formationOnly;      // non-zero = the teams only keep a spacing formation (host)
  uint8_t padding197[3];
  int32_t ReachTargetTimeout; // timer value of the current restart deadline
  uint8_t logToConsole;       // non-zero = log entries are echoed to standard output
  uint8_t padding205[3];
  int32_t infoLevel;          // log thresholds: an entry of level L is written when L <= threshold
  int32_t warningLevel;
  int32_t errorLevel;
  uint32_t reserved220;       // nothing reads or writes it
  Team team[kTeams];
  int32_t stepCounter;        // decides which team is updated first
  int32_t estimateCounter;    // spaces the ball-speed estimates
  int32_t logCounter;         // entries handed to the log writer since it was opened
  uint32_t hThread;           // the worker thread's handle or identifier; 0 = none
  // clang-format on

  // Safe access to what the record's indices name.
  int playerCount() const;  // playersPerTeam clamped to 1..11: the bound of every team loop
  Team* teamAt(int idx);    // nullptr unless idx is 0 or 1
  Player* holder();         // player playerIdxWithBall of team teamIdxWithBall, or nullptr

  // Match flow (match/).
  int init();
  int gameUpdate() noexcept;  // nothing in a step throws: the exports jump straight to it
  bool insideFieldBounds(float x, float y) const;
};

// ---------------------------------------------------------------------------------------------
// The safe accessors, inline: every loop and index check of the tactics goes through them.

inline int Game::playerCount() const {
  if (playersPerTeam < 1) return 1;
  if (playersPerTeam > kPlayerSlots) return kPlayerSlots;
  return playersPerTeam;
}

inline Team* Game::teamAt(int idx) { return idx == 0 || idx == 1 ? &team[idx] : nullptr; }

inline Player* Game::holder() {
  Team* t = teamAt(teamIdxWithBall);
  return t ? t->playerAt(*this, playerIdxWithBall) : nullptr;
}

inline bool Game::insideFieldBounds(float x, float y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }

inline bool Team::hasBall(Game& game) const {
  bool possessionState =
      game.state == StateHasBall || game.state == StateMustServe || game.state == StateGoalKeeperHasBall;
  return possessionState && game.teamIdxWithBall == teamIdx;
}

inline Team& Team::opponentTeam(Game& game) { return this == &game.team[0] ? game.team[1] : game.team[0]; }

inline const Team& Team::opponentTeam(Game& game) const { return this == &game.team[0] ? game.team[1] : game.team[0]; }

inline Player* Team::playerAt(Game& game, int i) { return i >= 0 && i < game.playerCount() ? &players[i] : nullptr; }

inline const Player* Team::playerAt(Game& game, int i) const {
  return i >= 0 && i < game.playerCount() ? &players[i] : nullptr;
}

inline bool Team::isHumanControlled(Game& game, int i) const {
  return game.controlMode != 0 && teamIdx == 0 && i == game.controlledActor;
}
