// The WebAssembly module's entry for play.html (and for node): one match of the simulated host
// (host/) against the library's own exports, in-process, with the keys of a person at the page's
// keyboard. The match writes what pitchcraft-sim writes, into the module's current directory:
// Pitchcraft.log, replay.jsonl (the same lines) and report.json (the same figures).
//
// The page's C ABI, in the order of a match:
//   webStart(players, controlMode, endMode, seed, halfLength, halfWidth, keyboard, difficulty,
//       options, drill) -> 0, or -1 with the reason in webError(). keyboard 1: the page's keys
//       are the person's, with the page's skills (host/person.h: the aimed shot and pass, sprint,
//       press, his kick-off); 0: the host's scripted person plays, as in pitchcraft-sim (for the
//       tests). difficulty 0 easy, 1 normal, 2 hard: the computer's handicap; -1 none, the
//       library's match as it is. options bit 1: two players, a second person steering a player
//       of team 1 (host/second_person.h; no handicap); bit 2: the skills off, the person's keys as
//       the vector environment plays them (a policy trained there steers). drill 0: a match;
//       1 "shoot past the keeper" (the agents' run_at_keeper), 2 "pass to the free man"
//       (3_vs_1_with_keeper), 3 "press and win the ball" (3_vs_1_with_keeper turned round: team
//       1 attacks, the person defends): the drill's players, start and end rule
//       (host/drills.h), its players per team and end rule in place of the given ones, 20
//       seconds at most.
//   webHeader() -> the replay's header line (JSON).
//   webFrame(keyFlags, kickPower, aimX, aimY, actions, secondKeys) -> 1 after a host frame, 0 when the match
//       has ended (by its end rule or the host's time limit) and no frame was played, -1 with
//       webError() when no match runs. With the keyboard, keyFlags are the person's keys,
//       kickPower (0 to 1) the power of a kick that his KeyPass orders in this frame, (aimX, aimY)
//       an analog aim as a world direction ((0, 0): the keys'), actions bit 1 the sprint and bit 2
//       the press held; secondKeys the second person's keys (his aim bits and KeyPass, the kick).
//   webSecondPlayer() -> the player of team 1 the second person steers, -1 without him.
//   webDrillResult() -> 0 while a drill runs (or in a match), 1 done, 2 try again.
//   webStamina() -> the person's sprint stamina, 0 to 1.
//   webReceiver(keyFlags, aimX, aimY) -> the team-mate a pass of the person's would go to now,
//       -1 for none (his side does not hold the ball, or nobody free is aimed at).
//   webLastKick() -> what the host made of the person's last kick: 0 the library's, 1 a pass, 2 a
//       shot, 3 a charged kick into space.
//   webKickPower(seconds) -> the power of a kick key held that long (for the page's charge bar).
//   webTeamWithBall() -> the record's teamIdxWithBall after the last frame (the team in
//       possession, or of the last kick), -1 when no match runs.
//   webRestart() -> how the last frame stopped play, by the library's account (host/report.h's
//       restartOf), as JSON: {"kind": "goal", "throwIn", "corner", "offside" or "goalkeeper",
//       "team": the side whose ball it is next, -1 unknown}, or null when play went on.
//   webNames() -> the record's states, roles and key bits with their names (record/names.h), as
//       JSON: {"states": {value: name}, "roles": {...}, "keys": {...}}, values in decimal; the
//       page takes every value it acts on from there. Needs no match.
//   webFrameLine() -> the last frame as its replay line (JSON).
//   webObserve() -> the observation vector (float32, webObservationSize() of them) of team 0's
//       person's player after the last frame, as the Python package's environments build it
//       (host/agent_io.h); webObservationLayout() -> its fields, "name:offset:size,...", which a
//       policy file names. Both for a policy that steers the person's player (web/policy.js).
//   webAgentKeys(direction, kick) -> the person's keys for that action of a policy, as the
//       vector environment turns it into keys; webAgentKickPower(kick) -> its kick's power.
//   webFinish() -> ends the match, also one still being played (the person ended it), writes
//       report.json and returns the report as text, in a player's words, a form feed, then as
//       pitchcraft-sim prints it; nullptr with webError() when no match runs.
// Texts are NUL-terminated UTF-8 in the module's memory, valid until the next call.
// One match per instance, as pitchcraft-sim loads the library afresh for every match: the
// record, the random generator and the log start from their load state only in a new instance.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge/exports.h"
#include "bridge/matches.h"
#include "bridge/shared.h"
#include "bridge/worker.h"
#include "host/agent_io.h"
#include "host/carrier_kick.h"
#include "host/drills.h"
#include "host/driver.h"
#include "host/end_rules.h"
#include "host/in_process_engine.h"
#include "host/record_view.h"
#include "host/replay.h"
#include "host/report.h"
#include "host/second_person.h"

