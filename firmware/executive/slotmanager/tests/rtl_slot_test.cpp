// The slot process behind the slot control of the start-up entry, on the test
// program's waveform memory: when reads are granted (stamps, writes in progress,
// the read that follows a write), when writes wait (for readers, for consumers, for
// memory), double-buffered headers and buffers, and every rule whose break stops it.
// A read that is granted shows that the slot handled everything sent to it before;
// the stamps a grant carries show when it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "slot_process_bench.h"

using namespace slotproc;

namespace {

using RtlSlot = SlotProcessTest;

constexpr uint64_t kBig = 0x100000000ull;

TEST_F(RtlSlot, ReadsAreGrantedOnlyForStrictlyNewerStampsComparedAsUnsigned64Bit)
{
    create(1, singleBuffered());
    // Before the first data every read waits, whatever its stamp.
    read(b, 1, slot(1), TimestampStructType(0, 0));
    publish(1, TimestampStructType(7, 5));
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(7, 5));
    readDone(b, 1, slot(1));

    struct Case {
        TimestampStructType has;
        bool grantedAtOnce;
    };
    const Case cases[] = {
        {{6, 5}, true},
        {{7, 5}, false},                 // equal is not newer
        {{kBig + 6, 5}, false},          // the acquisition counter is 64 bits wide
        {{~0ull, 4}, true},              // an older transaction, whatever its acquisition
        {{0, 6}, false},                 // a newer transaction
        {{3, kBig + 5}, false},          // the transaction id is 64 bits wide
    };
    int32_t req = 10;
    for (const Case& c : cases) read(b, req++, slot(1), c.has);
    for (int k = 0; k < 6; ++k)
        if (cases[k].grantedAtOnce) {
            EXPECT_TRUE(readGrant(b, 10 + k).ts == TimestampStructType(7, 5)) << "case " << k;
        }

    // A newer stamp serves the waiting reads; they carry it.
    const TimestampStructType update(0, kBig + 6);
    sendUpdateTimestamp(A(), SDL_NULL, 1, &update);
    for (int k = 0; k < 6; ++k)
        if (!cases[k].grantedAtOnce) {
            EXPECT_TRUE(readGrant(b, 10 + k).ts == update) << "case " << k;
        }
    for (int k = 0; k < 6; ++k) readDone(b, 10 + k, slot(1));
}

TEST_F(RtlSlot, SingleBufferWriteWaitsForItsReadersAndNewerReadsWaitForTheWrite)
{
    create(1, singleBuffered());
    WfmFacade* hdr = publish(1, TimestampStructType(1, 5));
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(wfmGetSlotID(hdr), 1);
    EXPECT_NE(wfmGetCurveBufferStartPtr(hdr), nullptr);
    read(b, 1, slot(1), TimestampStructType());
    read(c, 1, slot(1), TimestampStructType());
    EXPECT_EQ(readGrant(b, 1).hdr(0), hdr);
    EXPECT_EQ(readGrant(c, 1).hdr(0), hdr);

    write(1, TimestampStructType(2, 5));
    // A new read is not held back by the waiting write; its grant shows the slot
    // handled the write and, after it, the first reader's done.
    readDone(b, 1, slot(1));
    read(b, 2, slot(1), TimestampStructType());
    readGrant(b, 2);
    EXPECT_TRUE(noWriteGrantSoFar()) << "a reader still holds the buffer";
    readDone(c, 1, slot(1));
    read(c, 2, slot(1), TimestampStructType(0, 5));
    EXPECT_TRUE(readGrant(c, 2).ts == TimestampStructType(1, 5));
    EXPECT_TRUE(noWriteGrantSoFar());
    readDone(c, 2, slot(1));
    readDone(b, 2, slot(1));
    EXPECT_EQ(writeGrant().hdr, hdr) << "one header for the slot's whole life";

    // Between WriteGrant and WriteSlotDone a read for newer data waits: it gets the
    // new data, not the buffer being written.
    read(b, 3, slot(1), TimestampStructType(0, 5));
    read(c, 3, slot(1), TimestampStructType(2, 5));   // asks for newer than the write
    writeDone(1);
    EXPECT_TRUE(readGrant(b, 3).ts == TimestampStructType(2, 5));
    readDone(b, 3, slot(1));
    publish(1, TimestampStructType(3, 5));
    EXPECT_TRUE(readGrant(c, 3).ts == TimestampStructType(3, 5));
    readDone(c, 3, slot(1));
}

