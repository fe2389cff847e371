// Loading the library by path: every way it can fail names the file and the reason.
#include <gtest/gtest.h>

#include <fstream>

#include "sim/library/library.h"
#include "sim_support.h"

using simtest::fs::path;

class LibraryTest : public simtest::ScratchTest {
protected:
  path write(const char* name, const std::string& bytes) {
    path p = scratch() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string loadError(const std::string& file) {
    try {
      sim::Library lib(file);
      return "";
    } catch (const sim::RunError& e) {
      return e.what();
    }
  }
};

namespace {

// The first bytes of an ELF shared object: class (1 = 32-bit, 2 = 64-bit) and machine.
std::string elfHeader(char elfClass, uint16_t machine) {
  std::string h(20, '\0');
  h.replace(0, 4, "\177ELF");
  h[4] = elfClass;
  h[5] = 1;   // little-endian
  h[16] = 3;  // ET_DYN
  h[18] = static_cast<char>(machine & 0xff);
  h[19] = static_cast<char>(machine >> 8);
  return h;
}

// The first bytes of a PE file: the DOS header pointing at 0x40, the PE signature, the COFF
// header's machine, and the optional header's magic (0x10b PE32, 0x20b PE32+).
std::string peHeader(uint16_t machine, uint16_t magic) {
  std::string h(0x40 + 26, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  h[0x3C] = 0x40;
  h.replace(0x40, 4, std::string("PE\0\0", 4));
  h[0x44] = static_cast<char>(machine & 0xff);
  h[0x45] = static_cast<char>(machine >> 8);
  h[0x58] = static_cast<char>(magic & 0xff);
  h[0x59] = static_cast<char>(magic >> 8);
  return h + std::string(200, '\0');
}

}  // namespace

TEST_F(LibraryTest, FilesThatAreNoLibraryForThisProgram) {
  const std::string elf32 = elfHeader(1, 3), elf64 = elfHeader(2, 62), arm64 = elfHeader(2, 183);
  const std::string pe32 = peHeader(0x14c, 0x10b), pe64 = peHeader(0x8664, 0x20b), peArm = peHeader(0x1c4, 0x10b);
  struct Case {
    path file;
    const char* reason;
  };
  const Case cases[] = {
    {scratch() / "absent.so", "no such file"},
    {scratch(), "it is a folder"},
#if defined(_WIN32)
    {write("libpitchcraft.so", elf32), "it is a Linux library; this program loads the Windows DLL"},
    {write("x64.dll", pe64), "it is a 64-bit DLL and this program is 32-bit"},
    {write("arm.dll", peArm), "it is built for another processor (PE machine 452)"},
    {write("dos.dll", std::string("MZ\x90\0", 4) + std::string(200, '\0')), "it is not a DLL (no PE header)"},
    {write("text.dll", "just text, long enough to be read as a header"), "it is not a DLL"},
#else
    {write("Pitchcraft.dll", pe32), "it is a Windows DLL"},
    {write("lib32.so", elf32), "it is a 32-bit library and this program is 64-bit"},
    {write("libarm.so", arm64), "built for another processor (ELF machine 183)"},
    {write("text.so", "just text, long enough to be read as a header"), "not a shared library"},
#endif
  };
  for (const Case& c : cases) {
    const std::string file = sim::pathText(c.file);
    SCOPED_TRACE(file);
    std::string error = loadError(file);
    EXPECT_NE(error.find("cannot load the library " + file), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The kinds as read from the headers, on every platform.
  EXPECT_EQ(sim::binaryKindOf(write("a", elf64)).bits, 64);
  EXPECT_EQ(sim::binaryKindOf(write("b", pe32)).machine, 0x14cu);
  EXPECT_EQ(sim::binaryKindOf(write("c", pe64)).bits, 64);
}

TEST_F(LibraryTest, AMissingExportIsNamed) {
  sim::Library partial(simtest::kStubPartial);
  EXPECT_TRUE(partial.has("getGameAdr"));
  try {
    partial.exports(pitchhost::DriveMode::Direct);
    ADD_FAILURE() << "accepted";
  } catch (const sim::RunError& e) {
    EXPECT_NE(std::string(e.what()).find("does not export pitchcraftInit"), std::string::npos) << e.what();
  }
  sim::Library stub(simtest::kStub);
  pitchhost::EngineApi api = stub.exports(pitchhost::DriveMode::Worker);
  EXPECT_TRUE(api.pitchcraftStartThread && api.pitchcraftEndThread && api.pitchcraftSeedRandom && api.getPlayersAdr);
}
