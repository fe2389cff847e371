// TEMPORARY: the vector environment does not write replays yet; this goes when it does.
#include "host/vector_env.h"

void pitchhost::VectorEnv::saveReplay(int, const std::string&) {
  throw EnvError("saveReplay: this build of the vector environment writes no replays yet");
}
