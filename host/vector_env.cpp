#include "host/vector_env.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "bridge/matches.h"
#include "host/carrier_kick.h"
#include "host/drills.h"
#include "host/driver.h"
#include "host/match_engine.h"
#include "host/replay.h"
#include "host/replay_page.h"
#include "host/report.h"

namespace pitchhost {

namespace {

// ---------------------------------------------------------------------------------------------
// Seeds: every seed, 0 too, maps to a non-zero engine seed (0 would mean the clock).

// The seed of episode `episode` of a match reset with `seed`: episode 0 plays `seed` itself.
uint32_t episodeSeed(uint32_t seed, int64_t episode) {
  if (episode == 0) return seed;
  return static_cast<uint32_t>(mix64((static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(episode)));
}

int32_t engineSeed(uint32_t seed) {
  const auto s = static_cast<int32_t>(mix64(seed) & 0x7FFFFFFFu);
  return s != 0 ? s : 1;
}

// ---------------------------------------------------------------------------------------------
// Directions (host/agent_io.h): 1 +Y, then clockwise.

constexpr float kAim = 3.0f;  // m per axis: the engine's aim offset, and the host's steering

// A direction's steering offset per team, sign * kAim * the axis as the players' targets add it
// (team 1's zeros are -0).
struct AimOffsets {
  float x[kTeams][kDirections], y[kTeams][kDirections];
};
constexpr AimOffsets aimOffsets() {
  AimOffsets a{};
  for (int t = 0; t < kTeams; ++t) {
    const float sign = t == 0 ? 1.0f : -1.0f;
    for (int d = 0; d < kDirections; ++d) {
      a.x[t][d] = sign * kAim * static_cast<float>(kDirX[d]);
      a.y[t][d] = sign * kAim * static_cast<float>(kDirY[d]);
    }
  }
  return a;
}
constexpr AimOffsets kAimOffset = aimOffsets();

// The bits, -0 and NaN included, are what is compared.

}  // namespace

std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const Scenario& s : scenarios()) names.emplace_back(s.name);
  return names;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The record before a step (the team modes), for taking back a kick that the engine orders for
// an agent's player.
struct BeforeStep {
  bool valid = false;
  bool openPlay = false;  // the step starts in open play (or the reset key starts it)
  CarrierBefore kick;
};

// Aligned to cache lines: neighbouring matches may be stepped by different threads.
struct alignas(64) MatchSlot {
  Match* match = nullptr;
  Match* shadow = nullptr;  // AgentMode::Person with engineHints: the step tried without the person
  EngineApi api;
  std::unique_ptr<MatchDriver> driver;
  uint32_t baseSeed = 0;
  uint32_t seed = 0;  // this episode's
  int64_t episode = 0;
  int64_t steps = 0;
  int64_t startFrame = 0;  // the frame from which a drill's clock runs
  bool started = false;
  bool needsReset = false;
  bool parked[kTeams][kPlayerSlots] = {};
  float parkX[kTeams][kPlayerSlots] = {}, parkY[kTeams][kPlayerSlots] = {};
  BeforeStep before;
  EngineHint* hints = nullptr;  // this match's row, or nullptr without engineHints
  // The agent of each player, for the hints (-1: none).
  int agentOf[kTeams][kPlayerSlots] = {};
  bool keepReplay = false;
  std::vector<FrameInfo> replay;
  std::unique_ptr<ReportBuilder> report;  // reports: this episode's
  std::string lastReport;                 // reports: the last ended episode's, as JSON
  mutable VectorEnv::MatchView view{};

  MatchSlot() = default;
  MatchSlot(const MatchSlot&) = delete;
  MatchSlot& operator=(const MatchSlot&) = delete;
  ~MatchSlot();
};

}  // namespace

// Its counters and matches sit on cache lines of their own, whatever padding that costs.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct VectorEnv::Impl {
  VectorEnvConfig config;
  const Scenario* scenario = nullptr;
  int playersPerTeam = 0;
  int agents = 0;
  int agentTeams = 0;  // teams whose players are agents (the team modes), agents playersPerTeam each
  MatchSetup setup;
  std::unique_ptr<MatchSlot[]> matches;
  int count = 0;
  std::atomic<int> startedMatches{0};  // matches reset at least once (on any thread)
  std::vector<EngineHint> hintRows;

  // The pool: persistent workers, each with a contiguous shard of the matches that it steps
  // first (its matches stay in its core's caches from call to call), then it takes the matches
  // left in the other shards, one at a time, so that no call waits for a thread that lost its
  // core or drew the dearer matches. The caller's thread is thread 0 and owns shard 0.
  struct alignas(64) Shard {
    std::atomic<int> next{0};  // matches of [from, to) taken in this call
    int from = 0, to = 0;
  };
  std::vector<std::thread> workers;
  int shards = 1;
  std::unique_ptr<Shard[]> shardOf;
  alignas(64) std::atomic<uint32_t> generation{0};
  alignas(64) std::atomic<int> done{0};  // matches stepped in this call
  std::atomic<bool> stopping{false};
  std::vector<std::exception_ptr> failures;  // one per thread
  // The job of the current generation.
  enum class Job { Step, Reset } job = Job::Step;
  const int32_t* actions = nullptr;
  const uint32_t* seeds = nullptr;
  float* obs = nullptr;
  float* rewards = nullptr;
  uint8_t* terminated = nullptr;
  uint8_t* truncated = nullptr;

  explicit Impl(const VectorEnvConfig& c);
  ~Impl();

  void runMatches(int thread);
  void runMatch(int m);
  void stopWorkers();
  void runAll(Job j);
  void worker(int thread);

  void resetOne(int m, uint32_t seed, float* out);
  void startEpisode(MatchSlot& s);
  void stepOne(int m, const int32_t* act, float* out, float* reward, uint8_t* term, uint8_t* trunc);
  void prepareFrame(MatchSlot& s, const int32_t* act, bool first);
  void hostKick(MatchSlot& s, const int32_t* act, int team, int player);
  void captureBefore(MatchSlot& s, bool resetKey = false) const;
  void personHint(MatchSlot& s) const;
  static void afterStep(void* context, const RecordView& rec);
  bool ended(const MatchSlot& s) const;
  void observe(const MatchSlot& s, float* out) const;
  void observeTeam(const MatchSlot& s, int team, float clock, float* out) const;
  float clockShare(const MatchSlot& s) const;
  int agentTeam(int a) const { return config.agents == AgentMode::BothTeams && a >= playersPerTeam ? 1 : 0; }
  int agentPlayer(int a) const {
    if (config.agents == AgentMode::Person) return -1;
    return a % playersPerTeam;
  }
  void validate(const int32_t* act) const;
  void record(MatchSlot& s, const FrameInfo& f);
};

