// Windows: the log lock, the console, the beeper, the library's threads, the recorder's files
// (through the handle, with a mapped view of the start), wake-ups on events, and the game's
// memory.
#include "platform/platform.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <new>

#include "platform/thread_seam.h"

namespace platform {

System thisSystem() { return System::Windows; }

namespace {
// Statically initialised: usable from the loader's first call on, with nothing to tear down.
SRWLOCK logLock = SRWLOCK_INIT;
}  // namespace

void lockLog() { AcquireSRWLockExclusive(&logLock); }
void unlockLog() { ReleaseSRWLockExclusive(&logLock); }

void yieldProcessor() { Sleep(0); }

void writeConsole(const char* text, size_t length, Orientation preferred) {
  // The Windows C runtime mixes narrow and wide output on one stream freely.
  if (preferred == Orientation::Wide) {
    for (size_t i = 0; i < length; ++i) fputwc(static_cast<unsigned char>(text[i]), stdout);
  } else {
    fwrite(text, 1, length, stdout);
  }
  fflush(stdout);
}

namespace {
volatile LONG beepCount = 0;
volatile LONG beepHertz = 0;
volatile LONG beepMilliseconds = 0;
}  // namespace

void beep(int hertz, int milliseconds) {
  InterlockedExchange(&beepHertz, hertz);
  InterlockedExchange(&beepMilliseconds, milliseconds);
  InterlockedIncrement(&beepCount);
  Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds));
}

BeepLog beepsSoFar() {
  return {static_cast<int>(beepCount), static_cast<int>(beepHertz), static_cast<int>(beepMilliseconds)};
}

// Threads. Win32 only: the DLL's compiler has no std::thread, and winpthreads must not be
// linked into it.
static_assert(sizeof(HANDLE) == sizeof(uint32_t), "the record keeps the worker's handle in 4 bytes");

namespace {

HANDLE toHandle(uint32_t handle) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)); }

struct Launch {
  ThreadKind kind;
  ThreadBody body;
  void* context;
  HMODULE reference;  // a worker's reference to this module; nullptr inside a program's own image
};

volatile LONG bodiesRunning = 0;
const char moduleAnchor = 0;  // an address inside this module, to name it

// The one helper. Its thread cannot always end by itself (see closeThread): once its body has
// returned it waits, holding nothing, until its closer lets it return or ends it.
struct Helper {
  HANDLE returned = nullptr;  // set when the body has returned
  HANDLE leave = nullptr;     // set to let the thread end by itself
  int32_t code = 0;           // the body's result, once `returned` is set
};
std::atomic<bool> helperTaken{false};  // whoever took it owns `helper`
Helper helper;
std::atomic<uint32_t> helperHandle{0};
std::atomic<DWORD> helperId{0};  // 0: no helper thread

bool isHelper(uint32_t handle) { return handle != 0 && helperHandle.load() == handle; }

void closeEvents() {
  if (helper.returned) CloseHandle(helper.returned);
  if (helper.leave) CloseHandle(helper.leave);
  helper = {};
}

DWORD WINAPI runThread(LPVOID argument) {
  Launch launch = *static_cast<Launch*>(argument);
  delete static_cast<Launch*>(argument);
  if (launch.kind == ThreadKind::Helper) {  // the tests order only workers: no seam
    helper.code = launch.body(launch.context);
    SetEvent(helper.returned);
    WaitForSingleObject(helper.leave, INFINITE);
    return static_cast<DWORD>(helper.code);
  }
  seam::reached(seam::Point::BodyStarts);
  InterlockedIncrement(&bodiesRunning);
  int32_t code = launch.body(launch.context);
  InterlockedDecrement(&bodiesRunning);
  seam::reached(seam::Point::BodyEnded);
  // Dropping the last reference may unmap this code: the system call that does it does not
  // return here.
  if (launch.reference) FreeLibraryAndExitThread(launch.reference, static_cast<DWORD>(code));
  return static_cast<DWORD>(code);
}

// Creates the thread, suspended until its release; on failure the launch's reference is dropped.
ThreadStart createSuspended(const Launch& launch) {
  auto* copy = new (std::nothrow) Launch(launch);
  DWORD error = ERROR_NOT_ENOUGH_MEMORY;
  if (copy) {
    DWORD id = 0;
    if (HANDLE thread = CreateThread(nullptr, 0, runThread, copy, CREATE_SUSPENDED, &id)) {
      return {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thread)), id, 0};
    }
    error = GetLastError();
    delete copy;
  }
  if (launch.reference) FreeLibrary(launch.reference);
  return {0, 0, error};
}

ThreadStart createWorker(ThreadBody body, void* context) {
  const auto anchor = reinterpret_cast<LPCWSTR>(&moduleAnchor);
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, anchor,
                          &self)) {
    return {0, 0, GetLastError()};
  }
  HMODULE reference = nullptr;  // the program's own image is never unloaded: no reference needed
  if (self != GetModuleHandleW(nullptr) &&
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, anchor, &reference)) {
    return {0, 0, GetLastError()};
  }
  return createSuspended({ThreadKind::Worker, body, context, reference});
}

ThreadStart createHelper(ThreadBody body, void* context) {
  if (helperTaken.exchange(true)) return {0, 0, ERROR_BUSY};
  helper.returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  helper.leave = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ThreadStart started = {0, 0, GetLastError()};
  if (helper.returned && helper.leave) started = createSuspended({ThreadKind::Helper, body, context, nullptr});
  if (started.handle == 0) {
    closeEvents();
    helperTaken.store(false);
    return started;
  }
  // Known before the thread runs: the loader's call on its first instruction asks.
  helperId.store(started.id);
  helperHandle.store(started.handle);
  return started;
}

}  // namespace

