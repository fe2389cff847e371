/*
 * Plays many matches, each in a process of its own with its own seed, and gathers their reports
 * into one summary, written as JSON and as text. The main loop keeps a limited number of processes
 * running; each gets a command line built from the batch's options and a folder inside the batch's
 * folder. When a process ends, its report or the reason for its failure goes into the outcome at
 * its match's index, and the summary is computed once every outcome is settled. The text is made
 * from the summary's JSON alone, so a figure has to be in the JSON before it can be printed. The
 * batch's folder is committed only after both summary files are written; a stop request leaves the
 * loop early and takes a separate path without a summary.
 */
#include "sim/commands/batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "host/record_view.h"
#include "sim/commands/play.h"
#include "sim/library/library.h"
#include "sim/os/os.h"
#include "sim/output/run_folder.h"
#include "sim/run/child_watcher.h"
#include "sim/run/progress_bar.h"

namespace fs = std::filesystem;

namespace sim {

using pitchhost::clockText;
using pitchhost::endRuleText;
using pitchhost::Json;
using pitchhost::kKnownTransitions;
using pitchhost::Transition;
using pitchhost::transitionName;

namespace {

// The index counts from 0 and the name from 1: index 0 with seed 7 gives match-0001-seed7. The
// launch, the reading of the report and the clean-up after a stop each rebuild the folder's path
// from this name, so it must depend on nothing but these two values.
std::string matchFolderName(int index, int32_t seed) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "match-%04d-seed%d", index + 1, seed);
  return buf;
}

double mean(double sum, size_t n) { return n ? std::round(sum / static_cast<double>(n) * 1000.0) / 1000.0 : 0.0; }

}  // namespace

// Turns the batch's options back into the command line of a single quiet match. An option that
// should reach the matches has to be added here, as the child processes learn of the batch's
// settings through these arguments.
std::vector<std::string> matchArguments(const BatchOptions& b, int32_t seed, const std::string& folder) {
  const PlayOptions& p = b.play;
  std::vector<std::string> a = {"play", "--quiet", "--seed", std::to_string(seed), "--out", folder};
  if (!p.library.empty()) a.insert(a.end(), {"--library", p.library});
  a.insert(a.end(), {"--players", std::to_string(p.players)});
  a.insert(a.end(), {"--end-mode", p.endMode == kEndNever ? std::string("never") : std::to_string(p.endMode)});
  a.insert(a.end(), {"--control-mode", std::to_string(p.controlMode)});
  a.insert(a.end(), {"--mode", p.mode == pitchhost::DriveMode::Direct ? "direct" : "worker"});
  a.insert(a.end(), {"--fps", std::to_string(p.fps)});
  if (p.formationOnly) a.push_back("--formation-only");
  char pitch[64];
  // %g drops trailing zeros and keeps six significant digits: 52.5 and 34.0 become "52.5,34".
  std::snprintf(pitch, sizeof pitch, "%g,%g", p.halfLength, p.halfWidth);
  a.insert(a.end(), {"--pitch", pitch});
  // Without a positive limit the argument is left out altogether.
  if (p.maxMinutes > 0.0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", p.maxMinutes);
    a.insert(a.end(), {"--max-minutes", buf});
  }
  if (!b.replays) a.push_back("--no-replay");
  return a;
}

// ---------------------------------------------------------------------------------------------
// The summary.

