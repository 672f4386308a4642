// A reading executor for the acquisition executors' tests: a plain queue with a pid
// that reads channel slots through the slot manager as one set and looks at each
// granted waveform before it gives the grant back.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "executive/exec_records.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "msgQLib.h"
#include "sdt.h"
#include "waveform/wfm_facade.h"

namespace acqtest {

inline bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 2; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

struct Grant {
    TimestampStructType stamp;
    std::vector<uint64_t> transactionIds;
    std::vector<uint64_t> counters;
    std::vector<double> horizScales;
};

class SlotReader {
public:
    SlotReader() : queue(msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO)), pid(xRegisterQueue(queue)) {}

    // Reads the slots as one set, newer than `after`; `look` sees each waveform while
    // the grant is held, and with `hold` the grant is kept until release(). False
    // when no grant came within the time-out (the read is withdrawn then).
    bool read(std::initializer_list<WfmSlotIdType> ids, const TimestampStructType& after, Grant* out,
              int timeoutMs = 20000, const std::function<void(WfmFacade*)>& look = {}, bool hold = false)
    {
        list = SlotReqList{};
        for (WfmSlotIdType id : ids)
            list.slotIds[static_cast<size_t>(list.numberOfSlots++)] = id;
        sendRead(pid, SDL_NULL, &kReqId, &list, &after, 99999900);
        unsigned char buf[SDT_MAX_RECORD];
        for (int waited = 0; waited < timeoutMs; waited += 2) {
            const int n = msgQReceive(queue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
            if (n < SDT_HEADER_BYTES) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            auto* sig = reinterpret_cast<xSignalNode>(buf);
            if (sig->id != sig::ReadGrant)
                continue;
            SignalParamReader r(xParams(sig), static_cast<size_t>(n - SDT_HEADER_BYTES));
            int32_t got = 0;
            SlotDataList data;
            r.getInt(&got);
            r.get(&out->stamp);
            r.get(&data);
            out->transactionIds.clear();
            out->counters.clear();
            out->horizScales.clear();
            for (int k = 0; k < data.numberOfEntries; ++k) {
                auto* w = static_cast<WfmFacade*>(xWordToPointer(data.slotData[static_cast<size_t>(k)]));
                out->transactionIds.push_back(w ? w->transactionId() : 0);
                out->counters.push_back(w ? w->acquisitionCounter() : 0);
                out->horizScales.push_back(w ? w->getImplicitDimensionUserViewScale(0, 0) : 0);
                if (look && w)
                    look(w);
            }
            if (!hold)
                release();
            return true;
        }
        sendCancelSetRead(pid, SDL_NULL, &kReqId, &list);
        for (int waited = 0; waited < 20000; waited += 2) {
            const int n = msgQReceive(queue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
            if (n >= SDT_HEADER_BYTES && reinterpret_cast<xSignalNode>(buf)->id == sig::SetReadCancelled)
                break;
            if (n < SDT_HEADER_BYTES)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Gives back a grant kept by read(..., hold).
    void release() { sendReadDoneList(pid, SDL_NULL, &kReqId, &list); }

    // Gives back some of the slots of a grant kept by read(..., hold).
    void release(std::initializer_list<WfmSlotIdType> ids)
    {
        SlotReqList some{};
        for (WfmSlotIdType id : ids)
            some.slotIds[static_cast<size_t>(some.numberOfSlots++)] = id;
        sendReadDoneList(pid, SDL_NULL, &kReqId, &some);
    }

private:
    static constexpr int32_t kReqId = 100;
    MSG_Q_ID queue;
    SDL_PId pid;
    SlotReqList list;
};

// One for the program: its queue lives as long as the slot manager may answer it.
inline SlotReader& theSlotReader()
{
    static SlotReader* reader = new SlotReader();
    return *reader;
}

}  // namespace acqtest
