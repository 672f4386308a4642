/*
 * Borrows the current record of one waveform slot for a shell command: it asks the slot manager
 * for a read, waits on the shell's own queue for the grant, hands the waveform to the caller's
 * function and gives the grant back. A wait that runs out is followed by a cancel. The queue and
 * its process identifier are made on the first call and shared by later ones.
 */
#include "mathmeas/conversions/mathmeas_dbg_slot.h"

#include <cstdint>
#include <cstdio>

#include "executive/exec_records.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "msgQLib.h"
#include "sdt.h"
#include "tickLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

namespace {

constexpr int32_t kReadRequestId = 192;
constexpr int32_t kReadTimeoutWord = 99999900;
constexpr int kWaitTicksPerTry = 2;

// One queue for the shell's reads: the slot manager may answer a read the
// shell gave up on, so the queue outlives every call.
struct ShellReader {
    MSG_Q_ID queue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
    // Initialised from queue, so the two members have to keep this order.
    SDL_PId pid = xRegisterQueue(queue);
};
ShellReader& reader()
{
    static ShellReader* r = new ShellReader();
    return *r;
}

// The next signal of the kind within about seconds; false when none came.
bool receive(int32_t id, unsigned char* buf, int& n, int seconds)
{
    // At 60 ticks a second, 5 seconds make 5 * 60 / 2 + 1 = 151 tries. A signal of another kind is
    // dropped and uses up a try too.
    const int tries = seconds * sysClkRateGet() / kWaitTicksPerTry + 1;
    for (int k = 0; k < tries; ++k) {
        n = msgQReceive(reader().queue, reinterpret_cast<char*>(buf), SDT_MAX_RECORD, kWaitTicksPerTry);
        if (n >= SDT_HEADER_BYTES && reinterpret_cast<xSignalNode>(buf)->id == id)
            return true;
    }
    return false;
}

}  // namespace

bool mathmeasDbgWithSlotRecord(const char* who, int slot, const std::function<void(WfmFacade*)>& use)
{
    SlotReqList list{};
    list.slotIds[0] = static_cast<WfmSlotIdType>(slot);
    list.numberOfSlots = 1;
    const TimestampStructType any{};
    sendRead(reader().pid, SDL_NULL, &kReadRequestId, &list, &any, kReadTimeoutWord);
    unsigned char buf[SDT_MAX_RECORD];
    int n = 0;
    if (!receive(sig::ReadGrant, buf, n, 5)) {
        sendCancelSetRead(reader().pid, SDL_NULL, &kReadRequestId, &list);
        receive(sig::SetReadCancelled, buf, n, 5);
        std::printf("%s: slot %d granted no record\n", who, slot);
        return false;
    }
    SignalParamReader r(xParams(reinterpret_cast<xSignalNode>(buf)), static_cast<size_t>(n - SDT_HEADER_BYTES));
    int32_t request = 0;
    TimestampStructType stamp;
    SlotDataList data;
    r.getInt(&request);
    r.get(&stamp);
    r.get(&data);
    auto* w = data.numberOfEntries > 0 ? static_cast<WfmFacade*>(xWordToPointer(data.slotData[0])) : nullptr;
    if (w == nullptr)
        std::printf("%s: slot %d has no waveform\n", who, slot);
    else
        use(w);
    // Sent even when the grant carried no waveform, and only after use has returned, so use must
    // not keep the pointer.
    sendReadDoneList(reader().pid, SDL_NULL, &kReadRequestId, &list);
    return w != nullptr;
}
