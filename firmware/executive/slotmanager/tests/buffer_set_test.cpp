// The consistent-set process behind the slot control of the start-up entry, with
// real slot processes: the answer and its cells, grants taken back until the
// stamps match, static slots, cancellation before and after the answer, and every
// rule whose break stops it.
#include <gtest/gtest.h>

#include "slot_process_bench.h"

using namespace slotproc;

namespace {

using BufferSet = SlotProcessTest;

TEST_F(BufferSet, AnswersWithEachHeaderInTheCellOfItsRequestPosition)
{
    create(1, singleBuffered());
    create(2, singleBuffered());
    WfmFacade* one = publish(1, TimestampStructType(3, 7));
    WfmFacade* two = publish(2, TimestampStructType(3, 7));
    const SlotReqList list = slots({{2, 2}, {5, 1}});
    read(b, 4, list, TimestampStructType(2, 7));
    ReadGrantMsg g = readGrant(b, 4);
    EXPECT_TRUE(g.ts == TimestampStructType(3, 7));
    EXPECT_EQ(g.data.numberOfEntries, 2);
    for (int cell = 0; cell < 23; ++cell) {
        WfmFacade* expected = cell == 5 ? one : cell == 2 ? two : nullptr;
        EXPECT_EQ(g.hdr(cell), expected) << "cell " << cell;
    }
    EXPECT_EQ(wfmGetSlotID(g.hdr(5)), 1);
    readDone(b, 4, list);
}

TEST_F(BufferSet, OlderGrantIsTakenBackUntilTheStampsMatch)
{
    create(1, singleBuffered());
    create(2, singleBuffered());
    publish(1, TimestampStructType(10, 5));
    publish(2, TimestampStructType(11, 5));
    const SlotReqList list = slots({{0, 1}, {1, 2}});
    read(b, 1, list, TimestampStructType());
    // Slot 1's grant of (10, 5) goes back; its read waits for data newer than that.
    // Were the buffer still granted, this write would wait for its reader.
    write(1, TimestampStructType(11, 5));
    writeGrant();
    EXPECT_TRUE(noReadGrantSoFar(b));
    writeDone(1);
    ReadGrantMsg g = readGrant(b, 1);
    EXPECT_TRUE(g.ts == TimestampStructType(11, 5));
    EXPECT_NE(g.hdr(0), nullptr);
    EXPECT_NE(g.hdr(1), nullptr);
    readDone(b, 1, list);
}

TEST_F(BufferSet, NewerTransactionTakesBackEveryOlderGrant)
{
    create(1, singleBuffered());
    create(2, singleBuffered());
    publish(1, TimestampStructType(50, 5));
    publish(2, TimestampStructType(1, 6));
    const SlotReqList list = slots({{0, 1}, {1, 2}});
    read(b, 1, list, TimestampStructType());
    // Slot 1's grant goes back, whatever its acquisition counter: it has to bring
    // data at least as new as slot 2's.
    write(1, TimestampStructType(1, 6));
    writeGrant();
    writeDone(1);
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(1, 6));
    readDone(b, 1, list);
}

TEST_F(BufferSet, StaticSlotMatchesAnyAcquisitionAndTheAnswerTakesTheOthersCounter)
{
    create(9, singleBuffered(0, 1));   // a reference
    create(1, singleBuffered());
    publish(9, TimestampStructType(2, 5));
    publish(1, TimestampStructType(7, 5));
    const SlotReqList list = slots({{0, 9}, {1, 1}});
    read(b, 1, list, TimestampStructType(3, 5));
    ReadGrantMsg g = readGrant(b, 1);
    EXPECT_TRUE(g.ts == TimestampStructType(7, 5));
    EXPECT_EQ(wfmGetSlotID(g.hdr(0)), 9);
    EXPECT_EQ(wfmGetSlotID(g.hdr(1)), 1);
    readDone(b, 1, list);
}

// Suspends slot control where it waits for its next request: the next record sent
// to it is handed over and held there, so that what it is can be seen to have come.
void holdIdle(TASK_ID scTask)
{
    ASSERT_EQ(taskSuspend(scTask), OK);
    ASSERT_TRUE(eventually([&] { return vxsimTaskHeldIdle(scTask); }));
}

