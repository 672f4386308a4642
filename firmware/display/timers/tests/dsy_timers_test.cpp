// Acquisition resets told to the display (done and announced, from several tasks at
// once), the acquisition-mode sync, the fast timer's work-list switches and the
// preview watchdog's delay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "display/driver/dsy_sems.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_planes.h"
#include "display/dsy_sync.h"
#include "display/dsy_timers.h"
#include "display/dsy_trace_pipeline.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_trevanish_readout.h"
#include "display/dsy_work_list.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_trig_level_record.h"
#include "mapper/up_data_sender.h"
#include "tickLib.h"

namespace {

// Exercises the display's reaction to acquisition events by setting its global records, calling
// one entry point and comparing the globals afterwards. The reset tests point DsyGlobalModesRTLPtr
// at a record of their own and call the resets straight from the test's threads. The sync and
// fast-timer tests need the driver board, run their call inside a task through inTask, and read
// what was sent up from fastSent, which a capturing sender in the fast queue fills. All of them
// share process-wide state, so the set-ups put the globals a test depends on to known values
// first.
constexpr uint32_t kAcqRt = 0x006C0004;
constexpr uint32_t kAcqTrevanish = 0x006B4004;
constexpr uint32_t kWfmCh1 = 0x00448004;
constexpr uint32_t kWfmRef2 = 0x004A4004;
constexpr int32_t kSelTSfracSec = 0x0150C060;
constexpr int32_t kRefTSfracSec = 0x01504060;

// value holds the payload of an 8-byte message and stays 0 for any other size, so check paramId
// before reading a 0 as a real value.
struct Sent {
    int32_t paramId;
    double value;
};
// Held around every access to fastSent, in the capture callback as well as in the test bodies,
// because the messages are recorded while a task other than the test's own may be running.
std::mutex sentLock;
std::vector<Sent> fastSent;

// True means two things: the body finished in its task, and the count of semBlit was seen at 1
// within ten seconds after it. A caller can therefore look at the globals without the blit
// semaphore still being taken.
bool inTask(std::function<void()> body)
{
    if (!fwtest::runInTask(std::move(body), 20000))
        return false;
    return dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000));
}

class DsyResetTest : public ::testing::Test {
protected:
    // The table-driven tests below call this again for each row, so it has to leave the same
    // starting state however often it runs within one test.
    void SetUp() override
    {
        kept = DsyGlobalModesRTLPtr;
        std::memset(&mapperModes, 0, sizeof mapperModes);
        DsyGlobalModesRTLPtr = &mapperModes;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        // Announcements are counted from here, which is why the tests can expect exactly 1, 2, 3
        // after the first three.
        ldsyResetPendingCount = 0;
        dsyAcqReset_clearedMaskCounts = 0;
        theDsyWfmStateCache.zeroAccum = 0;
    }
    void TearDown() override { DsyGlobalModesRTLPtr = kept; }

    DsyGlobalModesRecord mapperModes{};
    DsyGlobalModesRecord* kept = nullptr;
};

TEST_F(DsyResetTest, AResetClearsThePersistenceOnlyWhenPersistenceIsOn)
{
    for (uint32_t persistence : {dsyenum::OFF, dsyenum::INFINITE_PERSISTENCE, dsyenum::VARIABLE_PERSISTENCE}) {
        SetUp();
        mapperModes.persistence = persistence;
        // Starts above 0 so that the 0 expected below can come only from the reset, which drops
        // pending announcements whether persistence is on or off.
        ldsyResetPendingCount = 2;
        dsyAcqReset(0);
        const bool on = persistence != dsyenum::OFF;
        EXPECT_EQ(dsyAcqResetOccurred, on ? dsyZVHPersistClears : 0) << std::hex << persistence;
        EXPECT_EQ(dsySkidIsOver, on ? 0 : 1) << "persistence off leaves the skid alone";
        EXPECT_EQ(ldsyResetPendingCount, 0);
        EXPECT_EQ(dsyAcqReset_clearedMaskCounts, 1) << "no mask counter: nothing to clear";
    }
}

