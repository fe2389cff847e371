// The person's skills at the page: a shot crosses the goal line where he aims it, at the height
// of its charge; a pass goes to the free team-mate he aims at and reaches him; the sprint's
// stamina drains and refills; the difficulties slow the computer's side.
#include <gtest/gtest.h>

#include <cmath>

#include "host/driver.h"
#include "host/person.h"

using namespace pitchhost;

namespace {

// One step is a thirtieth of a second, which is why the stamina test multiplies seconds by 30 to
// get steps.
constexpr float kDt = 1.0f / 30.0f;

// A free ball stepped until it crosses the line y = lineY (or 5 s pass): where and how high.
struct Crossing {
  bool crossed = false;
  float x = 0.0f, z = 0.0f;
};
// The ball is taken by value, so the caller's stays at its start. Only a crossing toward +Y
// counts; a ball that stops short or takes longer than 5 s gives the default, with crossed false.
Crossing crossLine(Ball b, float lineY, const PhysicsParams& k) {
  Pitch wide;  // no goal in the way: the crossing point itself is measured
  wide.halfLength = 500.0f;
  wide.halfWidth = 500.0f;
  for (float t = 0.0f; t < 5.0f; t += kDt) {
    const Ball before = b;
    stepBall(b, wide, k, kDt);
    if (before.y < lineY && b.y >= lineY) {
      // A fast ball covers about a metre in a step, so the crossing is interpolated between the
      // two positions: from y = 14.6 to 15.6 with the line at 15, f is 0.4, and x and z are taken
      // at that part of the step.
      const float f = (lineY - before.y) / (b.y - before.y);
      return {true, before.x + f * (b.x - before.x), before.z + f * (b.z - before.z)};
    }
  }
  return {};
}

}  // namespace

TEST(PersonShot, TheAimPicksThePointOfTheGoalMouth) {
  const Pitch pitch;
  const PersonKickParams s;
  // The furthest point from the middle that an aim can pick: half the goal's width less the inset.
  const float post = pitch.goalWidth * 0.5f - s.postInset;
  struct Case {
    const char* what;
    uint32_t keys;
    float aimX, aimY;
    int end;
    bool shot;
    float x;
  };
  // The point moves with the aim's angle, up to the post at 45 degrees. At 22.5 degrees it is half
  // way, where a straight line along the aim's tangent would give 0.41. The stick at (0.9, 0.3) is
  // some 72 degrees off and is held at the post.
  const Case cases[] = {
      {"straight at goal: the middle", kKeyAimPlusY, 0, 0, +1, true, 0.0f},
      {"the diagonal to +X: that post", kKeyAimPlusY | kKeyAimPlusX, 0, 0, +1, true, post},
      {"the diagonal to -X: that post", kKeyAimPlusY | kKeyAimMinusX, 0, 0, +1, true, -post},
      {"a stick at 22.5 degrees: half way to the post", 0, 0.38268343f, 0.92387953f, +1, true, post * 0.5f},
      {"a stick wider than the diagonal: still inside the post", 0, 0.9f, 0.3f, +1, true, post},
      {"the other end, straight: its middle", kKeyAimMinusY, 0, 0, -1, true, 0.0f},
      {"across the pitch: no shot", kKeyAimPlusX, 0, 0, +1, false, 0.0f},
      {"back toward his own goal: no shot", kKeyAimMinusY, 0, 0, +1, false, 0.0f},
  };
  for (const Case& c : cases) {
    float dx = 0, dy = 0, x = 0, y = 0;
    ASSERT_TRUE(aimDirection(c.keys, c.aimX, c.aimY, dx, dy)) << c.what;
    ASSERT_EQ(shotTarget(dx, dy, c.end, pitch, s, x, y), c.shot) << c.what;
    // Where no shot is expected the target has no meaning, so it is not compared.
    if (!c.shot) continue;
    EXPECT_NEAR(x, c.x, 1e-3f) << c.what;
    EXPECT_EQ(y, pitch.centerY + static_cast<float>(c.end) * pitch.halfLength) << c.what;
  }
  float dx = 0, dy = 0;
  EXPECT_FALSE(aimDirection(0, 0.0f, 0.0f, dx, dy)) << "no keys, no stick: no aim";
  // A stick that is not a number counts as no stick, so with the keys cancelled no direction is
  // left.
  EXPECT_FALSE(aimDirection(kKeyAimPlusX | kKeyAimMinusX, NAN, 0.0f, dx, dy)) << "opposite keys cancel";
}

