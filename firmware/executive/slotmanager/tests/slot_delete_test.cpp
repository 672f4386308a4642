// The deletion of a slot process, on the test program's waveform memory, with a
// recorder as its parent in place of slot control: everything the winding-down slot
// sends to slot control is seen in order. The slot waits for its granted reads,
// hands back the reads that waited or came meanwhile, answers nothing else, and
// gives every header and buffer back.
#include <gtest/gtest.h>

#include "slot_process_bench.h"

using namespace slotproc;

namespace {

struct Returned {
    int32_t slotId = -1;
    uint32_t executor = 0, setPid = 0;
    int32_t readReqId = -1;
    TimestampStructType ts;
    int32_t timeout = -1;
};

class SlotDelete : public SlotProcessTest {
public:
    void SetUp() override
    {
        SlotProcessTest::SetUp();
        collectorPid() = a.pid();
        parent = xCreate(nullptr, &slotRecorders(), nullptr, 0);
        a.next([&](const Msg& m) { return m.from == parent && m.id == SDT_START; });
    }
    void TearDown() override
    {
        holdSlotPidCalls() = false;
        direct(parent, CMD_STOP, SDL_NULL);
        SlotProcessTest::TearDown();
    }

    // A slot of writer A under the recorder; it has started.
    SDL_PId createSlot(WfmSlotIdType id, const CreateSlotOptionsType& options)
    {
        uint8_t params[28] = {};
        SignalParamWriter w(params, sizeof params);
        w.putInt(id);
        w.putWord(xPointerToWord(&channel));
        w.putWord(A());
        w.put(options);
        direct(parent, CMD_CREATE, SDL_NULL, [&](SignalParamWriter& cmd) {
            cmd.putWord(xPointerToWord(const_cast<xInstanceSet*>(&rtlSlotSet)));
            cmd.putInt(static_cast<int32_t>(w.offset()));
            for (size_t k = 0; k < w.offset(); k += 4) {
                uint32_t word;
                std::memcpy(&word, params + k, 4);
                cmd.putWord(word);
            }
        });
        auto pid = static_cast<SDL_PId>(fromParent().word(0));
        EXPECT_EQ(fromParent().id, sig::slotProcessStarted);
        return pid;
    }
    Msg fromParent() { return a.nextFrom(parent); }
    bool nothingFromParentSoFar()
    {
        return a.noneSoFar([&](const Msg& m) { return m.kind != KIND_REPLY && m.from == parent; });
    }

    void writeAndPublish(SDL_PId s, const TimestampStructType& ts)
    {
        direct(s, sig::WriteSlot, SDL_NULL, [&](SignalParamWriter& w) {
            w.putWord(A());
            w.put(ts);
            w.putInt(0);
            w.putInt(0);
        });
        a.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::WriteGrant; });
        direct(s, sig::WriteSlotDone, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
    }
    // A read of executor e for itself as its set (grants come straight to it).
    void readSlot(SDL_PId s, Collector& e, int32_t readReqId, const TimestampStructType& ts, int32_t timeout)
    {
        direct(s, sig::ReadSlot, SDL_NULL, [&](SignalParamWriter& w) {
            w.put(ts);
            w.putInt(timeout);
            w.putWord(e.pid());
            w.putInt(readReqId);
            w.putWord(e.pid());
        });
    }
    void readGranted(Collector& e)
    {
        e.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotReadGrant; });
    }
    void readSlotDone(SDL_PId s, Collector& e, int32_t readReqId)
    {
        direct(s, sig::ReadSlotDone, SDL_NULL, [&](SignalParamWriter& w) {
            w.putWord(e.pid());
            w.putInt(readReqId);
        });
    }
    void cancel(SDL_PId s, int32_t id, Collector& e, int32_t ndx, int32_t readReqId = 0)
    {
        direct(s, id, SDL_NULL, [&](SignalParamWriter& w) {
            w.putWord(e.pid());
            w.putInt(ndx);
            if (id != sig::cancelAllReadsSlot)
                w.putInt(readReqId);
        });
    }
    // Returns once the slot has handled everything sent so far: a read of c that is
    // deferred and taken back again answers its set, c.
    void slotSync(SDL_PId s)
    {
        int32_t req = 9000 + syncs++;
        readSlot(s, c, req, TimestampStructType(~0ull, ~0ull), 0);
        cancel(s, sig::CancelReadSetSlot, c, 0, req);
        c.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotReadCancel; });
    }
    Returned returned()
    {
        Msg m = fromParent();
        EXPECT_EQ(m.id, sig::pendingReadReturned);
        Returned r;
        SignalParamReader rd = m.reader();
        rd.getInt(&r.slotId);
        rd.getWord(&r.executor);
        rd.getWord(&r.setPid);
        rd.getInt(&r.readReqId);
        rd.get(&r.ts);
        rd.getInt(&r.timeout);
        return r;
    }

    SDL_PId parent = SDL_NULL;
    int syncs = 0;
};

