// Slot control's cancellation and kill bookkeeping with recording slot and set
// processes: which cancellations go where, that each request is answered once and
// only after every answer it waits for, the request entries' indexes, and the
// cancellations held while a slot's process winds down.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "slot_control_bench.h"

using namespace slotbench;

namespace {

SlotReqList listOf(std::initializer_list<int32_t> ids)
{
    SlotReqList list(static_cast<int32_t>(ids.size()), SlotReqArray());
    int cell = 0;
    for (int32_t id : ids) list.slotIds[cell++] = id;
    return list;
}

bool isReply(const Msg& m, int32_t id) { return m.kind == KIND_REPLY && m.id == id; }

// Helpers around one bench: the answers of set and slot processes as records from
// the environment.
struct Cancels {
    Bench& b;
    explicit Cancels(Bench& bench) : b(bench) {}

    // A read of the executor; its set recorder.
    SDL_PId read(Collector& executor, int32_t readReqId, const SlotReqList& list)
    {
        TimestampStructType ts(1, 1);
        sendRead(executor.pid(), SDL_NULL, &readReqId, &list, &ts, 0);
        return b.a.nextStart(KIND_SET, readReqId).from;
    }
    // The set granted: it leaves readSets as its process does.
    void granted(SDL_PId set, SDL_PId executor, int32_t readReqId, const SlotReqList& list)
    {
        b.call(set, sig::removeConsistentSetCall, [&](SignalParamWriter& w) {
            w.putWord(executor);
            w.putInt(readReqId);
            w.putWord(set);
            w.put(list);
        });
    }
    // The slot's process has cleared its id, as a winding-down slot does.
    void pidsDeleted(SDL_PId slot, WfmSlotIdType id)
    {
        b.call(slot, sig::deleteSlotPidsCall, [&](SignalParamWriter& w) { w.putInt(id); });
    }
    void readSlotCancelled(WfmSlotIdType id, SDL_PId executor, int32_t ndx, int32_t readReqId = 0)
    {
        envSend(b.sc, sig::ReadSlotCancelled, [&](SignalParamWriter& w) {
            w.putInt(id);
            w.putWord(executor);
            w.putInt(ndx);
            w.putInt(readReqId);
        });
    }
    void setCancelled(int32_t readReqId, SDL_PId executor, int32_t ndx)
    {
        envSend(b.sc, sig::SetCancelled, [&](SignalParamWriter& w) {
            w.putInt(readReqId);
            w.putWord(executor);
            w.putInt(ndx);
        });
    }
    void slotKilled(WfmSlotIdType id, SDL_PId executor, int32_t ndx)
    {
        envSend(b.sc, sig::SlotKilled, [&](SignalParamWriter& w) {
            w.putInt(id);
            w.putWord(executor);
            w.putInt(ndx);
        });
    }
    void slotProcessDeleted(WfmSlotIdType id, SDL_PId writer)
    {
        envSend(b.sc, sig::slotProcessDeleted, [&](SignalParamWriter& w) {
            w.putInt(id);
            w.putWord(writer);
        });
    }
    // No reply of the id has come to the executor so far (slot control handled
    // everything sent to it before).
    bool noReplyYet(Collector& executor, int32_t id, SDL_PId witness)
    {
        b.sync(witness);
        return executor.noneSoFar([id](const Msg& m) { return isReply(m, id); });
    }
    // The cancellation a recorder got: id, executor word and request index.
    void expectCancel(SDL_PId recorder, int32_t id, SDL_PId executor, int32_t ndx, int32_t readReqId = -1)
    {
        Msg m = b.a.nextFrom(recorder);
        EXPECT_EQ(m.id, id);
        if (id == sig::CancelSet) {
            EXPECT_EQ(m.word(0), ndx);
            return;
        }
        EXPECT_EQ(static_cast<SDL_PId>(m.word(0)), executor);
        if (id == sig::CancelWriteSlot)
            return;
        EXPECT_EQ(m.word(1), ndx);
        if (readReqId >= 0) {
            EXPECT_EQ(m.word(2), readReqId);
        }
    }
};

TEST(SlotCancel, KillSlotsWithNothingToWaitForIsAnsweredAtOnceAndFreesItsEntry)
{
    Bench b;
    Cancels t(b);
    sendKillSlots(b.A(), SDL_NULL);
    EXPECT_EQ(b.a.next([](const Msg& m) { return isReply(m, sig::SlotsKilled); }).from, b.sc);
    // The entry went at once: the next request has index 1 again.
    SDL_PId other = b.create(5, b.B());
    sendKillSlots(b.A(), SDL_NULL);
    t.expectCancel(other, sig::cancelAllReadsSlot, b.A(), 1);
    EXPECT_TRUE(t.noReplyYet(b.a, sig::SlotsKilled, other)) << "the live slot's read answer is awaited";
    t.readSlotCancelled(5, b.A(), 1);
    b.a.next([](const Msg& m) { return isReply(m, sig::SlotsKilled); });
    b.expectOnlyPing(other, "B's slot is neither killed nor its write cancelled");
    sendCancelAllSetReads(b.B(), SDL_NULL);
    t.expectCancel(other, sig::cancelAllReadsSlot, b.B(), 1);
}

TEST(SlotCancel, KillSlotsWaitsForEveryReadAnswerAndKilledSlotInAnyOrder)
{
    // Orders of the five answers: slot reads of 1, 2, 3, then the kills of 1 and 2.
    enum Answer { Read1, Read2, Read3, Kill1, Kill2 };
    const std::vector<std::vector<Answer>> orders = {
        {Read1, Read2, Read3, Kill1, Kill2},
        {Kill2, Kill1, Read3, Read2, Read1},
        {Read3, Kill1, Read1, Kill2, Read2},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        Bench bench;
        Cancels c(bench);
        Bench& t = bench;
        SDL_PId s1 = t.create(1), s2 = t.create(2), s3 = t.create(3, t.B());
        // Held write and update of slot 1 go with the kill.
        TimestampStructType ts(2, 2);
        envSend(t.sc, sig::writeMemoryPending, [&](SignalParamWriter& w) {
            w.putInt(1);
            w.putWord(t.A());
            w.put(ts);
            w.putInt(4);
        });
        sendKillSlots(t.A(), SDL_NULL);
        // Live slots from 22 down: each gets its read cancellation; A's two also the
        // write cancellation and the kill.
        Msg m3 = t.a.nextFrom(s3);
        EXPECT_EQ(m3.id, sig::cancelAllReadsSlot);
        for (SDL_PId s : {s2, s1}) {
            for (int32_t id : {sig::cancelAllReadsSlot, sig::CancelWriteSlot, sig::KillSlot}) {
                Msg m = t.a.nextFrom(s);
                EXPECT_EQ(m.id, id);
                EXPECT_EQ(static_cast<SDL_PId>(m.word(0)), t.A());
                if (id != sig::CancelWriteSlot) {
                    EXPECT_EQ(m.word(1), 1);
                }
            }
        }
        for (size_t k = 0; k < order.size(); ++k) {
            EXPECT_TRUE(t.a.noneSoFar([](const Msg& m) { return isReply(m, sig::SlotsKilled); }))
                << "answered before answer " << k;
            switch (order[k]) {
            case Read1: c.readSlotCancelled(1, t.A(), 1); break;
            case Read2: c.readSlotCancelled(2, t.A(), 1); break;
            case Read3: c.readSlotCancelled(3, t.A(), 1); break;
            case Kill1:
                c.pidsDeleted(s1, 1);
                c.slotKilled(1, t.A(), 1);
                break;
            case Kill2:
                c.pidsDeleted(s2, 2);
                c.slotKilled(2, t.A(), 1);
                break;
            }
            t.sync(s3);
        }
        Msg killed = t.a.next([](const Msg& m) { return isReply(m, sig::SlotsKilled); });
        EXPECT_EQ(killed.from, t.sc);
        t.sync(s3);
        EXPECT_TRUE(t.a.noneSoFar([](const Msg& m) { return isReply(m, sig::SlotsKilled); })) << "answered twice";
        // The killed ids are free again (writer and deleting cleared), and the held
        // write went with the kill: a BufferReleased retries nothing on the new slot.
        SDL_PId again = t.create(1, t.B());
        envSend(t.sc, sig::BufferReleased);
        t.expectOnlyPing(again, "no held write survives the kill");
    }
}

TEST(SlotCancel, CancelSetReadOfAnActiveSetWaitsForTheSet)
{
    Bench b;
    Cancels t(b);
    SDL_PId s2 = b.create(2);
    SlotReqList list = listOf({2, 9});   // 9 was never created
    SDL_PId set = t.read(b.b, 40, list);
    EXPECT_EQ(b.a.nextFrom(s2).id, sig::ReadSlot);
    int32_t readReqId = 40;
    sendCancelSetRead(b.B(), SDL_NULL, &readReqId, &list);
    t.expectCancel(set, sig::CancelSet, b.B(), 1);
    t.expectCancel(s2, sig::CancelReadSetSlot, b.B(), 1, 40);
    // The waiting read of the missing slot is dropped with notice to its set.
    Msg notice = b.a.nextFrom(set);
    EXPECT_EQ(notice.id, sig::SlotReadCancel);
    EXPECT_EQ(notice.word(0), 9);
    EXPECT_TRUE(t.noReplyYet(b.b, sig::SetReadCancelled, s2));
    t.setCancelled(40, b.B(), 1);
    Msg done = b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); });
    EXPECT_EQ(done.word(0), 40);
    SDL_PId s9 = b.create(9);
    b.expectOnlyPing(s9, "the cancelled read does not reach the new slot");
}

