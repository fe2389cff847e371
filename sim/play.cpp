/*
 * Plays one match from options to a finished run folder. The options become a match setup and a
 * JSON record of it; then a driver steps the library frame by frame, and each frame goes to the
 * report builder and, if asked for, to the replay. Files are written into the working folder,
 * which takes its final name once the report is on disk. Errors derived from std::exception end in
 * one place, as a message and exit code 1.
 */
#include "play.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "library.h"
#include "os.h"
#include "replay.h"
#include "run_folder.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// Restores the current directory when the run ends, however it ends.
class DirectoryScope {
public:
  explicit DirectoryScope(const fs::path& into) : previous_(fs::current_path()) { fs::current_path(into); }
  ~DirectoryScope() {
    std::error_code ec;
    // The overload with an error code does not throw: an exception from here while another unwinds
    // would end the process.
    fs::current_path(previous_, ec);
  }

private:
  fs::path previous_;
};

// The range starts at 1 because runPlay reads seed 0 as a request to draw one.
int32_t freshSeed() {
  std::random_device device;
  std::uniform_int_distribution<int32_t> pick(1, INT32_MAX);
  return pick(device);
}

}  // namespace

// Fields not set here, such as the goal's size and the physics, keep what MatchSetup gives them;
// optionsJson reads those back from the setup.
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

// Call it after the seed is drawn, or the record would say 0 and the match could not be repeated
// from it.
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
  try {
    std::string library = o.library.empty() ? defaultLibraryPath() : o.library;
    // Made absolute while the caller's directory is still current: inside DirectoryScope a
    // relative path would be looked up in the working folder.
    library = pathText(fs::absolute(pathFromText(library)).lexically_normal());
    // Before any folder is made: a library that cannot be loaded is an error on its own.
    checkLibraryFile(library);
    // Drawn before the folder is named and the setup is built, so that both carry the same seed: 7
    // gives "runs/match-seed7-" and the time.
    if (o.seed == 0) o.seed = freshSeed();
    fs::path target = o.out.empty() ? newRunPath("runs", "match-seed" + std::to_string(o.seed)) : pathFromText(o.out);
    folder = std::make_unique<RunFolder>(target);
    const fs::path finalDir = folder->finalPath();

    pitchhost::MatchSetup setup = matchSetupFor(o);
    const Json options = optionsJson(o, setup);
    ReportBuilder report(setup);
    bool finished = false;
    std::string endReason;
    {
      DirectoryScope inFolder(folder->work());
      auto lib = std::make_unique<Library>(library);
      pitchhost::EngineApi api = lib->exports(o.mode);

      std::unique_ptr<ReplayWriter> replay;
      if (o.replay) replay = std::make_unique<ReplayWriter>("replay.jsonl", replayHeader(setup, options));

      pitchhost::MatchDriver driver(api, setup);
      matchStarted = true;
      folder->keepOnFailure();  // from here on its log tells what went wrong
      try {
        driver.start();
        const int64_t limitMs = static_cast<int64_t>(std::llround(hostLimitMinutes(o) * 60000.0));
        while (!driver.finished()) {
          const pitchhost::FrameInfo& f = driver.playFrame();
          report.onFrame(f);
          if (replay) replay->frame(f, setup.playersPerTeam, setup.pitch.centerZ);
          // Stops when another step of the same length would pass the limit. With a limit of 60000
          // and steps of 20 ms, timer 59980 goes on and 60000 stops. A match that ends on that
          // very frame counts as finished.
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
        // %g drops trailing zeros: 90.0 reads "90", where std::to_string would give "90.000000".
        std::snprintf(buf, sizeof buf, "%g", hostLimitMinutes(o));
        endReason = std::string("the host's limit of ") + buf + " minutes of match time was reached in " +
                    stateLabel(driver.lastFrame().out.state);
      }
      int32_t ended = driver.stop();
      if (o.mode == pitchhost::DriveMode::Worker && ended != 0) {
        lib->keepLoaded();
        throw RunError("pitchcraftEndThread returned " + std::to_string(ended));
      }
      // Closed before writeViewerPage reads the file and before commit renames the folder around
      // it.
      if (replay) replay->close();
      lib.reset();  // the library's unload entry goes into the log too
    }
    report.finish(finished, endReason);
    report.setLog(summarizeLog(folder->work() / "Pitchcraft.log"));

    Json files;
    files["folder"] = pathText(finalDir);
    files["library"] = library;
    files["report"] = pathText(finalDir / "report.json");
    files["log"] = pathText(finalDir / "Pitchcraft.log");
    if (o.replay) {
      files["replay"] = pathText(finalDir / "replay.jsonl");
      files["viewer"] = pathText(finalDir / "replay.html");
      writeViewerPage(folder->work() / "replay.jsonl", folder->work() / "replay.html");
    }
    Json result = report.json(options, files);
    {
      // The inner block closes the stream before commit, since Windows renames no folder with a
      // file open in it.
      std::ofstream json(folder->work() / "report.json", std::ios::binary);
      json << result.dump(2) << "\n";
      json.flush();
      if (!json) throw RunError("cannot write " + pathText(folder->work() / "report.json"));
    }
    folder->commit();
    if (!o.quiet) out << reportText(result) << std::flush;
    return 0;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    // Before the match starts the folder is not marked to be kept, and its destructor removes it,
    // so there is nothing to point to.
    if (folder && matchStarted)
      err << "pitchcraft-sim: the unfinished run is left in " << pathText(folder->work()) << "\n";
    return 1;
  }
}

}  // namespace sim
