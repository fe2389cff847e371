// The library's end rules (gameEndMode) as the host sees them: their time, their text, and when
// the host gives up on a match that has not ended. Shared by pitchcraft-sim and the
// WebAssembly module, which must report them alike.
#pragma once

#include <cstdint>
#include <string>

namespace pitchhost {

// The gameEndMode's minutes of match time, or 0 for an end by goals or never.
int endRuleMinutes(int32_t endMode);
// "8 minutes", "3 goals", "never".
std::string endRuleText(int32_t endMode);
// The match time after which the host gives up when no limit is asked for: the end rule's time
// plus 2 minutes, or 30 minutes for an end by goals.
double defaultHostLimitMinutes(int32_t endMode);

}  // namespace pitchhost
