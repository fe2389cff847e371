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
// Person: the agent's direction becomes the aim keys (in team 0's frame, the world's), its kick
// the KeyPass of the page: 1 a tap (power 0), 2 to 4 the charged kick at powers 1/3, 2/3 and 1;
// a kick with no direction goes the way the player faces, as the page sends the last aim.
//
// Team0 and BothTeams, the agents' rule. The engine plays the match as computer against computer
// (control mode 0) and stays its referee: possession, tackles, goals, outs, offside and every
// restart are its own. The host departs from its outputs for agents' players only, and only in
// open play (StateHasBall):
// - it moves an agent's player 3 m along his direction (he brakes to a stop for none), not toward
//   the engine's target; in every other state (the kick-off, the restarts) the engine's targets
//   move everybody, so that no agent can hold a restart up;
// - an agent's kick counts while his player holds the ball (on the first frame of the step): the
//   host writes the world into the record as before a step, with the agents' own targets (where
//   they run: a pass leads its receiver by his target), has the library's own pass run for his
//   team toward that direction (bridge/matches.h matchPassBall, the person's pass: to the
//   team-mate in that direction or into space; an offside pass gives the ball away), raises the
//   kick's speed by its power as the person's charged kick, and the kick order in the record is
//   carried out as any other; a kick without the ball does nothing;
// - a kick that the engine orders in open play for an agent's player who held the ball (its
//   automatic pass or shot; a serve, which ends a restart, stays the engine's) is taken back
//   right after the step, before it is carried out: the record is put as if
//   he had kept the ball (he holds it, no kick order, the pass roles as they were), which is the
//   state the engine leaves when its carrier dribbles. It survives only as the engine's hint.
// Nothing else of the record is written (but, to start a drill, controlledActor before the reset
// key), so every action of every agent leaves a match that the engine could have reached itself,
// and no action can corrupt it.
//
// Episodes start from a record zeroed as a created match's, so that a seed (any value; 0 is not
// the clock) replays its episode; the next episode's seed is a function of the first seed and the
// episode's count (view().seed).
//
// Frames: each agent sees the pitch in its own team's frame, the goal it attacks at +Y (team 1's
// view is turned by half a turn), so one policy serves both sides.
//
// Sections: configuration | VectorEnv.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/agent_io.h"
#include "host/physics.h"

namespace pitchhost {

// A caller's mistake (an action out of range, an unknown scenario, a config out of range, a step
// before the first reset, a bad index): the message names the match, the agent and the value.
class EnvError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Engine: no agents; the engine plays every player (computer against computer), for baselines
// and evaluations of the engine itself. Observations and actions have no agent rows.
enum class AgentMode { Person, Team0, BothTeams, Engine };

struct VectorEnvConfig {
  int numMatches = 1;
  int threads = 0;                    // 0: one per core of the machine, at most one per match
  std::string scenario = "11_vs_11";  // one of scenarioNames()
  int playersPerTeam = 0;             // 0: the scenario's own; else 1 to 11 where it allows
  AgentMode agents = AgentMode::Person;
  int32_t controlMode = 3;   // AgentMode::Person: the engine's control mode for the person (1 to 4)
  int frameSkip = 1;         // host frames per agent step, the action held through them (1 to 100)
  int64_t maxSteps = 0;      // agent steps after which an episode is truncated; 0: never
  int fps = 30;              // host frames per second of match time (1 to 1000)
  bool engineHints = false;  // fill hints(): what the engine would have done for each agent
  // Whole matches: the engine's end rule (0 to 5 as the library's gameEndMode: 8, 5 or 3 minutes,
  // 8, 5 or 3 goals; 6: never, only maxSteps ends it). Drills end by their own rules.
  int32_t gameEndMode = 0;
  float drillSeconds = 20.0f;  // drills: the time limit, seconds of match time (above 0, at most 600)
  // Keep each episode's match report (host/report.h, as pitchcraft-sim's report.json) for
  // lastReport(). It allocates in step(), so it is off unless asked for.
  bool reports = false;
};

// The scenarios by name: drills with their own start positions and end rules, and whole matches.
//
// Drills: team 0 attacks the goal at +Y from a start with the ball at an attacker's feet in open
// play (the reset key gives it to him); a drill ends (terminated) at a goal, the ball out of
// play, the defence winning the ball (a tackle, an interception, a catch, an offside), or after
// drillSeconds. Players a drill does not use stand parked off the pitch beside team 0's goal,
// where they take no part: the host keeps them there, their agents' actions are ignored and the
// observations show them absent.
//   empty_goal           an attacker 20 m out, nobody in goal (2 a side, all of team 1 parked)
//   run_at_keeper        an attacker 25 m out against the goalkeeper alone (2 a side)
//   3_vs_1_with_keeper   three attackers against a defender and the goalkeeper (4 a side)
//   counter_attack       four attackers from the halfway line against two defenders and the
//                        goalkeeper (5 a side)
// Whole matches (playersPerTeam 1 to 11), ended by the engine's end rule (gameEndMode):
//   5_vs_5, 11_vs_11
std::vector<std::string> scenarioNames();

// Actions and observations: host/agent_io.h (kActionSize, kDirections, kKicks, observationFields).

// What the engine would have done for an agent's player in the last frame of the last step
// (engineHints). In the team modes the engine plays every agent's player as its own in every step
// (the host only declines to carry it out), so these are its choices for the world as the agents
// made it. In AgentMode::Person the engine leaves the person's player to the keys: each frame is
// tried first on a copy of the match with the engine playing him (which doubles the engine's
// work), and the hint is what it did there.
struct EngineHint {
  float targetX, targetY;  // the engine's target, in the agent's frame (normalised as positions)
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
  // The team (0 or 1) and index of agent a's player in every match; in AgentMode::Person the
  // player is -1: the person's player changes (the observation's "active" field names him).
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

  // For drawing and saving: the match's world, record and score, read-only, as after the last
  // step. Valid until the next call of view, step or reset. Throws EnvError for a bad index.
  struct MatchView {
    Ball ball;                  // world frame, metres and m/s
    PlayerBody players[2][11];  // [team][player]; slots from playersPerTeam on unused
    bool parked[2][11];         // a drill's players kept off the pitch
    int32_t playersPerTeam;
    int32_t state;     // the record's
    int32_t goals[2];  // team 0's, team 1's
    int32_t teamIdxWithBall, playerIdxWithBall;
    int32_t controlledActor;      // the person's player (AgentMode::Person)
    int32_t timer;                // ms of match time
    int64_t frames;               // host frames of this episode
    int64_t episodeSteps;         // agent steps of this episode
    int64_t episode;              // episodes of this match since reset()
    uint32_t seed;                // the seed of this episode
    const unsigned char* record;  // the 1072 bytes of the match record
  };
  const MatchView& view(int match) const;

  // Replays: from now on the frames of match i are kept (across its resets, one episode after
  // the other; frames kept before and not saved are dropped), until saveReplay writes them as a
  // replay file (replay.jsonl) that viewer/replay.html opens, and forgets them. A path ending in
  // .html writes the viewer page with the replay in it, and the .jsonl file beside it. Keeping
  // frames is the one thing that allocates in step(). saveReplay throws EnvError when the files
  // cannot be written or nothing is kept.
  void keepReplay(int match);
  // reports: the report of match i's last ended episode (terminated or truncated), as JSON text
  // in pitchcraft-sim's report.json form (without "timing" and "files"); "" before any ended.
  // It stays until the match's next episode ends. Throws EnvError without reports.
  std::string lastReport(int match) const;
  void saveReplay(int match, const std::string& path);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pitchhost
