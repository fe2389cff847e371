// The host's world: a kick is carried out once, a rolling ball stops, passes and shots reach
// where the library aims them, the person's charged kick, a ball leaves the pitch, the nets hold,
// players run and stop.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "host/driver.h"
#include "host/physics.h"
#include "support/probe_directions.h"

using namespace pitchhost;

namespace {

constexpr float kDt = 1.0f / 30.0f;

// Steps a free ball until it rests (or 20 s pass); returns the seconds it took.
float rollToRest(Ball& b, const Pitch& pitch, const PhysicsParams& k) {
  float t = 0.0f;
  while (!b.atRest() && t < 20.0f) {
    stepBall(b, pitch, k, kDt);
    t += kDt;
  }
  return t;
}

float dist(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

TEST(KickTracker, CarriesOutEachKickOrderOnce) {
  struct Step {
    int32_t kickBall;
    float kx, ky;
    bool expectNew;
  };
  const Step steps[] = {
      {0, 0, 0, false},  {1, 10, 5, true},  // a kick
      {1, 10, 5, false},                    // the order stays in the record while the ball is free
      {1, 10, 5, false}, {1, -3, 8, true},  // taken and kicked again within one step: a new vector
      {0, -3, 8, false},                    // a player holds the ball: the order is cleared
      {1, -3, 8, true},                     // the same vector again is a new kick after that
  };
  KickTracker tracker;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tracker.isNewKick(steps[i].kickBall, steps[i].kx, steps[i].ky, 2.0f), steps[i].expectNew);
  }
}

TEST(BallPhysics, ARollingBallComesToRest) {
  Pitch pitch;
  PhysicsParams k;
  Ball b;
  ASSERT_TRUE(applyKick(b, 0.0f, 0.0f, 0.0f, 8.0f, 0.0f, pitch, k));
  float t = rollToRest(b, pitch, k);
  EXPECT_LT(t, 10.0f);
  EXPECT_TRUE(b.atRest());
  EXPECT_NEAR(b.x, 0.0f, 1e-4f);
  EXPECT_GT(b.y, 3.0f);                       // it went somewhere...
  EXPECT_LT(b.y, 8.0f / k.ballDrag + 0.01f);  // ...but not beyond what the drag allows
  EXPECT_FLOAT_EQ(b.z, pitch.centerZ);
}

TEST(BallPhysics, APassReachesItsTargetSoonAndDoesNotRunFar) {
  // The library kicks a pass with 1.7 (computer) or 1.8 (the person) times the distance to the
  // receiver's target, 2.0 upward; a player controls a ball within 0.75 of him.
  Pitch pitch;
  PhysicsParams k;
  for (float factor : {1.7f, 1.8f}) {
    for (float d : {3.0f, 10.0f, 25.0f, 45.0f}) {
      SCOPED_TRACE(testing::Message() << "factor " << factor << ", distance " << d);
      Ball b;
      const float dirX = 0.6f, dirY = 0.8f, tx = dirX * d, ty = dirY * d;
      ASSERT_TRUE(applyKick(b, 0.0f, 0.0f, dirX * d * factor, dirY * d * factor, 2.0f, pitch, k));
      float reachedAt = -1.0f, t = 0.0f;
      while (!b.atRest() && t < 20.0f) {
        stepBall(b, pitch, k, kDt);
        t += kDt;
        if (reachedAt < 0.0f && dist(b.x, b.y, tx, ty) < 0.75f) reachedAt = t;
      }
      EXPECT_GT(reachedAt, 0.0f) << "the ball never came within reach of the target";
      EXPECT_LT(reachedAt, 1.5f);
      EXPECT_LT(dist(b.x, b.y, 0.0f, 0.0f), 2.0f * d) << "a pass runs on past its target, but not for ever";
    }
  }
}

