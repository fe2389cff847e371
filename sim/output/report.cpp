/*
 * Turns a match, fed in frame by frame, into statistics, then into a JSON report and a text
 * version of it. onFrame compares each frame with what earlier ones left behind (the running
 * state, the score, the last holder and toucher, one pending kick), so frames must arrive in match
 * order. finish closes the last state run and has to come before json. reportText works from the
 * JSON alone, so a key renamed in json must be renamed there too. Log counts come from a separate
 * pass over the log's text.
 */
#include "sim/output/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "sim/os/os.h"

namespace sim {

using pitchhost::FrameInfo;

// The state changes that count as expected. json() marks a pair that is not listed here as unknown
// and reportText prints it as unexpected, so a new legal transition needs an entry. The last entry
// works as a wildcard because onFrame files most moves to the finished state under kAnyState.
const std::vector<Transition> kKnownTransitions = {
    {pitchhost::kStateInitGame, pitchhost::kStateInitPositions, "the match is set up"},
    {pitchhost::kStateInitPositions, pitchhost::kStateHasBall, "kick-off"},
    {pitchhost::kStateHasBall, pitchhost::kStateGoalKeeperHasBall, "a goalkeeper takes the ball"},
    {pitchhost::kStateHasBall, pitchhost::kStateMadeGoal, "goal"},
    {pitchhost::kStateHasBall, pitchhost::kStateFinished, "a goal ends the match"},
    {pitchhost::kStateHasBall, pitchhost::kStateOutside, "the ball goes out"},
    {pitchhost::kStateHasBall, pitchhost::kStateOffside, "offside"},
    {pitchhost::kStateMadeGoal, pitchhost::kStateMadeGoalPositionPlayers, "placing after a goal"},
    {pitchhost::kStateMadeGoalPositionPlayers, pitchhost::kStateGoalKeeperHasBall, "the conceding goalkeeper restarts"},
    {pitchhost::kStateGoalKeeperHasBall, pitchhost::kStateReadyForServe, "the goalkeeper is ready to serve"},
    {pitchhost::kStateOutside, pitchhost::kStateOutsideFindBall, "the ball is fetched"},
    {pitchhost::kStateOutsideFindBall, pitchhost::kStateReadyForServe, "the fetcher is at the serve position"},
    {pitchhost::kStateReadyForServe, pitchhost::kStateMustServe, "the serve is due"},
    {pitchhost::kStateMustServe, pitchhost::kStateHasBall, "serve or throw-in"},
    {pitchhost::kStateOffside, pitchhost::kStateHasBall, "free kick after offside"},
    {kAnyState, pitchhost::kStateFinished, "the time is up"},
};

std::string stateLabel(int32_t state) {
  // A number without a name gives null and is shown as it is, for example "state 42".
  const char* name = pitchhost::stateName(state);
  return name ? name : "state " + std::to_string(state);
}

std::string transitionName(int32_t from, int32_t to) {
  return (from == kAnyState ? std::string("(any)") : stateLabel(from)) + " -> " + stateLabel(to);
}

std::string clockText(int64_t ms) {
  char buf[32];
  // Rounding to tenths before splitting lets the carry reach the minutes: 59960 ms becomes 600
  // tenths and prints 01:00.0, not 00:60.0.
  int64_t tenths = (ms + 50) / 100;
  std::snprintf(buf, sizeof buf, "%02lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
  return buf;
}

// ---------------------------------------------------------------------------------------------
// The log.

LogSummary summarizeLog(const std::filesystem::path& logFile) {
  LogSummary s;
  // Read with C stdio: the C++ library of the WebAssembly build, which links this too, has no
  // file streams.
  std::FILE* file = os::openFileForReading(logFile);
  // A log that cannot be opened is not an error: the summary goes back with its initial values.
  if (!file) return s;
  s.found = true;
  std::string content;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) content.append(chunk, n);
  std::fclose(file);
  std::istringstream in(content);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read as binary, so lines ending in CR LF still carry the CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An entry starts with digits, a colon and a space: "1250: ERROR x" has its colon at index 4
    // and leaves the text "ERROR x". A line such as "at: 5" fails the digit test and is skipped.
    size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      continue;  // an empty line after an entry, or a continuation line
    }
    ++s.entries;
    std::string text = line.substr(colon + 2);
    if (text.rfind("WARNING ", 0) == 0) {
      ++s.warnings;
      // The whole text is the key, so identical messages share one count.
      ++s.problems[text];
    } else if (text.rfind("ERROR ", 0) == 0) {
      ++s.errors;
      // An assertion is counted among the errors too, and its text also lands in the problems.
      if (text.rfind("ERROR Assertion failed:", 0) == 0) ++s.assertions;
      static const std::string kStepError = "ERROR pitchcraftUpdate() err:";
      if (text.rfind(kStepError, 0) == 0) {
        // Step errors are grouped by their number instead of their text. atoi skips leading blanks
        // and stops after the digits, so " -3 at x" gives -3.
        ++s.stepCodes[std::atoi(text.c_str() + kStepError.size())];
      } else {
        ++s.problems[text];
      }
    }
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Following the match frame by frame.

ReportBuilder::ReportBuilder(const pitchhost::MatchSetup& setup) : setup_(setup) {
  // Decides where json() takes the step codes from: the frames in Direct mode, the log otherwise.
  stepCodesFromCalls_ = setup.mode == pitchhost::DriveMode::Direct;
}

// Settles the pending kick once a player has the ball. A shot is on goal here only when player 0
// of the other team gets it; a pass is completed or intercepted by the team of the new holder.
// With nothing pending it does nothing, so onFrame can call it on each frame that has a holder.
void ReportBuilder::resolveKick(int holderTeam, int holderIdx) {
  if (!pending_.active) return;
  TeamStats& k = teams_[pending_.team];
  if (pending_.shot) {
    if (holderTeam != pending_.team && holderIdx == 0) ++k.shotsOnGoal;
  } else if (holderTeam == pending_.team) {
    ++k.passesCompleted;
  } else {
    ++k.passesIntercepted;
  }
  pending_.active = false;
}

// Drops the kick without an outcome. It stays in the passes or shots already counted, so completed
// and intercepted passes need not add up to the passes tried.
void ReportBuilder::kickLost() { pending_.active = false; }

// Tells a shot from a pass by geometry: the kick vector divided by a factor gives the point aimed
// at. The kick then becomes the pending one, to be settled by a later holder, goal or ball out.
void ReportBuilder::classifyKick(const FrameInfo& f) {
  const auto& o = f.out;
  int team = o.teamIdxWithBall;
  if (team != 0 && team != 1) return;
  const int n = setup_.playersPerTeam;
  // The kicker is marked RolePassedBall by every kick.
  int kicker = -1;
  for (int i = 0; i < n; ++i) {
    if (o.players[team][i].role == pitchhost::kRolePassedBall) {
      kicker = i;
      break;
    }
  }
  // Without a marked player the last toucher is taken, provided the same team held the ball one
  // frame earlier. Otherwise the kicker stays -1, which reportText prints as "unknown" if the kick
  // leads to a goal.
  if (kicker < 0 && prevHolderTeam_ == team) kicker = lastTouchIdx_;

  const pitchhost::Pitch& p = setup_.pitch;
  // Team 0 attacks towards larger y and team 1 towards smaller y: with the centre at 0 and a half
  // length of 50, the lines are 50 and -50.
  const float goalLine = team == 0 ? p.centerY + p.halfLength : p.centerY - p.halfLength;
  // The tolerance grows with the coordinate, as float error does: 0.027 at 50.
  auto near = [](float a, float b) { return std::fabs(a - b) <= 0.002f + 0.0005f * std::fabs(b); };
  // A shot is aimed at a point of the goal line between the posts, with 2.0 times the distance.
  float aimX = o.ballX + o.kickX / 2.0f;
  // With the ball at y 30 and kickY 40, the aim is 30 + 40 / 2 = 50, right on a goal line at 50.
  float aimY = o.ballY + o.kickY / 2.0f;
  bool shot = near(aimY, goalLine) && std::fabs(aimX - p.centerX) <= p.goalWidth * 0.5f;
  if (shot) {
    // Unless the same point is also a team-mate's new target: a pass along the goal line.
    for (float factor : {1.7f, 1.8f}) {
      // With the ball on the goal line and kickY 0, each factor lands on that line, so only a
      // team-mate's target can settle it: kickX 18 reaches 9 as a shot but 10 as a pass with 1.8.
      // Player 0 is not considered as a receiver.
      float tx = o.ballX + o.kickX / factor, ty = o.ballY + o.kickY / factor;
      for (int i = 1; i < n; ++i) {
        if (near(o.players[team][i].targetX, tx) && near(o.players[team][i].targetY, ty)) shot = false;
      }
    }
  }
  // The library may take a free ball and kick it on within one step, so that no holder is
  // seen in between: the new kick tells who took the last one.
  if (pending_.active) resolveKick(team, kicker);
  TeamStats& s = teams_[team];
  ++s.kicks;
  if (shot)
    ++s.shots;
  else
    ++s.passes;
  // There is room for one pending kick only, so the previous one has to be settled before this
  // line.
  pending_ = PendingKick{true, shot, team, kicker};
  // The kicker counts as the last toucher even if no frame showed him holding the ball, so that a
  // goal from this kick is credited to him.
  lastTouchTeam_ = team;
  lastTouchIdx_ = kicker;
}

// Ends the run of frames spent in one state and keeps the longest run per state with its start; on
// a tie the earlier one stays. A runState_ below -1 means that no run is open.
void ReportBuilder::closeStateRun(int32_t endTimer) {
  if (runState_ < -1) return;
  int64_t length = endTimer - runStart_;
  if (length > longestMs_[runState_]) {
    longestMs_[runState_] = length;
    longestAt_[runState_] = runStart_;
  }
}

// The order of the steps matters. Goals are judged by the kick pending from earlier frames, so
// they come before a new kick replaces it, and the previous holder is updated only after the kick
// and tackle checks have read it.
void ReportBuilder::onFrame(const FrameInfo& f) {
  const auto& o = f.out;
  const int n = setup_.playersPerTeam;
  const int holderTeam = o.holderTeam(n);
  const int holderIdx = holderTeam >= 0 ? o.playerIdxWithBall : -1;
  // Must be worked out before the goal loop below, which brings prevGoals_ up to date.
  const bool goalNow = o.goals[0] != prevGoals_[0] || o.goals[1] != prevGoals_[1];
  ++frames_;
  lastTimer_ = f.timer;
  // The end of the frame, not its start, so the match time includes the last frame in full.
  endTimer_ = f.timer + f.dtMs;

  // States and their transitions.
  stateMs_[o.state] += f.dtMs;
  if (o.state != runState_) {
    closeStateRun(f.timer);
    runState_ = o.state;
    runStart_ = f.timer;
    ++stateEntries_[o.state];
  }
  if (o.state != f.stateBefore) {
    int32_t from = f.stateBefore;
    // A goal in open play that ends the match keeps its own pair. Any other finish can interrupt
    // any state, so its source is replaced by kAnyState and matches the wildcard entry.
    if (o.state == pitchhost::kStateFinished && !(goalNow && from == pitchhost::kStateHasBall)) from = kAnyState;
    ++transitions_[{from, o.state}];
  }

  // Goals: credited to the team whose count rose, scored by the last player to touch the ball.
  for (int t = 0; t < 2; ++t) {
    if (o.goals[t] <= prevGoals_[t]) continue;
    // With no kick pending, the last one was already settled or dropped, so the ball counts as
    // carried in.
    std::string kind = "dribble";
    if (pending_.active) kind = pending_.shot ? "shot" : "pass";
    // A shot that scores is counted as on goal here, as no goalkeeper stops it. kickLost() must
    // follow: otherwise the conceding goalkeeper, who gets the ball for the restart, would settle
    // the same shot and count it twice.
    if (pending_.active && pending_.shot && pending_.team == t) ++teams_[t].shotsOnGoal;
    kickLost();
    teams_[t].goals += o.goals[t] - prevGoals_[t];
    goals_.push_back(Goal{f.timer, t, lastTouchIdx_, lastTouchTeam_, kind, {o.goals[0], o.goals[1]}});
    prevGoals_[t] = o.goals[t];
  }

  // A new kick order.
  if (f.newKick) {
    if (f.kickCarriedOut) ++kicksCarriedOut_;
    if (f.invalidKick) ++invalidKicks_;
    classifyKick(f);
  }
  // What became of the last kick.
  if (holderTeam >= 0) resolveKick(holderTeam, holderIdx);
  // Only the frame that enters the outside state drops the kick. Nobody received the ball, so it
  // is neither completed nor intercepted.
  if (o.state == pitchhost::kStateOutside && f.stateBefore != o.state) kickLost();

  // Restarts and the other events, by the transition that starts them.
  if (f.stateBefore == pitchhost::kStateHasBall && o.state != f.stateBefore) {
    // For a ball out or an offside this is the side at fault, so the restart goes to 1 - t and the
    // offside to t. For a catch it is the goalkeeper's own team.
    int t = o.teamIdxWithBall;
    bool validTeam = t == 0 || t == 1;
    if (o.state == pitchhost::kStateOutside && validTeam) {
      // The other team restarts; over a touch line a throw-in, over a goal line a corner.
      const pitchhost::Pitch& p = setup_.pitch;
      float minY = p.centerY - p.halfLength, maxY = p.centerY + p.halfLength;
      // With goal lines at -50 and 50, a ball out at y 20 is a throw-in, and one at exactly 50 is
      // a corner.
      if (o.ballY > minY && o.ballY < maxY)
        ++teams_[1 - t].throwIns;
      else
        ++teams_[1 - t].corners;
    } else if (o.state == pitchhost::kStateOffside && validTeam) {
      ++teams_[t].offsides;
    } else if (o.state == pitchhost::kStateGoalKeeperHasBall && validTeam) {
      ++teams_[t].catches;
    }
  }
  // A tackle: the ball changes teams in open play while a player held it.
  if (prevHolderTeam_ >= 0 && f.stateBefore == pitchhost::kStateHasBall && o.state == pitchhost::kStateHasBall &&
      (o.teamIdxWithBall == 0 || o.teamIdxWithBall == 1) && o.teamIdxWithBall != prevHolderTeam_) {
    // prevHolderTeam_ is negative after a frame with a free ball, so an intercepted pass is not
    // counted as a tackle.
    ++teams_[o.teamIdxWithBall].tackles;
  }

  // No holder is required: while a pass is under way, the time still goes to the team the library
  // names.
  if (o.state == pitchhost::kStateHasBall && (o.teamIdxWithBall == 0 || o.teamIdxWithBall == 1)) {
    teams_[o.teamIdxWithBall].possessionMs += f.dtMs;
  }
  // Left unchanged while the ball is free, so a goal scored from a loose ball still finds its
  // scorer.
  if (holderTeam >= 0) {
    lastTouchTeam_ = holderTeam;
    lastTouchIdx_ = holderIdx;
  }
  prevHolderTeam_ = holderTeam;

  if (f.stepCodeKnown && f.stepCode != 0) ++stepCodes_[f.stepCode];
  stepNanos_.push_back(f.stepNanoseconds);
  invalidTargets_ += f.invalidTargets;
  finalState_ = o.state;
}

// Call it after the last frame: until then the run in the final state is missing from the longest
// times. Setting runState_ to -2 keeps a second call from closing that run again.
void ReportBuilder::finish(bool finished, const std::string& endReason) {
  closeStateRun(endTimer_);
  runState_ = -2;
  finished_ = finished;
  endReason_ = endReason;
}

// ---------------------------------------------------------------------------------------------
// The report as JSON.

namespace {

// Rounded to three decimals, so 1 of 3 gives 0.333. An empty whole gives 0 instead of a division
// by zero.
double share(int64_t part, int64_t whole) { return whole > 0 ? std::round(1000.0 * part / whole) / 1000.0 : 0.0; }

// Takes the samples by value because it sorts them. Without samples only "measured" and "steps"
// are set, and reportText leaves out its timing line.
Json timingJson(std::vector<int64_t> nanos, bool worker) {
  Json t;
  t["measured"] =
      worker ? "the mutex handshake with the worker (includes its 10 ms poll)" : "each pitchcraftUpdate call";
  t["steps"] = nanos.size();
  if (nanos.empty()) return t;
  std::sort(nanos.begin(), nanos.end());
  double sum = 0.0;
  for (int64_t v : nanos) sum += static_cast<double>(v);
  // Nanoseconds to microseconds with one decimal: 12345 becomes 123.45, is rounded to 123 and
  // gives 12.3.
  auto us = [](double ns) { return std::round(ns / 100.0) / 10.0; };
  t["meanMicroseconds"] = us(sum / static_cast<double>(nanos.size()));
  // For an even count this is the upper of the two middle values: index 2 of 4.
  t["medianMicroseconds"] = us(static_cast<double>(nanos[nanos.size() / 2]));
  // With 200 samples this is index 198, the second largest.
  t["p99Microseconds"] = us(static_cast<double>(nanos[std::min(nanos.size() - 1, nanos.size() * 99 / 100)]));
  t["maxMicroseconds"] = us(static_cast<double>(nanos.back()));
  t["totalMilliseconds"] = std::round(sum / 1e5) / 10.0;
  return t;
}

}  // namespace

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
  // After the last frame prevGoals_ holds the final score.
  result["score"] = {prevGoals_[0], prevGoals_[1]};
  r["result"] = result;

