// What the library does when the loader calls it: DllMain on Windows, load and unload of the
// shared object on Linux (platform/loader_*.cpp).
#pragma once

namespace bridge {

enum LoaderReason : int {
  ProcessDetach = 0,
  ProcessAttach = 1,
  ThreadAttach = 2,
  ThreadDetach = 3,
};

void onLoaderEvent(int reason);

}  // namespace bridge