namespace {

constexpr int kSpins = 2000;

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

void requireConfig(bool ok, const std::string& message) {
  if (!ok) throw EnvError("VectorEnvConfig: " + message);
}

std::string knownScenarios() {
  std::string list;
  for (const Scenario& s : scenarios()) list += (list.empty() ? "" : ", ") + std::string(s.name);
  return list;
}

}  // namespace

VectorEnv::Impl::Impl(const VectorEnvConfig& c) : config(c) {
  scenario = findScenario(c.scenario);
  if (!scenario) throw EnvError("unknown scenario \"" + c.scenario + "\"; the scenarios are " + knownScenarios());
  requireConfig(c.numMatches >= 1 && c.numMatches <= 100000, "numMatches must be 1 to 100000");
  requireConfig(c.threads >= 0 && c.threads <= 1024, "threads must be 0 (one per core) to 1024");
  if (scenario->drill) {
    requireConfig(c.playersPerTeam == 0 || c.playersPerTeam == scenario->playersPerTeam,
                  "the drill " + c.scenario + " plays " + std::to_string(scenario->playersPerTeam) +
                      " a side (playersPerTeam 0 or that)");
  } else {
    requireConfig(c.playersPerTeam >= 0 && c.playersPerTeam <= kPlayerSlots, "playersPerTeam must be 0 or 1 to 11");
  }
  requireConfig(c.agents == AgentMode::Person || c.agents == AgentMode::Team0 || c.agents == AgentMode::BothTeams ||
                    c.agents == AgentMode::Engine,
                "agents is not a mode");
  requireConfig(c.agents != AgentMode::Person || (c.controlMode >= 1 && c.controlMode <= 4),
                "controlMode must be 1 to 4 for AgentMode::Person");
  requireConfig(c.frameSkip >= 1 && c.frameSkip <= 100, "frameSkip must be 1 to 100");
  requireConfig(c.maxSteps >= 0, "maxSteps must be 0 (never) or more");
  requireConfig(c.fps >= 1 && c.fps <= 1000, "fps must be 1 to 1000");
  requireConfig(c.gameEndMode >= 0 && c.gameEndMode <= 6, "gameEndMode must be 0 to 6");
  requireConfig(c.drillSeconds > 0.0f && c.drillSeconds <= 600.0f, "drillSeconds must be above 0, at most 600");

  playersPerTeam = c.playersPerTeam != 0 ? c.playersPerTeam : scenario->playersPerTeam;
  agents = c.agents == AgentMode::Person   ? 1
           : c.agents == AgentMode::Engine ? 0
           : c.agents == AgentMode::Team0  ? playersPerTeam
                                           : 2 * playersPerTeam;
  agentTeams = c.agents == AgentMode::Team0 ? 1 : c.agents == AgentMode::BothTeams ? 2 : 0;

  setup.playersPerTeam = playersPerTeam;
  setup.controlMode = c.agents == AgentMode::Person ? c.controlMode : 0;
  // A drill ends by its own rules; the engine's never ends it first.
  setup.gameEndMode = scenario->drill ? 6 : c.gameEndMode;
  setup.fps = c.fps;
  setup.mode = DriveMode::Direct;
  setup.frameWorlds = false;  // the observations read the driver's world
  setup.timeSteps = false;    // no one reads the steps' timings

  matches = std::make_unique<MatchSlot[]>(static_cast<size_t>(c.numMatches));
  count = c.numMatches;
  if (c.engineHints) hintRows.resize(static_cast<size_t>(c.numMatches) * static_cast<size_t>(agents));
  for (size_t m = 0; m < static_cast<size_t>(count); ++m) {
    MatchSlot& s = matches[m];
    s.match = matchCreate();
    if (!s.match) throw EnvError("out of memory for match " + std::to_string(m));
    if (c.engineHints && c.agents == AgentMode::Person) {
      s.shadow = matchCreate();
      if (!s.shadow) throw EnvError("out of memory for match " + std::to_string(m));
    }
    s.api = matchEngine(*s.match);
    s.driver = std::make_unique<MatchDriver>(s.api, setup);
    s.driver->setAfterStep(&Impl::afterStep, &s);
    if (c.engineHints) s.hints = &hintRows[m * static_cast<size_t>(agents)];
    for (auto& team : s.agentOf) std::fill(std::begin(team), std::end(team), -1);
    for (int a = 0; a < agents; ++a) {
      if (c.agents == AgentMode::Person) continue;
      s.agentOf[agentTeam(a)][agentPlayer(a)] = a;
    }
  }

  int threads = c.threads != 0 ? c.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  shards = std::min(threads, c.numMatches);
  failures.resize(static_cast<size_t>(shards));
  shardOf = std::make_unique<Shard[]>(static_cast<size_t>(shards));
  for (int k = 0; k < shards; ++k) {
    shardOf[k].from = static_cast<int>(static_cast<int64_t>(count) * k / shards);
    shardOf[k].to = static_cast<int>(static_cast<int64_t>(count) * (k + 1) / shards);
    shardOf[k].next.store(shardOf[k].to - shardOf[k].from, std::memory_order_relaxed);  // none to take
  }
  workers.reserve(static_cast<size_t>(shards - 1));
  try {
    for (int w = 1; w < shards; ++w) workers.emplace_back([this, w] { worker(w); });
  } catch (const std::system_error& e) {
    stopWorkers();  // the destructor does not run for a constructor that throws
    throw EnvError(std::string("cannot start the pool's threads: ") + e.what());
  }
}

