// The loader's calls in a WebAssembly module. Its loader is the page (or node) that
// instantiates it: the module's _initialize runs the constructor below, and the host calls
// pitchcraftUnload before it lets the instance go, as dlclose runs a shared object's destructor.
#include "platform/loader.h"

namespace {

__attribute__((constructor)) void onLoad() { platform::onLoaderEvent(platform::ProcessAttach); }

}  // namespace

extern "C" __attribute__((export_name("pitchcraftUnload"))) void pitchcraftUnload() {
  platform::onUnloadBeforeDetach();
  platform::onLoaderEvent(platform::ProcessDetach);
}