// As slot control's cancellation does it: CancelSet to the set, CancelReadSetSlot
// to each of its slots.
void cancelReadSetSlot(SDL_PId slot, SDL_PId sc, SDL_PId executor, int32_t readReqId)
{
    SlotProcessTest::direct(slot, sig::CancelReadSetSlot, sc, [&](SignalParamWriter& w) {
        w.putWord(executor);
        w.putInt(3);
        w.putInt(readReqId);
    });
}

TEST_F(BufferSet, CancelledBeforeAnyGrantItIgnoresLateGrantsAndEndsWithTheLastSlot)
{
    SDL_PId one = create(1, singleBuffered());
    SDL_PId two = create(2, singleBuffered());
    TASK_ID held = holdEntryOf(b, 15);
    const SlotReqList list = slots({{0, 1}, {1, 2}});
    SDL_PId set = setOf([&] { read(b, 1, list, TimestampStructType()); });
    TASK_ID setTask = xTaskOfPid(set);
    direct(set, sig::CancelSet, sc, [](SignalParamWriter& w) { w.putInt(1); });
    publish(1, TimestampStructType(1, 1));   // slot 1 grants the cancelled set
    slotHandledAllSoFar(1, one);
    cancelReadSetSlot(one, sc, b.pid(), 1);
    slotHandledAllSoFar(2, two);
    EXPECT_EQ(xTaskOfPid(set), setTask) << "one slot has not confirmed yet";
    cancelReadSetSlot(two, sc, b.pid(), 1);
    ASSERT_TRUE(ended(setTask));
    EXPECT_TRUE(noReadGrantSoFar(b));
    releaseEntryOf(b, held);
}

TEST_F(BufferSet, CancelSetBetweenAnswerAndMarkerWaitsForEverySlot)
{
    SDL_PId one = create(1, singleBuffered());
    SDL_PId two = create(2, singleBuffered());
    TASK_ID held = holdEntryOf(b, 15);
    publish(1, TimestampStructType(1, 1));
    const SlotReqList list = slots({{0, 1}, {1, 2}});
    SDL_PId set = setOf([&] { read(b, 1, list, TimestampStructType()); });
    TASK_ID setTask = xTaskOfPid(set);
    slotHandledAllSoFar(1, one);   // slot 1's grant is with the set
    // The set answers with slot 2's grant and then asks slot control to forget it;
    // slot control held back, the CancelSet is queued before the set's own marker.
    TASK_ID scTask = xTaskOfPid(sc);
    ASSERT_EQ(taskSuspend(scTask), OK);
    direct(set, sig::SlotReadGrant, two, [](SignalParamWriter& w) {
        w.putInt(2);
        w.putWord(0);
        w.put(TimestampStructType(1, 1));
    });
    readGrant(b, 1);
    direct(set, sig::CancelSet, sc, [](SignalParamWriter& w) { w.putInt(1); });
    ASSERT_EQ(taskResume(scTask), OK);

    cancelReadSetSlot(one, sc, b.pid(), 1);
    slotHandledAllSoFar(1, one);
    EXPECT_EQ(xTaskOfPid(set), setTask) << "it waits for slot 2";
    direct(set, sig::SlotReadCancel, two, [](SignalParamWriter& w) { w.putInt(2); });
    EXPECT_TRUE(ended(setTask));
    releaseEntryOf(b, held);
}

