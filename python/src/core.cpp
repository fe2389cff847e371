// pitchcraft._core: the thin binding over the host's vector environment. The caller's numpy
// arrays are handed to C++ as they are (the buffer protocol, no copy); each one is checked first
// for its element type, shape, C order and writability, and a mistake is a Python exception
// that names the argument, what was expected and what was given. Steps run without the GIL.
//
// Sections: array checks | VectorEnv | module.
#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/physics.h"
#include "host/vector_env.h"

namespace nb = nanobind;
using pitchhost::VectorEnv;

namespace {

// ---------------------------------------------------------------------------------------------
// Array checks

enum class Elem { Float32, Int32, UInt32, Flag };

const char* elemName(Elem e) {
  switch (e) {
    case Elem::Float32: return "float32";
    case Elem::Int32: return "int32";
    case Elem::UInt32: return "uint32";
    case Elem::Flag: return "bool or uint8";
  }
  return "?";
}

// A buffer's format without a native or little-endian byte-order mark ('>' is kept, so a
// big-endian array never matches).
std::string plainFormat(const Py_buffer& b) {
  std::string f = b.format ? b.format : "B";
  if (!f.empty() && (f[0] == '@' || f[0] == '=' || f[0] == '<')) f.erase(0, 1);
  return f;
}

bool matches(const Py_buffer& b, Elem e) {
  const std::string f = plainFormat(b);
  switch (e) {
    case Elem::Float32: return f == "f" && b.itemsize == 4;
    case Elem::Int32: return (f == "i" || f == "l") && b.itemsize == 4;
    case Elem::UInt32: return (f == "I" || f == "L") && b.itemsize == 4;
    case Elem::Flag: return (f == "?" || f == "B") && b.itemsize == 1;
  }
  return false;
}

// The element type as numpy names it, for messages.
std::string givenName(const Py_buffer& b) {
  const std::string f = plainFormat(b);
  const std::string bits = std::to_string(b.itemsize * 8);
  if (f.size() == 1) {
    const char c = f[0];
    if (c == 'f' || c == 'd' || c == 'e' || c == 'g') return "float" + bits;
    if (c == '?') return "bool";
    if (std::strchr("bhilq", c)) return "int" + bits;
    if (std::strchr("BHILQ", c)) return "uint" + bits;
  }
  return "elements of format '" + f + "'";
}

std::string shapeText(const Py_ssize_t* shape, int ndim) {
  std::string s = "(";
  for (int i = 0; i < ndim; ++i) {
    if (i) s += ", ";
    s += std::to_string(shape[i]);
  }
  if (ndim == 1) s += ",";
  return s + ")";
}

// One array of the caller's, held (so that it stays alive and keeps its memory) while C++
// reads or writes it.
class Array {
public:
  // The messages are made only for a mistake: a step call checks five arrays, and building their
  // texts up front cost more than the checks.
  Array(nb::handle obj, const char* fn, const char* arg, Elem elem, std::initializer_list<Py_ssize_t> shape,
        bool writable) {
    const auto expected = [&] {
      return std::string(elemName(elem)) + " array of shape " +
             shapeText(shape.begin(), static_cast<int>(shape.size()));
    };
    const auto what = [&] { return std::string(fn) + "(): " + arg; };
    if (PyObject_GetBuffer(obj.ptr(), &view_, PyBUF_RECORDS_RO) != 0) {
      PyErr_Clear();
      throw nb::type_error(
          (what() + " must be a numpy " + expected() + "; got an object of type " + nb::type_name(obj.type()).c_str())
              .c_str());
    }
    held_ = true;
    if (!matches(view_, elem))
      throw nb::type_error(
          (what() + " must be " + (elem == Elem::Int32 ? "an " : "a ") + expected() + "; got " + givenName(view_))
              .c_str());
    const bool sameShape =
        view_.ndim == static_cast<int>(shape.size()) && std::equal(shape.begin(), shape.end(), view_.shape);
    if (!sameShape)
      throw nb::value_error((what() + " must have the shape " +
                             shapeText(shape.begin(), static_cast<int>(shape.size())) + "; got " +
                             shapeText(view_.shape, view_.ndim))
                                .c_str());
    if (!PyBuffer_IsContiguous(&view_, 'C'))
      throw nb::value_error(
          (what() + " must be C-contiguous; got a strided view (use numpy.ascontiguousarray)").c_str());
    if (writable && view_.readonly)
      throw nb::value_error((what() + " must be writable; got a read-only array").c_str());
  }
  ~Array() {
    if (held_) PyBuffer_Release(&view_);
  }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  template <class T>
  T* data() const {
    return static_cast<T*>(view_.buf);
  }
  const char* begin() const { return static_cast<const char*>(view_.buf); }
  const char* end() const { return begin() + view_.len; }

private:
  Py_buffer view_{};
  bool held_ = false;
};

// Threads write the outputs while others are read: two arguments sharing memory would race.
void requireDisjoint(const char* fn, std::initializer_list<std::pair<const char*, const Array*>> arrays) {
  for (auto a = arrays.begin(); a != arrays.end(); ++a)
    for (auto b = a + 1; b != arrays.end(); ++b)
      if (a->second->begin() < b->second->end() && b->second->begin() < a->second->end())
        throw nb::value_error((std::string(fn) + "(): " + a->first + " and " + b->first + " share memory").c_str());
}

// The five arrays of a step, each checked as above.
struct StepArrays {
  StepArrays(const char* fn, Py_ssize_t n, Py_ssize_t a, nb::handle actions, nb::handle obs, nb::handle rewards,
             nb::handle terminated, nb::handle truncated)
      : act(actions, fn, "actions", Elem::Int32, {n, a, pitchhost::kActionSize}, false),
        o(obs, fn, "obs", Elem::Float32, {n, a, pitchhost::observationSize()}, true),
        r(rewards, fn, "rewards", Elem::Float32, {n, a}, true),
        te(terminated, fn, "terminated", Elem::Flag, {n}, true),
        tr(truncated, fn, "truncated", Elem::Flag, {n}, true) {}
  StepArrays(const StepArrays&) = delete;
  StepArrays& operator=(const StepArrays&) = delete;