  Json goals = Json::array();
  for (const Goal& g : goals_) {
    Json j;
    j["timeMs"] = g.timeMs;
    j["team"] = g.team;
    j["scorer"] = g.scorer;
    // An unknown toucher has team -1 and is not reported as an own goal.
    j["ownGoal"] = g.scorerTeam >= 0 && g.scorerTeam != g.team;
    j["kind"] = g.kind;
    j["score"] = {g.score[0], g.score[1]};
    goals.push_back(j);
  }
  r["goals"] = goals;

  // Possession is shared out over the time credited to either team, not over the whole match, so
  // the two shares add up to 1 apart from rounding.
  int64_t openPlay = teams_[0].possessionMs + teams_[1].possessionMs;
  Json teams = Json::array();
  for (int t = 0; t < 2; ++t) {
    const TeamStats& s = teams_[t];
    Json j;
    j["goals"] = s.goals;
    j["possessionMs"] = s.possessionMs;
    j["possession"] = share(s.possessionMs, openPlay);
    j["kicks"] = s.kicks;
    j["passes"] = s.passes;
    j["passesCompleted"] = s.passesCompleted;
    j["passesIntercepted"] = s.passesIntercepted;
    // Measured against all passes tried: 7 completed, 2 intercepted and 1 out of play give 0.7.
    j["passCompletion"] = share(s.passesCompleted, s.passes);
    j["shots"] = s.shots;
    j["shotsOnGoal"] = s.shotsOnGoal;
    j["throwIns"] = s.throwIns;
    j["corners"] = s.corners;
    j["offsides"] = s.offsides;
    j["goalkeeperCatches"] = s.catches;
    j["tackles"] = s.tackles;
    teams.push_back(j);
  }
  r["teams"] = teams;

