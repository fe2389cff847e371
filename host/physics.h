// The host's world: how players and the ball move between two update steps.
//
// Units: 1 world unit = 1 metre, time in seconds (the record's timer in milliseconds), speeds
// in metres per second. A kick vector (kickX, kickY, kickZ) is taken as the ball's velocity in
// metres per second, times kickScale. Every parameter is listed in PhysicsParams with the
// reason for its value; the README repeats the list.
//
// Sections: parameters | pitch | players | ball.
#pragma once

#include <bit>
#include <cstdint>

namespace pitchhost {

// Whether two floats are the very same bits (a kick vector seen before, NaNs and signed zeros
// included).
inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

struct PhysicsParams {
  // Players: a sprint of 7 m/s, reached within 0.6 s; they brake to stop on their target.
  float runSpeed = 7.0f;       // m/s
  float acceleration = 12.0f;  // m/s^2
  // Ball. The drag makes a ball's travel proportional to its speed (speed / drag, less what
  // the rolling friction takes). The library kicks a pass with 1.7 times the distance to its
  // receiver's target and a shot with 2.0 times the distance to the goal line: with a drag of
  // 1.0 a pass passes its target after 0.9 s, whatever its length, still rolling at 0.7 times
  // that length per second, and a shot crosses the goal line at speed. A drag of 1.7 would let
  // passes die on their targets, but slow balls are intercepted more and shots reach the line
  // too weak to beat a goalkeeper: batches of matches completed the most passes near 1.0.
  float ballDrag = 1.0f;         // 1/s, in the air and on the ground
  float rollingFriction = 0.5f;  // m/s^2, on the ground only: a rolling ball comes to rest
  float gravity = 9.81f;         // m/s^2
  float bounce = 0.5f;           // share of the vertical speed kept at a bounce
  float minBounceSpeed = 0.5f;   // m/s: a slower landing rolls on instead of bouncing
  float stopSpeed = 0.05f;       // m/s: a slower rolling ball lies still
  float kickScale = 1.0f;        // ball velocity per unit of the kick vector
  float boardMargin = 6.0f;      // m: boards around the pitch stop a ball that left it
  int substeps = 4;              // ball integration steps per host frame
  // The person's charged kick (play.html): he holds the kick key and the release kicks. Its
  // power raises the speed of the library's kick toward personKickSpeed, in the library's own
  // direction. A tap keeps the library's kick as it is, so a pass still runs as the library sized
  // it; the library's kick into space (15 m/s) rolls 13 m, short of a goal from the edge of the
  // box. A press of 0.7 s gives 35 m/s, which crosses a goal line 30 m away; full power rolls
  // 45 m, a hard shot on a ball that slows as this one does. A kick struck too hard rises: the
  // lift grows with the square of the power, so a full one from 15 m or more clears the bar
  // while a press of 0.85 s stays under it from anywhere (docs/ball.md).
  float tapSeconds = 0.15f;        // a shorter press is a tap: power 0
  float fullChargeSeconds = 1.0f;  // a press this long gives full power
  float personKickSpeed = 46.0f;   // m/s of the kick vector at full power
  float personKickLift = 6.0f;     // m/s added upward at full power
};

struct Pitch {
  float centerX = 0.0f;
  float centerY = 0.0f;
  float centerZ = 0.0f;      // ground height
  float halfLength = 52.5f;  // centre spot to each goal line, along Y
  float halfWidth = 34.0f;   // centre spot to each touch line, along X
  float goalWidth = 7.32f;
  float goalHeight = 2.44f;
  float goalDepth = 2.0f;

  bool insideBounds(float x, float y) const;  // bounds inclusive, as the library tests them
  // Inside the goal box behind the goal line at the end whose sign is `end` (-1 low Y, +1
  // high Y): between the posts, under the bar, not beyond the back of the net.
  bool insideGoal(int end, float x, float y, float z) const;
};

// ---------------------------------------------------------------------------------------------

struct PlayerBody {
  float x = 0.0f;
  float y = 0.0f;
  float heading = 0.0f;  // degrees, forward is (-sin, cos); 0 faces +Y
  float vx = 0.0f;
  float vy = 0.0f;
};

// The heading in degrees (0 to 360) that faces the direction (dx, dy).
float headingOf(float dx, float dy);
// headingOf of `count` directions, the same floats, four at a time.
void headingsOf(const float* dx, const float* dy, float* headings, int count);
// Forward vector of a heading in degrees.
void forwardOf(float heading, float& fx, float& fy);

// One frame of a player running toward his target. He faces his direction of motion, or the
// target while faceTarget is set. A target that is not a finite number is ignored: the player
// brakes where he is. Returns false in that case.
bool stepPlayer(PlayerBody& p, float targetX, float targetY, bool faceTarget, const PhysicsParams& k, float dt);

struct PlayerOrder {
  float targetX = 0.0f, targetY = 0.0f;
  bool faceTarget = false;
};
// stepPlayer for each of `count` players with his order, the same floats, faster; returns how
// many targets were not finite.
int stepPlayers(PlayerBody* players, const PlayerOrder* orders, int count, const PhysicsParams& k, float dt);

// The orders of a team's players side by side, a player a lane, as stepTeam takes them.
struct TeamOrders {
  static constexpr int kLanes = 12;
  alignas(16) float targetX[kLanes];
  alignas(16) float targetY[kLanes];
  alignas(16) int32_t faceTarget[kLanes];  // -1 (all ones) to face the target, else 0
};
// stepPlayers for up to TeamOrders::kLanes players, player i with lane i of `orders`. The lanes
// from `count` on are run (zeros, as TeamOrders{} leaves them, do no harm) but not kept.
int stepTeam(PlayerBody* players, const TeamOrders& orders, int count, const PhysicsParams& k, float dt);

// ---------------------------------------------------------------------------------------------

struct Ball {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;  // world height of the ball's lowest point; the ground is Pitch::centerZ
  float vx = 0.0f;
  float vy = 0.0f;
  float vz = 0.0f;
  bool atRest() const { return vx == 0.0f && vy == 0.0f && vz == 0.0f; }
};

// The ball at a holder's feet: holdDistance ahead of him, on the ground, still.
void placeAtFeet(Ball& b, const PlayerBody& holder, float holdDistance, const Pitch& pitch);

// A kick from (x, y) on the ground with the library's kick vector. Returns false, and leaves
// the ball as it was, when the vector or the point is not finite.
bool applyKick(Ball& b, float x, float y, float kickX, float kickY, float kickZ, const Pitch& pitch,
               const PhysicsParams& k);

// The power, 0 to 1, of a kick key held this many seconds: 0 for a tap, rising evenly to 1.
float kickPowerOfHold(float seconds, const PhysicsParams& k);

// The person's kick (kickX, kickY, kickZ) with this power: the same direction, its speed raised
// from the library's toward personKickSpeed (never lowered), and lifted by power^2 times
// personKickLift. A power outside 0 to 1 is taken as the nearest of them, not a number as 0.
void chargeKick(float& kickX, float& kickY, float& kickZ, float power, const PhysicsParams& k);

// One frame of a free ball: flight under gravity with bounces, rolling with friction, the goal
// nets (entered only through the mouth, they stop the ball), and the boards around the pitch.
void stepBall(Ball& b, const Pitch& pitch, const PhysicsParams& k, float dt);

}  // namespace pitchhost