void VectorEnv::Impl::stopWorkers() {
  stopping.store(true, std::memory_order_relaxed);
  generation.fetch_add(1, std::memory_order_release);
  generation.notify_all();
  for (std::thread& t : workers) t.join();
  workers.clear();
}

VectorEnv::Impl::~Impl() { stopWorkers(); }

MatchSlot::~MatchSlot() {
  driver.reset();
  if (shadow) matchDestroy(shadow);
  if (match) matchDestroy(match);
}

// Steps come a few microseconds apart: a waiting thread spins a while before it sleeps, since a
// sleeper's wake-up costs more than a step of a shard.
template <typename T>
void awaitChange(const std::atomic<T>& word, T old) {
  for (int spin = 0; spin < kSpins && word.load(std::memory_order_acquire) == old; ++spin) spinPause();
  while (word.load(std::memory_order_acquire) == old) word.wait(old, std::memory_order_acquire);
}

void VectorEnv::Impl::worker(int thread) {
  uint32_t seen = 0;
  for (;;) {
    awaitChange(generation, seen);
    seen = generation.load(std::memory_order_acquire);
    if (stopping.load(std::memory_order_relaxed)) return;
    runMatches(thread);
  }
}

// The thread's own shard, then what is left of the others. A worker that wakes late for a call
// that the others finished finds every shard taken and goes back to waiting: a match is only
// ever taken from a shard that runAll opened for the current call, after it set the job.
void VectorEnv::Impl::runMatches(int thread) {
  int stepped = 0;
  for (int k = 0; k < shards; ++k) {
    Shard& shard = shardOf[(thread + k) % shards];
    const int size = shard.to - shard.from;
    // A look before taking: a shard already emptied is not written to (its line stays shared).
    while (shard.next.load(std::memory_order_relaxed) < size) {
      const int i = shard.next.fetch_add(1, std::memory_order_acquire);
      if (i >= size) break;
      try {
        runMatch(shard.from + i);
      } catch (...) {
        std::exception_ptr& failure = failures[static_cast<size_t>(thread)];
        if (!failure) failure = std::current_exception();
      }
      ++stepped;
    }
  }
  if (stepped != 0 && done.fetch_add(stepped, std::memory_order_acq_rel) + stepped == count) done.notify_one();
}

void VectorEnv::Impl::runMatch(int m) {
  const size_t obsRow = static_cast<size_t>(agents) * kObservationSize;
  float* out = obs + obsRow * static_cast<size_t>(m);
  if (job == Job::Reset) {
    resetOne(m, seeds[m], out);
  } else {
    stepOne(m, actions + static_cast<size_t>(m) * static_cast<size_t>(agents) * kActionSize, out,
            rewards + static_cast<size_t>(m) * static_cast<size_t>(agents), terminated + m, truncated + m);
  }
}

