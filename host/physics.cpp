#include "physics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace pitchhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(float v) { return std::isfinite(v); }

// The ball's state inside one goal box, to tell how it got there.
int goalAt(const Pitch& p, float x, float y, float z) {
  if (p.insideGoal(-1, x, y, z)) return -1;
  if (p.insideGoal(+1, x, y, z)) return +1;
  return 0;
}

// `drag` is the factor of the drag over one substep of h seconds, exp(-ballDrag h) (stepBall takes
// it once for all substeps).
void integrateSubstep(Ball& b, const Pitch& pitch, const PhysicsParams& k, float h, float drag) {
  const float ground = pitch.centerZ;
  const bool onGround = b.z <= ground && b.vz == 0.0f;

  // Horizontal: drag everywhere, rolling friction on the ground.
  float speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
  if (speed > 0.0f) {
    float slowed = speed * drag;
    if (onGround) slowed -= k.rollingFriction * h;
    if (onGround && slowed < k.stopSpeed) slowed = 0.0f;
    float f = slowed / speed;
    b.vx *= f;
    b.vy *= f;
  }

  float px = b.x, py = b.y, pz = b.z;
  b.x += b.vx * h;
  b.y += b.vy * h;
  if (!onGround) {
    b.vz -= k.gravity * h;
    b.z += b.vz * h;
    if (b.z <= ground) {
      b.z = ground;
      float landing = -b.vz;
      b.vz = landing * k.bounce >= k.minBounceSpeed ? landing * k.bounce : 0.0f;
    }
  }

  // Goal nets: a ball enters a goal box only through its mouth, and the net keeps it there.
  int before = goalAt(pitch, px, py, pz);
  int after = goalAt(pitch, b.x, b.y, b.z);
  float lowLine = pitch.centerY - pitch.halfLength;
  float highLine = pitch.centerY + pitch.halfLength;
  bool crossedLine = (py >= lowLine && b.y < lowLine) || (py <= highLine && b.y > highLine);
  if (after != 0 && before == 0 && !crossedLine) {
    // From behind or beside the goal: the outside of the net stops it.
    b.x = px;
    b.y = py;
    b.vx = b.vy = 0.0f;
  } else if (before != 0 && after == 0) {
    bool outThroughMouth = before < 0 ? b.y >= lowLine : b.y <= highLine;
    if (!outThroughMouth) {
      // Back, side or roof of the net: it takes the ball's speed.
      b.x = px;
      b.y = py;
      b.z = std::min(pz, ground + pitch.goalHeight);
      b.vx = b.vy = 0.0f;
      if (b.vz > 0.0f) b.vz = 0.0f;
    }
  }

  // Boards around the pitch.
  float maxDx = pitch.halfWidth + k.boardMargin;
  float maxDy = pitch.halfLength + k.boardMargin;
  float dx = b.x - pitch.centerX;
  float dy = b.y - pitch.centerY;
  if (dx > maxDx || dx < -maxDx) {
    b.x = pitch.centerX + std::clamp(dx, -maxDx, maxDx);
    b.vx = 0.0f;
  }
  if (dy > maxDy || dy < -maxDy) {
    b.y = pitch.centerY + std::clamp(dy, -maxDy, maxDy);
    b.vy = 0.0f;
  }
}

}  // namespace

bool Pitch::insideBounds(float x, float y) const {
  return x >= centerX - halfWidth && x <= centerX + halfWidth && y >= centerY - halfLength && y <= centerY + halfLength;
}

bool Pitch::insideGoal(int end, float x, float y, float z) const {
  float line = centerY + static_cast<float>(end) * halfLength;
  // Multiplying by end makes one test serve both goals: at the low end, y = -53.5 against a line
  // of -52.5 gives -1 * -1 = 1 m behind.
  float behind = (y - line) * static_cast<float>(end);  // > 0 beyond the goal line
  float dz = z - centerZ;
  return behind > 0.0f && behind < goalDepth && x - centerX > -goalWidth * 0.5f && x - centerX < goalWidth * 0.5f &&
         dz >= 0.0f && dz <= goalHeight;
}

