// A bench for the slot and consistent-set processes as the start-up entry makes
// them: a slot control of the registered sets over a small waveform memory of the
// test program, with collector queues as the writing and reading executors. A
// test can also talk to a slot or set process directly, as slot control or a slot
// would (the sender word of such a record is the test's choice).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "executive/slotmanager/buffer_set.h"
#include "executive/slotmanager/rtl_slot.h"
#include "hw_db_fixture.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem.h"
#include "slot_control_bench.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace slotproc {

using namespace slotbench;

constexpr int32_t kWfmMemBytes = 2 << 20;
constexpr uint32_t kCurveBytes = 96 * 1024;   // one channel waveform's curve

// The program's waveform memory, started once.
inline void startWaveformMemory()
{
    static const bool started = [] {
        hwtest::startDatabase(kWfmMemBytes);
        wfmMemInit(0);
        return wfmMemInitialized != 0;
    }();
    ASSERT_TRUE(started);
}

inline CreateSlotOptionsType singleBuffered(int32_t waitTillConsumed = 0, int32_t staticSlot = 0)
{
    return CreateSlotOptionsType(1, 0, waitTillConsumed, staticSlot);
}
inline CreateSlotOptionsType doubleBuffered(int32_t freshBuffer = 1)
{
    return CreateSlotOptionsType(0, freshBuffer, 0, 0);
}

inline SlotReqList slots(std::initializer_list<std::pair<int, WfmSlotIdType>> cells)
{
    SlotReqList list;
    for (auto [cell, id] : cells) {
        list.slotIds[static_cast<size_t>(cell)] = id;
        ++list.numberOfSlots;
    }
    return list;
}
inline SlotReqList slot(WfmSlotIdType id) { return slots({{0, id}}); }

struct WriteGrantMsg {
    WfmFacade* hdr = nullptr;
    WfmSlotIdType slotId = 0;
};

struct ReadGrantMsg {
    int32_t readReqId = -1;
    TimestampStructType ts;
    SlotDataList data;
    WfmFacade* hdr(int cell) const { return static_cast<WfmFacade*>(xWordToPointer(data.slotData[static_cast<size_t>(cell)])); }
};

// Blocks of the waveform memory held by the test, to leave the slots none.
class MemoryHog {
public:
    void takeAll(uint32_t blockBytes)
    {
        void* block = nullptr;
        while (wfmMemAlloc(blockBytes, &block) == 0) blocks.push_back(block);
    }
    void release()
    {
        for (void* b : blocks) wfmMemFree(b);
        blocks.clear();
    }
    ~MemoryHog() { release(); }

private:
    std::vector<void*> blocks;
};

class SlotProcessTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { startWaveformMemory(); }

    void SetUp() override
    {
        vxsimClockManual(true);   // slot control's memory retry moves only when a test says so
        ASSERT_EQ(slotMgrRtlSlotSet, &rtlSlotSet);
        ASSERT_EQ(slotMgrBufferSetSet, &bufferSetSet);
        freeBefore = wfmMemPartFindMax();
        sc = slotControlCreate(slotMgrRtlSlotSet, slotMgrBufferSetSet);
        setWaveformSizeAndOffsets(&channel, EXPLICIT_INT16, 0, kCurveBytes / 2, 0, 0, 0, 0, 0);
    }

    void TearDown() override
    {
        hog.release();
        for (auto [id, pid] : created) {
            TASK_ID task = xTaskOfPid(pid);
            sendDeleteSlot(A(), SDL_NULL, id);
            EXPECT_EQ(vxsimTaskWait(task, 20000), 0) << "slot " << id << " did not end";
            // Slot control answers into A's queue, which goes with the test.
            a.next([id](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotDeleted && m.word(0) == id; });
        }
        if (checkMemory) {
            EXPECT_EQ(freeBefore, wfmMemPartFindMax()) << "waveform memory left allocated";
        }
        vxsimClockManual(false);
    }

    SDL_PId A() const { return a.pid(); }

    // CreateSlot from the writer A; the slot process once it answered.
    SDL_PId create(WfmSlotIdType id, const CreateSlotOptionsType& options, WfmFacade* hdr = nullptr)
    {
        sendCreateSlot(A(), SDL_NULL, id, hdr ? hdr : &channel, &options);
        Msg m = a.next([id](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotCreated && m.word(0) == id; });
        SDL_PId pid = rtlSlotSet.newest();
        created.push_back({id, pid});
        return pid;
    }

    void write(WfmSlotIdType id, const TimestampStructType& ts, int32_t writeReqId = 0)
    {
        sendWrite(A(), SDL_NULL, id, &ts, writeReqId);
    }
    WriteGrantMsg writeGrant()
    {
        Msg m = a.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::WriteGrant; });
        return WriteGrantMsg{static_cast<WfmFacade*>(xWordToPointer(static_cast<uint32_t>(m.word(0)))), m.word(1)};
    }
    bool noWriteGrantSoFar()
    {
        return a.noneSoFar([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::WriteGrant; });
    }
    void writeDone(WfmSlotIdType id) { sendWriteDone(A(), SDL_NULL, id); }
    // A whole write: request, grant, done. The header granted.
    WfmFacade* publish(WfmSlotIdType id, const TimestampStructType& ts)
    {
        write(id, ts);
        WriteGrantMsg g = writeGrant();
        EXPECT_EQ(g.slotId, id);
        writeDone(id);
        return g.hdr;
    }

    void read(Collector& e, int32_t readReqId, const SlotReqList& list, const TimestampStructType& ts)
    {
        sendRead(e.pid(), SDL_NULL, &readReqId, &list, &ts, 0);
    }
    ReadGrantMsg readGrant(Collector& e, int32_t readReqId)
    {
        Msg m = e.next([readReqId](const Msg& m) {
            return m.kind == KIND_REPLY && m.id == sig::ReadGrant && m.word(0) == readReqId;
        });
        ReadGrantMsg g;
        SignalParamReader r = m.reader();
        r.getInt(&g.readReqId);
        r.get(&g.ts);
        r.get(&g.data);
        return g;
    }
    bool noReadGrantSoFar(Collector& e)
    {
        return e.noneSoFar([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::ReadGrant; });
    }
    void readDone(Collector& e, int32_t readReqId, const SlotReqList& list)
    {
        sendReadDoneList(e.pid(), SDL_NULL, &readReqId, &list);
    }

    // Returns once slot control has handled every request sent so far: a new slot
    // of an id the tests leave alone answers only after them.
    void syncSlotControl() { create(static_cast<WfmSlotIdType>(22 - witnesses++), singleBuffered(), &channel); }

    // The set process slot control created for the read that follows; slot control
    // has passed the read on to the slots.
    template <typename F>
    SDL_PId setOf(F sendTheRead)
    {
        syncSlotControl();
        SDL_PId before = bufferSetSet.newest();
        sendTheRead();
        syncSlotControl();
        SDL_PId set = bufferSetSet.newest();
        EXPECT_NE(set, before);
        return set;
    }

    // Returns once the slot has handled everything sent to it so far, without
    // changing what it holds: a read that can never be granted, taken back again
    // through slot control (its set ends with the slot's confirmation).
    void slotHandledAllSoFar(WfmSlotIdType id, SDL_PId /*slotPid*/)
    {
        const int32_t readReqId = 9000 + witnesses;   // one of its own
        const TimestampStructType newest(~0ull, ~0ull);
        const SlotReqList list = slot(id);
        SDL_PId set = setOf([&] { read(c, readReqId, list, newest); });
        TASK_ID setTask = xTaskOfPid(set);
        sendCancelSetRead(c.pid(), SDL_NULL, &readReqId, &list);
        c.next([&](const Msg& m) {
            return m.kind == KIND_REPLY && m.id == sig::SetReadCancelled && m.word(0) == readReqId;
        });
        ASSERT_TRUE(ended(setTask));
    }

    // Keeps a request entry of executor e open at slot control until the returned
    // slot task is resumed: e cancels all its reads (it has none) while one slot of
    // its own cannot answer. The entry's index is the next one (1 when none is open).
    // A set cancelled by the test with that index then reports to a live entry.
    TASK_ID holdEntryOf(Collector& e, WfmSlotIdType id)
    {
        SDL_PId pid = create(id, singleBuffered());
        TASK_ID task = xTaskOfPid(pid);
        EXPECT_EQ(taskSuspend(task), OK);
        sendCancelAllSetReads(e.pid(), SDL_NULL);
        return task;
    }
    void releaseEntryOf(Collector& e, TASK_ID held)
    {
        EXPECT_EQ(taskResume(held), OK);
        e.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::AllSetReadsCancelled; });
    }

    // A record straight into a process's queue, with the sender word given.
    static void direct(SDL_PId to, int32_t id, SDL_PId sender, const std::function<void(SignalParamWriter&)>& fill = {})
    {
        alignas(8) uint8_t buf[SDT_MAX_RECORD] = {};
        auto* h = reinterpret_cast<xSignalHeader*>(buf);
        h->id = id;
        h->sender = sender;
        h->receiver = to;
        SignalParamWriter w(buf + SDT_HEADER_BYTES, sizeof buf - SDT_HEADER_BYTES);
        if (fill)
            fill(w);
        size_t size = SDT_HEADER_BYTES + (w.offset() + 7) / 8 * 8;
        ASSERT_EQ(xSendWaiting(to, buf, size), OK);
    }

    // The process failed its assertion (its task suspended).
    static bool stopped(SDL_PId pid) { return vxsimTaskWait(xTaskOfPid(pid), 20000) == 1; }
    // The process stopped as it should (its task ended).
    static bool ended(TASK_ID task) { return vxsimTaskWait(task, 20000) == 0; }

    fwtest::LogCapture log;
    Collector a, b, c;
    WfmFacade channel{WFMDATA_VECTOR, 1};
    MemoryHog hog;
    SDL_PId sc = SDL_NULL;
    int freeBefore = 0;
    bool checkMemory = true;
    int witnesses = 0;
    std::vector<std::pair<WfmSlotIdType, SDL_PId>> created;
};

}  // namespace slotproc
