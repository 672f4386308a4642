// The acquisition net manager and its executor running for real: the test plays the
// acquisition block's mapping runs (its own items in the block's mapper list), the
// execution timer, the slot manager on the program's waveform memory, the signal
// bridge and the activity coordinator run as the start-up makes them. A reading
// executor (a plain queue with a pid) takes the channel slots through the slot
// manager; the up-mapped values are taken from the immediate up-data queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "acq_horiz_state.h"
#include "acq_mapping_run.h"
#include "acq_net_mgr_start.h"
#include "acq_slot_reader.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_trig_aborter.h"
#include "acquisition/frame_checks.h"
#include "acquisition/horiz_records.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/execution_timer.h"
#include "executors/acquisition/acq_executor_process.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "demux_acq_sim.h"
#include "hw_db_fixture.h"
#include "mapper/tests/up_queues.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "acq_timebase_for_moves.h"
#include "acquisition/acq_dma.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/wfm_mem.h"
#include "tickLib.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

using exectest::sendFromEnv;

namespace {

constexpr uint32_t kOn = ACQ_CHANNEL_ON;
constexpr uint32_t kOff = ACQ_CHANNEL_OFF;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrunning = 0x006C4004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQpreviewing = 0x00BD0004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t acqMgr_stopped = 0x00020070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;
constexpr uint32_t acqMgr_sequenceComplete = 0x0114C070;

using acqtest::eventually;
using acqtest::lastPass;
using acqtest::mappingRun;
using acqtest::notePass;
using acqtest::transaction;

// ---- What goes up the immediate queue, one entry per value.
struct UpValue {
    uint32_t id;
    int64_t value;
};
std::mutex upLock;
// Never destroyed: the executor tasks outlive main and may still report while the
// process exits.
std::vector<UpValue>& upValues = *new std::vector<UpValue>();

// A test may stop the executor in its next report of a stop reason (acqMgr_stopped),
// between the hardware's shutdown and the rest of that report, until it lets go.
std::mutex holdLock;
std::condition_variable holdChanged;
bool holdAtStopReason = false;
bool heldAtStopReason = false;

void holdHere()
{
    std::unique_lock<std::mutex> hold(holdLock);
    heldAtStopReason = true;
    holdChanged.notify_all();
    holdChanged.wait(hold, [] { return !holdAtStopReason; });
    heldAtStopReason = false;
}
bool heldAtTheStopReason()
{
    std::lock_guard<std::mutex> hold(holdLock);
    return heldAtStopReason;
}
void letGoOfTheStopReason()
{
    std::lock_guard<std::mutex> hold(holdLock);
    holdAtStopReason = false;
    holdChanged.notify_all();
}

void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    if (static_cast<uint32_t>(paramId) == acqMgr_stopped) {
        bool hold = false;
        {
            std::lock_guard<std::mutex> h(holdLock);
            hold = holdAtStopReason;
        }
        if (hold)
            holdHere();
    }
    int64_t v = 0;
    if (size == 4) {
        int32_t w;
        std::memcpy(&w, data, 4);
        v = w;
    } else if (size == 8) {
        std::memcpy(&v, data, 8);
    }
    std::lock_guard<std::mutex> hold(upLock);
    upValues.push_back({static_cast<uint32_t>(paramId), v});
}

// The values of one parameter, in order, since the last clear.
std::vector<int64_t> upMapped(uint32_t id)
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<int64_t> out;
    for (const UpValue& u : upValues)
        if (u.id == id)
            out.push_back(u.value);
    return out;
}
// Where the first report of id with value stands among all reports; -1: none.
int64_t upMappedAt(uint32_t id, int64_t value)
{
    std::lock_guard<std::mutex> hold(upLock);
    for (size_t k = 0; k < upValues.size(); ++k)
        if (upValues[k].id == id && upValues[k].value == value)
            return static_cast<int64_t>(k);
    return -1;
}
void clearUpMapped()
{
    std::lock_guard<std::mutex> hold(upLock);
    upValues.clear();
}
int64_t lastStatus()
{
    const std::vector<int64_t> s = upMapped(acqMgr_acqStatus);
    return s.empty() ? 0 : s.back();
}

