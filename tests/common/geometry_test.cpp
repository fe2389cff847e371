/*
 * Pins the geometry helpers to exact float results, so a changed rounding step or a flipped
 * comparison fails a test. The angle and distance helpers are called on plain numbers, while the
 * bounds and axis checks read the fixture's shared game, which the tests fill in first. Tables put
 * inputs on a boundary, one float beyond it, or at NaN and infinity, for which the yes-or-no
 * helpers must answer no.
 */
#include "common/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/pitch_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

class GeometryTest : public PitchTest {};

TEST_F(GeometryTest, TrigonometryTakesTheSingleDegreeFactorAndRoundsTheDoubleResult) {
  // 90 degrees in radians is 1.5707960 with the single factor, not pi/2: its cosine is 3.1e-7.
  EXPECT_EQ(90.0f * kDegToRad, 1.57079601f);
  // The product is rounded to float before it is widened for std::cos, and the cosine is then
  // rounded back. Starting from pi/2 in double would give about 6e-17 here instead of about
  // 3.2e-7.
  EXPECT_EQ(cosDeg(90.0f), static_cast<float>(std::cos(static_cast<double>(1.57079601f))));
  EXPECT_GT(cosDeg(90.0f), 3.1e-7f);
  EXPECT_EQ(sinDeg(90.0f), 1.0f);
  EXPECT_EQ(cosDeg(180.0f), -1.0f);
  EXPECT_EQ(sinOf(1.0f), static_cast<float>(std::sin(1.0)));
}

TEST_F(GeometryTest, Distance2DIsTheGroundPlaneLength) {
  EXPECT_EQ(distance2D(1.0f, 2.0f, 4.0f, 6.0f), 5.0f);
  EXPECT_EQ(distance2D(-3.0f, 0.0f, 0.0f, -4.0f), 5.0f);
  EXPECT_EQ(distanceSq(1.0f, 2.0f, 4.0f, 6.0f), 25.0f);
  EXPECT_TRUE(std::isnan(distance2D(kNaN, 0.0f, 0.0f, 0.0f)));
}

TEST_F(GeometryTest, TheBoundsCountAsInside) {
  // Length runs along Y and width along X, so x spans 10 ± 25 and y spans -20 ± 40.
  setUpPitch({.centreX = 10.0f, .centreY = -20.0f, .halfLength = 40.0f, .halfWidth = 25.0f});
  ASSERT_EQ(game.minX, -15.0f);
  ASSERT_EQ(game.maxX, 35.0f);
  ASSERT_EQ(game.minY, -60.0f);
  ASSERT_EQ(game.maxY, 20.0f);
  struct Case {
    float x, y;
    bool inside;
  };
  // nextafter yields the closest float outside each edge, so even a tiny tolerance in the bounds
  // check would fail these rows.
  const Case cases[] = {
      {10.0f, -20.0f, true},
      {-15.0f, -20.0f, true},
      {35.0f, -20.0f, true},
      {10.0f, -60.0f, true},
      {10.0f, 20.0f, true},
      {-15.0f, 20.0f, true},
      {std::nextafter(-15.0f, -100.0f), -20.0f, false},
      {std::nextafter(35.0f, 100.0f), -20.0f, false},
      {10.0f, std::nextafter(-60.0f, -100.0f), false},
      {10.0f, std::nextafter(20.0f, 100.0f), false},
      {kNaN, -20.0f, false},
      {10.0f, kNaN, false},
      {kInf, -20.0f, false},
      {10.0f, -kInf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(game.insideFieldBounds(c.x, c.y), c.inside);
  }
}

// In front means that the ball's offset, projected on the facing, is zero or more. At heading 45
// the facing is about (-0.71, 0.71): a ball at (4, 6) has offset (-1, 1) and projects to 1.41, one
// at (6, 4) to -1.41.
TEST_F(GeometryTest, TheBallIsInFrontWhenItIsLevelWithOrAheadOfTheFacing) {
  struct Case {
    float heading, bx, by;
    bool inFront;
  };
  // The player stands at (5, 5). Heading 0 faces +Y, 90 faces -X, 180 faces -Y, -90 faces +X.
  const Case cases[] = {
      {0.0f, 5.0f, 6.0f, true},    {0.0f, 5.0f, 4.0f, false},  {0.0f, 9.0f, 5.0f, true},  // level: v = 0
      {0.0f, 1.0f, 5.0f, true},    {90.0f, 4.0f, 5.0f, true},  {90.0f, 6.0f, 5.0f, false},  {180.0f, 5.0f, 4.0f, true},
      {180.0f, 5.0f, 6.0f, false}, {-90.0f, 6.0f, 5.0f, true}, {-90.0f, 4.0f, 5.0f, false}, {45.0f, 4.0f, 6.0f, true},
      {45.0f, 6.0f, 4.0f, false},  {0.0f, kNaN, 6.0f, false},  {kNaN, 5.0f, 6.0f, false},   {kInf, 5.0f, 6.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.heading << " ball " << c.bx << ", " << c.by);
    Player p{};
    p.x = 5.0f;
    p.y = 5.0f;
    p.heading = c.heading;
    EXPECT_EQ(isBallInFront(p, c.bx, c.by), c.inFront);
  }
}

TEST_F(GeometryTest, OnlyAnAxisAlongYIsALongAxis) {
  struct Case {
    float angle;
    bool alongY;
  };
  // The angle is matched as a value and not wrapped: 360 would give the same axis as 0 yet answers
  // false, while -0.0 passes because it compares equal to 0.0.
  const Case cases[] = {{0.0f, true},   {-0.0f, true},   {180.0f, true}, {-180.0f, true},
                        {90.0f, false}, {360.0f, false}, {kNaN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    game.fieldAngle = c.angle;
    EXPECT_EQ(isLongAxisY(game), c.alongY);
  }
}
