// The match report: what a host can tell about a match from the record after every step, the
// kick orders it carried out, the state changes it saw, and the library's log.
//
// Passes and shots are told apart by the kick order itself. The computer kicks a pass toward
// its receiver's new target and a shot toward a point of the attacked goal line with 2.0 times
// the distance. The person's kicks (KeyPass, by the player he steers) go wherever he aims, with
// a power that a host may give them, so they are judged by the ball's line alone: toward a
// team-mate who receives it a pass, toward the goal mouth from the attacked half a shot. What
// became of a kick is decided by what happens next: a team-mate holds the ball (a completed
// pass), an opponent does (intercepted; for a shot, the defending goalkeeper's catch counts as
// on goal), a goal, or the ball out of play. A player may take a free ball and kick it on
// within one step, unseen between two frames: then the next kick's team tells who took it.
//
// Sections: known transitions | ReportBuilder (report.cpp, but for json()) | the writers
// (report_writers.cpp). The log's summary is log_summary.h's.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/driver.h"
#include "host/log_summary.h"

namespace pitchhost {

using Json = nlohmann::ordered_json;

// The state machine's transitions. `from` -1 stands for any state: the end rule by time.
struct Transition {
  int32_t from;
  int32_t to;
  const char* what;
};
inline constexpr int32_t kAnyState = -1;
extern const std::vector<Transition> kKnownTransitions;
// "StateHasBall -> StateOutside"; "(any) -> StateFinished" for kAnyState.
std::string transitionName(int32_t from, int32_t to);
std::string stateLabel(int32_t state);  // the name, or "state N" for a value that names none

// How open play stopped in a frame, by the library's own account: the record's state and its
// teamIdxWithBall after the step (the side that put the ball out, was offside or scored, whose
// goalkeeper caught it), its goals, and where it left the ball. Over a goal line the library
// serves every ball from the corner, whoever put it out: there is no goal kick.
enum class RestartKind : int32_t { None, Goal, ThrowIn, Corner, Offside, Goalkeeper };
struct Restart {
  RestartKind kind = RestartKind::None;
  int team = -1;  // the side whose ball it is next (after a goal the conceding side); -1 unknown
};
// `goalsBefore`: the goals before the step. A goal counts in any frame that raises them; the
// other kinds in the step that ends open play.
Restart restartOf(const pitchhost::FrameInfo& f, const int32_t (&goalsBefore)[2], const pitchhost::Pitch& pitch);
const char* restartKindName(RestartKind kind);  // "goal", "throwIn", "corner", "offside", "goalkeeper"; "" for None

// The kicks of a team, or of the person alone.
struct KickStats {
  int kicks = 0;
  int passes = 0;             // passes to a receiver and kicks into space
  int passesCompleted = 0;    // a team-mate held the ball next
  int passesIntercepted = 0;  // an opponent did
  int shots = 0;
  int shotsOnGoal = 0;  // a goal, or the defending goalkeeper held the ball next
  int goals = 0;
};

struct TeamStats : KickStats {
  int64_t possessionMs = 0;  // open play with this team in possession
  int throwIns = 0;          // awarded to this team
  int corners = 0;
  int offsides = 0;  // committed by this team
  int catches = 0;   // this team's goalkeeper took the ball in open play
  int tackles = 0;   // the ball taken from an opponent who held it
};

struct Goal {
  int32_t timeMs;
  int team;          // the team credited
  int scorer;        // index in the team of the last player to touch the ball, -1 unknown
  int scorerTeam;    // his team: differs from `team` for an own goal
  std::string kind;  // "shot", "pass", "dribble"
  int score[2];
  bool byPerson;  // the last touch was the person's
};

// The person who steers a player of team 0, and the "ball to your player" key (KeyReset).
struct PersonStats : KickStats {
  bool played = false;   // open play ran with a controlled player
  int resetPresses = 0;  // frames with KeyReset after one without
  int32_t firstResetMs = -1;
};

class ReportBuilder {
public:
  explicit ReportBuilder(const pitchhost::MatchSetup& setup);

  void onFrame(const pitchhost::FrameInfo& f);
  // The match is over (or the host gave up): the final accounting.
  void finish(bool finished, const std::string& endReason);
  void setLog(const LogSummary& log) { log_ = log; }

  const std::array<TeamStats, 2>& teams() const { return teams_; }
  const std::vector<Goal>& goals() const { return goals_; }
  const PersonStats& person() const { return person_; }

  // The report. "timing" and "files" are the only parts that differ between two runs with
  // the same options; `extra` adds options and files to it.
  Json json(const Json& options, const Json& files) const;

private:
  struct PendingKick {
    bool active = false;
    bool shot = false;
    int team = -1;
    int kicker = -1;
    bool byPerson = false;
  };
  void resolveKick(int holderTeam, int holderIdx);
  void countKick(const PendingKick& kick, void (*count)(KickStats&));
  void kickLost();
  void classifyKick(const pitchhost::FrameInfo& f);
  void closeStateRun(int32_t endTimer);

  pitchhost::MatchSetup setup_;
  std::array<TeamStats, 2> teams_;
  std::vector<Goal> goals_;
  PendingKick pending_;
  PersonStats person_;
  int lastTouchTeam_ = -1, lastTouchIdx_ = -1;
  bool lastTouchByPerson_ = false;
  bool resetHeld_ = false;
  int prevHolderTeam_ = -1;
  int32_t prevGoals_[2] = {0, 0};
  std::map<int32_t, int64_t> stateMs_;
  std::map<int32_t, int64_t> stateEntries_;
  std::map<int32_t, int64_t> longestMs_;
  std::map<int32_t, int32_t> longestAt_;
  int32_t runState_ = -2;
  int32_t runStart_ = 0;
  std::map<std::pair<int32_t, int32_t>, int64_t> transitions_;
  std::map<int32_t, int64_t> stepCodes_;
  bool stepCodesFromCalls_ = true;
  // The steps' times by their value to 0.1 us, as the report gives them: memory that stays
  // the same however long the match.
  std::map<int64_t, int64_t> stepTenthsOfUs_;
  int64_t timedSteps_ = 0;
  double stepNanosSum_ = 0.0;
  int64_t stepNanosMax_ = 0;
  int64_t frames_ = 0;
  int32_t lastTimer_ = 0;
  int32_t endTimer_ = 0;
  int64_t invalidTargets_ = 0;
  int64_t invalidKicks_ = 0;
  int64_t kicksCarriedOut_ = 0;
  bool finished_ = false;
  std::string endReason_;
  int32_t finalState_ = 0;
  LogSummary log_;
};

// ---------------------------------------------------------------------------------------------
// The writers (report_writers.cpp): ReportBuilder::json and these.

// The report as text, for the terminal.
std::string reportText(const Json& report);
// The same report in a player's words (play.html), without the record's names.
std::string playerReportText(const Json& report);

// "03:12.4" for 192400 ms.
std::string clockText(int64_t ms);

}  // namespace pitchhost
