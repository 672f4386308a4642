// The display executor with the test as its net manager (a driver process that
// creates it and reports what it sends back), as the execution timer (a process
// that reports each request and answers each unregistration) and as the slot
// manager (the test reads the slot manager's queue and answers each request
// itself). The test clock stands still: each pass of the executor waits in the
// frame-end hook until the test moves the clock on, so the test decides what the
// executor finds queued between two passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acq_horiz_state.h"
#include "acq_timebase_for_moves.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_rtl_hookups.h"
#include "acquisition/horiz_records.h"
#include "display/dsy_draw.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_net_mgr.h"
#include "demux_dsp_sim.h"
#include "digitizer/zvh_bitmap.h"
#include "display/dsy_zvh.h"
#include "display/driver/dsy_init.h"
#include "platform/tests/run_in_task.h"
#include "dsy_sim.h"
#include "display/driver/dsy_sems.h"
#include "pai_sim.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_requests.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executive/tests/exec_test_support.h"
#include "executors/display/dsy_executor.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/up_data_sender.h"
#include "platform/hw_account.h"
#include "mapper/rtl_mapper_helper.h"
#include "trigger/trigger_facade.h"
#include "platform/hw/zvh_hw.h"
#include "taskLib.h"
#include "vxsim.h"
#include "waveform/wfm_facade.h"

using exectest::Collector;

namespace {

constexpr int32_t T_CREATE = 800;
constexpr uint64_t T1 = 0x700000010ull;
constexpr uint64_t T2 = 0x700000020ull;

Collector* netMgrReports;
Collector* timerReports;

// ---- The net manager: creates the executor, reports what it sends back.
void driverCreate(xPrsNode* self, xSignalNode) { xCreate(self, &aDsyExecutorSet); }
void driverReport(xPrsNode* self, xSignalNode s) { exectest::report(self, netMgrReports->pid(), s->id, 0); }
xProcessType driverType("dsyExecTestDriver", nullptr, 0);
const xInstanceSet driverSet("aDsyExecDriver", &driverType);

// ---- The execution timer: reports each request with its list id; answers an
// unregistration.
void timerReport(xPrsNode* self, xSignalNode s)
{
    exectest::report(self, timerReports->pid(), s->id, xGetWord(s, 5));
    if (s->id == sig::execTimerUnregister) {
        xSignalNode done = xNewSignal(sig::execTimerUnregistered, 0);
        xOutput(self, &done, self->sender);
    }
}
xProcessType fakeTimerType("dsyExecTestTimer", nullptr, 0);
const xInstanceSet fakeTimerSet("aDsyExecTimer", &fakeTimerType);

const bool declared = [] {
    xStateDecl& idle = driverType.state("Idle");
    idle.input(T_CREATE, driverCreate);
    for (int32_t id : {sig::executorBorn, sig::updated, sig::stopped})
        idle.input(id, driverReport);
    driverType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); });
    xStateDecl& timing = fakeTimerType.state("Timing");
    for (int32_t id : {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck})
        timing.input(id, timerReport);
    fakeTimerType.start([](xPrsNode* self, xSignalNode) { xNextState(self, "Timing"); });
    // No display net manager and no execution timer run in this program.
    xConnect(&aDsyExecutorSet, "M1", &driverSet, {sig::executorBorn, sig::updated, sig::stopped});
    xConnect(&aDsyExecutorSet, "T1", &fakeTimerSet,
             {sig::execTimerRegister, sig::execTimerUnregister, sig::execTimerAck});
    return true;
}();

// ---- The slot manager's queue, read by the test.
struct Request {
    int32_t id = -1;
    int32_t readReqId = 0;
    SlotReqList slots;
    TimestampStructType stamp;
    int32_t timeout = 0;

    std::vector<int32_t> slotIds() const
    {
        std::vector<int32_t> out;
        forEachListedSlot(slots, [&out](WfmSlotIdType id) {
            out.push_back(id);
            return true;
        });
        return out;
    }
};

MSG_Q_ID slotQueue = nullptr;

Request decode(const unsigned char* buf, int n)
{
    Request req;
    auto* sig = reinterpret_cast<xSignalNode>(const_cast<unsigned char*>(buf));
    req.id = sig->id;
    SignalParamReader r(buf + SDT_HEADER_BYTES, static_cast<size_t>(n - SDT_HEADER_BYTES));
    switch (req.id) {
    case sig::Read:
        r.getInt(&req.readReqId);
        r.get(&req.slots);
        r.get(&req.stamp);
        r.getInt(&req.timeout);
        break;
    case sig::CancelSetRead:
    case sig::ReadDoneList:
        r.getInt(&req.readReqId);
        r.get(&req.slots);
        break;
    case sig::RegisterReadAllBuffers:
    case sig::UnregisterReadAllBuffers:
        r.get(&req.slots);
        break;
    default:
        break;
    }
    return req;
}

