// The DLL's entry point. The Windows loader calls it on process and thread attach and detach.
#include <windows.h>

#include "platform/loader.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reserved;
  platform::onLoaderEvent(static_cast<int>(reason));
  return TRUE;  // loading never fails
}
