/*
 * Loads a shared library with dlopen and hands out its exports as typed function pointers. The
 * constructor turns down a missing path, a folder or a file built for another system before the
 * loader sees it, so the RunError can name the reason. exports() then resolves names through
 * symbol(), and its pointers stay good only while the library is loaded, which the destructor ends
 * unless keep_ is set.
 */
#include "library.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace sim {

namespace {

template <typename F>
F as(void* p) {
  return reinterpret_cast<F>(p);
}

}  // namespace

// The bytes MZ are looked for first, since a Windows file would otherwise get the vaguer no-ELF
// answer. A file that cannot be opened reads as 0 bytes and gets that answer.
std::string architectureProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[EI_NIDENT + 4] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  std::streamsize got = in.gcount();
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') {
    return "it is a Windows DLL; this program loads the Linux library libpitchcraft.so";
  }
  if (got < EI_NIDENT + 4 || std::memcmp(head, ELFMAG, SELFMAG) != 0)
    return "it is not a shared library (no ELF header)";
  // The pointer size gives this program's own ELF class: 8 bytes mean ELFCLASS64.
  const unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  if (head[EI_CLASS] != ownClass) {
    return std::string("it is a ") + (head[EI_CLASS] == ELFCLASS32 ? "32-bit" : "64-bit") +
           " library and this program is " + (ownClass == ELFCLASS64 ? "64-bit" : "32-bit");
  }
  uint16_t machine = 0;
  std::memcpy(&machine, head + EI_NIDENT + 2, sizeof machine);  // e_machine follows e_type
#if defined(__x86_64__)
  if (machine != EM_X86_64) return "it is built for another processor (ELF machine " + std::to_string(machine) + ")";
#endif
  return "";
}

// The link names the running program, so the result does not depend on the current folder. If it
// cannot be read, the bare name remains, which the constructor looks up in the current folder.
std::string defaultLibraryPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "libpitchcraft.so";
  return (self.parent_path() / "libpitchcraft.so").string();
}

Library::Library(const std::string& path) : path_(path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw RunError("cannot load the library " + path + ": no such file");
  if (std::filesystem::is_directory(path, ec)) throw RunError("cannot load the library " + path + ": it is a folder");
  if (std::string why = architectureProblem(path); !why.empty()) {
    throw RunError("cannot load the library " + path + ": " + why);
  }
  // A path with a slash: dlopen must not search the library path for a same-named file.
  std::string byPath = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes unresolved functions fail here instead of during a match, and RTLD_LOCAL keeps
  // the library's names out of the lookup of libraries loaded later.
  handle_ = dlopen(byPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw RunError("cannot load the library " + path + ": " + (why ? why : "unknown error"));
  }
}

Library::~Library() {
  if (handle_ && !keep_) dlclose(handle_);
}

// The first dlerror() drops any earlier error text. A missing name comes back as null, which has()
// and need test for.
void* Library::symbol(const char* name) const {
  dlerror();
  return dlsym(handle_, name);
}

bool Library::has(const char* name) const { return symbol(name) != nullptr; }

pitchhost::EngineApi Library::exports(pitchhost::DriveMode mode) const {
  auto need = [this](const char* name) {
    void* p = symbol(name);
    if (!p) throw RunError("the library " + path_ + " does not export " + name);
    return p;
  };
  pitchhost::EngineApi api;
  api.getGameAdr = as<decltype(api.getGameAdr)>(need("getGameAdr"));
  api.pitchcraftInit = as<decltype(api.pitchcraftInit)>(need("pitchcraftInit"));
  // Only the chosen mode's entry points are demanded, so a library without the worker pair still
  // serves Direct.
  if (mode == pitchhost::DriveMode::Direct) {
    api.pitchcraftUpdate = as<decltype(api.pitchcraftUpdate)>(need("pitchcraftUpdate"));
  } else {
    api.pitchcraftStartThread = as<decltype(api.pitchcraftStartThread)>(need("pitchcraftStartThread"));
    api.pitchcraftEndThread = as<decltype(api.pitchcraftEndThread)>(need("pitchcraftEndThread"));
  }
  api.pitchcraftSeedRandom = as<decltype(api.pitchcraftSeedRandom)>(need("pitchcraftSeedRandom"));
  api.getPlayersAdr = as<decltype(api.getPlayersAdr)>(symbol("getPlayersAdr"));  // only checks the layout
  // Extensions of later versions, asked for by the commands that need them.
  api.pitchcraftRecordInputs = as<decltype(api.pitchcraftRecordInputs)>(symbol("pitchcraftRecordInputs"));
  api.pitchcraftSetRandomState = as<decltype(api.pitchcraftSetRandomState)>(symbol("pitchcraftSetRandomState"));
  return api;
}

}  // namespace sim