// ---- A frame aborter that rejects every frame while the test asks it to: the way
// to make inputs unusable. Registered once before the executor exists, so that the
// executor's task alone reads the list.
class RejectingAborter : public virtual IAcqAborter {
public:
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    void update() override {}
    void modelChanged() override {}
    IImplementor* asDispatched() override { return this; }
    int framePasses(int) override { return rejecting.load() ? 0 : 1; }
    int operator==(const IAcqAborter& other) const override { return this == &other ? 1 : 0; }
    std::atomic<bool> rejecting{false};
};
RejectingAborter& rejecter = *new RejectingAborter();

// ---- The block's mapper side: the test's items and its mapping runs.
HorizAcqState acqState = acqtest::consistentAcqState({ACQ_CHANNEL_ON, ACQ_CHANNEL_ON});
uint32_t acqType = 0;
HorizUserUnits userUnits = acqtest::consistentUserUnits(acqState);
HorizRunStop runStop{};
uint8_t resetEvent = 0;


uint64_t setChannels(std::initializer_list<uint32_t> states, int16_t rlRestricted = 1, bool executorRuns = true)
{
    return mappingRun(
        {HORIZ_ACQ_STATE_ITEM},
        [&] {
            acqtest::setChannelStates(acqState, states);
            acqState.rlRestricted = rlRestricted;
        },
        executorRuns);
}

// ---- A reading executor: the shared slot reader.
using acqtest::Grant;
using Reader = acqtest::SlotReader;
Reader& theReader() { return acqtest::theSlotReader(); }

SDL_PId netMgr = SDL_NULL;
exectest::Collector* diagRequester = nullptr;

// A request from the diagnostics side to the activity coordinator.
void diagRequest(SDL_PId coordinator, int32_t request)
{
    unsigned char buf[SDT_MAX_RECORD] = {};
    auto* sig = reinterpret_cast<xSignalNode>(buf);
    sig->id = sig::netAct;
    sig->sender = diagRequester->pid();
    sig->receiver = coordinator;
    NetMgrList list;
    list.numberOfNetMgrs = 1;
    list.netMgrs[0] = sig::NETMGR_ACQ;
    SignalParamWriter w(xParams(sig), SDT_MAX_RECORD - SDT_HEADER_BYTES);
    w.putInt(request);
    w.put(list);
    ASSERT_EQ(xSendWaiting(coordinator, buf, SDT_HEADER_BYTES + w.offset()), OK);
}

class AcqExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        addAcqAborter(&rejecter);
        acqtest::initTimebaseHardware();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
        paiSimInstall();   // the moves read acquisition memory through the PAI
        paiSimReset();
        paiInit();
        acqWfmDmaInit();
        acqtest::setUpTimebaseForMoves();
        uptest::installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        diagRequester = new exectest::Collector();
        env = new exectest::Environment();
        ASSERT_EQ(slotMgrStart(), OK);
        xCreate(nullptr, &executionTimerSet);

        ASSERT_NO_FATAL_FAILURE(acqtest::startAcqNetMgr({
            {HORIZ_ACQ_STATE_ITEM, &acqState, sizeof acqState},
            {HORIZ_ACQ_TYPE_ITEM, &acqType, sizeof acqType},
            {HORIZ_USER_UNITS_ITEM, &userUnits, sizeof userUnits},
            {HORIZ_RUN_STOP_ITEM, &runStop, sizeof runStop},
            {HORIZ_RESET_EVENT_ITEM, &resetEvent, sizeof resetEvent}}, &netMgr, env->coordinator));
        taskDelay(sysClkRateGet() / 5);
    }

    void SetUp() override
    {
        rejecter.rejecting = false;
        use_acq_engine = 2;
        demuxAcqSimSetAutoFrames(true);
    }

    // The first batch (or the first after diagnostics): runs with channels 1 and 2.
    static void firstBatch()
    {
        mappingRun({HORIZ_ACQ_STATE_ITEM, HORIZ_ACQ_TYPE_ITEM, HORIZ_RUN_STOP_ITEM}, [] {
            acqType = ACQ_TYPE_RT;
            runStop = HorizRunStop{ACQrun, ACQbuttonStop};
            acqtest::setChannelStates(acqState, {kOn, kOn, kOff, kOff});
            acqState.rlRestricted = 1;
        });
    }

    // Every test but the first two starts here: an executor running channels 1 and 2
    // in real time (ctest runs each test in a program of its own).
    static void standardState()
    {
        firstBatch();   // the same batch whether or not an executor runs already
        ASSERT_EQ(aAcqExecutorSet.liveCount(), 1);
        ASSERT_TRUE(eventually([] { return lastStatus() == ACQrunning; }));
    }

    static exectest::Environment* env;
};
exectest::Environment* AcqExecutorTest::env = nullptr;

