// The library's one shared match: the record at getGameAdr() that a game script and the worker
// share, stepped by pitchcraftUpdate and by the worker, logging into Pitchcraft.log.
#pragma once

#include "record/match.h"

extern Match sharedMatch;
// Its record.
extern Game& game;
