// The command line of pitchcraft-sim: `play` for one match, `batch` for many, `rerun` for a
// recorded one. Parsed with CLI11; every mistake is a UsageError that names the option.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/driver.h"
#include "host/end_rules.h"

namespace sim {

// A mistake on the command line: the message says which option and why.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr int32_t kEndNever = -1;  // a gameEndMode value the library never ends on

struct PlayOptions {
  std::string library;      // empty: libpitchcraft.so (Pitchcraft.dll) beside the program
  int32_t players = 11;     // 1 to 11
  int32_t endMode = 0;      // gameEndMode: 0..5, or kEndNever
  int32_t controlMode = 0;  // 0..4; non-zero puts the scripted person in team 0
  pitchhost::DriveMode mode = pitchhost::DriveMode::Direct;
  int32_t seed = 0;  // 0: a new seed, reported
  int fps = 30;      // 1 to 240
  bool formationOnly = false;
  std::string out;           // empty: a new folder under runs/
  double maxMinutes = 0.0;   // match time after which the host gives up; 0: by the end rule
  float halfLength = 52.5f;  // the pitch: centre spot to each goal line, metres
  float halfWidth = 34.0f;   // centre spot to each touch line
  bool replay = true;        // replay.jsonl and replay.html
  bool quiet = false;        // no report on standard output
  std::string record;        // non-empty: record every step into this file (pitchcraftRecordInputs)
};

struct BatchOptions {
  PlayOptions play;           // what every match shares; its seed is the first match's
  int matches = 10;           // 1 to 10000
  int jobs = 2;               // 1 to 64 processes at once
  std::string out;            // empty: a new folder under runs/
  bool replays = false;       // write every match's replay as well
  int timeoutSeconds = 1800;  // wall time after which a match process is stopped
};

struct RerunOptions {
  std::string recording;      // the file
  std::string library;        // empty: libpitchcraft.so beside the program
  std::string out;            // empty: a new folder under runs/
  std::string progress;       // rerun's own: the watched child re-runs and says in this file which step runs
  std::string holdNaming;     // tests only: the child names its folder once this file exists, which a stop makes
  std::string replayMinutes;  // "FROM-TO": the replay holds only the frames of that span of match time
  double replayFromMs = 0.0, replayToMs = -1.0;  // from it; a negative end: every frame
};

struct Command {
  enum Kind { Play, Batch, Rerun, Help } kind = Help;
  PlayOptions play;
  BatchOptions batch;
  RerunOptions rerun;
  std::string helpText;  // for Help: the program's or the command's, or the version (--version)
};

// Throws UsageError.
Command parseCommandLine(const std::vector<std::string>& args);

// What --version prints: the version of the program and its library, which are built together,
// and the commit they were built from.
std::string versionText();

// The match time after which the host gives up on a match that has not ended: --max-minutes, or
// the end rule's default.
double hostLimitMinutes(const PlayOptions& o);

}  // namespace sim
