// The save/recall waveform executor running for real against the test as the slot
// manager (it reads the slot manager's queue and answers), with the utility block's
// received records written by the test and the immediate up-queue captured.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "diagnostics/event_logger.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executors/utility/sr_wfm_executor.h"
#include "executors/utility/util_net_mgr_process.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/tests/up_queues.h"
#include "mapper/up_data/up_data_sender.h"
#include "mapper/util_map.h"
#include "paramdb/tests/store_test_support.h"
#include "waveform/sr_wfm_exec.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr int32_t kMode = 0x200000, kReadDone = 0x200001, kWriteDone = 0x200002, kDelete = 0x200003;
constexpr uint32_t WFMsave = 0x924004, WFMactivation = 0xad4004, TSquery = 0xad0004, WFMfile = 0x91C004;
constexpr uint32_t WFMch1 = 0x448004, WFMch2 = 0x44C004, WFMref1 = 0x4a0004, WFMref2 = 0x4a4004, WFMref4 = 0x4ac004;
constexpr uint32_t WFMnone = 0xb80004, WFMwriteDone = 0xb90004, WFMwriteCancel = 0xb8c004, WFMwriteNone = 0xb94004;
constexpr uint32_t TSdelta = 0xb6c004, OFF = 0x264004;
constexpr uint32_t saveRecallWfm_mode = 0x00E68070;

// ---- The immediate up-queue ----
std::mutex upLock;
// Never destroyed: the executor tasks outlive main and may still report while the
// process exits.
std::vector<std::pair<uint32_t, int32_t>>& upValues = *new std::vector<std::pair<uint32_t, int32_t>>();   // parameter, value
void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    int32_t v = 0;
    if (size == 4)
        std::memcpy(&v, data, 4);
    std::lock_guard<std::mutex> hold(upLock);
    upValues.emplace_back(static_cast<uint32_t>(paramId), v);
}
int upCount(uint32_t param, int32_t value)
{
    std::lock_guard<std::mutex> hold(upLock);
    int n = 0;
    for (auto& [p, v] : upValues)
        n += p == param && v == value;
    return n;
}

// ---- The slot manager's side ----
MSG_Q_ID slotQueue = nullptr;

struct Request {
    int32_t id = -1;
    std::vector<uint8_t> params;
    SignalParamReader reader() const { return SignalParamReader(params.data(), params.size()); }
};

