// Windows: the recorder's file through its handle with a mapped view of its start, a Win32
// thread that the loader's entry point keeps quiet about, and a wake-up on an event.
#include <windows.h>

#include <atomic>
#include <new>

#include "platform/recorder_support.h"

namespace platform {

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

void* mapFileStart(File* file, size_t size) {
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

void keepMapped(File*, size_t, size_t) {}

bool closeFile(File* file) {
  if (file->view) UnmapViewOfFile(file->view);
  if (file->mapping) CloseHandle(file->mapping);
  const bool closed = CloseHandle(file->handle) != 0;
  delete file;
  return closed;
}

struct HelperThread {
  HANDLE thread = nullptr;
  HANDLE returned = nullptr;  // set when the body has returned
  HANDLE leave = nullptr;     // set to let the thread end by itself
  ThreadBody body = nullptr;
  void* context = nullptr;
};

namespace {

std::atomic<DWORD> helperId{0};  // 0: no helper thread

void closeEvents(HelperThread* helper) {
  if (helper->returned) CloseHandle(helper->returned);
  if (helper->leave) CloseHandle(helper->leave);
}

DWORD WINAPI runHelper(LPVOID argument) {
  auto* helper = static_cast<HelperThread*>(argument);
  helper->body(helper->context);
  SetEvent(helper->returned);
  // Held here, in a wait that holds nothing, until the joiner lets it return or ends it.
  WaitForSingleObject(helper->leave, INFINITE);
  return 0;
}

}  // namespace

HelperThread* startHelperThread(ThreadBody body, void* context) {
  if (helperId.load() != 0) return nullptr;
  auto* helper = new (std::nothrow) HelperThread;
  if (!helper) return nullptr;
  helper->body = body;
  helper->context = context;
  helper->returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  helper->leave = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  if (helper->returned && helper->leave) {
    // Suspended until its identifier is known: the loader's call on its first instruction asks.
    helper->thread = CreateThread(nullptr, 0, runHelper, helper, CREATE_SUSPENDED, &id);
  }
  if (!helper->thread) {
    closeEvents(helper);
    delete helper;
    return nullptr;
  }
  helperId.store(id);
  ResumeThread(helper->thread);
  return helper;
}

void joinHelperThread(HelperThread* helper, bool insideLoader) {
  if (insideLoader) {
    // Its end would wait for the loader, which this thread holds: it is ended where it waits.
    WaitForSingleObject(helper->returned, INFINITE);
    TerminateThread(helper->thread, 0);
  } else {
    SetEvent(helper->leave);
  }
  WaitForSingleObject(helper->thread, INFINITE);
  CloseHandle(helper->thread);
  closeEvents(helper);
  delete helper;
  helperId.store(0);
}

bool onHelperThread() {
  const DWORD id = helperId.load();
  return id != 0 && id == GetCurrentThreadId();
}

namespace {
std::atomic<bool> ending{false};
}

bool processEnding() { return ending.load(); }
void noteProcessEnding() { ending.store(true); }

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

}  // namespace platform