// The loader entry of this module (src/platform/loader_wasm.cpp).
extern "C" void pitchcraftUnload();

#define WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

constexpr int kFps = 30;
constexpr int kDrillSeconds = 20;

// The page's practice drills: the agents' scenarios they play (the press drill the 3 against 1
// turned round: the person defends), and their names in a player's words.
struct Drill {
  const char* scenario;
  bool turned;
  const char* words;
};
const Drill kDrills[] = {{nullptr, false, nullptr},
                         {"run_at_keeper", false, "shoot past the keeper"},
                         {"3_vs_1_with_keeper", false, "pass to the free man"},
                         {"3_vs_1_with_keeper", true, "press and win the ball"}};
enum DrillResult : int32_t { kDrillRunning = 0, kDrillDone = 1, kDrillTryAgain = 2 };

struct Session {
  pitchhost::MatchSetup setup;
  pitchhost::Json options;
  pitchhost::Json header;
  std::unique_ptr<pitchhost::MatchDriver> driver;
  std::unique_ptr<pitchhost::ReplayWriter> replay;
  std::unique_ptr<pitchhost::ReportBuilder> report;
  int64_t limitMs = 0;
  bool keyboard = false;  // the page's keys, not the scripted person's, go into the record
  bool ended = false;     // by the end rule or the host's limit
  bool finished = false;
  int32_t lastKick = 0;        // PersonKickKind of the person's last kick
  pitchhost::Restart restart;  // how the last frame stopped play
  // Two players: the player of team 1 the second person steers, and the pass record before the
  // step, to take back the engine's own kick for him.
  bool twoPlayers = false;
  int second = -1;
  pitchhost::CarrierBefore carrier;
  // A drill: its number, where its players are kept, when its clock started, and its result.
  int drill = 0;
  pitchhost::DrillStart drillStart;
  int64_t drillFrom = 0;
  int passTo = -1;  // the team-mate the person's last pass went to (the pass drill)
  int32_t drillResult = kDrillRunning;
};

std::unique_ptr<Session> session;
bool played = false;  // a match was started in this instance
std::string text;     // the last text handed to the page
std::string error;

int32_t fail(const std::string& why) {
  error = why;
  return -1;
}

// The second person's kick, between steps: the engine's pass for team 1 toward his aim (the way
// his player faces without one), when his player holds the ball in open play.
void secondPersonKick(Session& s, uint32_t keys) {
  pitchhost::MatchDriver& d = *s.driver;
  const pitchhost::RecordView rec = d.record();
  if (!(keys & pitchhost::kKeyPass) || rec.get(pitchhost::rec::state) != pitchhost::kStateHasBall) return;
  if (rec.get(pitchhost::rec::teamIdxWithBall) != 1 || rec.get(pitchhost::rec::playerIdxWithBall) != s.second) return;
  const pitchhost::PlayerBody& p = d.world().players[1][s.second];
  float tx = 0.0f, ty = 0.0f, ax = 0.0f, ay = 0.0f;
  if (pitchhost::secondPersonTarget(p, keys, tx, ty)) {
    ax = tx - p.x;
    ay = ty - p.y;
  } else {
    pitchhost::forwardOf(p.heading, ax, ay);
    ax *= 3.0f;
    ay *= 3.0f;
  }
  pitchhost::writeWorld(rec, d.world(), s.setup.playersPerTeam);
  matchPassBall(sharedMatch, 1, ax, ay);
}

