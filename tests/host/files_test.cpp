// The host's output files: bytes as they are both ways, and a file that could not be written
// is an error, never a success.
#include <gtest/gtest.h>

#include <string>

#include "host/files.h"
#include "host/output_support.h"

namespace hosttest {
namespace {

using pitchhost::OutputError;
using pitchhost::OutputFile;
using pitchhost::readWholeFile;

TEST(Files, WrittenBytesAreReadBackAsTheyAre) {
  const fs::path file = scratchPath("files-bytes");
  const char raw[] = "line\r\nnext\n\x00\xff end";
  const std::string bytes(raw, sizeof raw - 1);
  {
    OutputFile out(file);
    out.write(bytes.substr(0, 5));
    out.write(bytes.substr(5));
    out.close();
    out.write("after close");  // nothing more goes into a closed file
  }
  const std::optional<std::string> back = readWholeFile(file);
  fs::remove(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, bytes);
}

TEST(Files, WhatCannotBeReadOrWrittenIsSaid) {
  const fs::path missing = scratchPath("files-missing") / "inner" / "replay.jsonl";
  EXPECT_FALSE(readWholeFile(missing));
  try {
    OutputFile out(missing);
    ADD_FAILURE() << "a file in a missing folder was opened";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + pitchhost::utf8Text(missing));
  }
#ifdef __linux__
  // A device that takes no bytes: the failure shows when the buffered bytes go out.
  OutputFile full("/dev/full");
  full.write(std::string(1 << 16, 'x'));
  EXPECT_THROW(full.close(), OutputError);
#endif
}

}  // namespace
}  // namespace hosttest