// The next request; id -1 when none came within the milliseconds.
Request nextRequest(int timeoutMs = 20000)
{
    unsigned char buf[SDT_MAX_RECORD];
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        const int n = msgQReceive(slotQueue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
        if (n >= SDT_HEADER_BYTES)
            return decode(buf, n);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

bool eventually(const std::function<bool()>& cond, int ms = 20000)
{
    for (int k = 0; k < ms / 2; ++k) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// ---- Waveform sets the test grants; they live as long as the program.
uint32_t waveformHandle(int32_t slot, uint64_t counter, uint64_t transaction)
{
    auto* w = new WfmFacade();
    w->setSlotId(slot);
    w->setAcquisitionCounter(counter);
    w->setTransactionId(transaction);
    return xPointerToWord(w);
}

struct Drawn {
    std::vector<int32_t> slots;
    uint64_t counter;
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

std::vector<Drawn> drawnSets()
{
    std::vector<Drawn> out;
    for (const DsyDrawnSet& s : dsyDrawnSets()) {
        Drawn d{{}, s.waveforms.empty() ? 0 : s.waveforms[0].acquisitionCounter};
        for (const DsyDrawnWaveform& w : s.waveforms)
            d.slots.push_back(w.slotId);
        out.push_back(d);
    }
    return out;
}

std::vector<std::string> callsNamed(std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const DsyCall& c : dsyCalls())
        for (const char* n : names)
            if (std::strcmp(c.entry, n) == 0)
                out.push_back(c.entry);
    return out;
}

class DsyExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        netMgrReports = new Collector();
        timerReports = new Collector();
        slotQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        slotMgr_env_mq = slotQueue;
        static SDL_PId cell = SDL_NULL;
        dsyCppNetMgrInit(&cell);
        dsyCppNetMgrHookup();   // the receivers the syncs read
        driver = xCreate(nullptr, &driverSet);
        xCreate(nullptr, &fakeTimerSet);
        // The display's answers to the acquisition side go through the bridge
        // queue, which the test reads (no "EnvTask" runs here).
        creatRtlSignalingMsgQueue();
        static SDL_PId acqCell = xRegisterQueue(msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO));
        initAcqExecPid(&acqCell);
        // The acquisition's run state as the display reads it: the timebase's, set by
        // the horizontal system in the fast-raster type from a consistent state record.
        acqtest::initTimebaseHardware();
        // The display controller the stop re-initialises: its clears end with
        // interrupts through the PAI.
        paiSimInstall();
        dsySimInstall();
        paiInit();
        raxInitDevice(&Dsy, true, false);
        // The display driver started as at boot (its interrupts end the plane
        // clears the drawn sets start), while the clock still runs.
        dsySimRunVerticalInterval(true);
        ASSERT_TRUE(fwtest::runInTask([] { dsyInit(); }, 20000));
        // The stop's re-initialisation is seen by the palette task it starts.
        taskDelete(taskNameToId(const_cast<char*>("dsySyncPaletteLoad")));
        // The controller scans out at its own rate, not at the test clock's: plane
        // swaps end at the next interval whether or not the test moves the clock.
        dsySimRunVerticalInterval(false);
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                dsySimVerticalInterval();
            }
        }).detach();
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW}) {
            UpMapperQueues[q] = new MapperUpDataSender();
            UpMapperQueues[q]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
            UpMapperQueues[q]->registerReceiveData([](MapperUpDataReceiver*, int32_t, int32_t, int32_t, const void*) {});
            UpMapperQueues[q]->registerReceiveData([](MapperUpDataReceiver*, int32_t, int32_t, int32_t, const void*) {});
        }
        acqCreateDefaultWfmHeaderTemplates();
        acqModelSupportInit();   // the facade's graph needs the mapper helper
        new TriggerFacade();
        trigger->initializeHW();
        rtlHorizHookup();
        TheAcqConsFuncDataDispatcher.optimize();
        uint32_t fastRaster = ACQ_TYPE_ZVH;
        HorizAcqState state = acqtest::consistentAcqState({ACQ_CHANNEL_ON});
        TheAcqRtlDataList.receiveData(HORIZ_ACQ_TYPE_ITEM, sizeof fastRaster, &fastRaster);
        TheAcqRtlDataList.receiveData(HORIZ_ACQ_STATE_ITEM, sizeof state, &state);
        TheAcqConsFuncDataDispatcher.runConsFuncs();
        // The fast raster set-up the horizontal mode runs waits for its DSP programs,
        // which read busy until the next tick: silent DSPs start nothing, so the set-ups
        // in the test's own thread never wait on the manual clock.
        for (int k = 0; k < 4; ++k)
            demuxDspSimSetSilent(k, true);
        vxsimClockManual(true);
    }

    // Every trace off, as at boot: a test turns on the ones it shows (the flags are
    // the display's, not the executor's, and outlive a test).
    void SetUp() override
    {
        for (int32_t t = 0; t < DSY_EXEC_TRACES; ++t)
            dsySetTraceOn(t, false);
        dsySetTraceOn(21, false);   // the histogram
    }

    // The test's executor stopped as the environment stops it (die, the slots killed
    // when asked), so that no executor of an earlier test still runs; what the stop
    // reported is dropped.
    void TearDown() override
    {
        if (exec == SDL_NULL || aDsyExecutorSet.liveCount() == 0)
            return;
        exectest::sendFromEnv(exec, sig::die);
        auto killAsked = [] {
            for (int i = 0; i < 200; ++i) {
                vxsimClockAdvance(1);
                for (Request r = nextRequest(20); r.id != -1; r = nextRequest(20))
                    if (r.id == sig::KillSlots)
                        return true;
            }
            return false;
        };
        // One waiting for the acquisition's half of a fast-raster frame keeps the die
        // until that frame ends: a test that leaves one ends it as the acquisition does.
        ASSERT_TRUE(killAsked()) << "the executor never asked to kill its slots after die";
        sendSlotsKilled(exec);
        ASSERT_TRUE(eventually([] {
            vxsimClockAdvance(1);
            return aDsyExecutorSet.liveCount() == 0;
        }));
        taskDelete(taskNameToId(const_cast<char*>("dsySyncPaletteLoad")));
        while (nextRequest(0).id != -1) {
        }
        // The net manager takes the stop's report in its own task, maybe after the
        // executor has ended: taken here, not by the next test's start.
        for (exectest::Report r = netMgrReports->next(); r.code != sig::stopped; r = netMgrReports->next())
            ASSERT_NE(r.code, -1) << "the executor's stop never reached the net manager";
        while (netMgrReports->next(0).code != -1) {
        }
        while (timerReports->next(0).code != -1) {
        }
        bridgePosts();
    }

    // Creates the executor and takes its start: read-all for the channel slots, both
    // timer lists, born and updated, and the first pass waiting in its frame end.
    void start()
    {
        dsyClearRecords();
        exectest::sendFromEnv(driver, T_CREATE);
        ASSERT_EQ(netMgrReports->next().code, sig::executorBorn);
        ASSERT_EQ(netMgrReports->next().code, sig::updated);
        exec = aDsyExecutorSet.newest();
        ASSERT_NE(exec, SDL_NULL);
        const Request all = nextRequest();
        ASSERT_EQ(all.id, sig::RegisterReadAllBuffers);
        EXPECT_EQ(all.slotIds(), (std::vector<int32_t>{1, 2, 3, 4}));
        const exectest::Report fast = timerReports->next();
        const exectest::Report slow = timerReports->next();
        EXPECT_EQ(fast.code, sig::execTimerRegister);
        EXPECT_EQ(fast.value, sig::EXEC_TIMER_FAST_LIST);
        EXPECT_EQ(slow.code, sig::execTimerRegister);
        EXPECT_EQ(slow.value, sig::EXEC_TIMER_SLOW_LIST);
        ASSERT_TRUE(eventually([this] { return dsyFrameEndCount >= 1 && blocked(); }));
        EXPECT_TRUE(dsyExecInitialized());
    }

    // The executor's task blocked: right after its frame end counted a pass, only
    // the frame end's one-tick wait blocks it.
    bool blocked() const { return taskIsReady(taskNameToId(const_cast<char*>("aDsyExecutor"))) == FALSE; }

    // Ends the frame-end wait of the pass counted last, once the executor waits in it.
    void tick()
    {
        const int32_t frames = dsyFrameEndCount;
        ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount == frames && blocked(); }));
        vxsimClockAdvance(1);
    }

    // Lets the pass that waits in its frame end finish; returns once the next pass
    // waits there, after everything queued before it was served.
    void pass()
    {
        const int32_t before = dsyFrameEndCount;
        tick();
        ASSERT_TRUE(eventually([this, before] { return dsyFrameEndCount > before && blocked(); }));
    }

    // A settings batch under a transaction (the ids after the transaction's 0).
    void settings(uint64_t transaction, std::initializer_list<int32_t> ids = {})
    {
        TheDsyRtlDataList.updateTransactionId(transaction);
        RtlDataIdChangedType changes;
        changes.dataId[0] = 0;
        changes.changeCount = 1;
        for (int32_t id : ids)
            changes.dataId[static_cast<size_t>(changes.changeCount++)] = id;
        alignas(8) unsigned char buf[SDT_MAX_RECORD] = {};
        auto* s = reinterpret_cast<xSignalNode>(buf);
        s->id = sig::updateSettings;
        s->receiver = exec;
        SignalParamWriter w(xParams(s), RtlDataIdChangedType::kBytes);
        w.put(changes);
        ASSERT_EQ(xSendWaiting(exec, buf, SDT_HEADER_BYTES + RtlDataIdChangedType::kBytes), OK);
    }

    // A settings batch served between two passes, answered with updated.
    void settingsPass(uint64_t transaction, std::initializer_list<int32_t> ids = {})
    {
        settings(transaction, ids);
        pass();
        ASSERT_EQ(netMgrReports->next().code, sig::updated);
    }

    void grant(int32_t readReqId, uint64_t counter, uint64_t transaction, std::initializer_list<int32_t> slots)
    {
        SlotDataList data;
        for (int32_t slot : slots)
            data.slotData[static_cast<size_t>(data.numberOfEntries++)] = waveformHandle(slot, counter, transaction);
        const TimestampStructType stamp(counter, transaction);
        sendReadGrant(exec, &readReqId, &stamp, &data);
    }

    void cancelled(int32_t readReqId) { sendSetReadCancelled(exec, &readReqId); }

    static void expectRead(const Request& r, int32_t readReqId, std::vector<int32_t> slots,
                           const TimestampStructType& stamp)
    {
        EXPECT_EQ(r.id, sig::Read);
        EXPECT_EQ(r.readReqId, readReqId);
        EXPECT_EQ(r.slotIds(), slots);
        EXPECT_EQ(r.stamp, stamp);
        EXPECT_EQ(r.timeout, DSY_READ_TIMEOUT_WORD);
    }

    static void expectRequest(const Request& r, int32_t id, int32_t readReqId, std::vector<int32_t> slots)
    {
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.readReqId, readReqId);
        EXPECT_EQ(r.slotIds(), slots);
    }

    static bool noRequest() { return nextRequest(300).id == -1; }