// A roll writes into the one buffer in portions, each published by a stamp update:
// a read granted meanwhile still reads that header when the write is done.
TEST_F(RtlSlot, AReadGrantedByAStampUpdateDuringASingleBufferWriteOutlivesTheWrite)
{
    create(1, singleBuffered());
    WfmFacade* hdr = publish(1, TimestampStructType(1, 5));
    write(1, TimestampStructType(2, 5));
    EXPECT_EQ(writeGrant().hdr, hdr);
    read(b, 1, slot(1), TimestampStructType(1, 5));
    const TimestampStructType portion(2, 5);
    sendUpdateTimestamp(A(), SDL_NULL, 1, &portion);
    EXPECT_TRUE(readGrant(b, 1).ts == portion);
    writeDone(1);
    readDone(b, 1, slot(1));
    // The slot goes on: the next write and read are served.
    write(1, TimestampStructType(3, 5));
    EXPECT_EQ(writeGrant().hdr, hdr);
    writeDone(1);
    read(b, 2, slot(1), TimestampStructType(2, 5));
    EXPECT_TRUE(readGrant(b, 2).ts == TimestampStructType(3, 5));
    readDone(b, 2, slot(1));
}

TEST_F(RtlSlot, WithoutConsumersAnyGrantOrWaitForNewerDataConsumesTheBuffer)
{
    // As the acquisition executor makes its channel slots.
    create(2, singleBuffered(1));
    publish(2, TimestampStructType(0, 5));
    write(2, TimestampStructType(1, 5));   // same transaction, nothing consumed it yet
    // Granted the buffer: the write was not let into it before.
    read(b, 1, slot(2), TimestampStructType());
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(0, 5));
    EXPECT_TRUE(noWriteGrantSoFar());
    readDone(b, 1, slot(2));   // consumed, and now no reader holds it
    writeGrant();
    writeDone(2);

    // A newer transaction never waits for consumption.
    write(2, TimestampStructType(0, 6));
    writeGrant();
    writeDone(2);
    // A wait for newer data consumes as well.
    write(2, TimestampStructType(1, 6));
    read(c, 1, slot(2), TimestampStructType(0, 6));
    writeGrant();
    writeDone(2);
    EXPECT_TRUE(readGrant(c, 1).ts == TimestampStructType(1, 6));
    readDone(c, 1, slot(2));
}

TEST_F(RtlSlot, RegisteredConsumerHoldsWritesOfItsTransactionUntilItUnregisters)
{
    create(3, singleBuffered());
    SlotReqList three = slot(3);
    sendRegisterReadAllBuffers(b.pid(), SDL_NULL, &three);
    sendRegisterReadAllBuffers(b.pid(), SDL_NULL, &three);   // still one consumer
    publish(3, TimestampStructType(0, 5));

    write(3, TimestampStructType(1, 5));
    // Another reader's grant neither lets the write in nor counts as consumption.
    read(c, 1, slot(3), TimestampStructType());
    readGrant(c, 1);
    readDone(c, 1, slot(3));
    read(c, 2, slot(3), TimestampStructType());
    readGrant(c, 2);
    EXPECT_TRUE(noWriteGrantSoFar());
    readDone(c, 2, slot(3));

    // The one unregister empties the list: the write goes on.
    sendUnregisterReadAllBuffers(b.pid(), SDL_NULL, &three);
    writeGrant();
    writeDone(3);
    // And the option is off again, as the slot was created.
    write(3, TimestampStructType(2, 5));
    writeGrant();
    writeDone(3);

    // Registered again: the consumer's own grant lets the write go on once it is done.
    sendRegisterReadAllBuffers(b.pid(), SDL_NULL, &three);
    publish(3, TimestampStructType(0, 6));   // a newer transaction goes at once
    write(3, TimestampStructType(1, 6));
    read(b, 1, slot(3), TimestampStructType());
    readGrant(b, 1);
    EXPECT_TRUE(noWriteGrantSoFar());
    readDone(b, 1, slot(3));
    writeGrant();
    writeDone(3);
    sendUnregisterReadAllBuffers(b.pid(), SDL_NULL, &three);
}

