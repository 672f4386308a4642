// The math block's up-mapper ("mathUpMapper"): the measurement slots whose
// results go up on the fast and the slow up-data queue, as item 700 last listed
// them.
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_rtl_records.h"

class MathUpMapper {
public:
    // Takes the lists of a received item 700; counts beyond the nine slots are cut.
    void takeRequests(const MathMeas_RTL_UpMapRequests& requests);

    int32_t fastCount() const { return fastN; }
    int32_t slowCount() const { return slowN; }
    uint32_t fastSlot(int32_t i) const { return fast[i]; }
    uint32_t slowSlot(int32_t i) const { return slow[i]; }

private:
    int32_t fastN = 0;
    int32_t slowN = 0;
    uint32_t fast[MATHMEAS_MEAS_SLOTS] = {};
    uint32_t slow[MATHMEAS_MEAS_SLOTS] = {};
};

extern MathUpMapper mathUpMapper;