// The first two tests need the net manager without an executor: run alone, or first.

TEST_F(AcqExecutorTest, DiagnosticsBeforeTheFirstBatchAreReadyAtOnce)
{
    diagRequest(env->coordinator, sig::DIAG_START);
    const exectest::Report ready = diagRequester->next();
    EXPECT_EQ(ready.code, sig::actNet);
    EXPECT_EQ(ready.value, sig::DIAG_READY);
    diagRequest(env->coordinator, sig::DIAG_DONE);
    EXPECT_EQ(aAcqExecutorSet.liveCount(), 0);
}

TEST_F(AcqExecutorTest, TheFirstBatchCreatesTheExecutorWhichPausesThenRunsAndWritesEveryChannelWithOneStamp)
{
    EXPECT_EQ(aAcqExecutorSet.liveCount(), 0) << "no executor before the first batch";
    clearUpMapped();
    firstBatch();
    ASSERT_EQ(aAcqExecutorSet.liveCount(), 1);
    EXPECT_NE(xTaskOfPid(aAcqExecutorSet.newest()), 0);
    // Not running at its start, mapped run: stopped by the user, then its own acqRun.
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQrunning; }));
    const std::vector<int64_t> statuses = upMapped(acqMgr_acqStatus);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], ACQstopped);
    EXPECT_EQ(upMapped(acqMgr_stopped), (std::vector<int64_t>{ACQbuttonStop}));

    Reader& reader = theReader();
    Grant first, second;
    // The mover marks each record it fills; a preview or an empty write fills none.
    int filled = 0;
    const auto countFilled = [&filled](WfmFacade* w) {
        filled += w->waveformCount() > 0 && w->waveformRecord(0).holdsData ? 1 : 0;
    };
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{}, &first, 20000, countFilled));
    ASSERT_EQ(first.counters.size(), 2u);
    EXPECT_EQ(first.transactionIds[0], transaction);
    EXPECT_EQ(first.transactionIds[1], transaction);
    EXPECT_EQ(first.counters[0], first.counters[1]) << "one stamp for every channel";
    ASSERT_TRUE(reader.read({1, 2}, first.stamp, &second));
    EXPECT_GT(second.counters[0], first.counters[0]) << "creation times rise strictly";
    EXPECT_EQ(second.counters[0], second.counters[1]);
    // The WriteList's stamp is the last count plus one; the headers the creation time.
    EXPECT_EQ(second.stamp.acquisitionCounter, first.counters[0] + 1);
    EXPECT_EQ(second.stamp.transactionId, transaction);
    EXPECT_EQ(filled, 2) << "both channels of an acquisition moved";
}

