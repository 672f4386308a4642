// The math block's work on each delivery of TheMathMeasRtlDataList, which its
// net manager ("aMathNetMgr", executors/math/) hands on: it sets which targets run, queues the kills, hands the
// up-map lists to the up-mapper and the environment records to the environment
// managers. Programs change hands in the fetch (mathmeas/runtime/math_cpp_net_mgr.h).
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"

// What the block's executors read: per target whether it runs and how many
// stops of its running execution are queued; the environments.
struct MathBlockState {
    bool runs[MATHMEAS_TARGETS] = {};
    int32_t stopsQueued[MATHMEAS_TARGETS] = {};
    MathMeas_Environment global;
    MathMeas_Environment histogram;
    MathMeas_Environment math[4];
    MathMeas_Environment meas[MATHMEAS_MEAS_SLOTS];
};

extern MathBlockState mathBlockState;

// The block's work on the identifiers of one delivery (element 0 first).
void mathNetMgrProcessChanges(const int32_t* ids, int32_t count);

// Shell: per target whether it runs, the program it holds and the stops queued;
// per measurement slot a few environment fields.
void mathNetMgrShow();