Request nextRequest(int timeoutMs = 20000)
{
    unsigned char buf[SDT_MAX_RECORD];
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        const int n = msgQReceive(slotQueue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
        if (n >= SDT_HEADER_BYTES) {
            Request r;
            r.id = reinterpret_cast<xSignalNode>(buf)->id;
            r.params.assign(buf + SDT_HEADER_BYTES, buf + n);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

bool queueStaysEmpty(int ms = 300)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return msgQNumMsgs(slotQueue) == 0;
}

struct ReadReq {
    int32_t readReqId = -1;
    SlotReqList slots;
    TimestampStructType stamp;
    int32_t timeout = 0;
};
ReadReq readOf(const Request& r)
{
    ReadReq out;
    SignalParamReader in = r.reader();
    in.getInt(&out.readReqId);
    in.get(&out.slots);
    in.get(&out.stamp);
    in.getInt(&out.timeout);
    return out;
}
// Slot and stamp of a Write or UpdateTimestamp.
std::pair<int32_t, TimestampStructType> slotStampOf(const Request& r)
{
    std::pair<int32_t, TimestampStructType> out{};
    SignalParamReader in = r.reader();
    in.getInt(&out.first);
    in.get(&out.second);
    return out;
}
int32_t slotOf(const Request& r)
{
    int32_t slot = 0;
    SignalParamReader in = r.reader();
    in.getInt(&slot);
    return slot;
}
SlotReqList listOfReadDone(const Request& r)
{
    int32_t id = 0;
    SlotReqList list;
    SignalParamReader in = r.reader();
    in.getInt(&id);
    in.get(&list);
    return list;
}

SlotReqList listOf(std::initializer_list<int32_t> slots)
{
    SlotReqList l;
    for (int32_t s : slots)
        l.slotIds[static_cast<size_t>(l.numberOfSlots++)] = s;
    return l;
}

// ---- The utility block's records ----
template <class Record>
Record& received(int32_t id)
{
    return *static_cast<Record*>(TheUtilRtlDataList.openDataForRead(id));
}

class SrWfmExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new storetest::DataRoot();
        EventLoggerPtr = new EventLogger("/nvram/");
        utilCppNetMgrInit(&cell);
        uptest::installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        slotQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = slotQueue;
        // The executor's net manager: it only takes the executor's reports here.
        xCreate(nullptr, &aUtilNetMgrSet);
    }

    void SetUp() override
    {
        srWfmUpMaps = SrWfmUpMapLog{};
        {
            std::lock_guard<std::mutex> hold(upLock);
            upValues.clear();
        }
        received<Struct_srDeleteRef>(kDelete) = Struct_srDeleteRef({WFMnone, WFMnone, WFMnone, WFMnone});
        setTransaction(100);
        executor = xCreate(nullptr, &aSaveRecallWfmExecutorSet);
        for (int k = 0; k < 10000 && xQueuedCount(executor) != 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override
    {
        exectestSend(executor, sig::die, {});
        Request kill = nextRequest();
        while (kill.id != sig::KillSlots && kill.id != -1)
            kill = nextRequest();
        ASSERT_EQ(kill.id, sig::KillSlots);
        sendSlotsKilled(executor);
        for (int k = 0; k < 10000 && aSaveRecallWfmExecutorSet.liveCount() != 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(aSaveRecallWfmExecutorSet.liveCount(), 0);
        while (msgQNumMsgs(slotQueue) > 0)
            nextRequest(0);
    }

    static void exectestSend(SDL_PId to, int32_t id, const std::vector<int32_t>& words)
    {
        std::vector<unsigned char> buf(SDT_MAX_RECORD, 0);
        auto s = reinterpret_cast<xSignalNode>(buf.data());
        s->id = id;
        s->receiver = to;
        int k = 5;
        for (int32_t w : words)
            xPutWord(s, k++, w);
        ASSERT_EQ(xSendWaiting(to, buf.data(), static_cast<size_t>(k * 4)), OK);
    }

    // A change list as the net manager hands it on.
    void deliver(std::initializer_list<int32_t> ids)
    {
        std::vector<int32_t> words(1 + RtlDataIdArrayType::kBytes / 4, 0);
        words[0] = static_cast<int32_t>(ids.size());
        int k = 1;
        for (int32_t id : ids)
            words[static_cast<size_t>(k++)] = id;
        exectestSend(executor, sig::updateSettings, words);
    }

    void setTransaction(uint64_t id)
    {
        transaction = id;
        TheUtilRtlDataList.updateTransactionId(id);
    }

    void setMode(const Struct_SaveWfmData& m) { received<Struct_SaveWfmData>(kMode) = m; }

    Request expect(int32_t id)
    {
        Request r = nextRequest();
        EXPECT_EQ(r.id, id);
        return r;
    }

    void expectUpdateTimestamp(int32_t slot, uint64_t counter)
    {
        auto [s, ts] = slotStampOf(expect(sig::UpdateTimestamp));
        EXPECT_EQ(s, slot);
        EXPECT_EQ(ts, TimestampStructType(counter, transaction));
    }

    // CreateSlot of the slot with the reference options, answered.
    void answerCreate(int32_t slot)
    {
        Request r = expect(sig::CreateSlot);
        int32_t s = 0;
        uint32_t header = 0;
        CreateSlotOptionsType options;
        SignalParamReader in = r.reader();
        in.getInt(&s);
        in.getWord(&header);
        in.get(&options);
        EXPECT_EQ(s, slot);
        EXPECT_EQ(options, CreateSlotOptionsType(1, 0, 0, 1));
        lastCreatedHeader = static_cast<WfmFacade*>(xWordToPointer(header));
        sendSlotCreated(executor, slot);
    }

    // Write with the stamp {counter, transaction}, answered with the record.
    void answerWrite(int32_t slot, uint64_t counter, WfmFacade* record)
    {
        auto [s, ts] = slotStampOf(expect(sig::Write));
        EXPECT_EQ(s, slot);
        EXPECT_EQ(ts, TimestampStructType(counter, transaction));
        sendWriteGrant(executor, record, slot);
    }

    // The activation's writes into references 2 and 4 ended (reference 4's with
    // ref4, done or cancelled): slots 10 and 12 end their writes and are stamped.
    void writesOfRefs2And4Done(uint32_t ref4 = WFMwriteDone)
    {
        received<Struct_srWriteDoneData>(kWriteDone) =
            Struct_srWriteDoneData(WFMactivation, {WFMwriteNone, WFMwriteDone, WFMwriteNone, ref4});
        deliver({kWriteDone});
        EXPECT_EQ(slotOf(expect(sig::WriteDone)), 10);
        expectUpdateTimestamp(10, 10);
        EXPECT_EQ(slotOf(expect(sig::WriteDone)), 12);
        expectUpdateTimestamp(12, 10);
    }

    // References 2 and 4 recalled and their writes done: both active, no grant held.
    void recallRefs2And4(WfmFacade* rec10, WfmFacade* rec12, bool finish = true)
    {
        const int32_t h2 = wfmHandleRegister(new WfmFacade());
        const int32_t h4 = wfmHandleRegister(new WfmFacade());
        setMode(Struct_SaveWfmData(WFMactivation, {}, {WFMnone, WFMref2, WFMnone, WFMref4}, {0, h2, 0, h4}, 0, 0,
                                   0, 0, 0, 0, 0));
        deliver({kMode});
        answerCreate(10);
        answerWrite(10, 10, rec10);
        answerCreate(12);
        answerWrite(12, 10, rec12);
        for (int k = 0; k < 10000 && srWfmUpMaps.recalls == 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(wfmHandleLookup(h2), nullptr) << "the recalled header is deleted";
        EXPECT_EQ(wfmHandleLookup(h4), nullptr);
        if (!finish)
            return;
        writesOfRefs2And4Done();
        // The end of every list with save/recall ids stamps the idle references.
        expectUpdateTimestamp(10, 10);
        expectUpdateTimestamp(12, 10);
    }

    static SDL_PId cell;
    static storetest::DataRoot* root;
    SDL_PId executor = SDL_NULL;
    uint64_t transaction = 0;
    WfmFacade* lastCreatedHeader = nullptr;
};
SDL_PId SrWfmExecutorTest::cell = SDL_NULL;
storetest::DataRoot* SrWfmExecutorTest::root = nullptr;

TEST_F(SrWfmExecutorTest, RecallIntoReferences2And4WritesSlots10And12AndHoldsTheGrantsUntilWriteDone)
{
    WfmFacade rec10, rec12;
    rec12.addWaveform(2, 8);
    int16_t buffer[4] = {1, 2, 3, 4};
    rec12.layOutCurveBuffers(buffer, sizeof buffer);
    rec12.setHoldsData(0, true);
    recallRefs2And4(&rec10, &rec12, false);
    EXPECT_EQ(srWfmUpMaps.recalls, 1);
    EXPECT_EQ(srWfmUpMaps.recalled[0], nullptr);
    EXPECT_EQ(srWfmUpMaps.recalled[1], &rec10);
    EXPECT_EQ(srWfmUpMaps.recalled[2], nullptr);
    EXPECT_EQ(srWfmUpMaps.recalled[3], &rec12);
    for (WfmFacade* r : {&rec10, &rec12}) {
        EXPECT_EQ(r->transactionId(), transaction);
        EXPECT_EQ(r->acquisitionCounter(), 10u);
        EXPECT_TRUE(r->isWfmSetStatic());
    }
    // The grants are held: a list without save/recall ids updates no reference.
    deliver({0x400000});
    EXPECT_TRUE(queueStaysEmpty());

    // Write done for reference 2, cancelled for 4: both released and stamped, the
    // cancelled record marked first; then the mode goes back to OFF.
    setTransaction(101);
    writesOfRefs2And4Done(WFMwriteCancel);
    expectUpdateTimestamp(10, 10);
    expectUpdateTimestamp(12, 10);
    EXPECT_FALSE(rec12.waveformRecord(0).holdsData);
    EXPECT_EQ(upCount(saveRecallWfm_mode, static_cast<int32_t>(OFF)), 1);

    // Now a list without save/recall ids stamps both active references {10, tid}.
    setTransaction(102);
    deliver({0x100});
    expectUpdateTimestamp(10, 10);
    expectUpdateTimestamp(12, 10);
    EXPECT_TRUE(queueStaysEmpty());
}

// A second activation before the first has ended lists the first's references
// again with the headers the first used up; a reference may also come listed
// without any header. Neither may ask the slot manager for a slot without one.
TEST_F(SrWfmExecutorTest, AReferenceListedWithoutAHeaderKeepsItsSlotAndItsHeldRecordGoesUpAgain)
{
    WfmFacade rec10, rec12;
    recallRefs2And4(&rec10, &rec12, false);
    ASSERT_EQ(srWfmUpMaps.recalls, 1);
    // A header handle as the first activation leaves it: registered, then deleted.
    const int32_t consumed = wfmHandleRegister(new WfmFacade());
    wfmHdrDelete(consumed);

    setTransaction(300);
    setMode(Struct_SaveWfmData(WFMactivation, {}, {WFMref1, WFMref2, WFMnone, WFMnone}, {0, consumed, 0, 0}, 0, 0,
                               0, 0, 0, 0, 0));
    deliver({kMode});
    for (int k = 0; k < 10000 && srWfmUpMaps.recalls < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(srWfmUpMaps.recalls, 2);
    EXPECT_TRUE(queueStaysEmpty()) << "no slot deleted, created or written";
    EXPECT_EQ(srWfmUpMaps.recalled[0], nullptr) << "reference 1 had nothing to recall";
    EXPECT_EQ(srWfmUpMaps.recalled[1], &rec10) << "the record still held goes up again";
    EXPECT_EQ(srWfmUpMaps.recalled[3], nullptr);

    // The held writes still end as the reload of the files says.
    writesOfRefs2And4Done();
}

TEST_F(SrWfmExecutorTest, SaveIntoAnActiveReferenceRecreatesItsSlotFromTheSourceAndKeepsTheReadUntilReadDone)
{
    WfmFacade rec10, rec12;
    recallRefs2And4(&rec10, &rec12);

    WfmFacade source;
    source.setSlotId(1);
    source.addWaveform(2, 8);
    int16_t points[4] = {7, -7, 70, -70};
    source.layOutCurveBuffers(points, sizeof points);
    source.setHoldsData(0, true);
    WfmFacade saved;
    saved.addWaveform(2, 8);
    int16_t savedPoints[4] = {};
    saved.layOutCurveBuffers(savedPoints, sizeof savedPoints);

    setTransaction(200);
    setMode(Struct_SaveWfmData(WFMsave, {WFMch1, 0, 0, 0}, {WFMref2, 0, 0, 0}, {}, 0, 0, 0, 0, 0, 0, 0));
    deliver({kMode});
    // The destination is left out of the stamps; reference 4 gets {10, tid}.
    expectUpdateTimestamp(12, 10);
    ReadReq read = readOf(expect(sig::Read));
    EXPECT_EQ(read.readReqId, 0);
    EXPECT_EQ(read.slots, listOf({1}));
    EXPECT_EQ(read.stamp, TimestampStructType(0, 200));
    EXPECT_EQ(read.timeout, 99999900);
    SlotDataList grant;
    grant.numberOfEntries = 1;
    grant.slotData[0] = xPointerToWord(&source);
    const TimestampStructType granted(5, 200);
    sendReadGrant(executor, &read.readReqId, &granted, &grant);

    EXPECT_EQ(slotOf(expect(sig::DeleteSlot)), 10);
    sendSlotDeleted(executor, 10);
    answerCreate(10);
    EXPECT_EQ(lastCreatedHeader, &source) << "the slot is created again from the source's header";
    answerWrite(10, 10, &saved);
    EXPECT_EQ(slotOf(expect(sig::WriteDone)), 10);
    EXPECT_EQ(std::vector<int16_t>(savedPoints, savedPoints + 4), std::vector<int16_t>(points, points + 4));
    EXPECT_TRUE(saved.isWfmSetStatic());
    EXPECT_EQ(saved.getWaveformSourceSlot(), 1);
    EXPECT_EQ(saved.transactionId(), 200u);
    EXPECT_EQ(saved.acquisitionCounter(), 10u);
    EXPECT_EQ(srWfmUpMaps.saves, 1);
    EXPECT_EQ(srWfmUpMaps.saveSource, &source);
    // The source stays read until the read-done data.
    EXPECT_TRUE(queueStaysEmpty());

    received<Struct_srReadDoneData>(kReadDone) = Struct_srReadDoneData(WFMsave);
    deliver({kReadDone});
    EXPECT_EQ(listOfReadDone(expect(sig::ReadDoneList)), listOf({1}));
    for (int k = 0; k < 10000 && upCount(saveRecallWfm_mode, static_cast<int32_t>(OFF)) < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(upCount(saveRecallWfm_mode, static_cast<int32_t>(OFF)), 2);
}

TEST_F(SrWfmExecutorTest, NewSettingsDuringAPendingReadCancelAndReadAgainAndASecondSaveIsRefusedNotFatal)
{
    setMode(Struct_SaveWfmData(WFMsave, {WFMch2, 0, 0, 0}, {WFMfile, 0, 0, 0}, {}, 0, 0, 0, 0, 0, 0, 0));
    deliver({kMode});
    ReadReq first = readOf(expect(sig::Read));
    EXPECT_EQ(first.stamp, TimestampStructType(0, 100));

    // Settings of another kind: cancel, and the read again under the new transaction.
    // A grant crossing the cancellation is the slot manager's to release.
    setTransaction(300);
    deliver({0x400000});
    ReadReq cancel = readOf(expect(sig::CancelSetRead));
    EXPECT_EQ(cancel.slots, listOf({2}));
    WfmFacade crossing;
    SlotDataList crossed;
    crossed.numberOfEntries = 1;
    crossed.slotData[0] = xPointerToWord(&crossing);
    const TimestampStructType old(1, 100);
    sendReadGrant(executor, &first.readReqId, &old, &crossed);
    sendSetReadCancelled(executor, &first.readReqId);
    ReadReq again = readOf(expect(sig::Read));
    EXPECT_EQ(again.slots, listOf({2}));
    EXPECT_EQ(again.stamp, TimestampStructType(0, 300));

    // A second save while the read is pending: cancelled and read again too, and the
    // executor goes on.
    setTransaction(301);
    deliver({kMode});
    readOf(expect(sig::CancelSetRead));
    sendSetReadCancelled(executor, &first.readReqId);
    ReadReq third = readOf(expect(sig::Read));
    EXPECT_EQ(third.stamp, TimestampStructType(0, 301));
    WfmFacade source;
    source.setSlotId(2);
    SlotDataList grant;
    grant.numberOfEntries = 1;
    grant.slotData[0] = xPointerToWord(&source);
    const TimestampStructType fresh(1, 301);
    sendReadGrant(executor, &third.readReqId, &fresh, &grant);
    for (int k = 0; k < 10000 && srWfmUpMaps.saves == 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(srWfmUpMaps.saves, 1);
    EXPECT_EQ(srWfmUpMaps.saveSource, &source);
    // The second save, worked after the first, is refused while the read is held:
    // no second Read, and the executor still runs.
    EXPECT_TRUE(queueStaysEmpty());
    EXPECT_EQ(aSaveRecallWfmExecutorSet.liveCount(), 1);

    received<Struct_srReadDoneData>(kReadDone) = Struct_srReadDoneData(WFMsave);
    deliver({kReadDone});
    EXPECT_EQ(listOfReadDone(expect(sig::ReadDoneList)), listOf({2}));
    EXPECT_TRUE(queueStaysEmpty());
}

TEST_F(SrWfmExecutorTest, ADeletionOfAReferenceBeingWrittenWaitsForTheWriteAndIsReportedCompleteOnlyThen)
{
    WfmFacade rec10, rec12;
    recallRefs2And4(&rec10, &rec12, false);   // both writes still granted
    received<Struct_srWriteDoneData>(kWriteDone) =
        Struct_srWriteDoneData(OFF, {WFMwriteNone, WFMwriteNone, WFMwriteNone, WFMwriteDone});
    deliver({kWriteDone});
    EXPECT_EQ(slotOf(expect(sig::WriteDone)), 12);
    expectUpdateTimestamp(12, 10);
    expectUpdateTimestamp(12, 10);   // the end of the list: reference 2 is still written

    // Reference 2 is still written, reference 4 idle: slot 12 goes at once and only
    // its deletion is reported complete.
    received<Struct_srDeleteRef>(kDelete) = Struct_srDeleteRef({WFMnone, WFMref2, WFMnone, WFMref4});
    deliver({kDelete});
    EXPECT_EQ(slotOf(expect(sig::DeleteSlot)), 12);
    sendSlotDeleted(executor, 12);
    for (int k = 0; k < 10000 && srWfmUpMaps.deletionsComplete < 1; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(queueStaysEmpty());
    EXPECT_EQ(srWfmUpMaps.deletionsComplete, 1);
    EXPECT_EQ(srWfmUpMaps.lastDeletedRef, 3);
    EXPECT_EQ(isRefActive(1), 1);
    EXPECT_EQ(isRefActive(3), 0);

    // Its write ends: the grant goes back, then slot 10 is deleted and reported.
    received<Struct_srWriteDoneData>(kWriteDone) =
        Struct_srWriteDoneData(OFF, {WFMwriteNone, WFMwriteDone, WFMwriteNone, WFMwriteNone});
    deliver({kWriteDone});
    EXPECT_EQ(slotOf(expect(sig::WriteDone)), 10);
    expectUpdateTimestamp(10, 10);
    EXPECT_EQ(slotOf(expect(sig::DeleteSlot)), 10);
    sendSlotDeleted(executor, 10);
    for (int k = 0; k < 10000 && srWfmUpMaps.deletionsComplete < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(srWfmUpMaps.deletionsComplete, 2);
    EXPECT_EQ(srWfmUpMaps.lastDeletedRef, 1);
    EXPECT_EQ(isRefActive(1), 0);
    EXPECT_TRUE(queueStaysEmpty());
}

TEST_F(SrWfmExecutorTest, ADeletionTakenBackWhileTheWriteLastsDeletesNothing)
{
    WfmFacade rec10, rec12;
    recallRefs2And4(&rec10, &rec12, false);
    received<Struct_srDeleteRef>(kDelete) = Struct_srDeleteRef({WFMnone, WFMref2, WFMnone, WFMnone});
    deliver({kDelete});
    received<Struct_srDeleteRef>(kDelete) = Struct_srDeleteRef({WFMnone, WFMnone, WFMnone, WFMnone});
    deliver({kDelete});
    received<Struct_srWriteDoneData>(kWriteDone) =
        Struct_srWriteDoneData(OFF, {WFMwriteNone, WFMwriteDone, WFMwriteNone, WFMwriteDone});
    deliver({kWriteDone});
    std::vector<int32_t> writeDone;
    for (Request r = nextRequest(300); r.id != -1; r = nextRequest(300)) {
        EXPECT_NE(r.id, sig::DeleteSlot);
        if (r.id == sig::WriteDone)
            writeDone.push_back(slotOf(r));
    }
    EXPECT_EQ(writeDone, (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(srWfmUpMaps.deletionsComplete, 0);
    EXPECT_EQ(isRefActive(1), 1);
}

TEST_F(SrWfmExecutorTest, ADeltaQueryWhoseSourceIsItsReferenceReadsOneSlotAndReleasesItAtOnce)
{
    Struct_SaveWfmData m(TSquery, {}, {}, {}, WFMch1, 2, 9, TSdelta, 3, 4, WFMch1);
    setMode(m);
    deliver({kMode});
    ReadReq read = readOf(expect(sig::Read));
    EXPECT_EQ(read.slots, listOf({1}));
    WfmFacade source;
    source.setSlotId(1);
    SlotDataList grant;
    grant.numberOfEntries = 1;
    grant.slotData[0] = xPointerToWord(&source);
    const TimestampStructType granted(1, 100);
    sendReadGrant(executor, &read.readReqId, &granted, &grant);
    EXPECT_EQ(listOfReadDone(expect(sig::ReadDoneList)), listOf({1}));
    EXPECT_EQ(srWfmUpMaps.twoSrcQueries, 1);
    EXPECT_EQ(srWfmUpMaps.tsFirst, &source);
    EXPECT_EQ(srWfmUpMaps.tsSecond, &source);
    EXPECT_EQ(srWfmUpMaps.tsKind, TSdelta);
    EXPECT_EQ(srWfmUpMaps.tsOperands[0], 3);
    EXPECT_EQ(srWfmUpMaps.tsOperands[1], 4);
}

}  // namespace
