// A service entry for the shell: the edge finder on the current record of a
// waveform slot, read through a grant of the slot manager like an executor's.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "executive/exec_records.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "msgQLib.h"
#include "sdt.h"
#include "shellSym.h"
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
    const int tries = seconds * sysClkRateGet() / kWaitTicksPerTry + 1;
    for (int k = 0; k < tries; ++k) {
        n = msgQReceive(reader().queue, reinterpret_cast<char*>(buf), SDT_MAX_RECORD, kWaitTicksPerTry);
        if (n >= SDT_HEADER_BYTES && reinterpret_cast<xSignalNode>(buf)->id == id)
            return true;
    }
    return false;
}

void findOn(WfmFacade* w, int slot, double level, double hysteresis, char slope, double start, double end,
            Qual& qual)
{
    Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(w, 0, 0);
    if (s == nullptr) {
        std::printf("mathmeasDbgFindEdge: slot %d holds no vector record\n", slot);
        return;
    }
    const int32_t n = s->getRecordLength();
    if (n <= 0) {
        std::printf("mathmeasDbgFindEdge: slot %d holds no samples\n", slot);
        delete s;
        return;
    }
    // The window stays on the record: the search itself reads what it is given.
    auto onRecord = [n](double x) { return x < 0 ? 0.0 : (x > n - 1 ? n - 1.0 : x); };
    start = onRecord(start);
    end = onRecord(end);
    const auto first = static_cast<int32_t>(std::floor(start < end ? start : end));
    const auto last = static_cast<int32_t>(std::ceil(start < end ? end : start));
    double min, max;
    int32_t minIndex, maxIndex;
    // The codes the window holds decide whether the walk tests for nulls.
    const int32_t fancy = s->dominmax(first, last, min, minIndex, max, maxIndex);
    double armCross = 0, trigCross = 0;
    const char found = s->findEdge(fancy, start, end, 1, slope, level, QUAL_GOOD, hysteresis, armCross, trigCross,
                                   qual, 0, 0.0);
    std::printf("mathmeasDbgFindEdge: slot %d armCross %.6f trigCross %.6f quality %d slope %c\n", slot, armCross,
                trigCross, static_cast<int>(qual), found);
    delete s;
}

}  // namespace

// The edge of slope "+", "-" or "?" at level with the hysteresis (units) that
// the record of the slot shows first in the window start..end (sample indices),
// walked forward; the quality found, -1 without a record.
int mathmeasDbgFindEdge(int slot, double level, double hysteresis, const char* slope, double start, double end)
{
    const bool slopeKnown = slope != nullptr && (slope[0] == '+' || slope[0] == '-' || slope[0] == '?');
    if (slot < 0 || slot > WFM_SLOT_ID_LAST || !slopeKnown) {
        std::printf("usage: mathmeasDbgFindEdge slot, level, hysteresis, \"+\"|\"-\"|\"?\", start, end\n");
        return -1;
    }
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
        std::printf("mathmeasDbgFindEdge: slot %d granted no record\n", slot);
        return -1;
    }
    SignalParamReader r(xParams(reinterpret_cast<xSignalNode>(buf)), static_cast<size_t>(n - SDT_HEADER_BYTES));
    int32_t request = 0;
    TimestampStructType stamp;
    SlotDataList data;
    r.getInt(&request);
    r.get(&stamp);
    r.get(&data);
    auto* w = data.numberOfEntries > 0 ? static_cast<WfmFacade*>(xWordToPointer(data.slotData[0])) : nullptr;
    Qual qual = -1;
    if (w == nullptr)
        std::printf("mathmeasDbgFindEdge: slot %d has no waveform\n", slot);
    else
        findOn(w, slot, level, hysteresis, slope[0], start, end, qual);
    sendReadDoneList(reader().pid, SDL_NULL, &kReadRequestId, &list);
    return qual;
}

SHELL_FUNC(mathmeasDbgFindEdge);
