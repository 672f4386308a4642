// The acquisition-control receivers of the acquisition block: a count request
// sends the acquisition count up, a new sample-clock reference switches the clock.
#include "acquisition/acq_rtl_hookups.h"

#include "acquisition/acq_sdt_lib.h"
#include "acquisition/timebase.h"
#include "mapper/acq_rtl_data.h"

uint32_t acquisitionCountRequest = 0;
uint32_t refOsc = 0;

namespace {

constexpr int32_t ACQ_COUNT_REQUEST_ITEM = 0x200006;
constexpr int32_t REF_OSC_ITEM = 0x200007;
constexpr SchedPriority REQUEST_PRIORITY = 0;
constexpr SchedPriority UPDATE_PRIORITY = 5;
// Only this value asks for the count; others are delivered and ignored.
constexpr uint32_t COUNT_REQUESTED = 1;

}  // namespace

void consumeAcqCountReqest()
{
    if (acquisitionCountRequest == COUNT_REQUESTED)
        upMapAcqCount();
}

void consumeRefOscChange() { changeClockReference(refOsc); }

void rtlAcquireHookup()
{
    auto* countConsumer = new ConsFuncObject(consumeAcqCountReqest);
    auto* refOscConsumer = new ConsFuncObject(consumeRefOscChange);
    // Asking for the count changes nothing of the acquisition; the reference clock does.
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, ACQ_COUNT_REQUEST_ITEM, &acquisitionCountRequest,
                                                 sizeof acquisitionCountRequest));
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ACQ, REF_OSC_ITEM, &refOsc, sizeof refOsc));
    TheAcqConsFuncDataDispatcher.addConsFunc(REQUEST_PRIORITY, ACQ_COUNT_REQUEST_ITEM, countConsumer);
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, REF_OSC_ITEM, refOscConsumer);
}
