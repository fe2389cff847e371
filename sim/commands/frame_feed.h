// The re-run's frames for the report and the replay, made from its steps one step late: a
// frame's length and the world after it are known only from the next step's record. The match
// is set up as the record shows it before the first step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/recording.h"
#include "host/replay.h"
#include "host/report.h"

namespace sim {

// A word of a record as a recording holds it.
inline int32_t recordWord(const recording::Words& words, uint32_t offset) {
  return static_cast<int32_t>(words[offset / 4]);
}

class FrameFeed {
public:
  FrameFeed(std::string recordingName, const pitchhost::RecordingHeader& header);

  // One step: the record before and after it, and what the call returned and took.
  void step(recording::Words& before, recording::Words& after, bool onWorker, int32_t code, int64_t nanoseconds,
            uint32_t setUpSeed);
  // The last frame, then the replay's file closed.
  void finish();
  // The replay holds only the frames that begin from `fromMs` and before `toMs` of match time.
  void replaySpan(double fromMs, double toMs) {
    spanFromMs_ = fromMs;
    spanToMs_ = toMs;
  }

  pitchhost::ReportBuilder& report() { return *report_; }
  const pitchhost::Json& options() const { return options_; }
  const pitchhost::MatchSetup& setup() const { return setup_; }

private:
  void emit(int32_t nextTimer, const pitchhost::World& after);
  void start(int32_t firstDt);

  std::string name_;
  pitchhost::RecordingHeader header_;
  bool onWorker_ = false;
  recording::Words firstRecord_{};
  int32_t seed_ = 0;
  int64_t frames_ = 0;
  int32_t lastDt_ = 33;  // the last positive frame length: at most 2^29
  pitchhost::KickTracker kicks_;
  std::optional<pitchhost::FrameInfo> pending_;
  pitchhost::MatchSetup setup_;
  pitchhost::Json options_;
  std::optional<pitchhost::ReportBuilder> report_;
  std::unique_ptr<pitchhost::ReplayWriter> replayFile_;
  double spanFromMs_ = 0.0, spanToMs_ = -1.0;
};

}  // namespace sim