public:
    static void setRunStateFor(uint32_t state)
    {
        HorizRunStop rs{state, 0x00004004};
        TheAcqRtlDataList.receiveData(HORIZ_RUN_STOP_ITEM, sizeof rs, &rs);
        TheAcqConsFuncDataDispatcher.runConsFuncs();
    }

protected:
    // The signal ids posted to the bridge since the last call, oldest first.
    static std::vector<int32_t> bridgePosts()
    {
        std::vector<int32_t> out;
        RtlSignalMessage m;
        while (msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&m), sizeof m, NO_WAIT) >= RTL_MSG_HEADER_BYTES)
            out.push_back(static_cast<int32_t>(m.signalId));
        return out;
    }
    static int countOf(const std::vector<int32_t>& ids, int32_t id)
    {
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }

    static SDL_PId driver;
    SDL_PId exec = SDL_NULL;
};
SDL_PId DsyExecutorTest::driver = SDL_NULL;

TEST_F(DsyExecutorTest, WithNoTraceDisplayedNoReadGoesOutAndEachPassOnlyEndsItsFrame)
{
    start();
    settingsPass(T1, {0x100000});
    for (int k = 0; k < 3; ++k)
        pass();
    EXPECT_TRUE(noRequest());
    EXPECT_TRUE(drawnSets().empty());
    EXPECT_EQ(callsNamed({"dsyInitialization", "dsyTraceInit", "dsySyncTD", "dsySyncingDone"}),
              (std::vector<std::string>{"dsyInitialization", "dsyTraceInit", "dsySyncTD", "dsySyncingDone"}));
}

