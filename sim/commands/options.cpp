/*
 * Turns the command line into a Command, or throws UsageError for one it cannot accept. The add
 * functions bind options to callbacks that check the text and store the value straight in the
 * Command's own structs, so those must stay in place until the parse is over. parseCommandLine()
 * answers some help and version requests itself, cuts the arguments at "--" and lets CLI11 parse
 * the front part. It then checks what only the whole line shows: leftover arguments, operands, a
 * recording inside the run's folder and the range of a batch's seeds.
 */
#include "sim/commands/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "sim/commands/build_commit.h"
#include "sim/os/os.h"

namespace fs = std::filesystem;

namespace sim {

using pitchhost::defaultHostLimitMinutes;

namespace {

// Both bounds are allowed values. The whole text has to be the number: from_chars skips no leading
// space and takes no plus sign, and for "12x" it stops at the x, so ptr differs from end and the
// text is refused. A number too large for int64_t sets ec and gets the same message.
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

// Unlike parseInteger, the lower bound is itself refused, so a caller that wants to allow 0 has to
// pass a bound below it. The upper bound is allowed.
double parseNumber(const std::string& option, const std::string& text, double lo, double hi) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan". The finite check is needed for nan above all, since
  // both range comparisons below are false for it and would let it through.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    throw UsageError(option + " needs a number, not '" + text + "'");
  }
  if (value <= lo || value > hi) {
    // The message shows the bounds cut to int, so a bound with a fraction would be shown wrongly.
    throw UsageError(option + " must be above " + std::to_string(static_cast<int>(lo)) + " and at most " +
                     std::to_string(static_cast<int>(hi)) + ", not " + text);
  }
  return value;
}

// Negative seeds are valid; of the whole int32_t range only 0 is refused. The bounds passed to
// parseInteger make the narrowing cast exact.
int32_t parseSeed(const std::string& option, const std::string& text) {
  int64_t v = parseInteger(option, text, INT32_MIN, INT32_MAX);
  if (v == 0) throw UsageError(option + " must not be 0 (0 would seed the library from the clock)");
  return static_cast<int32_t>(v);
}

// An option with a value that `read` checks and stores; it throws UsageError for a bad one.
template <typename Read>
CLI::Option* valueOption(CLI::App& app, const std::string& name, const char* value, const std::string& help,
                         Read read) {
  // The callback keeps copies of name and read, because it runs during the parse, long after this
  // function has returned. Whatever read itself captured by reference must still be alive then.
  return app
      .add_option_function<std::string>(
          name, [name, read](const std::string& v) { read(name, v); }, help)
      ->type_name(value)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // given twice, the last one counts
}

// A flag that takes no value: --quiet, not --quiet=yes.
void flag(CLI::App& app, const std::string& name, bool& target, bool value, const std::string& help) {
  // value is what the flag stores when given, so a flag can also switch something off: --no-replay
  // stores false in replay.
  app.add_flag_callback(
         name, [&target, value] { target = value; }, help)
      ->disable_flag_override();
}

// Catches an option given with an empty text, as in --out "", which would otherwise look the same
// as an option not given where the code tests for empty().
std::string requireText(const std::string& option, const std::string& v, const char* what) {
  if (v.empty()) throw UsageError(option + " needs " + what);
  return v;
}

void addLibraryOption(CLI::App& app, std::string& library) {
  // This program's own file name only: the Windows program's help speaks of Windows files.
  valueOption(app, "--library", "PATH",
              std::string("the library to load (default: ") + os::kLibraryFileName + " beside this program)",
              [&library](const std::string& n, const std::string& v) { library = requireText(n, v, "a path"); });
}

void addOutOption(CLI::App& app, std::string& out, const char* what) {
  valueOption(app, "--out", "DIR", std::string(what) + "; it must not exist (default: a new one under runs/)",
              [&out](const std::string& n, const std::string& v) { out = requireText(n, v, "a folder"); });
}

