#include "sim/commands/rerun.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "host/recording.h"
#include "host/replay.h"
#include "host/replay_page.h"
#include "host/report.h"
#include "host/rerun.h"
#include "sim/commands/play.h"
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
using pitchhost::writeViewerPage;

namespace {

using recording::Words;

int32_t wordOf(const Words& words, uint32_t offset) { return static_cast<int32_t>(words[offset / 4]); }

// The re-run's frames for the report and the replay, one step late: a frame's length and the
// world after it are known only from the next step's record. The match is set up as the
// record shows it before the first step.
class FrameFeed {
public:
  FrameFeed(std::string recordingName, const pitchhost::RecordingHeader& header)
      : name_(std::move(recordingName)), header_(header) {
    std::memcpy(firstRecord_, header.record, sizeof firstRecord_);
  }

  void step(Words& before, Words& after, bool onWorker, int32_t code, int64_t nanoseconds, uint32_t setUpSeed) {
    if (setUpSeed != 0 && seed_ == 0) seed_ = static_cast<int32_t>(setUpSeed);
    pitchhost::RecordView was(before), is(after);
    if (pending_) emit(clockOf(was), pitchhost::worldOf(was));
    if (frames_ == 0) {
      std::memcpy(firstRecord_, before, sizeof firstRecord_);
      onWorker_ = onWorker;
    }
    pending_.emplace();
    pitchhost::FrameInfo& f = *pending_;
    f.frame = frames_++;
    f.timer = clockOf(was);
    f.keyFlags = was.get(pitchhost::rec::keyFlags);
    f.stateBefore = was.get(pitchhost::rec::state);
    f.out = pitchhost::readStepOutputs(is);
    f.stepCode = code;
    f.stepCodeKnown = true;
    f.stepNanoseconds = nanoseconds;
    f.before = pitchhost::worldOf(was);
    f.after = pitchhost::worldOf(is);  // until the next step shows where the host put them
    const pitchhost::StepOutputs& o = f.out;
    f.newKick = kicks_.isNewKick(o.kickBall, o.kickX, o.kickY, o.kickZ);
    const int players = std::clamp(was.get(pitchhost::rec::playersPerTeam), 1, pitchhost::kPlayerSlots);
    if (f.newKick && o.holderTeam(players) < 0) {
      f.kickCarriedOut = std::isfinite(o.kickX) && std::isfinite(o.kickY) && std::isfinite(o.kickZ);
      f.invalidKick = !f.kickCarriedOut;
    }
  }

  // The last frame, then the replay's file closed.
  void finish() {
    if (pending_) emit(pending_->timer + lastDt_, pending_->after);
    if (!report_) start(0);
    if (replayFile_) replayFile_->close();
  }

  // The replay holds only the frames that begin from `fromMs` and before `toMs` of match time.
  void replaySpan(double fromMs, double toMs) {
    spanFromMs_ = fromMs;
    spanToMs_ = toMs;
  }

  ReportBuilder& report() { return *report_; }
  const Json& options() const { return options_; }
  const pitchhost::MatchSetup& setup() const { return setup_; }

private:
  // A recording may hold any clock. One beyond some three days either way, which only a wild host
  // writes, is taken as three days, so that the report's sums and differences of times (and a
  // frame's length) stay in range.
  static int32_t clockOf(const pitchhost::RecordView& record) {
    constexpr int32_t kLimit = 1 << 28;
    return std::clamp(record.get(pitchhost::rec::timer), -kLimit, kLimit);
  }

  void emit(int32_t nextTimer, const pitchhost::World& after) {
    pitchhost::FrameInfo& f = *pending_;
    f.dtMs = nextTimer - f.timer;
    if (f.dtMs > 0) lastDt_ = f.dtMs;
    f.after = after;
    if (!report_) start(f.dtMs);
    report_->onFrame(f);
    const bool inSpan = spanToMs_ < 0.0 || (f.timer >= spanFromMs_ && f.timer < spanToMs_);
    if (replayFile_ && inSpan) replayFile_->frame(f, setup_.playersPerTeam, setup_.pitch.centerZ);
    pending_.reset();
  }