TEST(BallPhysics, AShotFromTheShotZoneEndsInTheGoal) {
  // A shot: 2.0 times the way to a point of the goal line, from anywhere inside the zone of
  // radius halfLength / 2 around the goal's centre, aimed up to 0.45 goal widths off centre.
  Pitch pitch;
  PhysicsParams k;
  const float goalY = pitch.centerY + pitch.halfLength;
  for (float angle : {-60.0f, -30.0f, 0.0f, 45.0f, 70.0f}) {
    for (float range : {3.0f, 12.0f, pitch.halfLength * 0.5f - 0.1f}) {
      for (float aim : {-0.45f, 0.0f, 0.45f}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle << ", range " << range << ", aim " << aim);
        float a = angle * 3.14159265f / 180.0f;
        float fromX = pitch.centerX + range * std::sin(a), fromY = goalY - range * std::cos(a);
        float aimX = pitch.centerX + aim * pitch.goalWidth;
        Ball b;
        ASSERT_TRUE(applyKick(b, fromX, fromY, (aimX - fromX) * 2.0f, (goalY - fromY) * 2.0f, 2.0f, pitch, k));
        bool scored = false;
        for (int i = 0; i < 600 && !scored; ++i) {
          stepBall(b, pitch, k, kDt);
          scored = pitch.insideGoal(+1, b.x, b.y, b.z);
        }
        EXPECT_TRUE(scored);
        rollToRest(b, pitch, k);
        EXPECT_TRUE(pitch.insideGoal(+1, b.x, b.y, b.z)) << "the net keeps the ball";
      }
    }
  }
}

TEST(ChargedKick, ThePowerRisesFromATapToAFullPress) {
  PhysicsParams k;
  const struct {
    float seconds, power;
  } cases[] = {// A press shorter than a tap (0.15 s) is no charge at all, not a little less than none.
               {-1.0f, 0.0f},         {0.0f, 0.0f},         {0.1f, 0.0f},
               {0.15f, 0.0f},         {0.2f, 1.0f / 17.0f},  // a twentieth of a second past the tap, of 0.85
               {0.575f, 0.5f},        {1.0f, 1.0f},         {5.0f, 1.0f},
               {std::nanf(""), 0.0f}, {INFINITY, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_NEAR(kickPowerOfHold(c.seconds, k), c.power, 1e-6f);
  }
}

TEST(ChargedKick, KeepsTheDirectionNeverSlowsAKickAndLiftsAHardOne) {
  PhysicsParams k;
  const struct {
    float kx, ky, power, speed, lift;
  } cases[] = {
      {0.0f, 15.0f, 0.0f, 15.0f, 0.0f},                                       // a tap: the library's kick
      {9.0f, 12.0f, 0.5f, 15.0f + 0.5f * (k.personKickSpeed - 15.0f), 1.5f},  // half way to full speed
      {9.0f, 12.0f, 1.0f, k.personKickSpeed, 6.0f},                           // full power
      {9.0f, 12.0f, 7.0f, k.personKickSpeed, 6.0f},                           // more than full is full
      {9.0f, 12.0f, -1.0f, 15.0f, 0.0f},                                      // less than none is none
      {9.0f, 12.0f, std::nanf(""), 15.0f, 0.0f},                              // and so is not a number
      {48.0f, 64.0f, 0.5f, 80.0f, 1.5f},                                      // faster than full power already
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},                                         // no direction to kick in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kx << "," << c.ky << " power " << c.power);
    float kx = c.kx, ky = c.ky, kz = 2.0f;
    chargeKick(kx, ky, kz, c.power, k);
    EXPECT_NEAR(std::hypot(kx, ky), c.speed, 1e-4f);
    EXPECT_NEAR(kx * c.ky - ky * c.kx, 0.0f, 1e-3f) << "the same direction";
    EXPECT_NEAR(kz, 2.0f + c.lift, 1e-5f);
  }
}

