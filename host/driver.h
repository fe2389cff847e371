// The match driver: one host frame at a time, exactly as a game script drives the library.
//
// Each frame: write the world into the record (ball, players, clock, keys), hand the step over
// (a direct call of pitchcraftUpdate, or the worker's mutex handshake), read what the library
// decided, carry out a new kick order once, and move players and ball for one frame.
//
// Sections: set-up | frame record | KickTracker | MatchDriver.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine_api.h"
#include "person.h"
#include "physics.h"
#include "record_view.h"
#include "scripted_human.h"

namespace pitchhost {

class HostError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class DriveMode { Direct, Worker };

struct MatchSetup {
  int32_t playersPerTeam = 11;  // 1 to 11
  int32_t controlMode = 0;      // 0: computer against computer; else the scripted person plays team 0
  int32_t gameEndMode = 0;      // the library's end rule
  bool formationOnly = false;
  int fps = 30;      // host frames per second of match time
  int32_t seed = 0;  // non-zero: handed to pitchcraftSeedRandom before the set-up
  DriveMode mode = DriveMode::Direct;
  // false: FrameInfo::before and after stay empty, for callers who read the world from
  // MatchDriver::world(); the two copies are a fifth of a host frame's work.
  bool frameWorlds = true;
  Pitch pitch;
  PhysicsParams physics;
  int workerTimeoutMs = 10000;  // a worker step that takes longer is an error
  // The page's person (play.html, host/person.h): his shot and pass go where he aims, he may
  // sprint and press, his side takes the kick-off, and the computer's side runs at the speeds of
  // the difficulty. Off, the match is the library's as pitchcraft-sim plays it.
  bool personSkills = false;
  Difficulty difficulty = Difficulty::None;
  PersonKickParams personKick;
  SprintParams sprint;
  TackleParams tackle;
  // DriveMode::Direct: time each engine step (FrameInfo::stepNanoseconds, 0 when off); the two
  // clock readings are some 3 % of a frame, which a host that reads no timings need not pay.
  bool timeSteps = true;
};

// What a person at the page (keyboard, pad or touch screen) does in one frame, instead of the
// scripted person.
struct PersonInput {
  uint32_t keys = 0;       // the keyFlags he holds
  float kickPower = 0.0f;  // 0 to 1 (kickPowerOfHold), for a kick that his KeyPass orders now
  // With MatchSetup::personSkills: an analog aim as a world direction ((0, 0): the keys' aim),
  // the sprint held, and the press held (his player runs at the ball the other side carries).
  float aimX = 0.0f, aimY = 0.0f;
  bool sprint = false;
  bool press = false;
};

struct World {
  Ball ball;
  PlayerBody players[kTeams][kPlayerSlots];
};

// The library's outputs after one step, as read from the record.
struct StepOutputs {
  int32_t state = 0;
  int32_t teamIdxWithBall = -1;
  int32_t playerIdxWithBall = -1;
  int32_t kickBall = 0;
  float kickX = 0.0f, kickY = 0.0f, kickZ = 0.0f;
  float ballX = 0.0f, ballY = 0.0f;  // where the library put the ball (at the holder's feet)
  float servePosX = 0.0f, servePosY = 0.0f;
  int32_t goals[2] = {0, 0};
  int32_t controlMode = 0;
  int32_t controlledActor = 0;
  struct Player {
    float targetX = 0.0f, targetY = 0.0f;
    int32_t role = 0;
    int32_t rotateToTarget = 0;
  } players[kTeams][kPlayerSlots];

  // The holder's team and index, or -1 when nobody valid holds the ball.
  int holderTeam(int playersPerTeam) const;
};

struct FrameInfo {
  int64_t frame = 0;      // 0 for the first step
  int32_t timer = 0;      // the clock written before this step, ms
  int32_t dtMs = 0;       // length of this frame, ms
  uint32_t keyFlags = 0;  // keys written before this step
  int32_t stateBefore = 0;
  StepOutputs out;
  int32_t stepCode = 0;
  bool stepCodeKnown = false;   // the worker discards the code; direct calls return it
  int64_t stepNanoseconds = 0;  // wall time of the call, or of the handshake
  bool newKick = false;         // a kick order not seen before
  bool personKick = false;      // ... ordered by the person's KeyPass: his player kicked
  bool kickCarriedOut = false;  // ... given to the ball (not when a player holds it again at once)
  bool invalidKick = false;     // a new kick order with a vector or point that is not finite
  int invalidTargets = 0;       // players whose target is not finite, left standing
  PersonKickKind personKickKind = PersonKickKind::Library;  // what the host made of his kick
  int passReceiver = -1;                                    // the team-mate his pass went to, -1 for none
  float kickedFrom[2] = {0.0f, 0.0f};                       // where the host kicked the ball from, for a new kick
  float kicked[3] = {0.0f, 0.0f, 0.0f};                     // ... and the kick vector it gave it
  bool sprinting = false;                                   // his player sprinted in this frame
  bool pressing = false;                                    // ... ran at the ball carrier
  World before;                                             // the world as written before the step
  World after;                                              // the world after the frame
};

// Tells a new kick order from one already carried out. The library leaves kickBall at 1 until
// a player holds the ball again, so 1 alone does not mean a new kick; a changed vector does,
// since the library may take the ball and kick it again within one step.
class KickTracker {
public:
  bool isNewKick(int32_t kickBall, float kickX, float kickY, float kickZ);

private:
  bool carried_ = false;
  float last_[3] = {0.0f, 0.0f, 0.0f};
};

// ---------------------------------------------------------------------------------------------

class MatchDriver {
public:
  MatchDriver(const EngineApi& api, const MatchSetup& setup);
  ~MatchDriver();
  MatchDriver(const MatchDriver&) = delete;
  MatchDriver& operator=(const MatchDriver&) = delete;

