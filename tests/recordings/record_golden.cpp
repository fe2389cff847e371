// Plays one of the golden matches with the library linked in and records it, as a game script
// records: one pitchcraftRecordInputs call before the match, one after it. The golden
// recordings in this folder are its output (regenerate.sh); every build re-runs them and every
// step must match, so that a change meant to keep the library's behaviour is shown to keep it.
// Regenerate them only for a deliberate change of behaviour.
//
// Together the matches reach every state and branch of the update step: 11, 7, 5 and 3 a side,
// every control mode with the scripted person, the default, a short and an odd pitch, the
// clock-seeded and the seeded set-up, each end rule, and a host that writes what a script may
// write between steps (the reset and dump keys, formationOnly, mutex -1, states and indices
// that name nothing, other team sizes, a second set-up on a pitch too narrow for the formation
// and one that fails).
//
// Usage: record_golden --list | NAME RECORDING
// Run it in an empty directory: the library writes its log there.
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/exports.h"
#include "host/driver.h"
#include "host/in_process_engine.h"

namespace {

using pitchhost::RecordView;
namespace rec = pitchhost::rec;

// What the host writes into the record just before step `frame` (counted from 0), beyond the
// world and the keys that the driver writes.
using HostWrites = std::function<void(RecordView& record, int64_t frame)>;

struct Golden {
  const char* name;
  pitchhost::MatchSetup setup;
  int32_t logLevel;   // every log threshold of the record
  int64_t maxFrames;  // the host stops a match that has not ended by then; 0: only its end rule
  HostWrites writes;
};

pitchhost::MatchSetup setupOf(int32_t players, int32_t controlMode, int32_t endMode, int fps, int32_t seed) {
  pitchhost::MatchSetup s;
  s.playersPerTeam = players;
  s.controlMode = controlMode;
  s.gameEndMode = endMode;
  s.fps = fps;
  s.seed = seed;
  return s;
}

pitchhost::Pitch pitchOf(float centerX, float centerY, float centerZ, float halfLength, float halfWidth) {
  pitchhost::Pitch p;
  p.centerX = centerX;
  p.centerY = centerY;
  p.centerZ = centerZ;
  p.halfLength = halfLength;
  p.halfWidth = halfWidth;
  return p;
}

// A key held in the given frames, on top of the scripted person's.
HostWrites pressKeys(std::vector<std::pair<int64_t, uint32_t>> presses) {
  return [presses](RecordView& record, int64_t frame) {
    for (const auto& [at, keys] : presses) {
      if (frame == at) record.set(rec::keyFlags, record.get(rec::keyFlags) | keys);
    }
  };
}

// A host that writes into the record what a script may write, frame by frame: each stretch
// writes its value for a while and then puts back what was there.
class OddHost {
public:
  explicit OddHost(pitchhost::EngineApi api) : api_(api) {}