TEST_F(DsyResetTest, AnnouncedResetsStartTheSkidFromTheSecondWithoutAccumulationOrTheThird)
{
    const struct {
        const char* what;
        uint32_t persistence;
        uint8_t zeroAccum;
        std::vector<int32_t> stateAfterEach;   // dsyAcqResetOccurred after each announcement
    } cases[] = {
        {"no accumulation", dsyenum::INFINITE_PERSISTENCE, 1, {0, 4, 4}},
        {"accumulating", dsyenum::INFINITE_PERSISTENCE, 0, {0, 0, 4}},
        {"persistence off", dsyenum::OFF, 1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        mapperModes.persistence = c.persistence;
        theDsyWfmStateCache.zeroAccum = c.zeroAccum;
        for (size_t k = 0; k < c.stateAfterEach.size(); ++k) {
            // The state and the skid go back to idle before each announcement, but the pending
            // count does not. Each expected value thus shows what that one announcement did at
            // count k + 1: without accumulation the row {0, 4, 4} means nothing at 1, and a
            // started skid at 2 and again at 3.
            dsyAcqResetOccurred = 0;
            dsySkidIsOver = 1;
            dsyAcqResetPending();
            EXPECT_EQ(ldsyResetPendingCount, static_cast<int32_t>(k + 1)) << c.what;
            EXPECT_EQ(dsyAcqResetOccurred, c.stateAfterEach[k]) << c.what << ", announcement " << k + 1;
            EXPECT_EQ(dsySkidIsOver, c.stateAfterEach[k] != 0 ? 0 : 1) << c.what << ", announcement " << k + 1;
        }
    }
}

// Several acquisition tasks announce resets at once: none is lost, and a reset
// done meanwhile never leaves the skid half started.
TEST_F(DsyResetTest, ResetsFromSeveralTasksAtOnceLoseNoCountAndLeaveWholeStates)
{
    // With persistence off an announcement starts no skid, so this half of the test measures the
    // count alone: 4 tasks x 20000 announcements must give 80000, and one unprotected increment
    // lost between two tasks would show as less.
    mapperModes.persistence = dsyenum::OFF;
    constexpr int kTasks = 4;
    constexpr int kEach = 20000;
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t)
        tasks.emplace_back([] {
            for (int k = 0; k < kEach; ++k)
                dsyAcqResetPending();
        });
    // The count is read after all joins, so no increment is still on its way and the read itself
    // needs no lock.
    for (std::thread& t : tasks)
        t.join();
    EXPECT_EQ(ldsyResetPendingCount, kTasks * kEach);

    // Persistence on: the display task, taking the state under the lock, sees the
    // skid started (state 4 with skid 0) or not at all, never one without the other.
    mapperModes.persistence = dsyenum::INFINITE_PERSISTENCE;
    dsyAcqResetOccurred = 0;
    dsySkidIsOver = 1;
    // dsyAcqReset is called without the lock, since taking it is part of what is tested. The
    // return to idle writes two variables and has to hold the lock over both, or the test itself
    // would produce the half states it looks for.
    std::thread resetter([] {
        for (int k = 0; k < kEach; ++k) {
            dsyAcqReset(0);
            dsyResetStateLock();
            dsyAcqResetOccurred = 0;
            dsySkidIsOver = 1;
            dsyResetStateUnlock();
        }
    });
    int halves = 0;
    for (int k = 0; k < kEach; ++k) {
        dsyResetStateLock();
        // Counts a state where one half is set without the other, for example 4 with the skid
        // still at 1. Both variables are read under one lock; reading them separately could catch
        // the resetter in between and report a false half.
        if ((dsyAcqResetOccurred == 4) != (dsySkidIsOver == 0))
            ++halves;
        dsyResetStateUnlock();
    }
    resetter.join();
    EXPECT_EQ(halves, 0);
}

// ---- The acquisition-mode sync and the timers, in the display executor's task.

MapperUpDataSender* fastCapture()
{
    auto* s = new MapperUpDataSender();
    s->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
        double v = 0;
        // Copies only when the size matches a double, so a shorter payload is not read past its
        // end.
        if (size == 8)
            std::memcpy(&v, data, sizeof v);
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.push_back({id, v});
    });
    s->registerEndOfTransmission([](MapperUpDataReceiver*) {});
    return s;
}

class DsyAcqModeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed start leaves the function here, before the fast queue's sender is replaced.
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        UpMapperQueues[UPQ_FAST] = fastCapture();
    }
    void SetUp() override
    {
        std::memset(dsyExecAM(), 0, sizeof(DsyAcqModeRecord));
        // The executor's copy and the received record start with the same type, so a test that
        // leaves acqType alone sees no type change and none of the side effects of one.
        dsyExecAM()->acqType = kAcqRt;
        std::memset(&ExecTD, 0, sizeof ExecTD);
        std::memset(&received, 0, sizeof received);
        received.acqType = kAcqRt;
        dsySendModeChangeAtSyncingDone = 0;
        dsyAcqResetOccurred = 0;
        dsySkidIsOver = 1;
        DsyAddToWorkList = WorkListAdditionFlags{};
        dsyTrevanishReadOutValue[0] = dsyTrevanishReadOutValue[1] = 0.0;
        dsyClearRecords();
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.clear();
    }
    // A failed assertion leaves just this helper, not the test that called it, so the expectations
    // after the call still run and may fail as a consequence.
    void syncAM() { ASSERT_TRUE(inTask([this] { dsySyncAcqMode(DSY_ACQ_MODE_ITEM, &received); })); }
    // Returns a copy made under the lock, which the test can then index freely while further
    // messages arrive.
    static std::vector<Sent> sentUp()
    {
        std::lock_guard<std::mutex> hold(sentLock);
        return fastSent;
    }

    DsyAcqModeRecord received{};
};

TEST_F(DsyAcqModeTest, ANewAcquisitionTypeAsksForTheModeChangeAndClearsThePersistence)
{
    received.acqType = kAcqTrevanish;
    syncAM();
    EXPECT_EQ(dsyExecAM()->acqType, kAcqTrevanish);
    EXPECT_EQ(dsySendModeChangeAtSyncingDone & 1, 1);
    EXPECT_EQ(dsyAcqResetOccurred, dsyZVHPersistClears);
    EXPECT_EQ(dsySkidIsOver, 0);
    EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP1], 1u) << "segmented: both read-outs are due";
    EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_TIME_STAMP2], 1u);

    // The same type again is no change.
    dsySendModeChangeAtSyncingDone = 0;
    dsyAcqResetOccurred = 0;
    syncAM();
    EXPECT_EQ(dsySendModeChangeAtSyncingDone, 0);
    EXPECT_EQ(dsyAcqResetOccurred, 0);
}

TEST_F(DsyAcqModeTest, TheChangeMaskSelectsTheFieldsTakenAndIsAccumulatedInTheCopy)
{
    dsyExecAM()->acqType = kAcqTrevanish;
    received.acqType = kAcqTrevanish;
    received.selWfm = kWfmCh1;
    received.refWfm = kWfmRef2;
    received.numFramesLive = 12;
    received.numFramesRef = 7;   // its bit is not set: not taken
    received.changeMask = DSY_ACQ_CHG_SEL_WFM | DSY_ACQ_CHG_NUM_FRAMES_LIVE;
    // Going by the steps below, slot 0 belongs to channel 1, slot 8 to reference 1 and slot 9 to
    // reference 2. Both waveforms used first are active, so the NaN sent comes from the new
    // selection and not from an inactive trace.
    ExecTD.activation[0] = 1;
    ExecTD.activation[9] = 1;
    syncAM();
    const DsyAcqModeRecord* am = dsyExecAM();
    EXPECT_EQ(am->selWfm, kWfmCh1);
    EXPECT_EQ(am->refWfm, 0u);
    EXPECT_EQ(am->numFramesLive, 12);
    EXPECT_EQ(am->numFramesRef, 0);
    EXPECT_EQ(am->changeMask, DSY_ACQ_CHG_SEL_WFM | DSY_ACQ_CHG_NUM_FRAMES_LIVE);
    // The sync clears the mask in the received record, so each later step has to set it again
    // before calling syncAM.
    EXPECT_EQ(received.changeMask, 0u);
    std::vector<Sent> up = sentUp();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].paramId, kSelTSfracSec);
    // NaN compares unequal to everything, itself included, so an equality check could not test for
    // it.
    EXPECT_TRUE(std::isnan(up[0].value)) << "a new selected waveform has no read-out yet";
    EXPECT_EQ(dsyTrevanishReadOutSyncNecessary, 0) << "no reference read-out waveform yet";

    // The reference read-out, then the trace states: the inactive selected
    // waveform loses its read-out too.
    received.changeMask = DSY_ACQ_CHG_REF_WFM;
    syncAM();
    EXPECT_EQ(am->refWfm, kWfmRef2);
    EXPECT_EQ(am->changeMask, DSY_ACQ_CHG_SEL_WFM | DSY_ACQ_CHG_NUM_FRAMES_LIVE | DSY_ACQ_CHG_REF_WFM);
    EXPECT_EQ(dsyTrevanishReadOutSyncNecessary, 0) << "a channel and a reference are not of one kind";
    ExecTD.activation[0] = 0;
    received.changeMask = DSY_ACQ_CHG_TRACE_STATE;
    {
        std::lock_guard<std::mutex> hold(sentLock);
        fastSent.clear();
    }
    syncAM();
    up = sentUp();
    ASSERT_EQ(up.size(), 1u) << "reference 2 is still active";
    EXPECT_EQ(up[0].paramId, kSelTSfracSec);

    // Both read-outs of references, both active: they are sent together.
    ExecTD.activation[8] = 1;
    received.selWfm = 0x004A0004;   // WFMref1
    received.changeMask = DSY_ACQ_CHG_SEL_WFM;
    syncAM();
    EXPECT_EQ(dsyTrevanishReadOutSyncNecessary, 1);
    up = sentUp();
    // The list was last cleared before the trace-state sync, so the two entries are that sync's
    // message followed by the one for the new selection, at index 1.
    ASSERT_EQ(up.size(), 2u);
    EXPECT_NE(up[1].paramId, kRefTSfracSec) << "only the selected read-out changed";
}