  void checkDisjoint(const char* fn) const {
    requireDisjoint(fn, {{"actions", &act}, {"obs", &o}, {"rewards", &r}, {"terminated", &te}, {"truncated", &tr}});
  }
  // A bool array's bytes are 0 or 1, as the environment writes them.
  void step(VectorEnv& env) const {
    env.step(act.data<int32_t>(), o.data<float>(), r.data<float>(), te.data<uint8_t>(), tr.data<uint8_t>());
  }

  Array act, o, r, te, tr;
};

// ---------------------------------------------------------------------------------------------
// VectorEnv

// The environment with a lock: the GIL is released during a step, so another Python thread
// could otherwise call into the same environment at once.
struct PyVectorEnv {
  explicit PyVectorEnv(const pitchhost::VectorEnvConfig& config)
      : env(config), started(static_cast<size_t>(env.numMatches()), false) {}
  VectorEnv env;
  std::mutex lock;
  std::vector<bool> started;  // reset at least once: a match steps only from a start
  bool allStarted = false;
  // bind()'s arrays, checked once and held (alive, their memory in place) for step() without
  // arguments; changed under the lock.
  std::unique_ptr<StepArrays> bound;

  void markStarted(size_t match) {
    started[match] = true;
    allStarted = std::find(started.begin(), started.end(), false) == started.end();
  }

  void requireStarted(const char* fn) const {
    for (size_t i = 0; i < started.size(); ++i)
      if (!started[i])
        throw nb::value_error(
            (std::string(fn) + "(): match " + std::to_string(i) + " was never reset; call reset() first").c_str());
  }

  Py_ssize_t n() const { return env.numMatches(); }
  Py_ssize_t a() const { return env.agentsPerMatch(); }
  Py_ssize_t o() const { return pitchhost::observationSize(); }

