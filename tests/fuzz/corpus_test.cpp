// Every committed fuzz input runs in the ordinary test builds too (with their sanitizers): the
// seeds of fuzz/corpus and the inputs of fuzz/regressions, each of which once found a fault,
// and the recordings that seed the reader's and the re-run's fuzzers (fuzz/recordings).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/recording_input.h"
#include "fuzz/rerun_input.h"
#include "host/recording.h"
#include "support/record_fixture.h"

class FuzzCorpusTest : public RecordTest {};

TEST_F(FuzzCorpusTest, EveryCommittedInputPlaysThrough) {
  int played = 0;
  for (const char* folder : {"fuzz/corpus", "fuzz/regressions"}) {
    const std::filesystem::path dir = std::filesystem::path(PITCHCRAFT_SOURCE_DIR) / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      runFuzzInput(bytes.data(), bytes.size());  // a broken invariant aborts the program
      ++played;
    }
  }
  EXPECT_GT(played, 0) << "no committed fuzz input found";
}

// The seed recordings of the reader's and the re-run's fuzzers: whole (but "unended", as a
// process that died leaves a file), read and re-run through.
class FuzzRecordingsTest : public RecordTest {};

TEST_F(FuzzRecordingsTest, EveryCommittedRecordingReadsAndReRunsThrough) {
  const std::filesystem::path dir = std::filesystem::path(PITCHCRAFT_SOURCE_DIR) / "fuzz/recordings";
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readRecordingInput(bytes.data(), bytes.size());  // a reader that stops without saying why aborts
    rerunRecordingInput(bytes.data(), bytes.size());
    pitchhost::RecordingReader reader(bytes);
    recording::Step step;
    while (reader.next(step)) {
    }
    const bool unended = entry.path().filename() == "unended";
    EXPECT_EQ(reader.end(),
              unended ? pitchhost::RecordingReader::End::Incomplete : pitchhost::RecordingReader::End::Marked)
        << reader.endText();
    if (unended) {
      EXPECT_GT(reader.stepsFromTail(), 0u) << "steps that only the tail holds";
    }
    ++read;
  }
  EXPECT_GT(read, 0) << "no committed recording found";
}