  void operator()(RecordView& r, int64_t f) {
    if (f == 60) press(r, pitchhost::kKeyReset);
    if (onceInOpenPlay(r, f, 90)) {
      for (int t = 0; t < 2; ++t) r.setPlayer(t, 2, pitchhost::playerRec::role, 2);  // names no role
      press(r, pitchhost::kKeyDump);
    }
    if (f >= 120 && f < 200) r.set(rec::formationOnly, uint8_t{1});
    if (f == 200) r.set(rec::formationOnly, uint8_t{0});
    if (f >= 220 && f < 260) r.set(rec::mutex, -1);  // the worker is told to end: one team a step
    if (f == 260) r.set(rec::mutex, 0);
    stretch(r, f, 280, 290, rec::state, 8);  // StateCancelled
    stretch(r, f, 300, 305, rec::state, 2);  // StateNoTeamHasBall
    stretch(r, f, 320, 323, rec::state, 4);  // names no state: the step returns 1
    stretch(r, f, 330, 332, rec::state, 99);
    stretch(r, f, 350, 351, rec::teamIdxWithBall, 5);
    stretch(r, f, 370, 371, rec::playerIdxWithBall, 11);
    stretch(r, f, 390, 391, rec::playerIdxWithBall, -7);
    if (onceInOpenPlay(r, f, 395)) {
      // The person passes for a holder of team 0 whom the index does not name.
      r.set(rec::teamIdxWithBall, 0);
      r.set(rec::playerIdxWithBall, 5);
      press(r, pitchhost::kKeyPass);
      passFrame_ = f;
    }
    if (f == passFrame_ + 1) {
      r.set(rec::playerIdxWithBall, -1);
      r.set(rec::controlledActor, 1);
    }
    stretch(r, f, 410, 430, rec::controlMode, -2);  // acts as 1
    stretch(r, f, 430, 450, rec::controlMode, 9);   // acts as 3
    if (f == 460) {
      r.set(rec::controlledActor, 20);
      press(r, pitchhost::kKeyReset);  // names no player: play resumes with a free ball
    }
    if (f == 461) r.set(rec::controlledActor, 1);
    stretch(r, f, 480, 540, rec::playersPerTeam, 1);
    stretch(r, f, 540, 600, rec::playersPerTeam, 2);
    stretch(r, f, 600, 630, rec::playersPerTeam, 0);
    stretch(r, f, 630, 660, rec::playersPerTeam, 12);
    stretch(r, f, 680, 700, rec::offsideRule, uint8_t{0});
    // A free ball over the touch line at the halfway line: the throw-in is moved off it.
    if (onceInOpenPlay(r, f, 700)) ballAt(r, r.get(rec::maxX) + 1.0f, r.get(rec::fieldCenterY) + 0.2f);
    // A second set-up on a pitch too narrow for the formation's steps (codes 12 and 14), a
    // third whose angle no set-up takes (code 10: the long axis is not Y), then the first
    // pitch again, seeded by the clock.
    if (f == 720) init(r, 0.0f, 30.0f, 1.0f);
    if (f == 900) init(r, 90.0f, 30.0f, 20.0f);
    if (onceInOpenPlay(r, f, 920)) {
      // Team 1's player 1 holds the ball in front of the goal he attacks: no shot on this axis.
      r.set(rec::teamIdxWithBall, 1);
      r.set(rec::playerIdxWithBall, 1);
      r.setPlayer(1, 1, pitchhost::playerRec::x, r.team(0, pitchhost::teamRec::goalX));
      r.setPlayer(1, 1, pitchhost::playerRec::y, r.team(0, pitchhost::teamRec::goalY) + 10.0f);
    }
    if (onceInOpenPlay(r, f, 1000)) ballAt(r, r.get(rec::maxX) + 2.0f, r.get(rec::maxY) - 4.0f);
    if (f == 1150) {
      // More players than a team has, which the set-up takes as 11, seeded by the clock.
      api_.pitchcraftSeedRandom(api_.context, 0);
      api_.pitchcraftInit(api_.context, 14, 3, 6, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f, 20.0f);
    }
    // A ball out of play that runs away from whoever fetches it: the fetch times out.
    if (onceInOpenPlay(r, f, 1200)) ballAt(r, r.get(rec::maxX) + 2.0f, 0.0f);
    if (f > 1200 && f < 1350 && r.get(rec::state) == pitchhost::kStateOutsideFindBall &&
        r.get(rec::playerIdxWithBall) < 0) {
      r.set(rec::ballX, r.get(rec::maxX) + 80.0f);
    }
  }

private:
  static void press(RecordView& r, uint32_t keys) { r.set(rec::keyFlags, r.get(rec::keyFlags) | keys); }

  // Writes `value` in the frames [from, to) and puts the earlier value back in frame `to`.
  template <typename T>
  void stretch(RecordView& r, int64_t f, int64_t from, int64_t to, pitchhost::Field<T> field, T value) {
    if (f == from) saved_ = static_cast<int32_t>(r.get(field));
    if (f >= from && f < to) r.set(field, value);
    if (f == to) r.set(field, static_cast<T>(saved_));
  }

  // True in the first step of open play from frame `from` on (once for each `from`), and
  // some steps after the last such event, so that each has its own.
  bool onceInOpenPlay(RecordView& r, int64_t f, int64_t from) {
    if (f < from || f < lastEvent_ + 20 || done_.count(from) != 0) return false;
    if (r.get(rec::state) != pitchhost::kStateHasBall || r.get(rec::timer) < r.get(rec::stateTimeout)) return false;
    done_.insert(from);
    lastEvent_ = f;
    return true;
  }

  // Nobody holds the ball, which lies at (x, y).
  static void ballAt(RecordView& r, float x, float y) {
    r.set(rec::playerIdxWithBall, -1);
    r.set(rec::ballX, x);
    r.set(rec::ballY, y);
  }

  void init(RecordView& r, float angle, float halfLength, float halfWidth) {
    api_.pitchcraftInit(api_.context, r.get(rec::playersPerTeam), 3, 6, 0.0f, 0.0f, 0.0f, angle, halfLength, halfWidth);
  }

