// What the library does when the loader calls it (platform/loader.h).
#include <atomic>

#include "bridge/shared.h"
#include "bridge/worker.h"
#include "common/version.h"
#include "log/log.h"
#include "platform/loader.h"
#include "recording/recorder.h"

namespace platform {

void onLoaderEvent(int reason) {
  // Every loader call resets the log settings, on whichever thread the loader uses.
  std::atomic_ref<uint8_t>(game.logToConsole).store(0, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.infoLevel).store(3, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.warningLevel).store(3, std::memory_order_relaxed);
  std::atomic_ref<int32_t>(game.errorLevel).store(3, std::memory_order_relaxed);

  switch (reason) {
    case ProcessAttach:
      logOpen(game);
      logInfo(game, 1, "Pitchcraft ", kVersionMajor, ".", kVersionMinor, ", the football engine for GTA San Andreas");
      logInfo(game, 1, "Pitchcraft.dll DLL_PROCESS_ATTACH\n");
      break;
    case ProcessDetach:
      recording::endForUnload(sharedMatch);  // so that its file is complete
      logInfo(game, 1, "Pitchcraft.dll DLL_PROCESS_DETACH\n");
      break;
    case ThreadAttach: logInfo(game, 1, "Pitchcraft.dll DLL_THREAD_ATTACH\n"); break;
    case ThreadDetach: logInfo(game, 1, "Pitchcraft.dll DLL_THREAD_DETACH\n"); break;
    default: logInfo(game, 1, "Pitchcraft.dll main called. Reason:", reason); break;
  }
}

void onUnloadBeforeDetach() { bridge::endWorkerForUnload(); }

}  // namespace platform
