#include "digitizer/dig_rtl_hookups.h"

#include "mapper/acq_kept_record.h"

namespace {

constexpr SchedPriority REQUEST_PRIORITY = 0;
constexpr SchedPriority UPDATE_PRIORITY = 5;
constexpr int32_t ACQ_COUNT_REQUEST_ITEM = 0x200006;
constexpr int32_t REF_OSC_ITEM = 0x200007;

AcqKeptRecord<uint32_t> countRequest, refOsc;
RefOscHandler refOscHandler = nullptr;

void consumeRefOscChange()
{
    refOsc.keep();
    if (refOscHandler != nullptr)
        refOscHandler(refOsc.read().value);
}

}  // namespace

void rtlAcquireHookup()
{
    // Asking for the count changes nothing of the acquisition; the reference clock does.
    acqReceiveInto(ACQ_COUNT_REQUEST_ITEM, RTL_RESET_ASYNC, countRequest, [] { countRequest.keep(); },
                   REQUEST_PRIORITY);
    acqReceiveInto(REF_OSC_ITEM, RTL_RESET_ACQ, refOsc, consumeRefOscChange, UPDATE_PRIORITY);
}

void setRefOscHandler(RefOscHandler handler) { refOscHandler = handler; }

DigReceivedWord acqCountRequestReceived() { return countRequest.read(); }
DigReceivedWord refOscReceived() { return refOsc.read(); }
