/*
 * Plays a match frame by frame between the host's physics and an engine that gives its orders
 * through a shared record. start() checks the engine's exports, sets the match up and places the
 * players, and must come before the first frame. Each frame then writes the world, the timer and
 * the keys into the record, runs one engine step, reads the orders back, launches a newly ordered
 * kick, moves the players and last the ball. world_ is the authority on positions between frames,
 * and frame_ on time. The engine steps either by a direct call or on its own worker thread.
 */
#include "driver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>

namespace pitchhost {

namespace {

using Clock = std::chrono::steady_clock;

int64_t nanosSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

void require(bool present, const char* name) {
  if (!present) throw HostError(std::string("the library does not export ") + name);
}

}  // namespace

bool isPersonKick(uint32_t keys, int32_t stateBefore, const StepOutputs& out, int playersPerTeam) {
  const int32_t me = out.controlledActor;
  const bool openPlay = stateBefore == kStateHasBall || (keys & kKeyReset) != 0;
  // The range test on me stands before the role lookup, which would otherwise read outside the
  // players' table for -1.
  return (keys & kKeyPass) != 0 && openPlay && out.controlMode != 0 && out.teamIdxWithBall == 0 && me >= 0 &&
         me < playersPerTeam && out.players[0][me].role == kRolePassedBall;
}

int StepOutputs::holderTeam(int playersPerTeam) const {
  // Gives -1 for a free ball and for an index out of range alike, so a caller that gets 0 or 1 can
  // index the players with playerIdxWithBall without a further check.
  if (playerIdxWithBall < 0 || playerIdxWithBall >= playersPerTeam) return -1;
  if (teamIdxWithBall != 0 && teamIdxWithBall != 1) return -1;
  return teamIdxWithBall;
}

bool KickTracker::isNewKick(int32_t kickBall, float kickX, float kickY, float kickZ) {
  if (kickBall != 1) {
    carried_ = false;
    return false;
  }
  // The flag can stay up over several frames for one kick. The same vector in three such frames
  // gives true, false, false; once the flag has been down, the same vector counts as new again.
  if (carried_ && sameBits(kickX, last_[0]) && sameBits(kickY, last_[1]) && sameBits(kickZ, last_[2])) return false;
  carried_ = true;
  last_[0] = kickX;
  last_[1] = kickY;
  last_[2] = kickZ;
  return true;
}

void placeForKickOff(World& world, const Pitch& pitch, int playersPerTeam) {
  world = World{};
  world.ball.x = pitch.centerX;
  world.ball.y = pitch.centerY;
  world.ball.z = pitch.centerZ;
  const int fieldPlayers = playersPerTeam - 1;
  // The field players stand in a near-square grid: 10 of them give ceil(3.16) = 4 columns and 3
  // rows, holding 4, 4 and 2 players.
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(fieldPlayers)))));
  const int rows = fieldPlayers > 0 ? (fieldPlayers + columns - 1) / columns : 0;
  for (int t = 0; t < kTeams; ++t) {
    const float side = t == 0 ? -1.0f : 1.0f;  // team 0 defends the low-Y goal
    PlayerBody& keeper = world.players[t][0];
    keeper.x = pitch.centerX;
    keeper.y = pitch.centerY + side * (pitch.halfLength - 2.0f);
    keeper.heading = t == 0 ? 0.0f : 180.0f;
    for (int i = 0; i < fieldPlayers; ++i) {
      const int row = i / columns, column = i % columns;
      // The last row can be short, and its own count spreads it over the width instead of leaving
      // it to one side.
      const int inRow = std::min(columns, fieldPlayers - row * columns);
      PlayerBody& p = world.players[t][i + 1];
      // A row of 4 stands at -0.6, -0.2, 0.2 and 0.6 of the half width. With 3 rows the depths are
      // 0.30, 0.45 and 0.60 of the half length, so each team starts in its own half.
      p.x = pitch.centerX +
            pitch.halfWidth * (static_cast<float>(column + 1) / static_cast<float>(inRow + 1) * 2.0f - 1.0f);
      p.y = pitch.centerY +
            side * pitch.halfLength * (0.15f + 0.6f * static_cast<float>(row + 1) / static_cast<float>(rows + 1));
      p.heading = keeper.heading;
    }
  }
}

MatchDriver::MatchDriver(const EngineApi& api, const MatchSetup& setup) : api_(api), setup_(setup) {}