TEST_F(AcqExecutorTest, AnUnusableInputWritesNothingButAdvancesTheCount)
{
    standardState();
    Reader& reader = theReader();
    Grant last, next;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{}, &last));
    // Unusable: without an engine an input whose frame never triggers (the done test
    // fails), and an input the frame checks reject.
    struct Unusable {
        std::function<void()> on, off;
    } unusable[] = {{[] {
                         // The engine's cycle under way ends first, its frames still coming.
                         use_acq_engine = 0;
                         ASSERT_TRUE(eventually([] { return acqEngineState.load() != ACQ_ENG_RUNNING; }));
                         demuxAcqSimSetAutoFrames(false);
                     },
                     [] {
                         use_acq_engine = 2;
                         demuxAcqSimSetAutoFrames(true);
                     }},
                    {[] { rejecter.rejecting = true; }, [] { rejecter.rejecting = false; }}};
    for (const Unusable& u : unusable) {
        u.on();
        // The acquisitions written before: the one read next and the one waiting for it.
        for (int k = 0; k < 2; ++k)
            reader.read({1, 2}, last.stamp, &last, 300);
        const uint64_t written = acqtest::lastWrittenCreation();
        const int32_t starts = acqEngineStartCount();
        ASSERT_TRUE(eventually([&] { return acqEngineStartCount() > starts + 3; })) << "acquisitions go on";
        EXPECT_EQ(acqtest::lastWrittenCreation(), written) << "nothing written";
        Grant none;
        EXPECT_FALSE(reader.read({1, 2}, last.stamp, &none, 300));
        u.off();
        ASSERT_TRUE(reader.read({1, 2}, last.stamp, &next));
        EXPECT_GT(next.stamp.acquisitionCounter, last.counters[0] + 1) << "the inputs without data counted";
        last = next;
    }
}

TEST_F(AcqExecutorTest, ARestartStopsAndStartsTheHardwareWhileAnAsynchronousBatchDoesNeither)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{}, &g));
    const int32_t stops = acqEngineStopCount();
    const uint64_t restart = mappingRun({HORIZ_USER_UNITS_ITEM}, [] { userUnits.timePerDiv = 2e-6; });
    EXPECT_EQ(acqEngineStopCount(), stops + 1);
    // Acquisitions written while the batch was being fetched keep the id before it;
    // the restarted one takes the batch's.
    TimestampStructType after{0, restart};
    for (int k = 0; k < 3 && reader.read({1, 2}, after, &g) && g.horizScales[0] != 2e-6; ++k)
        after = g.stamp;
    EXPECT_EQ(g.transactionIds[0], restart);
    EXPECT_DOUBLE_EQ(g.horizScales[0], 2e-6) << "the header change reached the slot";

    // A batch of no acquisition datum is asynchronous: no stop, and the slots take
    // its transaction id with the next acquisition.
    const int32_t stopsBefore = acqEngineStopCount();
    MapperRtlDataList& list = AcqMapperRtlDataList;
    list.lock();
    list.updateTransactionId(++transaction);
    list.consumeChanges();
    list.unlock();
    const uint64_t async = transaction;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, async}, &g));
    EXPECT_EQ(g.transactionIds[0], async);
    EXPECT_EQ(acqEngineStopCount(), stopsBefore);
}

TEST_F(AcqExecutorTest, AShutdownReportNoStopAskedForLeavesTheNextRestartRunning)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{}, &g));
    sendSdlSignal_acqHwShutDown();
    const uint64_t restart = mappingRun({HORIZ_USER_UNITS_ITEM}, [] { userUnits.timePerDiv = 4e-6; });
    TimestampStructType after{0, restart};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(reader.read({1, 2}, after, &g)) << k;
        after = g.stamp;
    }
    EXPECT_EQ(g.transactionIds[0], restart);
}