TEST_F(SlotDelete, WaitsForGrantedReadsThenReleasesAndHandsBackTheOthers)
{
    for (int32_t killIndex : {-1, 4}) {   // deleteSlotProcess, then KillSlot
        SCOPED_TRACE(killIndex);
        SDL_PId s = createSlot(3, singleBuffered());
        TASK_ID task = xTaskOfPid(s);
        writeAndPublish(s, TimestampStructType(1, 1));
        readSlot(s, b, 1, TimestampStructType(), 100);
        readSlot(s, c, 2, TimestampStructType(), 200);
        readGranted(b);
        readGranted(c);
        readSlot(s, b, 3, TimestampStructType(5, 5), 300);   // waits for newer data
        if (killIndex < 0)
            direct(s, sig::deleteSlotProcess, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
        else
            direct(s, sig::KillSlot, SDL_NULL, [&](SignalParamWriter& w) {
                w.putWord(A());
                w.putInt(killIndex);
            });
        // The writer's requests during deletion get no answer.
        direct(s, sig::WriteSlot, SDL_NULL, [&](SignalParamWriter& w) {
            w.putWord(A());
            w.put(TimestampStructType(9, 9));
            w.putInt(0);
            w.putInt(0);
        });
        direct(s, sig::WriteSlotDone, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
        readSlotDone(s, b, 1);
        slotSync(s);
        EXPECT_TRUE(nothingFromParentSoFar()) << "one granted read is still out";
        readSlot(s, b, 4, TimestampStructType(2, 2), 444);   // arrives during deletion
        readSlotDone(s, c, 2);

        Msg call = fromParent();
        EXPECT_EQ(call.id, sig::deleteSlotPidsCall);
        EXPECT_EQ(call.word(1), 3);
        EXPECT_EQ(fromParent().id, sig::BufferReleased);
        // Deferred reads from the newest; every one carries the last ReadSlot's word.
        Returned r4 = returned();
        EXPECT_EQ(r4.readReqId, 4);
        EXPECT_TRUE(r4.ts == TimestampStructType(2, 2));
        Returned r3 = returned();
        EXPECT_EQ(r3.slotId, 3);
        EXPECT_EQ(r3.executor, b.pid());
        EXPECT_EQ(r3.setPid, b.pid());
        EXPECT_EQ(r3.readReqId, 3);
        EXPECT_TRUE(r3.ts == TimestampStructType(5, 5));
        for (const Returned& r : {r3, r4}) EXPECT_EQ(r.timeout, 444);
        Msg end = fromParent();
        if (killIndex < 0) {
            EXPECT_EQ(end.id, sig::slotProcessDeleted);
        } else {
            EXPECT_EQ(end.id, sig::SlotKilled);
            EXPECT_EQ(end.word(2), killIndex);
        }
        EXPECT_EQ(end.word(0), 3);
        EXPECT_EQ(static_cast<SDL_PId>(end.word(1)), A());
        EXPECT_TRUE(ended(task));
        EXPECT_TRUE(noWriteGrantSoFar()) << "the write during deletion was dropped";
    }
}

TEST_F(SlotDelete, WithoutDataOrReadsItEndsAtOnceAndReleasesNoBuffer)
{
    SDL_PId s = createSlot(4, singleBuffered());
    direct(s, sig::deleteSlotProcess, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
    EXPECT_EQ(fromParent().id, sig::deleteSlotPidsCall);
    EXPECT_EQ(fromParent().id, sig::slotProcessDeleted);
}

TEST_F(SlotDelete, CancellationsWhileWaitingAndAfterTheRelease)
{
    SDL_PId s = createSlot(5, singleBuffered());
    writeAndPublish(s, TimestampStructType(1, 1));
    readSlot(s, b, 1, TimestampStructType(), 0);
    readGranted(b);
    readSlot(s, c, 2, TimestampStructType(), 0);
    readGranted(c);
    readSlot(s, b, 3, TimestampStructType(7, 7), 0);   // deferred at the start
    readSlot(s, b, 4, TimestampStructType(7, 7), 0);   // deferred at the start
    direct(s, sig::deleteSlotProcess, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });

    // A cancellation of a deferred read answers and keeps waiting.
    cancel(s, sig::CancelReadSlot, b, 6, 3);
    Msg done = fromParent();
    EXPECT_EQ(done.id, sig::ReadSlotCancelled);
    EXPECT_EQ(done.word(2), 6);
    EXPECT_EQ(done.word(3), 3);
    // All of b's reads: the granted one goes, then its deferred one; one answer.
    cancel(s, sig::cancelAllReadsSlot, b, 7);
    done = fromParent();
    EXPECT_EQ(done.id, sig::ReadSlotCancelled);
    EXPECT_EQ(static_cast<SDL_PId>(done.word(1)), b.pid());
    slotSync(s);
    EXPECT_TRUE(nothingFromParentSoFar()) << "c's grant is still out";

    // c's read ends the wait; b's reads that come before the marker are cancelled
    // while the slot is released (the deleteSlotPids answer held back meanwhile).
    holdSlotPidCalls() = true;
    cancel(s, sig::CancelReadSetSlot, c, 8, 2);
    EXPECT_EQ(c.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotReadCancel; }).word(0), 5);
    EXPECT_EQ(fromParent().id, sig::deleteSlotPidsCall);
    readSlot(s, b, 10, TimestampStructType(), 0);
    readSlot(s, c, 11, TimestampStructType(), 0);
    cancel(s, sig::cancelAllReadsSlot, b, 9);
    cancel(s, sig::cancelAllReadsSlot, b, 12);   // none left: answered all the same
    cancel(s, sig::CancelReadSetSlot, c, 13, 11);
    direct(parent, CMD_ANSWER_HELD, SDL_NULL);
    EXPECT_EQ(fromParent().id, sig::BufferReleased);
    for (int32_t ndx : {9, 12}) {
        done = fromParent();
        EXPECT_EQ(done.id, sig::ReadSlotCancelled);
        EXPECT_EQ(done.word(2), ndx);
    }
    EXPECT_EQ(c.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotReadCancel; }).word(0), 5);
    EXPECT_EQ(fromParent().id, sig::slotProcessDeleted) << "no read is left to hand back";
}

