/*
 * Simulates the game around the library one frame at a time. A step copies the host's own
 * positions, clock and keys into the shared record, runs pitchcraftUpdate, then reads the targets
 * back and walks its pedestrians toward them. The host's copies decide the positions: those in the
 * record are overwritten at the next step, except that the ball's x and y are taken over from the
 * record while a player holds it. start must run before the first step, since it sets up the match
 * and lines up the pedestrians.
 */
#include "support/scripted_host.h"

#include <algorithm>
#include <cmath>

#include "bridge/exports.h"

namespace {

// The host's own conversion from radians to degrees, in double.
constexpr double kDegreesPerRadian = 180.0 / 3.141592;

}  // namespace

// The host's own count is clamped to keep its loops inside peds_ and the record's slots; start
// still hands the script's count to pitchcraftInit as given.
ScriptedHost::ScriptedHost(const HostScript& script)
    : script_(script),
      record_(*static_cast<Game*>(getGameAdr())),
      players_(std::clamp(script.playersPerTeam, 1, kPlayerSlots)) {}

void ScriptedHost::start() {
  pitchcraftSeedRandom(script_.seed);
  pitchcraftInit(script_.playersPerTeam, script_.controlMode, script_.gameEndMode, script_.fieldCenterX,
                 script_.fieldCenterY, script_.fieldCenterZ, script_.fieldAngle, script_.fieldHalfLength,
                 script_.fieldHalfWidth);
  record_.goalWidth = script_.goalWidth;
  record_.goalHeight = script_.goalHeight;
  record_.goalDepth = script_.goalDepth;

  for (int t = 0; t < kTeams; ++t) {
    const float row = t == 0 ? -3.0f : 3.0f;
    for (int i = 0; i < players_; ++i) {
      // Players stand 2 apart: with the centre at x = 0, index 0 is at -10, index 5 at 0 and index
      // 10 at 10. The two rows face each other.
      peds_[t][i] = {script_.fieldCenterX + 2.0f * static_cast<float>(i - 5), script_.fieldCenterY + row,
                     t == 0 ? 0.0f : 180.0f};
    }
  }
  ballX_ = script_.fieldCenterX;
  ballY_ = script_.fieldCenterY;
  ballZ_ = script_.fieldCenterZ;
  clock_ = 0;
  steps_ = 0;
}

void ScriptedHost::writeWorld(uint32_t keys) {
  record_.ballX = ballX_;
  record_.ballY = ballY_;
  record_.ballZ = ballZ_;
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < players_; ++i) {
      Player& p = record_.team[t].players[i];
      p.x = peds_[t][i].x;
      p.y = peds_[t][i].y;
      p.heading = peds_[t][i].heading;
    }
  }
  record_.timer = clock_;
  record_.keyFlags = keys;
}

void ScriptedHost::act() {
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < players_; ++i) {
      Pedestrian& ped = peds_[t][i];
      const Player& p = record_.team[t].players[i];
      float dx = p.targetX - ped.x;
      float dy = p.targetY - ped.y;
      float distance = std::sqrt(dx * dx + dy * dy);
      // Written as a negation so that a NaN distance also stops here rather than spreading into
      // the pedestrian's position.
      if (!(distance > 0.0f)) continue;  // at the target, or no usable target: stand
      // Landing exactly on a near target keeps him from overshooting it and stepping back and
      // forth.
      if (distance <= script_.walkPerStep) {
        ped.x = p.targetX;
        ped.y = p.targetY;
      } else {
        float scale = script_.walkPerStep / distance;
        ped.x += dx * scale;
        ped.y += dy * scale;
      }
      // Heading h faces (-sin h, cos h).
      ped.heading = static_cast<float>(std::atan2(-static_cast<double>(dx), static_cast<double>(dy)) *
                                       kDegreesPerRadian);
    }
  }
  if (record_.playerIdxWithBall >= 0) {
    ballX_ = record_.ballX;
    ballY_ = record_.ballY;
  }
  clock_ += script_.frameMillis;
}

int32_t ScriptedHost::step(uint32_t keys) {
  writeWorld(keys);
  int32_t code = pitchcraftUpdate();
  act();
  ++steps_;
  return code;
}

int ScriptedHost::runUntil(const std::function<bool(const Game&)>& done, int maxSteps) {
  for (int n = 1; n <= maxSteps; ++n) {
    step();
    if (done(record_)) return n;
  }
  return -1;
}

HostScript seededMatchScript() {
  HostScript script;
  script.gameEndMode = 2;  // 3 minutes
  script.fieldCenterX = 2488.25f;
  script.fieldCenterY = -1666.75f;
  script.fieldCenterZ = 13.5f;
  script.seed = 7919;
  return script;
}

bool playSeededMatch(ScriptedHost& host, const std::function<void(int32_t code)>& afterStep) {
  // afterStep gets the code before `done` is asked, so the step that ends a phase is reported too.
  auto run = [&](const std::function<bool(const Game&)>& done, int maxSteps) {
    for (int n = 0; n < maxSteps; ++n) {
      afterStep(host.step());
      if (done(host.record())) return true;
    }
    return false;
  };
  auto steps = [&](int count) {
    for (int n = 0; n < count; ++n) afterStep(host.step());
  };

  if (!run([](const Game& g) { return g.state == StateHasBall; }, 2000)) return false;
  steps(20);
  afterStep(host.step(KeyReset));
  if (!run([](const Game& g) { return g.state == StateFinished; }, 5000)) return false;
  steps(5);
  return true;
}
