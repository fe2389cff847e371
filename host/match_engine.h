// One in-process match (bridge/matches.h) as the exports a host drives, so that MatchDriver,
// the re-run and every other user of EngineApi play it as they play the loaded library. Many
// matches, each with its own EngineApi, may be driven at once on different threads.
#pragma once

#include "host/engine_api.h"

struct Match;

namespace pitchhost {

// Its context is `match`, which must outlive it. Direct mode only: a created match has no
// worker, so pitchcraftStartThread and pitchcraftEndThread are missing (nullptr).
EngineApi matchEngine(Match& match);

}  // namespace pitchhost
