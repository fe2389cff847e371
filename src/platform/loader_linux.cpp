// The loader's calls on Linux: the work of the Windows entry point, at load and unload of the
// shared object. Threads have no attach or detach calls here.
#include "bridge/entry.h"

namespace {

__attribute__((constructor)) void onLoad() { bridge::onLoaderEvent(bridge::ProcessAttach); }

__attribute__((destructor)) void onUnload() { bridge::onLoaderEvent(bridge::ProcessDetach); }

}  // namespace