TEST(PersonShot, CrossesTheLineWhereAimedUnderTheBarUnlessFullyCharged) {
  const PhysicsParams k;
  const PersonKickParams s;
  const Pitch pitch;
  struct Case {
    float fromX, distance, toX, power;
    bool overBar;
  };
  const Case cases[] = {
      {0.0f, 15.0f, 3.2f, 0.3f, false},  {0.0f, 15.0f, -3.2f, 0.6f, false}, {-8.0f, 20.0f, 3.2f, 0.85f, false},
      {5.0f, 12.0f, 0.0f, 0.5f, false},  {0.0f, 15.0f, 0.0f, 1.0f, true},   {0.0f, 30.0f, 3.2f, 1.0f, true},
      {0.0f, 35.0f, -3.2f, 0.2f, false},
  };
  for (const Case& c : cases) {
    Ball b;
    b.x = c.fromX;
    b.y = 0.0f;
    // The ball starts at y = 0, so the distance is also the y of the line that it has to cross.
    // The pitch serves here only for the height of the bar.
    shotVelocity(b.x, b.y, c.toX, c.distance, c.power, k, s, b.vx, b.vy, b.vz);
    const Crossing at = crossLine(b, c.distance, k);
    ASSERT_TRUE(at.crossed) << c.distance << " m at power " << c.power;
    EXPECT_NEAR(at.x, c.toX, 0.2f) << c.distance << " m at power " << c.power;
    // Power 0.85 must still pass under the bar from 20 m, while full power must go over it even
    // from 15 m.
    EXPECT_EQ(at.z > pitch.goalHeight, c.overBar)
        << c.distance << " m at power " << c.power << ": " << at.z << " m high";
    EXPECT_GE(at.z, 0.0f);
  }
}

