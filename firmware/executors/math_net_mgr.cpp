/*
 * Sorts the records of one delivery by identifier: a program record sets whether its target runs,
 * the kill record queues stops, the up-map record goes to mathUpMapper and the others to an
 * environment. The results land in the global mathBlockState, which the block's executors read.
 * Identifiers are worked in the order given, so a kill is judged by the run state that the entries
 * before it have left.
 */
#include "executors/math_net_mgr.h"

#include <cstdio>

#include "platform/sys_assert.h"
#include "shellSym.h"
#include "executors/math_up_mapper.h"

MathBlockState mathBlockState;

namespace {

template <class Record>
const Record& received(int32_t identifier)
{
    // The cast is unchecked: Record must be the type stored under this identifier, and the record
    // must exist. mathNetMgrProcessChanges tests for null before any call gets here.
    return *static_cast<const Record*>(mathReceivedRecord(identifier));
}

// The kill list from its last entry to its first; an identifier that names no
// target is passed over.
void queueKills(const MathMeas_RTL_KillRequests& kills)
{
    // Cut before it is used as an index; a count of zero or less makes no pass.
    const int32_t count = kills.count > MATHMEAS_MAX_KILLS ? MATHMEAS_MAX_KILLS : kills.count;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t target = mathMeasTargetOfSlot(kills.slot[i]);
        // Only a running target takes a stop. Stops add to those already queued, so a slot listed
        // twice adds two.
        if (target >= 0 && mathBlockState.runs[target])
            ++mathBlockState.stopsQueued[target];
    }
}

// Three record kinds share the global environment. The specific kinds pick their element by the
// distance from the first identifier: MATHMEAS_MATH_SPECIFIC_ITEM + 2 fills math[2]. An identifier
// outside these ranges changes nothing.
void takeEnvironment(int32_t id)
{
    MathBlockState& s = mathBlockState;
    if (id == MATHMEAS_ENVIRONMENT_ITEM)
        MathMeas_Environment_Manager(s.global).setGlobalEnvironmentInfo(&received<MathMeas_RTL_Environment>(id));
    else if (id == MATHMEAS_MATH_ENVIRONMENT_ITEM)
        MathMeas_Environment_Manager(s.global).setGlobalMathEnvironmentInfo(&received<MathMeas_RTL_MathEnvironment>(id));
    else if (id == MATHMEAS_MEAS_ENVIRONMENT_ITEM)
        MathMeas_Environment_Manager(s.global).setGlobalMeasEnvironmentInfo(&received<MathMeas_RTL_MeasEnvironment>(id));
    else if (id == MATHMEAS_HISTO_ENVIRONMENT_ITEM)
        MathMeas_Environment_Manager(s.histogram)
            .setGlobalHistEnvironmentInfo(&received<MathMeas_RTL_HistogramEnvironment>(id));
    else if (id >= MATHMEAS_MATH_SPECIFIC_ITEM && id < MATHMEAS_MATH_SPECIFIC_ITEM + 4)
        MathMeas_Environment_Manager(s.math[id - MATHMEAS_MATH_SPECIFIC_ITEM])
            .setSpecificMathEnvironmentInfo(&received<MathMeas_RTL_MathSpecificEnvironment>(id));
    else if (id >= MATHMEAS_MEAS_SPECIFIC_ITEM && id < MATHMEAS_MEAS_SPECIFIC_ITEM + MATHMEAS_MEAS_SLOTS)
        MathMeas_Environment_Manager(s.meas[id - MATHMEAS_MEAS_SPECIFIC_ITEM])
            .setSpecificMeasEnvironmentInfo(&received<MathMeas_RTL_MeasSpecificEnvironment>(id));
}

}  // namespace

void mathNetMgrProcessChanges(const int32_t* ids, int32_t count)
{
    // Set ahead of the loop, so that the environment managers used in it work under this
    // delivery's transaction id.
    MathMeas_Environment_Manager::setCurrentTransactionStamp(TheMathRtlDataList.getTransactionId());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ids[i];
        if (id == 0 || mathReceivedRecord(id) == nullptr)
            continue;
        const int32_t target = mathMeasTargetOfItem(id);
        // Any activation flag other than 1 marks the target as not running; stops already queued
        // for it stay.
        if (target >= 0)
            mathBlockState.runs[target] = received<MathMeas_RTL_Data_Pointer>(id).activationFlag == 1;
        else if (id == MATHMEAS_KILL_ITEM)
            queueKills(received<MathMeas_RTL_KillRequests>(id));
        else if (id == MATHMEAS_UPMAP_ITEM)
            mathUpMapper.takeRequests(received<MathMeas_RTL_UpMapRequests>(id));
        else
            takeEnvironment(id);
    }
}

void mathNetMgrShow()
{
    const MathBlockState& s = mathBlockState;
    for (int32_t t = 0; t < MATHMEAS_TARGETS; ++t)
        std::printf("target %2d: runs %d, program 0x%08x, stops %d\n", static_cast<int>(t), s.runs[t] ? 1 : 0,
                    static_cast<unsigned>(TheMathCppNetMgr.heldHandle(t)), static_cast<int>(s.stopsQueued[t]));
    for (int32_t k = 0; k < MATHMEAS_MEAS_SLOTS; ++k) {
        const MathMeas_Environment& e = s.meas[k];
        std::printf("slot %d: high %.3f, low %.3f, direction %d/%d, cleared %d\n", static_cast<int>(k),
                    static_cast<double>(e.highRefRelative), static_cast<double>(e.lowRefRelative),
                    static_cast<int>(e.source.direction), static_cast<int>(e.secondSource.direction),
                    e.changed ? 1 : 0);
    }
    std::printf("histogram: cleared %d; null waveforms %d\n", s.histogram.changed ? 1 : 0,
                s.global.nullWaveforms ? 1 : 0);
    std::fflush(stdout);
}

SHELL_FUNC(mathNetMgrShow);
