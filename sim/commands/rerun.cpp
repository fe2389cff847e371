#include "sim/commands/rerun.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "host/recording.h"
#include "host/replay_page.h"
#include "host/report.h"
#include "host/rerun.h"
#include "sim/commands/frame_feed.h"
#include "sim/commands/play.h"
#include "sim/commands/rerun_verdict.h"
#include "sim/commands/step_progress.h"
#include "sim/library/library.h"
#include "sim/os/os.h"
#include "sim/output/complete_run.h"
#include "sim/output/run_folder.h"
#include "sim/run/child_watcher.h"
#include "sim/run/scratch_folder.h"

namespace fs = std::filesystem;

namespace sim {

using pitchhost::endRuleText;
using pitchhost::Json;
using pitchhost::reportText;
using pitchhost::summarizeLog;
using pitchhost::writeViewerPage;

namespace {

using recording::Words;

RerunOutcome rerunSteps(pitchhost::RecordingReader& reader, const pitchhost::EngineApi& api, FrameFeed& feed,
                        StepProgressFile* progress) {
  using Source = pitchhost::RecordingReader::Source;
  RerunOutcome o;
  pitchhost::startRerun(api, reader.header());
  const void* record = api.getGameAdr(api.context);
  recording::Step step;
  Words previous, before, after;
  for (;;) {
    std::memcpy(previous, reader.previous(), sizeof previous);
    if (!reader.next(step)) break;
    pitchhost::writeRecordedInputs(api, step, reader.source(), previous, before);
    o.lastTimer = recordWord(before, pitchhost::rec::timer.offset);
    o.lastState = recordWord(before, pitchhost::rec::state.offset);
    if (progress) progress->at('S', reader.stepsRead());
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t code = api.pitchcraftUpdate(api.context);
    const int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    std::memcpy(after, record, sizeof after);
    if (reader.source() == Source::Begun) {
      o.begunStepRan = true;  // the recording knows nothing of its outcome
    } else if (std::vector<std::string> lines = pitchhost::stepDifferences(step, after, code);
               !lines.empty() && o.departures++ == 0) {
      o.firstDeparture = reader.stepsRead();
      o.differences = std::move(lines);
      o.departureTimer = o.lastTimer;
      o.departureState = o.lastState;
    }
    feed.step(before, after, step.onWorker, code, ns, step.seeded ? step.seed : 0);
  }
  if (progress) progress->at('U', reader.stepsRead());
  feed.finish();
  return o;
}

// The run's report, finished as the recording ends.
void finishReport(FrameFeed& feed, const pitchhost::RecordingReader& reader) {
  const bool finished = recordWord(reader.previous(), pitchhost::rec::state.offset) == pitchhost::kStateFinished;
  feed.report().finish(finished, finished ? "the end rule: " + endRuleText(feed.setup().gameEndMode)
                                          : "the recording: " + reader.endText());
}

// The re-run itself: in this process, or in the child that a watching rerun started.
int rerunHere(const RerunOptions& o, std::ostream& out, std::ostream& err) {
  std::unique_ptr<RunFolder> folder;
  bool started = false;
  try {
    std::optional<StepProgressFile> progress;
    if (!o.progress.empty()) progress.emplace(o.progress);
    std::optional<pitchhost::RecordingReader> reader;
    try {
      reader.emplace(pathFromText(o.recording));
    } catch (const pitchhost::RecordingError& e) {
      err << "pitchcraft-sim: error: " << e.what() << "\n";
      return kRerunDamaged;
    }
    const std::string library = libraryToLoad(o.library);
    const fs::path target =
        o.out.empty() ? newRunPath("runs", "rerun-" + pathText(pathFromText(o.recording).stem())) : pathFromText(o.out);
    // The folder is named to the watcher at once, so that a stop that comes now finds it.
    folder = std::make_unique<RunFolder>(target);
    for (int i = 0; !o.holdNaming.empty() && !fs::exists(pathFromText(o.holdNaming)) && i < 3000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (progress) progress->folder(folder->work());
    noteUnfinishedRunsBeside(*folder, err);

    FrameFeed feed(pathText(fs::absolute(pathFromText(o.recording)).lexically_normal()), reader->header());
    feed.replaySpan(o.replayFromMs, o.replayToMs);
    RerunOutcome outcome;
    {
      DirectoryScope inFolder(folder->work());
      auto lib = std::make_unique<Library>(library);
      pitchhost::EngineApi api = lib->exports(pitchhost::DriveMode::Direct);
      if (!api.pitchcraftSetRandomState) {
        throw RunError("the library " + library + " does not export pitchcraftSetRandomState, which a re-run needs");
      }
      if (!api.getGameAdr(api.context)) throw RunError("getGameAdr returned no address");
      started = true;
      folder->keepOnFailure();
      outcome = rerunSteps(*reader, api, feed, progress ? &*progress : nullptr);
      lib.reset();  // the library's unload entry goes into the log too
    }

    out << recordingLine(o.recording, reader->header()) << "\n";
    const int status = summarize(o.recording, *reader, outcome, out, err);
    finishReport(feed, *reader);
    feed.report().setLog(summarizeLog(folder->work() / "Pitchcraft.log"));
    Json result = completeRun(*folder, feed.report(), feed.options(), library, true);
    out << "Folder: " << result["files"]["folder"].get<std::string>() << "\n"
        << "Replay: " << result["files"]["viewer"].get<std::string>() << "\n";
    // About the replay, not the recording: the status stays the re-run's verdict.
    if (result.contains("notes")) {
      for (const Json& note : result["notes"]) {
        out << "Note: " << note.get<std::string>() << "\n";
        if (note.get<std::string>().find("more than a browser loads") != std::string::npos)
          out << "Note: rerun --replay-minutes FROM-TO writes only that span of the match into the replay\n";
      }
    }
    return status;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    if (folder && started) err << "pitchcraft-sim: the unfinished run is left in " << pathText(folder->work()) << "\n";
    return kRerunFailed;
  }
}

// The files of the watched child, in a scratch folder of its own.
constexpr const char* kProgressFile = "progress";
constexpr const char* kOutFile = "out.txt";
constexpr const char* kErrFile = "err.txt";

// The child's word on where it is (complete once it can write no more).
StepProgress progressOf(const fs::path& progressFile) { return readStepProgress(childFileText(progressFile)); }

// A stop request came while the child ran: it is ended, and the run it had begun removed, as a
// stopped batch removes its unfinished matches. Tests only (--hold-naming-until): the child,
// held before it names its run's folder, is let go first and names it, so that only a read of
// the progress after the end finds it.
int stopRerun(const RerunOptions& o, ChildWatcher& children, const fs::path& progressFile, std::ostream& err) {
  if (!o.holdNaming.empty()) {
    std::ofstream{pathFromText(o.holdNaming)}.put('\n');
    for (int i = 0; progressOf(progressFile).workFolder.empty() && i < 3000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  children.stopAll();
  std::string removed;
  const std::string work = progressOf(progressFile).workFolder;
  std::error_code ec;
  if (!work.empty() && fs::is_directory(pathFromText(work), ec)) {
    removeTree(pathFromText(work));
    removed = " and its unfinished folder removed";
  }
  err << "pitchcraft-sim: stopped by " << stopRequestName() << ": the re-run was ended" << removed
      << " before it finished\n";
  return os::stopExitStatus();
}

// The re-run in a child process, watched: what it prints is printed here; a crash of the
// library is named by its step.
int watchRerun(const RerunOptions& o, std::ostream& out, std::ostream& err) {
  try {
    // A file that is no recording, or one without a step, is refused before any process starts.
    try {
      pitchhost::RecordingReader reader{pathFromText(o.recording)};
      recording::Step first;
      if (!reader.next(first)) return reportNoStep(o.recording, reader, err);
    } catch (const pitchhost::RecordingError& e) {
      err << "pitchcraft-sim: error: " << e.what() << "\n";
      return kRerunDamaged;
    }
    ScratchFolder scratch("pitchcraft-rerun");
    const fs::path progressFile = scratch.path() / kProgressFile, outFile = scratch.path() / kOutFile,
                   errFile = scratch.path() / kErrFile;
    std::vector<std::string> args = {"rerun", "--progress", pathText(progressFile)};
    if (!o.library.empty()) args.insert(args.end(), {"--library", o.library});
    if (!o.out.empty()) args.insert(args.end(), {"--out", o.out});
    if (!o.replayMinutes.empty()) args.insert(args.end(), {"--replay-minutes", o.replayMinutes});
    if (!o.holdNaming.empty()) args.insert(args.end(), {"--hold-naming-until", o.holdNaming});
    args.insert(args.end(), {"--", o.recording});  // a FILE may begin with -
    // From here a stop request ends the child and clears up here, instead of ending this process
    // alone, which would leave the scratch folder and the child's unfinished run behind.
    ChildWatcher children;
    std::string why;
    if (!children.start(0, {os::ownProgramPath(), args, {}, outFile, errFile}, std::nullopt, why))
      throw RunError("the re-run's process could not be started: " + why);
    std::optional<os::ProcessEnd> end;
    while (!end) {
      children.watch([&end](const ChildEnd& ended) { end = ended.end; });
      if (!end && os::stopRequest()) return stopRerun(o, children, progressFile, err);
    }
    if (!end->exited) return reportCrash(o.recording, progressOf(progressFile), end->how, out, err);
    out << childFileText(outFile);
    err << childFileText(errFile);
    return end->exitCode;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    return kRerunFailed;
  }
}

}  // namespace

int runRerun(const RerunOptions& o, std::ostream& out, std::ostream& err) {
  if (!o.progress.empty()) return rerunHere(o, out, err);
  const int status = watchRerun(o, out, err);
  if (os::stopRequest()) os::stopHandled();  // all is cleared up: a closing console may end us now
  return status;
}

int rerunInProcess(std::vector<uint8_t> recording, const pitchhost::EngineApi& api, std::ostream& out) {
  std::optional<pitchhost::RecordingReader> reader;
  try {
    reader.emplace(std::move(recording));
  } catch (const pitchhost::RecordingError&) {
    return kRerunDamaged;
  }
  FrameFeed feed("the recording", reader->header());
  const RerunOutcome outcome = rerunSteps(*reader, api, feed, nullptr);
  const int status = summarize("the recording", *reader, outcome, out, out);
  finishReport(feed, *reader);
  out << reportText(feed.report().json(feed.options(), Json::object()));
  try {
    writeViewerPage("replay.jsonl", "replay.html");
  } catch (const pitchhost::OutputError&) {
    // a replay whose values the page cannot hold: rerun says so and leaves the run unfinished
  }
  return status;
}

}  // namespace sim
