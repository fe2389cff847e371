// The library's exports as the simulated host takes them, in-process: the very host and
// physics of pitchcraft-sim, driving the library's own functions (its one shared match). The one
// wiring of them, for the tests, the tools and the WebAssembly module, which link the library's
// code; pitchcraft-sim loads the library by path instead.
#pragma once

#include "bridge/exports.h"
#include "bridge/worker.h"
#include "host/engine_api.h"

inline pitchhost::EngineApi inProcessEngine() {
  static const pitchhost::LibraryExports exports = [] {
    pitchhost::LibraryExports e;
    e.getGameAdr = getGameAdr;
    e.getPlayersAdr = getPlayersAdr;
    e.pitchcraftInit = pitchcraftInit;
    e.pitchcraftUpdate = pitchcraftUpdate;
    e.pitchcraftStartThread = pitchcraftStartThread;
    e.pitchcraftEndThread = pitchcraftEndThread;
    e.pitchcraftSeedRandom = pitchcraftSeedRandom;
    e.pitchcraftRecordInputs = pitchcraftRecordInputs;
    e.pitchcraftSetRandomState = pitchcraftSetRandomState;
    return e;
  }();
  return pitchhost::engineOver(exports);
}