TEST_F(DsyExecutorTest, EachLiveGrantIsDrawnOnceReleasedAtOnceAndReadAgainNewerUnderTheTransaction)
{
    start();
    dsySetTraceOn(2, true);   // channel 3
    dsySetTraceOn(4, true);   // math 1
    dsySetTraceOn(0, true);   // channel 1
    settingsPass(T1);
    expectRead(nextRequest(), 100, {1, 3, 5}, TimestampStructType(0, T1));

    for (uint64_t counter : {7u, 9u, 15u}) {
        grant(100, counter, T1, {1, 3, 5});
        pass();
        expectRequest(nextRequest(), sig::ReadDoneList, 100, {1, 3, 5});
        expectRead(nextRequest(), 100, {1, 3, 5}, TimestampStructType(counter, T1));
    }
    // A pass with nothing granted draws nothing and asks nothing.
    pass();
    EXPECT_TRUE(noRequest());
    EXPECT_EQ(drawnSets(), (std::vector<Drawn>{{{1, 3, 5}, 7}, {{1, 3, 5}, 9}, {{1, 3, 5}, 15}}));

    // A new transaction re-reads from its start, cancelling the pending read.
    settings(T2);
    tick();
    expectRequest(nextRequest(), sig::CancelSetRead, 100, {1, 3, 5});
    cancelled(100);
    expectRead(nextRequest(), 100, {1, 3, 5}, TimestampStructType(0, T2));
    EXPECT_EQ(netMgrReports->next().code, sig::updated);
}

