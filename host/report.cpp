// The report's inference: what happened in the match, from the record after every step (kicks,
// passes, shots, goals, states and their transitions). Its writers are report_writers.cpp's.
#include "host/report.h"

#include <cmath>

namespace pitchhost {

using pitchhost::FrameInfo;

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
  const char* name = pitchhost::stateName(state);
  return name ? name : "state " + std::to_string(state);
}

std::string transitionName(int32_t from, int32_t to) {
  return (from == kAnyState ? std::string("(any)") : stateLabel(from)) + " -> " + stateLabel(to);
}

Restart restartOf(const FrameInfo& f, const int32_t (&goalsBefore)[2], const pitchhost::Pitch& pitch) {
  const auto& o = f.out;
  const bool validTeam = o.teamIdxWithBall == 0 || o.teamIdxWithBall == 1;
  const int other = validTeam ? 1 - o.teamIdxWithBall : -1;
  if (f.stateBefore == pitchhost::kStateHasBall && o.state != f.stateBefore) {
    if (o.state == pitchhost::kStateOutside) {
      // As the library places the serve: over a touch line while the ball is between the goal
      // lines, else over a goal line.
      const float minY = pitch.centerY - pitch.halfLength, maxY = pitch.centerY + pitch.halfLength;
      return {o.ballY > minY && o.ballY < maxY ? RestartKind::ThrowIn : RestartKind::Corner, other};
    }
    if (o.state == pitchhost::kStateOffside) return {RestartKind::Offside, other};
    if (o.state == pitchhost::kStateGoalKeeperHasBall)
      return {RestartKind::Goalkeeper, validTeam ? o.teamIdxWithBall : -1};
  }
  for (int t = 0; t < 2; ++t) {
    if (o.goals[t] > goalsBefore[t]) return {RestartKind::Goal, 1 - t};
  }
  return {};
}

