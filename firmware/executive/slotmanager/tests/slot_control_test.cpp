// Slot control with recording slot and consistent-set processes: creation and its
// answer, the reads and registrations a new slot receives, writes and lists, the
// memory retry on the test clock, the exported procedures, and every rule whose
// break stops it.
#include <gtest/gtest.h>

#include "platform/wfm_mem.h"
#include "slot_control_bench.h"

using namespace slotbench;

namespace {

// Holds the parameters of one decoded WriteSlot. The signed fields start at -1, which differs from
// the request numbers and retry flags the tests expect, so a field the decoder left untouched
// cannot pass for a real 0.
struct WriteSlotParams {
    uint32_t requester = 0;
    TimestampStructType ts;
    int32_t writeReqId = -1;
    int32_t retry = -1;
};
// Reads the fields in the order they lie in the message, so the calls must keep the order
// requester, time stamp, request number, retry flag. A wrong signal id is reported by a non-fatal
// check and decoding goes on.
WriteSlotParams writeSlotOf(const Msg& m)
{
    EXPECT_EQ(m.id, sig::WriteSlot);
    WriteSlotParams p;
    SignalParamReader r = m.reader();
    r.getWord(&p.requester);
    r.get(&p.ts);
    r.getInt(&p.writeReqId);
    r.getInt(&p.retry);
    return p;
}

struct ReadSlotParams {
    TimestampStructType ts;
    int32_t timeout = -1;
    uint32_t setPid = 0;
    int32_t readReqId = -1;
    uint32_t requester = 0;
};
// Decodes in message order, which is not that of WriteSlot: the time stamp comes first and the
// requester last. Swapping two reads of the same width would still decode, but into the wrong
// fields.
ReadSlotParams readSlotOf(const Msg& m)
{
    EXPECT_EQ(m.id, sig::ReadSlot);
    ReadSlotParams p;
    SignalParamReader r = m.reader();
    r.get(&p.ts);
    r.getInt(&p.timeout);
    r.getWord(&p.setPid);
    r.getInt(&p.readReqId);
    r.getWord(&p.requester);
    return p;
}

// Returns requester and stamp as a pair, so that a test can unpack both or take just the stamp
// with .second.
std::pair<uint32_t, TimestampStructType> updateSlotOf(const Msg& m)
{
    EXPECT_EQ(m.id, sig::UpdateTimestampSlot);
    uint32_t requester = 0;
    TimestampStructType ts;
    SignalParamReader r = m.reader();
    r.getWord(&requester);
    r.get(&ts);
    return {requester, ts};
}

// Gives the list its count first and then fills the cells from 0. There is no bound check: the
// list takes 24 words in a set's create record, one for the count, so at most 23 ids fit. An empty
// initializer yields the empty list that several requests treat specially.
SlotReqList listOf(std::initializer_list<int32_t> ids)
{
    SlotReqList list(static_cast<int32_t>(ids.size()), SlotReqArray());
    int cell = 0;
    for (int32_t id : ids) list.slotIds[cell++] = id;
    return list;
}

// Plays the slot process that found no memory for a write. Slot control then holds the write with
// this writer, stamp and request number, and later sends those same values back to the slot with
// the retry flag at 1.
void memoryPending(Bench& b, WfmSlotIdType slot, SDL_PId writer, const TimestampStructType& ts, int32_t req)
{
    envSend(b.sc, sig::writeMemoryPending, [&](SignalParamWriter& w) {
        w.putInt(slot);
        w.putWord(writer);
        w.put(ts);
        w.putInt(req);
    });
}

// The same for a time stamp update. Slot control holds it only if ts equals the stamp of the last
// write to the slot, so a test must first send a matching write or rely on the cleared stamp.
void stampPending(Bench& b, WfmSlotIdType slot, SDL_PId executor, const TimestampStructType& ts)
{
    envSend(b.sc, sig::timestampMemoryPending, [&](SignalParamWriter& w) {
        w.putInt(slot);
        w.putWord(executor);
        w.put(ts);
    });
}

// Reports a slot process as running, which the recording process does not do by itself here. This
// is what releases the SlotCreated answer to the writer.
void slotStarted(Bench& b, WfmSlotIdType slot, SDL_PId writer)
{
    envSend(b.sc, sig::slotProcessStarted, [&](SignalParamWriter& w) {
        w.putInt(slot);
        w.putWord(writer);
        w.putWord(0x1234);
    });
}

class SlotControl : public ::testing::Test {
protected:
    // The manual clock outlasts a single test, so it is switched off here rather than in the test
    // bodies. That way it is also restored when a failed ASSERT leaves a test early.
    void TearDown() override { vxsimClockManual(false); }
};

TEST_F(SlotControl, CreateSlotStartsTheSlotProcessAndAnswersOnceItRuns)
{
    Bench b;
    CreateSlotOptionsType options(1, 0, 1, 0);
    sendCreateSlot(b.A(), SDL_NULL, 3, &b.waveform, &options);
    Msg start = b.a.nextStart(KIND_SLOT, 3);
    SignalParamReader r = start.reader();
    int32_t slotId = 0;
    uint32_t waveformWord = 0, writer = 0;
    CreateSlotOptionsType got;
    r.getInt(&slotId);
    r.getWord(&waveformWord);
    r.getWord(&writer);
    r.get(&got);
    // The waveform travels as a single message word, so it must be turned back into a pointer
    // before it can be compared.
    EXPECT_EQ(xWordToPointer(waveformWord), &b.waveform);
    EXPECT_EQ(writer, b.A());
    EXPECT_TRUE(got == options);
    // The sender of the start record is the new slot process. The checks below use this pid to
    // pick out what that process received.
    SDL_PId slot = start.from;

    // A write passes straight on; no SlotCreated came before it.
    TimestampStructType ts(7, 8);
    sendWrite(b.A(), SDL_NULL, 3, &ts, 0);
    WriteSlotParams w = writeSlotOf(b.a.nextFrom(slot));
    EXPECT_EQ(w.requester, b.A());
    EXPECT_TRUE(w.ts == ts);
    EXPECT_EQ(w.writeReqId, 0);
    EXPECT_EQ(w.retry, 0);
    // The WriteSlot read above was sent after the create request was handled, so an answer given
    // too early would have had its chance to show up by now.
    EXPECT_TRUE(b.a.noneSoFar([](const Msg& m) { return m.id == sig::SlotCreated; }))
        << "SlotCreated waits for the slot process";

    slotStarted(b, 3, b.A());
    Msg created = b.a.nextReply();
    EXPECT_EQ(created.id, sig::SlotCreated);
    EXPECT_EQ(created.word(0), 3);
    EXPECT_EQ(created.from, b.sc);

    // The other requests on a live slot reach its process.
    int32_t readReqId = 9;
    SlotReqList list = listOf({3});
    sendWriteDone(b.A(), SDL_NULL, 3);
    sendWriteDoneList(b.A(), SDL_NULL, &list);
    SlotReqList none = listOf({});
    sendWriteDoneList(b.A(), SDL_NULL, &none);   // an empty list is ignored
    sendReadDoneList(b.B(), SDL_NULL, &readReqId, &list);
    sendCancelWrite(b.A(), SDL_NULL, 3);
    sendUpdateTimestamp(b.B(), SDL_NULL, 3, &ts);
    // Two WriteSlotDone are due: one from the single WriteDone and one from the list holding slot
    // 3. The empty list adds none, or the ReadSlotDone expected next would come one message later.
    for (int32_t id : {sig::WriteSlotDone, sig::WriteSlotDone}) {
        Msg m = b.a.nextFrom(slot);
        EXPECT_EQ(m.id, id);
        EXPECT_EQ(static_cast<SDL_PId>(m.word(0)), b.A());
    }
    Msg done = b.a.nextFrom(slot);
    EXPECT_EQ(done.id, sig::ReadSlotDone);
    EXPECT_EQ(static_cast<SDL_PId>(done.word(0)), b.B());
    EXPECT_EQ(done.word(1), 9);
    Msg cancel = b.a.nextFrom(slot);
    EXPECT_EQ(cancel.id, sig::CancelWriteSlot);
    EXPECT_EQ(static_cast<SDL_PId>(cancel.word(0)), b.A());
    // With no update held for this slot, the new stamp is sent on at once.
    // HeldTimeStampUpdatesFollowTheLastWrite covers the case where one is held.
    auto [requester, stamp] = updateSlotOf(b.a.nextFrom(slot));
    EXPECT_EQ(requester, b.B());
    EXPECT_TRUE(stamp == ts);
}

TEST_F(SlotControl, NewSlotGetsRegistrationsNewestFirstThenWaitingReadsOldestFirst)
{
    Bench b;
    SlotReqList six = listOf({6});
    // Slot 6 does not exist yet, so the requests are kept for it. After A and B the order is B, A.
    // The third request must not move A to the front, or the slot would hear A, B instead.
    sendRegisterReadAllBuffers(b.A(), SDL_NULL, &six);
    sendRegisterReadAllBuffers(b.B(), SDL_NULL, &six);
    sendRegisterReadAllBuffers(b.A(), SDL_NULL, &six);   // listed once
    TimestampStructType tsA(1, 2), tsB(3, 4);
    int32_t r1 = 100, r2 = 101;
    // Each read starts its own set process at once, found here by its request number, even though
    // the slot it reads is still missing. The two timeouts differ so that the value delivered
    // later shows which one was used.
    sendRead(b.A(), SDL_NULL, &r1, &six, &tsA, 111);
    Msg set1 = b.a.nextStart(KIND_SET, 100);
    sendRead(b.B(), SDL_NULL, &r2, &six, &tsB, 222);
    Msg set2 = b.a.nextStart(KIND_SET, 101);
    {
        // The set's create record by word (the start parameters begin at word 6):
        // 7-30 the slot list, 31 the requester, 32 a pad word, 33-36 the time stamp.
        auto word = [&](int n) { return set2.word(n - 6); };
        EXPECT_EQ(word(7), 1);
        EXPECT_EQ(word(8), 6);
        EXPECT_EQ(static_cast<SDL_PId>(word(31)), b.B());
        EXPECT_EQ(word(32), 0);
        uint64_t stamp[2] = {};
        // Guards the copy below. Words 6 to 36 are 31 words or 124 bytes, and the 16 stamp bytes
        // start at 4 * 27 = 108, so they end exactly at 124.
        ASSERT_GE(set2.params.size(), static_cast<size_t>(4 * (36 - 6 + 1)));
        // The stamp is two 64-bit values at byte offset 108, which is not a multiple of 8. Copying
        // avoids reading them through a misaligned pointer.
        std::memcpy(stamp, set2.params.data() + 4 * (33 - 6), sizeof stamp);
        EXPECT_EQ(stamp[0], tsB.acquisitionCounter);
        EXPECT_EQ(stamp[1], tsB.transactionId);
    }

    SDL_PId slot = b.create(6);
    for (SDL_PId expected : {b.B(), b.A()}) {
        Msg m = b.a.nextFrom(slot);
        EXPECT_EQ(m.id, sig::registerReadAllBuffersSlot);
        EXPECT_EQ(static_cast<SDL_PId>(m.word(0)), expected);
    }
    ReadSlotParams first = readSlotOf(b.a.nextFrom(slot));
    EXPECT_TRUE(first.ts == tsA);
    // This read was sent with 111. The later read raised the shared value to 222 before the slot
    // existed, so 111 is no longer delivered.
    EXPECT_EQ(first.timeout, 222) << "every waiting read carries latestTimeout";
    EXPECT_EQ(first.setPid, set1.from);
    EXPECT_EQ(first.readReqId, 100);
    EXPECT_EQ(first.requester, b.A());
    ReadSlotParams second = readSlotOf(b.a.nextFrom(slot));
    EXPECT_EQ(second.setPid, set2.from);
    EXPECT_EQ(second.requester, b.B());

    // Later reads and registrations go straight to the live slot; an unregistration
    // is passed on also when it changes nothing.
    int32_t r3 = 102;
    sendRead(b.A(), SDL_NULL, &r3, &six, &tsB, 333);
    Msg set3 = b.a.nextStart(KIND_SET, 102);
    ReadSlotParams third = readSlotOf(b.a.nextFrom(slot));
    EXPECT_EQ(third.timeout, 333);
    EXPECT_EQ(third.setPid, set3.from);
    // The first call removes B's registration and the second finds none, yet both must reach the
    // slot, which is why two messages are read below.
    sendUnregisterReadAllBuffers(b.B(), SDL_NULL, &six);
    sendUnregisterReadAllBuffers(b.B(), SDL_NULL, &six);
    for (int k = 0; k < 2; ++k) {
        Msg m = b.a.nextFrom(slot);
        EXPECT_EQ(m.id, sig::unregisterReadAllBuffersSlot);
        EXPECT_EQ(static_cast<SDL_PId>(m.word(0)), b.B());
    }
    b.expectOnlyPing(slot, "nothing else reached the slot");
}

TEST_F(SlotControl, ReturnedReadsAndRegistrationsWaitForTheNextSlotOfTheirId)
{
    Bench b;
    SDL_PId old = b.create(4);
    // From here until the deleteSlotPids call, slot 4 is in an intermediate state: its process
    // still lives, but new registrations are no longer forwarded to it.
    sendDeleteSlot(b.A(), SDL_NULL, 4);
    Msg del = b.a.nextFrom(old);
    EXPECT_EQ(del.id, sig::deleteSlotProcess);
    EXPECT_EQ(static_cast<SDL_PId>(del.word(0)), b.A());

    // Registering while the slot is being deleted lists the requester only.
    SlotReqList four = listOf({4});
    sendRegisterReadAllBuffers(b.B(), SDL_NULL, &four);
    b.expectOnlyPing(old, "a slot being deleted gets no registration");
    // The deleting slot hands back a read it had not served.
    TimestampStructType ts(5, 6);
    // The fields are slot id, requester, set pid, read request number, stamp and timeout. Each
    // value is distinct, so the checks on the next slot's read show that none was lost or swapped.
    envSend(b.sc, sig::pendingReadReturned, [&](SignalParamWriter& w) {
        w.putInt(4);
        w.putWord(b.A());
        w.putWord(0x777);
        w.putInt(55);
        w.put(ts);
        w.putInt(444);
    });
    // Clears the slot's table entry. Without this step, creating slot 4 again would stop slot
    // control, because the id would still count as existing.
    Msg reply = b.call(old, sig::deleteSlotPidsCall, [](SignalParamWriter& w) { w.putInt(4); });
    EXPECT_EQ(reply.id, sig::deleteSlotPidsReply);

    SDL_PId next = b.create(4);
    EXPECT_NE(next, old);
    // The registration comes before the read although both waited, the same order as for any new
    // slot. Reading them the other way round would fail on the signal id.
    Msg reg = b.a.nextFrom(next);
    EXPECT_EQ(reg.id, sig::registerReadAllBuffersSlot);
    EXPECT_EQ(static_cast<SDL_PId>(reg.word(0)), b.B());
    ReadSlotParams read = readSlotOf(b.a.nextFrom(next));
    EXPECT_TRUE(read.ts == ts);
    EXPECT_EQ(read.timeout, 444);
    EXPECT_EQ(read.setPid, 0x777u);
    EXPECT_EQ(read.readReqId, 55);
    EXPECT_EQ(read.requester, b.A());
}

TEST_F(SlotControl, ExportedProceduresAnswerFromTheTables)
{
    Bench b;
    SDL_PId slot = b.create(3);
    auto checkSlotPid = [&](int32_t slotId) {
        // The procedures are called by message, and the answer is word 0 of the reply. A slot id
        // without a process answers SDL_NULL rather than stopping slot control.
        return static_cast<SDL_PId>(b.call(slot, sig::checkSlotPidCall, [&](SignalParamWriter& w) {
                                          w.putInt(slotId);
                                          w.putWord(0);
                                      }).word(0));
    };
    EXPECT_EQ(checkSlotPid(3), slot);
    EXPECT_EQ(checkSlotPid(7), SDL_NULL);

    // Slot 7 has no process, so just slot 3 gets a ReadSlot now. One set process still serves the
    // whole list.
    SlotReqList list = listOf({3, 7});
    int32_t readReqId = 200;
    TimestampStructType ts(1, 1);
    sendRead(b.A(), SDL_NULL, &readReqId, &list, &ts, 99999900);
    SDL_PId set = b.a.nextStart(KIND_SET, 200).from;
    EXPECT_EQ(readSlotOf(b.a.nextFrom(slot)).setPid, set);
    auto active = [&](SDL_PId setPid) {
        return b.call(slot, sig::isConsistentSetActiveCall, [&](SignalParamWriter& w) {
                    w.putWord(setPid);
                    w.putWord(0);
                }).word(0);
    };
    EXPECT_EQ(active(set), 1);
    EXPECT_EQ(active(set + 1000), 0);

    // An entry is removed only if the list matches as well as the requester, request number and
    // set pid. A call that matches nothing leaves the table as it was and still gets its reply.
    auto remove = [&](const SlotReqList& l) {
        b.call(set, sig::removeConsistentSetCall, [&](SignalParamWriter& w) {
            w.putWord(b.A());
            w.putInt(200);
            w.putWord(set);
            w.put(l);
        });
    };
    SlotReqList other = list;
    // The list has two ids, so cell 20 lies past the used part. It still counts in the comparison:
    // the removal with this list leaves the set active, and the one with the untouched list ends
    // it.
    other.slotIds[20] = 5;   // one cell differs: another entry
    remove(other);
    EXPECT_EQ(active(set), 1);
    remove(list);
    EXPECT_EQ(active(set), 0);

    b.call(slot, sig::deleteSlotPidsCall, [](SignalParamWriter& w) { w.putInt(3); });
    EXPECT_EQ(checkSlotPid(3), SDL_NULL);
}

TEST_F(SlotControl, WriteListPassesTheSlotsBeforeAMissingOneThenStops)
{
    Bench b;
    SDL_PId two = b.create(2), five = b.create(5);
    TimestampStructType first(1, 1), ts(2, 3);
    // WriteList has no request number of its own, so this Write leaves 0x44 behind for it. Its
    // message is read right away so that the last check on slot 5 starts with nothing outstanding.
    sendWrite(b.A(), SDL_NULL, 5, &first, 0x44);
    EXPECT_EQ(writeSlotOf(b.a.nextFrom(five)).writeReqId, 0x44);
    // The missing slot 7 stands in the middle on purpose: slot 2 shows that the list is served in
    // order, and slot 5 that nothing after the gap is sent.
    SlotReqList list = listOf({2, 7, 5});
    sendWriteList(b.A(), SDL_NULL, &list, &ts);
    WriteSlotParams w = writeSlotOf(b.a.nextFrom(two));
    EXPECT_TRUE(w.ts == ts);
    EXPECT_EQ(w.writeReqId, 0x44) << "a list passes the last Write's request number";
    EXPECT_EQ(w.retry, 0);
    // Waiting for the stop comes before the check on slot 5. Earlier, slot control might still
    // have been working through the list, and silence would prove nothing.
    ASSERT_TRUE(b.stopped());
    EXPECT_NE(logged(b.log, "Slot_Control: WriteList: one of the slots does not exist"), "");
    b.expectOnlyPing(five, "the slot after the missing one got nothing");
}

TEST_F(SlotControl, HeldWritesRetryNewestFirstOnBufferReleasedAndTheTimerStops)
{
    // Set before the Bench exists, so no retry timer runs on real time. The retry below can then
    // come only from BufferReleased.
    vxsimClockManual(true);
    Bench b;
    SDL_PId one = b.create(1), two = b.create(2), witness = b.create(20);
    TimestampStructType tsA(1, 5), tsB(2, 5);
    memoryPending(b, 1, b.A(), tsA, 5);
    memoryPending(b, 2, b.B(), tsB, 6);
    envSend(b.sc, sig::BufferReleased);
    WriteSlotParams w2 = writeSlotOf(b.a.nextFrom(two));
    EXPECT_EQ(w2.requester, b.B());
    EXPECT_TRUE(w2.ts == tsB);
    EXPECT_EQ(w2.writeReqId, 6);
    EXPECT_EQ(w2.retry, 1);
    WriteSlotParams w1 = writeSlotOf(b.a.nextFrom(one));
    EXPECT_EQ(w1.requester, b.A());
    EXPECT_EQ(w1.retry, 1);

    // Nothing is held and no timer polls the waveform memory any more.
    wfmMemFreedFlag = 1;
    b.advance(witness, 30);
    EXPECT_EQ(wfmMemFreedFlag, 1) << "no poll after the retry";
    envSend(b.sc, sig::BufferReleased);
    b.expectOnlyPing(one, "nothing is retried twice");
    b.expectOnlyPing(two, "nothing is retried twice");
    // The flag is a global. Left at 1, it would look like a release to the first poll of a later
    // test.
    wfmMemFreedFlag = 0;
}

// Messages read from two different slots do not show which was sent first. Ending one of the
// receivers makes the order visible, since a send to it stops slot control.
TEST_F(SlotControl, TheNewestHeldWriteGoesFirst)
{
    // The older slot's process has gone: retried first, its write would stop slot
    // control before the newer slot heard anything.
    Bench b;
    SDL_PId one = b.create(1), two = b.create(2);
    TimestampStructType ts(1, 1);
    memoryPending(b, 1, b.A(), ts, 0);
    memoryPending(b, 2, b.A(), ts, 0);
    envSend(one, CMD_STOP);
    // Waits until the queue of slot 1 is gone. Sending BufferReleased earlier could let the retry
    // still succeed, and slot control would not stop.
    ASSERT_TRUE(eventually([&] { return xQueuedCount(one) == ERROR; }));
    envSend(b.sc, sig::BufferReleased);
    EXPECT_EQ(writeSlotOf(b.a.nextFrom(two)).retry, 1);
    ASSERT_TRUE(b.stopped());
    EXPECT_NE(logged(b.log, "Error during OUTPUT found in VXWORKS function msgQSend"), "");
}

TEST_F(SlotControl, TheRetryTimerPollsTheWaveformMemoryEveryTenTicks)
{
    vxsimClockManual(true);
    wfmMemFreedFlag = 0;
    Bench b;
    SDL_PId one = b.create(1), witness = b.create(20);
    memoryPending(b, 1, b.A(), TimestampStructType(1, 1), 3);
    // After nine ticks the flag is raised and lowered again, so a timer that fired early would
    // have retried the write. The poll on tick 10 then finds 0 and starts a new period, which ends
    // on tick 20.
    b.advance(witness, 9);
    wfmMemFreedFlag = 1;
    b.expectOnlyPing(one, "no poll before ten ticks");
    wfmMemFreedFlag = 0;
    b.advance(witness, 1);   // polled: no release, so the timer runs again
    b.expectOnlyPing(one, "nothing was released");
    wfmMemFreedFlag = 1;
    b.advance(witness, 10);
    EXPECT_EQ(wfmMemFreedFlag, 0) << "the poll took the flag";
    WriteSlotParams w = writeSlotOf(b.a.nextFrom(one));
    EXPECT_EQ(w.retry, 1);
    EXPECT_EQ(w.writeReqId, 3);

    // A held write that was granted meanwhile: the timer still polls until a release.
    memoryPending(b, 1, b.A(), TimestampStructType(2, 1), 4);
    envSend(b.sc, sig::writePendingCleared, [](SignalParamWriter& wr) { wr.putInt(1); });
    b.advance(witness, 10);   // no release: set again, though nothing is held
    wfmMemFreedFlag = 1;
    b.advance(witness, 10);
    EXPECT_EQ(wfmMemFreedFlag, 0) << "the timer ran again with nothing held";
    b.expectOnlyPing(one, "a cleared write is not retried");
}

TEST_F(SlotControl, HeldTimeStampUpdatesFollowTheLastWrite)
{
    vxsimClockManual(true);
    wfmMemFreedFlag = 0;
    Bench b;
    SDL_PId one = b.create(1), witness = b.create(20);
    // The two halves are 10 and 20. Changing just one of them, to 11 or to 21, must be enough for
    // an update not to be held.
    TimestampStructType written(10, 20);
    sendWrite(b.A(), SDL_NULL, 1, &written, 0);
    writeSlotOf(b.a.nextFrom(one));

    // A stamp that differs in either half holds nothing and starts no timer.
    stampPending(b, 1, b.B(), TimestampStructType(11, 20));
    stampPending(b, 1, b.B(), TimestampStructType(10, 21));
    wfmMemFreedFlag = 1;
    b.advance(witness, 10);
    EXPECT_EQ(wfmMemFreedFlag, 1) << "no timer was started";
    envSend(b.sc, sig::BufferReleased);
    b.expectOnlyPing(one, "nothing was held");

    // The stamp of the last write is held; a newer update only changes the held stamp.
    stampPending(b, 1, b.B(), written);
    TimestampStructType newer(12, 20);
    // Sent by A while B's update is held. Only the stamp is taken over, from (10, 20) to (12, 20),
    // and the retry still names B.
    sendUpdateTimestamp(b.A(), SDL_NULL, 1, &newer);
    b.expectOnlyPing(one, "an update of a held slot is kept, not sent");
    envSend(b.sc, sig::BufferReleased);
    auto [requester, ts] = updateSlotOf(b.a.nextFrom(one));
    EXPECT_EQ(requester, b.B()) << "the held update keeps its executor";
    EXPECT_TRUE(ts == newer);

    // A later write drops a held update.
    stampPending(b, 1, b.B(), written);
    TimestampStructType later(13, 20);
    // The write reaches the slot with the newer stamp. Retrying the held update afterwards would
    // put the older (10, 20) back on it.
    sendWrite(b.A(), SDL_NULL, 1, &later, 0);
    writeSlotOf(b.a.nextFrom(one));
    envSend(b.sc, sig::BufferReleased);
    b.expectOnlyPing(one, "the write superseded the held update");

    // After CancelWrite the last write time is zero again.
    sendCancelWrite(b.A(), SDL_NULL, 1);
    EXPECT_EQ(b.a.nextFrom(one).id, sig::CancelWriteSlot);
    // A default stamp equals the cleared last write time, so this update is held and comes back on
    // the release. Had the cancel kept (13, 20), it would have been ignored.
    stampPending(b, 1, b.B(), TimestampStructType());
    envSend(b.sc, sig::BufferReleased);
    EXPECT_TRUE(updateSlotOf(b.a.nextFrom(one)).second == TimestampStructType());
    wfmMemFreedFlag = 0;
}

TEST_F(SlotControl, BrokenRulesStopItWithTheirMessage)
{
    // Static, so that the lambdas with an empty capture list can take its address. The locals
    // below are captured by reference instead, which is fine because the cases run before the
    // function returns.
    static const CreateSlotOptionsType options;
    // Pairs the start of the expected log line with the action that must provoke it.
    struct Case {
        const char* message;
        std::function<void(Bench&)> act;
    };
    const SlotReqList empty = listOf({});
    const int32_t readReqId = 1;
    const TimestampStructType ts(1, 1);
    const Case cases[] = {
        {"Slot_Control: CreateSlot:  Null waveformPtr",
         [](Bench& b) { sendCreateSlot(b.A(), SDL_NULL, 3, nullptr, &options); }},
        {"Slot_Control: CreateSlot: this slot already exists",
         [](Bench& b) {
             b.create(3);
             sendCreateSlot(b.A(), SDL_NULL, 3, &b.waveform, &options);
         }},
        {"Slot_Control: Delete: this slot does not exist", [](Bench& b) { sendDeleteSlot(b.A(), SDL_NULL, 4); }},
        {"Slot_Control: Delete: this slot is already in the process of being deleted",
         [](Bench& b) {
             b.create(4);
             sendDeleteSlot(b.A(), SDL_NULL, 4);
             sendDeleteSlot(b.A(), SDL_NULL, 4);
         }},
        {"Slot_Control:  old ReadDone signal is received",
         [&](Bench& b) { sendReadDone(b.A(), SDL_NULL, 1, &readReqId); }},
        {"Slot_Control:  WriteList received with empty slot list",
         [&](Bench& b) { sendWriteList(b.A(), SDL_NULL, &empty, &ts); }},
        {"Slot_Control:  Read received with empty slot list",
         [&](Bench& b) { sendRead(b.A(), SDL_NULL, &readReqId, &empty, &ts, 0); }},
        {"Slot_Control:  ReadDoneList received with empty slot list",
         [&](Bench& b) { sendReadDoneList(b.A(), SDL_NULL, &readReqId, &empty); }},
        {"Slot_Control: ReadDoneList: one of the slots does not exist",
         [&](Bench& b) {
             // Id 9 lies inside the table but has no process, which is a different rule from an id
             // out of range.
             SlotReqList l = listOf({9});
             sendReadDoneList(b.A(), SDL_NULL, &readReqId, &l);
         }},
        {"Slot_Control:  RegisterReadAllBuffers or UnregisterReadAllBuffers signal has been received with empty "
         "slot list",
         [&](Bench& b) { sendRegisterReadAllBuffers(b.A(), SDL_NULL, &empty); }},
        {"Slot_Control:  RegisterReadAllBuffers or UnregisterReadAllBuffers signal has been received with empty "
         "slot list",
         [&](Bench& b) { sendUnregisterReadAllBuffers(b.A(), SDL_NULL, &empty); }},
        {"Slot_Control:  CancelWrite: attempt to CancelWrite by  an executor that does not have Write permission",
         [](Bench& b) {
             // Slot 2 exists, so the cancel gets past the existence question and fails on B not
             // being its writer.
             b.create(2);
             sendCancelWrite(b.B(), SDL_NULL, 2);
         }},
        // Ids beyond the 23-entry table.
        {"Slot_Control: CreateSlot: slot id 23 is outside the slot table",
         [](Bench& b) { sendCreateSlot(b.A(), SDL_NULL, 23, &b.waveform, &options); }},
        {"Slot_Control: Write: slot id 40 is outside the slot table",
         [&](Bench& b) { sendWrite(b.A(), SDL_NULL, 40, &ts, 0); }},
        {"Slot_Control: Read: slot id 30 is outside the slot table",
         [&](Bench& b) {
             // Id 1 is in range and 30 is not. One bad id is enough to refuse the whole read.
             SlotReqList l = listOf({1, 30});
             sendRead(b.A(), SDL_NULL, &readReqId, &l, &ts, 0);
         }},
        {"Slot_Control: UpdateTimestamp: slot id -1 is outside the slot table",
         [&](Bench& b) { sendUpdateTimestamp(b.A(), SDL_NULL, -1, &ts); }},
        // A send to a slot id without process fails at slot control.
        {"Error during OUTPUT found in VXWORKS function msgQSend",
         [&](Bench& b) { sendWrite(b.A(), SDL_NULL, 6, &ts, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case needs a new Bench because the one before ended with slot control stopped.
        Bench b;
        c.act(b);
        ASSERT_TRUE(b.stopped());
        std::string line = logged(b.log, c.message);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. It lets messages carry further detail after the fixed text.
        EXPECT_TRUE(line == std::string(c.message) + "\n" || line.rfind(c.message, 0) == 0) << line;
    }
}

TEST_F(SlotControl, ProcessesThatCannotBeCreatedStopIt)
{
    const CreateSlotOptionsType options;
    {
        // A null instance set takes the place of the slot processes, so the request is valid but
        // nothing can be started for it. The block ends this Bench before the next one is built.
        Bench b(nullptr, &setRecorders());
        sendCreateSlot(b.A(), SDL_NULL, 1, &b.waveform, &options);
        ASSERT_TRUE(b.stopped());
        EXPECT_NE(logged(b.log, "CreateSlot:  slot process not created"), "");
    }
    {
        // The reverse case: slots could be created but sets could not, so a read fails even before
        // its slot matters.
        Bench b(&slotRecorders(), nullptr);
        SlotReqList l = listOf({1});
        int32_t readReqId = 1;
        TimestampStructType ts;
        sendRead(b.A(), SDL_NULL, &readReqId, &l, &ts, 0);
        ASSERT_TRUE(b.stopped());
        EXPECT_NE(logged(b.log, "ReadSlot:  set process not created"), "");
    }
    {
        // A priority the kernel refuses: the spawn fails.
        static const xInstanceSet unspawnable("Slot", &slotRecorderType(), 300);
        Bench b(&unspawnable, &setRecorders());
        testing::internal::CaptureStdout();
        sendCreateSlot(b.A(), SDL_NULL, 1, &b.waveform, &options);
        // The result is stored and the capture ended before the ASSERT. Asserting directly could
        // leave the test with standard output still captured, and waiting for the stop first makes
        // sure the text has been printed.
        bool stopped = b.stopped();
        std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(stopped);
        EXPECT_NE(printed.find(" Slot -1 \n"), std::string::npos) << printed;
        EXPECT_NE(logged(b.log, "Error during CREATE found in VXWORKS function taskSpawn"), "");
    }
}

// Uses no Bench, since slotMgrStart itself has to create slot control. A second start must fail
// without replacing the published queue, or senders would be pointed at a queue the running task
// does not read.
TEST_F(SlotControl, StartEntryMakesOneSlotControlAndPublishesItsQueue)
{
    ASSERT_EQ(slotMgrStart(), OK);
    MSG_Q_ID published = slotMgr_env_mq;
    EXPECT_NE(published, nullptr);
    fwtest::LogCapture log;
    EXPECT_EQ(slotMgrStart(), ERROR);
    EXPECT_EQ(slotMgr_env_mq, published);
    EXPECT_NE(logged(log, "Slot_Control exists already"), "");
    // taskNameToId returns ERROR when no task has that name, so this shows that the first task
    // survived the refused second start.
    EXPECT_NE(taskNameToId("Slot_Control"), static_cast<TASK_ID>(ERROR));
}

}  // namespace
