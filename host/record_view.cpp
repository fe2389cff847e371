#include "record_view.h"

#include "src/record/names.h"

namespace pitchhost {

const char* stateName(int32_t state) { return recordValueName(kMatchStateNames, state); }

}  // namespace pitchhost
