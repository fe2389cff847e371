// The loader's calls into the library. The entry points of this folder (DllMain in
// loader_windows.cpp; the shared object's constructor and destructor in loader_linux.cpp) pass
// every call on to the two functions below, which the bridge defines (bridge/entry.cpp): the
// platform layer calls up through them without including anything above it.
#pragma once

namespace platform {

// The reasons of the Windows loader; the Linux entry points give the two of the process.
enum LoaderReason : int {
  ProcessDetach = 0,
  ProcessAttach = 1,
  ThreadAttach = 2,
  ThreadDetach = 3,
};

// Every call of the loader, with its reason; any other value is passed on as it comes.
void onLoaderEvent(int reason);

// Linux only, just before ProcessDetach: the shared object is being unloaded and, unlike inside
// DllMain, may wait for threads of its own to end.
void onUnloadBeforeDetach();

}  // namespace platform