void takeBackForSecond(void* context, const pitchhost::RecordView& rec) {
  const Session& s = *static_cast<const Session*>(context);
  if (s.second >= 0) pitchhost::takeBackCarrierKick(rec, s.carrier, 1, s.second);
}

// The drill's result after a frame: done by its own aim, else try again when its end rule ends it.
int32_t drillResultOf(Session& s, const pitchhost::FrameInfo& f, int32_t goalsBefore) {
  const int n = s.setup.playersPerTeam;
  if (s.drill == 1 && f.out.goals[0] > goalsBefore) return kDrillDone;
  if (s.drill == 3) {
    // Won by a field player of his side, in play (a goalkeeper's catch is not the press's).
    if (f.out.state == pitchhost::kStateHasBall && f.out.holderTeam(n) == 0 && f.out.playerIdxWithBall > 0) {
      return kDrillDone;
    }
  }
  if (s.drill == 2) {
    if (f.personKick && f.personKickKind == pitchhost::PersonKickKind::Pass) s.passTo = f.passReceiver;
    if (s.passTo > 0 && f.out.holderTeam(s.setup.playersPerTeam) == 0 && f.out.playerIdxWithBall == s.passTo) {
      return kDrillDone;
    }
  }
  const int64_t limit = static_cast<int64_t>(kDrillSeconds) * s.setup.fps;
  const int attackers = kDrills[s.drill].turned ? 1 : 0;
  return pitchhost::drillEnded(f.out, s.driver->framesPlayed() - s.drillFrom, limit, attackers) ? kDrillTryAgain
                                                                                                : kDrillRunning;
}

// The report in a player's words names the two people where it says "You" and "Computer" (its
// columns keep their width: "Player 2" is as long as "Computer", "     You" as "Player 1").
std::string namePlayers(const std::string& report) {
  std::string out;
  size_t from = 0;
  while (from < report.size()) {
    size_t end = report.find('\n', from);
    end = end == std::string::npos ? report.size() : end + 1;
    std::string line = report.substr(from, end - from);
    from = end;
    auto replaceAll = [&line](const std::string& a, const std::string& b) {
      for (size_t at = line.find(a); at != std::string::npos; at = line.find(a, at + b.size()))
        line.replace(at, a.size(), b);
    };
    replaceAll("Computer", "Player 2");
    replaceAll("     You ", "Player 1 ");
    replaceAll("  You  ", "  Player 1  ");
    replaceAll("Your own kicks", "Player 1's own kicks");
    replaceAll(", your own kick", ", player 1's own kick");
    out += line;
  }
  return "Player 1 (blue) against player 2 (red)\n" + out;
}

pitchhost::Json optionsJson(const pitchhost::MatchSetup& s, bool keyboard, double limitMinutes) {
  const std::string mode = std::to_string(s.controlMode);
  pitchhost::Json j;
  j["players"] = s.playersPerTeam;
  j["gameEndMode"] = s.gameEndMode;
  j["endRule"] = pitchhost::endRuleText(s.gameEndMode);
  j["controlMode"] = s.controlMode;
  j["teams"] = s.controlMode == 0 ? "computer against computer"
               : keyboard         ? "a person at the keyboard (control mode " + mode + ") in team 0 against computer"
                                  : "scripted person (control mode " + mode + ") in team 0 against computer";
  j["mode"] = "direct";
  j["seed"] = s.seed;
  j["fps"] = s.fps;
  j["formationOnly"] = false;
  j["hostLimitMinutes"] = limitMinutes;
  j["host"] = "play.html";
  j["pitch"] = {{"halfLength", s.pitch.halfLength}, {"halfWidth", s.pitch.halfWidth}};
  if (s.difficulty != pitchhost::Difficulty::None) j["difficulty"] = pitchhost::difficultyName(s.difficulty);
  if (!s.personSkills && keyboard && s.controlMode != 0) j["personSkills"] = false;
  return j;
}

}  // namespace