TEST_F(AcqExecutorTest, AcquisitionsBeforeAFetchedBatchIsAppliedKeepTheAppliedTransactionId)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    // An acquisition of the applied batch (one armed before it may still be moving:
    // the board's trigger waits for the signal's edge).
    const uint64_t applied = transaction;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, applied}, &g));
    ASSERT_EQ(g.transactionIds[0], applied);
    // The net manager has fetched the next batch (its list holds the new id) and not
    // yet handed it to the executor, which goes on acquiring meanwhile.
    const uint64_t fetched = ++transaction;
    TheAcqRtlDataList.updateTransactionId(fetched);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(reader.read({1, 2}, g.stamp, &g)) << k;
        EXPECT_EQ(g.transactionIds, (std::vector<uint64_t>{applied, applied})) << k;
        EXPECT_EQ(g.stamp.transactionId, applied) << k;
    }
    // Had a write request of the fetched id been granted, the batch's cancellation
    // would leave the slot at that id and the batch's own acquisitions, of the same
    // id, would wait for a reader as repeats. The batch's acquisitions come without
    // any read asking for them.
    TheAcqRtlDataList.updateTransactionId(applied);
    // The last read lets one acquisition more be written, which nobody reads: the
    // next one waits for a reader, so nothing is written until the batch comes.
    ASSERT_TRUE(eventually([&] { return acqtest::lastWrittenCreation() > g.counters[0]; }));
    const uint64_t written = acqtest::lastWrittenCreation();
    const uint64_t batch = setChannels({kOn, kOn, kOn, kOff});
    EXPECT_TRUE(eventually([&] { return acqtest::lastWrittenCreation() > written; }))
        << "the batch's acquisition is written";
    ASSERT_TRUE(reader.read({1, 2, 3}, TimestampStructType{0, batch}, &g));
    EXPECT_EQ(g.transactionIds, (std::vector<uint64_t>{batch, batch, batch}));
}

TEST_F(AcqExecutorTest, ChannelSlotsAreAddedAndDeletedAsTheRecordLengthAllows)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    // Switched on: the slot is made in the batch and written by the next acquisition.
    const uint64_t on = setChannels({kOn, kOn, kOn, kOff});
    ASSERT_TRUE(reader.read({1, 2, 3}, TimestampStructType{0, on}, &g));
    EXPECT_EQ(g.transactionIds, (std::vector<uint64_t>{on, on, on}));
    EXPECT_EQ(activeChannelList[2], kOn);

    // Off with the record length free: the slot stays until the next input with data.
    rejecter.rejecting = true;   // no usable input meanwhile
    const uint64_t off = setChannels({kOn, kOn, kOff, kOff}, 0);
    EXPECT_EQ(activeChannelList[2], kOn) << "kept until the next usable input";
    rejecter.rejecting = false;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, off}, &g));
    EXPECT_EQ(activeChannelList[2], kOff) << "reconciled by the input";

    // Off with the record length restricted: deleted in the batch.
    setChannels({kOn, kOn, kOn, kOff});
    setChannels({kOn, kOn, kOff, kOff}, 1);
    EXPECT_EQ(activeChannelList[2], kOff);
}

TEST_F(AcqExecutorTest, PausedAppliesChangesAndPreviewsWithoutAcquiringUntilRun)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{}, &g));
    clearUpMapped();
    sendSdlSignal_acqPause();
    // The pause waits behind a write waiting for its reader: read until it is taken,
    // however many acquisitions a slow host leaves to be read first (a read that times
    // out gives no grant and so frees no write).
    const auto readUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lastStatus() != ACQstopped && std::chrono::steady_clock::now() < readUntil)
        reader.read({1, 2}, g.stamp, &g, 300);
    ASSERT_EQ(lastStatus(), ACQstopped);
    EXPECT_EQ(upMapped(acqMgr_stopped), (std::vector<int64_t>{ACQbuttonStop}));
    const int32_t starts = acqEngineStartCount();

    // Stopped with a header change: the preview follows and writes the view only.
    clearUpMapped();
    const uint64_t stop = mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQstop, ACQbuttonStop}; });
    const uint64_t view = mappingRun({HORIZ_USER_UNITS_ITEM}, [] { userUnits.timePerDiv = 5e-3; });
    ASSERT_GT(view, stop);
    Grant preview;
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, view}, &preview));
    EXPECT_EQ(preview.transactionIds[0], view);
    EXPECT_DOUBLE_EQ(preview.horizScales[0], 5e-3);
    EXPECT_TRUE(eventually([] { return lastStatus() == ACQpreviewing; }));
    EXPECT_EQ(acqEngineStartCount(), starts) << "nothing acquired while paused";
    sendSdlSignal_acqPause();   // a second pause does nothing

    // Run again.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQbuttonStop}; });
    sendSdlSignal_acqRun();
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQrunning; }));
    ASSERT_TRUE(reader.read({1, 2}, preview.stamp, &g));
    EXPECT_GT(acqEngineStartCount(), starts);
}

