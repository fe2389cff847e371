// Plays one episode of one whole match (11 a side) in the vector environment with random
// actions on one thread and prints its number of agent steps: scripts/bench_agents.sh runs it
// under callgrind twice, collecting inside VectorEnv::step and then inside the match frames it
// plays (MatchDriver::playFrame), so that the environment's own instructions (actions,
// observations, rewards) stand beside the frame's, a split that does not drift with the load.
// Usage: pitchcraft_agents_instructions [BothTeams|Team0|Person [SEED]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host/vector_env.h"

int main(int argc, char** argv) {
  pitchhost::VectorEnvConfig config;
  config.threads = 1;
  config.scenario = "11_vs_11";
  config.agents = pitchhost::AgentMode::BothTeams;
  if (argc > 1 && std::strcmp(argv[1], "Team0") == 0) config.agents = pitchhost::AgentMode::Team0;
  if (argc > 1 && std::strcmp(argv[1], "Person") == 0) config.agents = pitchhost::AgentMode::Person;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 7;
  pitchhost::VectorEnv env(config);
  const size_t agents = static_cast<size_t>(env.agentsPerMatch());
  std::vector<float> obs(agents * static_cast<size_t>(pitchhost::observationSize())), rewards(agents);
  std::vector<int32_t> actions(agents * pitchhost::kActionSize);
  uint8_t terminated = 0, truncated = 0;
  env.reset(&seed, obs.data());

  std::mt19937 generator(seed);
  std::uniform_int_distribution<int32_t> direction(0, pitchhost::kDirections - 1);
  std::uniform_int_distribution<int32_t> kick(0, pitchhost::kKicks - 1);
  long long steps = 0;
  while (terminated == 0 && truncated == 0) {
    for (size_t i = 0; i < actions.size(); i += pitchhost::kActionSize) {
      actions[i] = direction(generator);
      actions[i + 1] = kick(generator);
    }
    env.step(actions.data(), obs.data(), rewards.data(), &terminated, &truncated);
    ++steps;
  }
  std::printf("steps %lld agents %zu\n", steps, agents);
  return 0;
}