const char* restartKindName(RestartKind kind) {
  switch (kind) {
    case RestartKind::Goal: return "goal";
    case RestartKind::ThrowIn: return "throwIn";
    case RestartKind::Corner: return "corner";
    case RestartKind::Offside: return "offside";
    case RestartKind::Goalkeeper: return "goalkeeper";
    case RestartKind::None: break;
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// Following the match frame by frame.

ReportBuilder::ReportBuilder(const pitchhost::MatchSetup& setup) : setup_(setup) {
  stepCodesFromCalls_ = setup.mode == pitchhost::DriveMode::Direct;
}

void ReportBuilder::countKick(const PendingKick& kick, void (*count)(KickStats&)) {
  count(teams_[kick.team]);
  if (kick.byPerson) count(person_);
}

void ReportBuilder::resolveKick(int holderTeam, int holderIdx) {
  if (!pending_.active) return;
  if (pending_.shot) {
    if (holderTeam != pending_.team && holderIdx == 0) countKick(pending_, [](KickStats& s) { ++s.shotsOnGoal; });
  } else if (holderTeam == pending_.team) {
    countKick(pending_, [](KickStats& s) { ++s.passesCompleted; });
  } else {
    countKick(pending_, [](KickStats& s) { ++s.passesIntercepted; });
  }
  pending_.active = false;
}

void ReportBuilder::kickLost() { pending_.active = false; }

namespace {

// A team-mate in RoleReceiveBall whose new target lies on the kick's line, ahead of the ball,
// is the one the library passed to, however hard the host kicks the ball.
bool teamMateReceives(const pitchhost::StepOutputs& o, int team, int n) {
  for (int i = 1; i < n; ++i) {
    const auto& p = o.players[team][i];
    if (p.role != pitchhost::kRoleReceiveBall) continue;
    const float dx = p.targetX - o.ballX, dy = p.targetY - o.ballY;
    const float along = dx * o.kickX + dy * o.kickY;
    const float across = dx * o.kickY - dy * o.kickX;
    if (along > 0.0f && std::fabs(across) <= 1e-3f * along) return true;
  }
  return false;
}

// The computer's shot: aimed at a point of the goal line between the posts, with 2.0 times the
// distance.
bool computerShot(const pitchhost::StepOutputs& o, const pitchhost::Pitch& p, float goalLine) {
  auto near = [](float a, float b) { return std::fabs(a - b) <= 0.002f + 0.0005f * std::fabs(b); };
  const float aimX = o.ballX + o.kickX / 2.0f;
  const float aimY = o.ballY + o.kickY / 2.0f;
  return near(aimY, goalLine) && std::fabs(aimX - p.centerX) <= p.goalWidth * 0.5f;
}

// The person's shot: the ball's line from where it was kicked crosses the goal line between
// the posts. The length of the kick says nothing (a host may charge the person's kicks), and a
// long ball from his own half toward the goal is a clearance.
bool personShot(const pitchhost::StepOutputs& o, const pitchhost::Pitch& p, float goalLine) {
  const float toLine = goalLine - o.ballY;
  if (!(o.kickY * toLine > 0.0f) || !(std::fabs(toLine) <= p.halfLength)) return false;
  const float crossX = o.ballX + o.kickX * (toLine / o.kickY);
  return std::fabs(crossX - p.centerX) <= p.goalWidth * 0.5f;
}

}  // namespace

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
  if (kicker < 0 && prevHolderTeam_ == team) kicker = lastTouchIdx_;

  const bool byPerson = team == 0 && pitchhost::isPersonKick(f.keyFlags, f.stateBefore, o, n);
  const pitchhost::Pitch& p = setup_.pitch;
  const float goalLine = team == 0 ? p.centerY + p.halfLength : p.centerY - p.halfLength;
  bool shot = !teamMateReceives(o, team, n) && (byPerson ? personShot(o, p, goalLine) : computerShot(o, p, goalLine));
  // A kick that the host aimed for the page's person is what the host made of it.
  if (byPerson && f.personKickKind != pitchhost::PersonKickKind::Library) {
    pitchhost::StepOutputs aimed = o;
    aimed.ballX = f.kickedFrom[0];
    aimed.ballY = f.kickedFrom[1];
    aimed.kickX = f.kicked[0];
    aimed.kickY = f.kicked[1];
    shot = f.personKickKind == pitchhost::PersonKickKind::Shot ||
           (f.personKickKind == pitchhost::PersonKickKind::Charged && personShot(aimed, p, goalLine));
  }

  // The library may take a free ball and kick it on within one step, so that no holder is
  // seen in between: the new kick tells who took the last one.
  if (pending_.active) resolveKick(team, kicker);
  pending_ = PendingKick{true, shot, team, kicker, byPerson};
  countKick(pending_, [](KickStats& s) { ++s.kicks; });
  if (shot)
    countKick(pending_, [](KickStats& s) { ++s.shots; });
  else
    countKick(pending_, [](KickStats& s) { ++s.passes; });
  lastTouchTeam_ = team;
  lastTouchIdx_ = kicker;
  lastTouchByPerson_ = byPerson;
}

void ReportBuilder::closeStateRun(int32_t endTimer) {
  if (runState_ < -1) return;
  int64_t length = endTimer - runStart_;
  if (length > longestMs_[runState_]) {
    longestMs_[runState_] = length;
    longestAt_[runState_] = runStart_;
  }
}

void ReportBuilder::onFrame(const FrameInfo& f) {
  const auto& o = f.out;
  const int n = setup_.playersPerTeam;
  const int holderTeam = o.holderTeam(n);
  const int holderIdx = holderTeam >= 0 ? o.playerIdxWithBall : -1;
  const bool goalNow = o.goals[0] != prevGoals_[0] || o.goals[1] != prevGoals_[1];
  const Restart restart = restartOf(f, prevGoals_, setup_.pitch);
  ++frames_;
  lastTimer_ = f.timer;
  endTimer_ = f.timer + f.dtMs;

  // The "ball to your player" key: a key held over several frames is one press.
  const bool reset = (f.keyFlags & pitchhost::kKeyReset) != 0;
  if (reset && !resetHeld_) {
    if (person_.resetPresses++ == 0) person_.firstResetMs = f.timer;
  }
  resetHeld_ = reset;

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
    if (o.state == pitchhost::kStateFinished && !(goalNow && from == pitchhost::kStateHasBall)) from = kAnyState;
    ++transitions_[{from, o.state}];
  }

  // Goals: credited to the team whose count rose, scored by the last player to touch the ball.
  for (int t = 0; t < 2; ++t) {
    if (o.goals[t] <= prevGoals_[t]) continue;
    std::string kind = "dribble";
    if (pending_.active) kind = pending_.shot ? "shot" : "pass";
    if (pending_.active && pending_.shot && pending_.team == t)
      countKick(pending_, [](KickStats& s) { ++s.shotsOnGoal; });
    kickLost();
    teams_[t].goals += o.goals[t] - prevGoals_[t];
    if (lastTouchByPerson_ && lastTouchTeam_ == t) person_.goals += o.goals[t] - prevGoals_[t];
    goals_.push_back(
        Goal{f.timer, t, lastTouchIdx_, lastTouchTeam_, kind, {o.goals[0], o.goals[1]}, lastTouchByPerson_});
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
  if (o.state == pitchhost::kStateOutside && f.stateBefore != o.state) kickLost();

  // Restarts and the other events, by the transition that starts them.
  if (restart.team >= 0) {
    TeamStats& restarting = teams_[restart.team];
    if (restart.kind == RestartKind::ThrowIn) ++restarting.throwIns;
    if (restart.kind == RestartKind::Corner) ++restarting.corners;
    if (restart.kind == RestartKind::Offside) ++teams_[1 - restart.team].offsides;
    if (restart.kind == RestartKind::Goalkeeper) ++restarting.catches;
  }
  // A tackle: the ball changes teams in open play while a player held it.
  if (prevHolderTeam_ >= 0 && f.stateBefore == pitchhost::kStateHasBall && o.state == pitchhost::kStateHasBall &&
      (o.teamIdxWithBall == 0 || o.teamIdxWithBall == 1) && o.teamIdxWithBall != prevHolderTeam_) {
    ++teams_[o.teamIdxWithBall].tackles;
  }

  if (o.state == pitchhost::kStateHasBall && (o.teamIdxWithBall == 0 || o.teamIdxWithBall == 1)) {
    teams_[o.teamIdxWithBall].possessionMs += f.dtMs;
  }
  const bool personSteers = o.state == pitchhost::kStateHasBall && o.controlMode != 0;
  if (personSteers) person_.played = true;
  if (holderTeam >= 0) {
    lastTouchTeam_ = holderTeam;
    lastTouchIdx_ = holderIdx;
    lastTouchByPerson_ = personSteers && holderTeam == 0 && holderIdx == o.controlledActor;
  }
  prevHolderTeam_ = holderTeam;

  if (f.stepCodeKnown && f.stepCode != 0) ++stepCodes_[f.stepCode];
  ++stepTenthsOfUs_[std::llround(static_cast<double>(f.stepNanoseconds) / 100.0)];
  stepNanosMax_ = timedSteps_++ == 0 ? f.stepNanoseconds : std::max(stepNanosMax_, f.stepNanoseconds);
  stepNanosSum_ += static_cast<double>(f.stepNanoseconds);
  invalidTargets_ += f.invalidTargets;
  finalState_ = o.state;
}

void ReportBuilder::finish(bool finished, const std::string& endReason) {
  closeStateRun(endTimer_);
  runState_ = -2;
  finished_ = finished;
  endReason_ = endReason;
}

}  // namespace pitchhost
