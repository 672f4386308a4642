// Switching channels off with everything that reads them.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// Channels first..last (0-3) whose user state (wfmMgr_state) is ON become OFF and
// inactive; a math that reads one of them goes OFF and inactive too, and the
// measurements and the histogram that read a channel or such a math go inactive
// (the histogram OFF). The resource table is read, not changed.
void deactivateChans(int32_t first, int32_t last, int16_t* activationStates, uint32_t* userStates,
                     const dbmsBlock* resourceTable, uint32_t* histogramState);
