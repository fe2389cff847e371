#include "person.h"

#include <algorithm>
#include <cmath>

#include "driver.h"

namespace pitchhost {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool unit(float& x, float& y) {
  const float length = std::sqrt(x * x + y * y);
  if (!(length > 1e-6f) || !std::isfinite(length)) return false;
  x /= length;
  y /= length;
  return true;
}

float clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

// Distance from (px, py) to the segment from (ax, ay) to (bx, by).
float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

// Time for a ball rolling under drag k and friction f to slow from v0 to v1 (v0 >= v1 >= 0).
float rollTime(float v0, float v1, const PhysicsParams& k) {
  const double fk = static_cast<double>(k.rollingFriction) / k.ballDrag;
  return static_cast<float>(std::log((v0 + fk) / (v1 + fk)) / k.ballDrag);
}

}  // namespace

Handicap handicapOf(Difficulty d, const PhysicsParams& k) {
  switch (d) {
    case Difficulty::Easy: return {k.runSpeed * 0.78f, k.runSpeed * 0.6f, k.acceleration * 0.6f, 0.0f};
    case Difficulty::Normal: return {k.runSpeed * 0.92f, k.runSpeed, k.acceleration * 1.25f, 0.0f};
    // Faster than the library's own pace (the person's side still runs at runSpeed), and a
    // goalkeeper who reads all but a shot placed near a post.
    case Difficulty::Hard: return {k.runSpeed * 1.18f, k.runSpeed * 1.3f, k.acceleration * 2.4f, 2.2f};
    default: return {k.runSpeed, k.runSpeed, k.acceleration, 0.0f};
  }
}

bool keeperReadsShot(float fromX, float fromY, float kickX, float kickY, const Pitch& pitch, float reads, float& x,
                     float& y) {
  y = pitch.centerY + pitch.halfLength;
  if (!(reads > 0.0f) || !(kickY > 0.0f) || !(y > fromY)) return false;
  x = fromX + kickX * (y - fromY) / kickY;
  return std::fabs(x - pitch.centerX) <= reads;
}

const char* difficultyName(Difficulty d) {
  switch (d) {
    case Difficulty::Easy: return "easy";
    case Difficulty::Normal: return "normal";
    case Difficulty::Hard: return "hard";
    default: return "none";
  }
}

bool aimDirection(uint32_t keys, float aimX, float aimY, float& dirX, float& dirY) {
  if (std::isfinite(aimX) && std::isfinite(aimY) && (aimX != 0.0f || aimY != 0.0f)) {
    dirX = aimX;
    dirY = aimY;
    return unit(dirX, dirY);
  }
  dirX = ((keys & kKeyAimPlusX) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusX) ? 1.0f : 0.0f);
  dirY = ((keys & kKeyAimPlusY) ? 1.0f : 0.0f) - ((keys & kKeyAimMinusY) ? 1.0f : 0.0f);
  return unit(dirX, dirY);
}

bool shotTarget(float dirX, float dirY, int attackEnd, const Pitch& pitch, const PersonKickParams& s, float& x,
                float& y) {
  const float forward = dirY * static_cast<float>(attackEnd);
  if (!(forward > 0.0f)) return false;
  // The angle from the line of attack, in degrees, signed by the side (+X or -X) he aims at.
  const double degrees = std::atan2(static_cast<double>(dirX), static_cast<double>(forward)) * 180.0 / kPi;
  const float across = static_cast<float>(std::clamp(degrees / 45.0, -1.0, 1.0));
  x = pitch.centerX + across * (pitch.goalWidth * 0.5f - s.postInset);
  y = pitch.centerY + static_cast<float>(attackEnd) * pitch.halfLength;
  return true;
}