TEST(SlotCancel, CancelSetReadAfterTheGrantWaitsForEverySlot)
{
    Bench b;
    Cancels t(b);
    SDL_PId s1 = b.create(1), s2 = b.create(2);
    SlotReqList list = listOf({1, 2});
    int32_t readReqId = 41;
    SDL_PId set = t.read(b.b, readReqId, list);
    t.granted(set, b.B(), readReqId, list);
    sendCancelSetRead(b.B(), SDL_NULL, &readReqId, &list);
    for (SDL_PId s : {s1, s2}) {
        Msg m = b.a.nextFrom(s);
        if (m.id == sig::ReadSlot)
            m = b.a.nextFrom(s);
        EXPECT_EQ(m.id, sig::CancelReadSlot);
        EXPECT_EQ(m.word(1), 1);
        EXPECT_EQ(m.word(2), readReqId);
    }
    b.expectOnlyPing(set, "no CancelSet for a set that has granted");
    t.readSlotCancelled(2, b.B(), 1, readReqId);
    EXPECT_TRUE(t.noReplyYet(b.b, sig::SetReadCancelled, s1));
    t.readSlotCancelled(1, b.B(), 1, readReqId);
    EXPECT_EQ(b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), readReqId);
}

// The executor released its grant before the set's call to be forgotten came: the
// release settles the read, and a cancellation after it reaches neither the set nor,
// as a set read, the slots whose readers the release removed.
TEST(SlotCancel, AReadReleasedBeforeItsSetLeftIsNoLongerCancelledThroughTheSet)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "CancelAllSetReads" : "CancelSetRead");
        Bench b;
        Cancels t(b);
        SDL_PId s1 = b.create(1), s2 = b.create(2);
        SlotReqList list = listOf({1, 2});
        int32_t readReqId = 44;
        SDL_PId set = t.read(b.b, readReqId, list);
        for (SDL_PId s : {s1, s2}) EXPECT_EQ(b.a.nextFrom(s).id, sig::ReadSlot);
        sendReadDoneList(b.B(), SDL_NULL, &readReqId, &list);
        if (all)
            sendCancelAllSetReads(b.B(), SDL_NULL);
        else
            sendCancelSetRead(b.B(), SDL_NULL, &readReqId, &list);
        for (SDL_PId s : {s1, s2}) {
            EXPECT_EQ(b.a.nextFrom(s).id, sig::ReadSlotDone);
            Msg m = b.a.nextFrom(s);
            EXPECT_EQ(m.id, all ? sig::cancelAllReadsSlot : sig::CancelReadSlot) << "a slot read's cancellation";
            EXPECT_EQ(m.word(1), 1);
        }
        t.granted(set, b.B(), readReqId, list);   // the set's call comes late
        b.expectOnlyPing(set, "no CancelSet for a set whose grant was released");
        t.readSlotCancelled(1, b.B(), 1, all ? 0 : readReqId);
        t.readSlotCancelled(2, b.B(), 1, all ? 0 : readReqId);
        const int32_t reply = all ? sig::AllSetReadsCancelled : sig::SetReadCancelled;
        EXPECT_EQ(b.b.next([reply](const Msg& m) { return isReply(m, reply); }).from, b.sc);
    }
}