void VectorEnv::Impl::runAll(Job j) {
  job = j;
  if (workers.empty()) {  // one thread: no pool to hand out to
    std::exception_ptr first;
    for (int m = 0; m < count; ++m) {
      try {
        runMatch(m);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
    return;
  }
  // Every match of the last call was taken and stepped, so no thread holds one now: the counts
  // start again, the shards open (releasing the job to whoever takes from them), the workers wake.
  done.store(0, std::memory_order_relaxed);
  for (int k = 0; k < shards; ++k) shardOf[k].next.store(0, std::memory_order_release);
  generation.fetch_add(1, std::memory_order_release);
  generation.notify_all();
  runMatches(0);
  for (int finished = done.load(std::memory_order_acquire); finished != count;
       finished = done.load(std::memory_order_acquire)) {
    awaitChange(done, finished);
  }
  for (std::exception_ptr& e : failures) {
    if (e) {
      std::exception_ptr first = e;
      for (std::exception_ptr& other : failures) other = nullptr;
      std::rethrow_exception(first);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Episodes.

void VectorEnv::Impl::resetOne(int m, uint32_t seed, float* out) {
  MatchSlot& s = matches[static_cast<size_t>(m)];
  s.baseSeed = seed;
  s.episode = 0;
  s.seed = seed;
  startEpisode(s);
  observe(s, out);
}

void VectorEnv::Impl::startEpisode(MatchSlot& s) {
  MatchDriver& driver = *s.driver;
  // Every episode from a record as a created match has it, so that a seed replays its episode
  // (a set-up leaves the targets and some counters as the last match left them).
  Game& game = matchRecord(*s.match);
  std::memset(static_cast<void*>(&game), 0, kRecordSize);
  const RecordView fresh(&game);
  fresh.set(rec::infoLevel, int32_t{0});
  fresh.set(rec::warningLevel, int32_t{0});
  fresh.set(rec::errorLevel, int32_t{0});
  driver.setSeed(engineSeed(s.seed));
  driver.releaseAll();
  driver.start();
  RecordView rec = driver.record();
  s.steps = 0;
  s.needsReset = false;
  if (!s.started) startedMatches.fetch_add(1, std::memory_order_relaxed);
  s.started = true;
  if (config.reports) s.report = std::make_unique<ReportBuilder>(setup);
  s.before = BeforeStep{};
  for (auto& team : s.parked) std::fill(std::begin(team), std::end(team), false);
  if (s.hints) std::fill(s.hints, s.hints + agents, EngineHint{0.0f, 0.0f, 0, 0});

  const Pitch& pitch = setup.pitch;
  if (!scenario->drill) {
    captureBefore(s);
    driver.playFrame(PersonInput{});  // the set-up step: the kick-off placement follows
    record(s, driver.lastFrame());
    // The set-up gives the person player 1; one a side has only the goalkeeper to give him.
    if (rec.get(rec::controlledActor) >= playersPerTeam) rec.set(rec::controlledActor, int32_t{0});
    s.startFrame = 0;
    return;
  }

  // A drill: its players on their spots (within a seeded jitter), the attacker facing the goal.
  DrillStart start;
  drillStart(*scenario, pitch, s.seed, start);
  const World& world = start.world;
  for (int t = 0; t < kTeams; ++t) {
    for (int i = 0; i < playersPerTeam; ++i) {
      s.parked[t][i] = start.parked[t][i];
      s.parkX[t][i] = start.parkX[t][i];
      s.parkY[t][i] = start.parkY[t][i];
      if (s.parked[t][i]) driver.steer(t, i, s.parkX[t][i], s.parkY[t][i]);
    }
  }
  driver.place(world);
  captureBefore(s);
  driver.playFrame(PersonInput{});  // the set-up step
  record(s, driver.lastFrame());
  // The reset key: open play, the ball at the attacker's feet, from this very step.
  driver.place(world);
  rec.set(rec::controlledActor, int32_t{kDrillAttacker});
  captureBefore(s, true);
  driver.playFrame(PersonInput{kKeyReset, 0.0f});
  record(s, driver.lastFrame());
  s.startFrame = driver.framesPlayed();
}

bool VectorEnv::Impl::ended(const MatchSlot& s) const {
  const MatchDriver& d = *s.driver;
  const FrameInfo& f = d.lastFrame();
  if (!scenario->drill) return f.out.state == kStateFinished;
  const int64_t limit = static_cast<int64_t>(std::ceil(static_cast<double>(config.drillSeconds) * config.fps));
  return drillEnded(f.out, d.framesPlayed() - s.startFrame, limit);
}

// ---------------------------------------------------------------------------------------------
// Steps.

// The caller's thread checks every action before any match moves, while the pool waits: first
// in one pass without branches (on vector lanes), and only when that finds a value out of range
// once more to name it.
void VectorEnv::Impl::validate(const int32_t* act) const {
  const size_t values = static_cast<size_t>(count) * static_cast<size_t>(agents) * kActionSize;
  static_assert(kActionSize == 2, "a direction and a kick per agent");
  // A value v of the range 0 to limit-1 has the top bit clear in both v and limit-1-v (in wrapping
  // unsigned arithmetic); below 0, v's is set, above, limit-1-v's.
  using Lanes = uint32_t __attribute__((vector_size(16)));  // two agents' actions
  const Lanes highest = {kDirections - 1, kKicks - 1, kDirections - 1, kKicks - 1};
  Lanes lanes = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= values; i += 4) {
    Lanes v;
    std::memcpy(&v, act + i, sizeof v);
    lanes |= v | (highest - v);
  }
  uint32_t bits = lanes[0] | lanes[1] | lanes[2] | lanes[3];
  for (; i < values; ++i) {
    const auto v = static_cast<uint32_t>(act[i]);
    bits |= v | (highest[i & 1] - v);
  }
  if ((bits >> 31) == 0) return;
  for (size_t m = 0; m < static_cast<size_t>(count); ++m) {
    for (int a = 0; a < agents; ++a) {
      const int32_t* x = act + (m * static_cast<size_t>(agents) + static_cast<size_t>(a)) * kActionSize;
      auto who = [&] {
        std::string text = "match " + std::to_string(m) + ", agent " + std::to_string(a);
        if (config.agents == AgentMode::Person) return text + " (team 0, the person's player)";
        return text + " (team " + std::to_string(agentTeam(a)) + " player " + std::to_string(agentPlayer(a)) + ")";
      };
      if (x[0] < 0 || x[0] >= kDirections) {
        throw EnvError(who() + ": direction " + std::to_string(x[0]) + " is not 0 to 8");
      }
      if (x[1] < 0 || x[1] >= kKicks) throw EnvError(who() + ": kick " + std::to_string(x[1]) + " is not 0 to 4");
    }
  }
}

void VectorEnv::Impl::stepOne(int m, const int32_t* act, float* out, float* reward, uint8_t* term, uint8_t* trunc) {
  MatchSlot& s = matches[static_cast<size_t>(m)];
  // The caller's arrays are written once each per step: neighbouring matches' flags share cache
  // lines, and the pool's threads step neighbours.
  if (s.needsReset) {
    ++s.episode;
    s.seed = episodeSeed(s.baseSeed, s.episode);
    startEpisode(s);
    std::fill(reward, reward + agents, 0.0f);
    *term = 0;
    *trunc = 0;
    observe(s, out);
    return;
  }
  MatchDriver& d = *s.driver;
  const RecordView rec = d.record();
  const int32_t goals0 = rec.get(rec::goals0), goals1 = rec.get(rec::goals1);
  bool over = false;
  for (int f = 0; f < config.frameSkip && !over; ++f) {
    PersonInput person;
    if (config.agents == AgentMode::Person) {
      const int dir = act[0], kick = act[1];
      person.keys = aimBits(kDirX[dir], kDirY[dir]);
      if (f == 0 && kick > 0) {
        // No direction: the way his player faces (personKeys); without a player, no aim.
        const int me = rec.get(rec::controlledActor);
        const bool steered = me >= 0 && me < playersPerTeam;
        person.keys = steered ? personKeys(dir, kick, d.world().players[0][me].heading) : person.keys | kKeyPass;
        person.kickPower = personKickPower(kick);
      }
      if (s.shadow) personHint(s);
    } else {
      prepareFrame(s, act, f == 0);
    }
    d.playFrame(person);
    record(s, d.lastFrame());
    over = ended(s);
  }
  ++s.steps;
  const int32_t scored0 = rec.get(rec::goals0) - goals0, scored1 = rec.get(rec::goals1) - goals1;
  // Team 0's agents first, then team 1's (BothTeams).
  const int team0Agents = agentTeams == 2 ? playersPerTeam : agents;
  std::fill(reward, reward + team0Agents, static_cast<float>(scored0 - scored1));
  std::fill(reward + team0Agents, reward + agents, static_cast<float>(scored1 - scored0));
  const bool truncate = !over && config.maxSteps > 0 && s.steps >= config.maxSteps;
  *term = over ? 1 : 0;
  *trunc = truncate ? 1 : 0;
  s.needsReset = over || truncate;
  if (s.needsReset && s.report) {
    s.report->finish(*term != 0, *term != 0 ? "ended" : "truncated (maxSteps)");
    Json r = s.report->json({{"scenario", config.scenario}, {"seed", s.seed}, {"steps", s.steps}}, Json::object());
    r.erase("timing");
    r.erase("files");
    s.lastReport = r.dump();
  }
  observe(s, out);
}

// Agents steer their players in open play; parked players stay parked.
void VectorEnv::Impl::prepareFrame(MatchSlot& s, const int32_t* act, bool first) {
  MatchDriver& d = *s.driver;
  const RecordView rec = d.record();
  const World& w = d.world();
  d.releaseAll();
  const bool openPlay = rec.get(rec::state) == kStateHasBall;
  // Agent a of team t plays player a - t * playersPerTeam.
  for (int t = 0; t < agentTeams && openPlay; ++t) {
    const int32_t* teamActions = act + static_cast<ptrdiff_t>(t) * playersPerTeam * kActionSize;
    for (int i = 0; i < playersPerTeam; ++i) {
      if (s.parked[t][i]) continue;
      const int dir = teamActions[static_cast<ptrdiff_t>(i) * kActionSize];
      const PlayerBody& p = w.players[t][i];
      d.steer(t, i, p.x + kAimOffset.x[t][dir], p.y + kAimOffset.y[t][dir]);
    }
  }
  if (scenario->drill) {  // only drills park players
    for (int t = 0; t < kTeams; ++t) {
      for (int i = 0; i < playersPerTeam; ++i) {
        if (s.parked[t][i]) d.steer(t, i, s.parkX[t][i], s.parkY[t][i]);
      }
    }
  }
  if (openPlay && first) {
    const int32_t team = rec.get(rec::teamIdxWithBall), holder = rec.get(rec::playerIdxWithBall);
    if ((team == 0 || team == 1) && holder >= 0 && holder < playersPerTeam) {
      const int a = s.agentOf[team][holder];
      if (a >= 0 && !s.parked[team][holder] && act[a * kActionSize + 1] > 0) hostKick(s, act, team, holder);
    }
  }
  captureBefore(s);
}

void VectorEnv::Impl::captureBefore(MatchSlot& s, bool resetKey) const {
  BeforeStep& b = s.before;
  if (config.agents == AgentMode::Person) {  // the engine leaves the person's player alone
    b = BeforeStep{};
    return;
  }
  // Every field written (the roles from playersPerTeam on stay the zeros of the episode's start).
  const RecordView rec = s.driver->record();
  b.valid = true;
  b.openPlay = resetKey || rec.get(rec::state) == kStateHasBall;
  b.kick = carrierBefore(rec);
}

// What the engine would do in the coming step with the person's player as its own: the step
// tried on a copy of the match, with the world written as the driver will write it, no keys, and
// the engine playing him (control mode 0 for that step).
void VectorEnv::Impl::personHint(MatchSlot& s) const {
  const MatchDriver& d = *s.driver;
  const World& w = d.world();
  const RecordView real = d.record();
  EngineHint& h = s.hints[0];
  h = EngineHint{0.0f, 0.0f, 0, 0};
  const int32_t me = real.get(rec::controlledActor);
  if (me < 0 || me >= playersPerTeam) return;
  matchCopyState(*s.shadow, *s.match);
  const RecordView rec(&matchRecord(*s.shadow));
  writeWorld(rec, w, playersPerTeam);
  rec.set(rec::timer, static_cast<int32_t>(d.framesPlayed() * 1000 / config.fps));
  rec.set(rec::keyFlags, uint32_t{0});
  rec.set(rec::controlMode, int32_t{0});
  const int32_t heldBefore = rec.get(rec::playerIdxWithBall);
  const int32_t kickBefore = rec.get(rec::kickBall);
  const float kickXBefore = rec.get(rec::kickX), kickYBefore = rec.get(rec::kickY);
  matchUpdate(*s.shadow);
  h.targetX = (rec.player(0, me, playerRec::targetX) - setup.pitch.centerX) / setup.pitch.halfWidth;
  h.targetY = (rec.player(0, me, playerRec::targetY) - setup.pitch.centerY) / setup.pitch.halfLength;
  h.role = rec.player(0, me, playerRec::role);
  if (rec.get(rec::state) != kStateHasBall || rec.get(rec::teamIdxWithBall) != 0) return;
  const bool kicked = rec.get(rec::kickBall) == 1 &&
                      (kickBefore != 1 || heldBefore >= 0 || !sameBits(rec.get(rec::kickX), kickXBefore) ||
                       !sameBits(rec.get(rec::kickY), kickYBefore));
  if (kicked && h.role == kRolePassedBall) {
    h.decision = 2;
    for (int i = 1; i < playersPerTeam; ++i) {
      if (rec.player(0, i, playerRec::role) == kRoleReceiveBall &&
          real.player(0, i, playerRec::role) != kRoleReceiveBall) {
        h.decision = 1;
      }
    }
  } else if (rec.get(rec::playerIdxWithBall) == me) {
    h.decision = 3;
  }
}

// The agent's kick: the library's pass for his team toward his direction, charged by its power.
void VectorEnv::Impl::hostKick(MatchSlot& s, const int32_t* act, int team, int player) {
  MatchDriver& d = *s.driver;
  const RecordView rec = d.record();
  const World& w = d.world();
  const int direction = act[static_cast<ptrdiff_t>(s.agentOf[team][player]) * kActionSize];
  const int kick = act[s.agentOf[team][player] * kActionSize + 1];
  // The world as the next step will see it, so that the pass starts from where the ball is, and
  // the agents' own targets (where they run), since a pass leads its receiver by his.
  rec.set(rec::ballX, w.ball.x);
  rec.set(rec::ballY, w.ball.y);
  rec.set(rec::ballZ, w.ball.z);
  for (int t = 0; t < kTeams; ++t) {
    const float sign = t == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < playersPerTeam; ++i) {
      const PlayerBody& p = w.players[t][i];
      rec.setPlayer(t, i, playerRec::x, p.x);
      rec.setPlayer(t, i, playerRec::y, p.y);
      rec.setPlayer(t, i, playerRec::heading, p.heading);
      const int a = s.agentOf[t][i];
      if (a < 0 || s.parked[t][i]) continue;
      const int dir = act[static_cast<ptrdiff_t>(a) * kActionSize];
      rec.setPlayer(t, i, playerRec::targetX, p.x + sign * kAim * static_cast<float>(kDirX[dir]));
      rec.setPlayer(t, i, playerRec::targetY, p.y + sign * kAim * static_cast<float>(kDirY[dir]));
    }
  }
  const float sign = team == 0 ? 1.0f : -1.0f;
  float aimX = sign * kAim * static_cast<float>(kDirX[direction]);
  float aimY = sign * kAim * static_cast<float>(kDirY[direction]);
  if (direction == 0) {
    forwardOf(w.players[team][player].heading, aimX, aimY);
    aimX *= kAim;
    aimY *= kAim;
  }
  matchPassBall(*s.match, team, aimX, aimY);
  if (rec.get(rec::kickBall) == 1 && rec.get(rec::playerIdxWithBall) == -1 && kKickPower[kick] > 0.0f) {
    float kx = rec.get(rec::kickX), ky = rec.get(rec::kickY), kz = rec.get(rec::kickZ);
    chargeKick(kx, ky, kz, kKickPower[kick], setup.physics);
    rec.set(rec::kickX, kx);
    rec.set(rec::kickY, ky);
    rec.set(rec::kickZ, kz);
  }
}

// After every step of the team modes: the hints, and a kick the engine ordered for an agent's
// carrier taken back.
void VectorEnv::Impl::afterStep(void* context, const RecordView& rec) {
  MatchSlot& s = *static_cast<MatchSlot*>(context);
  const BeforeStep& b = s.before;
  if (!b.valid) return;
  const int n = std::clamp(rec.get(rec::playersPerTeam), 1, kPlayerSlots);
  const int32_t team = rec.get(rec::teamIdxWithBall);
  int kickerTeam = -1, kicker = -1;
  int32_t decision = 0;
  // Only a kick of open play: a serve is the referee's restart (and a goalkeeper's, taken back,
  // would send the match back to his restart).
  if (b.openPlay && kickOrderedInStep(rec, b.kick, team)) {
    for (int i = 0; i < n; ++i) {
      if (rec.player(team, i, playerRec::role) == kRolePassedBall) kicker = i;
    }
    if (kicker >= 0 && s.agentOf[team][kicker] >= 0) {
      kickerTeam = team;
      decision = 2;  // a shot, unless the kick marked a new receiver
      for (int i = 0; i < n; ++i) {
        if (rec.player(team, i, playerRec::role) == kRoleReceiveBall && b.kick.roles[team][i] != kRoleReceiveBall) {
          decision = 1;
        }
      }
      takeBackKick(rec, b.kick, team, kicker);
    }
  }
  if (kickerTeam < 0 && rec.get(rec::state) == kStateHasBall && (team == 0 || team == 1)) {
    const int32_t holder = rec.get(rec::playerIdxWithBall);
    if (holder >= 0 && holder < n) {
      kickerTeam = team;  // he keeps the ball: the engine dribbles
      kicker = holder;
      decision = 3;
    }
  }
  s.before.valid = false;
  if (!s.hints) return;
  // The hints: every agent's player is the engine's own.
  const float cx = rec.get(rec::fieldCenterX), cy = rec.get(rec::fieldCenterY);
  const float hw = rec.get(rec::fieldHalfWidth), hl = rec.get(rec::fieldHalfLength);
  for (int t = 0; t < kTeams; ++t) {
    const float sign = t == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < kPlayerSlots; ++i) {
      const int a = s.agentOf[t][i];
      if (a < 0) continue;
      EngineHint& h = s.hints[a];
      h.targetX = sign * (rec.player(t, i, playerRec::targetX) - cx) / hw;
      h.targetY = sign * (rec.player(t, i, playerRec::targetY) - cy) / hl;
      h.role = rec.player(t, i, playerRec::role);
      h.decision = t == kickerTeam && i == kicker ? decision : 0;
    }
  }
}

void VectorEnv::Impl::record(MatchSlot& s, const FrameInfo& f) {
  if (s.report) s.report->onFrame(f);  // the report reads no world of the frame
  if (!s.keepReplay) return;
  s.replay.push_back(f);
  s.replay.back().after = s.driver->world();  // the driver leaves the frame's worlds out
}

// ---------------------------------------------------------------------------------------------
// Observations.

float VectorEnv::Impl::clockShare(const MatchSlot& s) const {
  const MatchDriver& d = *s.driver;
  const double fps = static_cast<double>(config.fps);
  if (scenario->drill) {
    return static_cast<float>(static_cast<double>(d.framesPlayed() - s.startFrame) / fps / config.drillSeconds);
  }
  return matchClockShare(d.framesPlayed(), config.fps, config.gameEndMode);
}

namespace {

// A team's view copied from its first row onto the next rows-1.
void copyByDoubling(float* first, int rows) {
  // The rows written so far copied onto the next ones, in few long copies (the library's copy, on
  // the widest vectors the machine has).
  for (int have = 1; have < rows;) {
    const int more = std::min(have, rows - have);
    std::memcpy(first + static_cast<size_t>(have) * kObservationSize, first,
                sizeof(float) * kObservationSize * static_cast<size_t>(more));
    have += more;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same on the AVX registers: the row loaded once, vector by vector, and stored from them into
// every other row (what does not fit in the registers is reloaded from the stack), half the
// instructions of a library copy, which loads each vector again for every store. One statement
// per vector: a loop over them would become a string copy.
using Wide = float __attribute__((vector_size(32)));
constexpr int kWide = kObservationSize * static_cast<int>(sizeof(float)) / static_cast<int>(sizeof(Wide));
static_assert(kObservationSize * sizeof(float) % sizeof(Wide) == 0, "a row is whole vectors");

template <size_t... K>
__attribute__((target("avx"))) void copyFromRegisters(float* first, int rows, std::index_sequence<K...>) {
  constexpr size_t kFloats = sizeof(Wide) / sizeof(float);
  Wide row[kWide];
  (std::memcpy(&row[K], first + kFloats * K, sizeof(Wide)), ...);
  for (int r = 1; r < rows; ++r) {
    float* to = first + static_cast<size_t>(r) * kObservationSize;
    (std::memcpy(to + kFloats * K, &row[K], sizeof(Wide)), ...);
  }
}

// Read while the program loads: the features are read first, as a constructor may run before the
// compiler's own reading of them.
const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

void copyFirstRow(float* first, int rows) {
  if (kHasAvx) {
    copyFromRegisters(first, rows, std::make_index_sequence<kWide>{});
  } else {
    copyByDoubling(first, rows);
  }
}
#else
void copyFirstRow(float* first, int rows) { copyByDoubling(first, rows); }
#endif

}  // namespace

// Every agent of a team sees the same vector but for its own player ("active"): the team's view
// is written once, into its first agent's row, and copied to the others. Each value is the same
// expression as for one agent alone (the same divisions, in the same order), so the vectors are
// bit for bit what each agent would get by itself.
void VectorEnv::Impl::observe(const MatchSlot& s, float* out) const {
  if (agents == 0) return;  // AgentMode::Engine: nobody observes
  const RecordView rec = s.driver->record();
  const int32_t controlled = rec.get(rec::controlledActor);
  const int teams = config.agents == AgentMode::BothTeams ? 2 : 1;
  const int perTeam = config.agents == AgentMode::Person ? 1 : playersPerTeam;
  const float clock = clockShare(s);
  for (int team = 0; team < teams; ++team) {
    float* first = out + static_cast<size_t>(team * perTeam) * kObservationSize;
    observeTeam(s, team, clock, first);
    copyFirstRow(first, perTeam);
    if (config.agents == AgentMode::Person) {
      markActive(first, controlled, playersPerTeam);
    } else {
      // Agent k of a team plays its player k, one of the team's playersPerTeam.
      for (int k = 0; k < perTeam; ++k) first[static_cast<size_t>(k) * (kObservationSize + 1) + kActiveOffset] = 1.0f;
    }
  }
}

// The team's view, all of a vector but its "active" field.
void VectorEnv::Impl::observeTeam(const MatchSlot& s, int team, float clock, float* out) const {
  const MatchDriver& d = *s.driver;
  const ObservedMatch m{&d.world(), d.record(), &setup.pitch, playersPerTeam, s.parked, clock};
  pitchhost::observeTeam(m, team, out);
}

// ---------------------------------------------------------------------------------------------

VectorEnv::VectorEnv(const VectorEnvConfig& config) : impl_(std::make_unique<Impl>(config)) {}

VectorEnv::~VectorEnv() = default;

int VectorEnv::numMatches() const { return impl_->count; }

int VectorEnv::agentsPerMatch() const { return impl_->agents; }

int VectorEnv::agentTeam(int agent) const {
  if (agent < 0 || agent >= impl_->agents) throw EnvError("agent " + std::to_string(agent) + " does not exist");
  return impl_->agentTeam(agent);
}

int VectorEnv::agentPlayer(int agent) const {
  if (agent < 0 || agent >= impl_->agents) throw EnvError("agent " + std::to_string(agent) + " does not exist");
  return impl_->agentPlayer(agent);
}

void VectorEnv::reset(const uint32_t* seeds, float* obs) {
  if (!seeds || (impl_->agents > 0 && !obs)) throw EnvError("reset: seeds and observations must be given");
  impl_->seeds = seeds;
  impl_->obs = obs;
  impl_->runAll(Impl::Job::Reset);
}

void VectorEnv::resetMatch(int match, uint32_t seed, float* obs) {
  if (match < 0 || match >= numMatches()) throw EnvError("match " + std::to_string(match) + " does not exist");
  if (impl_->agents > 0 && !obs) throw EnvError("resetMatch: observations must be given");
  impl_->resetOne(match, seed, obs);
}

void VectorEnv::step(const int32_t* actions, float* obs, float* rewards, uint8_t* terminated, uint8_t* truncated) {
  // AgentMode::Engine has no agent rows: its actions, observations and rewards may be empty.
  const bool rows = impl_->agents > 0;
  if ((rows && (!actions || !obs || !rewards)) || !terminated || !truncated)
    throw EnvError("step: every array must be given");
  if (impl_->startedMatches.load(std::memory_order_relaxed) != impl_->count) {
    for (size_t m = 0; m < static_cast<size_t>(impl_->count); ++m) {
      if (!impl_->matches[m].started) throw EnvError("match " + std::to_string(m) + " was never reset");
    }
  }
  impl_->validate(actions);
  impl_->actions = actions;
  impl_->obs = obs;
  impl_->rewards = rewards;
  impl_->terminated = terminated;
  impl_->truncated = truncated;
  impl_->runAll(Impl::Job::Step);
}

void VectorEnv::hints(EngineHint* out) const {
  if (!impl_->config.engineHints) throw EnvError("hints: the environment was made without engineHints");
  if (!out) throw EnvError("hints: the array must be given");
  std::copy(impl_->hintRows.begin(), impl_->hintRows.end(), out);
}

const VectorEnv::MatchView& VectorEnv::view(int match) const {
  if (match < 0 || match >= numMatches()) throw EnvError("match " + std::to_string(match) + " does not exist");
  const MatchSlot& s = impl_->matches[static_cast<size_t>(match)];
  MatchView& v = s.view;
  const MatchDriver& d = *s.driver;
  const RecordView rec = d.record();
  v.ball = d.world().ball;
  std::memcpy(v.players, d.world().players, sizeof v.players);
  std::memcpy(v.parked, s.parked, sizeof v.parked);
  v.playersPerTeam = impl_->playersPerTeam;
  v.state = rec.get(rec::state);
  v.goals[0] = rec.get(rec::goals0);
  v.goals[1] = rec.get(rec::goals1);
  v.teamIdxWithBall = rec.get(rec::teamIdxWithBall);
  v.playerIdxWithBall = rec.get(rec::playerIdxWithBall);
  v.controlledActor = rec.get(rec::controlledActor);
  v.timer = rec.get(rec::timer);
  v.frames = d.framesPlayed();
  v.episodeSteps = s.steps;
  v.episode = s.episode;
  v.seed = s.seed;
  v.record = static_cast<const unsigned char*>(rec.base());
  return v;
}

std::string VectorEnv::lastReport(int match) const {
  if (match < 0 || match >= numMatches()) throw EnvError("match " + std::to_string(match) + " does not exist");
  if (!impl_->config.reports) throw EnvError("lastReport: the environment was made without reports");
  return impl_->matches[static_cast<size_t>(match)].lastReport;
}

void VectorEnv::saveReplay(int match, const std::string& path) {
  if (match < 0 || match >= numMatches()) throw EnvError("match " + std::to_string(match) + " does not exist");
  MatchSlot& s = impl_->matches[static_cast<size_t>(match)];
  if (!s.keepReplay) throw EnvError("match " + std::to_string(match) + ": keepReplay was not called");
  const std::filesystem::path target(path);
  const bool page = target.extension() == ".html";
  const std::filesystem::path lines = page ? std::filesystem::path(target).replace_extension(".jsonl") : target;
  const char* modes[] = {"person", "team0", "both_teams", "engine"};
  Json options = {{"scenario", impl_->config.scenario},
                  {"agents", modes[static_cast<int>(impl_->config.agents)]},
                  {"frameSkip", impl_->config.frameSkip},
                  {"seed", s.baseSeed}};
  try {
    ReplayWriter writer(lines, replayHeader(impl_->setup, options));
    // Episodes one after another: frames and clock run on across each reset.
    int64_t frameOffset = 0, lastFrame = -1;
    int32_t timeOffset = 0, lastTimer = 0, lastDt = 0;
    for (const FrameInfo& kept : s.replay) {
      FrameInfo f = kept;
      if (f.frame + frameOffset <= lastFrame) {
        frameOffset = lastFrame + 1 - f.frame;
        timeOffset = lastTimer + lastDt - f.timer;
      }
      f.frame += frameOffset;
      f.timer += timeOffset;
      writer.frame(f, impl_->playersPerTeam, impl_->setup.pitch.centerZ);
      lastFrame = f.frame;
      lastTimer = f.timer;
      lastDt = f.dtMs;
    }
    writer.close();
    if (page) writeViewerPage(lines, target);
  } catch (const OutputError& e) {
    throw EnvError("match " + std::to_string(match) + ": " + e.what());
  }
  s.replay.clear();
  s.replay.shrink_to_fit();
  s.keepReplay = false;
}

void VectorEnv::keepReplay(int match) {
  if (match < 0 || match >= numMatches()) throw EnvError("match " + std::to_string(match) + " does not exist");
  // From now on: frames kept before and not saved are dropped.
  MatchSlot& s = impl_->matches[static_cast<size_t>(match)];
  s.replay.clear();
  s.keepReplay = true;
}

}  // namespace pitchhost