void shotVelocity(float fromX, float fromY, float toX, float toY, float power, const PhysicsParams& k,
                  const PersonKickParams& s, float& vx, float& vy, float& vz) {
  const float p = clamp01(power);
  float ux = toX - fromX, uy = toY - fromY;
  const float d = std::sqrt(ux * ux + uy * uy);
  if (!unit(ux, uy)) {
    vx = vy = vz = 0.0f;
    return;
  }
  // Fast enough that the drag leaves it a fifth of its speed at the line at the least.
  const float speed = std::max(s.shotSpeedMin + p * (s.shotSpeedMax - s.shotSpeedMin), d * k.ballDrag / 0.8f);
  const float flight = static_cast<float>(-std::log(1.0 - static_cast<double>(d * k.ballDrag / speed)) / k.ballDrag);
  const float height = s.shotHeightMax * p * p * p;
  vx = ux * speed;
  vy = uy * speed;
  vz = flight > 0.0f ? (height + 0.5f * k.gravity * flight * flight) / flight : 0.0f;
}

int passReceiver(const World& w, int team, int passer, int playersPerTeam, float dirX, float dirY,
                 const PersonKickParams& s) {
  if (team < 0 || team >= kTeams || passer < 0 || passer >= playersPerTeam) return -1;
  const int n = std::clamp(playersPerTeam, 0, kPlayerSlots);
  const PlayerBody& from = w.players[team][passer];
  const float cone = static_cast<float>(std::cos(static_cast<double>(s.passCone) * kPi / 180.0));
  int best = -1;
  float bestCos = -2.0f, bestDistance = 0.0f;
  for (int i = 1; i < n; ++i) {
    if (i == passer) continue;
    const PlayerBody& mate = w.players[team][i];
    float dx = mate.x - from.x, dy = mate.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 1.5f && d <= s.passRange) || !unit(dx, dy)) continue;
    const float c = dx * dirX + dy * dirY;
    if (c < cone) continue;
    bool marked = false;
    for (int j = 0; j < n && !marked; ++j) {
      const PlayerBody& o = w.players[1 - team][j];
      const float ox = o.x - mate.x, oy = o.y - mate.y;
      marked = std::sqrt(ox * ox + oy * oy) < s.markedRadius ||
               distanceToSegment(o.x, o.y, from.x, from.y, mate.x, mate.y) < s.markedRadius * 0.6f;
    }
    if (marked) continue;
    if (c > bestCos + 0.02f || (c > bestCos - 0.02f && d < bestDistance)) {
      best = i;
      bestCos = c;
      bestDistance = d;
    }
  }
  return best;
}

void passVelocity(float fromX, float fromY, float rx, float ry, float rvx, float rvy, const PhysicsParams& k,
                  const PersonKickParams& s, float& vx, float& vy) {
  // Rolling: v(t) = (v0 + f/k) e^(-kt) - f/k, so the distance to slow from v0 to v1 is
  // (v0 - v1 - f t) / k. A few rounds settle where he will be and how fast the ball must go.
  float tx = rx, ty = ry, speed = s.passArrival, t = 0.0f;
  for (int round = 0; round < 4; ++round) {
    const float dx = tx - fromX, dy = ty - fromY;
    const float d = std::sqrt(dx * dx + dy * dy);
    speed = s.passArrival + k.ballDrag * d + k.rollingFriction * t;
    t = rollTime(speed, s.passArrival, k);
    tx = rx + rvx * t;
    ty = ry + rvy * t;
  }
  float ux = tx - fromX, uy = ty - fromY;
  if (!unit(ux, uy)) {
    vx = vy = 0.0f;
    return;
  }
  vx = ux * speed;
  vy = uy * speed;
}

