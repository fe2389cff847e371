// The report's writers: report.json's object and the text for the terminal, from what the
// ReportBuilder (report.cpp) inferred of the match.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "host/report.h"

namespace pitchhost {

// Rounds to the nearest tenth before splitting, so a carry reaches the seconds and minutes: 59960
// ms becomes 600 tenths and prints "01:00.0", not "00:60.0". Minutes are not folded into hours, so
// 3600000 ms prints "60:00.0".
std::string clockText(int64_t ms) {
  char buf[32];
  int64_t tenths = (ms + 50) / 100;
  std::snprintf(buf, sizeof buf, "%02lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return buf;
}

// ---------------------------------------------------------------------------------------------
// The report as JSON.

namespace {

// A fraction rounded to three decimals: 1 of 3 gives 0.333. A whole of zero gives 0.0 instead of a
// division by zero, so a team without passes or a match without open play still has a number here.
double share(int64_t part, int64_t whole) {
  return whole > 0 ? std::round(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 1000.0 : 0.0;
}

// The keys written here are read back by name in kickRows and computerKicks, so rename them
// together. Goals are left to the caller, which sets that key itself.
void addKicks(Json& j, const KickStats& s) {
  j["kicks"] = s.kicks;
  j["passes"] = s.passes;
  j["passesCompleted"] = s.passesCompleted;
  j["passesIntercepted"] = s.passesIntercepted;
  j["passCompletion"] = share(s.passesCompleted, s.passes);
  j["shots"] = s.shots;
  j["shotsOnGoal"] = s.shotsOnGoal;
}

// `tenths`: how many steps took each time, in units of 0.1 us (rounded, as the report gives
// them, so that a median or percentile of them is that of the times).
Json timingJson(const std::map<int64_t, int64_t>& tenths, int64_t steps, double sum, int64_t max, bool worker) {
  Json t;
  t["measured"] =
      worker ? "the mutex handshake with the worker (includes its 10 ms poll)" : "each pitchcraftUpdate call";
  t["steps"] = steps;
  // With no timed step the object ends here: the mean would divide by zero, and the lookup below
  // would read the last entry of an empty map. reportText recognises this case by the absent
  // meanMicroseconds.
  if (steps == 0) return t;
  // The map is sorted by time, so walking it and taking each count off the index finds the step
  // without a list of all steps. With 3 steps at 5 tenths and 2 at 8, index 3 passes the first
  // entry, becomes 0 and lands on the second: 0.8 us.
  auto at = [&tenths](int64_t index) {  // the time of the step at `index` in order of time
    for (const auto& [value, count] : tenths) {
      if (index < count) return static_cast<double>(value) / 10.0;
      index -= count;
    }
    // Reached if the counts add up to no more than the index; the longest time recorded then
    // stands in.
    return static_cast<double>(tenths.rbegin()->first) / 10.0;
  };
  // Nanoseconds to microseconds with one decimal, the same precision as the map's keys: 1234 ns is
  // 12.34 tenths, rounded to 12, so 1.2 us.
  auto us = [](double ns) { return std::round(ns / 100.0) / 10.0; };
  t["meanMicroseconds"] = us(sum / static_cast<double>(steps));
  // For an even number of steps this is the upper of the two middle times, not their average: of 4
  // steps, the third shortest.
  t["medianMicroseconds"] = at(steps / 2);
  // Integer division picks the index: 200 steps give 198, the second longest time. Up to 100 steps
  // it gives the last index, so the 99% figure is then the slowest step.
  t["p99Microseconds"] = at(std::min(steps - 1, steps * 99 / 100));
  t["maxMicroseconds"] = us(static_cast<double>(max));
  // Nanoseconds over 1e5 are tenths of a millisecond: 2345678 ns rounds to 23 tenths and gives 2.3
  // ms.
  t["totalMilliseconds"] = std::round(sum / 1e5) / 10.0;
  return t;
}

}  // namespace

// Lays the builder's counters out without changing them. reportText and playerReportText work from
// this object alone and look values up by key, so a renamed key or a changed value type has to be
// followed there. Keys come out in the order of insertion, because Json is the ordered variant.
Json ReportBuilder::json(const Json& options, const Json& files) const {
  Json r;
  r["format"] = "pitchcraft-sim report 1";
  r["options"] = options;
  const int64_t matchMs = endTimer_;
  Json result;
  result["finished"] = finished_;
  result["endReason"] = endReason_;
  result["finalState"] = stateLabel(finalState_);
  result["frames"] = frames_;
  result["matchTimeMs"] = matchMs;
  // Braces around two numbers make a JSON array; around pairs that begin with a string, as in the
  // next statement, they make an object.
  result["score"] = {prevGoals_[0], prevGoals_[1]};
  // The time is null when the key was not pressed. Reading null as a number throws, so readers
  // check the presses first.
  result["ballToPlayerKey"] = {{"presses", person_.resetPresses},
                               {"firstAtMs", person_.resetPresses > 0 ? Json(person_.firstResetMs) : Json()}};
  r["result"] = result;

  // Starts as an explicit array so that a match without goals gives [] and not null.
  Json goals = Json::array();
  for (const Goal& g : goals_) {
    Json j;
    j["timeMs"] = g.timeMs;
    j["team"] = g.team;
    j["scorer"] = g.scorer;
    // An unknown scorer's team (-1) differs from the credited team too, so it is ruled out first
    // and not reported as an own goal.
    j["ownGoal"] = g.scorerTeam >= 0 && g.scorerTeam != g.team;
    j["byPerson"] = g.byPerson;
    j["kind"] = g.kind;
    j["score"] = {g.score[0], g.score[1]};
    goals.push_back(j);
  }
  r["goals"] = goals;

  // Possession is shared out over the two teams' open play, not the match time, so stoppages don't
  // lower it: 300000 and 100000 ms give 0.75 and 0.25.
  int64_t openPlay = teams_[0].possessionMs + teams_[1].possessionMs;
  Json teams = Json::array();
  // The position in this array is the team's number; the text writers pick the teams by index 0
  // and 1.
  for (int t = 0; t < 2; ++t) {
    const TeamStats& s = teams_[t];
    Json j;
    j["goals"] = s.goals;
    j["possessionMs"] = s.possessionMs;
    j["possession"] = share(s.possessionMs, openPlay);
    addKicks(j, s);
    j["throwIns"] = s.throwIns;
    j["corners"] = s.corners;
    j["offsides"] = s.offsides;
    j["goalkeeperCatches"] = s.catches;
    j["tackles"] = s.tackles;
    teams.push_back(j);
  }
  r["teams"] = teams;

  // Counted in team 0's figures too.
  Json person;
  person["played"] = person_.played;
  person["goals"] = person_.goals;
  addKicks(person, person_);
  r["person"] = person;

  Json states = Json::object();
  // stateMs_ decides which states appear. The other maps may lack a state, and at() would throw
  // for it, hence the count checks with 0 as the fallback.
  for (const auto& [state, ms] : stateMs_) {
    Json j;
    j["timeMs"] = ms;
    j["share"] = share(ms, matchMs);
    j["entries"] = stateEntries_.count(state) ? stateEntries_.at(state) : 0;
    j["longestMs"] = longestMs_.count(state) ? longestMs_.at(state) : 0;
    j["longestFromMs"] = longestAt_.count(state) ? longestAt_.at(state) : 0;
    states[stateLabel(state)] = j;
  }
  r["states"] = states;

  Json transitions = Json::array();
  for (const auto& [key, count] : transitions_) {
    // A transition is known when the very pair is in the table. kAnyState is compared like any
    // other value and is no wildcard: an entry from -1 to 7 matches a recorded -1 to 7, but not 3
    // to 7. The init capture is there because C++17 lambdas can't capture a structured binding
    // directly.
    bool known = std::any_of(kKnownTransitions.begin(), kKnownTransitions.end(),
                             [&key = key](const Transition& t) { return t.from == key.first && t.to == key.second; });
    Json j;
    j["from"] = key.first == kAnyState ? "(any)" : stateLabel(key.first);
    j["to"] = stateLabel(key.second);
    // The raw values stand beside the labels, so a script can compare numbers without parsing
    // names.
    j["fromValue"] = key.first;
    j["toValue"] = key.second;
    j["count"] = count;
    j["known"] = known;
    transitions.push_back(j);
  }
  r["transitions"] = transitions;

  Json codes = Json::object();
  // Codes come from the calls' own results where the host has them, otherwise from the log. The
  // two counts are not comparable, since the log leaves out repeats in a row; the source text
  // below tells the reader which one it is.
  const auto& source = stepCodesFromCalls_ ? stepCodes_ : log_.stepCodes;
  for (const auto& [code, count] : source) codes[std::to_string(code)] = count;
  Json stepCodes;
  stepCodes["source"] = stepCodesFromCalls_ ? "pitchcraftUpdate results" : "the log (repeats in a row are not logged)";
  stepCodes["counts"] = codes;
  r["stepCodes"] = stepCodes;

  Json log;
  log["found"] = log_.found;
  log["entries"] = log_.entries;
  log["warnings"] = log_.warnings;
  log["errors"] = log_.errors;
  log["assertions"] = log_.assertions;
  Json problems = Json::object();
  for (const auto& [text, count] : log_.problems) problems[text] = count;
  log["problems"] = problems;
  r["log"] = log;

  Json host;
  host["kicksCarriedOut"] = kicksCarriedOut_;
  host["invalidKicks"] = invalidKicks_;
  host["invalidTargets"] = invalidTargets_;
  r["host"] = host;

  // The mode changes just the description of what was measured; the figures are computed alike.
  r["timing"] = timingJson(stepTenthsOfUs_, timedSteps_, stepNanosSum_, stepNanosMax_,
                           setup_.mode == pitchhost::DriveMode::Worker);
  r["files"] = files;
  return r;
}

// ---------------------------------------------------------------------------------------------
// The report as text.

namespace {

// Takes a fraction, not a percentage: 0.667 prints "67%".
std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", share * 100.0);
  return buf;
}

// One line of a table: the label, then one cell per column.
std::string row(const std::string& label, const std::vector<std::string>& cells) {
  // Each piece is cut to 63 characters by the buffer. A label over 28 or a cell over 16 characters
  // is printed whole up to that limit, but pushes the later columns out of line.
  char buf[64];
  std::snprintf(buf, sizeof buf, "  %-28s", label.c_str());
  std::string line = buf;
  for (const std::string& cell : cells) {
    std::snprintf(buf, sizeof buf, " %16s", cell.c_str());
    line += buf;
  }
  return line + "\n";
}

// A figure of every column: of each team, or of the person and the computer.
using Columns = std::vector<const Json*>;
// Calls the cell function once per column and passes the texts to the row above. A string literal
// as third argument fits this template as well as the overload below; C++ then prefers the
// non-template, so keys are not called as functions.
template <typename Cell>
std::string row(const std::string& label, const Columns& columns, Cell cell) {
  std::vector<std::string> cells;
  for (const Json* column : columns) cells.push_back(cell(*column));
  return row(label, cells);
}

// For whole numbers: a fraction such as possession would be cut to 0 by the integer conversion and
// needs a cell function.
std::string row(const std::string& label, const Columns& columns, const char* key) {
  return row(label, columns, [key](const Json& c) { return std::to_string(c[key].get<int64_t>()); });
}

// Serves the teams' table and the person's, so a column may be a team, the person or the result of
// computerKicks. Each must hold passCompletion besides the counts. A cell reads like "12/18 67%".
std::string kickRows(const Columns& columns) {
  std::string s = row("Passes completed/tried", columns, [](const Json& c) {
    return std::to_string(c["passesCompleted"].get<int>()) + "/" + std::to_string(c["passes"].get<int>()) + " " +
           percent(c["passCompletion"].get<double>());
  });
  s += row("Passes intercepted", columns, "passesIntercepted");
  s += row("Shots", columns, [](const Json& c) {
    return std::to_string(c["shots"].get<int>()) + " (" + std::to_string(c["shotsOnGoal"].get<int>()) + " on goal)";
  });
  return s;
}

// Team 0's kicks that the computer made: the team's without the person's.
Json computerKicks(const Json& team, const Json& person) {
  // The subtraction works because the person's kicks are counted in team 0's as well. The
  // completion rate can't be subtracted and is worked out anew: 15 of 20 passes for the team and 5
  // of 8 for the person leave 10 of 12, so 0.833.
  Json j;
  for (const char* key : {"goals", "kicks", "passes", "passesCompleted", "passesIntercepted", "shots", "shotsOnGoal"})
    j[key] = team[key].get<int64_t>() - person[key].get<int64_t>();
  j["passCompletion"] = share(j["passesCompleted"].get<int64_t>(), j["passes"].get<int64_t>());
  return j;
}

}  // namespace

// Expects a whole report as ReportBuilder::json makes it, with the options read below filled in by
// the caller. Looking up a missing key in a const Json is undefined behaviour, so optional parts
// are tested with contains first.
std::string reportText(const Json& r) {
  std::ostringstream s;
  const Json& o = r["options"];
  const Json& res = r["result"];
  const Json& t0 = r["teams"][0];
  const Json& t1 = r["teams"][1];
  s << "Pitchcraft match: " << o["players"].get<int>() << " a side, ends after " << o["endRule"].get<std::string>()
    << ", " << o["teams"].get<std::string>() << ", " << o["mode"].get<std::string>() << ", seed "
    << o["seed"].get<int64_t>() << ", " << o["fps"].get<int>() << " frames per second"
    << (o["formationOnly"].get<bool>() ? ", formation only" : "") << "\n\n";
  s << "  Team 0  " << res["score"][0].get<int>() << " : " << res["score"][1].get<int>() << "  Team 1    ";
  if (res["finished"].get<bool>()) {
    s << "(finished at " << clockText(res["matchTimeMs"].get<int64_t>()) << ", " << res["endReason"].get<std::string>()
      << ")\n";
  } else {
    s << "(NOT FINISHED: " << res["endReason"].get<std::string>() << ")\n";
  }
  const Json& reset = res["ballToPlayerKey"];
  if (const int presses = reset["presses"].get<int>(); presses > 0) {
    s << "  The \"ball to your player\" key was used " << presses << (presses == 1 ? " time" : " times")
      << ", first at " << clockText(reset["firstAtMs"].get<int64_t>()) << ": a practice match\n";
  }

  s << "\nGoals\n";
  if (r["goals"].empty()) s << "  none\n";
  for (const Json& g : r["goals"]) {
    int team = g["team"].get<int>();
    int scorer = g["scorer"].get<int>();
    // Appended, not "#" + std::string: mingw's g++ 12 warns falsely of an overlap there.
    std::string who = "unknown";
    // Index 0 is a real player, so the test is for negative, not for zero.
    if (scorer >= 0) {
      who = "#";
      who += std::to_string(scorer);
    }
    if (g["byPerson"].get<bool>()) who += " (the person)";
    // The goal's team is the one credited, so the scorer's own is the other: credited to team 1,
    // it prints "own goal, team 0".
    if (g["ownGoal"].get<bool>()) who += " (own goal, team " + std::to_string(1 - team) + ")";
    s << "  " << clockText(g["timeMs"].get<int64_t>()) << "  Team " << team << "  " << who << ", "
      << g["kind"].get<std::string>() << "   " << g["score"][0].get<int>() << ":" << g["score"][1].get<int>() << "\n";
  }

  // Columns holds plain pointers into the report, which must outlive the rows built from them.
  const Columns teams = {&t0, &t1};
  s << "\n" << row("", {"Team 0", "Team 1"});
  s << row("Possession (open play)", teams, [](const Json& t) { return percent(t["possession"].get<double>()); });
  s << kickRows(teams);
  s << row("Throw-ins", teams, "throwIns");
  s << row("Corners", teams, "corners");
  s << row("Offsides", teams, "offsides");
  s << row("Goalkeeper catches", teams, "goalkeeperCatches");
  s << row("Tackles won", teams, "tackles");

  const Json& person = r["person"];
  if (person["played"].get<bool>()) {
    // Kept in a named variable because the columns point at it until the last row is written.
    const Json computer0 = computerKicks(t0, person);
    const Columns kickers = {&person, &computer0, &t1};
    s << "\nKicks of the person beside the computer's (his are in team 0's figures above)\n"
      << row("", {"Person", "Team 0 computer", "Team 1"});
    s << kickRows(kickers);
    s << row("Goals", kickers, "goals");
  }

  s << "\nTime in each state\n";
  for (const auto& [name, st] : r["states"].items()) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-32s %9s %6.1f%%  entered %4lld times, longest %s\n", name.c_str(),
                  clockText(st["timeMs"].get<int64_t>()).c_str(), st["share"].get<double>() * 100.0,
                  static_cast<long long>(st["entries"].get<int64_t>()),
                  clockText(st["longestMs"].get<int64_t>()).c_str());
    s << buf;
  }
  // Counted first so that the heading appears only when there is something to list under it.
  int unknown = 0;
  for (const Json& t : r["transitions"]) unknown += t["known"].get<bool>() ? 0 : 1;
  if (unknown > 0) {
    s << "  unexpected transitions:";
    for (const Json& t : r["transitions"]) {
      if (!t["known"].get<bool>())
        s << " " << t["from"].get<std::string>() << " -> " << t["to"].get<std::string>() << " (" << t["count"] << ")";
    }
    s << "\n";
  }