// The options that one match takes, shared by play and batch.
void addMatchOptions(CLI::App& app, PlayOptions& o) {
  addLibraryOption(app, o.library);
  valueOption(app, "--players", "N", "players per team, 1 to 11 (default 11)",
              [&o](const std::string& n, const std::string& v) {
                o.players = static_cast<int32_t>(parseInteger(n, v, 1, 11));
              });
  valueOption(app, "--end-mode", "N|never",
              "the end rule: 0, 1, 2 = 8, 5, 3 minutes; 3, 4, 5 = 8, 5, 3 goals; never (default 0)",
              [&o](const std::string& n, const std::string& v) {
                // The word is tested first, since parseInteger would refuse it; any other text has
                // to be 0 to 5.
                o.endMode = v == "never" ? kEndNever : static_cast<int32_t>(parseInteger(n, v, 0, 5));
              });
  valueOption(app, "--control-mode", "N",
              "0 = computer against computer (default); 1 to 4 = a scripted person steers a player of team 0 "
              "with the aim keys and KeyPass",
              [&o](const std::string& n, const std::string& v) {
                o.controlMode = static_cast<int32_t>(parseInteger(n, v, 0, 4));
              });
  valueOption(app, "--mode", "direct|worker",
              "call pitchcraftUpdate every frame, or hand steps to the worker thread through the mutex "
              "handshake (default direct)",
              [&o](const std::string& n, const std::string& v) {
                if (v == "direct")
                  o.mode = pitchhost::DriveMode::Direct;
                else if (v == "worker")
                  o.mode = pitchhost::DriveMode::Worker;
                else
                  throw UsageError(n + " must be direct or worker, not '" + v + "'");
              });
  valueOption(
      app, "--fps", "N", "host frames per second, 1 to 240 (default 30)",
      [&o](const std::string& n, const std::string& v) { o.fps = static_cast<int>(parseInteger(n, v, 1, 240)); });
  flag(app, "--formation-only", o.formationOnly, true, "the teams only keep a spacing formation");
  valueOption(app, "--pitch", "L,W",
              "half length and half width of the pitch in metres, above 4 and at most 500 "
              "(default 52.5,34)",
              [&o](const std::string& n, const std::string& v) {
                // The text is cut at the first comma: "52.5,34" gives 52.5 and 34. A second comma
                // stays in the width's text, where parseNumber refuses it, as it does an empty
                // half.
                size_t comma = v.find(',');
                if (comma == std::string::npos) throw UsageError(n + " needs HALFLENGTH,HALFWIDTH, not '" + v + "'");
                o.halfLength = static_cast<float>(parseNumber(n, v.substr(0, comma), 4.0, 500.0));
                o.halfWidth = static_cast<float>(parseNumber(n, v.substr(comma + 1), 4.0, 500.0));
              });
  valueOption(app, "--max-minutes", "M",
              "match time after which the host gives up, above 0 and at most 600 (default: the end rule's "
              "time plus 2 minutes, or 30 minutes for an end by goals)",
              [&o](const std::string& n, const std::string& v) { o.maxMinutes = parseNumber(n, v, 0.0, 600.0); });
}

void addPlay(CLI::App& play, PlayOptions& o) {
  addMatchOptions(play, o);
  valueOption(play, "--seed", "N", "seed of the library's generator, not 0 (default: a new one, reported)",
              [&o](const std::string& n, const std::string& v) { o.seed = parseSeed(n, v); });
  addOutOption(play, o.out, "the run's folder");
  valueOption(play, "--record", "FILE", "record every step into FILE, for pitchcraft-sim rerun; it must not exist",
              [&o](const std::string& n, const std::string& v) { o.record = requireText(n, v, "a file"); });
  flag(play, "--no-replay", o.replay, false, "write no replay");
  flag(play, "--quiet", o.quiet, true, "print no report (it is still written to report.json)");
}