WEB_EXPORT(webStart)
int32_t webStart(int32_t players, int32_t controlMode, int32_t endMode, int32_t seed, float halfLength, float halfWidth,
                 int32_t keyboard, int32_t difficulty, int32_t options, int32_t drill) {
  if (played) return fail("this instance has played its match: instantiate the module again for another");
  if (players < 1 || players > 11) return fail("players per team must be 1 to 11");
  if (controlMode < 0 || controlMode > 4) return fail("the control mode must be 0 to 4");
  if (endMode < 0 || endMode > 5) return fail("the end rule must be 0 to 5");
  if (seed == 0) return fail("the seed must not be 0");
  if (difficulty < -1 || difficulty > 2) return fail("the difficulty must be -1 to 2");
  if (options < 0 || options > 3) return fail("the options must be 0 to 3");
  if (drill < 0 || drill > 3) return fail("the drill must be 0 to 3");
  const bool twoPlayers = (options & 1) != 0, skillsOff = (options & 2) != 0;
  if (twoPlayers && (keyboard == 0 || controlMode == 0)) return fail("two players need the keyboard and a person");
  if (twoPlayers && drill != 0) return fail("a drill is for one player");
  if (drill != 0 && (keyboard == 0 || controlMode == 0)) return fail("a drill needs the keyboard and a person");
  const pitchhost::Scenario* scenario = drill != 0 ? pitchhost::findScenario(kDrills[drill].scenario) : nullptr;
  if (scenario) {
    players = scenario->playersPerTeam;
    endMode = 6;  // the drill's own rule ends it
  }
  if (!(halfLength >= 4.0f && halfLength <= 500.0f && halfWidth >= 4.0f && halfWidth <= 500.0f))
    return fail("the pitch's half length and half width must be 4 to 500 metres");

  auto s = std::make_unique<Session>();
  s->setup.playersPerTeam = players;
  s->setup.controlMode = controlMode;
  s->setup.gameEndMode = endMode;
  s->setup.seed = seed;
  s->setup.fps = kFps;
  s->setup.pitch.halfLength = halfLength;
  s->setup.pitch.halfWidth = halfWidth;
  // As pitchcraft-sim gives up; a drill stops at its own time.
  const double limitMinutes = scenario ? kDrillSeconds / 60.0 + 0.1 : pitchhost::defaultHostLimitMinutes(endMode);
  s->limitMs = static_cast<int64_t>(limitMinutes * 60000.0);
  s->keyboard = keyboard != 0;
  // Nobody to give them to in a match to watch; a policy plays as it was trained, without them.
  s->setup.personSkills = s->keyboard && controlMode != 0 && !skillsOff;
  // Two people play each other at the library's pace.
  s->setup.difficulty = s->setup.personSkills && !twoPlayers ? static_cast<pitchhost::Difficulty>(difficulty)
                                                             : pitchhost::Difficulty::None;
  s->twoPlayers = twoPlayers;
  s->drill = scenario ? drill : 0;
  s->options = optionsJson(s->setup, keyboard != 0, limitMinutes);
  if (twoPlayers) {
    s->options["teams"] = "two people at the keyboard: player 1 (control mode " + std::to_string(controlMode) +
                          ") in team 0 against player 2, who steers a player of team 1";
    s->options["people"] = {"Player 1", "Player 2"};
  }
  if (scenario) s->options["drill"] = kDrills[drill].words;
  s->header = pitchhost::replayHeader(s->setup, s->options);
  std::FILE* probe = std::fopen("replay.jsonl", "wb");
  if (!probe) return fail("the module cannot write into its current directory");
  std::fclose(probe);

  played = true;
  s->replay = std::make_unique<pitchhost::ReplayWriter>("replay.jsonl", s->header);
  s->report = std::make_unique<pitchhost::ReportBuilder>(s->setup);
  s->driver = std::make_unique<pitchhost::MatchDriver>(inProcessEngine(), s->setup);
  s->driver->start();
  if (twoPlayers) s->driver->setAfterStep(&takeBackForSecond, s.get());
  if (scenario) {
    // As the agents' drill starts: its players placed, the parked kept off the pitch, the set-up
    // step, then the reset key gives the attacker the ball in open play.
    pitchhost::MatchDriver& d = *s->driver;
    const bool turned = kDrills[drill].turned;
    pitchhost::drillStart(*scenario, s->setup.pitch, static_cast<uint32_t>(seed), s->drillStart, turned);
    for (int t = 0; t < pitchhost::kTeams; ++t) {
      for (int i = 0; i < players; ++i) {
        if (s->drillStart.parked[t][i]) d.steer(t, i, s->drillStart.parkX[t][i], s->drillStart.parkY[t][i]);
      }
    }
    for (const pitchhost::PersonInput& input :
         {pitchhost::PersonInput{}, pitchhost::PersonInput{pitchhost::kKeyReset}}) {
      d.place(s->drillStart.world);
      if (input.keys != 0) d.record().set(pitchhost::rec::controlledActor, int32_t{pitchhost::kDrillAttacker});
      const pitchhost::FrameInfo& f = d.playFrame(input);
      s->report->onFrame(f);
      s->replay->frame(f, s->setup.playersPerTeam, s->setup.pitch.centerZ);
    }
    if (turned) {
      // The reset key gives team 0's man the ball; turned round, the ball is the attacker's of
      // team 1, as the same key would give it to him: open play, his side in possession.
      const pitchhost::RecordView rec = d.record();
      rec.set(pitchhost::rec::teamIdxWithBall, int32_t{1});
      rec.set(pitchhost::rec::playerIdxWithBall, int32_t{pitchhost::kDrillAttacker});
      rec.set(pitchhost::rec::ballControlled, int32_t{1});
      pitchhost::World w = d.world();
      w.ball = s->drillStart.world.ball;
      d.place(w);
    }
    s->drillFrom = d.framesPlayed();
  }
  session = std::move(s);
  return 0;
}

