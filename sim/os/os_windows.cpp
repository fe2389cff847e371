#include "sim/os/os.h"

// windows.h first: shellapi.h needs its types.
#include <windows.h>
//
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace sim::os {

namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The system's text for an error code, with the code.
std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n ? narrow(std::wstring_view(text, n)) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "system error";
  return message + " (error " + std::to_string(code) + ")";
}

UINT consoleCodePageAtStart = 0;
void restoreConsoleCodePage() { SetConsoleOutputCP(consoleCodePageAtStart); }

// One argument of a command line, written so that CommandLineToArgvW and the C runtime both
// read it back exactly: quoted when it holds white space or quotes (or is empty), a quote
// escaped with a backslash, and backslashes doubled only where they precede a quote.
std::wstring quoteArgument(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < a.size() && a[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == a.size()) {
      q.append(backslashes * 2, L'\\');  // before the closing quote
      break;
    }
    if (a[i] == L'"') {
      q.append(backslashes * 2 + 1, L'\\');
    } else {
      q.append(backslashes, L'\\');
    }
    q.push_back(a[i]);
  }
  q.push_back(L'"');
  return q;
}

}  // namespace

const char* const kLibraryFileName = "Pitchcraft.dll";

std::vector<std::string> startProgram(int, char**) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  consoleCodePageAtStart = GetConsoleOutputCP();  // 0 without a console
  if (consoleCodePageAtStart != 0 && consoleCodePageAtStart != CP_UTF8) {
    // The console belongs to the person's shell too: its code page is given back at the end.
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreConsoleCodePage);
  }
  // The C runtime's argv is in the ANSI code page, which cannot hold every file name.
  int n = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; wargv && i < n; ++i) args.push_back(narrow(wargv[i]));
  if (wargv) LocalFree(wargv);
  return args;
}