TEST_F(AcqExecutorTest, ASingleSequenceEndsWithTheSequenceReportedAsTheStopReason)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    clearUpMapped();
    const uint64_t single = mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, single}, &g));
    ASSERT_TRUE(eventually([] { return !upMapped(acqMgr_sequenceComplete).empty(); }));
    // An acquisition that outlasts the running preview delay lets the batch's preview
    // reach the slots first: it moves no record, so its records keep an older
    // creation time. Read on to the sequence's own acquisition.
    const uint64_t created = acqtest::lastWrittenCreation();
    while (g.counters[0] < created)
        ASSERT_TRUE(reader.read({1, 2}, g.stamp, &g));
    EXPECT_EQ(g.counters, (std::vector<uint64_t>{created, created})) << "the sequence's acquisition was read";
    EXPECT_EQ(upMapped(acqMgr_stopped), (std::vector<int64_t>{ACQsingleSeq}));
    EXPECT_EQ(upMapped(acqMgr_sequenceComplete), (std::vector<int64_t>{DBMStrue}));
    EXPECT_EQ(upMapped(acqMgr_runStop), (std::vector<int64_t>{ACQstop}));
    EXPECT_EQ(lastStatus(), ACQstopped);
    // The completion releases *OPC?: the stopped status is reported before it.
    const int64_t stopped = upMappedAt(acqMgr_acqStatus, ACQstopped);
    ASSERT_GE(stopped, 0);
    EXPECT_LT(stopped, upMappedAt(acqMgr_sequenceComplete, DBMStrue));
    const int32_t starts = acqEngineStartCount();
    Grant none;
    EXPECT_FALSE(reader.read({1, 2}, g.stamp, &none, 300)) << "no acquisition after the sequence";
    EXPECT_EQ(acqEngineStartCount(), starts);
    // Back to run, by the user.
    mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQbuttonStop}; });
    sendSdlSignal_acqRun();
    ASSERT_TRUE(reader.read({1, 2}, g.stamp, &g));
}

// A *RST (or a run) committed while the executor finishes a single sequence: the
// new run state is mapped, its batch not yet taken by the block. The stop the
// sequence reports would reach the database after that run and stop the acquisition
// the user has just started again.
TEST_F(AcqExecutorTest, ASequenceEndingAfterANewRunStateWasMappedLeavesThatStateStanding)
{
    standardState();
    Reader& reader = theReader();
    Grant g;
    {
        std::lock_guard<std::mutex> h(holdLock);
        holdAtStopReason = true;
    }
    clearUpMapped();
    const uint64_t single = mappingRun({HORIZ_RUN_STOP_ITEM}, [] { runStop = HorizRunStop{ACQrun, ACQsingleSeq}; });
    ASSERT_TRUE(reader.read({1, 2}, TimestampStructType{0, single}, &g));
    ASSERT_TRUE(eventually(heldAtTheStopReason)) << "the sequence did not end";

    const uint64_t reset = acqtest::publishMappingRun({HORIZ_RUN_STOP_ITEM}, [] {
        runStop = HorizRunStop{ACQrun, ACQbuttonStop};
    });
    letGoOfTheStopReason();
    ASSERT_TRUE(eventually([reset] { return lastPass.load() == reset; })) << "the run state's batch not applied";

    EXPECT_EQ(upMapped(acqMgr_stopped), (std::vector<int64_t>{ACQsingleSeq})) << "the sequence did end";
    EXPECT_EQ(upMapped(acqMgr_runStop), (std::vector<int64_t>{})) << "a stop would override the new run";
    EXPECT_EQ(upMapped(acqMgr_sequenceComplete), (std::vector<int64_t>{}));
    ASSERT_TRUE(eventually([] { return lastStatus() == ACQrunning; }));
    const uint64_t created = acqtest::lastWrittenCreation();
    do {
        ASSERT_TRUE(reader.read({1, 2}, g.stamp, &g)) << "acquisitions do not go on";
    } while (g.counters[0] <= created);
}

