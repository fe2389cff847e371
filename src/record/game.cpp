#include "record/game.h"

#include "record/layout.h"  // compile-time layout checks