  int checkAgent(const char* fn, int agent) const {
    if (agent < 0 || agent >= env.agentsPerMatch())
      throw nb::index_error((std::string(fn) + "(): agent " + std::to_string(agent) + " is not in 0 to " +
                             std::to_string(env.agentsPerMatch() - 1))
                                .c_str());
    return agent;
  }
  void checkMatch(const char* fn, int match) const {
    if (match < 0 || match >= env.numMatches())
      throw nb::index_error((std::string(fn) + "(): match " + std::to_string(match) + " is not in 0 to " +
                             std::to_string(env.numMatches() - 1))
                                .c_str());
  }
};

void reset(PyVectorEnv& self, nb::handle seeds, nb::handle obs) {
  Array s(seeds, "reset", "seeds", Elem::UInt32, {self.n()}, false);
  Array o(obs, "reset", "obs", Elem::Float32, {self.n(), self.a(), self.o()}, true);
  nb::gil_scoped_release released;
  std::lock_guard<std::mutex> guard(self.lock);
  self.env.reset(s.data<uint32_t>(), o.data<float>());
  self.started.assign(self.started.size(), true);
  self.allStarted = true;
}

void resetMatch(PyVectorEnv& self, int match, uint32_t seed, nb::handle obs) {
  self.checkMatch("reset_match", match);
  Array o(obs, "reset_match", "obs", Elem::Float32, {self.a(), self.o()}, true);
  nb::gil_scoped_release released;
  std::lock_guard<std::mutex> guard(self.lock);
  self.env.resetMatch(match, seed, o.data<float>());
  self.markStarted(static_cast<size_t>(match));
}

void step(PyVectorEnv& self, nb::handle actions, nb::handle obs, nb::handle rewards, nb::handle terminated,
          nb::handle truncated) {
  const StepArrays arrays("step", self.n(), self.a(), actions, obs, rewards, terminated, truncated);
  arrays.checkDisjoint("step");
  nb::gil_scoped_release released;
  std::lock_guard<std::mutex> guard(self.lock);
  // Under the lock: another thread's reset writes the marks under it, without the GIL.
  if (!self.allStarted) self.requireStarted("step");
  arrays.step(self.env);
}

// Checks the arrays once and keeps them for step() without arguments, which then checks nothing
// per array: the caller refills the actions in place and reads the results from the same arrays.
void bind(PyVectorEnv& self, nb::handle actions, nb::handle obs, nb::handle rewards, nb::handle terminated,
          nb::handle truncated) {
  auto arrays = std::make_unique<StepArrays>("bind", self.n(), self.a(), actions, obs, rewards, terminated, truncated);
  arrays->checkDisjoint("bind");
  {
    nb::gil_scoped_release released;
    std::lock_guard<std::mutex> guard(self.lock);
    self.bound.swap(arrays);
  }
  // The arrays bound before are let go here, with the GIL held.
}

void stepBound(PyVectorEnv& self) {
  nb::gil_scoped_release released;
  std::lock_guard<std::mutex> guard(self.lock);
  if (!self.bound) throw nb::value_error("step(): no arrays given and none bound; call bind() first");
  if (!self.allStarted) self.requireStarted("step");
  self.bound->step(self.env);
}

template <class T>
nb::ndarray<nb::numpy, T> newArray(std::vector<size_t> shape) {
  size_t count = 1;
  for (size_t s : shape) count *= s;
  T* data = new T[count]();
  nb::capsule owner(data, [](void* p) noexcept { delete[] static_cast<T*>(p); });
  return nb::ndarray<nb::numpy, T>(data, shape.size(), shape.data(), owner);
}

// The engine's hints of the last step: target (N, A, 2) float32, role and decision (N, A) int32.
nb::tuple hints(PyVectorEnv& self) {
  const size_t n = self.n(), a = self.a();
  std::vector<pitchhost::EngineHint> all(n * a);
  {
    nb::gil_scoped_release released;
    std::lock_guard<std::mutex> guard(self.lock);
    self.env.hints(all.data());
  }
  auto target = newArray<float>({n, a, 2});
  auto role = newArray<int32_t>({n, a});
  auto decision = newArray<int32_t>({n, a});
  for (size_t i = 0; i < n * a; ++i) {
    target.data()[2 * i] = all[i].targetX;
    target.data()[2 * i + 1] = all[i].targetY;
    role.data()[i] = all[i].role;
    decision.data()[i] = all[i].decision;
  }
  return nb::make_tuple(target, role, decision);
}

// What a picture of the match needs, copied out: the pitch, the ball, the players (x, y,
// heading; a drill's parked players left out), the holder, the score, the clock.
nb::dict view(PyVectorEnv& self, int match) {
  self.checkMatch("view", match);
  std::lock_guard<std::mutex> guard(self.lock);
  const VectorEnv::MatchView& v = self.env.view(match);
  const size_t ppt = static_cast<size_t>(std::clamp(v.playersPerTeam, 0, 11));
  auto players = newArray<float>({2, ppt, 3});
  auto parked = newArray<bool>({2, ppt});
  for (size_t t = 0; t < 2; ++t)
    for (size_t p = 0; p < ppt; ++p) {
      float* out = players.data() + (t * ppt + p) * 3;
      out[0] = v.players[t][p].x;
      out[1] = v.players[t][p].y;
      out[2] = v.players[t][p].heading;
      parked.data()[t * ppt + p] = v.parked[t][p];
    }
  const pitchhost::Pitch pitch;
  nb::dict d;
  d["half_length"] = pitch.halfLength;
  d["half_width"] = pitch.halfWidth;
  d["goal_width"] = pitch.goalWidth;
  d["ball"] = nb::make_tuple(v.ball.x, v.ball.y, v.ball.z);
  d["players"] = players;
  d["parked"] = parked;
  const bool held = v.teamIdxWithBall >= 0 && v.teamIdxWithBall < 2 && v.playerIdxWithBall >= 0;
  d["holder"] = held ? nb::object(nb::make_tuple(v.teamIdxWithBall, v.playerIdxWithBall)) : nb::none();
  d["score"] = nb::make_tuple(v.goals[0], v.goals[1]);
  d["state"] = v.state;
  d["clock_ms"] = v.timer;
  d["episode_steps"] = v.episodeSteps;
  d["seed"] = v.seed;
  return d;
}

void keepReplay(PyVectorEnv& self, int match) {
  self.checkMatch("keep_replay", match);
  std::lock_guard<std::mutex> guard(self.lock);
  self.env.keepReplay(match);
}

void saveReplay(PyVectorEnv& self, int match, const std::string& path) {
  self.checkMatch("save_replay", match);
  nb::gil_scoped_release released;
  std::lock_guard<std::mutex> guard(self.lock);
  self.env.saveReplay(match, path);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Module

NB_MODULE(_core, m) {
  m.doc() = "The Pitchcraft engine's vector environment (many matches stepped together).";
  nb::exception<pitchhost::EnvError>(m, "EnvError", PyExc_ValueError);

  nb::enum_<pitchhost::AgentMode>(m, "AgentMode")
      .value("Person", pitchhost::AgentMode::Person)
      .value("Team0", pitchhost::AgentMode::Team0)
      .value("BothTeams", pitchhost::AgentMode::BothTeams)
      .value("Engine", pitchhost::AgentMode::Engine);

  m.attr("ACTION_SIZE") = pitchhost::kActionSize;
  m.attr("DIRECTIONS") = pitchhost::kDirections;
  m.attr("KICKS") = pitchhost::kKicks;
  m.attr("OBSERVATION_SIZE") = pitchhost::observationSize();
  m.def("scenario_names", &pitchhost::scenarioNames);
  m.def(
      "observation_fields",
      [] {
        nb::list fields;
        for (const auto& f : pitchhost::observationFields())
          fields.append(nb::make_tuple(f.name, f.offset, f.size, f.meaning));
        return fields;
      },
      "(name, offset, size, meaning) of each field of an agent's observation vector");

  nb::class_<PyVectorEnv>(m, "VectorEnv")
      .def(
          "__init__",
          [](PyVectorEnv* self, int numMatches, int threads, const std::string& scenario, int playersPerTeam,
             pitchhost::AgentMode agents, int32_t controlMode, int frameSkip, int64_t maxSteps, int fps,
             bool engineHints, int32_t gameEndMode, float drillSeconds, bool reports) {
            pitchhost::VectorEnvConfig c;
            c.numMatches = numMatches;
            c.threads = threads;
            c.scenario = scenario;
            c.playersPerTeam = playersPerTeam;
            c.agents = agents;
            c.controlMode = controlMode;
            c.frameSkip = frameSkip;
            c.maxSteps = maxSteps;
            c.fps = fps;
            c.engineHints = engineHints;
            c.gameEndMode = gameEndMode;
            c.drillSeconds = drillSeconds;
            c.reports = reports;
            new (self) PyVectorEnv(c);
          },
          nb::kw_only(), nb::arg("num_matches") = 1, nb::arg("threads") = 0, nb::arg("scenario") = "11_vs_11",
          nb::arg("players_per_team") = 0, nb::arg("agents") = pitchhost::AgentMode::Person,
          nb::arg("control_mode") = 3, nb::arg("frame_skip") = 1, nb::arg("max_steps") = 0, nb::arg("fps") = 30,
          nb::arg("engine_hints") = false, nb::arg("game_end_mode") = 0, nb::arg("drill_seconds") = 20.0f,
          nb::arg("reports") = false)
      .def_prop_ro("num_matches", [](const PyVectorEnv& s) { return s.env.numMatches(); })
      .def_prop_ro("agents_per_match", [](const PyVectorEnv& s) { return s.env.agentsPerMatch(); })
      .def("agent_team",
           [](const PyVectorEnv& s, int agent) { return s.env.agentTeam(s.checkAgent("agent_team", agent)); })
      .def("agent_player",
           [](const PyVectorEnv& s, int agent) { return s.env.agentPlayer(s.checkAgent("agent_player", agent)); })
      .def("view", &view, nb::arg("match"),
           "The match as a picture needs it (a dict of the pitch, ball, players, holder, score, clock)")
      .def("reset", &reset, nb::arg("seeds"), nb::arg("obs"),
           "Starts every match anew, match i with seeds[i] (uint32, N); writes obs (float32, N x A x O).")
      .def("reset_match", &resetMatch, nb::arg("match"), nb::arg("seed"), nb::arg("obs"),
           "Starts match `match` anew; writes its obs (float32, A x O).")
      .def("bind", &bind, nb::arg("actions"), nb::arg("obs"), nb::arg("rewards"), nb::arg("terminated"),
           nb::arg("truncated"),
           "Checks step()'s five arrays once and keeps them: step() without arguments then steps with them "
           "(refill actions in place; the results are written into the same arrays).")
      .def("step", &stepBound, "One agent step of every match with the arrays given to bind().")
      .def("step", &step, nb::arg("actions"), nb::arg("obs"), nb::arg("rewards"), nb::arg("terminated"),
           nb::arg("truncated"),
           "One agent step of every match: actions (int32, N x A x 2) in; obs, rewards (float32, N x A), "
           "terminated and truncated (bool or uint8, N) written.")
      .def("hints", &hints, "(target, role, decision) of the last step, per match and agent")
      .def("keep_replay", &keepReplay, nb::arg("match"))
      .def(
          "last_report",
          [](PyVectorEnv& self, int match) {
            self.checkMatch("last_report", match);
            std::lock_guard<std::mutex> guard(self.lock);
            return self.env.lastReport(match);
          },
          nb::arg("match"), "The report of the match's last ended episode, as JSON text (\"\" before any)")
      .def("save_replay", &saveReplay, nb::arg("match"), nb::arg("path"));
}