TEST_F(DsyAcqModeTest, TheFastTimerArmsTheTriggerSwitches)
{
    auto* tl = static_cast<DsyTrigLevelRecord*>(dsyWorkingRecord(DSY_TRIG_LEVEL_ITEM));
    const struct {
        uint32_t trigT, barStyle;
        bool refOn;
        uint32_t switch4, switch5;
        int32_t staticRedraw;
    } cases[] = {
        {dsyenum::OFF, dsyenum::OFF, true, 0, 0, 0},
        {dsyenum::ON, dsyenum::OFF, false, 1, 0, 0},
        {dsyenum::ON, dsyenum::OFF, true, 1, 0, 1},
        {dsyenum::OFF, 0x002E0004, true, 0, 1, 0},   // TRIGbarLong
    };
    for (const auto& c : cases) {
        // Flags and redraw count start from 0 in each case; otherwise a switch armed by the case
        // before could satisfy this one.
        DsyAddToWorkList = WorkListAdditionFlags{};
        dsyStaticWfmsReqd = 0;
        dsyExecGM()->trigTState = c.trigT;
        tl->trigBarStyle = c.barStyle;
        // The static redraw is expected just in the row where this trace and the trigger T are
        // both on; the first and last rows show that the trace alone does not cause it.
        ExecTD.traceOn[10] = c.refOn ? 1 : 0;
        ASSERT_TRUE(inTask([] { dsySyncFastTimer(); }));
        EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_TRIG_T], c.switch4);
        EXPECT_EQ(DsyAddToWorkList.flag[DSY_WL_SW_TRIG_LEVEL], c.switch5);
        EXPECT_EQ(dsyStaticWfmsReqd, c.staticRedraw);
    }
}

TEST(DsyPreviewWatchdog, RunsFortyFiveMillisecondsOfTicksPlusOne)
{
    const int rate = sysClkRateGet();
    dsyCreatePreviewWatchdog();
    dsyPreviewStartTimer();
    const int32_t delay = dsyPreviewLastDelay();
    dsyPreviewCancelTimer();
    // At 60 ticks a second 60 x 45 / 1000 = 2.7 is cut to 2 and gives 3 ticks; at 1000 it is 45 +
    // 1 = 46. The added tick makes up for the cut, so the delay is not shorter than 45 ms worth of
    // ticks.
    EXPECT_EQ(delay, static_cast<int32_t>(std::floor(rate * 45 / 1000.0 + 1e-9)) + 1) << rate << " ticks a second";
    // Called directly after the cancel, so the routine's result is checked without waiting for the
    // watchdog to expire.
    EXPECT_EQ(dsyPreviewTimeout(), 0);
}

}  // namespace