MatchDriver::~MatchDriver() {
  // An exception that leaves a destructor ends the program, so whatever stop() throws is dropped
  // here.
  try {
    stop();
  } catch (...) {
  }
}

// Worked out from the frame number rather than summed, so rounding does not build up: at 60 frames
// a second, frames 1, 2 and 3 are at 16, 33 and 50 ms.
int32_t MatchDriver::timerAt(int64_t frame) const { return static_cast<int32_t>(frame * 1000 / setup_.fps); }

void MatchDriver::start() {
  // These checks come before the first engine call; timerAt divides by the frame rate, and the
  // player count bounds the loops over the fixed tables.
  if (setup_.playersPerTeam < 1 || setup_.playersPerTeam > kPlayerSlots)
    throw HostError("players per team must be 1 to 11");
  if (setup_.fps < 1) throw HostError("the frame rate must be at least 1");
  require(api_.getGameAdr, "getGameAdr");
  require(api_.pitchcraftInit, "pitchcraftInit");
  // Just the functions of the chosen mode are demanded, so a library without the worker exports
  // can still be driven directly.
  if (setup_.mode == DriveMode::Direct) {
    require(api_.pitchcraftUpdate, "pitchcraftUpdate");
  } else {
    require(api_.pitchcraftStartThread, "pitchcraftStartThread");
    require(api_.pitchcraftEndThread, "pitchcraftEndThread");
  }
  if (setup_.seed != 0) require(api_.pitchcraftSeedRandom, "pitchcraftSeedRandom");

  base_ = api_.getGameAdr(api_.context);
  if (!base_) throw HostError("getGameAdr returned no address");
  if (api_.getPlayersAdr) {
    // The library's own idea of where the player records start must match the host's table.
    auto* base = static_cast<unsigned char*>(base_);
    for (int t = 0; t < kTeams; ++t) {
      if (api_.getPlayersAdr(api_.context, t) != base + RecordView::playerOffset(t, 0)) {
        throw HostError("the library's record layout differs from the host's: getPlayersAdr(" + std::to_string(t) +
                        ") is not the record's address + " + std::to_string(RecordView::playerOffset(t, 0)));
      }
    }
  }

  // Seeded ahead of the set-up, so that any random draw made there already follows the seed. A
  // seed of 0 leaves the engine's generator alone.
  if (setup_.seed != 0) api_.pitchcraftSeedRandom(api_.context, setup_.seed);
  const Pitch& p = setup_.pitch;
  api_.pitchcraftInit(api_.context, setup_.playersPerTeam, setup_.controlMode, setup_.gameEndMode, p.centerX, p.centerY,
                      p.centerZ, 0.0f, p.halfLength, p.halfWidth);
  RecordView rec(base_);
  // The set-up call takes no goal size, so the three measures go straight into the record after
  // it.
  rec.set(rec::goalWidth, p.goalWidth);
  rec.set(rec::goalHeight, p.goalHeight);
  rec.set(rec::goalDepth, p.goalDepth);
  placeForKickOff(world_, p, setup_.playersPerTeam);
  if (setup_.personSkills && setup_.controlMode != 0 && setup_.playersPerTeam > 1) {
    // The person's side kicks off: its foremost field player stands at the ball, facing the goal
    // his side attacks, and stays there until play starts (movePlayers).
    int taker = 1;
    // Foremost means the highest Y, as team 0 attacks +Y. The keeper in slot 0 is left out, and a
    // tie keeps the lower number: in a side of 11 the whole front row is level, so player 1 takes
    // the kick-off.
    for (int i = 2; i < setup_.playersPerTeam; ++i) {
      if (world_.players[0][i].y > world_.players[0][taker].y) taker = i;
    }
    world_.players[0][taker].x = world_.ball.x;
    world_.players[0][taker].y = world_.ball.y - 0.55f;
    world_.players[0][taker].heading = 0.0f;
  }
  frame_ = 0;
  last_ = FrameInfo{};
  read_ = ShotRead{};

  if (setup_.mode == DriveMode::Worker) {
    auto mutex = rec.mutexWord();
    // A -1 left in the mutex word is cleared before the thread starts. workerRunning_ goes up only
    // after a successful start, so stop() does not try to end a thread that never ran.
    if (mutex.load(std::memory_order_acquire) == -1) mutex.store(0, std::memory_order_release);
    int32_t r = api_.pitchcraftStartThread(api_.context);
    if (r != 0) throw HostError("pitchcraftStartThread returned " + std::to_string(r));
    workerRunning_ = true;
  }
}