Json batchSummary(const BatchOptions& b, const std::vector<MatchOutcome>& outcomes) {
  Json s;
  s["format"] = "pitchcraft-sim batch summary 1";
  s["matches"] = outcomes.size();
  Json failed = Json::array(), unfinished = Json::array(), longStays = Json::array();
  // ran counts the matches with a readable report and is the divisor of the per-match means;
  // failed matches would otherwise pull every mean towards zero.
  size_t ran = 0, finished = 0;
  double goalsSum = 0.0, possession0 = 0.0, shots = 0.0, onGoal = 0.0, throwIns = 0.0, corners = 0.0, offsides = 0.0,
         catches = 0.0, tackles = 0.0, stepMicros = 0.0;
  int64_t passes = 0, completed = 0, teamPasses[2] = {0, 0}, teamCompleted[2] = {0, 0};
  // The minimum starts at the largest value so that the first match replaces it. If no match ran
  // it is still there, which is why the summary writes 0 in that case.
  int minGoals = INT32_MAX, maxGoals = 0, wins0 = 0, wins1 = 0, draws = 0;
  std::map<int, int> goalHistogram;
  // Known transitions are keyed by their state numbers, to be looked up in kKnownTransitions
  // below; the unexpected ones have no entry there and are keyed by their text.
  std::map<std::pair<int32_t, int32_t>, int64_t> seen;
  std::map<std::string, int64_t> unexpected;
  std::map<std::string, int64_t> stepCodes;
  size_t timed = 0;

  for (const MatchOutcome& m : outcomes) {
    // A failed match has no report to read, so it is listed with its reason and skipped before
    // anything below touches the report.
    if (!m.ran) {
      failed.push_back({{"seed", m.seed}, {"match", m.index + 1}, {"reason", m.failure}});
      continue;
    }
    ++ran;
    const Json& r = m.report;
    const Json& res = r["result"];
    if (res["finished"].get<bool>()) {
      ++finished;
    } else {
      // Being unfinished only adds the match to this list: its goals, passes and other counts
      // still go into the totals below.
      unfinished.push_back({{"seed", m.seed}, {"match", m.index + 1}, {"reason", res["endReason"]}});
    }
    int g0 = res["score"][0].get<int>(), g1 = res["score"][1].get<int>();
    goalsSum += g0 + g1;
    minGoals = std::min(minGoals, g0 + g1);
    maxGoals = std::max(maxGoals, g0 + g1);
    ++goalHistogram[g0 + g1];
    (g0 > g1 ? wins0 : g1 > g0 ? wins1 : draws)++;
    // Only team 0's share is summed. It is a fraction, which summaryText() multiplies by 100.
    possession0 += r["teams"][0]["possession"].get<double>();
    for (int t = 0; t < 2; ++t) {
      const Json& team = r["teams"][t];
      // Passes are summed as whole numbers because the completion rate is taken from the totals,
      // not averaged over matches: 1 of 2 and 90 of 100 give 91 / 102 = 0.892, where the mean of
      // the two rates would be 0.7.
      teamPasses[t] += team["passes"].get<int64_t>();
      teamCompleted[t] += team["passesCompleted"].get<int64_t>();
      shots += team["shots"].get<double>();
      onGoal += team["shotsOnGoal"].get<double>();
      throwIns += team["throwIns"].get<double>();
      corners += team["corners"].get<double>();
      offsides += team["offsides"].get<double>();
      catches += team["goalkeeperCatches"].get<double>();
      tackles += team["tackles"].get<double>();
    }
    for (const Json& t : r["transitions"]) {
      if (t["known"].get<bool>()) {
        seen[{t["fromValue"].get<int32_t>(), t["toValue"].get<int32_t>()}] += t["count"].get<int64_t>();
      } else {
        unexpected[t["from"].get<std::string>() + " -> " + t["to"].get<std::string>()] += t["count"].get<int64_t>();
      }
    }
    for (const auto& [name, st] : r["states"].items()) {
      // The finished state is not held against a limit, however long the match stays in it.
      if (name == pitchhost::stateName(pitchhost::kStateFinished)) continue;
      int64_t longest = st["longestMs"].get<int64_t>();
      // Having the ball is open play and gets its own limit; every other state is measured by the
      // restart limit. A stay of exactly the limit is not reported.
      int64_t limit = name == pitchhost::stateName(pitchhost::kStateHasBall) ? kLongOpenPlayMs : kLongRestartMs;
      if (longest > limit) {
        // One match can add several entries, one for each state whose longest stay was over the
        // limit.
        longStays.push_back({{"seed", m.seed},
                             {"match", m.index + 1},
                             {"state", name},
                             {"ms", longest},
                             {"fromMs", st["longestFromMs"]}});
      }
    }
    for (const auto& [code, count] : r["stepCodes"]["counts"].items()) stepCodes[code] += count.get<int64_t>();
    // A report may come without a mean step time, so such matches are counted apart and the mean
    // below divides by timed, not by ran. Each match's mean weighs the same, however many steps it
    // had.
    if (r["timing"].contains("meanMicroseconds")) {
      stepMicros += r["timing"]["meanMicroseconds"].get<double>();
      ++timed;
    }
  }
  passes = teamPasses[0] + teamPasses[1];
  completed = teamCompleted[0] + teamCompleted[1];

  s["ran"] = ran;
  s["finished"] = finished;
  s["options"] = {{"players", b.play.players},
                  {"endRule", endRuleText(b.play.endMode)},
                  {"controlMode", b.play.controlMode},
                  {"mode", b.play.mode == pitchhost::DriveMode::Direct ? "direct" : "worker"},
                  {"fps", b.play.fps},
                  {"formationOnly", b.play.formationOnly},
                  {"firstSeed", b.play.seed}};
  Json goals;
  goals["perMatch"] = mean(goalsSum, ran);
  // Guards against the starting value of minGoals when no match ran; maxGoals starts at 0 and
  // needs no guard.
  goals["min"] = ran ? minGoals : 0;
  goals["max"] = maxGoals;
  Json histogram = Json::object();
  for (const auto& [g, count] : goalHistogram) histogram[std::to_string(g)] = count;
  goals["histogram"] = histogram;
  goals["team0Wins"] = wins0;
  goals["draws"] = draws;
  goals["team1Wins"] = wins1;
  s["goals"] = goals;
  s["possessionTeam0"] = mean(possession0, ran);
  Json passing;
  passing["passes"] = passes;
  passing["completed"] = completed;
  // A rate without passes is 0.0 rather than 0 / 0; the same holds for each team below.
  passing["completion"] =
      passes ? std::round(1000.0 * static_cast<double>(completed) / static_cast<double>(passes)) / 1000.0 : 0.0;
  for (int t = 0; t < 2; ++t) {
    passing["team" + std::to_string(t)] =
        teamPasses[t]
            ? std::round(1000.0 * static_cast<double>(teamCompleted[t]) / static_cast<double>(teamPasses[t])) / 1000.0
            : 0.0;
  }
  s["passing"] = passing;
  s["perMatch"] = {{"shots", mean(shots, ran)},       {"shotsOnGoal", mean(onGoal, ran)},
                   {"throwIns", mean(throwIns, ran)}, {"corners", mean(corners, ran)},
                   {"offsides", mean(offsides, ran)}, {"goalkeeperCatches", mean(catches, ran)},
                   {"tackles", mean(tackles, ran)}};

  Json transitions;
  Json seenList = Json::array(), unseenList = Json::array();
  // Walking the known table, not the map, puts both lists in the table's order and finds the
  // transitions that no match showed. If 30 of 40 were seen, the share is 0.75.
  for (const Transition& t : kKnownTransitions) {
    auto it = seen.find({t.from, t.to});
    Json j = {{"transition", transitionName(t.from, t.to)}, {"what", t.what}};
    if (it != seen.end()) {
      j["count"] = it->second;
      seenList.push_back(j);
    } else {
      unseenList.push_back(j);
    }
  }
  transitions["known"] = kKnownTransitions.size();
  transitions["seen"] = seenList.size();
  transitions["share"] =
      std::round(1000.0 * static_cast<double>(seenList.size()) / static_cast<double>(kKnownTransitions.size())) /
      1000.0;
  transitions["seenList"] = seenList;
  transitions["unseen"] = unseenList;
  Json unexpectedJson = Json::object();
  for (const auto& [name, count] : unexpected) unexpectedJson[name] = count;
  transitions["unexpected"] = unexpectedJson;
  s["transitions"] = transitions;
  Json codes = Json::object();
  for (const auto& [code, count] : stepCodes) codes[code] = count;
  s["stepCodes"] = codes;
  // The divisor is the number of reports that had a time; with none, mean() gives 0.0.
  s["meanStepMicroseconds"] = mean(stepMicros, timed);
  s["failed"] = failed;
  s["notFinished"] = unfinished;
  s["longStays"] = longStays;
  return s;
}