TEST_F(RtlSlot, StampUpdatesThatAreNotNewerAreIgnoredFromAnyExecutor)
{
    create(4, singleBuffered());
    publish(4, TimestampStructType(4, 5));
    for (TimestampStructType old : {TimestampStructType(4, 5), TimestampStructType(9, 4)}) {
        sendUpdateTimestamp(b.pid(), SDL_NULL, 4, &old);
        sendUpdateTimestamp(A(), SDL_NULL, 4, &old);
    }
    read(c, 1, slot(4), TimestampStructType(3, 5));
    EXPECT_TRUE(readGrant(c, 1).ts == TimestampStructType(4, 5));
    readDone(c, 1, slot(4));
}

TEST_F(RtlSlot, StaticSlotGrantsAnyAcquisitionOfAnOlderOrSameTransaction)
{
    CreateSlotOptionsType options = singleBuffered(0, 1);
    create(9, options);
    publish(9, TimestampStructType(1, 5));
    // The reader's acquisition counter does not count: (0, 5) is older than (1, 5).
    read(b, 1, slot(9), TimestampStructType(40, 5));
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(1, 5));
    readDone(b, 1, slot(9));
}

TEST_F(RtlSlot, DoubleBufferedReadKeepsItsOldHeaderAndBufferUntilItIsDone)
{
    create(5, doubleBuffered(0));
    WfmFacade* first = publish(5, TimestampStructType(1, 5));
    auto* samples = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(first));
    ASSERT_NE(samples, nullptr);
    samples[0] = 1234;
    read(b, 1, slot(5), TimestampStructType());
    EXPECT_EQ(readGrant(b, 1).hdr(0), first);

    write(5, TimestampStructType(2, 5));
    WriteGrantMsg second = writeGrant();
    ASSERT_NE(second.hdr, first);
    auto* copy = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(second.hdr));
    ASSERT_NE(copy, samples);
    EXPECT_EQ(copy[0], 1234) << "without freshBuffer the write starts from a copy";
    copy[0] = 99;
    writeDone(5);
    read(c, 1, slot(5), TimestampStructType(1, 5));
    ReadGrantMsg newer = readGrant(c, 1);
    EXPECT_EQ(newer.hdr(0), second.hdr);
    EXPECT_EQ(samples[0], 1234) << "the old buffer stays with its reader";

    readDone(b, 1, slot(5));   // the old header is released and kept as the spare
    readDone(c, 1, slot(5));
    write(5, TimestampStructType(3, 5));
    EXPECT_EQ(writeGrant().hdr, first) << "the spare header is used again";
    writeDone(5);
}

TEST_F(RtlSlot, WriteWithoutMemoryWaitsForSlotControlsRetry)
{
    create(6, doubleBuffered());
    publish(6, TimestampStructType(1, 5));
    hog.takeAll(kCurveBytes);
    write(6, TimestampStructType(2, 5));
    // Readers still get the current data while the write waits for memory.
    read(b, 1, slot(6), TimestampStructType());
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(1, 5));
    EXPECT_TRUE(noWriteGrantSoFar());
    readDone(b, 1, slot(6));

    hog.release();
    envSend(sc, sig::BufferReleased);   // slot control now sends the write again
    WriteGrantMsg g = writeGrant();
    EXPECT_NE(wfmGetCurveBufferStartPtr(g.hdr), nullptr);
    writeDone(6);
    read(b, 2, slot(6), TimestampStructType(1, 5));
    EXPECT_TRUE(readGrant(b, 2).ts == TimestampStructType(2, 5));
    readDone(b, 2, slot(6));
}