  s << "\nStep codes other than 0 (" << r["stepCodes"]["source"].get<std::string>() << "): ";
  if (r["stepCodes"]["counts"].empty()) s << "none";
  // Prints the counts as they come, without a filter: the heading's "other than 0" rests on what
  // was collected.
  for (const auto& [code, count] : r["stepCodes"]["counts"].items()) s << code << " x" << count.get<int64_t>() << "  ";
  s << "\n";
  const Json& log = r["log"];
  s << "Log: " << log["entries"].get<int64_t>() << " entries, " << log["warnings"].get<int64_t>() << " warnings, "
    << log["errors"].get<int64_t>() << " errors (" << log["assertions"].get<int64_t>() << " assertions)\n";
  const Json& host = r["host"];
  if (host["invalidKicks"].get<int64_t>() > 0 || host["invalidTargets"].get<int64_t>() > 0) {
    s << "Host: " << host["invalidKicks"].get<int64_t>() << " kick orders and " << host["invalidTargets"].get<int64_t>()
      << " player targets were not finite numbers and were ignored\n";
  }
  const Json& tm = r["timing"];
  // The figures are absent when no step was timed, and the line is then left out.
  if (tm.contains("meanMicroseconds")) {
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        "Engine time per step (%s): mean %.1f us, median %.1f us, 99%% under %.1f us, max %.1f us over %lld steps\n",
        tm["measured"].get<std::string>().c_str(), tm["meanMicroseconds"].get<double>(),
        tm["medianMicroseconds"].get<double>(), tm["p99Microseconds"].get<double>(),
        tm["maxMicroseconds"].get<double>(), static_cast<long long>(tm["steps"].get<int64_t>()));
    s << buf;
  }
  const Json& files = r["files"];
  // Both entries are optional, and each is printed on its own if the caller supplied it.
  if (files.contains("folder")) s << "\nFolder: " << files["folder"].get<std::string>() << "\n";
  if (files.contains("viewer")) s << "Replay: " << files["viewer"].get<std::string>() << "\n";
  return s.str();
}