void addBatch(CLI::App& batch, BatchOptions& b) {
  // The match options land in b.play, the same struct type that play fills, so an option added to
  // addMatchOptions() appears in both commands.
  addMatchOptions(batch, b.play);
  valueOption(
      batch, "--matches", "N", "how many matches, 1 to 10000 (default 10)",
      [&b](const std::string& n, const std::string& v) { b.matches = static_cast<int>(parseInteger(n, v, 1, 10000)); });
  valueOption(
      batch, "--jobs", "J", "how many at once, each in its own process, 1 to 64 (default 2)",
      [&b](const std::string& n, const std::string& v) { b.jobs = static_cast<int>(parseInteger(n, v, 1, 64)); });
  // i counts from 0, so with N = 5 and three matches the seeds are 5, 6 and 7. parseCommandLine()
  // checks the whole run of seeds, since --matches may come later on the line than --seed.
  valueOption(batch, "--seed", "N", "seed of the first match; match i has seed N + i (default 1)",
              [&b](const std::string& n, const std::string& v) { b.play.seed = parseSeed(n, v); });
  addOutOption(batch, b.out, "the batch's folder");
  flag(batch, "--replays", b.replays, true, "write every match's replay too");
  valueOption(batch, "--timeout", "S", "wall seconds after which a match process is stopped, 1 to 86400 (default 1800)",
              [&b](const std::string& n, const std::string& v) {
                b.timeoutSeconds = static_cast<int>(parseInteger(n, v, 1, 86400));
              });
}

// rerun's usage line as it is: FILE is required, though checked only after the parse.
class RerunFormatter : public CLI::Formatter {
public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // The base class builds the line and only the brackets around FILE are removed. If the text is
    // not found, the line is returned as it was.
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    const size_t at = usage.find("[FILE]");
    if (at != std::string::npos) usage.replace(at, 6, "FILE");
    return usage;
  }
};

void addRerun(CLI::App& rerun, RerunOptions& r) {
  rerun.formatter(std::make_shared<RerunFormatter>());
  // Required, but checked after the parse: a FILE after -- is given to it there.
  rerun
      .add_option("FILE", r.recording,
                  "the recording (pitchcraftRecordInputs or play --record wrote it), required; after --, a FILE that "
                  "begins with -")
      ->type_name("");
  addLibraryOption(rerun, r.library);
  addOutOption(rerun, r.out, "the run's folder");
  valueOption(rerun, "--replay-minutes", "FROM-TO",
              "write only the frames from minute FROM to minute TO of match time into the replay (a long match's "
              "page is too large for a browser)",
              [&r](const std::string& n, const std::string& v) {
                // The search starts at the second character, so that a leading minus is not taken
                // for the separator: "10-20" splits into 10 and 20, and "-1-5" into -1 and 5.
                const size_t dash = v.find('-', 1);
                if (dash == std::string::npos) throw UsageError(n + " needs FROM-TO in minutes, not '" + v + "'");
                // parseNumber refuses its lower bound, so -1 is passed to let minute 0 through.
                // What this also admits, such as -0.5, is refused by the test on from below.
                const double from = parseNumber(n, v.substr(0, dash), -1.0, 1e6);
                const double to = parseNumber(n, v.substr(dash + 1), -1.0, 1e6);
                if (from < 0.0 || !(to > from)) throw UsageError(n + " needs FROM-TO, TO after FROM, not '" + v + "'");
                // The text is kept along with its values in milliseconds: "10-20" gives 600000 and
                // 1200000.
                r.replayMinutes = v;
                r.replayFromMs = from * 60000.0;
                r.replayToMs = to * 60000.0;
              });
  // Not for people: the child process that a rerun starts and watches.
  rerun.add_option("--progress", r.progress)->group("");
  // Not for people: a stop that comes between the making of the run's folder and its naming.
  rerun.add_option("--hold-naming-until", r.holdNaming)->group("");
  rerun.footer(
      "Exit status: 0 the recording is complete and every step matched; 1 a step departs (or the library\n"
      "crashed in a step that the recorded library ran to its end); 2 the file is damaged, unreadable or no\n"
      "recording; 3 every step it holds matched, but the file ends early (cut short, or the recording's\n"
      "process died: its last step was running then); 4 the re-run could not be made (the library, the folder);\n"
      "5 the file is a recording that holds no step (its recording ended, or its file stopped, before the first\n"
      "step); 130 stopped by Ctrl+C, which removes the run's unfinished folder.\n"
      "The library runs in a process of its own, so that a crash in a step is named by its step.");
}

