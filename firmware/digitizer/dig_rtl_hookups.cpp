#include "digitizer/dig_rtl_hookups.h"

#include <atomic>

#include "mapper/acq_rtl_data.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;
constexpr int32_t ACQ_COUNT_REQUEST_ITEM = 0x200006;
constexpr int32_t REF_OSC_ITEM = 0x200007;

// The net manager's copy writes the record, the executor's pass keeps it.
struct KeptWord {
    uint32_t record = 0;
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> deliveries{0};

    void keep()
    {
        value.store(record);
        deliveries.fetch_add(1);
    }
    DigReceivedWord read() const { return DigReceivedWord{value.load(), deliveries.load()}; }
};

KeptWord countRequest, refOsc;

void receiveInto(int32_t identifier, RtlResetLevels level, KeptWord& word, ConsFuncObject::Function keep)
{
    word.record = 0;
    word.value.store(0);
    word.deliveries.store(0);
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(level, identifier, &word.record, sizeof word.record));
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, identifier, new ConsFuncObject(keep));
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
