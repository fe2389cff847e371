/*
 * Does the simulator's system work with Linux calls, mostly handing failures back as a result and
 * an error text. A child goes through start, which returns only once its program runs or has
 * failed to, then through poll or wait, which collect its end once and keep it; kill acts only
 * before that. Locks are flock locks that live as long as their descriptor. Stop requests pass
 * through one atomic number, set by the signal handler and read when the program asks.
 */
#include "sim/os/os.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace sim::os {

const char* const kLibraryFileName = "libpitchcraft.so";

// Needs an argc of at least 1, as the range begins after the program's name.
std::vector<std::string> startProgram(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

fs::path ownProgramPath() {
  std::error_code ec;
  // The kernel's link to the running executable, which depends neither on argv[0] nor on the
  // current folder.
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
  // RTLD_NOW resolves the library's functions at once, so a missing one fails here with a reason
  // and not in the middle of a match. RTLD_LOCAL keeps its symbols from being used to resolve
  // those of libraries loaded later.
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
  // Set once the child has been waited for. From then on the system may give pid to another
  // process, so it must not be waited for or signalled again.
  std::optional<ProcessEnd> end;
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
ChildProcess::~ChildProcess() = default;

std::unique_ptr<ChildProcess> ChildProcess::start(const ProcessLaunch& launch, std::string& error) {
  // Everything the child needs is made before fork: between fork and exec it may only make
  // system calls.
  std::vector<std::string> all = {launch.program.native()};
  all.insert(all.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  argv.reserve(all.size() + 1);
  // These pointers lead into the strings of `all`, which must not change or move before exec.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* program = launch.program.c_str();
  const char* workingDir = launch.workingDir.empty() ? nullptr : launch.workingDir.c_str();
  const char* outputs[2] = {launch.stdoutFile.empty() ? "/dev/null" : launch.stdoutFile.c_str(),
                            launch.stderrFile.empty() ? "/dev/null" : launch.stderrFile.c_str()};
  const int outputFlags[2] = {launch.stdoutFile.empty() ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC,
                              launch.stderrFile.empty() ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC};
  sigset_t none;
  sigemptyset(&none);

  // The child reports a failure before its program runs through this pipe, which exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // Taken before fork, so that the child can tell whether its parent has ended in the meantime.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    struct Failure {
      int step, code;
    };
    auto fail = [&report](int step) {
      Failure f{step, errno};
      [[maybe_unused]] ssize_t n = write(report[1], &f, sizeof f);
      // A message this small goes into the pipe whole. _exit, not exit, because the child has
      // copies of the parent's stdio buffers and exit handlers, which must not be flushed or run
      // twice.
      _exit(127);
    };
    // Makes the child's pid its group's number too, which kill() relies on. The parent waits for
    // exec before it returns the child, so the group exists by the time kill() can be called.
    setpgid(0, 0);
    // Killed when the thread that started it ends; a parent gone already is seen as a new one.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) fail(0);
    // The signal mask survives both fork and exec; without this the program would start with
    // whatever signals the parent's thread had blocked.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) fail(1);
    for (int i = 0; i < 2; ++i) {
      int fd = open(outputs[i], outputFlags[i], 0644);
      if (fd < 0 || dup2(fd, STDOUT_FILENO + i) < 0) fail(1);
    }
    // Comes after the files are opened: relative output paths are taken from this program's
    // folder, but a relative program path from the new one.
    if (workingDir && chdir(workingDir) != 0) fail(2);
    execv(program, argv.data());
    fail(3);
  }
  // While the parent held this end open, the read below would never see the pipe's end.
  close(report[1]);
  if (pid < 0) {
    error = std::strerror(errno);
    close(report[0]);
    return nullptr;
  }
  struct {
    int step, code;
  } failure{};
  ssize_t got;
  // Blocks until the child reports or exec closes the pipe. Zero bytes mean that the program was
  // started, more than zero that a step failed.
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got > 0) {
    static const char* const steps[] = {"it could not be tied to this program", "cannot open its files",
                                        "cannot enter its folder", "cannot run it"};
    // Step 3 with ENOENT, for example, gives "cannot run it: No such file or directory".
    error = std::string(steps[std::clamp(failure.step, 0, 3)]) + ": " + std::strerror(failure.code);
    // Collects the failed child, which would otherwise stay behind as a zombie.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->pid = pid;
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(impl)));
}