  Json states = Json::object();
  for (const auto& [state, ms] : stateMs_) {
    Json j;
    j["timeMs"] = ms;
    j["share"] = share(ms, matchMs);
    // This method is const and operator[] on a map would insert, hence count() before at(). The
    // longest run can be missing while a state's first run is still open.
    j["entries"] = stateEntries_.count(state) ? stateEntries_.at(state) : 0;
    j["longestMs"] = longestMs_.count(state) ? longestMs_.at(state) : 0;
    j["longestFromMs"] = longestAt_.count(state) ? longestAt_.at(state) : 0;
    states[stateLabel(state)] = j;
  }
  r["states"] = states;

  Json transitions = Json::array();
  for (const auto& [key, count] : transitions_) {
    // The lambda captures key by a new name because C++17 does not allow capturing a structured
    // binding directly.
    bool known = std::any_of(kKnownTransitions.begin(), kKnownTransitions.end(),
                             [&key = key](const Transition& t) { return t.from == key.first && t.to == key.second; });
    Json j;
    j["from"] = key.first == kAnyState ? "(any)" : stateLabel(key.first);
    j["to"] = stateLabel(key.second);
    // The raw numbers go in beside the labels, so a reader need not parse names.
    j["fromValue"] = key.first;
    j["toValue"] = key.second;
    j["count"] = count;
    j["known"] = known;
    transitions.push_back(j);
  }
  r["transitions"] = transitions;

