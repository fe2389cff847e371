// What pitchcraft-sim needs from the operating system, in one place: the program's start and
// its own path, loading the library, the match processes of a batch, renaming a finished run
// folder and locking it while it is written, the clock's local time, whether standard error is
// a terminal, and stopping in order on Ctrl+C. One implementation
// for Linux (os_linux.cpp) and one for Windows (os_windows.cpp); the rest of the simulator
// includes no OS header.
//
// Text is UTF-8 everywhere in the simulator: arguments, paths in messages and reports. A path
// becomes text and back only through pathText and pathFromText, because a narrow std::string
// given to std::filesystem::path means the ANSI code page on Windows, not UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A failure of the run that is not a usage mistake: the message names what and why.
class RunError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline std::filesystem::path pathFromText(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string pathText(const std::filesystem::path& p) {
  std::u8string utf8 = p.u8string();
  return std::string(utf8.begin(), utf8.end());
}

namespace os {

// The file name of the library this program loads by default: libpitchcraft.so or
// Pitchcraft.dll.
extern const char* const kLibraryFileName;

// Sets the process up for the program and returns its arguments (without the program's name)
// as UTF-8. On Windows it reads the wide command line, makes the console show UTF-8, and keeps
// the system's error dialogs away, so that a match process that crashes ends instead of waiting
// for a click.
std::vector<std::string> startProgram(int argc, char** argv);

// This program's own executable file. Throws RunError.
std::filesystem::path ownProgramPath();

// ---------------------------------------------------------------------------------------------
// Libraries.

// A kind of binary file: what a library must be for this program to load it.
struct BinaryKind {
  enum Format { Unknown, Elf, Pe } format = Unknown;
  int bits = 0;          // 32 or 64; 0 when unknown
  unsigned machine = 0;  // ELF e_machine or PE Machine
};
// The kind of library this program can load.
BinaryKind ownLibraryKind();

// Loads the library at `file` by that path (never searched for elsewhere). Returns nullptr and
// sets `error` to the system's reason when it cannot.
void* loadLibrary(const std::filesystem::path& file, std::string& error);
// The address of an export, or nullptr.
void* librarySymbol(void* library, const char* name);
void unloadLibrary(void* library);

// ---------------------------------------------------------------------------------------------
// Child processes: standard input is empty; standard output and error go to files or nowhere.
// Once poll or wait has seen the end, those files are complete and closed (unless the child
// passed them on to a process that still runs): they may be read, removed or reused at once.
//
// No child outlives this program, however it ends: on Windows every child belongs to a job
// object that kills what is in it when this program's handle to it closes; on Linux each child
// leads a process group of its own, out of reach of the terminal's Ctrl+C (this program decides
// when its children stop), and the system sends it SIGKILL when the thread that started it ends.

struct ProcessLaunch {
  std::filesystem::path program;
  std::vector<std::string> args;     // UTF-8; each arrives in the child exactly as given
  std::filesystem::path workingDir;  // empty: this process's current folder
  std::filesystem::path stdoutFile;  // empty: discarded
  std::filesystem::path stderrFile;  // empty: discarded
};

struct ProcessEnd {
  bool exited = false;  // ended by itself with an exit code (on Linux: not by a signal)
  int exitCode = -1;
  std::string how;  // "exit code 3", "the process died of signal 6 (Aborted)", ...
};

class ChildProcess {
public:
  // Starts the process. Returns nullptr and sets `error` when it cannot.
  static std::unique_ptr<ChildProcess> start(const ProcessLaunch& launch, std::string& error);
  ~ChildProcess();  // the process is left running if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // How it ended, or nothing while it runs. Never waits.
  std::optional<ProcessEnd> poll();
  // Waits until it has ended.
  ProcessEnd wait();
  // Ends it at once (on Linux its whole process group).
  void kill();

  struct Impl;

private:
  explicit ChildProcess(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------------------------
// Files and time.

// `file` as the library's own file functions read a path, which is a game script's text: UTF-8
// bytes on Linux, the ANSI code page on Windows. Nothing when a character of it has no place
// there.
std::optional<std::string> libraryPathText(const std::filesystem::path& file);

// Opens `file` for reading bytes as they are; nullptr when it cannot.
std::FILE* openFileForReading(const std::filesystem::path& file);
// Opens `file` for writing bytes as they are, created or emptied; nullptr when it cannot.
std::FILE* openFileForWriting(const std::filesystem::path& file);

// Creates `file` empty, in one step with the check that nothing is there, so that two runs
// cannot both take one name. False, with `error` set, when it cannot (`exists`: something is
// there already).
bool createNewFile(const std::filesystem::path& file, bool& exists, std::string& error);

// Renames the folder `from` to `to`, which must not exist: the rename fails rather than
// replace anything there. Returns false and sets `error` when it fails.
bool renameFolderNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// A lock on a file (created when absent) that the system lets go when this process ends in any
// way: a run holds one in its folder, so that a later run can tell a folder that is being
// written from one that a run which died left behind.
class FileLock {
public:
  // Nothing, with `error` set, when the file cannot be opened or another process holds it.
  static std::unique_ptr<FileLock> take(const std::filesystem::path& file, std::string& error);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // the file descriptor or HANDLE
};

// Whether a process holds a FileLock on `file`; false when there is no such file.
bool fileLocked(const std::filesystem::path& file);

std::tm localTime(std::time_t t);

bool stderrIsTerminal();

// ---------------------------------------------------------------------------------------------
// Stop requests: Ctrl+C, Ctrl+Break and closing the console window on Windows; SIGINT, SIGTERM
// and SIGHUP on Linux. By default they end a program at once; one that has match processes or a
// run folder to clean up catches them instead and stops in order.

// From this call on, a stop request is noted instead of ending the program.
void catchStopRequests();
// The request noted so far, as a person would name it ("Ctrl+C", "SIGTERM", "closing the
// console window"), or nothing.
std::optional<std::string> stopRequest();
// The exit status of a program that stopped on the request: 128 plus the signal's number on
// Linux, and the same figures on Windows (130 for Ctrl+C, 129 for a closed console window).
int stopExitStatus();
// Says that the program has cleaned up after the request. A closing console window waits for
// this (the system gives it a few seconds) before the process is ended.
void stopHandled();

}  // namespace os
}  // namespace sim