TEST(SlotCancel, CancelSetReadWithoutSetOrProcessDropsWaitingReadsSilently)
{
    Bench b;
    Cancels t(b);
    SlotReqList list = listOf({7});
    int32_t readReqId = 42;
    SDL_PId set = t.read(b.b, readReqId, list);
    t.granted(set, b.B(), readReqId, list);   // as if: the set is gone, the read still waits
    sendCancelSetRead(b.B(), SDL_NULL, &readReqId, &list);
    EXPECT_EQ(b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), readReqId);
    b.expectOnlyPing(set, "no notice");
    SDL_PId s7 = b.create(7);
    b.expectOnlyPing(s7, "the read is gone");
    // Released at once: the next request has index 1 again.
    sendCancelAllSetReads(b.B(), SDL_NULL);
    t.expectCancel(s7, sig::cancelAllReadsSlot, b.B(), 1);
}

TEST(SlotCancel, CancelAllSetReadsWaitsForItsSetAndEveryLiveSlot)
{
    Bench b;
    Cancels t(b);
    std::vector<SDL_PId> slots;
    for (WfmSlotIdType id : {1, 2, 3, 4, 5}) slots.push_back(b.create(id));
    SlotReqList list = listOf({1, 2});
    SDL_PId set = t.read(b.b, 43, list);
    for (int k : {0, 1}) EXPECT_EQ(b.a.nextFrom(slots[static_cast<size_t>(k)]).id, sig::ReadSlot);
    sendCancelAllSetReads(b.B(), SDL_NULL);
    t.expectCancel(set, sig::CancelSet, b.B(), 1);
    for (int k : {0, 1}) t.expectCancel(slots[static_cast<size_t>(k)], sig::CancelReadSetSlot, b.B(), 1, 43);
    for (SDL_PId s : slots) t.expectCancel(s, sig::cancelAllReadsSlot, b.B(), 1);

    for (WfmSlotIdType id : {5, 1, 3, 2, 4}) {
        EXPECT_TRUE(t.noReplyYet(b.b, sig::AllSetReadsCancelled, slots[0]));
        t.readSlotCancelled(id, b.B(), 1);
    }
    EXPECT_TRUE(t.noReplyYet(b.b, sig::AllSetReadsCancelled, slots[0])) << "the set has not answered";
    t.setCancelled(43, b.B(), 1);
    b.b.next([](const Msg& m) { return isReply(m, sig::AllSetReadsCancelled); });
}