TEST_F(AcqExecutorTest, TheNetManagerKeepsOrReplacesTheExecutorByAcquireType)
{
    standardState();
    const SDL_PId first = aAcqExecutorSet.newest();
    ASSERT_NE(first, SDL_NULL);
    // Unchanged type, and real time to equivalent time: the same executor.
    setChannels({kOn, kOn, kOff, kOff});
    mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_ET; });
    EXPECT_EQ(aAcqExecutorSet.newest(), first);
    EXPECT_EQ(aAcqExecutorSet.liveCount(), 1);
    // A type no executor serves: the old one stops, none follows, and the batches
    // after it are completed without one. (Roll has its executor now, whose portions
    // wait for a reader this test does not have.)
    constexpr uint32_t kTypeWithoutExecutor = 0x7FFF0004;
    mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = kTypeWithoutExecutor; }, false);
    EXPECT_TRUE(eventually([] { return aAcqExecutorSet.liveCount() == 0; }));
    setChannels({kOn, kOff, kOff, kOff}, 1, false);
    EXPECT_FALSE(isAcqExecutorKillPending());
    // Back to real time: a new executor makes its slots anew.
    mappingRun({HORIZ_ACQ_TYPE_ITEM}, [] { acqType = ACQ_TYPE_RT; });
    ASSERT_EQ(aAcqExecutorSet.liveCount(), 1);
    EXPECT_NE(aAcqExecutorSet.newest(), first);
    Reader& reader = theReader();
    Grant g;
    ASSERT_TRUE(reader.read({1}, TimestampStructType{}, &g));
    EXPECT_EQ(g.transactionIds[0], transaction);
}

TEST_F(AcqExecutorTest, DiagnosticsStopTheExecutorAndTheNextBatchCreatesOne)
{
    standardState();
    ASSERT_EQ(aAcqExecutorSet.liveCount(), 1);
    const SDL_PId before = aAcqExecutorSet.newest();
    // On, off, on without a batch between: the second start finds no executor and
    // answers at once.
    for (int round = 0; round < 2; ++round) {
        diagRequest(env->coordinator, sig::DIAG_START);
        const exectest::Report ready = diagRequester->next();
        EXPECT_EQ(ready.code, sig::actNet) << round;
        EXPECT_EQ(ready.value, sig::DIAG_READY) << round;
        // The executor's last signal goes out just before its process ends.
        EXPECT_TRUE(eventually([] { return aAcqExecutorSet.liveCount() == 0; })) << round;
        diagRequest(env->coordinator, sig::DIAG_DONE);
    }
    setChannels({kOn, kOff, kOff, kOff});
    ASSERT_EQ(aAcqExecutorSet.liveCount(), 1) << "the batch after diagnostics creates an executor";
    EXPECT_NE(aAcqExecutorSet.newest(), before);
    Reader& reader = theReader();
    Grant g;
    ASSERT_TRUE(reader.read({1}, TimestampStructType{}, &g));
}

}  // namespace
