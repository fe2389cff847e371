/*
 * Turns what a re-run did into printed lines and an exit status. When the steps ran through, the
 * caller brings their results in a RerunOutcome, and how the file ends is asked of a reader whose
 * steps have all been read. A crash leaves no such outcome, so reportCrash reads the recording
 * again from its start to find what it says of the step named in the child's word. When several
 * statuses would fit, the order of the tests decides which one is returned.
 */
#include "sim/commands/rerun_verdict.h"

#include "host/record_view.h"
#include "host/report.h"
#include "sim/commands/frame_feed.h"
#include "sim/commands/rerun.h"
#include "sim/os/os.h"
#include "src/recording/file_layout.h"

namespace sim {

using pitchhost::clockText;
using pitchhost::stateLabel;

namespace {

std::string stepBegan(int32_t state, int32_t timer) {
  return "it began in " + stateLabel(state) + " at " + clockText(timer);
}

}  // namespace

int reportNoStep(const std::string& name, const pitchhost::RecordingReader& reader, std::ostream& err) {
  if (reader.end() == pitchhost::RecordingReader::End::Corrupt) {
    err << "pitchcraft-sim: error: " << reader.endText() << "\n";
    return kRerunDamaged;
  }
  err << "pitchcraft-sim: error: " << name << " holds no step, so there is nothing to re-run: " << reader.endText()
      << "\n";
  return kRerunNoStep;
}

std::string recordingLine(const std::string& name, const pitchhost::RecordingHeader& h) {
  return "Recording: " + name + ", made by Pitchcraft " + std::to_string(h.libraryMajor) + "." +
         std::to_string(h.libraryMinor) + " on " + pitchhost::platformName(h.platform) + " (format " +
         std::to_string(h.formatVersion) +
         (h.formatVersion == recording::kFirstFormatVersion ? ", whose blocks' heads carry no checksum)" : ")");
}

int summarize(const std::string& name, const pitchhost::RecordingReader& reader, const RerunOutcome& o,
              std::ostream& out, std::ostream& err) {
  using End = pitchhost::RecordingReader::End;
  const uint32_t steps = reader.stepsRead();
  // Asked first: with no step there is no departure either, and the branch below would claim "0
  // steps, all matched".
  if (steps == 0) return reportNoStep(name, reader, err);
  if (o.departures == 0) {
    // A step that was only begun has no recorded outcome, so it is not counted as matched: 10
    // steps read, the last of them only begun, print "9 steps, all matched".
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
  // Damage outranks a departure: the departures are printed above, but the status is
  // kRerunDamaged.
  if (reader.end() == End::Corrupt) {
    err << "pitchcraft-sim: error: " << reader.endText() << "\n";
    return kRerunDamaged;
  }
  if (reader.end() == End::Incomplete) {
    out << "Incomplete: " << reader.endText() << "\n";
    if (steps > 0)
      out << "The last step it holds is step " << steps << " (" << stepBegan(o.lastState, o.lastTimer) << ")\n";
  }
  // A departure outranks an early end, so kRerunIncomplete from here means that no compared step
  // departed.
  if (o.departures > 0) return kRerunDeparted;
  return reader.end() == End::Marked ? kRerunMatched : kRerunIncomplete;
}

int reportCrash(const std::string& recording, const StepProgress& word, const std::string& how, std::ostream& out,
                std::ostream& err) {
  const char phase = word.phase;
  const uint32_t crashed = word.step;
  pitchhost::RecordingReader reader{pathFromText(recording)};
  recording::Step step;
  pitchhost::RecordingReader::Source source = pitchhost::RecordingReader::Source::Block;
  int32_t state = 0, timer = 0;
  // Reads on past the crashed step, because the step total and the reader's end are needed for the
  // whole file below. The count after next() is the number of the step just read, so that step's
  // values are copied out as it goes by.
  while (reader.next(step)) {
    if (reader.stepsRead() != crashed) continue;
    source = reader.source();
    state = recordWord(step.before, pitchhost::rec::state.offset);
    timer = recordWord(step.before, pitchhost::rec::timer.offset);
  }
  out << recordingLine(recording, reader.header()) << "\n";
  // Stands for a crash outside the steps, which tells nothing of how the recording compares.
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
  // Empty when the child died before it named its folder.
  if (!word.workFolder.empty()) err << "pitchcraft-sim: the unfinished run is left in " << word.workFolder << "\n";
  return status;
}

}  // namespace sim