TEST(SlotCancel, OlderEntryReleasedFirstStaysFreeUntilTheNewerGoes)
{
    Bench b;
    Cancels t(b);
    SDL_PId s1 = b.create(1), s2 = b.create(2);
    SlotReqList l1 = listOf({1}), l2 = listOf({2});
    int32_t r1 = 50, r2 = 51;
    t.granted(t.read(b.a, r1, l1), b.A(), r1, l1);
    t.granted(t.read(b.b, r2, l2), b.B(), r2, l2);
    EXPECT_EQ(b.a.nextFrom(s1).id, sig::ReadSlot);
    EXPECT_EQ(b.a.nextFrom(s2).id, sig::ReadSlot);
    sendCancelSetRead(b.A(), SDL_NULL, &r1, &l1);
    sendCancelSetRead(b.B(), SDL_NULL, &r2, &l2);
    t.expectCancel(s1, sig::CancelReadSlot, b.A(), 1, r1);
    t.expectCancel(s2, sig::CancelReadSlot, b.B(), 2, r2);

    t.readSlotCancelled(1, b.A(), 1, r1);
    EXPECT_EQ(b.a.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), r1);
    // Entry 1 is free but below the open entry 2: a new request goes above.
    sendCancelAllSetReads(b.A(), SDL_NULL);
    t.expectCancel(s2, sig::cancelAllReadsSlot, b.A(), 3);
    t.expectCancel(s1, sig::cancelAllReadsSlot, b.A(), 3);
    t.readSlotCancelled(2, b.A(), 3);
    t.readSlotCancelled(1, b.A(), 3);
    b.a.next([](const Msg& m) { return isReply(m, sig::AllSetReadsCancelled); });
    // Releasing the newest open entry drops the index past every free one.
    t.readSlotCancelled(2, b.B(), 2, r2);
    EXPECT_EQ(b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), r2);
    sendCancelAllSetReads(b.A(), SDL_NULL);
    t.expectCancel(s2, sig::cancelAllReadsSlot, b.A(), 1);
}