fs::path ownProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw RunError("cannot find this program's own path: " + systemMessage(GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

BinaryKind ownLibraryKind() {
  BinaryKind k;
  k.format = BinaryKind::Pe;
#if defined(_WIN64)
  k.bits = 64;
  k.machine = IMAGE_FILE_MACHINE_AMD64;
#else
  k.bits = 32;
  k.machine = IMAGE_FILE_MACHINE_I386;
#endif
  return k;
}

void* loadLibrary(const fs::path& file, std::string& error) {
  // By its full path, so that nothing is searched; the library's own folder is searched
  // first for what it needs in turn.
  std::error_code ec;
  fs::path full = fs::absolute(file, ec);
  HMODULE h = LoadLibraryExW((ec ? file : full).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!h) error = systemMessage(GetLastError());
  return reinterpret_cast<void*>(h);
}

void* librarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// ---------------------------------------------------------------------------------------------

struct ChildProcess::Impl {
  HANDLE process = nullptr;
  std::optional<ProcessEnd> end;
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChildProcess::~ChildProcess() {
  if (impl_->process) CloseHandle(impl_->process);
}

namespace {

// A handle the child inherits: a file created for writing, or the null device.
HANDLE inheritableFile(const fs::path& file, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const wchar_t* name = file.empty() ? L"NUL" : file.c_str();
  return CreateFileW(name, write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, write && !file.empty() ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The job that every child joins, made at the first start: it kills them all when its handle
// closes, which the system does when this program ends, however it ends.
HANDLE childrenJob() {
  static HANDLE job = [] {
    HANDLE h = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (h && !SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(h);
      h = nullptr;
    }
    return h;
  }();
  return job;
}

ProcessEnd endFromCode(DWORD code) {
  ProcessEnd e;
  if (code >= 0xC0000000u) {  // an exception's status: the process crashed
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    e.how = std::string("the process crashed (exception ") + hex + ")";
    return e;
  }
  e.exited = true;
  e.exitCode = static_cast<int>(code);
  e.how = "exit code " + std::to_string(code);
  return e;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const ProcessLaunch& launch, std::string& error) {
  // The program's path is the first word; CommandLineToArgvW reads it without escapes, and a
  // file name holds no quote.
  std::wstring commandLine = L"\"" + launch.program.wstring() + L"\"";
  for (const std::string& a : launch.args) commandLine += L" " + quoteArgument(wide(a));

  HANDLE in = inheritableFile({}, false);
  HANDLE out = inheritableFile(launch.stdoutFile, true);
  HANDLE err = inheritableFile(launch.stderrFile, true);
  std::unique_ptr<ChildProcess> child;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
    error = "cannot open its output files: " + systemMessage(GetLastError());
  } else {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // Children are started one at a time and these handles closed right after, so no child
    // inherits another's files. No console at all, as its output goes to files: a console of
    // its own would mean a console host process, which under wine inherits the child's files
    // and holds them open after the child has ended. Suspended until it is in the job, so that
    // nothing it starts escapes the job.
    if (CreateProcessW(launch.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       DETACHED_PROCESS | CREATE_SUSPENDED, nullptr,
                       launch.workingDir.empty() ? nullptr : launch.workingDir.c_str(), &startup, &info)) {
      // Windows 7 refuses a second job to a process that some launcher put in one already: the
      // child then runs outside ours, and is still ended by kill().
      if (HANDLE job = childrenJob()) AssignProcessToJobObject(job, info.hProcess);
      ResumeThread(info.hThread);
      CloseHandle(info.hThread);
      auto impl = std::make_unique<Impl>();
      impl->process = info.hProcess;
      child.reset(new ChildProcess(std::move(impl)));
    } else {
      error = systemMessage(GetLastError());
    }
  }
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  return child;
}

std::optional<ProcessEnd> ChildProcess::poll() {
  if (!impl_->end && WaitForSingleObject(impl_->process, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(impl_->process, &code);
    impl_->end = endFromCode(code);
  }
  return impl_->end;
}

ProcessEnd ChildProcess::wait() {
  if (!impl_->end) WaitForSingleObject(impl_->process, INFINITE);
  return *poll();
}

void ChildProcess::kill() {
  if (!impl_->end) TerminateProcess(impl_->process, 1);
}

// ---------------------------------------------------------------------------------------------

std::optional<std::string> libraryPathText(const fs::path& file) {
  const std::wstring w = file.wstring();
  if (w.empty()) return std::string();
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              &lost);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, &lost);
  if (n == 0 || lost) return std::nullopt;
  return s;
}

std::FILE* openFileForReading(const fs::path& file) { return _wfopen(file.c_str(), L"rb"); }

std::FILE* openFileForWriting(const fs::path& file) { return _wfopen(file.c_str(), L"wb"); }

bool createNewFile(const fs::path& file, bool& exists, std::string& error) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    error = systemMessage(code);
    return false;
  }
  exists = false;
  CloseHandle(handle);
  return true;
}

bool renameFolderNoReplace(const fs::path& from, const fs::path& to, std::string& error) {
  // MoveFileEx without MOVEFILE_REPLACE_EXISTING never replaces. A file that a scanner or the
  // search indexer opened just now in the folder makes the rename fail for a moment: retried.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
    DWORD code = GetLastError();
    std::error_code ec;
    bool transient = (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) &&
                     !fs::exists(fs::symlink_status(to, ec)) && attempt < 20;
    if (!transient) {
      error = systemMessage(code);
      return false;
    }
    Sleep(100);
  }
}

std::unique_ptr<FileLock> FileLock::take(const fs::path& file, std::string& error) {
  // Held by the open handle: no other process may open the file for writing meanwhile. Not
  // inherited, so a child does not hold it too.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    error = code == ERROR_SHARING_VIOLATION ? "another process holds it" : systemMessage(code);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<std::intptr_t>(h)));
}

FileLock::~FileLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

bool fileLocked(const fs::path& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::tm localTime(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

bool stderrIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr DWORD kNoStop = 0xFFFFFFFF;
std::atomic<DWORD> stopEvent{kNoStop};
HANDLE stopCleanedUp = nullptr;  // set once the program has cleaned up

// Runs on a thread of its own. The process ends when it returns from the events that close the
// console, so it waits there for the program to clean up.
BOOL WINAPI noteStop(DWORD event) {
  DWORD none = kNoStop;
  stopEvent.compare_exchange_strong(none, event);
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) WaitForSingleObject(stopCleanedUp, 4500);
  return TRUE;
}

}  // namespace

void catchStopRequests() {
  if (!stopCleanedUp) stopCleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(noteStop, TRUE);
}

std::optional<std::string> stopRequest() {
  switch (stopEvent.load()) {
    case kNoStop: return std::nullopt;
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "closing the console window";
    default: return "the end of the Windows session";
  }
}

int stopExitStatus() {
  // As on Linux, 128 and the number of the signal that stands for the event there.
  switch (stopEvent.load()) {
    case CTRL_C_EVENT: return 130;
    case CTRL_BREAK_EVENT: return 131;
    case kNoStop: return 0;
    default: return 129;
  }
}

void stopHandled() {
  if (stopCleanedUp) SetEvent(stopCleanedUp);
}

}  // namespace sim::os