// Returns 0 when no worker runs and -1 while a step is due; in that case workerRunning_ stays set,
// so a later call can try again. Otherwise the result is the engine's own.
int32_t MatchDriver::stop() {
  if (!workerRunning_) return 0;
  // Never while a step is due: the worker would write 0 over the end request.
  if (RecordView(base_).mutexWord().load(std::memory_order_acquire) == 1) return -1;
  workerRunning_ = false;
  return api_.pitchcraftEndThread(api_.context);
}

void MatchDriver::writeInputs(uint32_t keys) {
  RecordView rec(base_);
  // The positions are written anew for each step, so whatever the record held for the players in
  // the match and the ball is replaced by the host's world.
  writeWorld(rec, world_, setup_.playersPerTeam);
  rec.set(rec::timer, timerAt(frame_));
  rec.set(rec::keyFlags, keys);
  // The match set-up clears it, so it is written every step.
  if (setup_.formationOnly) rec.set(rec::formationOnly, uint8_t{1});
}

void MatchDriver::runStep(FrameInfo& info) {
  if (setup_.mode == DriveMode::Direct) {
    // Without timeSteps the clock is not read at all and the duration is reported as 0.
    if (!setup_.timeSteps) {
      info.stepCode = api_.pitchcraftUpdate(api_.context);
      info.stepNanoseconds = 0;
      info.stepCodeKnown = true;
      return;
    }
    auto t0 = Clock::now();
    info.stepCode = api_.pitchcraftUpdate(api_.context);
    info.stepNanoseconds = nanosSince(t0);
    info.stepCodeKnown = true;
    return;
  }
  auto mutex = RecordView(base_).mutexWord();
  auto t0 = Clock::now();
  // The release store hands the inputs written before it to the worker, and 1 means that a step is
  // due. The worker changes the word when it is done, and the acquire load in the loop makes its
  // outputs visible here before they are read.
  mutex.store(1, std::memory_order_release);
  const auto deadline = t0 + std::chrono::milliseconds(setup_.workerTimeoutMs);
  while (mutex.load(std::memory_order_acquire) == 1) {
    if (Clock::now() > deadline) {
      throw HostError("the worker did not finish a step within " + std::to_string(setup_.workerTimeoutMs) +
                      " ms (mutex stayed 1)");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Includes the sleep between two looks at the word, so it can exceed the step's own time by 50
  // microseconds or more.
  info.stepNanoseconds = nanosSince(t0);
  // The worker passes no result back, so stepCode keeps the 0 that play() gave it.
  info.stepCodeKnown = false;
}

namespace {

void readStepOutputsInto(const RecordView& rec, StepOutputs& out) {
  out.state = rec.get(rec::state);
  out.teamIdxWithBall = rec.get(rec::teamIdxWithBall);
  out.playerIdxWithBall = rec.get(rec::playerIdxWithBall);
  out.kickBall = rec.get(rec::kickBall);
  out.kickX = rec.get(rec::kickX);
  out.kickY = rec.get(rec::kickY);
  out.kickZ = rec.get(rec::kickZ);
  out.ballX = rec.get(rec::ballX);
  out.ballY = rec.get(rec::ballY);
  out.servePosX = rec.get(rec::servePosX);
  out.servePosY = rec.get(rec::servePosY);
  out.goals[0] = rec.get(rec::goals0);
  out.goals[1] = rec.get(rec::goals1);
  out.controlMode = rec.get(rec::controlMode);
  out.controlledActor = rec.get(rec::controlledActor);
  for (int t = 0; t < kTeams; ++t) {
    // Slots beyond the players per team are read too, so whoever uses them has to stop at the
    // match's own count.
    for (int i = 0; i < kPlayerSlots; ++i) {
      StepOutputs::Player& p = out.players[t][i];
      p.targetX = rec.player(t, i, playerRec::targetX);
      p.targetY = rec.player(t, i, playerRec::targetY);
      p.role = rec.player(t, i, playerRec::role);
      p.rotateToTarget = rec.player(t, i, playerRec::rotateToTarget);
    }
  }
}

}  // namespace

StepOutputs readStepOutputs(const RecordView& rec) {
  StepOutputs out;
  readStepOutputsInto(rec, out);
  return out;
}

void writeWorld(const RecordView& rec, const World& w, int playersPerTeam) {
  // Keeps a wrong count inside the record's table; slots from n on keep what they had.
  const int n = std::clamp(playersPerTeam, 0, kPlayerSlots);
  rec.set(rec::ballX, w.ball.x);
  rec.set(rec::ballY, w.ball.y);
  rec.set(rec::ballZ, w.ball.z);
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < n; ++i) {
      rec.setPlayer(t, i, playerRec::x, w.players[t][i].x);
      rec.setPlayer(t, i, playerRec::y, w.players[t][i].y);
      rec.setPlayer(t, i, playerRec::heading, w.players[t][i].heading);
    }
  }
}

