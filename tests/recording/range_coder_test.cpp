// The range coder's decoder, given a stream that no encoder writes.
#include "recording/range_coder.h"

#include <gtest/gtest.h>

using namespace recording;

// A payload that is damaged but passes its checksum (a writer gone wrong) may point past the
// direct bits' pieces: the decoder takes the largest piece and goes on inside the stream.
TEST(RecordingRangeCoder, ADamagedStreamPastThePiecesDecodesTheLargestPiece) {
  const uint8_t bytes[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
  Decoder d;
  d.begin(bytes, sizeof bytes);
  EXPECT_EQ(d.direct(0, 16), 0xFFFFu) << "code / range is 0x10001, beyond 16 bits";
  // What is left of the code, 0x1FFFE shifted by two bytes, against a range of 0xFFFF0000.
  EXPECT_EQ(d.direct(0, 8), 0xFFu);
  EXPECT_FALSE(d.overrun());
}
