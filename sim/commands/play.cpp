#include "sim/commands/play.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "host/replay.h"
#include "sim/library/library.h"
#include "sim/os/os.h"
#include "sim/output/complete_run.h"
#include "sim/output/run_folder.h"

namespace fs = std::filesystem;

namespace sim {

using pitchhost::clockText;
using pitchhost::endRuleText;
using pitchhost::Json;
using pitchhost::replayHeader;
using pitchhost::ReplayWriter;
using pitchhost::ReportBuilder;
using pitchhost::reportText;
using pitchhost::stateLabel;
using pitchhost::summarizeLog;

namespace {

// The empty file that play made for its recording, removed again when the run fails before
// the library was asked to record into it.
class NewRecording {
public:
  explicit NewRecording(fs::path file) : file_(std::move(file)) {}
  ~NewRecording() {
    std::error_code ignored;
    if (!handedOn_) fs::remove(file_, ignored);
  }
  NewRecording(const NewRecording&) = delete;
  NewRecording& operator=(const NewRecording&) = delete;
  void handedOn() { handedOn_ = true; }

private:
  fs::path file_;
  bool handedOn_ = false;
};

// Draws from 1 up, never 0, because a seed of 0 in the options means "choose one"; a reported seed
// can therefore be given back with its own meaning.
int32_t freshSeed() {
  std::random_device device;
  std::uniform_int_distribution<int32_t> pick(1, INT32_MAX);
  return pick(device);
}

// A match stopped by a stop request: what it has written so far stays in its working folder,
// with a note that says so, as a stopped batch keeps its finished matches. Returns the status.
int keepStoppedMatch(RunFolder& folder, const pitchhost::FrameInfo* last, bool replay, const fs::path& recording,
                     bool recorded, std::ostream& err) {
  const std::string why = os::stopRequest().value_or("a stop request");
  std::string when = "before its first step";
  if (last) {
    when = "at " + clockText(last->timer + last->dtMs) + " of match time, after " + std::to_string(last->frame + 1) +
           (last->frame == 0 ? " frame" : " frames");
  }
  std::string kept = replay ? "its log (Pitchcraft.log) and its replay (replay.jsonl)" : "its log (Pitchcraft.log)";
  std::string recordingNote;
  if (!recording.empty()) {
    recordingNote = recorded ? "; the recording " + pathText(recording) + " holds every step played"
                             : "; the recording " + pathText(recording) + " is incomplete: a write failed";
  }
  folder.keepOnFailure();
  {
    std::ofstream note(folder.work() / "stopped.txt", std::ios::binary);
    note << "This match was stopped by " << why << " " << when << ". The folder holds " << kept
         << " up to then; it has no report.";
    if (replay) note << " A replay.html of another match plays replay.jsonl (O, or drop the file on it).";
    note << "\n";
  }
  err << "pitchcraft-sim: stopped by " << why << " " << when << ": the match so far, " << kept << ", is kept in "
      << pathText(folder.work()) << ", marked by stopped.txt" << recordingNote << "\n";
  return os::stopExitStatus();
}

}  // namespace

// The path is made absolute here because runPlay later changes the current directory: a relative
// path would then be looked up inside the run's folder.
std::string libraryToLoad(const std::string& option) {
  std::string library = option.empty() ? defaultLibraryPath() : option;
  library = pathText(fs::absolute(pathFromText(library)).lexically_normal());
  checkLibraryFile(library);
  return library;
}

// Copies only what the options can set; goal size, pitch centre and physics keep the defaults of
// MatchSetup. The seed is taken as it stands, so a 0 must be replaced before this call.
pitchhost::MatchSetup matchSetupFor(const PlayOptions& o) {
  pitchhost::MatchSetup s;
  s.playersPerTeam = o.players;
  s.controlMode = o.controlMode;
  s.gameEndMode = o.endMode;
  s.formationOnly = o.formationOnly;
  s.fps = o.fps;
  s.seed = o.seed;
  s.mode = o.mode;
  s.pitch.halfLength = o.halfLength;
  s.pitch.halfWidth = o.halfWidth;
  return s;
}

// Pitch and physics are read from the set-up, not the options, so values a caller changed there,
// as a re-run does with the recorded goal size, are the ones shown.
Json optionsJson(const PlayOptions& o, const pitchhost::MatchSetup& setup) {
  Json j;
  j["players"] = o.players;
  j["gameEndMode"] = o.endMode;
  j["endRule"] = endRuleText(o.endMode);
  j["controlMode"] = o.controlMode;
  j["teams"] = o.controlMode == 0
                   ? "computer against computer"
                   : "scripted person (control mode " + std::to_string(o.controlMode) + ") in team 0 against computer";
  j["mode"] = o.mode == pitchhost::DriveMode::Direct ? "direct" : "worker";
  j["seed"] = o.seed;
  j["fps"] = o.fps;
  j["formationOnly"] = o.formationOnly;
  // The limit in force, not the raw option, whose 0 stands for the end rule's default.
  j["hostLimitMinutes"] = hostLimitMinutes(o);
  const pitchhost::Pitch& p = setup.pitch;
  j["pitch"] = {{"halfLength", p.halfLength},
                {"halfWidth", p.halfWidth},
                {"goalWidth", p.goalWidth},
                {"goalHeight", p.goalHeight},
                {"goalDepth", p.goalDepth}};
  const pitchhost::PhysicsParams& k = setup.physics;
  j["physics"] = {{"runSpeed", k.runSpeed},   {"acceleration", k.acceleration},
                  {"ballDrag", k.ballDrag},   {"rollingFriction", k.rollingFriction},
                  {"gravity", k.gravity},     {"bounce", k.bounce},
                  {"kickScale", k.kickScale}, {"boardMargin", k.boardMargin}};
  return j;
}

int runPlay(PlayOptions o, std::ostream& out, std::ostream& err) {
  std::unique_ptr<RunFolder> folder;
  bool matchStarted = false;
  // A stop request ends the match between two frames, in order: the worker ended, the recording
  // closed, the library unloaded. Ended at once, the process would leave its folder and recording
  // unfinished without a word (and on Windows, ended from the console's thread in the middle of a
  // step, it may never end).
  os::catchStopRequests();
  try {
    // Before any folder is made: a library that cannot be loaded is an error on its own.
    const std::string library = libraryToLoad(o.library);
    fs::path recording;
    std::string recordingText;  // as the library reads it
    std::optional<NewRecording> newRecording;
    if (!o.record.empty()) {
      // The library resolves a relative path in the run's folder, where it runs.
      recording = fs::absolute(pathFromText(o.record)).lexically_normal();
      std::optional<std::string> text = os::libraryPathText(recording);
      if (!text) {
        throw RunError("the recording's path " + pathText(recording) +
                       " has letters that the library cannot take in this system's code page");
      }
      recordingText = *text;
      // Taken here, in one step with the check that it is new: two runs given one path cannot
      // both record into it, and a recording is never overwritten.
      bool exists = false;
      std::string why;
      if (!os::createNewFile(recording, exists, why)) {
        if (exists) {
          throw RunError("the recording " + pathText(recording) + " exists already; a recording is never overwritten");
        }
        throw RunError("cannot create the recording " + pathText(recording) + ": " + why);
      }
      newRecording.emplace(recording);
    }
    if (o.seed == 0) o.seed = freshSeed();
    fs::path target = o.out.empty() ? newRunPath("runs", "match-seed" + std::to_string(o.seed)) : pathFromText(o.out);
    folder = openRunFolder(target, err);
    bool stopped = false;

    pitchhost::MatchSetup setup = matchSetupFor(o);
    const Json options = optionsJson(o, setup);
    ReportBuilder report(setup);
    bool finished = false, recorded = true;
    std::string endReason;
    {
      DirectoryScope inFolder(folder->work());
      auto lib = std::make_unique<Library>(library);
      pitchhost::EngineApi api = lib->exports(o.mode);
      if (!recording.empty() && !api.pitchcraftRecordInputs) {
        throw RunError("the library " + library + " does not export pitchcraftRecordInputs, which --record needs");
      }

      std::unique_ptr<ReplayWriter> replay;
      if (o.replay) replay = std::make_unique<ReplayWriter>("replay.jsonl", replayHeader(setup, options));

      if (os::stopRequest()) {
        err << "pitchcraft-sim: stopped by " << *os::stopRequest() << " before the match began: nothing is left\n";
        return os::stopExitStatus();  // the folder goes with its scope
      }
      pitchhost::MatchDriver driver(api, setup);
      matchStarted = true;
      folder->keepOnFailure();  // from here on its log tells what went wrong
      try {
        // Before the seed and the set-up, as a game script records: one call before the match.
        if (!recording.empty()) {
          newRecording->handedOn();  // the library's from here, whatever it answers
          const int32_t result = api.pitchcraftRecordInputs(api.context, recordingText.c_str());
          if (result == 1) {
            throw RunError("the library could not open " + pathText(recording) +
                           " to record into it: another recording may be writing it (its log says why)");
          }
          if (result != 0) {
            throw RunError("the library could not record into " + pathText(recording) + " (its log says why)");
          }
        }
        driver.start();
        const int64_t limitMs = static_cast<int64_t>(std::llround(hostLimitMinutes(o) * 60000.0));
        while (!driver.finished()) {
          if (os::stopRequest()) {
            stopped = true;
            break;
          }
          const pitchhost::FrameInfo& f = driver.playFrame();
          report.onFrame(f);
          if (replay) replay->frame(f, setup.playersPerTeam, setup.pitch.centerZ);
          if (!driver.finished() && f.timer + f.dtMs > limitMs) break;
        }
      } catch (...) {
        // A worker that may still run keeps the library's code in use.
        if (o.mode == pitchhost::DriveMode::Worker) lib->keepLoaded();
        throw;
      }
      finished = driver.finished();
      if (finished) {
        endReason = "the end rule: " + endRuleText(o.endMode);
      } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", hostLimitMinutes(o));
        endReason = std::string("the host's limit of ") + buf + " minutes of match time was reached in " +
                    stateLabel(driver.lastFrame().out.state);
      }
      int32_t ended = driver.stop();
      if (o.mode == pitchhost::DriveMode::Worker && ended != 0) {
        lib->keepLoaded();
        throw RunError("pitchcraftEndThread returned " + std::to_string(ended));
      }
      // And one after it, which says whether every step could be written.
      recorded = recording.empty() || api.pitchcraftRecordInputs(api.context, nullptr) == 0;
      if (replay) replay->close();
      lib.reset();  // the library's unload entry goes into the log too
      if (stopped) {
        const int64_t frames = driver.framesPlayed();
        return keepStoppedMatch(*folder, frames > 0 ? &driver.lastFrame() : nullptr, o.replay, recording, recorded,
                                err);
      }
    }
    report.finish(finished, endReason);
    report.setLog(summarizeLog(folder->work() / "Pitchcraft.log"));
    Json result = completeRun(*folder, report, options, library, o.replay);
    if (!o.quiet) out << reportText(result) << std::flush;
    if (result.contains("notes")) {
      for (const Json& note : result["notes"]) err << "pitchcraft-sim: note: " << note.get<std::string>() << "\n";
    }
    if (!recorded) {
      err << "pitchcraft-sim: error: the recording " << pathText(recording)
          << " is incomplete: a write failed (the run's log says which steps it holds)\n";
      return 1;
    }
    if (os::stopRequest()) {
      // Too late to stop anything: the run was being completed.
      err << "pitchcraft-sim: stopped by " << *os::stopRequest() << " as the match ended: the run is complete in "
          << pathText(folder->finalPath()) << "\n";
      return os::stopExitStatus();
    }
    return 0;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    if (folder && matchStarted)
      err << "pitchcraft-sim: the unfinished run is left in " << pathText(folder->work()) << "\n";
    return 1;
  }
}

}  // namespace sim