TEST_F(RtlSlot, FirstStampUpdateWithoutMemoryLeavesTheSlotWithoutData)
{
    SDL_PId pid = create(7, singleBuffered());
    hog.takeAll(kCurveBytes);
    const TimestampStructType ts(1, 5);
    // No write of that stamp went before: slot control does not keep the update.
    sendUpdateTimestamp(A(), SDL_NULL, 7, &ts);
    read(b, 1, slot(7), TimestampStructType());   // has to wait: the slot holds no data
    slotHandledAllSoFar(7, pid);
    hog.release();
    sendUpdateTimestamp(A(), SDL_NULL, 7, &ts);   // the same stamp again is newer
    ReadGrantMsg r = readGrant(b, 1);
    EXPECT_TRUE(r.ts == ts);
    ASSERT_NE(r.hdr(0), nullptr);
    EXPECT_NE(wfmGetCurveBufferStartPtr(r.hdr(0)), nullptr) << "granted a header without storage";
    readDone(b, 1, slot(7));
}

// Waveform memory holds what its last user left in it. A slot's first data that no
// writer filled (the acquisition's preview writes only the header; a first stamp
// update) must reach its readers as a null curve, which math and measurements skip,
// and not as those leftovers read as samples or hit counts.
TEST_F(RtlSlot, AFirstBufferPublishedWithoutDataReachesItsReaderAsANullCurve)
{
    std::vector<void*> used;
    for (void* block = nullptr; wfmMemAlloc(kCurveBytes, &block) == 0;) {
        std::memset(block, 0x5A, kCurveBytes);
        used.push_back(block);
    }
    ASSERT_FALSE(used.empty());
    for (void* block : used) wfmMemFree(block);

    struct Case {
        const char* firstData;
        bool byHeaderOnlyWrite;
    };
    const Case cases[] = {{"a write that put nothing in", true}, {"a first stamp update", false}};
    WfmSlotIdType id = 8;
    for (const Case& c : cases) {
        create(id, singleBuffered(1));   // as the acquisition executor makes its slots
        read(b, 1, slot(id), TimestampStructType());
        const TimestampStructType ts(1, 5);
        if (c.byHeaderOnlyWrite) {
            publish(id, ts);
        } else {
            sendUpdateTimestamp(A(), SDL_NULL, id, &ts);
        }
        ReadGrantMsg r = readGrant(b, 1);
        WfmFacade* hdr = r.hdr(0);
        ASSERT_NE(hdr, nullptr) << c.firstData;
        EXPECT_TRUE(hdr->isCurveBufferNull(0)) << c.firstData;
        const auto* begin = static_cast<const int16_t*>(hdr->getBegOfCurveStorage(0, 0));
        const auto* end = static_cast<const int16_t*>(hdr->getEndOfCurveStorage(0, 0));
        ASSERT_NE(begin, nullptr) << c.firstData;
        ASSERT_LT(begin, end) << c.firstData;
        const int16_t null = hdr->getNValueINT16(0, 0);
        EXPECT_EQ(std::count(begin, end, null), end - begin) << c.firstData << ": leftovers reach the reader";
        readDone(b, 1, slot(id));
        ++id;
    }
}

TEST_F(RtlSlot, SlotControlRetriesTheFirstStampUpdateThenTheWriteOnTheOneBuffer)
{
    SDL_PId pid = create(7, singleBuffered());
    hog.takeAll(kCurveBytes);
    const TimestampStructType ts(1, 5);
    write(7, ts);                                // no memory: held by slot control
    sendUpdateTimestamp(A(), SDL_NULL, 7, &ts);  // no memory either: held too
    read(b, 1, slot(7), TimestampStructType());
    slotHandledAllSoFar(7, pid);
    hog.release();
    envSend(sc, sig::BufferReleased);   // the update first, then the write
    ReadGrantMsg r = readGrant(b, 1);
    EXPECT_TRUE(r.ts == ts);
    WriteGrantMsg g = writeGrant();
    EXPECT_EQ(g.hdr, r.hdr(0));
    readDone(b, 1, slot(7));
    writeDone(7);
    // The slot's one buffer: the retried write took no second one (the memory check
    // after the test finds any left behind).
}