  pitchhost::EngineApi api_;
  int32_t saved_ = 0;
  std::set<int64_t> done_;
  int64_t lastEvent_ = -1000;
  int64_t passFrame_ = -1000;
};

std::vector<Golden> goldenMatches(const pitchhost::EngineApi& api) {
  std::vector<Golden> all;
  {  // The benchmark's kind of match at a lower frame rate, to the three-minute rule.
    Golden g{"11-computer-3min", setupOf(11, 0, 2, 4, 101), 1, 0, {}};
    all.push_back(g);
  }
  {  // The person passing and switching players on a short pitch, to three goals.
    Golden g{"11-person3-3goals-short", setupOf(11, 3, 5, 5, 9), 2, 0, {}};
    g.setup.pitch = pitchOf(0.0f, 0.0f, 0.0f, 25.0f, 16.0f);
    all.push_back(g);
  }
  {  // The person steering one player, to the five-minute rule.
    Golden g{"7-person1-5min", setupOf(7, 1, 1, 3, 103), 1, 0, {}};
    g.setup.pitch = pitchOf(0.0f, 0.0f, 0.0f, 40.0f, 26.0f);
    all.push_back(g);
  }
  {  // Control mode 4 on an odd pitch away from the origin, to five goals, with the reset key
    // and a team dump, and every log entry written.
    Golden g{"7-person4-5goals-odd", setupOf(7, 4, 4, 5, 8), 3, 0,
             pressKeys({{200, pitchhost::kKeyReset}, {450, pitchhost::kKeyDump}, {750, pitchhost::kKeyReset}})};
    g.setup.pitch = pitchOf(120.0f, -35.0f, 3.5f, 30.0f, 12.0f);
    all.push_back(g);
  }
  {  // Control follows the carrier; the set-up seeded by the clock; the eight-minute rule.
    Golden g{"5-person2-8min-clock", setupOf(5, 2, 0, 2, 0), 1, 0, {}};
    all.push_back(g);
  }
  {  // Many goals on a small pitch, to the eight-goal rule.
    Golden g{"3-computer-8goals-small", setupOf(3, 0, 3, 4, 3), 1, 0, {}};
    g.setup.pitch = pitchOf(0.0f, 0.0f, 0.0f, 15.0f, 10.0f);
    all.push_back(g);
  }
  {  // A host that writes odd values between steps; an end rule that never ends.
    Golden g{"3-person3-host-writes", setupOf(3, 3, 6, 10, 106), 3, 1450, OddHost(api)};
    g.setup.pitch = pitchOf(0.0f, 0.0f, 0.0f, 30.0f, 20.0f);
    all.push_back(g);
  }
  return all;
}

// The library's update step with the host's writes of the current match just before it.
HostWrites* currentWrites = nullptr;
int64_t stepsCalled = 0;
int32_t updateWithHostWrites() {
  void* record = getGameAdr();
  RecordView view(record);
  if (currentWrites && *currentWrites) (*currentWrites)(view, stepsCalled);
  ++stepsCalled;
  return pitchcraftUpdate();
}

}  // namespace

int main(int argc, char** argv) {
  pitchhost::EngineApi api = inProcessEngine();
  std::vector<Golden> all = goldenMatches(api);
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Golden& g : all) std::printf("%s\n", g.name);
    return 0;
  }
  const Golden* golden = nullptr;
  for (const Golden& g : all) {
    if (argc == 3 && std::strcmp(argv[1], g.name) == 0) golden = &g;
  }
  if (!golden) {
    std::fprintf(stderr, "usage: %s --list | NAME RECORDING\n", argv[0]);
    return 2;
  }
  try {
    // The loader entry is not linked into this program: the thresholds are set as a host sets them.
    RecordView record(getGameAdr());
    record.set(rec::infoLevel, golden->logLevel);
    record.set(rec::warningLevel, golden->logLevel);
    record.set(rec::errorLevel, golden->logLevel);

    HostWrites writes = golden->writes;
    currentWrites = &writes;
    api.pitchcraftUpdate = [](void*) { return updateWithHostWrites(); };
    if (golden->setup.seed == 0) api.pitchcraftSeedRandom(api.context, 0);
    pitchhost::MatchDriver driver(api, golden->setup);
    if (api.pitchcraftRecordInputs(api.context, argv[2]) != 0)
      throw pitchhost::HostError("the recording could not start");
    driver.start();
    while (!driver.finished() && (golden->maxFrames == 0 || driver.framesPlayed() < golden->maxFrames)) {
      driver.playFrame();
    }
    if (api.pitchcraftRecordInputs(api.context, nullptr) != 0)
      throw pitchhost::HostError("the recording could not end");
    std::printf("%s: %lld steps, %s, goals %d:%d\n", golden->name, static_cast<long long>(driver.framesPlayed()),
                driver.finished() ? "ended by its rule" : "stopped by the host", record.get(rec::goals0),
                record.get(rec::goals1));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record_golden: %s\n", e.what());
    return 1;
  }
}
