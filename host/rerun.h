// Re-running a recording step by step: what the host wrote before each recorded step, written
// onto the record as the library under test left it, and what the step then did differently
// from the recording. pitchcraft-sim's rerun and the tests' re-runs of the golden recordings
// (on every platform) share it, so they judge a step alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/engine_api.h"
#include "host/recording.h"

namespace pitchhost {

// Puts the library where the recording started: its record, the match seed and the generator.
void startRerun(const EngineApi& api, const RecordingHeader& header);

// Before the recorded `step`: the words that the host changed since the step before (whose
// record, as the recording says it left it, is `previous`) changed alike in the library's
// record, which then is `before`; the generator and the match seed as the step found them.
// The targets, which a block holds only as a digest, stay as the library left them. A step of
// the tail (`source` not Block) holds the whole record: it is written as it was, word for word.
void writeRecordedInputs(const EngineApi& api, const recording::Step& step, RecordingReader::Source source,
                         const recording::Words& previous, recording::Words& before);

// What a step of the re-run did differently from the recording, one line per difference
// ("kickX: recorded 12.5, re-run 12.25"); empty when it matched. `rerun` is the record after
// the re-run's step, `code` its step code.
std::vector<std::string> stepDifferences(const recording::Step& recorded, const recording::Words& rerun, int32_t code);

}  // namespace pitchhost