World worldOf(const RecordView& rec) {
  // The record supplies just positions and headings; whatever else a World holds keeps its
  // default, so this is no full copy of a world in motion.
  World w;
  w.ball.x = rec.get(rec::ballX);
  w.ball.y = rec.get(rec::ballY);
  w.ball.z = rec.get(rec::ballZ);
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < kPlayerSlots; ++i) {
      PlayerBody& p = w.players[t][i];
      p.x = rec.player(t, i, playerRec::x);
      p.y = rec.player(t, i, playerRec::y);
      p.heading = rec.player(t, i, playerRec::heading);
    }
  }
  return w;
}

void MatchDriver::movePlayers(FrameInfo& info, const PersonInput* person, float dt) {
  const int n = setup_.playersPerTeam;
  const bool skills = person && setup_.personSkills;
  // Without a person's skills a whole team moves in one stepTeam call. With them each player is
  // stepped alone, since speed, target and facing can differ from one to the next.
  if (!skills) {
    static_assert(kPlayerSlots <= TeamOrders::kLanes);
    for (int t = 0; t < kTeams; ++t) {
      TeamOrders orders{};
      for (int i = 0; i < n; ++i) {
        const StepOutputs::Player& o = info.out.players[t][i];
        const Steering& steered = steering_[t][i];
        orders.targetX[i] = steered.on ? steered.x : o.targetX;
        orders.targetY[i] = steered.on ? steered.y : o.targetY;
        // -1, with all its bits set, means yes and 0 no. A steered player is not made to face his
        // target, whatever the engine asked for.
        orders.faceTarget[i] = !steered.on && o.rotateToTarget == 1 ? -1 : 0;
      }
      info.invalidTargets += stepTeam(world_.players[t], orders, n, setup_.physics, dt);
    }
    return;
  }
  const Handicap handicap = handicapOf(setup_.difficulty, setup_.physics);
  const int holderTeam = info.out.holderTeam(n);
  if (holderTeam >= 0 || info.out.state != kStateHasBall) read_.on = false;  // the shot is over
  // With control off, me is -1 and matches no player in the loops below.
  const int me = info.out.controlMode != 0 ? info.out.controlledActor : -1;
  if (holderTeam == 0) kickOffTaken_ = true;
  // Until his side first has the ball, its field player nearest the centre spot goes for it: the
  // library hands the kick-off to team 0 but leaves the ball free, and his players start further
  // back than the computer's reach for it.
  int kickOffTaker = -1;
  if (!kickOffTaken_ && (info.out.state == kStateInitPositions || info.out.state == kStateHasBall) && holderTeam < 0) {
    // Squared distances are enough to find the nearest. The search starts at 1 to leave the keeper
    // in his goal, and with no field players the taker stays -1.
    float best = 1e30f;
    for (int i = 1; i < n; ++i) {
      const PlayerBody& p = world_.players[0][i];
      const float d = (p.x - world_.ball.x) * (p.x - world_.ball.x) + (p.y - world_.ball.y) * (p.y - world_.ball.y);
      if (d < best) {
        best = d;
        kickOffTaker = i;
      }
    }
  }
  // The press is an all-out run at the carrier: it spends the sprint's stamina, and an empty bar
  // ends it, so that a person picks his moment rather than chasing every ball.
  const bool canPress = person->press && me >= 0 && me < n && holderTeam == 1 && info.out.state == kStateHasBall;
  // A press draws on the same bar as a sprint, at the pressDrain rate instead of 1. When
  // stepStamina says no, pressing goes down with it and the player goes back to his ordinary
  // target.
  info.sprinting = stepStamina(stamina_, (person->sprint || canPress) && me >= 0 && info.out.state == kStateHasBall, dt,
                               setup_.sprint, canPress ? setup_.sprint.pressDrain : 1.0f);
  info.pressing = canPress && info.sprinting;
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < n; ++i) {
      const StepOutputs::Player& o = info.out.players[t][i];
      // A fresh copy for each player, so that one player's handicap or sprint does not carry over
      // to the next.
      PhysicsParams k = setup_.physics;
      const Steering& steered = steering_[t][i];
      // The first target is the steered point or the engine's order. The press, the stand-off, the
      // kick-off and the keeper's read below may each replace it, and the last one that applies
      // wins.
      float tx = steered.on ? steered.x : o.targetX, ty = steered.on ? steered.y : o.targetY;
      bool face = !steered.on && o.rotateToTarget == 1;
      if (t == 1) k.runSpeed = i == 0 ? handicap.keeperRunSpeed : handicap.fieldRunSpeed;
      if (t == 1 && i == 0) k.acceleration = handicap.keeperAcceleration;
      bool fast = t == 0 && i == me && info.sprinting;
      // Pressing implies that team 1 holds the ball, which makes playerIdxWithBall a valid index
      // here. pressTarget rewrites the target and decides whether he still runs at sprint speed.
      if (t == 0 && i == me && info.pressing) {
        fast = pressTarget(world_.players[0][i], world_.players[1][info.out.playerIdxWithBall], world_.ball.x,
                           world_.ball.y, tx, ty);
        face = false;
      }
      if (fast) k.runSpeed *= setup_.sprint.speedFactor;
      // Stands after the press, so that a tackle which is not allowed holds the player off even in
      // an all-out run. The test gets the ordinary run speed, not the sprint's.
      if (t == 0 && i == me && holderTeam == 1 && info.out.state == kStateHasBall) {
        const PlayerBody& carrier = world_.players[1][info.out.playerIdxWithBall];
        if (!tackleAllowed(world_.players[0][i], carrier, world_.ball.x, world_.ball.y, setup_.physics.runSpeed,
                           setup_.tackle)) {
          tackleStandOff(world_.players[0][i], world_.ball.x, world_.ball.y, setup_.tackle, tx, ty);
        }
      }
      if (t == 0 && i == kickOffTaker) {
        tx = world_.ball.x;
        ty = world_.ball.y - 0.55f;  // behind the ball, facing the goal he attacks
        face = false;
      }
      const bool reads = t == 1 && i == 0 && read_.on;
      if (reads) {
        tx = read_.x;
        ty = read_.y - 0.4f;  // on his line, where the shot crosses it
        face = false;
      }
      if (!stepPlayer(world_.players[t][i], tx, ty, face, k, dt)) ++info.invalidTargets;
      // Set after the step, because stepPlayer works on the heading as well; this way he moves
      // along his line and still looks at the ball.
      if (reads) {
        PlayerBody& p = world_.players[1][0];
        p.heading = headingOf(world_.ball.x - p.x, world_.ball.y - p.y);  // facing the ball
      }
      if (t == 0 && i == kickOffTaker) {
        PlayerBody& p = world_.players[0][i];
        const float dx = world_.ball.x - p.x, dy = world_.ball.y - p.y;
        // The limit is a squared distance, so he turns to the ball from about 1.4 m away.
        if (dx * dx + dy * dy < 2.0f) p.heading = headingOf(dx, dy);
      }
    }
  }
}