TEST_F(DsyExecutorTest, ATraceTurnedOnCancelsThePendingLiveReadAndAGrantCrossingTheCancelIsDropped)
{
    start();
    dsySetTraceOn(4, true);    // math 1
    dsySetTraceOn(8, true);    // reference 1
    dsySetTraceOn(21, true);   // the histogram
    settingsPass(T1);
    expectRead(nextRequest(), 100, {5}, TimestampStructType(0, T1));
    expectRead(nextRequest(), 103, {22}, TimestampStructType(0, T1));
    exectest::sendFromEnv(exec, sig::ReqStaticWfms);
    pass();
    expectRead(nextRequest(), 102, {9}, TimestampStructType(0, T1));

    // Channel 2 on under the same transaction: the list-changed flag re-requests.
    const int32_t frames = dsyFrameEndCount;
    dsySetTraceOn(1, true);
    settings(T1);
    tick();
    expectRequest(nextRequest(), sig::CancelSetRead, 100, {5});
    // While the cancel is under way: the live grant that crossed it, and the static
    // grant of the pending reference read.
    grant(100, 3, T1, {5});
    grant(102, 4, T1, {9});
    cancelled(100);
    expectRead(nextRequest(), 100, {2, 5}, TimestampStructType(0, T1));
    expectRequest(nextRequest(), sig::CancelSetRead, 103, {22});
    cancelled(103);
    expectRead(nextRequest(), 103, {22}, TimestampStructType(0, T1));
    ASSERT_EQ(netMgrReports->next().code, sig::updated);

    // The next pass draws the stored static grant, never the crossed live one.
    ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
    pass();
    expectRequest(nextRequest(), sig::ReadDoneList, 102, {9});
    EXPECT_TRUE(noRequest());
    EXPECT_EQ(drawnSets(), (std::vector<Drawn>{{{9}, 4}}));
}

// The shell's sign that the display touches no hardware: only a pass that ended
// with no set read, held or left to show, and nothing arrived since.
TEST_F(DsyExecutorTest, IdleOnlyAfterAPassWithNoSetReadOrHeldUntilSettingsOrAGrantArrive)
{
    start();
    settingsPass(T1);
    EXPECT_EQ(dsyExecIdle, 0) << "settings arrived after the last pass ended";
    pass();
    EXPECT_EQ(dsyExecIdle, 1) << "nothing displayed";

    dsySetTraceOn(0, true);   // channel 1
    settingsPass(T2);
    expectRead(nextRequest(), 100, {1}, TimestampStructType(0, T2));
    pass();
    EXPECT_EQ(dsyExecIdle, 0) << "a live read pending";

    grant(100, 5, T2, {1});
    pass();
    expectRequest(nextRequest(), sig::ReadDoneList, 100, {1});
    expectRead(nextRequest(), 100, {1}, TimestampStructType(5, T2));
    EXPECT_EQ(drawnSets(), (std::vector<Drawn>{{{1}, 5}}));
    EXPECT_EQ(dsyExecIdle, 0) << "read again after the draw";

    // Channel 1 off: the pending read cancelled, nothing left to ask for.
    const int32_t frames = dsyFrameEndCount;
    dsySetTraceOn(0, false);
    settings(T2 + 0x10);
    tick();
    expectRequest(nextRequest(), sig::CancelSetRead, 100, {1});
    cancelled(100);
    ASSERT_EQ(netMgrReports->next().code, sig::updated);
    ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
    pass();
    EXPECT_TRUE(noRequest());
    EXPECT_EQ(dsyExecIdle, 1);
}

