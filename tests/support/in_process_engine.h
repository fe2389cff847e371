// The library's exports as the simulated host takes them, in-process: the very host and
// physics of pitchcraft-sim, driving the library's own functions.
#pragma once

#include "bridge/exports.h"
#include "bridge/worker.h"
#include "host/engine_api.h"

inline pitchhost::EngineApi inProcessEngine() {
  pitchhost::EngineApi api;
  api.getGameAdr = getGameAdr;
  api.getPlayersAdr = getPlayersAdr;
  api.pitchcraftInit = pitchcraftInit;
  api.pitchcraftUpdate = pitchcraftUpdate;
  api.pitchcraftStartThread = pitchcraftStartThread;
  api.pitchcraftEndThread = pitchcraftEndThread;
  api.pitchcraftSeedRandom = pitchcraftSeedRandom;
  api.pitchcraftRecordInputs = pitchcraftRecordInputs;
  api.pitchcraftSetRandomState = pitchcraftSetRandomState;
  return api;
}