namespace {

// The waitpid calls do not ask for stopped children, so a status here is an end. After a signal,
// exited stays false and exitCode -1; strsignal supplies the name, as in "signal 6 (Aborted)".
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
  // WNOHANG makes waitpid return 0 while the child runs, which leaves the end empty.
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
  // Its group: what it started goes with it. Not yet waited for, so the group is still its own.
  if (!impl_->end) ::killpg(impl_->pid, SIGKILL);
}

// ---------------------------------------------------------------------------------------------

std::optional<std::string> libraryPathText(const fs::path& file) { return file.string(); }

std::FILE* openFileForReading(const fs::path& file) { return std::fopen(file.c_str(), "rb"); }

std::FILE* openFileForWriting(const fs::path& file) { return std::fopen(file.c_str(), "wb"); }

bool createNewFile(const fs::path& file, bool& exists, std::string& error) {
  // O_EXCL also refuses a symbolic link at this name, even one that leads nowhere.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  exists = descriptor < 0 && errno == EEXIST;
  if (descriptor < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(descriptor);
  return true;
}

bool renameFolderNoReplace(const fs::path& from, const fs::path& to, std::string& error) {
  // renameat2's RENAME_NOREPLACE: plain rename(2) would replace an empty folder at `to`.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without it: the check and the rename are then two steps.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to nothing also counts as something being
    // there.
    if (fs::exists(fs::symlink_status(to, ec))) {
      error = std::strerror(EEXIST);
      return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  error = std::strerror(errno);
  return false;
}

std::unique_ptr<FileLock> FileLock::take(const fs::path& file, std::string& error) {
  // Close-on-exec: a child holding the descriptor would hold the lock too.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // LOCK_NB refuses at once instead of waiting. The lock belongs to this opening of the file, so a
  // second take in the same process is refused too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "another process holds it" : std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

// Closing the descriptor lets the lock go; the file itself stays.
FileLock::~FileLock() { close(static_cast<int>(handle_)); }

bool fileLocked(const fs::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Asks for a shared lock, which an exclusive one blocks but another shared one does not, so two
  // processes asking at the same time do not take each other for the holder. Closing the
  // descriptor gives it back.
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

std::tm localTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// ---------------------------------------------------------------------------------------------

namespace {

// 0 until a request comes, then the signal's number.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

void noteStop(int signal) {
  int none = 0;
  // Succeeds only while the value is 0, so the first request stays: a SIGTERM after a SIGINT
  // changes nothing, and the name and exit status keep telling of the same signal.
  stopSignal.compare_exchange_strong(none, signal);
}

}  // namespace

void catchStopRequests() {
  struct sigaction action {};
  action.sa_handler = noteStop;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets calls such as waitpid go on after the handler, so the program learns of a
  // request by asking stopRequest().
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

std::optional<std::string> stopRequest() {
  switch (stopSignal.load()) {
    case 0: return std::nullopt;
    case SIGINT: return "Ctrl+C";
    case SIGHUP: return "SIGHUP (its terminal was closed)";
    default: return "SIGTERM";
  }
}

int stopExitStatus() {
  const int signal = stopSignal.load();
  // SIGTERM is 15, which gives 143; without a request the status is 0.
  return signal ? 128 + signal : 0;
}

// Empty because no one waits for this word on Linux: a caught signal sets the process no deadline.
void stopHandled() {}

}  // namespace sim::os
