/*
 * Turns the before and after records of a re-run's steps into frames for the report and the
 * replay. step() fills one pending frame and first hands on the previous one through emit(),
 * because the new step's before record gives that frame its end time and end world. The first
 * emit() calls start(), which builds the setup, options, report and replay writer from the saved
 * first record. finish() has to follow the last step to emit the frame still pending.
 */
#include "sim/commands/frame_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/record_view.h"
#include "sim/commands/play.h"

namespace sim {

using recording::Words;

namespace {

// A recording may hold any clock. One beyond some three days either way, which only a wild host
// writes, is taken as three days, so that the report's sums and differences of times (and a
// frame's length) stay in range.
int32_t clockOf(const pitchhost::RecordView& record) {
  // 2^28 ms is about 3.1 days; two clamped clocks differ by at most 2^29, which an int32_t holds.
  constexpr int32_t kLimit = 1 << 28;
  return std::clamp(record.get(pitchhost::rec::timer), -kLimit, kLimit);
}

}  // namespace

FrameFeed::FrameFeed(std::string recordingName, const pitchhost::RecordingHeader& header)
    : name_(std::move(recordingName)), header_(header) {
  std::memcpy(firstRecord_, header.record, sizeof firstRecord_);
}

void FrameFeed::step(Words& before, Words& after, bool onWorker, int32_t code, int64_t nanoseconds,
                     uint32_t setUpSeed) {
  // The first seed that is not 0 stays; if none comes, start() takes the header's matchSeed.
  if (setUpSeed != 0 && seed_ == 0) seed_ = static_cast<int32_t>(setUpSeed);
  pitchhost::RecordView was(before), is(after);
  // This has to come before pending_ is filled again, or the previous frame would be lost.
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
  // With a holder in the outputs both kick flags keep their defaults; without one, a single
  // coordinate that is not finite makes the kick invalid.
  if (f.newKick && o.holderTeam(players) < 0) {
    f.kickCarriedOut = std::isfinite(o.kickX) && std::isfinite(o.kickY) && std::isfinite(o.kickZ);
    f.invalidKick = !f.kickCarriedOut;
  }
}

void FrameFeed::finish() {
  // No later record shows the last frame's end, so it gets the last positive length: timer 5000
  // and lastDt_ 33 give 5033.
  if (pending_) emit(pending_->timer + lastDt_, pending_->after);
  // Without a step nothing was emitted, so the report that report() dereferences is made here,
  // from the header's record.
  if (!report_) start(0);
  if (replayFile_) replayFile_->close();
}

void FrameFeed::emit(int32_t nextTimer, const pitchhost::World& after) {
  pitchhost::FrameInfo& f = *pending_;
  f.dtMs = nextTimer - f.timer;
  if (f.dtMs > 0) lastDt_ = f.dtMs;
  f.after = after;
  if (!report_) start(f.dtMs);
  report_->onFrame(f);
  // A negative end means no span was set. The end is exclusive: a span to 120000 leaves out a
  // frame at 120000.
  const bool inSpan = spanToMs_ < 0.0 || (f.timer >= spanFromMs_ && f.timer < spanToMs_);
  if (replayFile_ && inSpan) replayFile_->frame(f, setup_.playersPerTeam, setup_.pitch.centerZ);
  pending_.reset();
}

void FrameFeed::start(int32_t firstDt) {
  const Words& r = firstRecord_;
  auto real = [&r](uint32_t offset) {
    float v;
    std::memcpy(&v, &r[offset / 4], sizeof v);
    return v;
  };
  PlayOptions o;
  o.players = std::clamp(recordWord(r, pitchhost::rec::playersPerTeam.offset), 1, pitchhost::kPlayerSlots);
  o.endMode = recordWord(r, pitchhost::rec::gameEndMode.offset);
  o.controlMode = recordWord(r, pitchhost::rec::controlMode.offset);
  o.seed = seed_ != 0 ? seed_ : header_.matchSeed;
  // 33 ms gives 30.3, so 30; 2500 ms gives 0.4, which rounds to 0 and is raised to 1.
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
  replayFile_ = std::make_unique<pitchhost::ReplayWriter>("replay.jsonl", pitchhost::replayHeader(setup_, options_));
}

}  // namespace sim
