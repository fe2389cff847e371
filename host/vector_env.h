// The vector environment: N matches, each with its simulated world, stepped together for agents.
//
// One call steps every match by one agent step (frameSkip host frames with the action held),
// on a pool of threads; the caller owns every array it passes (actions in; observations,
// rewards and end flags out), and nothing is copied per step beyond writing into them. A match
// that ended in one step is reset by the next step call, with its next seed, and that call
// writes its first observation (reward 0, not ended): the "next step" rule of vectorised
// environments.
//
// Agents are host-side players: an agent's player moves and kicks as its agent says, the
// engine's AI plays everyone else. In AgentMode::Person the one agent is the person's player
// of team 0 with a person's controls (the keys of the page: eight directions or none, the kick
// to pass or switch, the charged shot); in Team0 every player of team 0 is an agent, in
// BothTeams every player of both teams.
//
// Frames: each agent sees the pitch in its own team's frame, the goal it attacks at +Y (team 1's
// view is turned by half a turn), so one policy serves both sides.
//
// Sections: configuration | actions | observations | VectorEnv.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pitchhost {

// A caller's mistake (an action out of range, an unknown scenario, a step after the end without
// a reset, a wrong size): the message names the match, the agent and the value.
class EnvError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

enum class AgentMode { Person, Team0, BothTeams };

struct VectorEnvConfig {
  int numMatches = 1;
  int threads = 0;                    // 0: one per core of the machine, at most one per match
  std::string scenario = "11_vs_11";  // one of scenarioNames()
  int playersPerTeam = 0;             // 0: the scenario's own; else 1 to 11 where it allows
  AgentMode agents = AgentMode::Person;
  int32_t controlMode = 3;  // AgentMode::Person: the engine's control mode for the person (1 to 4)
  int frameSkip = 1;        // host frames per agent step, the action held through them
  int64_t maxSteps = 0;     // agent steps after which an episode is truncated; 0: never
  int fps = 30;             // host frames per second of match time
  bool engineHints = false;  // fill hints(): what the engine would have done for each agent
};

// The scenarios by name: drills with their own start positions and end rules, and whole matches.
std::vector<std::string> scenarioNames();

// ---------------------------------------------------------------------------------------------
// Actions: two integers per agent.

inline constexpr int kActionSize = 2;
// [0] direction: 0 none, 1 to 8 the eight directions clockwise from +Y (toward the goal the
// agent attacks): 1 +Y, 2 +X+Y, 3 +X, 4 +X-Y, 5 -Y, 6 -X-Y, 7 -X, 8 -X+Y, in the agent's frame.
inline constexpr int kDirections = 9;
// [1] kick: 0 none, 1 a tap (pass toward the direction, or switch player without the ball),
// 2 to 4 the charged shot at a third, two thirds and full power.
inline constexpr int kKicks = 5;

// ---------------------------------------------------------------------------------------------
// Observations: one float vector per agent, its fields listed once in observationFields().

struct ObservationField {
  const char* name;  // e.g. "ball", "own_players", "holder"
  int offset;        // first float in the vector
  int size;          // floats
  const char* meaning;  // one line, with units and ranges, for the docs and the dict form
};
const std::vector<ObservationField>& observationFields();
int observationSize();

// What the engine would have done for an agent's player in the last step (engineHints).
struct EngineHint {
  float targetX, targetY;  // the engine's target, in the agent's frame
  int32_t role;            // the record's role
  int32_t decision;        // 0 none, 1 pass, 2 shot, 3 dribble (the carrier's choice)
};

// ---------------------------------------------------------------------------------------------

class VectorEnv {
public:
  explicit VectorEnv(const VectorEnvConfig& config);  // throws EnvError
  ~VectorEnv();
  VectorEnv(const VectorEnv&) = delete;
  VectorEnv& operator=(const VectorEnv&) = delete;

  int numMatches() const;
  int agentsPerMatch() const;
  // The team (0 or 1) and index of agent a's player in every match.
  int agentTeam(int agent) const;
  int agentPlayer(int agent) const;

  // Starts a new episode of every match, match i seeded with seeds[i] (any value; the same seed
  // gives the same episode); writes obs[numMatches][agentsPerMatch][observationSize()].
  void reset(const uint32_t* seeds, float* obs);
  // The same for one match alone.
  void resetMatch(int match, uint32_t seed, float* obs);
  // One agent step of every match: actions[numMatches][agentsPerMatch][kActionSize] in;
  // obs as above, rewards[numMatches][agentsPerMatch] (goals scored minus conceded by the
  // agent's team in this step), terminated[numMatches] (the match or the drill ended),
  // truncated[numMatches] (maxSteps reached) out. Throws EnvError for an action out of range,
  // before any match moves.
  void step(const int32_t* actions, float* obs, float* rewards, uint8_t* terminated, uint8_t* truncated);
  // hints[numMatches][agentsPerMatch] of the last step (engineHints only).
  void hints(EngineHint* out) const;

  // For drawing and saving: the match's world, record and score, read-only.
  struct MatchView;
  const MatchView& view(int match) const;

  // Replays: from now on the frames of match i are kept, until saveReplay writes them as a
  // replay file that replay.html opens (and forgets them).
  void keepReplay(int match);
  void saveReplay(int match, const std::string& path);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pitchhost
