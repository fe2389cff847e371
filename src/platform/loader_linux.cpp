// The loader's calls on Linux: the work of the Windows entry point, at load and unload of the
// shared object. Threads have no attach or detach calls here.
#include "platform/loader.h"

namespace {

__attribute__((constructor)) void onLoad() { platform::onLoaderEvent(platform::ProcessAttach); }

__attribute__((destructor)) void onUnload() {
  // At dlclose or at the end of the process: a worker still running would go on executing
  // code that is about to be unmapped. Nothing here holds a loader lock that it would need.
  platform::onUnloadBeforeDetach();
  platform::onLoaderEvent(platform::ProcessDetach);
}

}  // namespace