// Reads every figure from the JSON, so the keys and number types here must match what
// batchSummary() stores. Renaming a key there means changing it here as well.
std::string summaryText(const Json& s) {
  std::ostringstream o;
  const Json& opt = s["options"];
  o << "Pitchcraft batch: " << s["matches"].get<int>() << " matches, " << opt["players"].get<int>()
    << " a side, ends after " << opt["endRule"].get<std::string>() << ", control mode " << opt["controlMode"].get<int>()
    << ", " << opt["mode"].get<std::string>() << ", seeds from " << opt["firstSeed"].get<int64_t>() << "\n\n";
  o << "  ran " << s["ran"].get<int>() << ", finished " << s["finished"].get<int>() << "\n";
  const Json& g = s["goals"];
  o << "  goals per match        " << g["perMatch"].get<double>() << " (min " << g["min"].get<int>() << ", max "
    << g["max"].get<int>() << "); team 0 won " << g["team0Wins"].get<int>() << ", drew " << g["draws"].get<int>()
    << ", team 1 won " << g["team1Wins"].get<int>() << "\n";
  o << "  goals histogram        ";
  for (const auto& [goals, count] : g["histogram"].items()) o << goals << ":" << count.get<int>() << "  ";
  o << "\n";
  char buf[256];
  // The fixed formats go through buf and are then appended: a stored 0.512 prints as 51.2%.
  std::snprintf(buf, sizeof buf, "  possession team 0      %.1f%%\n", s["possessionTeam0"].get<double>() * 100.0);
  o << buf;
  const Json& p = s["passing"];
  std::snprintf(buf, sizeof buf, "  pass completion        %.1f%% of %lld passes (team 0 %.1f%%, team 1 %.1f%%)\n",
                p["completion"].get<double>() * 100.0, static_cast<long long>(p["passes"].get<int64_t>()),
                p["team0"].get<double>() * 100.0, p["team1"].get<double>() * 100.0);
  o << buf;
  const Json& pm = s["perMatch"];
  std::snprintf(buf, sizeof buf,
                "  per match              %.1f shots (%.1f on goal), %.1f throw-ins, %.1f corners, %.1f offsides,\n"
                "                         %.1f goalkeeper catches, %.1f tackles\n",
                pm["shots"].get<double>(), pm["shotsOnGoal"].get<double>(), pm["throwIns"].get<double>(),
                pm["corners"].get<double>(), pm["offsides"].get<double>(), pm["goalkeeperCatches"].get<double>(),
                pm["tackles"].get<double>());
  o << buf;
  const Json& t = s["transitions"];
  std::snprintf(buf, sizeof buf, "  transitions seen       %d of %d (%.0f%%)\n", t["seen"].get<int>(),
                t["known"].get<int>(), t["share"].get<double>() * 100.0);
  o << buf;
  for (const Json& u : t["unseen"])
    o << "    never: " << u["transition"].get<std::string>() << " (" << u["what"].get<std::string>() << ")\n";
  for (const auto& [name, count] : t["unexpected"].items())
    o << "    unexpected: " << name << " x" << count.get<int64_t>() << "\n";
  o << "  step codes other than 0 ";
  if (s["stepCodes"].empty()) o << "none";
  for (const auto& [code, count] : s["stepCodes"].items()) o << code << " x" << count.get<int64_t>() << "  ";
  o << "\n";
  std::snprintf(buf, sizeof buf, "  engine time per step   %.1f us (mean of the matches' means)\n",
                s["meanStepMicroseconds"].get<double>());
  o << buf;
  // Prints all three lists although their entries differ: a long stay has a state, a length and a
  // start time, while a failed or unfinished match has a reason. The presence of "state" tells
  // them apart.
  auto list = [&o](const char* title, const Json& items) {
    o << "  " << title << ": " << (items.empty() ? "none" : "") << "\n";
    for (const Json& m : items) {
      o << "    match " << m["match"].get<int>() << ", seed " << m["seed"].get<int64_t>() << ": ";
      if (m.contains("state")) {
        o << m["state"].get<std::string>() << " for " << clockText(m["ms"].get<int64_t>()) << " from "
          << clockText(m["fromMs"].get<int64_t>());
      } else {
        o << m["reason"].get<std::string>();
      }
      o << "\n";
    }
  };
  list("matches whose process failed", s["failed"]);
  list("matches that did not finish", s["notFinished"]);
  list("states held unusually long", s["longStays"]);
  // batchSummary() does not set the folder; runBatch() adds it afterwards, so a summary straight
  // from batchSummary() prints without this line.
  if (s.contains("folder")) o << "\nFolder: " << s["folder"].get<std::string>() << "\n";
  return o.str();
}

