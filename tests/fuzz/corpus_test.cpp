// Every committed fuzz input runs in the ordinary test builds too (with their sanitizers): the
// seeds of fuzz/corpus and the inputs of fuzz/regressions, each of which once found a fault,
// and the recordings that seed the reader's fuzzer (fuzz/recordings).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/recording_input.h"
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

TEST(FuzzRecordingsTest, EveryCommittedRecordingIsWholeAndReadsThrough) {
  const std::filesystem::path dir = std::filesystem::path(PITCHCRAFT_SOURCE_DIR) / "fuzz/recordings";
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readRecordingInput(bytes.data(), bytes.size());  // a reader that stops without saying why aborts
    pitchhost::RecordingReader reader(bytes);
    recording::Step step;
    while (reader.next(step)) {
    }
    EXPECT_EQ(reader.end(), pitchhost::RecordingReader::End::Marked) << reader.endText();
    ++read;
  }
  EXPECT_GT(read, 0) << "no committed recording found";
}
