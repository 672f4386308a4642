#include "digitizer/dig_rtl_hookups.h"

#include "mapper/acq_kept_record.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;
constexpr int32_t ACQ_COUNT_REQUEST_ITEM = 0x200006;
constexpr int32_t REF_OSC_ITEM = 0x200007;

AcqKeptRecord<uint32_t> countRequest, refOsc;

void receiveInto(int32_t identifier, RtlResetLevels level, AcqKeptRecord<uint32_t>& word,
                 ConsFuncObject::Function keep)
{
    acqReceiveInto(identifier, level, word, keep, UPDATE_PRIORITY);
}

}  // namespace

void rtlAcquireHookup()
{
    // Asking for the count changes nothing of the acquisition; the reference clock does.
    receiveInto(ACQ_COUNT_REQUEST_ITEM, RTL_RESET_ASYNC, countRequest, [] { countRequest.keep(); });
    receiveInto(REF_OSC_ITEM, RTL_RESET_ACQ, refOsc, [] { refOsc.keep(); });
}

DigReceivedWord acqCountRequestReceived() { return countRequest.read(); }
DigReceivedWord refOscReceived() { return refOsc.read(); }