namespace {

// The heading by the C library's atan2: in double, in degrees, rounded once to float. headingOf
// returns the same float, faster.
float headingByAtan2(float dx, float dy) {
  // Forward is (-sin h, cos h): h = atan2(-dx, dy).
  double h = std::atan2(-static_cast<double>(dx), static_cast<double>(dy)) * 180.0 / kPi;
  if (h < 0.0) h += 360.0;
  float deg = static_cast<float>(h);
  return deg >= 360.0f ? 0.0f : deg;
}

// atan(k / 16) in degrees, k = 0 to 16, each the double nearest to it.
constexpr double kAtanSixteenthsDegrees[17] = {
    0x0p+0,
    0x1.c9c55326164cfp+1,
    0x1.c80044927fe83p+2,
    0x1.53d4374d3c2a3p+3,
    0x1.c128e80fae02ep+3,
    0x1.15aa15bcab87ep+4,
    0x1.48e58fac13547p+4,
    0x1.7a11ee6220071p+4,
    0x1.a90a731a61dc4p+4,
    0x1.d5b95bc76511p+4,
    0x1.000b0659f5545p+5,
    0x1.141174800a666p+5,
    0x1.26f58ce59e23cp+5,
    0x1.38c03916765b8p+5,
    0x1.497cc65551cf8p+5,
    0x1.5938181bde651p+5,
    0x1.68p+5,
};
constexpr double kDegreesPerRadian = 0x1.ca5dc1a63c1f8p+5;  // 180 / pi, the nearest double

}  // namespace

namespace {

// The angle in degrees of the smaller side s to the larger l (s / l near the sixteenth c, whose
// angle is `base`), for one direction (double) or side by side (vectors of doubles).
template <class D>
D atanDegrees(D s, D l, D c, D base) {
  const D u = (s - c * l) / (l + c * s);
  const D u2 = u * u;
  const D series = u + u * u2 * (-1.0 / 3.0 + u2 * (1.0 / 5.0 + u2 * (-1.0 / 7.0 + u2 * (1.0 / 9.0))));
  return base + kDegreesPerRadian * series;
}

// `m ? a : b`, for one value or lane by lane (masks all ones or zero), by the bits.
double pick(bool m, double a, double b) { return m ? a : b; }
template <class D, class M>
D pick(M m, D a, D b) {
  return std::bit_cast<D>((m & std::bit_cast<M>(a)) | (~m & std::bit_cast<M>(b)));
}

// The angle phi from the nearer axis as the heading from +Y, counter-clockwise to -X; right of +Y
// (dx > 0) it is taken from 360. M is bool for one direction, a lane mask for vectors.
template <class D, class M>
D fromPlusY(D phi, M steep, M dyPositive, M dxPositive) {
  const D h = pick(dyPositive, pick(steep, 90.0 - phi, phi), pick(steep, 90.0 + phi, 180.0 - phi));
  return pick(dxPositive, 360.0 - h, h);
}

// The bounds within which the float of h is kept (headingOf, below).
template <class D>
D toleranceOf(D h) {
  return h * 0x1p-43 + 0x1p-41;
}

}  // namespace