WEB_EXPORT(webHeader) const char* webHeader() {
  text = session ? session->header.dump() : "";
  return text.c_str();
}

WEB_EXPORT(webFrame)
int32_t webFrame(uint32_t keyFlags, float kickPower, float aimX, float aimY, int32_t actions, uint32_t secondKeys) {
  if (!session) return fail("no match is being played");
  Session& s = *session;
  if (s.ended) return 0;
  pitchhost::PersonInput person;
  person.keys = keyFlags;
  person.kickPower = kickPower;
  person.aimX = aimX;
  person.aimY = aimY;
  person.sprint = (actions & 1) != 0;
  person.press = (actions & 2) != 0;
  if (s.twoPlayers) {
    // His player runs where his keys say in open play; elsewhere the engine moves him.
    pitchhost::MatchDriver& d = *s.driver;
    d.releaseAll();
    const bool openPlay = d.record().get(pitchhost::rec::state) == pitchhost::kStateHasBall;
    if (openPlay && s.second >= 0) {
      float tx = 0.0f, ty = 0.0f;
      pitchhost::secondPersonTarget(d.world().players[1][s.second], secondKeys, tx, ty);
      d.steer(1, s.second, tx, ty);
      secondPersonKick(s, secondKeys);
    }
    s.carrier = pitchhost::carrierBefore(d.record());
  }
  const int32_t goalsBefore[2] = {s.driver->record().get(pitchhost::rec::goals0),
                                  s.driver->record().get(pitchhost::rec::goals1)};
  const pitchhost::FrameInfo& f = s.keyboard ? s.driver->playFrame(person) : s.driver->playFrame();
  if (f.personKick) s.lastKick = static_cast<int32_t>(f.personKickKind);
  s.restart = pitchhost::restartOf(f, goalsBefore, s.setup.pitch);
  if (s.twoPlayers)
    s.second = pitchhost::secondPersonPlayer(s.driver->world(), f.out, s.setup.playersPerTeam, s.second);
  s.report->onFrame(f);
  s.replay->frame(f, s.setup.playersPerTeam, s.setup.pitch.centerZ);
  s.finished = s.driver->finished();
  s.ended = s.finished || f.timer + f.dtMs > s.limitMs;
  if (s.drill != 0) {
    s.drillResult = drillResultOf(s, f, goalsBefore[0]);
    s.ended = s.ended || s.drillResult != kDrillRunning;
    if (s.ended && s.drillResult == kDrillRunning) s.drillResult = kDrillTryAgain;
  }
  return 1;
}

