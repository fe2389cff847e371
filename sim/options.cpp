/*
 * Turns the command line into a Command, or throws a UsageError that says what was wrong.
 * parseCommandLine picks the command, fills a table that maps option names to rules, and lets
 * parseOptions walk the arguments and run the matching handlers, which check a value and write it
 * straight into the Command's own options. The check that needs several options together waits
 * until the walk is over. The helpers at the end give the minutes, text and host limit that belong
 * to an end mode.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace sim {

namespace {

// from_chars stops at the first character that does not fit, so ptr must reach the end: "12x"
// stops at x and is refused. Leading spaces and a plus sign are refused too, and so is a number
// too large for 64 bits. Both bounds are allowed values.
int64_t parseInteger(const std::string& option, const std::string& text, int64_t lo, int64_t hi) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw UsageError(option + " needs a whole number, not '" + text + "'");
  }
  if (value < lo || value > hi) {
    throw UsageError(option + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + text);
  }
  return value;
}

// The lower bound itself is refused and the upper one allowed: with 4 and 500, "4" fails and "500"
// passes. The message prints the bounds as whole numbers, so callers need to pass whole ones.
double parseNumber(const std::string& option, const std::string& text, double lo, double hi) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan"; a nan would slip through the range test below, as both
  // its comparisons are false.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    throw UsageError(option + " needs a number, not '" + text + "'");
  }
  if (value <= lo || value > hi) {
    throw UsageError(option + " must be above " + std::to_string(static_cast<int>(lo)) + " and at most " +
                     std::to_string(static_cast<int>(hi)) + ", not " + text);
  }
  return value;
}

int32_t parseSeed(const std::string& option, const std::string& text) {
  int64_t v = parseInteger(option, text, INT32_MIN, INT32_MAX);
  if (v == 0) throw UsageError(option + " must not be 0 (0 would seed the library from the clock)");
  return static_cast<int32_t>(v);
}

using Handler = std::function<void(const std::string& value)>;
// takesValue tells parseOptions whether to fetch a value; the handler of an option without one
// gets an empty string.
struct OptionRule {
  bool takesValue;
  Handler handle;
};

// The options that one match takes, shared by play and batch.
void addMatchOptions(std::map<std::string, OptionRule>& rules, PlayOptions& o) {
  // The handlers hold o by reference, so it must outlive their last call.
  rules["--library"] = {true, [&o](const std::string& v) {
                          if (v.empty()) throw UsageError("--library needs a path");
                          o.library = v;
                        }};
  rules["--players"] = {
      true, [&o](const std::string& v) { o.players = static_cast<int32_t>(parseInteger("--players", v, 1, 11)); }};
  rules["--end-mode"] = {true, [&o](const std::string& v) {
                           o.endMode =
                               v == "never" ? kEndNever : static_cast<int32_t>(parseInteger("--end-mode", v, 0, 5));
                         }};
  rules["--control-mode"] = {true, [&o](const std::string& v) {
                               o.controlMode = static_cast<int32_t>(parseInteger("--control-mode", v, 0, 4));
                             }};
  rules["--mode"] = {true, [&o](const std::string& v) {
                       if (v == "direct")
                         o.mode = pitchhost::DriveMode::Direct;
                       else if (v == "worker")
                         o.mode = pitchhost::DriveMode::Worker;
                       else
                         throw UsageError("--mode must be direct or worker, not '" + v + "'");
                     }};
  rules["--fps"] = {true, [&o](const std::string& v) { o.fps = static_cast<int>(parseInteger("--fps", v, 1, 240)); }};
  rules["--formation-only"] = {false, [&o](const std::string&) { o.formationOnly = true; }};
  rules["--pitch"] = {true, [&o](const std::string& v) {
                        // Splits at the first comma, and parseNumber catches the rest: "52.5,"
                        // leaves an empty second half and "52.5,34,1" leaves "34,1", both refused.
                        size_t comma = v.find(',');
                        if (comma == std::string::npos)
                          throw UsageError("--pitch needs HALFLENGTH,HALFWIDTH, not '" + v + "'");
                        o.halfLength = static_cast<float>(parseNumber("--pitch", v.substr(0, comma), 4.0, 500.0));
                        o.halfWidth = static_cast<float>(parseNumber("--pitch", v.substr(comma + 1), 4.0, 500.0));
                      }};
  // 0 cannot be given: hostLimitMinutes reads it as no limit asked for.
  rules["--max-minutes"] = {true,
                            [&o](const std::string& v) { o.maxMinutes = parseNumber("--max-minutes", v, 0.0, 600.0); }};
}

// Handlers run in argument order, so when an option is repeated with another value the last one
// wins. The first bad argument throws and the rest go unread.
void parseOptions(const std::vector<std::string>& args, size_t first, std::map<std::string, OptionRule>& rules) {
  for (size_t i = first; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Only the first = splits, so --out=a=b gives the value a=b.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto it = rules.find(name);
    if (it == rules.end()) throw UsageError("unknown option '" + args[i] + "'");
    if (it->second.takesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      // Taken as it stands, even with a leading dash, which lets --seed -5 work; ++i keeps the
      // loop from reading the value as an option.
      value = args[++i];
    } else if (!it->second.takesValue && inlineValue) {
      throw UsageError(name + " takes no value");
    }
    it->second.handle(value);
  }
}

}  // namespace

// Without arguments, or with a help word first, the Command goes back as constructed. Otherwise
// the first argument decides which rules exist, so an option of the other command, such as --jobs
// after play, is reported as unknown.
Command parseCommandLine(const std::vector<std::string>& args) {
  Command c;
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return c;
  std::map<std::string, OptionRule> rules;
  bool help = false;
  // Only noted here: the arguments are still parsed to the end, so a bad option beside --help is
  // an error.
  rules["--help"] = {false, [&help](const std::string&) { help = true; }};
  if (args[0] == "play") {
    c.kind = Command::Play;
    PlayOptions& o = c.play;
    addMatchOptions(rules, o);
    rules["--seed"] = {true, [&o](const std::string& v) { o.seed = parseSeed("--seed", v); }};
    rules["--out"] = {true, [&o](const std::string& v) {
                        if (v.empty()) throw UsageError("--out needs a folder");
                        o.out = v;
                      }};
    rules["--no-replay"] = {false, [&o](const std::string&) { o.replay = false; }};
    rules["--quiet"] = {false, [&o](const std::string&) { o.quiet = true; }};
  } else if (args[0] == "batch") {
    c.kind = Command::Batch;
    BatchOptions& b = c.batch;
    // Set before parsing, so that --seed can replace it.
    b.play.seed = 1;
    addMatchOptions(rules, b.play);
    rules["--seed"] = {true, [&b](const std::string& v) { b.play.seed = parseSeed("--seed", v); }};
    rules["--matches"] = {
        true, [&b](const std::string& v) { b.matches = static_cast<int>(parseInteger("--matches", v, 1, 10000)); }};
    rules["--jobs"] = {true,
                       [&b](const std::string& v) { b.jobs = static_cast<int>(parseInteger("--jobs", v, 1, 64)); }};
    rules["--out"] = {true, [&b](const std::string& v) {
                        if (v.empty()) throw UsageError("--out needs a folder");
                        b.out = v;
                      }};
    rules["--replays"] = {false, [&b](const std::string&) { b.replays = true; }};
    rules["--timeout"] = {true, [&b](const std::string& v) {
                            b.timeoutSeconds = static_cast<int>(parseInteger("--timeout", v, 1, 86400));
                          }};
  } else {
    throw UsageError("unknown command '" + args[0] + "' (play, batch or --help)");
  }
  parseOptions(args, 1, rules);
  // Replacing the kind at this point also skips the seed check below for batch --help.
  if (help) c.kind = Command::Help;
  if (c.kind == Command::Batch) {
    // Seeds of the matches are seed, seed + 1, ...: none of them may be 0.
    int64_t last = static_cast<int64_t>(c.batch.play.seed) + c.batch.matches - 1;
    // Checked after parsing, since --seed and --matches may come in either order. Seed -3 with 3
    // matches ends at -1 and passes; a fourth match would have seed 0. The sum is made in 64 bits,
    // so it cannot overflow before the next test sees it.
    if (c.batch.play.seed < 0 && last >= 0) throw UsageError("the seeds of the batch would pass through 0");
    if (last > INT32_MAX) throw UsageError("the seeds of the batch would exceed 2147483647");
  }
  return c;
}

// 0 tells callers that no time rule applies, for goals, never and unknown modes alike.
int endRuleMinutes(int32_t endMode) {
  switch (endMode) {
    case 0: return 8;
    case 1: return 5;
    case 2: return 3;
    default: return 0;
  }
}

std::string endRuleText(int32_t endMode) {
  switch (endMode) {
    case 0:
    case 1:
    case 2: return std::to_string(endRuleMinutes(endMode)) + " minutes";
    case 3: return "8 goals";
    case 4: return "5 goals";
    case 5: return "3 goals";
    default: return "never";
  }
}

// A limit above 0 wins over the end rule. Without one, mode 2 gives 3 + 2 = 5.0 minutes, and modes
// without a time give 30.0.
double hostLimitMinutes(const PlayOptions& o) {
  if (o.maxMinutes > 0.0) return o.maxMinutes;
  int minutes = endRuleMinutes(o.endMode);
  return minutes > 0 ? minutes + 2.0 : 30.0;
}

// The ranges here repeat those in the handlers, such as 1 to 240 for --fps, so a change to one
// needs the other.
std::string usageText() {
  return R"(pitchcraft-sim: plays Pitchcraft matches with a simulated host.

pitchcraft-sim play [options]     one match: a report, replay.jsonl and replay.html
pitchcraft-sim batch [options]    many seeded matches in parallel processes, and a summary

Options of both:
  --library PATH        the library to load (default: the one beside this program,
                        libpitchcraft.so, or Pitchcraft.dll on Windows)
  --players N           players per team, 1 to 11 (default 11)
  --end-mode N|never    the end rule: 0, 1, 2 = 8, 5, 3 minutes; 3, 4, 5 = 8, 5, 3 goals (default 0)
  --control-mode N      0 = computer against computer (default); 1 to 4 = a scripted person
                        steers a player of team 0 with the aim keys and KeyPass
  --mode direct|worker  call pitchcraftUpdate every frame, or hand steps to the worker thread
                        through the mutex handshake (default direct)
  --fps N               host frames per second, 1 to 240 (default 30)
  --formation-only      the teams only keep a spacing formation
  --pitch L,W           half length and half width of the pitch in metres (default 52.5,34)
  --max-minutes M       match time after which the host gives up (default: the end rule's time
                        plus 2 minutes, or 30 minutes for an end by goals)
Options of play:
  --seed N              seed of the library's generator, not 0 (default: a new one, reported)
  --out DIR             the run's folder; it must not exist (default: a new one under runs/)
  --no-replay           write no replay
  --quiet               print no report (it is still written to report.json)
Options of batch:
  --matches N           how many matches (default 10)
  --jobs J              how many at once, each in its own process (default 2)
  --seed N              seed of the first match; match i has seed N + i (default 1)
  --out DIR             the batch's folder; it must not exist (default: a new one under runs/)
  --replays             write every match's replay too
  --timeout S           wall seconds after which a match process is stopped (default 1800)
)";
}

}  // namespace sim