// CLI11 would take --quiet=yes as a flag set to a value; a flag here takes none.
void refuseFlagValues(const CLI::App& command, const std::vector<std::string>& args) {
  // Works on the raw arguments before CLI11 sees them. "--quiet=yes" is cut into --quiet and yes,
  // and refused because that option expects no value. "--out=x" passes, since --out takes one, and
  // an unknown name is left for refuseExtras() to report.
  for (const std::string& arg : args) {
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) continue;
    const std::string name = arg.substr(0, eq);
    const CLI::Option* option = command.get_option_no_throw(name);
    if (option && option->get_expected_max() == 0) {
      throw UsageError(name + " takes no value, not '" + arg.substr(eq + 1) + "'");
    }
  }
}

// An argument that no option of `app` took: the first one names the mistake.
void refuseExtras(const CLI::App& app) {
  // The subcommands allow extras, so CLI11 collects unknown arguments instead of throwing. Without
  // this call after the parse, a mistyped option would be dropped silently.
  std::vector<std::string> extras = app.remaining();
  if (extras.empty()) return;
  const std::string& first = extras.front();
  if (first.rfind('-', 0) == 0) throw UsageError("unknown option '" + first + "'");
  throw UsageError("unexpected argument '" + first + "'");
}

// The arguments after "--", which ends the options: each is an operand as it is, whatever it
// begins with. Handled here rather than by CLI11, which keeps "--" among a command's unknown
// arguments when the command takes an operand.
struct SplitArguments {
  std::vector<std::string> options;   // the command and its options (and operands before --)
  std::vector<std::string> operands;  // after --
};
// The search skips the first argument, which is the command's place. {rerun, --library, x, --,
// -1.rec} gives the options {rerun, --library, x} and the operand -1.rec. Only the first "--"
// separates; a later one is an operand itself.
SplitArguments splitAtOptionsEnd(const std::vector<std::string>& args) {
  SplitArguments split;
  const auto end = std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--");
  split.options.assign(args.begin(), end);
  if (end != args.end()) split.operands.assign(end + 1, args.end());
  return split;
}