WEB_EXPORT(webSecondPlayer) int32_t webSecondPlayer() { return session && session->twoPlayers ? session->second : -1; }

WEB_EXPORT(webDrillResult) int32_t webDrillResult() { return session ? session->drillResult : 0; }

WEB_EXPORT(webKickPower) float webKickPower(float seconds) {
  return pitchhost::kickPowerOfHold(seconds, session ? session->setup.physics : pitchhost::PhysicsParams{});
}

WEB_EXPORT(webStamina) float webStamina() { return session ? session->driver->stamina().level : 1.0f; }

WEB_EXPORT(webLastKick) int32_t webLastKick() { return session ? session->lastKick : 0; }

WEB_EXPORT(webReceiver) int32_t webReceiver(uint32_t keyFlags, float aimX, float aimY) {
  if (!session || !session->keyboard) return -1;
  const Session& s = *session;
  const pitchhost::FrameInfo& f = s.driver->lastFrame();
  const int n = s.setup.playersPerTeam;
  const int me = f.out.controlledActor;
  if (f.out.holderTeam(n) != 0 || f.out.playerIdxWithBall != me) return -1;
  float dx = 0.0f, dy = 0.0f;
  if (!pitchhost::aimDirection(keyFlags, aimX, aimY, dx, dy)) return -1;
  return pitchhost::passReceiver(s.driver->world(), 0, me, n, dx, dy, s.setup.personKick);
}

WEB_EXPORT(webTeamWithBall) int32_t webTeamWithBall() {
  return session ? pitchhost::RecordView(getGameAdr()).get(pitchhost::rec::teamIdxWithBall) : -1;
}

WEB_EXPORT(webRestart) const char* webRestart() {
  pitchhost::Json j;  // null
  if (session && session->restart.kind != pitchhost::RestartKind::None)
    j = {{"kind", pitchhost::restartKindName(session->restart.kind)}, {"team", session->restart.team}};
  text = j.dump();
  return text.c_str();
}

WEB_EXPORT(webNames) const char* webNames() {
  const pitchhost::Json j = {{"states", pitchhost::valueNames(kMatchStateNames)},
                             {"roles", pitchhost::valueNames(kRoleNames)},
                             {"keys", pitchhost::valueNames(kKeyBitNames)}};
  text = j.dump();
  return text.c_str();
}

WEB_EXPORT(webFrameLine) const char* webFrameLine() {
  text = session ? session->replay->lastLine() : "";
  return text.c_str();
}

WEB_EXPORT(webObservationSize) int32_t webObservationSize() { return pitchhost::observationSize(); }

WEB_EXPORT(webObservationLayout) const char* webObservationLayout() {
  text.clear();
  for (const pitchhost::ObservationField& f : pitchhost::observationFields()) {
    if (!text.empty()) text += ",";
    text += std::string(f.name) + ":" + std::to_string(f.offset) + ":" + std::to_string(f.size);
  }
  return text.c_str();
}