// The C library's atan2 costs more than the rest of a player's frame. This takes the angle with
// basic double arithmetic only (the same on every build) to within 2^-44 degrees, and keeps it
// only when every value within a tolerance of it rounds to the same float; else it takes
// headingByAtan2, as before. The tolerance covers this error, the roundings of headingByAtan2's
// formula and an atan2 off by up to 2^-44 of its result (hundreds of units in the last place),
// so the float is headingByAtan2's whenever it is kept. Of the directions players run in, about
// three in a million fall back.
//
// The angle: with s <= l the smaller and larger of |dx| and |dy|, atan(s / l) = atan(c) +
// atan(u), c = k / 16 a sixteenth nearest to s / l, u = (s - c l) / (l + c s), |u| <= 1/32.
// The numerator and the denominator are exact in double (c has five significant bits, and for
// k > 0 s and l differ in exponent by at most 6), so u is rounded once; five terms of atan's
// series leave under 2^-58 out. Zeros (their signed results), infinities and NaN go to atan2.
float headingOf(float dx, float dy) {
  const float fa = std::fabs(dx), fb = std::fabs(dy);
  if (!(fa > 0.0f && fb > 0.0f && fa <= 0x1.fffffep127f && fb <= 0x1.fffffep127f)) return headingByAtan2(dx, dy);
  const bool steep = fa > fb;  // nearer the X axis than the Y axis
  const float fs = steep ? fb : fa, fl = steep ? fa : fb;
  // fs / fl is in [0, 1], so adding a half and truncating rounds; the float sum is part of the traces.
  const int k = static_cast<int>(fs / fl * 16.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
  const double phi = atanDegrees<double>(fs, fl, static_cast<double>(k) * 0.0625, kAtanSixteenthsDegrees[k]);
  const double h = fromPlusY(phi, steep, dy > 0.0f, dx > 0.0f);
  const double tolerance = toleranceOf(h);
  const float low = static_cast<float>(h - tolerance);
  if (low != static_cast<float>(h + tolerance)) return headingByAtan2(dx, dy);
  return low >= 360.0f ? 0.0f : low;
}

void forwardOf(float heading, float& fx, float& fy) {
  double r = static_cast<double>(heading) * kPi / 180.0;
  fx = static_cast<float>(-std::sin(r));
  fy = static_cast<float>(std::cos(r));
}

namespace {

// What a player's run leaves for his heading: the direction he is to face, if any.
struct Facing {
  float dx = 0.0f, dy = 0.0f;
  bool turn = false;
};

// stepPlayer without the heading, which it leaves in `face`.
bool runPlayer(PlayerBody& p, float targetX, float targetY, bool faceTarget, const PhysicsParams& k, float dt,
               Facing& face) {
  bool valid = finite(targetX) && finite(targetY);
  float wantX = 0.0f, wantY = 0.0f;
  float dx = 0.0f, dy = 0.0f, dist = 0.0f;
  if (valid) {
    dx = targetX - p.x;
    dy = targetY - p.y;
    dist = std::sqrt(dx * dx + dy * dy);
    if (dist > 0.01f) {
      // The fastest speed from which he can still brake to a stop on the target.
      float speed = std::min(k.runSpeed, std::sqrt(2.0f * k.acceleration * dist));
      wantX = dx / dist * speed;
      wantY = dy / dist * speed;
    }
  }
  float ax = wantX - p.vx;
  float ay = wantY - p.vy;
  float change = std::sqrt(ax * ax + ay * ay);
  float limit = k.acceleration * dt;
  if (change > limit) {
    ax *= limit / change;
    ay *= limit / change;
  }
  p.vx += ax;
  p.vy += ay;
  p.x += p.vx * dt;
  p.y += p.vy * dt;

  if (faceTarget && valid && dist > 0.05f) {
    face = {dx, dy, true};
  } else if (p.vx * p.vx + p.vy * p.vy > 0.04f) {
    face = {p.vx, p.vy, true};
  } else {
    face.turn = false;
  }
  return valid;
}

// Four players side by side: GCC's and clang's vector extension, which SSE2 and WebAssembly's
// 128-bit SIMD carry out lane by lane, every operation rounding as its scalar form does.
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));  // per lane all ones or zero, as comparisons give

Float4 splat4(float v) { return Float4{v, v, v, v}; }

// The correctly rounded square root of every lane (std::sqrt's, without its errno path).
Float4 sqrt4(Float4 v) {
#if defined(__SSE__)
  return std::bit_cast<Float4>(_mm_sqrt_ps(std::bit_cast<__m128>(v)));
#elif defined(__wasm_simd128__)
  return std::bit_cast<Float4>(wasm_f32x4_sqrt(std::bit_cast<v128_t>(v)));
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Two lanes of doubles, and their masks (all ones or zero).
using Double2 = double __attribute__((vector_size(16)));
using Long2 = int64_t __attribute__((vector_size(16)));

// Lanes 2H and 2H + 1 of four as doubles (exactly), or as masks of two lanes.
template <int H>
Double2 doublesOf(Float4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 2 * H, 2 * H + 1), Double2);
}
template <int H>
Double2 doublesOf(Mask4 v) {
  return __builtin_convertvector(__builtin_shufflevector(v, v, 2 * H, 2 * H + 1), Double2);
}
template <int H>
Long2 masksOf(Mask4 v) {
  return std::bit_cast<Long2>(__builtin_shufflevector(v, v, 2 * H, 2 * H, 2 * H + 1, 2 * H + 1));
}