TEST_F(RtlSlot, CancelledWriteGivesItsBufferBackAndTheNextWriteStartsAfresh)
{
    create(8, singleBuffered());
    write(8, TimestampStructType(1, 5));
    writeGrant();
    sendCancelWrite(A(), SDL_NULL, 8);
    EXPECT_EQ(a.next([](const Msg& m) { return m.kind == KIND_REPLY && m.id == sig::WriteCancelled; }).word(0), 8);
    read(b, 1, slot(8), TimestampStructType());   // nothing to read: it waits
    publish(8, TimestampStructType(2, 5));
    EXPECT_TRUE(readGrant(b, 1).ts == TimestampStructType(2, 5));
    readDone(b, 1, slot(8));
}

// ---- Broken rules. Each stops its slot, which keeps what it holds.

struct BrokenRule {
    const char* message;
    CreateSlotOptionsType options;
    // Brings the slot to the break; slot is its process.
    std::function<void(SlotProcessTest&, SDL_PId slot)> steps;
};

class RtlSlotStops : public SlotProcessTest {
protected:
    void run(const BrokenRule& rule)
    {
        SDL_PId pid = create(10, rule.options, &small);
        rule.steps(*this, pid);
        ASSERT_TRUE(stopped(pid)) << rule.message;
        EXPECT_NE(logged(log, rule.message), "") << rule.message;
        created.clear();   // a stopped slot is never deleted
        checkMemory = false;
    }
    static void writeSlot(SDL_PId slot, SDL_PId executor, int32_t memoryRetry)
    {
        direct(slot, sig::WriteSlot, SDL_NULL, [&](SignalParamWriter& w) {
            w.putWord(executor);
            w.put(TimestampStructType(1, 1));
            w.putInt(0);
            w.putInt(memoryRetry);
        });
    }
    static void pidOnly(SDL_PId slot, int32_t id, SDL_PId executor)
    {
        direct(slot, id, SDL_NULL, [&](SignalParamWriter& w) { w.putWord(executor); });
    }
    static void readSlot(SDL_PId slot, SDL_PId set, SDL_PId executor, int32_t readReqId,
                         const TimestampStructType& ts)
    {
        direct(slot, sig::ReadSlot, SDL_NULL, [&](SignalParamWriter& w) {
            w.put(ts);
            w.putInt(0);
            w.putWord(set);
            w.putInt(readReqId);
            w.putWord(executor);
        });
    }
    static void grantCancel(SDL_PId slot, SDL_PId sender, SDL_PId executor, int32_t readReqId)
    {
        direct(slot, sig::SlotReadGrantCancel, sender, [&](SignalParamWriter& w) {
            w.put(TimestampStructType(1, 1));
            w.putWord(executor);
            w.putInt(readReqId);
        });
    }
    void SetUp() override
    {
        SlotProcessTest::SetUp();
        setWaveformSizeAndOffsets(&small, EXPLICIT_INT16, 0, 256, 0, 0, 0, 0, 0);
    }
    WfmFacade small{WFMDATA_VECTOR, 1};
};

