#include "acquisition/acq_setup_records.h"

AcqSetup acqSetup = {};

// Until the timebase assigns digitizers, demultiplexer A (id 1, index 1) holds the
// trigger information.
TimebaseSetup tSetup = [] {
    TimebaseSetup t{};
    for (int g = 0; g < TSETUP_FRAME_GROUPS; ++g) {
        t.trigDemuxId[g] = 1;
        t.trigDemuxIndex[g] = 1;
    }
    return t;
}();