TEST(PersonPass, GoesToTheFreeTeamMateNearestTheAim) {
  const PersonKickParams s;
  World w;
  const int n = 5;
  w.players[0][0] = {0.0f, -40.0f};   // the goalkeeper, straight behind: never a receiver
  w.players[0][1] = {0.0f, 0.0f};     // the passer
  w.players[0][2] = {15.0f, 2.0f};    // to +X, free
  w.players[0][3] = {0.0f, 20.0f};    // to +Y, marked
  w.players[0][4] = {-12.0f, 12.0f};  // to -X+Y, free
  // The opponents are parked far from every pass, so that only the one placed next marks anybody.
  // He stands about 1.4 m from the man at +Y.
  for (int j = 0; j < n; ++j) w.players[1][j] = {40.0f, 45.0f};
  w.players[1][1] = {1.0f, 21.0f};  // on the man at +Y
  struct Case {
    const char* what;
    float dx, dy;
    int receiver;
  };
  const float d = 0.70710678f;
  // The man at (-12, 12) lies 45 degrees from both +Y and -X. Neither aim may fall back on him, so
  // the result is -1 and not the nearest man left.
  const Case cases[] = {
      {"aimed at +X", 1.0f, 0.0f, 2},
      {"aimed at +Y, whose man is marked: nobody else in the cone", 0.0f, 1.0f, -1},
      {"aimed at -X+Y", -d, d, 4},
      {"aimed back at the goalkeeper", 0.0f, -1.0f, -1},
      {"aimed at -X, 45 degrees off the free man: outside the cone", -1.0f, 0.0f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(passReceiver(w, 0, 1, n, c.dx, c.dy, s), c.receiver) << c.what;

  // An opponent standing in the line of the pass marks it too.
  w.players[1][2] = {7.0f, 1.0f};
  EXPECT_EQ(passReceiver(w, 0, 1, n, 1.0f, 0.0f, s), -1);
  EXPECT_EQ(passReceiver(w, 0, 7, n, 1.0f, 0.0f, s), -1) << "a passer outside the side";
}

TEST(PersonPass, ReachesAStandingOrRunningReceiverStillRolling) {
  const PhysicsParams k;
  const PersonKickParams s;
  Pitch wide;
  wide.halfLength = wide.halfWidth = 500.0f;
  struct Case {
    float rx, ry, rvx, rvy;
  };
  const Case cases[] = {
      {8.0f, 0.0f, 0.0f, 0.0f}, {25.0f, 5.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f, 6.0f}, {0.0f, -12.0f, -4.0f, 0.0f}};
  for (const Case& c : cases) {
    Ball b;
    // The velocity must lead a running receiver: the one at (15, 0) is 6 m further along +Y for
    // each second that the ball is on its way, so a kick at where he stands now would miss him.
    passVelocity(0.0f, 0.0f, c.rx, c.ry, c.rvx, c.rvy, k, s, b.vx, b.vy);
    float rx = c.rx, ry = c.ry, best = 1e9f, speedThere = 0.0f;
    for (float t = 0.0f; t < 6.0f; t += kDt) {
      stepBall(b, wide, k, kDt);
      rx += c.rvx * kDt;
      ry += c.rvy * kDt;
      // Ball and receiver have both moved by the same step before the gap is measured. The speed
      // is kept from the step with the smallest gap, which is when he would take the ball.
      const float gap = std::hypot(b.x - rx, b.y - ry);
      if (gap < best) {
        best = gap;
        speedThere = std::hypot(b.vx, b.vy);
      }
    }
    EXPECT_LT(best, 1.0f) << "to (" << c.rx << ", " << c.ry << ")";
    EXPECT_GT(speedThere, 2.0f) << "to (" << c.rx << ", " << c.ry << ")";
    EXPECT_LT(speedThere, 9.0f) << "to (" << c.rx << ", " << c.ry << "): a pass, not a shot at him";
  }
}

TEST(PersonKick, ABackPassLeavesThePasserAndATapWithoutAFreeManIsTheLibrarys) {
  const Pitch pitch;
  const PhysicsParams k;
  const PersonKickParams s;
  World w;
  // The values are x, y, heading and the velocity, so he runs at 7 m/s toward +Y with the ball 1 m
  // ahead of him, while the pass goes the other way.
  w.players[0][1] = {0.0f, 0.0f, 0.0f, 0.0f, 7.0f};  // running forward (+Y)
  w.players[0][2] = {0.0f, -15.0f};
  for (int j = 0; j < 3; ++j) w.players[1][j] = {30.0f, 40.0f};
  float x = 0.0f, y = 1.0f, kx = 0.0f, ky = -10.0f, kz = 0.0f;
  // -2 is neither a player nor the -1 for no receiver, so the checks below show that the call
  // wrote its answer.
  int to = -2;
  EXPECT_EQ(aimPersonKick(w, 1, 3, kKeyAimMinusY, 0, 0, 0.0f, pitch, k, s, x, y, kx, ky, kz, &to),
            PersonKickKind::Pass);
  EXPECT_EQ(to, 2);
  EXPECT_LT(y, -0.5f) << "the ball leaves behind him, the way it goes";
  EXPECT_LT(ky, 0.0f);

  // The ball's place and the kick are both input and output. They are set again because the pass
  // changed them, and this time the library's kick must come back as it was.
  x = 0.0f, y = 1.0f, kx = 15.0f, ky = 0.0f, kz = 0.0f;
  EXPECT_EQ(aimPersonKick(w, 1, 3, kKeyAimPlusX, 0, 0, 0.0f, pitch, k, s, x, y, kx, ky, kz, &to),
            PersonKickKind::Library);
  EXPECT_EQ(kx, 15.0f);
  EXPECT_EQ(to, -1);

  // Charged toward the goal from 20 m: a shot, though a team-mate stands in the way.
  w.players[0][1].y = pitch.halfLength - 20.0f;
  w.players[0][2] = {0.0f, pitch.halfLength - 10.0f};
  kx = 0.0f, ky = 15.0f;
  EXPECT_EQ(aimPersonKick(w, 1, 3, kKeyAimPlusY, 0, 0, 0.5f, pitch, k, s, x, y, kx, ky, kz, &to), PersonKickKind::Shot);
  EXPECT_GT(ky, s.shotSpeedMin);
  // ... and from 45 m a charged kick into space, the library's charged.
  w.players[0][1].y = pitch.halfLength - 45.0f;
  kx = 0.0f, ky = 15.0f, kz = 0.0f;
  // The team-mate is still straight ahead, 35 m away, yet a charged kick is not turned into a pass
  // to him. Too far out for a shot, it keeps its direction and gets the full speed.
  EXPECT_EQ(aimPersonKick(w, 1, 3, kKeyAimPlusY, 0, 0, 1.0f, pitch, k, s, x, y, kx, ky, kz, &to),
            PersonKickKind::Charged);
  EXPECT_FLOAT_EQ(ky, k.personKickSpeed);
}

TEST(PersonSprint, StaminaDrainsRefillsAndAnEmptiedBarWaits) {
  const SprintParams p;
  Stamina st;
  int sprinted = 0;
  while (sprinted < 1000 && stepStamina(st, true, kDt, p)) ++sprinted;
  // The loop counts the steps that were granted; its limit of 1000 only keeps a bar that never
  // drains from hanging the test. One step of tolerance covers the rounding.
  EXPECT_NEAR(sprinted, static_cast<int>(p.drainSeconds * 30.0f), 1) << "a full bar lasts drainSeconds";
  EXPECT_TRUE(st.spent);
  // For a whole second the sprint is asked for and refused. Ten steps without asking then bring
  // the bar to where it may start again.
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(stepStamina(st, true, kDt, p)) << "an emptied bar refills first";
  for (int i = 0; i < 10; ++i) stepStamina(st, false, kDt, p);
  EXPECT_TRUE(stepStamina(st, true, kDt, p)) << "refilled past minToStart";
  for (int i = 0; i < 400; ++i) stepStamina(st, false, kDt, p);
  // The level must stop at exactly 1, since the next count starts from a full bar. There the drain
  // is multiplied by pressDrain, so the number of steps is divided by it.
  EXPECT_EQ(st.level, 1.0f);
  int pressed = 0;
  while (pressed < 1000 && stepStamina(st, true, kDt, p, p.pressDrain)) ++pressed;
  EXPECT_NEAR(pressed, static_cast<int>(p.drainSeconds / p.pressDrain * 30.0f), 1) << "the press drains it faster";
}

// The carrier at the origin runs +Y, the ball 1 m ahead of him; the tackler comes from a side of
// him at a speed. Run speed 7 m/s.
TEST(PersonPress, ATackleNeedsTimingTheFrontOrAFasterSideNeverFromBehind) {
  const TackleParams p;
  constexpr float run = 7.0f;
  struct Case {
    const char* what;
    float x, y, vx, vy;  // the tackler
    float carrierSpeed;
    bool allowed;
  } cases[] = {
      {"in front, standing in his way", 0.0f, 2.5f, 0.0f, -1.0f, 7.0f, true},
      {"in front, charging at a fast carrier", 0.0f, 2.5f, 0.0f, -8.0f, 7.0f, false},
      {"in front, charging at a slow carrier", 0.0f, 2.5f, 0.0f, -8.0f, 3.0f, true},
      {"beside him, faster", 1.5f, 0.5f, -2.0f, 8.0f, 6.0f, true},
      {"beside him, slower", 1.5f, 0.5f, -1.0f, 5.0f, 6.0f, false},
      {"behind him, faster", 0.0f, -1.5f, 0.0f, 9.0f, 3.0f, false},
  };
  for (const Case& c : cases) {
    const PlayerBody carrier{0.0f, 0.0f, 0.0f, 0.0f, c.carrierSpeed};
    const PlayerBody tackler{c.x, c.y, 0.0f, c.vx, c.vy};
    EXPECT_EQ(tackleAllowed(tackler, carrier, 0.0f, 1.0f, run, p), c.allowed) << c.what;
  }
  // A tackle he may not make stops him standOff from the ball, on the way he comes from.
  const PlayerBody behind{0.0f, -1.5f};
  float tx = 0.0f, ty = 1.0f;
  // The target is changed in place. At the ball, it moves back along the line to the tackler, from
  // y = 1 to 1 - standOff; at (5, 5), some 6.4 m from the ball, it is left alone.
  tackleStandOff(behind, 0.0f, 1.0f, p, tx, ty);
  EXPECT_NEAR(tx, 0.0f, 1e-5f);
  EXPECT_NEAR(ty, 1.0f - p.standOff, 1e-5f);
  tx = 5.0f;
  ty = 5.0f;
  tackleStandOff(behind, 0.0f, 1.0f, p, tx, ty);
  EXPECT_EQ(tx, 5.0f) << "a target far from the ball stays";
}

TEST(PersonShot, TheHardGoalkeeperReadsAShotNearTheMiddleOnly) {
  const Pitch pitch;  // the goal line at y = halfLength
  const float line = pitch.centerY + pitch.halfLength;
  struct Case {
    const char* what;
    float fromX, kickX, kickY;
    bool read;
    float x;
  } cases[] = {
      {"straight at the middle", 0.0f, 0.0f, 30.0f, true, 0.0f},
      {"2 m off the middle", 0.0f, 4.0f, 30.0f, true, 2.0f},
      {"at the post", 0.0f, 6.4f, 30.0f, false, 3.2f},
      {"from the side, to the middle", -6.0f, 12.0f, 30.0f, true, 0.0f},
      {"away from the goal", 0.0f, 0.0f, -30.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    float x = 0.0f, y = 0.0f;
    EXPECT_EQ(keeperReadsShot(c.fromX, line - 15.0f, c.kickX, c.kickY, pitch, 2.2f, x, y), c.read) << c.what;
    if (c.kickY > 0.0f) {
      EXPECT_NEAR(x, c.x, 1e-4f) << c.what;
      EXPECT_EQ(y, line) << c.what;
    }
  }
  float x = 0.0f, y = 0.0f;
  // With a reach of 0 not even a shot at the exact middle is read.
  EXPECT_FALSE(keeperReadsShot(0.0f, line - 15.0f, 0.0f, 30.0f, pitch, 0.0f, x, y)) << "no reading below hard";
}

TEST(PersonPress, MeetsTheBallFromInFrontAndTheDifficultiesSetTheComputersPace) {
  // The carrier at (0, 10) with the ball at his feet toward -Y, that is toward the presser.
  const PlayerBody carrier{0.0f, 10.0f};
  PlayerBody me{0.0f, 0.0f};
  float tx = 0, ty = 0;
  // The way from the carrier to the ball tells where he is heading. With the ball at y = 9 the
  // target is 2 m further along that way, at 7, between him and the presser.
  EXPECT_TRUE(pressTarget(me, carrier, 0.0f, 9.0f, tx, ty)) << "from in front: the press that may take it";
  EXPECT_NEAR(tx, 0.0f, 1e-5f) << "from in front: into the carrier's way, to stand there";
  EXPECT_NEAR(ty, 7.0f, 1e-5f);
  // With the ball on the far side the straight way would lead through the carrier, so the target
  // is level with the ball and 1.2 m to one side.
  EXPECT_FALSE(pressTarget(me, carrier, 0.0f, 11.0f, tx, ty));  // the carrier runs away from him (+Y)
  EXPECT_NEAR(std::fabs(tx), 1.2f, 1e-5f) << "from behind: round him first";
  EXPECT_NEAR(ty, 11.0f, 1e-5f);
  me.x = 2.0f;
  pressTarget(me, carrier, 0.0f, 11.0f, tx, ty);
  EXPECT_NEAR(tx, 1.2f, 1e-5f) << "on the presser's side";
  me = carrier;
  me.y = 11.0f;
  // Here the presser stands exactly on the ball, so there is no side to choose, and the target is
  // again 2 m ahead of the ball, at 13.
  pressTarget(me, carrier, 0.0f, 11.0f, tx, ty);
  EXPECT_EQ(tx, 0.0f) << "on the ball already";
  EXPECT_EQ(ty, 13.0f);

  const PhysicsParams k;
  // None has to give back the physics' own speeds and acceleration unchanged, so it is the measure
  // for the others: hard must run faster than that, not merely faster than normal.
  const Handicap easy = handicapOf(Difficulty::Easy, k), normal = handicapOf(Difficulty::Normal, k),
                 hard = handicapOf(Difficulty::Hard, k), none = handicapOf(Difficulty::None, k);
  EXPECT_LT(easy.fieldRunSpeed, normal.fieldRunSpeed);
  EXPECT_LT(normal.fieldRunSpeed, hard.fieldRunSpeed);
  EXPECT_LT(easy.keeperRunSpeed, normal.keeperRunSpeed);
  EXPECT_LT(easy.keeperAcceleration, normal.keeperAcceleration);
  EXPECT_LT(normal.keeperAcceleration, hard.keeperAcceleration);
  EXPECT_EQ(easy.keeperReads, 0.0f);
  EXPECT_EQ(none.keeperReads, 0.0f);
  EXPECT_GT(hard.keeperReads, 0.0f);
  EXPECT_LT(hard.keeperReads, Pitch{}.goalWidth * 0.5f - PersonKickParams{}.postInset)
      << "a shot at the post beats him";
  EXPECT_EQ(none.keeperAcceleration, k.acceleration);
  EXPECT_GT(hard.fieldRunSpeed, k.runSpeed);
  EXPECT_GT(hard.keeperRunSpeed, k.runSpeed);
  EXPECT_EQ(none.fieldRunSpeed, k.runSpeed);
  EXPECT_EQ(none.keeperRunSpeed, k.runSpeed);
  EXPECT_STREQ(difficultyName(Difficulty::Easy), "easy");
  // A value outside the named difficulties gets the name "none".
  EXPECT_STREQ(difficultyName(static_cast<Difficulty>(7)), "none");
}