  void start(int32_t firstDt) {
    const Words& r = firstRecord_;
    auto real = [&r](uint32_t offset) {
      float v;
      std::memcpy(&v, &r[offset / 4], sizeof v);
      return v;
    };
    PlayOptions o;
    o.players = std::clamp(wordOf(r, pitchhost::rec::playersPerTeam.offset), 1, pitchhost::kPlayerSlots);
    o.endMode = wordOf(r, pitchhost::rec::gameEndMode.offset);
    o.controlMode = wordOf(r, pitchhost::rec::controlMode.offset);
    o.seed = seed_ != 0 ? seed_ : header_.matchSeed;
    o.fps = firstDt > 0 ? std::max(1, static_cast<int>(std::lround(1000.0 / firstDt))) : 30;
    o.formationOnly = (r[pitchhost::rec::formationOnly.offset / 4] & 0xFF) != 0;
    o.halfLength = real(pitchhost::rec::fieldHalfLength.offset);
    o.halfWidth = real(pitchhost::rec::fieldHalfWidth.offset);
    setup_ = matchSetupFor(o);
    setup_.mode = pitchhost::DriveMode::Direct;  // the re-run calls pitchcraftUpdate
    pitchhost::Pitch& p = setup_.pitch;
    p.centerX = real(pitchhost::rec::fieldCenterX.offset);
    p.centerY = real(pitchhost::rec::fieldCenterY.offset);
    p.centerZ = real(pitchhost::rec::fieldCenterZ.offset);
    p.goalWidth = real(pitchhost::rec::goalWidth.offset);
    p.goalHeight = real(pitchhost::rec::goalHeight.offset);
    p.goalDepth = real(pitchhost::rec::goalDepth.offset);
    options_ = optionsJson(o, setup_);
    options_["mode"] =
        std::string("rerun of a recording made ") + (onWorker_ ? "through the worker thread" : "with pitchcraftUpdate");
    options_["recording"] = name_;
    if (spanToMs_ >= 0.0) options_["replayMinutes"] = {spanFromMs_ / 60000.0, spanToMs_ / 60000.0};
    options_["recordedBy"] = "Pitchcraft " + std::to_string(header_.libraryMajor) + "." +
                             std::to_string(header_.libraryMinor) + " on " + pitchhost::platformName(header_.platform);
    options_.erase("hostLimitMinutes");
    options_.erase("physics");
    report_.emplace(setup_);
    replayFile_ = std::make_unique<ReplayWriter>("replay.jsonl", replayHeader(setup_, options_));
  }

  std::string name_;
  pitchhost::RecordingHeader header_;
  bool onWorker_ = false;
  Words firstRecord_{};
  int32_t seed_ = 0;
  int64_t frames_ = 0;
  int32_t lastDt_ = 33;  // the last positive frame length: at most 2^29
  pitchhost::KickTracker kicks_;
  std::optional<pitchhost::FrameInfo> pending_;
  pitchhost::MatchSetup setup_;
  Json options_;
  std::optional<ReportBuilder> report_;
  std::unique_ptr<ReplayWriter> replayFile_;
  double spanFromMs_ = 0.0, spanToMs_ = -1.0;
};

// What re-running the steps did.
struct Outcome {
  uint32_t departures = 0;
  uint32_t firstDeparture = 0;
  std::vector<std::string> differences;
  int32_t departureTimer = 0, departureState = 0;
  int32_t lastTimer = 0, lastState = 0;  // as the last step began
  bool begunStepRan = false;             // the step the recording's process died in ran to its end here
};

// The watched child's word on where it is, for the watching rerun: a fixed line at the start
// of a file, rewritten before every step ("S0000000042": in step 42; "L": loading the library,
// "U": after the last step), then the run's working folder.
class Progress {
public:
  static constexpr size_t kLineBytes = 12;