  // Seeds, sets the match up and, in the worker mode, starts the worker. Throws HostError.
  void start();
  // One host frame, the scripted person pressing the keys (control modes other than 0). Throws
  // HostError when the worker does not answer.
  const FrameInfo& playFrame();
  // One host frame with a person's keys; a kick of his goes with its power.
  const FrameInfo& playFrame(const PersonInput& person);
  // Ends the worker (pitchcraftEndThread); returns its result, 0 in the direct mode.
  int32_t stop();

  // For hosts whose agents steer players themselves (host/vector_env.h). While steered, player
  // `player` of team `team` runs toward (x, y), facing where he runs, whatever target the library
  // gives him. Indices outside the teams are ignored.
  void steer(int team, int player, float x, float y);
  void releaseAll();
  // Puts the world as given (a drill's start positions), before the next frame.
  void place(const World& world);
  // The seed of the next start(), for a host that plays many episodes with one driver.
  void setSeed(int32_t seed) { setup_.seed = seed; }
  // Called after each step, before the driver reads what the step decided: a host may write the
  // record there (the vector environment takes back a kick that the library ordered for an
  // agent's player). nullptr: none.
  using StepHook = void (*)(void* context, const RecordView& rec);
  void setAfterStep(StepHook hook, void* context);

  bool finished() const { return frame_ > 0 && last_.out.state == kStateFinished; }
  // The frame just played; after a HostError, the inputs of the one that failed.
  const FrameInfo& lastFrame() const { return last_; }
  int64_t framesPlayed() const { return frame_; }
  const World& world() const { return world_; }
  const MatchSetup& setup() const { return setup_; }
  RecordView record() const { return RecordView(base_); }
  const Stamina& stamina() const { return stamina_; }

private:
  const FrameInfo& play(const PersonInput* person);
  void writeInputs(uint32_t keys);
  void runStep(FrameInfo& info);
  void movePlayers(FrameInfo& info, const PersonInput* person, float dt);
  int32_t timerAt(int64_t frame) const;

  EngineApi api_;
  MatchSetup setup_;
  void* base_ = nullptr;
  bool workerRunning_ = false;
  int64_t frame_ = 0;
  World world_;
  KickTracker kicks_;
  ScriptedHuman human_;
  FrameInfo last_;
  Stamina stamina_;
  bool kickOffTaken_ = false;  // the person's side had the ball once: the kick-off is over
  struct ShotRead {
    bool on = false;
    float x = 0.0f, y = 0.0f;  // where the person's shot crosses the goal line
  } read_;                     // a shot of his that the computer's goalkeeper reads
  struct Steering {
    bool on = false;
    float x = 0.0f, y = 0.0f;
  } steering_[kTeams][kPlayerSlots];
  StepHook afterStep_ = nullptr;
  void* afterStepContext_ = nullptr;
};

// What the library decided, as the record after a step shows it.
StepOutputs readStepOutputs(const RecordView& rec);
// Whether the kick ordered in a step was the person's: his KeyPass among the keys written before
// it, in open play (which the reset key starts at once; a serve is the computer's), team 0
// kicking, and the kick marking the player he steers as the one who passed. The host gives such
// a kick its power; the report counts it as his.
bool isPersonKick(uint32_t keys, int32_t stateBefore, const StepOutputs& out, int playersPerTeam);
// The world as the record shows it: the ball and every player's position and heading (no
// velocities: the record has none).
World worldOf(const RecordView& rec);
// And the other way: the ball and the first `playersPerTeam` players of each team into the
// record, as the driver writes them before every step (also for a pass ordered between steps,
// which matchPassBall reads from the record, and for a copy of the match tried ahead).
void writeWorld(const RecordView& rec, const World& w, int playersPerTeam);

// Where the host's players stand before the first step: each team in its own half, the
// goalkeeper in front of his goal, the ball on the centre spot.
void placeForKickOff(World& world, const Pitch& pitch, int playersPerTeam);

}  // namespace pitchhost
