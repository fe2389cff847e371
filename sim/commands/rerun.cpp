#include "sim/commands/rerun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/recording.h"
#include "host/rerun.h"
#include "sim/commands/play.h"
#include "sim/library/library.h"
#include "sim/output/replay.h"
#include "sim/output/run_folder.h"

namespace fs = std::filesystem;

namespace sim {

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
    if (pending_) emit(was.get(pitchhost::rec::timer), pitchhost::worldOf(was));
    if (frames_ == 0) {
      std::memcpy(firstRecord_, before, sizeof firstRecord_);
      onWorker_ = onWorker;
    }
    pending_.emplace();
    pitchhost::FrameInfo& f = *pending_;
    f.frame = frames_++;
    f.timer = was.get(pitchhost::rec::timer);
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

  ReportBuilder& report() { return *report_; }
  const Json& options() const { return options_; }
  const pitchhost::MatchSetup& setup() const { return setup_; }

private:
  void emit(int32_t nextTimer, const pitchhost::World& after) {
    pitchhost::FrameInfo& f = *pending_;
    f.dtMs = nextTimer - f.timer;
    if (f.dtMs > 0) lastDt_ = f.dtMs;
    f.after = after;
    if (!report_) start(f.dtMs);
    report_->onFrame(f);
    if (replayFile_) replayFile_->frame(f, setup_.playersPerTeam, setup_.pitch.centerZ);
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
  int32_t lastDt_ = 33;
  pitchhost::KickTracker kicks_;
  std::optional<pitchhost::FrameInfo> pending_;
  pitchhost::MatchSetup setup_;
  Json options_;
  std::optional<ReportBuilder> report_;
  std::unique_ptr<ReplayWriter> replayFile_;
};

}  // namespace

int runRerun(const RerunOptions& o, std::ostream& out, std::ostream& err) {
  std::unique_ptr<RunFolder> folder;
  bool started = false;
  try {
    pitchhost::RecordingReader reader{pathFromText(o.recording)};
    const pitchhost::RecordingHeader& header = reader.header();
    const std::string library = libraryToLoad(o.library);
    const fs::path target =
        o.out.empty() ? newRunPath("runs", "rerun-" + pathText(pathFromText(o.recording).stem())) : pathFromText(o.out);
    folder = openRunFolder(target, err);

    uint32_t departures = 0, firstDeparture = 0;
    std::vector<std::string> differences;
    int32_t departureTimer = 0, departureState = 0;
    FrameFeed feed(pathText(fs::absolute(pathFromText(o.recording)).lexically_normal()), header);
    {
      DirectoryScope inFolder(folder->work());
      auto lib = std::make_unique<Library>(library);
      pitchhost::EngineApi api = lib->exports(pitchhost::DriveMode::Direct);
      if (!api.pitchcraftSetRandomState) {
        throw RunError("the library " + library + " does not export pitchcraftSetRandomState, which a re-run needs");
      }
      void* record = api.getGameAdr();
      if (!record) throw RunError("getGameAdr returned no address");
      started = true;
      folder->keepOnFailure();

      pitchhost::startRerun(api, header);

      recording::Step step;
      Words previous, before, after;
      for (;;) {
        std::memcpy(previous, reader.previous(), sizeof previous);
        if (!reader.next(step)) break;
        pitchhost::writeRecordedInputs(api, step, previous, before);
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t code = api.pitchcraftUpdate();
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
        std::memcpy(after, record, sizeof after);
        std::vector<std::string> lines = pitchhost::stepDifferences(step, after, code);
        if (!lines.empty() && departures++ == 0) {
          firstDeparture = reader.stepsRead();
          differences = std::move(lines);
          departureTimer = wordOf(before, pitchhost::rec::timer.offset);
          departureState = wordOf(before, pitchhost::rec::state.offset);
        }
        feed.step(before, after, step.onWorker, code, ns, step.seeded ? step.seed : 0);
      }
      feed.finish();
      lib.reset();  // the library's unload entry goes into the log too
    }

    const uint32_t steps = reader.stepsRead();
    out << "Recording: " << o.recording << ", made by Pitchcraft " << header.libraryMajor << "." << header.libraryMinor
        << " on " << pitchhost::platformName(header.platform) << " (format " << header.formatVersion << ")\n";
    if (departures == 0) {
      out << steps << " steps, all matched\n";
    } else {
      out << "step " << firstDeparture << " of " << steps << " departs from the recording (it began in "
          << stateLabel(departureState) << " at " << clockText(departureTimer) << "):\n";
      for (const std::string& line : differences) out << "  " << line << "\n";
      out << departures << " of the " << steps << " steps departed\n";
    }
    const bool corrupt = reader.end() == pitchhost::RecordingReader::End::Corrupt;
    if (reader.end() != pitchhost::RecordingReader::End::Marked) {
      (corrupt ? err << "pitchcraft-sim: error: " : out << "Note: ") << reader.endText() << "\n";
    }

    ReportBuilder& report = feed.report();
    const bool finished = wordOf(reader.previous(), pitchhost::rec::state.offset) == pitchhost::kStateFinished;
    report.finish(finished, finished ? "the end rule: " + endRuleText(feed.setup().gameEndMode)
                                     : "the recording: " + reader.endText());
    report.setLog(summarizeLog(folder->work() / "Pitchcraft.log"));
    Json result = completeRun(*folder, report, feed.options(), library, true);
    out << "Folder: " << result["files"]["folder"].get<std::string>() << "\n"
        << "Replay: " << result["files"]["viewer"].get<std::string>() << "\n";
    return departures == 0 && !corrupt ? 0 : 1;
  } catch (const std::exception& e) {
    err << "pitchcraft-sim: error: " << e.what() << "\n";
    if (folder && started) err << "pitchcraft-sim: the unfinished run is left in " << pathText(folder->work()) << "\n";
    return 1;
  }
}

}  // namespace sim