TEST(ChargedKick, AHeldKickScoresFromTheEdgeOfTheBoxAndFrom30MetresButOneTooHardClearsTheBar) {
  // The person's kick into space straight at the goal (the library's 5 x aim 3.0, 2.0 up) from a
  // ball in front of the goal line, aimed between the posts.
  Pitch pitch;
  PhysicsParams k;
  const float goalY = pitch.centerY + pitch.halfLength;
  enum Ends { Short, Goal, OverTheBar };
  const struct {
    float seconds, distance;
    Ends ends;
  } cases[] = {
      {0.1f, 30.0f, Short}, {0.7f, 30.0f, Goal},       {0.85f, 18.0f, Goal},      {0.85f, 30.0f, Goal},
      {1.0f, 12.0f, Goal},  {1.0f, 18.0f, OverTheBar}, {1.0f, 30.0f, OverTheBar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s from " << c.distance << " m");
    float kx = 0.0f, ky = 15.0f, kz = 2.0f;
    chargeKick(kx, ky, kz, kickPowerOfHold(c.seconds, k), k);
    Ball b;
    ASSERT_TRUE(applyKick(b, pitch.centerX + 2.0f, goalY - c.distance, kx, ky, kz, pitch, k));
    bool scored = false, crossed = false;
    for (int i = 0; i < 600 && !scored && !crossed && !b.atRest(); ++i) {
      stepBall(b, pitch, k, kDt);
      scored = pitch.insideGoal(+1, b.x, b.y, b.z);
      crossed = b.y > goalY;
    }
    EXPECT_EQ(scored ? Goal : crossed ? OverTheBar : Short, c.ends);
  }
  Ball open;
  float kx = 0.0f, ky = 15.0f, kz = 2.0f;
  chargeKick(kx, ky, kz, 1.0f, k);
  ASSERT_TRUE(applyKick(open, 0.0f, -45.0f, kx, ky, kz, pitch, k));
  rollToRest(open, pitch, k);
  EXPECT_GT(open.y + 45.0f, 40.0f) << "a full kick rolls 40 to 60 m";
  EXPECT_LT(open.y + 45.0f, 60.0f);
}

TEST(BallPhysics, ABallLeavesThePitchAndStopsAtTheBoards) {
  Pitch pitch;
  PhysicsParams k;
  Ball b;
  ASSERT_TRUE(applyKick(b, pitch.centerX + pitch.halfWidth - 5.0f, 0.0f, 60.0f, 0.0f, 2.0f, pitch, k));
  rollToRest(b, pitch, k);
  EXPECT_FALSE(pitch.insideBounds(b.x, b.y));
  EXPECT_NEAR(b.x, pitch.centerX + pitch.halfWidth + k.boardMargin, 1e-3f);
}

TEST(BallPhysics, TheOutsideOfTheNetStopsABallFromBehind) {
  Pitch pitch;
  PhysicsParams k;
  const float behindGoal = pitch.centerY + pitch.halfLength + pitch.goalDepth + 2.0f;
  Ball b;
  ASSERT_TRUE(applyKick(b, pitch.centerX, behindGoal, 0.0f, -20.0f, 0.0f, pitch, k));
  rollToRest(b, pitch, k);
  EXPECT_FALSE(pitch.insideGoal(+1, b.x, b.y, b.z));
  EXPECT_GT(b.y, pitch.centerY + pitch.halfLength + pitch.goalDepth - 0.01f);
}

TEST(BallPhysics, AKickOfNoFiniteVectorIsRefused) {
  Pitch pitch;
  PhysicsParams k;
  Ball b;
  b.x = 3.0f;
  EXPECT_FALSE(applyKick(b, 0.0f, 0.0f, std::nanf(""), 1.0f, 2.0f, pitch, k));
  EXPECT_FALSE(applyKick(b, INFINITY, 0.0f, 1.0f, 1.0f, 2.0f, pitch, k));
  EXPECT_FLOAT_EQ(b.x, 3.0f);
  EXPECT_TRUE(b.atRest());
}

TEST(BallPhysics, ALoftedBallBouncesThenRolls) {
  Pitch pitch;
  PhysicsParams k;
  Ball b;
  ASSERT_TRUE(applyKick(b, 0.0f, 0.0f, 5.0f, 0.0f, 6.0f, pitch, k));
  float peak = 0.0f;
  int bounces = 0;
  for (int i = 0; i < 300; ++i) {
    float falling = b.vz;
    stepBall(b, pitch, k, kDt);
    peak = std::max(peak, b.z);
    if (falling < 0.0f && b.vz > 0.0f) ++bounces;
  }
  EXPECT_NEAR(peak, 6.0f * 6.0f / (2.0f * k.gravity), 0.1f);
  EXPECT_GE(bounces, 2);
  EXPECT_TRUE(b.atRest());
}

TEST(PlayerPhysics, RunsAtMostAtRunningSpeedAndStopsOnTheTarget) {
  PhysicsParams k;
  PlayerBody p;
  float fastest = 0.0f;
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(stepPlayer(p, 0.0f, 30.0f, false, k, kDt));
    fastest = std::max(fastest, std::hypot(p.vx, p.vy));
  }
  EXPECT_LE(fastest, k.runSpeed + 1e-4f);
  EXPECT_GT(fastest, k.runSpeed * 0.99f);
  EXPECT_LT(dist(p.x, p.y, 0.0f, 30.0f), 0.05f);
  EXPECT_LT(std::hypot(p.vx, p.vy), 0.2f);
  EXPECT_FLOAT_EQ(p.heading, 0.0f);  // ran toward +Y
}