TEST_F(DsyExecutorTest, StaticRequestsReadOncePerTransactionAndAStaticGrantIsDrawnAtOnce)
{
    start();
    dsySetTraceOn(10, true);   // reference 3
    dsySetTraceOn(8, true);    // reference 1
    settingsPass(T1);
    EXPECT_TRUE(noRequest()) << "references are read only on request";

    exectest::sendFromEnv(exec, sig::ReqStaticWfms);
    exectest::sendFromEnv(exec, sig::ReqStaticWfms);
    pass();
    expectRead(nextRequest(), 102, {9, 11}, TimestampStructType(0, T1));
    EXPECT_TRUE(noRequest()) << "a second request under the same transaction sends no read";

    // The grant, then a settings batch behind it: the grant is drawn when it is
    // taken, after the reference plane was cleared and before the batch.
    dsyClearRecords();
    grant(102, 5, T1, {9, 11});
    settings(T1);
    pass();
    ASSERT_EQ(netMgrReports->next().code, sig::updated);
    expectRequest(nextRequest(), sig::ReadDoneList, 102, {9, 11});
    EXPECT_EQ(callsNamed({"dsyPrepRefPlane", "dsyProcessWfmSet", "dsySyncingDone"}),
              (std::vector<std::string>{"dsyPrepRefPlane", "dsyProcessWfmSet", "dsySyncingDone"}));
    EXPECT_EQ(drawnSets(), (std::vector<Drawn>{{{9, 11}, 5}}));

    // Drawn, so not pending: a new transaction's request reads again from its start.
    settingsPass(T2);
    exectest::sendFromEnv(exec, sig::ReqStaticWfms);
    pass();
    expectRead(nextRequest(), 102, {9, 11}, TimestampStructType(0, T2));
}

TEST_F(DsyExecutorTest, EveryTimerTickIsAnsweredWithItsOwnListId)
{
    start();
    struct Case {
        int32_t listId;
        const char* work;   // the display entry the tick runs, if any
    };
    for (const Case& c : {Case{1000, "dsySyncFastTimer"}, Case{2000, "dsySyncSlowTimer"}, Case{7, nullptr}}) {
        const int32_t fastBefore = dsyCallCount("dsySyncFastTimer");
        const int32_t slowBefore = dsyCallCount("dsySyncSlowTimer");
        exectest::sendFromEnv(exec, sig::execTimerTick, {c.listId});
        pass();
        const exectest::Report ack = timerReports->next();
        EXPECT_EQ(ack.code, sig::execTimerAck) << c.listId;
        EXPECT_EQ(ack.value, c.listId);
        const bool fast = c.work != nullptr && std::strcmp(c.work, "dsySyncFastTimer") == 0;
        const bool slow = c.work != nullptr && std::strcmp(c.work, "dsySyncSlowTimer") == 0;
        EXPECT_EQ(dsyCallCount("dsySyncFastTimer"), fastBefore + (fast ? 1 : 0)) << c.listId;
        EXPECT_EQ(dsyCallCount("dsySyncSlowTimer"), slowBefore + (slow ? 1 : 0)) << c.listId;
    }
}