// A consistent set decides to take a grant back before it sees the cancellation
// that gave the read up here: the winding-down slot ignores the late take-back,
// both while other grants are still out and once it is released.
TEST_F(SlotDelete, LateTakeBackOfAReadGivenUpIsIgnored)
{
    SDL_PId s = createSlot(6, singleBuffered());
    TASK_ID task = xTaskOfPid(s);
    writeAndPublish(s, TimestampStructType(1, 1));
    readSlot(s, b, 1, TimestampStructType(), 0);
    readGranted(b);
    readSlot(s, c, 2, TimestampStructType(), 0);
    readGranted(c);
    direct(s, sig::deleteSlotProcess, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
    auto givenUpThenTakenBack = [&](Collector& set, int32_t ndx, int32_t readReqId) {
        cancel(s, sig::CancelReadSetSlot, set, ndx, readReqId);
        set.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotReadCancel; });
        direct(s, sig::SlotReadGrantCancel, set.pid(), [&](SignalParamWriter& w) {
            w.put(TimestampStructType(1, 1));
            w.putWord(set.pid());
            w.putInt(readReqId);
        });
    };

    givenUpThenTakenBack(b, 3, 1);
    slotSync(s);
    EXPECT_TRUE(nothingFromParentSoFar()) << "c's grant is still out";

    // The last grant given up releases the slot; the take-back comes while it waits
    // for deleteSlotPids and is handled after the release.
    holdSlotPidCalls() = true;
    givenUpThenTakenBack(c, 4, 2);
    EXPECT_EQ(fromParent().id, sig::deleteSlotPidsCall);
    direct(parent, CMD_ANSWER_HELD, SDL_NULL);
    EXPECT_EQ(fromParent().id, sig::BufferReleased);
    EXPECT_EQ(fromParent().id, sig::slotProcessDeleted);
    EXPECT_TRUE(ended(task));
    EXPECT_EQ(logged(log, "stopped"), "");
}