TEST(PlayerPhysics, FacesItsMotionOrItsTarget) {
  PhysicsParams k;
  struct Case {
    float tx, ty;
    bool faceTarget;
    float vx, vy;  // moving this way at the start
    float heading;
  };
  const Case cases[] = {
      {-10.0f, 0.0f, false, 0.0f, 0.0f, 90.0f},  // toward -X: forward (-sin 90, cos 90) = (-1, 0)
      {10.0f, 0.0f, false, 0.0f, 0.0f, 270.0f},
      {0.0f, -10.0f, false, 0.0f, 0.0f, 180.0f},
      {10.0f, 0.0f, true, 0.0f, -7.0f, 270.0f},  // the goalkeeper turns to his target at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
    PlayerBody p;
    p.vx = c.vx;
    p.vy = c.vy;
    stepPlayer(p, c.tx, c.ty, c.faceTarget, k, kDt);
    if (!c.faceTarget) {
      for (int i = 0; i < 10; ++i) stepPlayer(p, c.tx, c.ty, false, k, kDt);
    }
    EXPECT_NEAR(p.heading, c.heading, 0.01f);
  }
}

// headingOf takes the angle without the C library's atan2 where it can; the float must be the
// one the library's formula gives: atan2 in double, in degrees, rounded once.
namespace {

float headingByAtan2(float dx, float dy) {
  double h = std::atan2(-static_cast<double>(dx), static_cast<double>(dy)) * 180.0 / 3.14159265358979323846;
  if (h < 0.0) h += 360.0;
  float deg = static_cast<float>(h);
  return deg >= 360.0f ? 0.0f : deg;
}

}  // namespace

// headingsOf, four directions at a time, gives the same floats; it takes the directions below in
// batches of seven, so that every lane meets every kind of direction and the last four are short.
TEST(PlayerPhysics, TheHeadingOfADirectionIsTheFloatOfTheLibrarysAtan2) {
  int mismatches = 0;
  auto report = [&](const char* how, float dx, float dy, float got, float want) {
    if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want) && ++mismatches <= 10) {
      ADD_FAILURE() << how << std::hexfloat << " (" << dx << ", " << dy << "): " << got << " instead of " << want;
    }
  };
  constexpr int kBatch = 7;
  float batchX[kBatch], batchY[kBatch], wanted[kBatch], got[kBatch];
  int batched = 0;
  auto checkBatch = [&] {
    headingsOf(batchX, batchY, got, batched);
    for (int i = 0; i < batched; ++i) report("headingsOf", batchX[i], batchY[i], got[i], wanted[i]);
    batched = 0;
  };
  auto check = [&](float dx, float dy) {
    const float want = headingByAtan2(dx, dy);
    report("headingOf", dx, dy, headingOf(dx, dy), want);
    batchX[batched] = dx;
    batchY[batched] = dy;
    wanted[batched] = want;
    if (++batched == kBatch) checkBatch();
  };
  // Zeros of both signs, the smallest and largest floats, infinities, NaN, and their pairs: the
  // axes, the diagonals and the signed zero that atan2 returns on +Y.
  const float special[] = {0.0f,  -0.0f,    0x1p-149f,       -0x1p-149f,       0x1p-126f, 1.0f,      -1.0f, 7.0f,
                           -7.0f, 0x1p100f, 0x1.fffffep127f, -0x1.fffffep127f, INFINITY,  -INFINITY, NAN};
  for (float a : special) {
    for (float b : special) check(a, b);
  }
  // Random directions: the math probe's (exponents from 2^-20 to 2^9, random signs), those of
  // players on a pitch, any bits at all, and directions a few units in the last place off an
  // axis or a diagonal, where the angle is close to a whole number of degrees.
  testsupport::ProbeDirections directions;
  auto next = [&] { return directions.next(); };
  auto probeComponent = [&] { return directions.component(); };
  for (int i = 0; i < (1 << 20); ++i) {
    const float dx = probeComponent();
    check(dx, probeComponent());
    const uint64_t r = next();
    const auto onPitch = [](uint32_t bits) { return static_cast<float>(static_cast<int32_t>(bits)) * 0x1p-24f; };
    check(onPitch(static_cast<uint32_t>(r)), onPitch(static_cast<uint32_t>(r >> 32)));
    check(std::bit_cast<float>(static_cast<uint32_t>(r)), std::bit_cast<float>(static_cast<uint32_t>(r >> 32)));
    const float a = std::fabs(dx);
    const float b = std::bit_cast<float>(std::bit_cast<uint32_t>(a) + static_cast<uint32_t>(r % 64) - 32u);
    check((r >> 8) & 1 ? a : -a, (r >> 9) & 1 ? b : -b);
    const float tiny = a * 0x1p-20f * static_cast<float>(r >> 40 & 0xff);
    check((r >> 10) & 1 ? tiny : -tiny, (r >> 11) & 1 ? a : -a);
    check((r >> 12) & 1 ? a : -a, (r >> 13) & 1 ? tiny : -tiny);
  }
  checkBatch();
  EXPECT_EQ(mismatches, 0);
}