// ---------------------------------------------------------------------------------------------
// Running the processes.

namespace {

fs::path stderrFileOf(const fs::path& matchDir) {
  fs::path file = matchDir;
  // += appends to the last name where / would go into the folder, so the file lies beside the
  // match's folder: match-0001-seed7.stderr.
  file += ".stderr";
  return file;
}

// What became of a match process that has ended.
void recordEnd(MatchOutcome& m, const ChildEnd& ended, const fs::path& matchDir, int timeoutSeconds) {
  const fs::path errFile = stderrFileOf(matchDir);
  const os::ProcessEnd& end = ended.end;
  // The time limit is tested first, so that a match ended for it is reported with the limit and
  // not with the way its process died.
  if (ended.timedOut) {
    m.failure = "stopped after " + std::to_string(timeoutSeconds) + " s of wall time";
  } else if (!end.exited) {
    m.failure = end.how;
  } else if (end.exitCode != 0) {
    // The first line the process wrote to its error file is added to the exit status when there is
    // one, so the batch's list shows the match's own message.
    const std::string said = childFileFirstLine(errFile);
    m.failure = said.empty() ? end.how : end.how + ": " + said;
  } else {
    std::ifstream in(matchDir / "report.json");
    try {
      m.report = Json::parse(in);
      // Set only after the report has been parsed. An exit code of 0 with a missing or broken
      // report therefore still counts as a failure, with the parser's message as its reason.
      m.ran = true;
    } catch (const std::exception& e) {
      m.failure = std::string("its report cannot be read: ") + e.what();
    }
  }
  std::error_code ec;
  // An empty error file is removed and one with text is kept. Errors go into ec, so trouble with
  // this file never changes the outcome recorded above.
  if (fs::exists(errFile, ec) && fs::file_size(errFile, ec) == 0) fs::remove(errFile, ec);
}

// Makes the start of a sentence: 1 gives "the running match was", 3 gives "the 3 running matches
// were".
std::string count(size_t n, const char* one, const char* many) {
  return n == 1 ? std::string("the ") + one : "the " + std::to_string(n) + " " + many;
}

// After a stop request: ends the running matches and removes their half-written folders. The
// batch's folder keeps the matches that finished, marked by stopped.txt and still under its
// working name, or goes when none did. Returns the exit status.
int stopBatch(RunFolder& folder, ChildWatcher& children, const std::vector<MatchOutcome>& outcomes, int finished,
              int total, std::ostream& err) {
  std::error_code ec;
  size_t stopped = 0;
  // The numbers returned are the ids given to children.start(), which are indices into outcomes.
  for (int index : children.stopAll()) {
    const MatchOutcome& m = outcomes[static_cast<size_t>(index)];
    const fs::path dir = folder.work() / matchFolderName(m.index, m.seed);
    // A match renames its folder once complete, so one under its own name had finished in the
    // moment before the stop, though its process had not yet been seen to end: it is kept.
    if (fs::is_directory(dir, ec)) {
      ++finished;
    } else {
      ++stopped;
      // A match still being played has its files under the working name, so that path is removed
      // and not dir itself.
      removeTree(workPathFor(dir));
    }
    fs::remove(stderrFileOf(dir), ec);  // what a process that was killed said
  }
  const std::string why = stopRequestName();
  std::string ended;
  if (stopped > 0) {
    ended = count(stopped, "running match was", "running matches were") + " ended and " +
            (stopped == 1 ? "its folder" : "their folders") + " removed; ";
  }
  if (finished == 0) {
    err << "pitchcraft-sim: stopped by " << why << ": " << ended << "no match had finished, so nothing is left\n";
  } else {
    // This path never reaches commit(), so the folder must be told to stay, or the finished
    // matches would go with it.
    folder.keepOnFailure();
    const std::string state = std::to_string(finished) + " of " + std::to_string(total) + " matches had finished";
    std::ofstream note(folder.work() / "stopped.txt", std::ios::binary);
    note << "This batch was stopped by " << why << " before it finished: " << state
         << ", each in its folder here. It has no summary.\n";
    err << "pitchcraft-sim: stopped by " << why << ": " << ended << state << "; they are in " << pathText(folder.work())
        << ", marked by stopped.txt\n";
  }
  return os::stopExitStatus();
}

}  // namespace