// Whether `inner` is `outer` or lies inside it, both as paths of this process's current folder.
bool within(const std::string& inner, const std::string& outer) {
  // Normalizing works on the text alone: it removes "." and ".." but does not look at the disk, so
  // neither path has to exist and symbolic links are not followed.
  const fs::path in = fs::absolute(pathFromText(inner)).lexically_normal();
  const fs::path out = fs::absolute(pathFromText(outer)).lexically_normal();
  auto i = in.begin();
  for (auto o = out.begin(); o != out.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    // Whole path components are compared, not characters, so runs/ab does not count as inside
    // runs/a. An inner path that ends first is a parent of outer, not inside it.
    if (i == in.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

// Ends in a newline because main prints helpText as it is.
std::string versionText() {
  return std::string("pitchcraft-sim ") + PITCHCRAFT_BUILD_VERSION + " (Pitchcraft library " +
         PITCHCRAFT_BUILD_VERSION + ", commit " + PITCHCRAFT_BUILD_COMMIT + ")\n";
}

// The order of the steps matters: the command's name is checked before the parse, help is answered
// before leftover arguments are refused, and the checks that compare several options come last,
// when all values are stored.
Command parseCommandLine(const std::vector<std::string>& args) {
  Command c;
  CLI::App app("plays Pitchcraft matches with a simulated host, and re-runs recorded ones", "pitchcraft-sim");
  // Not /name on Windows either: there "/path/to/match.rec" is a path like any other. Set before
  // the commands are added, which take it from here.
  app.allow_windows_style_options(false);
  // None is allowed so that --help can stand alone; a line without a command is otherwise refused
  // by the name check below.
  app.require_subcommand(0, 1);
  app.footer(
      "pitchcraft-sim COMMAND --help lists the options of a command; -- ends the options of any command, so that\n"
      "a FILE that begins with - is taken as a file (pitchcraft-sim rerun -- -1.rec).");
  app.set_version_flag("--version", versionText(),
                       "the version of pitchcraft-sim and its library, and the build's commit");
  CLI::App* play = app.add_subcommand("play", "one match: a report, replay.jsonl and replay.html");
  CLI::App* batch = app.add_subcommand("batch", "many seeded matches in parallel processes, and a summary");
  CLI::App* rerun = app.add_subcommand(
      "rerun", "feeds every step of a recording into a freshly loaded library and compares what it does");
  // Lets the parse finish in spite of unknown arguments, so that refuseExtras() can name them in
  // this program's own words.
  for (CLI::App* sub : {play, batch, rerun}) sub->allow_extras();
  // Has to be set before the parse, where --seed may overwrite it.
  c.batch.play.seed = 1;  // batches are seeded by default
  addPlay(*play, c.play);
  addBatch(*batch, c.batch);
  addRerun(*rerun, c.rerun);

  // "help" is a plain word that CLI11 was not told about, so it is answered before the parse.
  // c.kind keeps the value that Command starts with.
  if (args.empty() || args[0] == "help") {
    c.helpText = app.help();
    return c;
  }
  if (args[0] == "--version") {
    c.helpText = versionText();
    return c;
  }
  const CLI::App* commands[] = {play, batch, rerun};
  // Unlike the word "help", these two go on to the parse, which throws CallForHelp for them.
  const bool help = args[0] == "--help" || args[0] == "-h";
  if (!help && std::none_of(std::begin(commands), std::end(commands),
                            [&](const CLI::App* a) { return a->get_name() == args[0]; })) {
    throw UsageError("unknown command '" + args[0] + "' (play, batch, rerun or --help)");
  }

  const SplitArguments split = splitAtOptionsEnd(args);
  for (const CLI::App* command : commands) {
    // Only the named command's options are looked up, as an option's name may mean something else,
    // or nothing, in another command.
    if (command->get_name() == args[0]) refuseFlagValues(*command, split.options);
  }
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(split.options.rbegin(), split.options.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler has to stand before the general one, or a
    // request for help would be reported as a usage error.
    c.kind = Command::Help;
    for (CLI::App* sub : {play, batch, rerun}) {
      if (sub->parsed()) c.helpText = sub->help(app.get_name());
    }
    // No command was parsed, as with --help alone, so the program's general help is shown.
    if (c.helpText.empty()) c.helpText = app.help();
    return c;
  } catch (const CLI::ParseError& e) {
    // CLI11's own errors, such as a missing value, become UsageError, which main answers with
    // status 2.
    throw UsageError(e.what());
  }
  // play and batch take no operand; rerun one, its FILE.
  std::vector<std::string> operands = split.operands;
  // An operand after "--" becomes FILE only if none was given before it: for "rerun a.rec --
  // b.rec" the recording is a.rec, and b.rec is left over and refused below.
  if (rerun->parsed() && c.rerun.recording.empty() && !operands.empty()) {
    c.rerun.recording = operands.front();
    operands.erase(operands.begin());
  }
  if (!operands.empty()) throw UsageError("unexpected argument '" + operands.front() + "'");
  if (play->parsed()) {
    refuseExtras(*play);
    c.kind = Command::Play;
    // Tested only when both were given; without --out there is no folder name here to compare
    // with.
    if (!c.play.record.empty() && !c.play.out.empty() && within(c.play.record, c.play.out)) {
      throw UsageError(
          "--record names a file inside the run's folder (--out), which has that name only once the "
          "run has ended");
    }
  } else if (batch->parsed()) {
    refuseExtras(*batch);
    c.kind = Command::Batch;
    // Seeds of the matches are seed, seed + 1, ...: none of them may be 0.
    int64_t last = static_cast<int64_t>(c.batch.play.seed) + c.batch.matches - 1;
    // last is computed in 64 bits, so the sum cannot overflow. Seed -3 with 10 matches ends at 6
    // and is refused, while seed -10 with 10 matches ends at -1 and is accepted.
    if (c.batch.play.seed < 0 && last >= 0) throw UsageError("the seeds of the batch would pass through 0");
    if (last > INT32_MAX) throw UsageError("the seeds of the batch would exceed 2147483647");
  } else {
    // The name check before the parse leaves rerun as the only command that can get here.
    refuseExtras(*rerun);
    // Possible only now, since FILE may have come from either side of "--".
    if (c.rerun.recording.empty()) throw UsageError("FILE is required: rerun needs the recording to re-run");
    c.kind = Command::Rerun;
  }
  return c;
}

// A limit given by the user is above 0, so 0 or less selects the default that belongs to the end
// rule.
double hostLimitMinutes(const PlayOptions& o) {
  return o.maxMinutes > 0.0 ? o.maxMinutes : defaultHostLimitMinutes(o.endMode);
}

}  // namespace sim
