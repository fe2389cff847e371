/*
 * Compares the host's constants for match states, roles and key bits with the library's list while
 * compiling, so a value that differs stops the build, and looks up state names in that same list.
 */
#include "record_view.h"

#include "src/record/names.h"

namespace pitchhost {

// The host's copy of the values against their one list, as the host compiles.
#define PITCHCRAFT_CHECK_HOST_VALUE(kind, identifier, value, name) \
  static_assert(k##kind##identifier == (value), name " differs from src/record/names.h");
#define PITCHCRAFT_CHECK_STATE(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(State, identifier, value, name)
#define PITCHCRAFT_CHECK_ROLE(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(Role, identifier, value, name)
#define PITCHCRAFT_CHECK_KEY(identifier, value, name) PITCHCRAFT_CHECK_HOST_VALUE(Key, identifier, value, name)
// A list entry with no host constant of that name fails to compile too.
PITCHCRAFT_MATCH_STATES(PITCHCRAFT_CHECK_STATE)
PITCHCRAFT_ROLES(PITCHCRAFT_CHECK_ROLE)
PITCHCRAFT_KEY_BITS(PITCHCRAFT_CHECK_KEY)
#undef PITCHCRAFT_CHECK_STATE
#undef PITCHCRAFT_CHECK_ROLE
#undef PITCHCRAFT_CHECK_KEY
#undef PITCHCRAFT_CHECK_HOST_VALUE

const char* stateName(int32_t state) { return recordValueName(kMatchStateNames, state); }

}  // namespace pitchhost
