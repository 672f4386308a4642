// The measurement types this compiler knows, with their readable names. The
// first MEAS_SNAPSHOT_ENTRIES entries are the snapshot's measurements, in its order.
#pragma once
#include <cstdint>

struct MeasTypeName {
    uint32_t id;        // enumerator of measMgr_type
    const char* name;
    bool twoSources;
};

extern const MeasTypeName measTypeNames[];
extern const int measTypeNameCount;