void MatchDriver::steer(int team, int player, float x, float y) {
  // An index outside the tables is ignored. A valid one replaces the engine's target from the next
  // movement on, until another call for the same player or releaseAll().
  if (team < 0 || team >= kTeams || player < 0 || player >= kPlayerSlots) return;
  steering_[team][player] = Steering{true, x, y};
}

void MatchDriver::releaseAll() {
  for (auto& team : steering_) {
    for (Steering& s : team) s.on = false;
  }
}

// Takes effect with the next frame's inputs; the frame count and so the timer run on.
void MatchDriver::place(const World& world) { world_ = world; }

void MatchDriver::setAfterStep(StepHook hook, void* context) {
  // The hook runs between the engine's step and the reading of its outputs, so what it changes in
  // the record, such as a kick taken back, already counts in the same frame. One hook is held at a
  // time, and a null one switches it off.
  afterStep_ = hook;
  afterStepContext_ = context;
}

const FrameInfo& MatchDriver::playFrame() { return play(nullptr); }

const FrameInfo& MatchDriver::playFrame(const PersonInput& person) { return play(&person); }

const FrameInfo& MatchDriver::play(const PersonInput* person) {
  if (!base_) throw HostError("the match was not started");
  RecordView rec(base_);
  const int n = setup_.playersPerTeam;
  // Filled in place, field by field: a copy of the frame's record costs as much as a player's
  // frame. Every field is set below, out by readStepOutputsInto.
  FrameInfo& info = last_;
  info.frame = frame_;
  info.timer = timerAt(frame_);
  // The difference of two timer values, so the physics steps add up to exactly the time the engine
  // is told: 16, 17 and 17 ms at 60 frames a second.
  info.dtMs = timerAt(frame_ + 1) - info.timer;
  info.stateBefore = rec.get(rec::state);
  info.stepCode = 0;
  info.newKick = info.personKick = info.kickCarriedOut = info.invalidKick = false;
  info.invalidTargets = 0;

  uint32_t keys = person ? person->keys : 0;
  // With control on but no person at hand, human_ makes up the keys from the record and world as
  // they stand before the step.
  if (!person && setup_.controlMode != 0) {
    HumanSight sight{rec.get(rec::controlMode),
                     rec.get(rec::controlledActor),
                     info.stateBefore,
                     rec.get(rec::teamIdxWithBall),
                     rec.get(rec::playerIdxWithBall),
                     n,
                     world_.players,
                     world_.ball.x,
                     world_.ball.y};
    keys = human_.keys(sight, setup_.pitch, info.timer);
  }
  info.keyFlags = keys;
  writeInputs(keys);
  if (setup_.frameWorlds) info.before = world_;

  runStep(info);
  if (afterStep_) afterStep_(afterStepContext_, rec);
  readStepOutputsInto(rec, info.out);

  const float dt = static_cast<float>(info.dtMs) / 1000.0f;
  const int holderTeam = info.out.holderTeam(n);
  // The tracker remembers the last vector, so it is asked once in each frame, even when a player
  // holds the ball; a skipped frame could hide that the flag went down.
  info.newKick = kicks_.isNewKick(info.out.kickBall, info.out.kickX, info.out.kickY, info.out.kickZ);
  info.personKick = info.newKick && isPersonKick(keys, info.stateBefore, info.out, n);
  if (info.newKick && holderTeam < 0) {
    // Work on copies: info.out keeps the kick as the engine ordered it, while info.kicked records
    // the one handed to the ball after aim and charge.
    float kickX = info.out.kickX, kickY = info.out.kickY, kickZ = info.out.kickZ;
    float fromX = info.out.ballX, fromY = info.out.ballY;
    if (info.personKick && person && setup_.personSkills) {
      info.personKickKind = aimPersonKick(world_, info.out.controlledActor, n, keys, person->aimX, person->aimY,
                                          person->kickPower, setup_.pitch, setup_.physics, setup_.personKick, fromX,
                                          fromY, kickX, kickY, kickZ, &info.passReceiver);
    } else if (info.personKick && person) {
      // Without the skills the engine's own kick is kept as the base, and the person's power is
      // applied to it.
      chargeKick(kickX, kickY, kickZ, person->kickPower, setup_.physics);
    }
    info.kickCarriedOut = applyKick(world_.ball, fromX, fromY, kickX, kickY, kickZ, setup_.pitch, setup_.physics);
    // The keeper reads just a person's shot that really left; passes and rejected kicks leave
    // read_ as it was.
    if (setup_.personSkills && info.personKick && info.personKickKind == PersonKickKind::Shot && info.kickCarriedOut) {
      read_.on = keeperReadsShot(fromX, fromY, kickX, kickY, setup_.pitch,
                                 handicapOf(setup_.difficulty, setup_.physics).keeperReads, read_.x, read_.y);
    }
    info.kickedFrom[0] = fromX;
    info.kickedFrom[1] = fromY;
    info.kicked[0] = kickX;
    info.kicked[1] = kickY;
    info.kicked[2] = kickZ;
    info.invalidKick = !info.kickCarriedOut;
  }

  // Players move before the ball, so that a held ball is set at the feet of the holder's new
  // position rather than trailing him by a frame.
  movePlayers(info, person, dt);

  if (holderTeam >= 0) {
    float hold = rec.get(rec::ballHoldDistance);
    // Written as a negated range so that NaN fails it too; anything outside 0 to 5 becomes 1.
    if (!(hold >= 0.0f && hold <= 5.0f)) hold = 1.0f;
    placeAtFeet(world_.ball, world_.players[holderTeam][info.out.playerIdxWithBall], hold, setup_.pitch);
  } else {
    stepBall(world_.ball, setup_.pitch, setup_.physics, dt);
  }

  if (setup_.frameWorlds) info.after = world_;
  // Counted up last, so a step that throws leaves the frame number where it was.
  ++frame_;
  return info;
}

}  // namespace pitchhost