Float4 load4(const float* lanes) {
  Float4 v;
  std::memcpy(&v, lanes, sizeof v);
  return v;
}
void store4(float* lanes, Float4 v) { std::memcpy(lanes, &v, sizeof v); }
Mask4 loadMask4(const int32_t* lanes) {
  Mask4 v;
  std::memcpy(&v, lanes, sizeof v);
  return v;
}
void storeMask4(int32_t* lanes, Mask4 v) { std::memcpy(lanes, &v, sizeof v); }

// headingOf's heading in double for lanes 2H and 2H + 1 of four, from the smaller and larger
// sides, the sixteenth and the signs.
template <int H>
[[gnu::always_inline]] inline Double2 headingHalf(Float4 fs, Float4 fl, Mask4 k, Mask4 steep, Float4 dx, Float4 dy) {
  const Float4 zero{};
  const Double2 base{kAtanSixteenthsDegrees[k[2 * H]], kAtanSixteenthsDegrees[k[2 * H + 1]]};
  const Double2 phi = atanDegrees(doublesOf<H>(fs), doublesOf<H>(fl), doublesOf<H>(k) * 0.0625, base);
  return fromPlusY(phi, masksOf<H>(steep), masksOf<H>(dy > zero), masksOf<H>(dx > zero));
}

// headingOf of four directions, each lane its very operations. A lane of `kept` is zero where
// headingOf would take headingByAtan2 (its lane of the result is then no heading). Always
// inline, as stepTeam's other helpers: with two callers GCC would call it, and the call costs
// the players' step some 6 % more in spills and moves.
[[gnu::always_inline]] inline Float4 headings4(Float4 dx, Float4 dy, Mask4& kept) {
  const Float4 zero{};
  const Float4 fa = std::bit_cast<Float4>(std::bit_cast<Mask4>(dx) & 0x7fffffff);  // std::fabs
  const Float4 fb = std::bit_cast<Float4>(std::bit_cast<Mask4>(dy) & 0x7fffffff);
  const Float4 largest = splat4(0x1.fffffep127f);
  const Mask4 usable = (fa > zero) & (fb > zero) & (fa <= largest) & (fb <= largest);
  const Mask4 steep = fa > fb;
  // The lanes atan2 takes run on 0 / 1, so that their sixteenth indexes the table.
  const Float4 fs = usable ? (steep ? fb : fa) : zero;
  const Float4 fl = usable ? (steep ? fa : fb) : splat4(1.0f);
  const Mask4 k = __builtin_convertvector(fs / fl * splat4(16.0f) + splat4(0.5f), Mask4);
  const Double2 h0 = headingHalf<0>(fs, fl, k, steep, dx, dy), h1 = headingHalf<1>(fs, fl, k, steep, dx, dy);
  const Double2 tolerance0 = toleranceOf(h0), tolerance1 = toleranceOf(h1);
  const auto floats = [](Double2 a, Double2 b) {
    return __builtin_convertvector(__builtin_shufflevector(a, b, 0, 1, 2, 3), Float4);
  };
  const Float4 low = floats(h0 - tolerance0, h1 - tolerance1);
  kept = usable & (low == floats(h0 + tolerance0, h1 + tolerance1));
  return low >= splat4(360.0f) ? zero : low;
}

}  // namespace

void headingsOf(const float* dx, const float* dy, float* headings, int count) {
  for (int from = 0; from < count; from += 4) {
    const int n = std::min(4, count - from);
    alignas(16) float x[4] = {}, y[4] = {}, h[4];
    alignas(16) int32_t kept[4];
    std::copy(dx + from, dx + from + n, x);
    std::copy(dy + from, dy + from + n, y);
    Mask4 keptLanes;
    store4(h, headings4(load4(x), load4(y), keptLanes));
    storeMask4(kept, keptLanes);
    for (int i = 0; i < n; ++i) headings[from + i] = kept[i] != 0 ? h[i] : headingByAtan2(x[i], y[i]);
  }
}

