// A second person at the page (play.html's "Two players"): he steers a player of team 1 as a
// host-side player, by the rule of the agents' players (host/vector_env.h): in open play his
// player runs where his keys say, not where the engine sends him, and his kick, while his player
// holds the ball, is the engine's own pass for his team toward his aim (bridge/matches.h
// matchPassBall); a kick that the engine orders for his carrier by itself is taken back. In every
// other state the engine moves him, so no restart waits on him. The engine stays the referee.
#pragma once

#include <cstdint>

#include "host/driver.h"

namespace pitchhost {

// The player of team 1 he steers after this frame: the carrier while his side holds the ball,
// else its field player nearest the ball (the goalkeeper only when there is nobody else),
// `current` kept unless another is nearer by more than 3 m, so that he does not flicker.
int secondPersonPlayer(const World& w, const StepOutputs& out, int playersPerTeam, int current);

// Where his keys (the aim bits, a world direction) send player p: 3 m that way, or where he
// stands when he holds none. False without a direction.
bool secondPersonTarget(const PlayerBody& p, uint32_t keys, float& tx, float& ty);

}  // namespace pitchhost