PersonKickKind aimPersonKick(const World& w, int kicker, int playersPerTeam, uint32_t keys, float aimX, float aimY,
                             float power, const Pitch& pitch, const PhysicsParams& k, const PersonKickParams& s,
                             float& x, float& y, float& kickX, float& kickY, float& kickZ, int* receiver) {
  if (receiver) *receiver = -1;
  if (kicker < 0 || kicker >= playersPerTeam || kicker >= kPlayerSlots) return PersonKickKind::Library;
  const PlayerBody& me = w.players[0][kicker];
  const float p = clamp01(power);
  float dirX = kickX, dirY = kickY;
  if (!aimDirection(keys, aimX, aimY, dirX, dirY) && !unit(dirX, dirY)) return PersonKickKind::Library;

  PersonKickKind kind = PersonKickKind::Library;
  constexpr int attackEnd = +1;  // the person's side, team 0, defends the low-Y goal
  float gx = 0.0f, gy = 0.0f;
  const float toLine = pitch.centerY + pitch.halfLength - me.y;
  if (p > 0.0f && toLine <= s.shotRange && shotTarget(dirX, dirY, attackEnd, pitch, s, gx, gy)) {
    shotVelocity(me.x, me.y, gx, gy, p, k, s, kickX, kickY, kickZ);
    kind = PersonKickKind::Shot;
  } else if (p == 0.0f) {
    const int to = passReceiver(w, 0, kicker, playersPerTeam, dirX, dirY, s);
    if (to >= 0) {
      const PlayerBody& r = w.players[0][to];
      passVelocity(me.x, me.y, r.x, r.y, r.vx, r.vy, k, s, kickX, kickY);
      kickZ = 0.0f;
      kind = PersonKickKind::Pass;
      if (receiver) *receiver = to;
    }
  } else {
    // Into space the way he aims, with the library's speed charged.
    const float speed = std::sqrt(kickX * kickX + kickY * kickY);
    kickX = dirX * speed;
    kickY = dirY * speed;
    chargeKick(kickX, kickY, kickZ, p, k);
    kind = PersonKickKind::Charged;
  }
  float ux = kickX, uy = kickY;
  if (unit(ux, uy)) {
    x = me.x + ux * s.startAhead;
    y = me.y + uy * s.startAhead;
  }
  return kind;
}

bool stepStamina(Stamina& st, bool wantsSprint, float dt, const SprintParams& p, float drain) {
  if (st.spent && st.level >= p.minToStart) st.spent = false;
  const bool sprinting = wantsSprint && !st.spent && st.level > 0.0f;
  if (sprinting) {
    st.level -= dt * drain / p.drainSeconds;
    if (st.level <= 0.0f) {
      st.level = 0.0f;
      st.spent = true;
    }
  } else {
    st.level = std::min(1.0f, st.level + dt / p.refillSeconds);
  }
  return sprinting;
}

bool pressTarget(const PlayerBody& presser, const PlayerBody& carrier, float ballX, float ballY, float& tx, float& ty) {
  float fx = ballX - carrier.x, fy = ballY - carrier.y;  // the carrier's way: toward the ball
  const float px = presser.x - carrier.x, py = presser.y - carrier.y;
  if (unit(fx, fy) && px * fx + py * fy < 0.0f) {
    // Behind him: beside him first, on the presser's side, level with the ball.
    const float side = px * -fy + py * fx >= 0.0f ? 1.0f : -1.0f;
    tx = ballX - fy * side * 1.2f;
    ty = ballY + fx * side * 1.2f;
    return false;
  }
  // In his way: where he stands still for the carrier to run into him (tackleAllowed).
  if (unit(fx, fy)) {
    tx = ballX + fx * 2.0f;
    ty = ballY + fy * 2.0f;
  } else {
    tx = ballX;
    ty = ballY;
  }
  return true;
}

bool tackleAllowed(const PlayerBody& presser, const PlayerBody& carrier, float ballX, float ballY, float runSpeed,
                   const TackleParams& p) {
  float fx = ballX - carrier.x, fy = ballY - carrier.y;  // the carrier's way: toward the ball
  float px = presser.x - carrier.x, py = presser.y - carrier.y;
  if (!unit(fx, fy) || !unit(px, py)) return true;
  const float c = px * fx + py * fy;
  const float mine = std::sqrt(presser.vx * presser.vx + presser.vy * presser.vy);
  const float his = std::sqrt(carrier.vx * carrier.vx + carrier.vy * carrier.vy);
  if (c >= p.frontCos) return mine <= p.slowFront * runSpeed || his <= p.slowCarrier * runSpeed;
  if (c < p.behindCos) return false;
  return mine > his;
}

void tackleStandOff(const PlayerBody& presser, float ballX, float ballY, const TackleParams& p, float& tx, float& ty) {
  float dx = tx - ballX, dy = ty - ballY;
  if (dx * dx + dy * dy >= p.standOff * p.standOff) return;
  // Out from the ball along the way he comes from.
  dx = presser.x - ballX;
  dy = presser.y - ballY;
  if (!unit(dx, dy)) return;
  tx = ballX + dx * p.standOff;
  ty = ballY + dy * p.standOff;
}

}  // namespace pitchhost