namespace {

// The lanes of up to kLanes players: stepTeam takes them side by side, a player a lane.
constexpr int kLanes = TeamOrders::kLanes;
struct PlayerLanes {
  alignas(16) float x[kLanes], y[kLanes], heading[kLanes], vx[kLanes], vy[kLanes];
  alignas(16) float faceX[kLanes], faceY[kLanes];
  alignas(16) int32_t atan2[kLanes];  // all ones where the heading is left to headingByAtan2
  alignas(16) int32_t invalid[kLanes];
};

// stepPlayer for the four players of lanes 4v .. 4v + 3 (lanes of no player run on zeros and are
// not kept), each lane the very operations of stepPlayer in its order; the branches become
// selects.
// Returns a mask whose lanes are zero for the players that took their heading here and whose
// target was finite.
[[gnu::always_inline]] inline Mask4 runPlayers4(PlayerLanes& l, const TeamOrders& o, int v, const PhysicsParams& k,
                                                float dt) {
  const int at = 4 * v;
  Float4 x = load4(l.x + at), y = load4(l.y + at), vx = load4(l.vx + at), vy = load4(l.vy + at);
  const Float4 tx = load4(o.targetX + at), ty = load4(o.targetY + at);
  const Mask4 faceTarget = loadMask4(o.faceTarget + at);
  const Float4 zero{};
  // finite: inf - inf and NaN are NaN
  const Mask4 valid = (tx - tx == zero) & (ty - ty == zero);  // NOLINT(misc-redundant-expression)
  const Float4 dx = valid ? tx - x : zero;
  const Float4 dy = valid ? ty - y : zero;
  const Float4 dist = sqrt4(dx * dx + dy * dy);  // 0 where the target is not finite, as in runPlayer
  const Float4 runSpeed = splat4(k.runSpeed);
  const Float4 root = sqrt4(splat4(2.0f * k.acceleration) * dist);
  const Float4 speed = root < runSpeed ? root : runSpeed;  // std::min(runSpeed, root)
  const Mask4 moving = dist > splat4(0.01f);
  const Float4 wantX = moving ? dx / dist * speed : zero;
  const Float4 wantY = moving ? dy / dist * speed : zero;
  Float4 ax = wantX - vx;
  Float4 ay = wantY - vy;
  const Float4 change = sqrt4(ax * ax + ay * ay);
  const Float4 limit = splat4(k.acceleration * dt);
  const Mask4 over = change > limit;
  const Float4 scale = limit / change;
  ax = over ? ax * scale : ax;
  ay = over ? ay * scale : ay;
  vx += ax;
  vy += ay;
  const Float4 step = splat4(dt);
  x += vx * step;
  y += vy * step;
  const Mask4 toTarget = faceTarget & valid & (dist > splat4(0.05f));
  const Mask4 turn = toTarget | (vx * vx + vy * vy > splat4(0.04f));
  const Float4 faceX = toTarget ? dx : vx, faceY = toTarget ? dy : vy;
  Mask4 kept;
  const Float4 heading = headings4(faceX, faceY, kept);
  store4(l.x + at, x);
  store4(l.y + at, y);
  store4(l.vx + at, vx);
  store4(l.vy + at, vy);
  store4(l.heading + at, turn & kept ? heading : load4(l.heading + at));
  store4(l.faceX + at, faceX);
  store4(l.faceY + at, faceY);
  storeMask4(l.atan2 + at, turn & ~kept);
  storeMask4(l.invalid + at, ~valid);
  return (turn & ~kept) | ~valid;
}

}  // namespace

bool stepPlayer(PlayerBody& p, float targetX, float targetY, bool faceTarget, const PhysicsParams& k, float dt) {
  Facing face;
  const bool valid = runPlayer(p, targetX, targetY, faceTarget, k, dt, face);
  if (face.turn) p.heading = headingOf(face.dx, face.dy);
  return valid;
}

