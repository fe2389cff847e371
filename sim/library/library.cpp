/*
 * Loads the library from a path and hands out its exports as function pointers. The file's first
 * bytes are examined before the system's loader sees it, so that a wrong format, word size or
 * processor is refused with a plain reason. Once it is loaded, exports() looks the names up
 * through the handle, throws when one that the mode needs is missing, and leaves the optional ones
 * null in the table. The destructor unloads the library unless keepLoaded() was called.
 */
#include "sim/library/library.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/os/os.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

template <typename F>
F as(void* p) {
  return reinterpret_cast<F>(p);
}

// Starts from the last byte, so the result does not depend on this machine's byte order: the bytes
// 64 86 give 0x86, then 0x8600 | 0x64 = 0x8664. An unsigned holds at most 4 bytes here.
unsigned littleEndian(const unsigned char* bytes, int count) {
  unsigned v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

}  // namespace

// A file that cannot be opened or is too short for either signature leaves the format Unknown, as
// nothing is thrown here.
os::BinaryKind binaryKindOf(const fs::path& file) {
  os::BinaryKind kind;
  std::ifstream in(file, std::ios::binary);
  unsigned char head[64] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const std::streamsize got = in.gcount();
  // e_machine fills bytes 18 and 19, so fewer than 20 bytes cannot be judged as ELF.
  if (got >= 20 && std::memcmp(head, "\177ELF", 4) == 0) {
    kind.format = os::BinaryKind::Elf;
    kind.bits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;  // EI_CLASS
    kind.machine = littleEndian(head + 18, 2);              // e_machine follows e_type
  } else if (got >= 2 && head[0] == 'M' && head[1] == 'Z') {
    kind.format = os::BinaryKind::Pe;
    // The PE header's offset is at 0x3C: its signature, the COFF header's Machine, and 20
    // bytes further the optional header's magic, which tells PE32 from PE32+.
    unsigned char pe[26] = {};
    // The offset's four bytes end at byte 63, so the whole head is needed. With a shorter file, or
    // an offset that leads past the end, the signature test fails and the result is Pe with 0
    // bits, which architectureProblem reports as a missing PE header.
    if (got == sizeof head) {
      in.seekg(littleEndian(head + 0x3C, 4));
      in.read(reinterpret_cast<char*>(pe), sizeof pe);
    }
    if (in && std::memcmp(pe, "PE\0\0", 4) == 0) {
      kind.machine = littleEndian(pe + 4, 2);
      const unsigned magic = littleEndian(pe + 24, 2);
      kind.bits = magic == 0x10b ? 32 : magic == 0x20b ? 64 : 0;
    }
  }
  return kind;
}

// The tests go from coarse to fine and the first that fails gives the reason. Machine numbers are
// compared last because ELF and PE number processors differently.
std::string architectureProblem(const std::string& path) {
  const os::BinaryKind file = binaryKindOf(pathFromText(path));
  const os::BinaryKind own = os::ownLibraryKind();
  const bool windows = own.format == os::BinaryKind::Pe;
  if (file.format == os::BinaryKind::Unknown)
    return windows ? "it is not a DLL (no PE header)" : "it is not a shared library (no ELF header)";
  if (file.format != own.format) {
    return windows ? "it is a Linux library; this program loads the Windows DLL Pitchcraft.dll"
                   : "it is a Windows DLL; this program loads the Linux library libpitchcraft.so";
  }
  if (file.bits == 0) return windows ? "it is not a DLL (no PE header)" : "it is not a shared library (unknown class)";
  if (file.bits != own.bits) {
    return "it is a " + std::to_string(file.bits) + "-bit " + (windows ? "DLL" : "library") + " and this program is " +
           std::to_string(own.bits) + "-bit";
  }
  // A machine of 0 means that ownLibraryKind has no number for this processor; the comparison is
  // then left out and the loader has the last word.
  if (own.machine != 0 && file.machine != own.machine) {
    return std::string("it is built for another processor (") + (windows ? "PE" : "ELF") + " machine " +
           std::to_string(file.machine) + ")";
  }
  return "";
}

