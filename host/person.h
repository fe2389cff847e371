// What a person at the page gets from the host beyond the library's keys: his shot goes where he
// aims it, his pass to the free team-mate he aims at, a sprint with stamina, a press that runs
// his player at the ball carrier, the kick-off for his side, and a handicap of the computer's
// side by the difficulty he chose. None of it touches the record's layout or the library: the
// host decides how a kick becomes the ball's flight and how fast players run, as it already does
// for the charged kick. The scripted person of pitchcraft-sim uses none of it.
//
// Sections: difficulty | aim | shot and pass | sprint | press.
#pragma once

#include <cstdint>

#include "physics.h"
#include "record_view.h"

namespace pitchhost {

struct World;

// Easy and normal handicap the computer's side, hard makes it faster than the person's (a
// goalkeeper who starts quicker reaches more shots); None is the library's match as pitchcraft-sim plays it
// (both sides at PhysicsParams::runSpeed).
enum class Difficulty : int32_t { None = -1, Easy = 0, Normal = 1, Hard = 2 };

struct Handicap {
  float fieldRunSpeed;       // m/s of the computer's field players
  float keeperRunSpeed;      // m/s of its goalkeeper
  float keeperAcceleration;  // m/s^2 of its goalkeeper: within the half second of a shot from
                             // 15 m his start, more than his top speed, tells whether he reaches it
  float keeperReads;         // m either side of the goal's middle: a shot of the person's there
                             // the goalkeeper reads, running to where it crosses the line
};

// The computer's speeds at a difficulty; an unknown one is None.
Handicap handicapOf(Difficulty d, const PhysicsParams& k);
// Where the person's kick from (fromX, fromY) with the vector (kickX, kickY) crosses the goal
// line he attacks (high Y), when it crosses within `reads` of the goal's middle: the shot a
// goalkeeper reads. False for one wider, or that does not go toward that line.
bool keeperReadsShot(float fromX, float fromY, float kickX, float kickY, const Pitch& pitch, float reads, float& x,
                     float& y);
// "easy", "normal", "hard", or "none".
const char* difficultyName(Difficulty d);

// The person's aim as a world direction: (aimX, aimY) when it is a direction, else the one of
// the aim bits among the keys (the eight of the keyboard). False when there is none.
bool aimDirection(uint32_t keys, float aimX, float aimY, float& dirX, float& dirY);

// ---------------------------------------------------------------------------------------------

struct PersonKickParams {
  float shotRange = 36.0f;     // m to the goal line: a charged kick toward goal nearer is a shot
  float postInset = 0.45f;     // m inside the post for a shot aimed at it
  float shotSpeedMin = 22.0f;  // m/s at the least charge
  float shotSpeedMax = 44.0f;  // m/s at full charge
  float shotHeightMax = 3.4f;  // m over the goal line at full charge: over the bar (2.44 m)
  float passCone = 40.0f;      // degrees either side of the aim in which a team-mate is aimed at
  float passRange = 40.0f;     // m: a team-mate further away is not passed to
  float passArrival = 5.0f;    // m/s the pass still has when it reaches him
  float markedRadius = 2.5f;   // m: an opponent this near a team-mate, or his pass's line, marks him
  float startAhead = 0.9f;     // m: the ball leaves this far from the kicker in the kick's way
};

// Where on the goal line a shot aimed this way goes: across the mouth by the aim's angle to the
// line of attack, 0 degrees the middle and 45 (a diagonal key) the post on that side, within
// postInset of it. attackEnd is +1 or -1 (the goal at high or low Y). False when the aim points
// away from that goal.
bool shotTarget(float dirX, float dirY, int attackEnd, const Pitch& pitch, const PersonKickParams& s, float& x,
                float& y);

// The ball's velocity from (fromX, fromY) that crosses the point (toX, toY) of the goal line at
// the height of this charge (power 0 to 1: the height rises with its cube, so only a full charge
// clears the bar), flying straight under the host's drag and gravity.
void shotVelocity(float fromX, float fromY, float toX, float toY, float power, const PhysicsParams& k,
                  const PersonKickParams& s, float& vx, float& vy, float& vz);

// The free team-mate of team `team` nearest the aimed direction from the passer, or -1: within
// passCone of it and passRange of him, no opponent within markedRadius of him or of the line of
// the pass, the goalkeeper (index 0) never.
int passReceiver(const World& w, int team, int passer, int playersPerTeam, float dirX, float dirY,
                 const PersonKickParams& s);

// A ground pass from (fromX, fromY) to a receiver running (rvx, rvy) from (rx, ry): aimed where he
// will be when it arrives, fast enough to reach him still rolling at passArrival.
void passVelocity(float fromX, float fromY, float rx, float ry, float rvx, float rvy, const PhysicsParams& k,
                  const PersonKickParams& s, float& vx, float& vy);

// What the person's kick becomes. kick is the library's vector, changed in place; the origin,
// (x, y) in, is where the ball leaves: startAhead in the kick's way from the kicker, so that a
// back-pass does not run into him. A tap at a free team-mate is a pass to him, a charged kick
// toward the goal within shotRange a shot where he aims, any other charged kick the library's
// charged as chargeKick does. Returns what it became.
enum class PersonKickKind { Library, Pass, Shot, Charged };
PersonKickKind aimPersonKick(const World& w, int kicker, int playersPerTeam, uint32_t keys, float aimX, float aimY,
                             float power, const Pitch& pitch, const PhysicsParams& k, const PersonKickParams& s,
                             float& x, float& y, float& kickX, float& kickY, float& kickZ, int* receiver = nullptr);

// ---------------------------------------------------------------------------------------------

struct SprintParams {
  float speedFactor = 1.3f;    // of the run speed while he sprints
  float drainSeconds = 4.0f;   // a full bar lasts this long
  float refillSeconds = 8.0f;  // and refills in this long while he does not sprint
  float minToStart = 0.15f;    // an emptied bar must refill this far before a sprint again
  float pressDrain = 2.5f;     // the press empties the bar this many times as fast as a sprint
};

struct Stamina {
  float level = 1.0f;  // 0 to 1
  bool spent = false;  // emptied, not yet refilled to minToStart
};

// One frame of the stamina bar; true when he sprints in this frame (he asks and has stamina).
// drain: how many times as fast as a sprint it empties (the press's pressDrain).
bool stepStamina(Stamina& st, bool wantsSprint, float dt, const SprintParams& p, float drain = 1.0f);

// Where a pressing player runs: into the carrier's way, 2 m ahead of the ball, when he comes at
// it from the carrier's front, there to stand as the carrier runs into him (tackleAllowed);
// from behind he must first get round the carrier, to his side nearer the presser, so that a
// carrier running away from him is caught only by a faster man. True when he comes from the
// front or the side, the press that can take the ball: from behind he runs at his own pace,
// without the sprint's (the driver), so a press wins the ball by its timing.
bool pressTarget(const PlayerBody& presser, const PlayerBody& carrier, float ballX, float ballY, float& tx, float& ty);

// Whether the person's player may close in on the ball the other side carries (the library's
// tackle takes a ball within his reach): from the front when he stands in the carrier's way
// (no faster than slowFront of his run speed) or the carrier comes slowly, from the side only
// when he is faster than the carrier, from behind never. Else tackleStandOff keeps him that far from the
// ball, so that winning it is a matter of timing, not of running into it.
struct TackleParams {
  float standOff = 1.6f;     // m from the ball where a tackle he may not make stops him
  float frontCos = 0.5f;     // cos of the angle from the carrier's way within which he is in front
  float behindCos = -0.3f;   // ... beyond which (below) he is behind
  float slowFront = 0.5f;    // of the run speed: a tackler in front no faster stands in the way
  float slowCarrier = 0.6f;  // of the run speed: a carrier no faster is taken from the front anyhow
};
bool tackleAllowed(const PlayerBody& presser, const PlayerBody& carrier, float ballX, float ballY, float runSpeed,
                   const TackleParams& p);
// His target (tx, ty) changed so that he stops standOff from the ball, when it is nearer.
void tackleStandOff(const PlayerBody& presser, float ballX, float ballY, const TackleParams& p, float& tx, float& ty);

}  // namespace pitchhost