int stepTeam(PlayerBody* p, const TeamOrders& o, int count, const PhysicsParams& k, float dt) {
  const int n = std::clamp(count, 0, kLanes);
  PlayerLanes l;
  // The lanes past the last player run on zeros.
  const int vectors = (n + 3) / 4, last = 4 * std::max(vectors - 1, 0);
  for (float* lanes : {l.x, l.y, l.heading, l.vx, l.vy}) store4(lanes + last, Float4{});
  for (int i = 0; i < n; ++i) {
    l.x[i] = p[i].x;
    l.y[i] = p[i].y;
    l.heading[i] = p[i].heading;
    l.vx[i] = p[i].vx;
    l.vy[i] = p[i].vy;
  }
  Mask4 unusual{};
  for (int v = 0; v < vectors; ++v) unusual |= runPlayers4(l, o, v, k, dt);
  for (int i = 0; i < n; ++i) {
    p[i].x = l.x[i];
    p[i].y = l.y[i];
    p[i].heading = l.heading[i];
    p[i].vx = l.vx[i];
    p[i].vy = l.vy[i];
  }
  // Rare: the headings left to atan2, the targets that are not finite.
  if ((unusual[0] | unusual[1] | unusual[2] | unusual[3]) == 0) return 0;
  int invalid = 0;
  for (int i = 0; i < n; ++i) {
    if (l.atan2[i] != 0) p[i].heading = headingByAtan2(l.faceX[i], l.faceY[i]);
    invalid -= l.invalid[i];
  }
  return invalid;
}

int stepPlayers(PlayerBody* players, const PlayerOrder* orders, int count, const PhysicsParams& k, float dt) {
  int invalid = 0;
  for (int from = 0; from < count; from += kLanes) {
    const int n = std::min(kLanes, count - from);
    TeamOrders lanes{};
    for (int i = 0; i < n; ++i) {
      const PlayerOrder& o = orders[from + i];
      lanes.targetX[i] = o.targetX;
      lanes.targetY[i] = o.targetY;
      lanes.faceTarget[i] = o.faceTarget ? -1 : 0;
    }
    invalid += stepTeam(players + from, lanes, n, k, dt);
  }
  return invalid;
}

void placeAtFeet(Ball& b, const PlayerBody& holder, float holdDistance, const Pitch& pitch) {
  float fx, fy;
  forwardOf(holder.heading, fx, fy);
  b.x = holder.x + fx * holdDistance;
  b.y = holder.y + fy * holdDistance;
  b.z = pitch.centerZ;
  b.vx = b.vy = b.vz = 0.0f;
}

bool applyKick(Ball& b, float x, float y, float kickX, float kickY, float kickZ, const Pitch& pitch,
               const PhysicsParams& k) {
  if (!finite(x) || !finite(y) || !finite(kickX) || !finite(kickY) || !finite(kickZ)) return false;
  b.x = x;
  b.y = y;
  b.z = pitch.centerZ;
  b.vx = kickX * k.kickScale;
  b.vy = kickY * k.kickScale;
  // A downward kick is flattened to a rolling one.
  b.vz = std::max(0.0f, kickZ * k.kickScale);
  return true;
}

float kickPowerOfHold(float seconds, const PhysicsParams& k) {
  const float span = k.fullChargeSeconds - k.tapSeconds;
  // The negated test sends NaN to 0. With the defaults, 0.575 s gives 0.425 / 0.85 = 0.5.
  if (!(seconds > k.tapSeconds)) return 0.0f;
  if (!(span > 0.0f) || seconds >= k.fullChargeSeconds) return 1.0f;
  return (seconds - k.tapSeconds) / span;
}

void chargeKick(float& kickX, float& kickY, float& kickZ, float power, const PhysicsParams& k) {
  const float p = power > 0.0f ? std::min(power, 1.0f) : 0.0f;
  const float speed = std::sqrt(kickX * kickX + kickY * kickY);
  if (p == 0.0f || !(speed > 0.0f)) return;
  // Added before the speed test, so a kick already faster than personKickSpeed still rises.
  kickZ += p * p * k.personKickLift;
  if (!(k.personKickSpeed > speed)) return;
  // A kick of 15 m/s at power 0.5 becomes 15 + 0.5 * 31 = 30.5 m/s, with 1.5 m/s of lift.
  const float f = (speed + p * (k.personKickSpeed - speed)) / speed;
  kickX *= f;
  kickY *= f;
}

void stepBall(Ball& b, const Pitch& pitch, const PhysicsParams& k, float dt) {
  if (b.atRest()) return;
  int n = std::max(1, k.substeps);
  float h = dt / static_cast<float>(n);
  const float drag = static_cast<float>(std::exp(-static_cast<double>(k.ballDrag) * h));
  for (int i = 0; i < n; ++i) integrateSubstep(b, pitch, k, h, drag);
}

}  // namespace pitchhost
