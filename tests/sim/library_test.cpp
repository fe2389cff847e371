// Loading the library by path: every way it can fail names the file and the reason.
#include <gtest/gtest.h>

#include <elf.h>

#include <fstream>

#include "sim/library.h"
#include "sim_support.h"

using simtest::fs::path;

// Writes small files that only look like libraries into the scratch folder, loads each by path and
// compares the text of the resulting sim::RunError with the expected reason. A second test loads
// two stub libraries, one of which lacks an export, and asks them for their exports.
class LibraryTest : public simtest::ScratchTest {
protected:
  path write(const char* name, const std::string& bytes) {
    path p = scratch() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Returns an empty string when the load succeeds, so the caller's searches for a message then
  // fail.
  static std::string loadError(const std::string& file) {
    try {
      sim::Library lib(file);
      return "";
    } catch (const sim::RunError& e) {
      return e.what();
    }
  }
};

TEST_F(LibraryTest, FilesThatAreNoLibraryForThisProgram) {
  // Sixteen identification bytes, then the two-byte type at 16 and machine at 18. Both values fit
  // the low byte, which comes first in little-endian order.
  std::string elf32(EI_NIDENT + 4, '\0');
  std::copy(ELFMAG, ELFMAG + SELFMAG, elf32.begin());
  elf32[EI_CLASS] = ELFCLASS32;
  elf32[EI_DATA] = ELFDATA2LSB;
  elf32[EI_NIDENT] = ET_DYN;
  elf32[EI_NIDENT + 2] = EM_386;
  std::string arm64 = elf32;
  arm64[EI_CLASS] = ELFCLASS64;
  arm64[EI_NIDENT + 2] = static_cast<char>(EM_AARCH64);
  struct Case {
    path file;
    const char* reason;
  };
  // The write calls run while the array is built, so their files exist before the loop; absent.so
  // is only a path.
  const Case cases[] = {
      {scratch() / "absent.so", "no such file"},
      {scratch(), "it is a folder"},
      {write("Pitchcraft.dll", std::string("MZ\x90\0", 4) + std::string(200, '\0')), "it is a Windows DLL"},
      {write("lib32.so", elf32), "it is a 32-bit library and this program is 64-bit"},
      {write("libarm.so", arm64), "built for another processor"},
      {write("text.so", "just text, long enough to be read as a header"), "not a shared library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string error = loadError(c.file.string());
    EXPECT_NE(error.find("cannot load the library " + c.file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(LibraryTest, AMissingExportIsNamed) {
  // Loading must succeed despite the missing export: only exports() may throw.
  sim::Library partial(PITCHCRAFT_STUB_PARTIAL);
  EXPECT_TRUE(partial.has("getGameAdr"));
  try {
    partial.exports(pitchhost::DriveMode::Direct);
    ADD_FAILURE() << "accepted";
  } catch (const sim::RunError& e) {
    EXPECT_NE(std::string(e.what()).find("does not export pitchcraftInit"), std::string::npos) << e.what();
  }
  sim::Library stub(PITCHCRAFT_STUB);
  pitchhost::EngineApi api = stub.exports(pitchhost::DriveMode::Worker);
  EXPECT_TRUE(api.pitchcraftStartThread && api.pitchcraftEndThread && api.pitchcraftSeedRandom && api.getPlayersAdr);
}