  explicit Progress(const std::string& path) : file_(os::openFileForWriting(pathFromText(path))) {
    if (!file_) throw RunError("cannot write " + path);
    at('L', 0);
  }
  ~Progress() { std::fclose(file_); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void at(char phase, uint32_t step) {
    char line[kLineBytes + 1];
    std::snprintf(line, sizeof line, "%c%010u\n", phase, step);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(line, 1, kLineBytes, file_);
    std::fflush(file_);
  }
  void folder(const fs::path& work) {
    const std::string text = pathText(work) + "\n";
    std::fseek(file_, static_cast<long>(kLineBytes), SEEK_SET);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
  }

private:
  std::FILE* file_;
};

Outcome rerunSteps(pitchhost::RecordingReader& reader, const pitchhost::EngineApi& api, FrameFeed& feed,
                   Progress* progress) {
  using Source = pitchhost::RecordingReader::Source;
  Outcome o;
  pitchhost::startRerun(api, reader.header());
  const void* record = api.getGameAdr(api.context);
  recording::Step step;
  Words previous, before, after;
  for (;;) {
    std::memcpy(previous, reader.previous(), sizeof previous);
    if (!reader.next(step)) break;
    pitchhost::writeRecordedInputs(api, step, reader.source(), previous, before);
    o.lastTimer = wordOf(before, pitchhost::rec::timer.offset);
    o.lastState = wordOf(before, pitchhost::rec::state.offset);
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

std::string recordingLine(const std::string& name, const pitchhost::RecordingHeader& h) {
  return "Recording: " + name + ", made by Pitchcraft " + std::to_string(h.libraryMajor) + "." +
         std::to_string(h.libraryMinor) + " on " + pitchhost::platformName(h.platform) + " (format " +
         std::to_string(h.formatVersion) +
         (h.formatVersion == recording::kFirstFormatVersion ? ", whose blocks' heads carry no checksum)" : ")");
}

std::string stepBegan(int32_t state, int32_t timer) {
  return "it began in " + stateLabel(state) + " at " + clockText(timer);
}

// A recording that holds no step: a recording ended before the first step, or a file that
// stops before it (a disk full as the recording began). Nothing matched, so nothing is said to.
int reportNoStep(const std::string& name, const pitchhost::RecordingReader& reader, std::ostream& err) {
  if (reader.end() == pitchhost::RecordingReader::End::Corrupt) {
    err << "pitchcraft-sim: error: " << reader.endText() << "\n";
    return kRerunDamaged;
  }
  err << "pitchcraft-sim: error: " << name << " holds no step, so there is nothing to re-run: " << reader.endText()
      << "\n";
  return kRerunNoStep;
}

// Prints what the steps did and how the file ends; returns the status.
int summarize(const std::string& name, const pitchhost::RecordingReader& reader, const Outcome& o, std::ostream& out,
              std::ostream& err) {
  using End = pitchhost::RecordingReader::End;
  const uint32_t steps = reader.stepsRead();
  if (steps == 0) return reportNoStep(name, reader, err);
  if (o.departures == 0) {
    out << steps - (o.begunStepRan ? 1 : 0) << " steps, all matched\n";
  } else {
    out << "step " << o.firstDeparture << " of " << steps << " departs from the recording ("
        << stepBegan(o.departureState, o.departureTimer) << "):\n";
    for (const std::string& line : o.differences) out << "  " << line << "\n";
    out << o.departures << " of the " << steps << " steps departed\n";
  }
  if (o.begunStepRan) {
    out << "step " << steps << ", in which the recording's process died, ran to its end in this library (the "
        << "recording holds no outcome of it to compare)\n";
  }
  if (reader.end() == End::Corrupt) {
    err << "pitchcraft-sim: error: " << reader.endText() << "\n";
    return kRerunDamaged;
  }
  if (reader.end() == End::Incomplete) {
    out << "Incomplete: " << reader.endText() << "\n";
    if (steps > 0)
      out << "The last step it holds is step " << steps << " (" << stepBegan(o.lastState, o.lastTimer) << ")\n";
  }
  if (o.departures > 0) return kRerunDeparted;
  return reader.end() == End::Marked ? kRerunMatched : kRerunIncomplete;
}

// The run's report, finished as the recording ends.
void finishReport(FrameFeed& feed, const pitchhost::RecordingReader& reader) {
  const bool finished = wordOf(reader.previous(), pitchhost::rec::state.offset) == pitchhost::kStateFinished;
  feed.report().finish(finished, finished ? "the end rule: " + endRuleText(feed.setup().gameEndMode)
                                          : "the recording: " + reader.endText());
}

// The re-run itself: in this process, or in the child that a watching rerun started.
int rerunHere(const RerunOptions& o, std::ostream& out, std::ostream& err) {
  std::unique_ptr<RunFolder> folder;
  bool started = false;
  try {
    std::optional<Progress> progress;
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
    Outcome outcome;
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

// A folder of its own for the watched child's output, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder() {
    std::random_device random;
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, "pitchcraft-rerun-%08x%08x", random(), random());
      if (fs::create_directory(temp / name)) path_ = temp / name;
    }
    if (path_.empty()) throw RunError("cannot make a folder in " + pathText(temp));
  }
  ~ScratchFolder() {
    // File by file: mingw's remove_all may loop on an entry that vanishes meanwhile.
    std::error_code ignored;
    for (const char* file : {kProgress, kOut, kErr}) fs::remove(path_ / file, ignored);
    fs::remove(path_, ignored);
  }
  static constexpr const char* kProgress = "progress";
  static constexpr const char* kOut = "out.txt";
  static constexpr const char* kErr = "err.txt";
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// A file's text as it is, "" when there is none (text mode: the child's line ends are this
// system's, as this program's are).
std::string textOf(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The run's working folder from the child's word, or nothing.
std::string workFolderOf(const std::string& progressText) {
  const size_t end = progressText.find('\n', Progress::kLineBytes);
  return end == std::string::npos ? "" : progressText.substr(Progress::kLineBytes, end - Progress::kLineBytes);
}

// The child died: in which step, from its word, and what the recording says of that step.
int reportCrash(const RerunOptions& o, const std::string& progressText, const std::string& how, std::ostream& out,
                std::ostream& err) {
  const char phase = progressText.empty() ? 'L' : progressText[0];
  const uint32_t crashed = progressText.size() >= Progress::kLineBytes
                               ? static_cast<uint32_t>(std::strtoul(progressText.c_str() + 1, nullptr, 10))
                               : 0;
  const std::string work = workFolderOf(progressText);

  pitchhost::RecordingReader reader{pathFromText(o.recording)};
  recording::Step step;
  pitchhost::RecordingReader::Source source = pitchhost::RecordingReader::Source::Block;
  int32_t state = 0, timer = 0;
  while (reader.next(step)) {
    if (reader.stepsRead() != crashed) continue;
    source = reader.source();
    state = wordOf(step.before, pitchhost::rec::state.offset);
    timer = wordOf(step.before, pitchhost::rec::timer.offset);
  }
  out << recordingLine(o.recording, reader.header()) << "\n";
  int status = kRerunFailed;
  if (phase == 'S') {
    out << "step " << crashed << " of " << reader.stepsRead() << " crashed the library (" << how << "); "
        << stepBegan(state, timer) << "\n";
    if (source == pitchhost::RecordingReader::Source::Begun) {
      out << "The recording's process died in this step too: the crash is reproduced\n"
          << "Incomplete: " << reader.endText() << "\n";
      status = kRerunIncomplete;
    } else {
      status = kRerunDeparted;  // the recorded library came through the step
    }
  } else {
    err << "pitchcraft-sim: error: the library crashed "
        << (phase == 'L' ? "before its first step" : "after its last step") << " (" << how << ")\n";
  }
  if (!work.empty()) err << "pitchcraft-sim: the unfinished run is left in " << work << "\n";
  return status;
}

// The child ended. Tests only (--hold-naming-until): the child, held before it names its run's
// folder, is let go first and names it, so that only a read of the progress after the end finds it.
void endChild(const RerunOptions& o, os::ChildProcess& child, const fs::path& progressFile) {
  if (!o.holdNaming.empty()) {
    std::ofstream{pathFromText(o.holdNaming)}.put('\n');
    for (int i = 0; workFolderOf(textOf(progressFile)).empty() && i < 3000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  child.kill();
  child.wait();
}

// A stop request came while the child ran: it is ended, and the run it had begun removed, as a
// stopped batch removes its unfinished matches.
int stopRerun(const RerunOptions& o, os::ChildProcess& child, const fs::path& progressFile, std::ostream& err) {
  endChild(o, child, progressFile);
  std::string removed;
  const std::string work = workFolderOf(textOf(progressFile));  // read once the child can write no more
  std::error_code ec;
  if (!work.empty() && fs::is_directory(pathFromText(work), ec)) {
    removeTree(pathFromText(work));
    removed = " and its unfinished folder removed";
  }
  err << "pitchcraft-sim: stopped by " << os::stopRequest().value_or("a stop request") << ": the re-run was ended"
      << removed << " before it finished\n";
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
    ScratchFolder scratch;
    const fs::path progressFile = scratch.path() / ScratchFolder::kProgress,
                   outFile = scratch.path() / ScratchFolder::kOut, errFile = scratch.path() / ScratchFolder::kErr;
    std::vector<std::string> args = {"rerun", "--progress", pathText(progressFile)};
    if (!o.library.empty()) args.insert(args.end(), {"--library", o.library});
    if (!o.out.empty()) args.insert(args.end(), {"--out", o.out});
    if (!o.replayMinutes.empty()) args.insert(args.end(), {"--replay-minutes", o.replayMinutes});
    if (!o.holdNaming.empty()) args.insert(args.end(), {"--hold-naming-until", o.holdNaming});
    args.insert(args.end(), {"--", o.recording});  // a FILE may begin with -
    // From here a stop request ends the child and clears up here, instead of ending this process
    // alone, which would leave the scratch folder and the child's unfinished run behind.
    os::catchStopRequests();
    std::string why;
    std::unique_ptr<os::ChildProcess> child =
        os::ChildProcess::start({os::ownProgramPath(), args, {}, outFile, errFile}, why);
    if (!child) throw RunError("the re-run's process could not be started: " + why);
    std::optional<os::ProcessEnd> end;
    while (!(end = child->poll())) {
      if (os::stopRequest()) return stopRerun(o, *child, progressFile, err);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!end->exited) return reportCrash(o, textOf(progressFile), end->how, out, err);
    out << textOf(outFile);
    err << textOf(errFile);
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
  const Outcome outcome = rerunSteps(*reader, api, feed, nullptr);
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
