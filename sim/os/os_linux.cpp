#include "sim/os/os.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace fs = std::filesystem;

namespace sim::os {

const char* const kLibraryFileName = "libpitchcraft.so";

std::vector<std::string> startProgram(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

fs::path ownProgramPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw RunError("cannot find this program's own path: " + ec.message());
  return self;
}

BinaryKind ownLibraryKind() {
  BinaryKind k;
  k.format = BinaryKind::Elf;
  k.bits = sizeof(void*) == 8 ? 64 : 32;
#if defined(__x86_64__)
  k.machine = EM_X86_64;
#elif defined(__i386__)
  k.machine = EM_386;
#elif defined(__aarch64__)
  k.machine = EM_AARCH64;
#endif
  return k;
}

void* loadLibrary(const fs::path& file, std::string& error) {
  // A path with a slash: dlopen must not search the library path for a same-named file.
  std::string byPath = file.native().find('/') == std::string::npos ? "./" + file.native() : file.native();
  void* handle = dlopen(byPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : "unknown error";
  }
  return handle;
}

void* librarySymbol(void* library, const char* name) {
  dlerror();
  return dlsym(library, name);
}

void unloadLibrary(void* library) { dlclose(library); }

// ---------------------------------------------------------------------------------------------

struct ChildProcess::Impl {
  pid_t pid = -1;
  std::optional<ProcessEnd> end;
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ChildProcess::~ChildProcess() = default;

std::unique_ptr<ChildProcess> ChildProcess::start(const ProcessSpec& launch, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!launch.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workingDir.c_str());
  auto output = [&actions](int fd, const fs::path& file) {
    if (file.empty()) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  };
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  output(STDOUT_FILENO, launch.stdoutFile);
  output(STDERR_FILENO, launch.stderrFile);
  std::vector<std::string> all = {launch.program.native()};
  all.insert(all.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto impl = std::make_unique<Impl>();
  int rc = posix_spawn(&impl->pid, launch.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = std::strerror(rc);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

namespace {

ProcessEnd endFromStatus(int status) {
  ProcessEnd e;
  if (WIFSIGNALED(status)) {
    e.how = std::string("the process died of signal ") + std::to_string(WTERMSIG(status)) + " (" +
            strsignal(WTERMSIG(status)) + ")";
    return e;
  }
  e.exited = true;
  e.exitCode = WEXITSTATUS(status);
  e.how = "exit code " + std::to_string(e.exitCode);
  return e;
}

}  // namespace

std::optional<ProcessEnd> ChildProcess::poll() {
  if (impl_->end) return impl_->end;
  int status = 0;
  pid_t r = waitpid(impl_->pid, &status, WNOHANG);
  if (r == impl_->pid) impl_->end = endFromStatus(status);
  return impl_->end;
}

ProcessEnd ChildProcess::wait() {
  if (impl_->end) return *impl_->end;
  int status = 0;
  while (waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  impl_->end = endFromStatus(status);
  return *impl_->end;
}

void ChildProcess::kill() {
  if (!impl_->end) ::kill(impl_->pid, SIGKILL);
}

// ---------------------------------------------------------------------------------------------

std::optional<std::string> libraryPathText(const fs::path& file) { return file.string(); }

std::FILE* openFileForReading(const fs::path& file) { return std::fopen(file.c_str(), "rb"); }

std::FILE* openFileForWriting(const fs::path& file) { return std::fopen(file.c_str(), "wb"); }

bool renameFolderNoReplace(const fs::path& from, const fs::path& to, std::string& error) {
  // renameat2's RENAME_NOREPLACE: plain rename(2) would replace an empty folder at `to`.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without it: the check and the rename are then two steps.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
      error = std::strerror(EEXIST);
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  error = std::strerror(errno);
  return false;
}

std::tm localTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace sim::os