// Returns 0 when every match ran, 1 when any failed or the batch itself met an error, and the
// stop's own status after a stop request. Exceptions end here as one line on err.
int runBatch(const BatchOptions& b, std::ostream& out, std::ostream& err) {
  try {
    const fs::path exe = os::ownProgramPath();
    BatchOptions opts = b;
    // A relative path would mean another file once the working directory changes, as it does for
    // the trial load below. The absolute form is also what the match processes receive.
    if (!opts.play.library.empty())
      opts.play.library = pathText(fs::absolute(pathFromText(opts.play.library)).lexically_normal());
    // opts.play.library stays empty when the default is used, so matchArguments() passes no
    // --library and each match falls back to its own default.
    const std::string library = opts.play.library.empty() ? defaultLibraryPath() : opts.play.library;
    checkLibraryFile(library);

    fs::path target =
        opts.out.empty() ? newRunPath("runs", "batch-seed" + std::to_string(opts.play.seed)) : pathFromText(opts.out);
    // Ctrl+C ends the matches with the batch, in order: the match processes are out of the
    // terminal's reach.
    ChildWatcher children;
    std::unique_ptr<RunFolder> folder = openRunFolder(target, err);
    {
      // Loaded once before any match, so that a library that cannot be loaded or lacks an export
      // is one error rather than one per match. In the batch's folder, as the load writes a log.
      DirectoryScope inFolder(folder->work());
      // The library is a temporary and is gone at the end of this statement, before inFolder is.
      Library(library).exports(opts.play.mode);
    }
    std::error_code ec;
    // Removes the log of the trial load, which belongs to no match. The error code is ignored, as
    // there may be no such file.
    fs::remove(folder->work() / "Pitchcraft.log", ec);

    // Sized once for all matches, so each process's id is its index here and references to the
    // elements stay valid throughout the loop.
    std::vector<MatchOutcome> outcomes(static_cast<size_t>(opts.matches));
    ProgressBar progress(err, opts.matches, "matches");
    // next counts the matches taken up, done those that are settled, and failures the part of done
    // that gave no usable report. The loop ends on done, so each match must raise it exactly once.
    int next = 0, done = 0, failures = 0;
    progress.show(0, 0, 0);
    while (done < opts.matches) {
      // Fills the free places up to the job limit; a stop request ends the launching at once, even
      // with places free.
      while (next < opts.matches && static_cast<int>(children.running()) < opts.jobs && !os::stopRequest()) {
        // Seeds follow on from the first: with a first seed of 100, the match at index 3 gets 103.
        int32_t seed = static_cast<int32_t>(opts.play.seed + next);
        fs::path dir = folder->work() / matchFolderName(next, seed);
        MatchOutcome& m = outcomes[static_cast<size_t>(next)];
        m.index = next;
        m.seed = seed;
        os::ProcessLaunch launch{exe, matchArguments(opts, seed, pathText(dir)), {}, {}, stderrFileOf(dir)};
        std::string why;
        // No end will ever be reported for a process that did not start, so the match is settled
        // here; otherwise done would never reach the number of matches and the loop would not
        // finish.
        if (!children.start(next, launch, std::chrono::seconds(opts.timeoutSeconds), why)) {
          m.failure = "the process could not be started: " + why;
          ++done;
          ++failures;
        }
        ++next;
      }
      // The callback handles one ended process: it finds the outcome by the id given at the start,
      // reads the report, and only then counts the match as done.
      children.watch([&](const ChildEnd& ended) {
        MatchOutcome& m = outcomes[static_cast<size_t>(ended.id)];
        recordEnd(m, ended, folder->work() / matchFolderName(m.index, m.seed), opts.timeoutSeconds);
        if (!m.ran) ++failures;
        ++done;
        progress.show(done, static_cast<int>(children.running()), failures);
      });
      // Tested after watch(), so the ends it has just reported are already in outcomes and done
      // when stopBatch() uses them.
      if (os::stopRequest()) {
        progress.end();
        return stopBatch(*folder, children, outcomes, done, opts.matches, err);
      }
    }
    progress.end();

    Json summary = batchSummary(opts, outcomes);
    // The final path, not the working one, because the summary is read after commit().
    summary["folder"] = pathText(folder->finalPath());
    {
      // The block closes both files before commit() is called on the folder that holds them.
      std::ofstream json(folder->work() / "summary.json", std::ios::binary);
      json << summary.dump(2) << "\n";
      std::ofstream text(folder->work() / "summary.txt", std::ios::binary);
      text << summaryText(summary);
      // The exception skips commit(), so a batch whose summary could not be written is not
      // presented as complete.
      if (!json || !text) throw RunError("cannot write the summary into " + pathText(folder->work()));
    }
    folder->commit();
    out << summaryText(summary) << std::flush;
    // A match that failed makes the status 1 even though the summary is complete. A match that ran
    // but did not finish is only listed and does not change the status.
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace sim