// A slot of the set, winding down, gives the set's granted read up with the
// executor's cancellation while the set is about to take that grant back for a
// newer one of another slot: the cancellation settles it, whether the slot has
// gone already or has not handled the cancellation yet.
TEST_F(BufferSet, GrantOfASlotGivenUpWithTheCancellationIsNotTakenBack)
{
    struct Case {
        bool slotGone;
        WfmSlotIdType dying, other;
        int32_t readReqId;
    };
    for (const Case& k : {Case{true, 1, 2, 1}, Case{false, 3, 4, 2}}) {
        SCOPED_TRACE(k.slotGone ? "slot gone" : "slot still winding down");
        SDL_PId dying = create(k.dying, singleBuffered());
        TASK_ID dyingTask = xTaskOfPid(dying);
        SDL_PId other = create(k.other, singleBuffered());
        publish(k.dying, TimestampStructType(10, 5));
        const SlotReqList list = slots({{0, k.dying}, {1, k.other}});
        SDL_PId set = setOf([&] { read(b, k.readReqId, list, TimestampStructType()); });
        TASK_ID setTask = xTaskOfPid(set);
        slotHandledAllSoFar(k.dying, dying);   // its grant is with the set
        ASSERT_EQ(taskSuspend(setTask), OK);
        sendDeleteSlot(A(), SDL_NULL, k.dying);   // waits for the set's granted read
        publish(k.other, TimestampStructType(11, 5));
        slotHandledAllSoFar(k.other, other);   // the newer grant is queued at the set
        if (!k.slotGone) {
            ASSERT_EQ(taskSuspend(dyingTask), OK);
        }
        sendCancelSetRead(b.pid(), SDL_NULL, &k.readReqId, &list);
        auto deleted = [&](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotDeleted && m.word(0) == k.dying; };
        if (k.slotGone)
            a.next(deleted);
        else
            syncSlotControl();   // the CancelSet is queued at the set
        std::erase_if(created, [&](const auto& c) { return c.first == k.dying; });   // it ends here
        ASSERT_EQ(taskResume(setTask), OK);
        if (!k.slotGone) {
            // The set has taken its records; it finds the slot's process still there.
            MSG_Q_ID setQueue = xQueueOfPid(set);
            EXPECT_TRUE(eventually([&] { return msgQNumMsgs(setQueue) == 0; }));
            syncSlotControl();
            ASSERT_EQ(taskResume(dyingTask), OK);
            a.next(deleted);
        }
        b.next([&](const Msg& m) {
            return m.kind == KIND_REPLY && m.id == sig::SetReadCancelled && m.word(0) == k.readReqId;
        });
        EXPECT_TRUE(ended(setTask));
        EXPECT_TRUE(ended(dyingTask));
        EXPECT_TRUE(noReadGrantSoFar(b));
        EXPECT_EQ(logged(log, "stopped"), "");
    }
}

// The set decides to take slot 1's grant back and has slot control's word that the
// slot is there; before it sends, the executor's cancellation makes slot 1, winding
// down, give the read up and end. The take-back finds no slot: the cancellation
// settles the read.
TEST_F(BufferSet, TakeBackOfASlotThatEndedWithTheCancellationIsLeftToIt)
{
    SDL_PId dying = create(1, singleBuffered());
    TASK_ID dyingTask = xTaskOfPid(dying);
    SDL_PId other = create(2, singleBuffered());
    publish(1, TimestampStructType(10, 5));
    const int32_t readReqId = 1;
    const SlotReqList list = slots({{0, 1}, {1, 2}});
    SDL_PId set = setOf([&] { read(b, readReqId, list, TimestampStructType()); });
    TASK_ID setTask = xTaskOfPid(set);
    slotHandledAllSoFar(1, dying);   // its grant is with the set
    sendDeleteSlot(A(), SDL_NULL, 1);   // waits for the set's granted read
    ASSERT_EQ(taskSuspend(setTask), OK);
    publish(2, TimestampStructType(11, 5));
    slotHandledAllSoFar(2, other);   // the newer grant is queued at the set

    TASK_ID scTask = xTaskOfPid(sc);
    holdIdle(scTask);
    ASSERT_EQ(taskResume(setTask), OK);
    ASSERT_TRUE(eventually([&] { return !vxsimTaskHeldIdle(scTask); })) << "the set asks for slot 1's process";
    ASSERT_EQ(taskSuspend(setTask), OK);
    sendCancelSetRead(b.pid(), SDL_NULL, &readReqId, &list);
    ASSERT_EQ(taskResume(scTask), OK);
    // Slot control answers the set, then cancels the read: slot 1 gives it up and ends.
    a.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::SlotDeleted && m.word(0) == 1; });
    ASSERT_TRUE(ended(dyingTask));
    std::erase_if(created, [](const auto& c) { return c.first == 1; });
    ASSERT_EQ(taskResume(setTask), OK);

    ASSERT_TRUE(ended(setTask));
    b.next([&](const Msg& m) {
        return m.kind == KIND_REPLY && m.id == sig::SetReadCancelled && m.word(0) == readReqId;
    });
    EXPECT_TRUE(noReadGrantSoFar(b));
    EXPECT_EQ(logged(log, "stopped"), "");
}

