// CRC-32, the recording file's checksum and the records' digest: the standard one, continued
// over pieces as the writer feeds it.
#include "recording/checksum.h"

#include <gtest/gtest.h>

using namespace recording;

TEST(RecordingChecksum, Crc32IsTheStandardOne) {
  const char text[] = "123456789";
  EXPECT_EQ(crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(crc32(text + 4, 5, crc32(text, 4)), 0xCBF43926u) << "continued over two pieces";
  EXPECT_EQ(crc32(text, 0), 0u);
}