TEST_F(DsyExecutorTest, TheStopLeavesBothListsAndReadAllKillsTheSlotsThenReinitialisesTheDisplay)
{
    start();
    dsyClearRecords();
    exectest::sendFromEnv(exec, sig::die);
    tick();
    const exectest::Report fast = timerReports->next();
    EXPECT_EQ(fast.code, sig::execTimerUnregister);
    EXPECT_EQ(fast.value, sig::EXEC_TIMER_FAST_LIST);
    const exectest::Report slow = timerReports->next();
    EXPECT_EQ(slow.code, sig::execTimerUnregister);
    EXPECT_EQ(slow.value, sig::EXEC_TIMER_SLOW_LIST);
    const Request all = nextRequest();
    EXPECT_EQ(all.id, sig::UnregisterReadAllBuffers);
    EXPECT_EQ(all.slotIds(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(nextRequest().id, sig::KillSlots);

    // A tick while the slots die is not answered, and the stop goes on.
    exectest::sendFromEnv(exec, sig::execTimerTick, {1000});
    EXPECT_TRUE(dsyExecInitialized());
    sendSlotsKilled(exec);
    ASSERT_TRUE(eventually([this] { return !dsyExecInitialized() && blocked(); }));
    EXPECT_EQ(taskNameToId("dsySyncPaletteLoad"), ERROR) << "re-initialised before its 2-tick wait";
    vxsimClockAdvance(1);
    EXPECT_EQ(netMgrReports->next(300).code, -1) << "stopped after one tick of its 2-tick wait";
    vxsimClockAdvance(1);
    EXPECT_EQ(netMgrReports->next().code, sig::stopped);
    EXPECT_NE(taskNameToId("dsySyncPaletteLoad"), ERROR) << "the display was not re-initialised";
    EXPECT_TRUE(eventually([] { return aDsyExecutorSet.liveCount() == 0; }));
    EXPECT_EQ(timerReports->next(300).code, -1) << "the tick queued during the stop was answered";
}

TEST_F(DsyExecutorTest, AModeChangeDuringAPassLetsThePassCycleGoOn)
{
    start();
    dsySetTraceOn(0, true);
    settingsPass(T1);
    expectRead(nextRequest(), 100, {1}, TimestampStructType(0, T1));

    // A batch that cancels the live read keeps the executor waiting for the cancel
    // with the next cycle's signal kept; the mode change arrives behind it, so it
    // is taken once the pass has been prepared.
    dsySetTraceOn(2, true);
    settings(T1);
    tick();
    expectRequest(nextRequest(), sig::CancelSetRead, 100, {1});
    const int32_t frames = dsyFrameEndCount;
    exectest::sendFromEnv(exec, sig::dsy_modeChange);
    cancelled(100);
    expectRead(nextRequest(), 100, {1, 3}, TimestampStructType(0, T1));
    ASSERT_EQ(netMgrReports->next().code, sig::updated);
    EXPECT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }))
        << "the pass cycle stopped";

    // And it goes on drawing.
    grant(100, 2, T1, {1, 3});
    pass();
    expectRequest(nextRequest(), sig::ReadDoneList, 100, {1, 3});
    expectRead(nextRequest(), 100, {1, 3}, TimestampStructType(2, T1));
}

// ---- The fast-raster frame ----

constexpr uint32_t RUN_STATE_RUN = 0x00660004;
constexpr uint32_t RUN_STATE_STOP = 0x00664004;

// The rasters off and the acquisition stopped again whatever the test's outcome.
// What the demultiplexers offer the next raster transfer: every image's first row
// with this word in place of its header (a bad header lets the transfer run on
// without waiting), or a whole set of blank images (the transfer ends).
void offerRasterHeaders(uint16_t header)
{
    const int images = std::max<int>(1, zvhGetNumberOfRasters());
    std::vector<UINT8> bytes;
    for (int k = 0; k < images * 126; ++k) {
        bytes.push_back(static_cast<UINT8>(header >> 8));
        bytes.push_back(static_cast<UINT8>(header));
    }
    paiSimSetAcqData(bytes);
}
void offerBlankRasterSet()
{
    const int images = std::max<int>(1, zvhGetNumberOfRasters());
    paiSimSetAcqData(std::vector<UINT8>(static_cast<size_t>(images) * 200 * 2, 0xFF));
}

struct ZvhRun {
    ZvhRun(bool rasters, uint32_t runState)
    {
        if (rasters)
            zvhHwStartRasters();
        else
            zvhHwKillRasters();
        DsyExecutorTest::setRunStateFor(runState);
    }
    ~ZvhRun()
    {
        zvhHwKillRasters();
        DsyExecutorTest::setRunStateFor(RUN_STATE_STOP);
    }
};