// The report in a player's words, for the page: his side and the computer's, the goals and the
// figures, without the record's names (those stay in reportText, for script writers).
std::string playerReportText(const Json& r) {
  std::ostringstream s;
  const Json& o = r["options"];
  const Json& res = r["result"];
  // Control mode 0 means nobody steers, so the sides go by colours; otherwise team 0 is "You".
  const bool watched = o["controlMode"].get<int>() == 0;
  const std::string a = watched ? "Blues" : "You", b = watched ? "Reds" : "Computer";
  const std::string rule = o["endRule"].get<std::string>();
  // The wording hangs on the rule's text: one that contains "goals" reads "first to ...", any
  // other "over ...". A new kind of end rule needs a look here.
  s << o["players"].get<int>() << " a side, " << (rule.find("goals") != std::string::npos ? "first to " : "over ")
    << rule;
  if (o.contains("difficulty")) s << ", " << o["difficulty"].get<std::string>();
  s << ", match " << o["seed"].get<int64_t>() << "\n";
  s << "  " << a << "  " << res["score"][0].get<int>() << " : " << res["score"][1].get<int>() << "  " << b << "   ";
  if (res["finished"].get<bool>()) {
    s << "(full time at " << clockText(res["matchTimeMs"].get<int64_t>()) << ")\n";
  } else {
    s << "(ended early at " << clockText(res["matchTimeMs"].get<int64_t>()) << ")\n";
  }
  if (const int presses = res["ballToPlayerKey"]["presses"].get<int>(); presses > 0) {
    s << "  Practice: the ball was given to your player " << presses << (presses == 1 ? " time" : " times") << "\n";
  }
  s << "\nGoals\n";
  if (r["goals"].empty()) s << "  none\n";
  for (const Json& g : r["goals"]) {
    const int team = g["team"].get<int>();
    // Names the side credited, not the scorer's. If the person puts the ball in his own goal, the
    // line reads "Computer, your own kick, an own goal".
    std::string who = team == 0 ? a : b;
    if (g["byPerson"].get<bool>()) who += watched ? "" : ", your own kick";
    if (g["ownGoal"].get<bool>()) who += ", an own goal";
    s << "  " << clockText(g["timeMs"].get<int64_t>()) << "  " << who << "   " << g["score"][0].get<int>() << ":"
      << g["score"][1].get<int>() << "\n";
  }
  const Json& t0 = r["teams"][0];
  const Json& t1 = r["teams"][1];
  const Columns teams = {&t0, &t1};
  s << "\n" << row("", {a, b});
  s << row("Possession", teams, [](const Json& t) { return percent(t["possession"].get<double>()); });
  s << row("Passes that arrived", teams, [](const Json& c) {
    return std::to_string(c["passesCompleted"].get<int>()) + " of " + std::to_string(c["passes"].get<int>());
  });
  s << row("Passes cut out", teams, "passesIntercepted");
  s << row("Shots", teams, [](const Json& c) {
    return std::to_string(c["shots"].get<int>()) + ", " + std::to_string(c["shotsOnGoal"].get<int>()) + " on target";
  });
  s << row("Throw-ins", teams, "throwIns");
  s << row("Corners", teams, "corners");
  s << row("Offsides", teams, "offsides");
  s << row("Goalkeeper's catches", teams, "goalkeeperCatches");
  s << row("Balls won back", teams, "tackles");
  const Json& person = r["person"];
  // Needs both tests: open play must have run with a controlled player, and the match must not be
  // a watched one, where the figures would belong to nobody reading.
  if (person["played"].get<bool>() && !watched) {
    s << "\nYour own kicks: " << person["shots"].get<int>() << " shots (" << person["shotsOnGoal"].get<int>()
      << " on target, " << person["goals"].get<int>() << " goals), " << person["passes"].get<int>() << " passes ("
      << person["passesCompleted"].get<int>() << " arrived)\n";
  }
  return s.str();
}

}  // namespace pitchhost