ThreadStart createHeldThread(ThreadKind kind, ThreadBody body, void* context) {
  return kind == ThreadKind::Helper ? createHelper(body, context) : createWorker(body, context);
}

void releaseThread(uint32_t handle) {
  ResumeThread(toHandle(handle));
  if (!isHelper(handle)) seam::reached(seam::Point::Released);
}

void waitForThread(uint32_t handle) {
  if (GetThreadId(toHandle(handle)) == GetCurrentThreadId()) return;  // it cannot wait for its own end
  if (isHelper(handle)) {
    WaitForSingleObject(helper.returned, INFINITE);
    return;
  }
  seam::reached(seam::Point::Waits);
  WaitForSingleObject(toHandle(handle), INFINITE);
}

bool threadExitCode(uint32_t handle, int32_t& code) {
  if (isHelper(handle)) {
    if (WaitForSingleObject(helper.returned, 0) != WAIT_OBJECT_0) return false;
    code = helper.code;
    return true;
  }
  DWORD exitCode = 0;
  if (WaitForSingleObject(toHandle(handle), 0) != WAIT_OBJECT_0) return false;
  if (!GetExitCodeThread(toHandle(handle), &exitCode)) return false;
  code = static_cast<int32_t>(exitCode);
  return true;
}

bool closeThread(uint32_t handle, bool insideLoader) {
  if (!isHelper(handle)) return CloseHandle(toHandle(handle)) != 0;
  if (insideLoader) {
    // Its end would wait for the loader, which this thread holds: it is ended where it waits.
    WaitForSingleObject(helper.returned, INFINITE);
    TerminateThread(toHandle(handle), 0);
  } else {
    SetEvent(helper.leave);
  }
  WaitForSingleObject(toHandle(handle), INFINITE);
  CloseHandle(toHandle(handle));
  closeEvents();
  helperHandle.store(0);
  helperId.store(0);
  helperTaken.store(false);
  return true;
}

uint32_t currentThreadId() { return GetCurrentThreadId(); }

bool onHelperThread() {
  const DWORD id = helperId.load();
  return id != 0 && id == GetCurrentThreadId();
}

int threadsRunning() { return static_cast<int>(bodiesRunning); }

void sleepMilliseconds(int milliseconds) {
  seam::reached(seam::Point::Sleeps);
  Sleep(static_cast<DWORD>(milliseconds));
}

namespace {
std::atomic<bool> ending{false};
}

bool processEnding() { return ending.load(); }
void noteProcessEnding() { ending.store(true); }

// Files.

struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  void* view = nullptr;
};

// Others may read it meanwhile, but nobody may write it: the share mode refuses a second
// recorder (or any writer) while this handle is open, before anything is emptied. Opened
// without truncation, and emptied once it is held.
File* createFile(const char* path, bool& inUse) {
  inUse = false;
  auto* file = new (std::nothrow) File;
  if (!file) return nullptr;
  file->handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file->handle == INVALID_HANDLE_VALUE) {
    inUse = GetLastError() == ERROR_SHARING_VIOLATION;
    delete file;
    return nullptr;
  }
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(file->handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file->handle)) {
    CloseHandle(file->handle);
    delete file;
    return nullptr;
  }
  return file;
}

bool writeFile(File* file, uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD piece = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file->handle, bytes, piece, &written, &at) || written == 0) return false;
    bytes += written;
    size -= written;
    offset += written;
  }
  return true;
}

void* keepFileStartInMemory(File* file, size_t size) {
  // A view of the file's own section: the memory manager writes its pages to the file when the
  // process ends, however it ends.
  file->mapping = CreateFileMappingW(file->handle, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr);
  if (!file->mapping) return nullptr;
  file->view = MapViewOfFile(file->mapping, FILE_MAP_WRITE, 0, 0, size);
  if (!file->view) {
    CloseHandle(file->mapping);
    file->mapping = nullptr;
  }
  return file->view;
}

void keepInFile(File*, size_t, size_t) {}

bool closeFile(File* file) {
  if (file->view) UnmapViewOfFile(file->view);
  if (file->mapping) CloseHandle(file->mapping);
  const bool closed = CloseHandle(file->handle) != 0;
  delete file;
  return closed;
}

// Wake-up calls.

struct Wakeup {
  HANDLE event = nullptr;
};

Wakeup* createWakeup() {
  auto* wakeup = new (std::nothrow) Wakeup;
  if (!wakeup) return nullptr;
  wakeup->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset: one wait per wake
  if (!wakeup->event) {
    delete wakeup;
    return nullptr;
  }
  return wakeup;
}

void destroyWakeup(Wakeup* wakeup) {
  CloseHandle(wakeup->event);
  delete wakeup;
}

void wake(Wakeup* wakeup) { SetEvent(wakeup->event); }

bool waitForWake(Wakeup* wakeup, int milliseconds) {
  return WaitForSingleObject(wakeup->event, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds)) ==
         WAIT_OBJECT_0;
}

// The host game's memory.
namespace {

// The bytes belong to the game's executable image. Ask first: in any other program the
// address may be free, reserved, protected, or hold some heap's data that means nothing here.
bool readGameByte(uintptr_t address, uint8_t& value) {
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) != sizeof info) return false;
  if (info.Type != MEM_IMAGE || info.AllocationBase != GetModuleHandleW(nullptr)) return false;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & kReadable)) {
    return false;
  }
  value = *reinterpret_cast<const volatile uint8_t*>(address);
  return true;
}

}  // namespace

bool isLoadMenuOpen() {
  uint8_t menuActive = 0;
  uint8_t menuPage = 0;
  return readGameByte(0xB7CB49, menuActive) && menuActive != 0 && readGameByte(0xBA68A5, menuPage) &&
         menuPage == 9;  // 9: the load menu
}

}  // namespace platform
