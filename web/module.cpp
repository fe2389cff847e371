// The WebAssembly module's entry for play.html (and for node): one match of the simulated host
// (host/) against the library's own exports, in-process, with the keys of a person at the page's
// keyboard. The match writes what pitchcraft-sim writes, into the module's current directory:
// Pitchcraft.log, replay.jsonl (the same lines) and report.json (the same figures).
//
// The page's C ABI, in the order of a match:
//   webStart(players, controlMode, endMode, seed, halfLength, halfWidth, keyboard, difficulty) -> 0,
//       or -1 with the reason in webError(). keyboard 1: the page's keys are the person's, with the
//       page's skills (host/person.h: the aimed shot and pass, sprint, press, his kick-off); 0:
//       the host's scripted person plays, as in pitchcraft-sim (for the tests). difficulty 0 easy,
//       1 normal, 2 hard: the computer's handicap; -1 none, the library's match as it is.
//   webHeader() -> the replay's header line (JSON).
//   webFrame(keyFlags, kickPower, aimX, aimY, actions) -> 1 after a host frame, 0 when the match
//       has ended (by its end rule or the host's time limit) and no frame was played, -1 with
//       webError() when no match runs. With the keyboard, keyFlags are the person's keys,
//       kickPower (0 to 1) the power of a kick that his KeyPass orders in this frame, (aimX, aimY)
//       an analog aim as a world direction ((0, 0): the keys'), actions bit 1 the sprint and bit 2
//       the press held.
//   webStamina() -> the person's sprint stamina, 0 to 1.
//   webReceiver(keyFlags, aimX, aimY) -> the team-mate a pass of the person's would go to now,
//       -1 for none (his side does not hold the ball, or nobody free is aimed at).
//   webLastKick() -> what the host made of the person's last kick: 0 the library's, 1 a pass, 2 a
//       shot, 3 a charged kick into space.
//   webKickPower(seconds) -> the power of a kick key held that long (for the page's charge bar).
//   webTeamWithBall() -> the record's teamIdxWithBall after the last frame (the team in
//       possession, or of the last kick; the page tells whose restart it is by it), -1 when no
//       match runs.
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
#include "bridge/worker.h"
#include "host/agent_io.h"
#include "host/driver.h"
#include "host/end_rules.h"
#include "host/in_process_engine.h"
#include "host/record_view.h"
#include "host/replay.h"
#include "host/report.h"

// The loader entry of this module (src/platform/loader_wasm.cpp).
extern "C" void pitchcraftUnload();

#define WEB_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

constexpr int kFps = 30;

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
  int32_t lastKick = 0;  // PersonKickKind of the person's last kick
};

std::unique_ptr<Session> session;
bool played = false;  // a match was started in this instance
std::string text;     // the last text handed to the page
std::string error;

int32_t fail(const std::string& why) {
  error = why;
  return -1;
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
  return j;
}

}  // namespace

WEB_EXPORT(webStart)
int32_t webStart(int32_t players, int32_t controlMode, int32_t endMode, int32_t seed, float halfLength, float halfWidth,
                 int32_t keyboard, int32_t difficulty) {
  if (played) return fail("this instance has played its match: instantiate the module again for another");
  if (players < 1 || players > 11) return fail("players per team must be 1 to 11");
  if (controlMode < 0 || controlMode > 4) return fail("the control mode must be 0 to 4");
  if (endMode < 0 || endMode > 5) return fail("the end rule must be 0 to 5");
  if (seed == 0) return fail("the seed must not be 0");
  if (difficulty < -1 || difficulty > 2) return fail("the difficulty must be -1 to 2");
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
  const double limitMinutes = pitchhost::defaultHostLimitMinutes(endMode);  // as pitchcraft-sim gives up
  s->limitMs = static_cast<int64_t>(limitMinutes * 60000.0);
  s->keyboard = keyboard != 0;
  s->setup.personSkills = s->keyboard && controlMode != 0;  // nobody to give them to in a match to watch
  s->setup.difficulty =
      s->setup.personSkills ? static_cast<pitchhost::Difficulty>(difficulty) : pitchhost::Difficulty::None;
  s->options = optionsJson(s->setup, keyboard != 0, limitMinutes);
  s->header = pitchhost::replayHeader(s->setup, s->options);
  std::FILE* probe = std::fopen("replay.jsonl", "wb");
  if (!probe) return fail("the module cannot write into its current directory");
  std::fclose(probe);

  played = true;
  s->replay = std::make_unique<pitchhost::ReplayWriter>("replay.jsonl", s->header);
  s->report = std::make_unique<pitchhost::ReportBuilder>(s->setup);
  s->driver = std::make_unique<pitchhost::MatchDriver>(inProcessEngine(), s->setup);
  s->driver->start();
  session = std::move(s);
  return 0;
}

WEB_EXPORT(webHeader) const char* webHeader() {
  text = session ? session->header.dump() : "";
  return text.c_str();
}

WEB_EXPORT(webFrame) int32_t webFrame(uint32_t keyFlags, float kickPower, float aimX, float aimY, int32_t actions) {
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
  const pitchhost::FrameInfo& f = s.keyboard ? s.driver->playFrame(person) : s.driver->playFrame();
  if (f.personKick) s.lastKick = static_cast<int32_t>(f.personKickKind);
  s.report->onFrame(f);
  s.replay->frame(f, s.setup.playersPerTeam, s.setup.pitch.centerZ);
  s.finished = s.driver->finished();
  s.ended = s.finished || f.timer + f.dtMs > s.limitMs;
  return 1;
}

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
  if (s->finished) {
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
  text = pitchhost::playerReportText(result) + "\f" + pitchhost::reportText(result);
  return text.c_str();
}

WEB_EXPORT(webError) const char* webError() { return error.c_str(); }