TEST_F(RtlSlotStops, WithTheirMessages)
{
    using T = SlotProcessTest;
    const CreateSlotOptionsType single = singleBuffered();
    const BrokenRule rules[] = {
        {"WriteSlot:  invalid executor", single, [](T& t, SDL_PId s) { writeSlot(s, t.b.pid(), 0); }},
        {"WriteSlot:  writePendState == True and writePend!pendState == True", single,
         [](T& t, SDL_PId s) { writeSlot(s, t.A(), 1); }},
        {"WriteSlotDone:  invalid executor", single, [](T& t, SDL_PId s) { pidOnly(s, sig::WriteSlotDone, t.b.pid()); }},
        {"Slot: WriteSlotDone:  curHdr=writeHdr", doubleBuffered(),
         [](T& t, SDL_PId) {
             t.publish(10, TimestampStructType(1, 1));
             t.writeDone(10);
         }},
        {"UpdateTimestampSlot:  invalid executor", single,
         [](T& t, SDL_PId) {
             TimestampStructType ts(1, 1);
             sendUpdateTimestamp(t.b.pid(), SDL_NULL, 10, &ts);
         }},
        {"Slot: CancelWriteSlot: not a writer", single,
         [](T& t, SDL_PId s) { pidOnly(s, sig::CancelWriteSlot, t.b.pid()); }},
        {"DeleteSlot:  invalid executor", single, [](T& t, SDL_PId s) { pidOnly(s, sig::deleteSlotProcess, t.b.pid()); }},
        {"KillSlot:  invalid executor", single,
         [](T& t, SDL_PId s) {
             direct(s, sig::KillSlot, SDL_NULL, [&](SignalParamWriter& w) {
                 w.putWord(t.b.pid());
                 w.putInt(0);
             });
         }},
        {" ReadSlot: there already exists an active Read from this executor with the same readReqId", single,
         [](T& t, SDL_PId) {
             t.read(t.b, 1, slot(10), TimestampStructType());
             t.read(t.b, 1, slot(10), TimestampStructType());
         }},
        {"Slot:  ReadSlotDone:  did not find matching Read in readerList", single,
         [](T& t, SDL_PId) { t.readDone(t.b, 1, slot(10)); }},
        {"Slot:  ReadSlotDone:  readReqId match, but reading=false", single,
         [](T& t, SDL_PId) {
             t.read(t.b, 1, slot(10), TimestampStructType());
             t.readDone(t.b, 1, slot(10));
         }},
        {"Slot: SlotReadGrantCancel: readerSetId not equual sender", single,
         [](T& t, SDL_PId s) {
             t.publish(10, TimestampStructType(1, 1));
             t.read(t.b, 1, slot(10), TimestampStructType());
             t.readGrant(t.b, 1);
             grantCancel(s, t.c.pid(), t.b.pid(), 1);
         }},
        {"Slot:  SlotReadGrantCancel:  readReqId match, but reading=false", single,
         [](T& t, SDL_PId s) {
             t.publish(10, TimestampStructType(1, 1));
             SDL_PId set = t.setOf([&] { t.read(t.b, 1, slot(10), TimestampStructType(1, 1)); });
             t.read(t.c, 1, slot(10), TimestampStructType());
             t.readGrant(t.c, 1);   // the slot holds the waiting read
             grantCancel(s, set, t.b.pid(), 1);
         }},
        {"Slot: CancelReadSetSlot:  reader not found", single,
         [](T& t, SDL_PId s) {
             direct(s, sig::CancelReadSetSlot, SDL_NULL, [&](SignalParamWriter& w) {
                 w.putWord(t.b.pid());
                 w.putInt(0);
                 w.putInt(1);
             });
         }},
        {"Slot:  SendSlotReadGrant: consistentSet does not exist", single,
         [](T& t, SDL_PId s) {
             t.publish(10, TimestampStructType(1, 1));
             t.read(t.c, 1, slot(10), TimestampStructType());
             t.readGrant(t.c, 1);   // the slot holds data
             readSlot(s, t.c.pid(), t.b.pid(), 1, TimestampStructType());
         }},
        {" WriteSlotDone:  Cons. Set is not active", single,
         [](T& t, SDL_PId s) {
             readSlot(s, t.c.pid(), t.b.pid(), 1, TimestampStructType());
             t.publish(10, TimestampStructType(1, 1));
         }},
    };
    for (const BrokenRule& rule : rules) {
        SCOPED_TRACE(rule.message);
        // Each rule on a slot control of its own: the stopped slot keeps its id.
        sc = slotControlCreate(slotMgrRtlSlotSet, slotMgrBufferSetSet);
        run(rule);
    }
}

}  // namespace