// Each broken expectation stops the slot (which then keeps what it holds).
TEST_F(SlotDelete, BrokenExpectationsStopTheSlotWithTheirMessages)
{
    struct Case {
        const char* message;
        bool afterRelease;   // sent while the slot waits for deleteSlotPids
        std::function<void(SlotDelete&, SDL_PId)> send;
    };
    const Case cases[] = {
        {"DeleteSlot:  ReadSlotDone: Not Found", false, [](SlotDelete& t, SDL_PId s) { t.readSlotDone(s, t.b, 99); }},
        {"Slot_Delete:  CancelReadSlot:  did not find mathching reader", false,
         [](SlotDelete& t, SDL_PId s) { t.cancel(s, sig::CancelReadSlot, t.b, 1, 99); }},
        {"DeleteSlot:  CancelReadSetSlot: Set Not Found", false,
         [](SlotDelete& t, SDL_PId s) { t.cancel(s, sig::CancelReadSetSlot, t.b, 1, 99); }},
        {"DeleteSlot:  CancelReadSetSlot_HRR: Set Not Found", true,
         [](SlotDelete& t, SDL_PId s) { t.cancel(s, sig::CancelReadSetSlot, t.b, 1, 99); }},
        {"Slot_Delete_HRR:  SlotReadDone: should not have been received here", true,
         [](SlotDelete& t, SDL_PId s) { t.readSlotDone(s, t.b, 1); }},
        {"Slot_Delete_HRR: CancelReadSlot:  should not be received here", true,
         [](SlotDelete& t, SDL_PId s) { t.cancel(s, sig::CancelReadSlot, t.b, 1, 1); }},
    };
    checkMemory = false;   // a stopped slot keeps its buffer
    WfmSlotIdType id = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        holdSlotPidCalls() = k.afterRelease;
        SDL_PId s = createSlot(id++, singleBuffered());
        writeAndPublish(s, TimestampStructType(1, 1));
        readSlot(s, b, 1, TimestampStructType(), 0);
        readGranted(b);
        direct(s, sig::deleteSlotProcess, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(A()); });
        if (k.afterRelease) {
            readSlotDone(s, b, 1);
            EXPECT_EQ(fromParent().id, sig::deleteSlotPidsCall);
        }
        k.send(*this, s);
        if (k.afterRelease) {
            direct(parent, CMD_ANSWER_HELD, SDL_NULL);
            EXPECT_EQ(fromParent().id, sig::BufferReleased);
        }
        ASSERT_TRUE(stopped(s));
        EXPECT_EQ(logged(log, k.message), std::string(k.message) + "\n");
    }
}

}  // namespace
