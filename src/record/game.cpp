#include "record/game.h"

#include "record/layout.h"  // compile-time layout checks

// Zero-initialised static storage: every field is 0 when the library is loaded.
Game game;