TEST_F(DsyExecutorTest, EveryFastRasterAbortIsAnsweredOnceWithTheReasonOfTheStateItMet)
{
    start();
    dsySetTraceOn(0, true);
    settingsPass(T1);
    expectRead(nextRequest(), 100, {1}, TimestampStructType(0, T1));
    bridgePosts();

    struct Case {
        const char* state;
        int32_t reason;
        // Brings the executor to the state with the abort queued there; returns
        // once the pass after the abort waits in its frame end.
        std::function<void()> drive;
    };
    const Case cases[] = {
        {"WaitForInfo", 3,
         [this] {
             exectest::sendFromEnv(exec, sig::zvhDsyAbort);
             pass();
         }},
        // A live read cancelled holds the next cycle's signal, so the abort sent
        // during the cancel is taken once the pass has been prepared.
        {"WaitForPrepped", 2,
         [this] {
             dsySetTraceOn(2, true);
             settings(T1);
             tick();
             expectRequest(nextRequest(), sig::CancelSetRead, 100, {1});
             const int32_t frames = dsyFrameEndCount;
             exectest::sendFromEnv(exec, sig::zvhDsyAbort);
             cancelled(100);
             expectRead(nextRequest(), 100, {1, 3}, TimestampStructType(0, T1));
             ASSERT_EQ(netMgrReports->next().code, sig::updated);
             ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
         }},
        {"waitingOnAcqZVH", 1,
         [this] {
             ZvhRun run(true, RUN_STATE_RUN);
             const int32_t setups = dsyZvhSetups();
             const int32_t frames = dsyFrameEndCount;
             tick();
             ASSERT_TRUE(eventually([this, setups] { return dsyZvhSetups() == setups + 1 && blocked(); }));
             EXPECT_EQ(dsyFrameEndCount, frames) << "the pass went on without waiting for the acquisition";
             exectest::sendFromEnv(exec, sig::zvhDsyAbort);
             ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
         }},
        {"waitingOnDIMDone", 0,
         [this] {
             ZvhRun run(true, RUN_STATE_RUN);
             const int32_t starts = dsyDIMStarts();
             const int32_t frames = dsyFrameEndCount;
             tick();
             offerRasterHeaders(0x1234);
             exectest::sendFromEnv(exec, sig::dsyReadyForDIMStart);
             ASSERT_TRUE(eventually([this, starts] { return dsyDIMStarts() == starts + 1 && blocked(); }));
             EXPECT_EQ(dsyFrameEndCount, frames) << "the pass went on without waiting for the transfer";
             exectest::sendFromEnv(exec, sig::zvhDsyAbort);
             ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const int32_t aborts = dsyDIMAborts();
        c.drive();
        // One more pass: a second answer would be posted by now.
        pass();
        EXPECT_EQ(countOf(bridgePosts(), sig::zvhDsyAborted), 1);
        EXPECT_EQ(dsyDIMAborts(), aborts + 1);
        EXPECT_EQ(dsyDIMLastAbortReason(), c.reason);
    }
}

TEST_F(DsyExecutorTest, AReadyForTransferQueuedBeforeAnAbortIsDroppedAndStartsNoTransfer)
{
    start();
    // Rasters running but the acquisition stopped: the passes go on without a frame.
    ZvhRun run(true, RUN_STATE_STOP);
    pass();
    bridgePosts();
    const int32_t starts = dsyDIMStarts();
    exectest::sendFromEnv(exec, sig::dsyReadyForDIMStart);
    exectest::sendFromEnv(exec, sig::zvhDsyAbort);
    pass();
    EXPECT_EQ(countOf(bridgePosts(), sig::zvhDsyAborted), 1);
    EXPECT_EQ(dsyDIMLastAbortReason(), 3);

    // The next frame waits for a fresh announcement: the dropped one starts nothing.
    setRunStateFor(RUN_STATE_RUN);
    const int32_t setups = dsyZvhSetups();
    tick();
    ASSERT_TRUE(eventually([this, setups] { return dsyZvhSetups() == setups + 1 && blocked(); }));
    EXPECT_EQ(dsyDIMStarts(), starts);
    const int32_t frames = dsyFrameEndCount;
    const int32_t ends = dsyDIMEnds();
    offerBlankRasterSet();
    exectest::sendFromEnv(exec, sig::dsyReadyForDIMStart);
    EXPECT_TRUE(eventually([starts] { return dsyDIMStarts() == starts + 1; }));

    // The set ends in the display's interrupt (the lock comes back); the signal
    // bridge does not post to this fixture's executor, so its dsyDIMDone is sent
    // here. The end lets the frame finish, answered with inputAvailable.
    ASSERT_TRUE(eventually([ends] { return dsyDIMEnds() == ends + 1; }));
    EXPECT_TRUE(eventually([] { return sem_count(semWfm) == 1; }));
    exectest::sendFromEnv(exec, sig::dsyDIMDone);
    ASSERT_TRUE(eventually([this, frames] { return dsyFrameEndCount > frames && blocked(); }));
    EXPECT_EQ(countOf(bridgePosts(), sig::inputAvailable), 1);
}

TEST_F(DsyExecutorTest, NoFastRasterSetUpWhileTheAcquisitionIsStopped)
{
    start();
    {
        ZvhRun run(true, RUN_STATE_STOP);
        const int32_t setups = dsyZvhSetups();
        for (int k = 0; k < 3; ++k)
            pass();
        EXPECT_EQ(dsyZvhSetups(), setups);

        setRunStateFor(RUN_STATE_RUN);
        tick();
        EXPECT_TRUE(eventually([this, setups] { return dsyZvhSetups() == setups + 1 && blocked(); }));
    }
    // The frame set up waits for the acquisition's half: the acquisition's stop aborts it.
    exectest::sendFromEnv(exec, sig::zvhDsyAbort);
}

}  // namespace