TEST(SlotCancel, CancellationsWhileTheProcessWindsDownAreSettledBeforeSlotDeleted)
{
    Bench b;
    Cancels t(b);
    SDL_PId s1 = b.create(1), s2 = b.create(2);
    SlotReqList l1 = listOf({1});
    int32_t r1 = 60;
    SDL_PId set = t.read(b.b, r1, l1);
    t.granted(set, b.B(), r1, l1);
    EXPECT_EQ(b.a.nextFrom(s1).id, sig::ReadSlot);
    SlotReqList l12 = listOf({1, 2});
    int32_t r2 = 61;
    SDL_PId activeSet = t.read(b.b, r2, l12);
    EXPECT_EQ(b.a.nextFrom(s1).id, sig::ReadSlot);
    EXPECT_EQ(b.a.nextFrom(s2).id, sig::ReadSlot);

    sendDeleteSlot(b.A(), SDL_NULL, 1);
    EXPECT_EQ(b.a.nextFrom(s1).id, sig::deleteSlotProcess);
    t.pidsDeleted(s1, 1);
    // The winding-down slot handed both reads back.
    for (auto [req, setPid] : {std::pair{r1, set}, std::pair{r2, activeSet}})
        envSend(b.sc, sig::pendingReadReturned, [&](SignalParamWriter& w) {
            w.putInt(1);
            w.putWord(b.B());
            w.putWord(setPid);
            w.putInt(req);
            w.put(TimestampStructType(1, 1));
            w.putInt(0);
        });
    sendCancelSetRead(b.B(), SDL_NULL, &r1, &l1);          // granted read: awaited from the slot
    sendCancelSetRead(b.B(), SDL_NULL, &r2, &l12);         // active set: its own answer
    t.expectCancel(activeSet, sig::CancelSet, b.B(), 2);
    t.expectCancel(s2, sig::CancelReadSetSlot, b.B(), 2, r2);
    EXPECT_TRUE(t.noReplyYet(b.b, sig::SetReadCancelled, s2)) << "the first waits for the slot's end";
    b.expectOnlyPing(activeSet, "the set hears of slot 1 only at its end");

    t.slotProcessDeleted(1, b.A());
    Msg notice = b.a.nextFrom(activeSet);
    EXPECT_EQ(notice.id, sig::SlotReadCancel);
    EXPECT_EQ(notice.word(0), 1);
    // SetReadCancelled of the first request before SlotDeleted (both from slot control,
    // to different executors: the order shows in B's queue relative to A's sync).
    EXPECT_EQ(b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), r1);
    EXPECT_EQ(b.a.next([](const Msg& m) { return isReply(m, sig::SlotDeleted); }).word(0), 1);
    t.setCancelled(r2, b.B(), 2);
    EXPECT_EQ(b.b.next([](const Msg& m) { return isReply(m, sig::SetReadCancelled); }).word(0), r2);
    // Both returned reads are gone: a new slot 1 gets none.
    SDL_PId again = b.create(1);
    b.expectOnlyPing(again, "the cancelled reads were removed");
}

// The queued cancellation of another executor is settled by SlotKilled itself.
TEST(SlotCancel, CancellationsQueuedDuringAKillAreSettledByItsSlotKilled)
{
    Bench b;
    Cancels t(b);
    SDL_PId s1 = b.create(1, b.B()), s2 = b.create(2);
    sendKillSlots(b.B(), SDL_NULL);
    t.expectCancel(s2, sig::cancelAllReadsSlot, b.B(), 1);
    t.expectCancel(s1, sig::cancelAllReadsSlot, b.B(), 1);
    t.expectCancel(s1, sig::CancelWriteSlot, b.B(), 1);
    t.expectCancel(s1, sig::KillSlot, b.B(), 1);
    t.readSlotCancelled(2, b.B(), 1);
    t.readSlotCancelled(1, b.B(), 1);
    t.pidsDeleted(s1, 1);
    sendCancelAllSetReads(b.A(), SDL_NULL);
    t.expectCancel(s2, sig::cancelAllReadsSlot, b.A(), 2);
    t.readSlotCancelled(2, b.A(), 2);
    EXPECT_TRUE(t.noReplyYet(b.a, sig::AllSetReadsCancelled, s2)) << "slot 1's part is queued";
    t.slotKilled(1, b.B(), 1);
    b.a.next([](const Msg& m) { return isReply(m, sig::AllSetReadsCancelled); });
    b.b.next([](const Msg& m) { return isReply(m, sig::SlotsKilled); });
}

