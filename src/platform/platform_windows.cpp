#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <new>

#include "platform/thread_seam.h"

namespace platform {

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
  ThreadBody body;
  void* context;
  HMODULE reference;  // the thread's reference to this module; nullptr inside a program's own image
};

volatile LONG bodiesRunning = 0;
const char moduleAnchor = 0;  // an address inside this module, to name it

DWORD WINAPI runThread(LPVOID argument) {
  Launch launch = *static_cast<Launch*>(argument);
  delete static_cast<Launch*>(argument);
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

}  // namespace

ThreadStart createHeldThread(ThreadBody body, void* context) {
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
  auto* launch = new (std::nothrow) Launch{body, context, reference};
  if (!launch) {
    if (reference) FreeLibrary(reference);
    return {0, 0, ERROR_NOT_ENOUGH_MEMORY};
  }
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, runThread, launch, CREATE_SUSPENDED, &id);
  if (!thread) {
    DWORD error = GetLastError();
    delete launch;
    if (reference) FreeLibrary(reference);
    return {0, 0, error};
  }
  return {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thread)), id, 0};
}

void releaseThread(uint32_t handle) {
  ResumeThread(toHandle(handle));
  seam::reached(seam::Point::Released);
}

void waitForThread(uint32_t handle) {
  if (GetThreadId(toHandle(handle)) == GetCurrentThreadId()) return;  // it cannot wait for its own end
  seam::reached(seam::Point::Waits);
  WaitForSingleObject(toHandle(handle), INFINITE);
}

bool threadExitCode(uint32_t handle, int32_t& code) {
  DWORD exitCode = 0;
  if (WaitForSingleObject(toHandle(handle), 0) != WAIT_OBJECT_0) return false;
  if (!GetExitCodeThread(toHandle(handle), &exitCode)) return false;
  code = static_cast<int32_t>(exitCode);
  return true;
}

bool closeThread(uint32_t handle) { return CloseHandle(toHandle(handle)) != 0; }

uint32_t currentThreadId() { return GetCurrentThreadId(); }

int threadsRunning() { return static_cast<int>(bodiesRunning); }

void sleepMilliseconds(int milliseconds) {
  seam::reached(seam::Point::Sleeps);
  Sleep(static_cast<DWORD>(milliseconds));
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