  Json codes = Json::object();
  const auto& source = stepCodesFromCalls_ ? stepCodes_ : log_.stepCodes;
  // JSON object keys must be strings, so the codes are written as text.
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

  r["timing"] = timingJson(stepNanos_, setup_.mode == pitchhost::DriveMode::Worker);
  r["files"] = files;
  return r;
}

// ---------------------------------------------------------------------------------------------
// The report as text.

namespace {

std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", share * 100.0);
  return buf;
}

// Columns line up as long as the texts fit their widths; snprintf cuts a row that would exceed the
// buffer.
std::string row(const std::string& label, const std::string& a, const std::string& b) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "  %-28s %12s %12s\n", label.c_str(), a.c_str(), b.c_str());
  return buf;
}

// Reading a const Json does not create a missing key, so the key must be one that json() writes
// for a team.
std::string teamValue(const Json& team, const char* key) { return std::to_string(team[key].get<int64_t>()); }

}  // namespace

// Expects a complete report from json(), and options that hold players, endRule, teams, mode,
// seed, fps and formationOnly; these are read without a check.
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

  s << "\nGoals\n";
  if (r["goals"].empty()) s << "  none\n";
  for (const Json& g : r["goals"]) {
    int team = g["team"].get<int>();
    int scorer = g["scorer"].get<int>();
    std::string who = scorer < 0 ? "unknown" : "#" + std::to_string(scorer);
    // The scorer plays for the side that conceded: an own goal credited to team 0 names team 1.
    if (g["ownGoal"].get<bool>()) who += " (own goal, team " + std::to_string(1 - team) + ")";
    s << "  " << clockText(g["timeMs"].get<int64_t>()) << "  Team " << team << "  " << who << ", "
      << g["kind"].get<std::string>() << "   " << g["score"][0].get<int>() << ":" << g["score"][1].get<int>() << "\n";
  }

  s << "\n" << row("", "Team 0", "Team 1");
  s << row("Possession (open play)", percent(t0["possession"].get<double>()), percent(t1["possession"].get<double>()));
  // Gives for example "7/10 70%".
  auto completed = [](const Json& t) {
    return std::to_string(t["passesCompleted"].get<int>()) + "/" + std::to_string(t["passes"].get<int>()) + " " +
           percent(t["passCompletion"].get<double>());
  };
  s << row("Passes completed/tried", completed(t0), completed(t1));
  s << row("Passes intercepted", teamValue(t0, "passesIntercepted"), teamValue(t1, "passesIntercepted"));
  auto shots = [](const Json& t) {
    return std::to_string(t["shots"].get<int>()) + " (" + std::to_string(t["shotsOnGoal"].get<int>()) + " on goal)";
  };
  s << row("Shots", shots(t0), shots(t1));
  s << row("Throw-ins", teamValue(t0, "throwIns"), teamValue(t1, "throwIns"));
  s << row("Corners", teamValue(t0, "corners"), teamValue(t1, "corners"));
  s << row("Offsides", teamValue(t0, "offsides"), teamValue(t1, "offsides"));
  s << row("Goalkeeper catches", teamValue(t0, "goalkeeperCatches"), teamValue(t1, "goalkeeperCatches"));
  s << row("Tackles won", teamValue(t0, "tackles"), teamValue(t1, "tackles"));

  s << "\nTime in each state\n";
  for (const auto& [name, st] : r["states"].items()) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-32s %9s %6.1f%%  entered %4lld times, longest %s\n", name.c_str(),
                  clockText(st["timeMs"].get<int64_t>()).c_str(), st["share"].get<double>() * 100.0,
                  static_cast<long long>(st["entries"].get<int64_t>()),
                  clockText(st["longestMs"].get<int64_t>()).c_str());
    s << buf;
  }
  // Counted first, so that the heading appears only when there is something to list.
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
  // Missing when no step was timed, and then the other figures are missing too.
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
  // Both entries are optional: completeRun, for one, sets the viewer only when a replay was
  // written.
  if (files.contains("folder")) s << "\nFolder: " << files["folder"].get<std::string>() << "\n";
  if (files.contains("viewer")) s << "Replay: " << files["viewer"].get<std::string>() << "\n";
  return s.str();
}

}  // namespace sim