// A set read of a slot whose process has cleared its id comes back to slot control
// only at the end of the deletion: cancelling every read of the executor, or killing
// it, then still tells the set, which otherwise never ends and never answers.
TEST(SlotCancel, AllReadsCancelledOrKilledWhileASlotWindsDownStillEndTheirSets)
{
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "KillSlots" : "CancelAllSetReads");
        Bench b;
        Cancels t(b);
        SDL_PId s1 = b.create(1), s2 = b.create(2);
        SlotReqList list = listOf({1, 2});
        int32_t readReqId = 80;
        SDL_PId set = t.read(b.b, readReqId, list);
        EXPECT_EQ(b.a.nextFrom(s1).id, sig::ReadSlot);
        EXPECT_EQ(b.a.nextFrom(s2).id, sig::ReadSlot);
        sendDeleteSlot(b.A(), SDL_NULL, 1);
        EXPECT_EQ(b.a.nextFrom(s1).id, sig::deleteSlotProcess);
        t.pidsDeleted(s1, 1);

        if (kill)
            sendKillSlots(b.B(), SDL_NULL);
        else
            sendCancelAllSetReads(b.B(), SDL_NULL);
        t.expectCancel(set, sig::CancelSet, b.B(), 1);
        t.expectCancel(s2, sig::CancelReadSetSlot, b.B(), 1, readReqId);
        t.expectCancel(s2, sig::cancelAllReadsSlot, b.B(), 1);
        // The winding-down slot hands the read back, then ends.
        envSend(b.sc, sig::pendingReadReturned, [&](SignalParamWriter& w) {
            w.putInt(1);
            w.putWord(b.B());
            w.putWord(set);
            w.putInt(readReqId);
            w.put(TimestampStructType(1, 1));
            w.putInt(0);
        });
        t.readSlotCancelled(2, b.B(), 1);
        t.slotProcessDeleted(1, b.A());
        b.a.next([](const Msg& m) { return isReply(m, sig::SlotDeleted); });
        Msg notice = b.a.nextFrom(set);
        EXPECT_EQ(notice.id, sig::SlotReadCancel);
        EXPECT_EQ(notice.word(0), 1);
        t.setCancelled(readReqId, b.B(), 1);
        b.b.next([kill](const Msg& m) { return isReply(m, kill ? sig::SlotsKilled : sig::AllSetReadsCancelled); });
        SDL_PId again = b.create(1);
        b.expectOnlyPing(again, "the cancelled read does not reach the next slot");
    }
}

TEST(SlotCancel, WrongAnswersStopSlotControlWithTheirMessage)
{
    struct Case {
        const char* message;
        std::function<void(Cancels&)> act;
    };
    const Case cases[] = {
        {"Slot_Control:  CancelSetRead received with wrong numberOfSlots  in slotList",
         [](Cancels& t) {
             SlotReqList one = listOf({1}), two = listOf({1, 2});
             t.read(t.b.b, 70, one);
             int32_t r = 70;
             sendCancelSetRead(t.b.B(), SDL_NULL, &r, &two);
         }},
        {"Slot_Control:  SetCancelled: executorId != cancelSetRead_ndx_executorId",
         [](Cancels& t) { t.setCancelled(1, t.b.A(), 1); }},
        {"Slot_Control:  ReadSlotCancelled: wrong executorId",
         [](Cancels& t) {
             SDL_PId s = t.b.create(3);
             sendCancelAllSetReads(t.b.B(), SDL_NULL);
             t.expectCancel(s, sig::cancelAllReadsSlot, t.b.B(), 1);
             t.readSlotCancelled(3, t.b.A(), 1);
         }},
        {"SlotKilled:  wrong executorId",
         [](Cancels& t) {
             SDL_PId s = t.b.create(3);
             sendKillSlots(t.b.A(), SDL_NULL);
             t.expectCancel(s, sig::cancelAllReadsSlot, t.b.A(), 1);
             t.slotKilled(3, t.b.B(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Bench b;
        Cancels t(b);
        c.act(t);
        ASSERT_TRUE(b.stopped());
        EXPECT_EQ(logged(b.log, c.message), std::string(c.message) + "\n");
    }
}

}  // namespace
