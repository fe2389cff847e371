// The DLL's entry point. The Windows loader calls it on process and thread attach and detach.
#include <windows.h>

#include "platform/loader.h"
#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  // The recorder's thread is the library's own, not one of the host's: its start and end
  // leave the host's log settings and the log alone.
  if ((reason == DLL_THREAD_ATTACH || reason == DLL_THREAD_DETACH) && platform::onHelperThread()) return TRUE;
  if (reason == DLL_PROCESS_DETACH && reserved) platform::noteProcessEnding();
  platform::onLoaderEvent(static_cast<int>(reason));
  return TRUE;  // loading never fails
}