// ---- Broken rules. The sets read slots 1 and 2, which have no processes: slot
// control keeps the reads and the test plays the slots.

struct BrokenSetRule {
    const char* message;
    SlotReqList list;
    TimestampStructType has;
    std::function<void(SDL_PId set, SDL_PId sender)> steps;
};

void grant(SDL_PId set, SDL_PId from, WfmSlotIdType slotId, const TimestampStructType& ts)
{
    SlotProcessTest::direct(set, sig::SlotReadGrant, from, [&](SignalParamWriter& w) {
        w.putInt(slotId);
        w.putWord(0);
        w.put(ts);
    });
}
void slotIdOnly(SDL_PId set, int32_t id, WfmSlotIdType slotId)
{
    SlotProcessTest::direct(set, id, SDL_NULL, [&](SignalParamWriter& w) { w.putInt(slotId); });
}
void cancelSet(SDL_PId set) { slotIdOnly(set, sig::CancelSet, 0); }

TEST_F(BufferSet, BrokenRulesStopItWithTheirMessages)
{
    const SlotReqList pair = slots({{0, 1}, {4, 2}});
    SlotReqList gappy = slots({{0, 1}});
    gappy.numberOfSlots = 2;
    const BrokenSetRule rules[] = {
        {"consistentSet:  init: not enough valid slotIds in slotList", gappy, {}, [](SDL_PId, SDL_PId) {}},
        {"consistentSet:  StaticSlot: slot id not found", pair, {},
         [](SDL_PId set, SDL_PId) { slotIdOnly(set, sig::StaticSlot, 3); }},
        {"consistentSet:  timestamp conditions are not satisfied", pair, {5, 5},
         [](SDL_PId set, SDL_PId from) { grant(set, from, 1, TimestampStructType(4, 5)); }},
        {"consistentSet:  SlotReadCancel received before CancelSet", pair, {},
         [](SDL_PId set, SDL_PId) { slotIdOnly(set, sig::SlotReadCancel, 1); }},
        {"consistentSet:  SlotReadGrant: slot id not found", pair, {},
         [](SDL_PId set, SDL_PId from) { grant(set, from, 3, TimestampStructType(1, 1)); }},
        {"consistentSet: updateCancelledSlotCount: slotId cancelled second time", pair, {},
         [](SDL_PId set, SDL_PId) {
             cancelSet(set);
             slotIdOnly(set, sig::SlotReadCancel, 2);
             slotIdOnly(set, sig::SlotReadCancel, 2);
         }},
        {"consistentSet: updateCancelledSlotCount: slotId not found", pair, {},
         [](SDL_PId set, SDL_PId) {
             cancelSet(set);
             slotIdOnly(set, sig::SlotReadCancel, 3);
         }},
        // Slot 1's grant is older and goes back, but slot 1 has no process.
        {"consistentSet:  SlotReadGrantCancel can not be sent, the slot process does not exist", pair, {},
         [](SDL_PId set, SDL_PId from) {
             grant(set, from, 1, TimestampStructType(10, 5));
             grant(set, from, 2, TimestampStructType(11, 5));
         }},
    };
    for (const BrokenSetRule& rule : rules) {
        SCOPED_TRACE(rule.message);
        SDL_PId set = setOf([&] { read(b, 1, rule.list, rule.has); });
        rule.steps(set, c.pid());
        ASSERT_TRUE(stopped(set));
        EXPECT_NE(logged(log, rule.message), "");
    }
}

}  // namespace
