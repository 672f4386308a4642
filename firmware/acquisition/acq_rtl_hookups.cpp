/*
 * Receives the horizontal settings delivered to the acquisition block, keeps a copy of each, and
 * sets the engine up from them. rtlHorizHookup ties the items to file-scope records and small
 * consumers; a consumer first keeps its record and then passes on what has to act at once. A last
 * consumer, tied to three of the items, sets the acquisition type and the timebase's engine. Other
 * code reads the kept values through the Received functions, while the two Arrived functions look
 * at the record itself.
 */
#include "acquisition/acq_rtl_hookups.h"

#include <cstdio>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/timebase_engine.h"
#include "mapper/acq_kept_record.h"
#include "shellSym.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;

template <typename T>
using Kept = AcqKeptRecord<T>;

// At namespace scope because the consumers are lambdas without captures, which can reach the
// records only by name.
Kept<HorizAcqState> acqState;
Kept<uint32_t> acqType;
Kept<HorizUserUnits> userUnits;
Kept<HorizTrigPos> trigPos;
Kept<HorizAverages> averages;
Kept<HorizRunStop> runStop;
Kept<HorizOrr> orr;
Kept<uint8_t> resetEvent;
Kept<int32_t> frameCount;

// Gives the items registered through it the same reset kind and priority; the frame count is
// hooked up by hand below.
template <typename T>
void receiveInto(int32_t identifier, Kept<T>& kept, ConsFuncObject::Function keep)
{
    acqReceiveInto(identifier, RTL_RESET_ACQ, kept, keep, UPDATE_PRIORITY);
}

}  // namespace

void rtlHorizHookup()
{
    receiveInto(HORIZ_ACQ_STATE_ITEM, acqState, [] {
        acqState.keep();
        mainTimeBase = acqState.read().value;
    });
    receiveInto(HORIZ_ACQ_TYPE_ITEM, acqType, [] { acqType.keep(); });
    // The three values reach the engine from one kept copy, so they belong to the same delivery.
    receiveInto(HORIZ_USER_UNITS_ITEM, userUnits, [] {
        userUnits.keep();
        const HorizUserUnits units = userUnits.read().value;
        acqEngineTakeUserUnits(units.timePerDiv, units.screenOffset, units.sampleInterval);
    });
    receiveInto(HORIZ_TRIG_POS_ITEM, trigPos, [] { trigPos.keep(); });
    receiveInto(HORIZ_AVERAGES_ITEM, averages, [] { averages.keep(); });
    receiveInto(HORIZ_RUN_STOP_ITEM, runStop, [] { runStop.keep(); });
    receiveInto(HORIZ_ORR_ITEM, orr, [] { orr.keep(); });
    // The value delivered is not looked at: the delivery itself is the event, and
    // horizResetEventsReceived returns the count of deliveries.
    receiveInto(HORIZ_RESET_EVENT_ITEM, resetEvent, [] {
        resetEvent.keep();
        // A full reset: every active channel's slot is made anew.
        for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
            if (activeChannelList[ch] == ACQ_CHANNEL_ON)
                chanAttributeList[ch] = 1;
    });

    // The frame count has one receiver, the digitizer's; the horizontal system
    // takes its own copy from that record.
    frameCount.clear();
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, HORIZ_FRAME_COUNT_ITEM, new ConsFuncObject([] {
        // Copied from the list's own storage, which has to hold an int32_t for this item, and then
        // kept like the others.
        frameCount.record = *static_cast<const int32_t*>(TheAcqRtlDataList.openDataForRead(HORIZ_FRAME_COUNT_ITEM));
        frameCount.keep();
    }));

    // After the records of the batch are kept: the engine is set up for the next
    // cycle (the timebase's part; the fast raster has no engine).
    const int32_t engineItems[] = {HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_FRAME_COUNT_ITEM};
    // Shares its priority with the consumers above and is added after them. A delivery of any of
    // the three items leads here.
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, engineItems, 3, new ConsFuncObject([] {
        // Type 0 counts as real time, as in getMappedAcquireType.
        const uint32_t type = acqType.read().value == 0 ? ACQ_TYPE_RT : acqType.read().value;
        // The type the next cycle is acquired with, which the movers dispatch on.
        acqSetup.acqType = type;
        if (type != ACQ_TYPE_ZVH)
            horizModeUpdateAcqEngine(type == ACQ_TYPE_TREVANISH, frameCount.read().value);
    }));
}

// Returns the record rather than the kept copy, so it does not depend on the consumer having run.
uint32_t horizAcqTypeArrived() { return acqType.record; }
HorizRunStop horizRunStopArrived() { return runStop.record; }

HorizReceived<HorizAcqState> horizAcqStateReceived() { return acqState.read(); }
HorizReceived<uint32_t> horizAcqTypeReceived() { return acqType.read(); }
HorizReceived<HorizUserUnits> horizUserUnitsReceived() { return userUnits.read(); }
HorizReceived<HorizTrigPos> horizTrigPosReceived() { return trigPos.read(); }
HorizReceived<HorizAverages> horizAveragesReceived() { return averages.read(); }
HorizReceived<HorizRunStop> horizRunStopReceived() { return runStop.read(); }
HorizReceived<HorizOrr> horizOrrReceived() { return orr.read(); }
uint32_t horizResetEventsReceived() { return resetEvent.read().deliveries; }
HorizReceived<int32_t> horizFrameCountReceived() { return frameCount.read(); }

void showHorizRunStop()
{
    // State and mode are enumerator ids, hence hexadecimal: run shows as 0x660004.
    const HorizReceived<HorizRunStop> r = horizRunStopReceived();
    std::printf("run state %#x, stop after %#x (%u deliveries), %u reset events\n",
                static_cast<unsigned>(r.value.runState), static_cast<unsigned>(r.value.stopAfter),
                static_cast<unsigned>(r.deliveries), static_cast<unsigned>(horizResetEventsReceived()));
}

SHELL_FUNC(showHorizRunStop);