// The players of a team stepped together are stepped as one by one, to the bit: running, braking
// near the distance where the root of the braking speed reaches the running speed, standing,
// facing the target, with a target that is not a number, and under odd parameters.
TEST(PlayerPhysics, PlayersSteppedTogetherMoveAsOneByOne) {
  PhysicsParams usual, slow, still;
  slow.runSpeed = 1e-20f;  // its square is not a normal float
  still.acceleration = 0.0f;
  uint64_t s = 0x9e3779b97f4a7c15ull;
  auto uniform = [&s](float lo, float hi) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>(s >> 40) * 0x1p-24f;
  };
  for (const PhysicsParams* k : {&usual, &slow, &still}) {
    for (int round = 0; round < 200; ++round) {
      constexpr int kCount = 23;  // more than one block of the batch
      PlayerBody one[kCount], together[kCount];
      PlayerOrder orders[kCount];
      for (int i = 0; i < kCount; ++i) {
        PlayerBody& p = one[i];
        p.x = uniform(-50.0f, 50.0f);
        p.y = uniform(-30.0f, 30.0f);
        p.heading = uniform(0.0f, 360.0f);
        p.vx = i % 4 == 0 ? 0.0f : uniform(-7.0f, 7.0f);
        p.vy = i % 4 == 0 ? 0.0f : uniform(-7.0f, 7.0f);
        // Targets far, around the braking distance 49 / 24 m, at the feet, or not a number.
        const float reach = i % 3 == 0   ? uniform(10.0f, 60.0f)
                            : i % 3 == 1 ? uniform(2.0f, 2.1f)
                                         : uniform(0.0f, 0.06f);
        const float angle = uniform(0.0f, 6.2831853f);
        orders[i] = {p.x + reach * std::cos(angle), p.y + reach * std::sin(angle), i % 5 == 0};
        if (i == 7) orders[i].targetX = std::nanf("");
        together[i] = p;
      }
      int invalid = 0;
      for (int i = 0; i < kCount; ++i) {
        if (!stepPlayer(one[i], orders[i].targetX, orders[i].targetY, orders[i].faceTarget, *k, kDt)) ++invalid;
      }
      ASSERT_EQ(stepPlayers(together, orders, kCount, *k, kDt), invalid);
      for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(0, std::memcmp(&one[i], &together[i], sizeof one[i])) << "player " << i << " of round " << round;
      }
    }
  }
}

TEST(PlayerPhysics, ATargetThatIsNotANumberLeavesThePlayerBraking) {
  PhysicsParams k;
  PlayerBody p;
  p.vx = 2.0f;
  EXPECT_FALSE(stepPlayer(p, std::nanf(""), 0.0f, false, k, kDt));
  EXPECT_TRUE(std::isfinite(p.x));
  EXPECT_LT(p.vx, 2.0f);
}

TEST(Kickoff, EveryPlayerStandsInHisOwnHalf) {
  Pitch pitch;
  for (int n : {1, 2, 5, 11}) {
    World w;
    placeForKickOff(w, pitch, n);
    for (int t = 0; t < 2; ++t) {
      for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << n << " players, team " << t << " player " << i);
        EXPECT_TRUE(pitch.insideBounds(w.players[t][i].x, w.players[t][i].y));
        EXPECT_EQ(w.players[t][i].y < pitch.centerY, t == 0);
      }
    }
  }
}
