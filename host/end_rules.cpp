/*
 * Keeps the minutes of the timed end modes in one switch, from which the text and the host's limit
 * are derived.
 */
#include "host/end_rules.h"

namespace pitchhost {

int endRuleMinutes(int32_t endMode) {
  switch (endMode) {
    case 0: return 8;
    case 1: return 5;
    case 2: return 3;
    default: return 0;
  }
}

std::string endRuleText(int32_t endMode) {
  switch (endMode) {
    case 0:
    case 1:
    case 2: return std::to_string(endRuleMinutes(endMode)) + " minutes";
    case 3: return "8 goals";
    case 4: return "5 goals";
    case 5: return "3 goals";
    default: return "never";
  }
}

double defaultHostLimitMinutes(int32_t endMode) {
  int minutes = endRuleMinutes(endMode);
  // Mode 1 gives 5 + 2.0 = 7; modes 3 to 5 and unknown ones give 0 minutes, hence 30.
  return minutes > 0 ? minutes + 2.0 : 30.0;
}

}  // namespace pitchhost
