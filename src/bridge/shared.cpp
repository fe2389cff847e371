#include "bridge/shared.h"

// Zero-initialised static storage, constant-initialised: every field of the record is 0 when
// the library is loaded, and the log is in place before the loader's first call.
constinit Match sharedMatch{.game = {}, .random = {}, .frames = {}, .log = {.shared = true}, .recording = {}};

constinit Game& game = sharedMatch.game;
