// The whole state of one match: its record and what the layers above keep for it (the random
// generator, the log, the recording). Plain data here, so that every layer reaches its part
// from the Game it is handed: the Game is the Match's first member, and the engine takes the
// Game explicitly, so matches share nothing and many may be stepped at once, one thread each.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "record/game.h"

namespace recording {
struct Recording;  // the recorder's own (recording/recorder.cpp)
}  // namespace recording

// A receiver of a match's log entries: each numbered line as the log file would hold it
// ("12: text\r\n", one call per entry).
using LogSink = void (*)(void* context, const char* line, size_t length);

inline constexpr size_t kLogTextCapacity = 480;  // of one entry's text; longer ones are cut

struct MatchRandom {
  uint32_t state = 0;     // the generator's
  int32_t matchSeed = 0;  // the seed of every later set-up; 0 = the calendar time
  uint32_t seedings = 0;  // set-ups seeded so far
  uint32_t lastSeed = 0;  // what the last one seeded
};

// Each team's goal frame, the sine and cosine of its angle, kept while the angle stays
// (Team::isBallInGoal).
struct MatchFrames {
  float angle[kTeams] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  float cos[kTeams] = {};
  float sin[kTeams] = {};
};

struct MatchLog {
  // The library's shared match writes Pitchcraft.log (and the console echo) under the process's
  // log lock, since the worker and the host's threads log; another match hands its entries to
  // its sink on the one thread that steps it, or, without a sink, only counts them.
  bool shared = false;
  LogSink sink = nullptr;
  void* sinkContext = nullptr;
  // The text of the last entry written: an entry is never written twice in a row.
  char lastText[kLogTextCapacity + 1] = "DUMMY";
  size_t lastLength = 5;
  // While a recorded step of the shared match runs: its thread, and the entries that other
  // threads wrote meanwhile (the loader's calls for a thread the game starts or ends, the
  // script's calls beside the worker). Under the log lock; a thread as logThread() names it.
  const void* steppingThread = nullptr;
  uint32_t entriesBesideStep = 0;
};

// Guarded by the recorder's lock (recording/recorder.cpp); `active` is read without it by
// every step.
struct MatchRecording {
  std::atomic<bool> active{false};
  std::atomic_flag lock;
  recording::Recording* current = nullptr;
};

struct Match {
  Game game{};
  MatchRandom random;
  MatchFrames frames;
  MatchLog log;
  MatchRecording recording;
};

static_assert(std::is_standard_layout_v<Match> && offsetof(Match, game) == 0,
              "a Match is reached from its Game: the Game comes first");

// The match whose record `game` is. Every Game the engine is handed lives in a Match.
inline Match& matchOf(Game& game) { return *reinterpret_cast<Match*>(&game); }
inline const Match& matchOf(const Game& game) { return *reinterpret_cast<const Match*>(&game); }