WEB_EXPORT(webObserve) const float* webObserve() {
  static std::vector<float> obs(static_cast<size_t>(pitchhost::observationSize()));
  if (!session) {
    fail("no match is being played");
    return nullptr;
  }
  const Session& s = *session;
  const pitchhost::MatchDriver& d = *s.driver;
  const pitchhost::RecordView rec = d.record();
  const pitchhost::ObservedMatch m{
      &d.world(),     rec,
      &s.setup.pitch, s.setup.playersPerTeam,
      nullptr,        pitchhost::matchClockShare(d.framesPlayed(), s.setup.fps, s.setup.gameEndMode)};
  pitchhost::observeAgent(m, 0, rec.get(pitchhost::rec::controlledActor), obs.data());
  return obs.data();
}

WEB_EXPORT(webAgentKeys) uint32_t webAgentKeys(int32_t direction, int32_t kick) {
  if (!session) return 0;
  const pitchhost::MatchDriver& d = *session->driver;
  const int32_t me = d.record().get(pitchhost::rec::controlledActor);
  const bool steered = me >= 0 && me < session->setup.playersPerTeam;
  const float heading = steered ? d.world().players[0][me].heading : 0.0f;
  uint32_t keys = pitchhost::personKeys(direction, kick, heading);
  // Without a player to face for, a kick without a direction is the bare kick key.
  if (!steered && kick > 0 && (direction <= 0 || direction >= pitchhost::kDirections)) keys = pitchhost::kKeyPass;
  return keys;
}

WEB_EXPORT(webAgentKickPower) float webAgentKickPower(int32_t kick) { return pitchhost::personKickPower(kick); }

WEB_EXPORT(webFinish) const char* webFinish() {
  if (!session) {
    fail("no match is being played");
    return nullptr;
  }
  std::unique_ptr<Session> s = std::move(session);
  std::string reason;
  const std::string where = pitchhost::stateLabel(s->driver->lastFrame().out.state);
  if (s->drill != 0) {
    reason = std::string("the drill ") + kDrills[s->drill].scenario +
             (kDrills[s->drill].turned ? " turned round" : "") +
             (s->drillResult == kDrillDone ? ": done" : ": try again");
  } else if (s->finished) {
    reason = "the end rule: " + pitchhost::endRuleText(s->setup.gameEndMode);
  } else if (s->ended) {
    reason =
        "the host's limit of " + std::to_string(s->limitMs / 60000) + " minutes of match time was reached in " + where;
  } else {
    reason = "the person ended the match in " + where;
  }
  s->driver->stop();
  s->replay->close();
  pitchcraftUnload();  // the library's unload entry goes into the log, as when pitchcraft-sim unloads it
  s->report->finish(s->finished, reason);
  s->report->setLog(pitchhost::summarizeLog("Pitchcraft.log"));
  const pitchhost::Json files = {{"replay", "replay.jsonl"}, {"log", "Pitchcraft.log"}, {"report", "report.json"}};
  const pitchhost::Json result = s->report->json(s->options, files);
  const std::string json = result.dump(2) + "\n";
  std::FILE* out = std::fopen("report.json", "wb");
  if (out) {
    std::fwrite(json.data(), 1, json.size(), out);
    std::fclose(out);
  }
  std::string words = pitchhost::playerReportText(result);
  if (s->twoPlayers) words = namePlayers(words);
  if (s->drill != 0) {
    // The drill's start gives the attacker the ball by the reset key: no practice match's help.
    const size_t at = words.find("  Practice: the ball was given");
    if (at != std::string::npos) words.erase(at, words.find('\n', at) + 1 - at);
    words = std::string("Drill, ") + kDrills[s->drill].words + ": " +
            (s->drillResult == kDrillDone ? "done" : "try again") + "\n" + words;
  }
  text = words + "\f" + pitchhost::reportText(result);
  return text.c_str();
}

WEB_EXPORT(webError) const char* webError() { return error.c_str(); }