void checkLibraryFile(const std::string& path) {
  const fs::path file = pathFromText(path);
  std::error_code ec;
  if (!fs::exists(file, ec)) throw RunError("cannot load the library " + path + ": no such file");
  if (fs::is_directory(file, ec)) throw RunError("cannot load the library " + path + ": it is a folder");
  if (std::string why = architectureProblem(path); !why.empty()) {
    throw RunError("cannot load the library " + path + ": " + why);
  }
}

std::string defaultLibraryPath() {
  try {
    return pathText(os::ownProgramPath().parent_path() / os::kLibraryFileName);
  } catch (const RunError&) {
    // Falls back to the bare name, which checkLibraryFile looks for in the current folder.
    return os::kLibraryFileName;
  }
}

Library::Library(const std::string& path) : path_(path) {
  checkLibraryFile(path);
  std::string why;
  handle_ = os::loadLibrary(pathFromText(path), why);
  if (!handle_) throw RunError("cannot load the library " + path + ": " + why);
}

Library::~Library() {
  if (handle_ && !keep_) os::unloadLibrary(handle_);
}

void* Library::symbol(const char* name) const { return os::librarySymbol(handle_, name); }

bool Library::has(const char* name) const { return symbol(name) != nullptr; }

pitchhost::EngineApi Library::exports(pitchhost::DriveMode mode) const {
  auto need = [this](const char* name) {
    // All needed names are checked before the table is filled, so a missing one throws with table_
    // as it was.
    if (!symbol(name)) throw RunError("the library " + path_ + " does not export " + name);
  };
  need("getGameAdr");
  need("pitchcraftInit");
  if (mode == pitchhost::DriveMode::Direct) {
    need("pitchcraftUpdate");
  } else {
    need("pitchcraftStartThread");
    need("pitchcraftEndThread");
  }
  need("pitchcraftSeedRandom");
  // The table is a member because the returned api goes on using it after this call. A second
  // call, in either mode, fills in the same addresses, as the handle does not change.
  pitchhost::LibraryExports& t = table_;
  t.getGameAdr = as<decltype(t.getGameAdr)>(symbol("getGameAdr"));
  t.pitchcraftInit = as<decltype(t.pitchcraftInit)>(symbol("pitchcraftInit"));
  t.pitchcraftUpdate = as<decltype(t.pitchcraftUpdate)>(symbol("pitchcraftUpdate"));
  t.pitchcraftStartThread = as<decltype(t.pitchcraftStartThread)>(symbol("pitchcraftStartThread"));
  t.pitchcraftEndThread = as<decltype(t.pitchcraftEndThread)>(symbol("pitchcraftEndThread"));
  t.pitchcraftSeedRandom = as<decltype(t.pitchcraftSeedRandom)>(symbol("pitchcraftSeedRandom"));
  // This and the two below have not gone through need(): a library without them still loads, and
  // the field is null.
  t.getPlayersAdr = as<decltype(t.getPlayersAdr)>(symbol("getPlayersAdr"));  // only checks the layout
  // Extensions of later versions, asked for by the commands that need them.
  t.pitchcraftRecordInputs = as<decltype(t.pitchcraftRecordInputs)>(symbol("pitchcraftRecordInputs"));
  t.pitchcraftSetRandomState = as<decltype(t.pitchcraftSetRandomState)>(symbol("pitchcraftSetRandomState"));
  pitchhost::EngineApi api = pitchhost::engineOver(t);
  // Only what the mode asked for, so that a match in one mode never calls the other's.
  if (mode == pitchhost::DriveMode::Direct) {
    api.pitchcraftStartThread = nullptr;
    api.pitchcraftEndThread = nullptr;
  } else {
    api.pitchcraftUpdate = nullptr;
  }
  return api;
}

}  // namespace sim
