#include "bridge/entry.h"

#include <atomic>

#include "log/log.h"
#include "record/game.h"

namespace bridge {

void onLoaderEvent(int reason) {
  // Every loader call resets the log settings, on whichever thread the loader uses.
  std::atomic_ref<uint8_t>(game.logToConsole).store(0, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.infoLevel).store(3, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.warningLevel).store(3, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.errorLevel).store(3, std::memory_order_relaxed);

  switch (reason) {
    case ProcessAttach:
      logOpen();
      logInfo(1, "Pitchcraft 1.0, the football engine for GTA San Andreas");
      logInfo(1, "Pitchcraft.dll DLL_PROCESS_ATTACH\n");
      break;
    case ProcessDetach: logInfo(1, "Pitchcraft.dll DLL_PROCESS_DETACH\n"); break;
    case ThreadAttach: logInfo(1, "Pitchcraft.dll DLL_THREAD_ATTACH\n"); break;
    case ThreadDetach: logInfo(1, "Pitchcraft.dll DLL_THREAD_DETACH\n"); break;
    default: logInfo(1, "Pitchcraft.dll main called. Reason:", reason); break;
  }
}

}  // namespace bridge
