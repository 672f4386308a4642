// The timebase: start-up up-maps and the clock-reference handler, run/stop
// signals, the hardware-mode and trigger-placement cases, the clock reference
// reports and the record-length debugging aid.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/timebase.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/error_reporter.h"
#include "digitizer/dig_public_cmds.h"
#include "display/dsy_acq_reset.h"
#include "display/dsy_planes.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "hw_db_fixture.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/system_stability.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/sample_intervals.h"
#include "platform/hw_account.h"
#include "sdt.h"
#include "trigger/trigger_facade.h"
#include "zero_skew_trigger.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t DIGsample = 0x000AC004, DIGpkDetect = 0x000A8004, DIGhiRes = 0x000A4004;
constexpr uint32_t DIGenvelope = 0x000A0004, DIGaverage = 0x0009C004, DIGwfmDB = 0x010F0004;
constexpr uint32_t ACQrun = 0x00660004, ACQstop = 0x00664004, ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrunStopAfterNone = 0x00010004;   // any stop-after but single sequence
constexpr uint32_t REFOSClocked = 0x00D20004, REFOSClost = 0x00D24004;
constexpr uint32_t kRecordBurden = 0x0148C050, kTrigSpecSize = 0x01490050, kAvailableAcqLen = 0x01494054;
constexpr uint32_t kRefOscState = 0x0184C0F0, kMainRecLength = 0x009DC0F4;
constexpr int32_t kEot = -1;   // marks an end of transaction in the captured stream

// What goes up the immediate queue, in order; ends of transaction as kEot.
struct UpValue {
    int32_t id;
    int64_t value;
};
// Guards upValues, since the last test has a second thread sending on the same queue.
std::mutex upLock;
std::vector<UpValue> upValues;

// Widens values of 2, 4 and 8 bytes to a signed 64-bit number, so that one vector can hold them. A
// value of another size is still recorded, but as 0. memcpy avoids relying on the alignment of the
// data pointer.
void takeUpValue(MapperUpDataReceiver*, int32_t paramId, int32_t, int32_t size, const void* data)
{
    int64_t v = 0;
    if (size == 2) {
        int16_t w;
        std::memcpy(&w, data, 2);
        v = w;
    } else if (size == 4) {
        int32_t w;
        std::memcpy(&w, data, 4);
        v = w;
    } else if (size == 8) {
        std::memcpy(&v, data, 8);
    }
    std::lock_guard<std::mutex> hold(upLock);
    upValues.push_back({paramId, v});
}

// The marker goes into the same vector as the values, so a test can check where a transaction ends
// as well as what it contains.
void takeEot(MapperUpDataReceiver*)
{
    std::lock_guard<std::mutex> hold(upLock);
    upValues.push_back({kEot, 0});
}

// Takes the captured stream and empties it under one lock, so nothing that arrives in between is
// lost. Calling it without using the result discards what was captured so far.
std::vector<UpValue> upTaken()
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<UpValue> all;
    all.swap(upValues);
    return all;
}

void installUpQueues()
{
    // The senders sit in a global table and serve the whole process, so they are created and
    // registered once, however many tests call this.
    static bool made = false;
    if (!made) {
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
            UpMapperQueues[q] = new MapperUpDataSender();
        // Only the immediate queue is captured. The other two get an end-of-transmission handler
        // that does nothing, so their traffic does not appear in upValues.
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeUpValue);
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission(&takeEot);
        UpMapperQueues[UPQ_FAST]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        UpMapperQueues[UPQ_SLOW]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        made = true;
    }
    // Discards what earlier tests sent, so that counts in the next test start from nothing.
    upTaken();
}

class TimebaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installUpQueues();
        // The hardware set-up runs once per process, while the records below are cleared for each
        // test. TheTimebase itself is shared and not rebuilt, so state such as the queue burden
        // carries over unless a test puts it back.
        static bool registers = false;
        if (!registers) {
            raxInit();   // the digitizer set-up writes the board's registers
            initSysWaiter();   // the interpolator controls are DACs: their loads
            initDaculator(theChains, 1);   // wait for the acquisitions to settle
            registers = true;
        }
        if (trigger == nullptr)
            horiztest::installZeroSkewTrigger();
        acqSetup = AcqSetup{};
        tSetup = TimebaseSetup{};
        TheTimebase.updateAcqType(ACQ_TYPE_RT);
    }
};

// Installed only so that its address can be recognised in the handler slot. Running it fails the
// test.
void failIfCalled(UINT8*) { ADD_FAILURE() << "a replaced handler ran"; }

TEST_F(TimebaseTest, StartupSizesTheTriggerRecordAndUpMapsTheAcquisitionMemoryOnce)
{
    hwAccount.Acq_memActual = 0x800000;
    TheTimebase.startup();
    // 128 / 0.4 would be 320, but the floating-point quotient falls just short and truncates to
    // 319. The expected space is 64 more than that, so rounding instead of truncating would change
    // it.
    EXPECT_EQ(TheTimebase.getTrigRecordSpace(), 383) << "2 x 64 ns / 0.4 ns truncates to 319";
    EXPECT_EQ(TheTimebase.getAvailableMemory(), 0x800000 - 1024);

    const std::vector<UpValue> sent = upTaken();
    ASSERT_EQ(sent.size(), 4u) << "three values and one end of transaction";
    EXPECT_EQ(sent[0].id, static_cast<int32_t>(kTrigSpecSize));
    EXPECT_EQ(sent[0].value, 20);
    EXPECT_EQ(sent[1].id, static_cast<int32_t>(kRecordBurden));
    EXPECT_EQ(sent[1].value, 594);
    EXPECT_EQ(sent[2].id, static_cast<int32_t>(kAvailableAcqLen));
    EXPECT_EQ(sent[2].value, 0x800000 - 1024);
    EXPECT_EQ(sent[3].id, kEot);

    // The clock-reference handler is installed by the first start-up only: one
    // installed over it afterwards stays.
    EXPECT_EQ(installAcqMsgHandler(12, failIfCalled), &pllChanged);
    TheTimebase.startup();
    // Installing returns the handler that was there before, which shows that the second start-up
    // did not put pllChanged back. The null also removes failIfCalled, so it cannot be run by a
    // later test.
    EXPECT_EQ(installAcqMsgHandler(12, nullptr), &failIfCalled);
}

// ---- Run and stop: the signals posted to the acquisition executor.

struct Posted {
    int length;
    RtlSignalMessage m;
};

// Does not wait: with an empty queue msgQReceive returns an error, which is negative, and the
// result is false. That allows the function both to drain the queue and to prove that nothing was
// posted.
bool takePosted(Posted* p)
{
    p->length = msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&p->m), sizeof p->m, NO_WAIT);
    return p->length > 0;
}

TEST_F(TimebaseTest, RunPostsAcqRunAndClearsTheTriggerOffsetsStopPostsAcqPause)
{
    // The queue has to exist and the executor's id has to be known before the first run or stop.
    // The id 77 is then expected as the receiver of the message.
    ASSERT_EQ(creatRtlSignalingMsgQueue(), 0);
    SDL_PId executor = 77;
    initAcqExecPid(&executor);
    Posted p;
    // Empties the queue first, so that the message checked below is the one posted by this test.
    while (takePosted(&p)) {
    }
    // A non-zero value makes the clearing visible. It is written again before the stop, where it
    // must survive.
    for (float& offset : acqStats.trigTimeOffset)
        offset = 3.5f;

    TheTimebase.updateAcqStartStop(ACQrun, ACQsingleSeq);
    ASSERT_TRUE(takePosted(&p));
    EXPECT_EQ(p.m.signalId, static_cast<uint32_t>(sig::acqRun));
    EXPECT_EQ(p.m.receiver, 77u);
    for (float offset : acqStats.trigTimeOffset)
        EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(acqSetup.singleSequence, 1);
    EXPECT_EQ(returnAcquireRunStopState(), 1);

    for (float& offset : acqStats.trigTimeOffset)
        offset = 3.5f;
    TheTimebase.updateAcqStartStop(ACQstop, ACQrunStopAfterNone);
    ASSERT_TRUE(takePosted(&p));
    EXPECT_EQ(p.m.signalId, static_cast<uint32_t>(sig::acqPause));
    EXPECT_EQ(acqStats.trigTimeOffset[0], 3.5f) << "a stop leaves the offsets";
    EXPECT_EQ(acqSetup.singleSequence, 0);
    EXPECT_EQ(returnAcquireRunStopState(), 0);

    TheTimebase.updateAcqStartStop(0x12345, ACQrunStopAfterNone);
    EXPECT_FALSE(takePosted(&p)) << "any other value posts nothing";
}

TEST_F(TimebaseTest, AResetWhileStoppedWaitsForTheRunState)
{
    ASSERT_EQ(creatRtlSignalingMsgQueue(), 0);
    SDL_PId executor = 77;
    initAcqExecPid(&executor);
    TheTimebase.updateAcqStartStop(ACQstop, ACQrunStopAfterNone);
    // Both display counters are global, so they are zeroed to count only what this test causes.
    ldsyResetPendingCount = 0;
    dsyAcqReset_clearedMaskCounts = 0;
    // While stopped, the reset is only announced: it is marked pending and the display counts it,
    // but the accumulation request stays 0 until the run state returns.
    TheTimebase.resetAcqDataAccumulation(1);
    EXPECT_EQ(TheTimebase.getResetPending(), 1);
    EXPECT_EQ(acqSetup.accumResetRequest, 0);
    EXPECT_EQ(ldsyResetPendingCount, 1) << "the display counts the announced reset";
    EXPECT_EQ(dsyAcqReset_clearedMaskCounts, 0) << "not yet done";

    TheTimebase.handlePendingDataReset();
    EXPECT_EQ(acqSetup.accumResetRequest, 0) << "still stopped";

    TheTimebase.updateAcqStartStop(ACQrun, ACQrunStopAfterNone);
    // Set so that the reset can be seen to clear it, along with the pending mark.
    acqSetup.sequenceComplete = 1;
    TheTimebase.handlePendingDataReset();
    EXPECT_EQ(acqSetup.accumResetRequest, 1);
    EXPECT_EQ(acqSetup.sequenceComplete, 0);
    EXPECT_EQ(TheTimebase.getResetPending(), 0);
    EXPECT_EQ(dsyAcqReset_clearedMaskCounts, 1) << "the display was told of the reset";
    EXPECT_EQ(ldsyResetPendingCount, 0);
    Posted p;
    // Removes the run and stop messages posted above, so they do not stay behind in the shared
    // queue.
    while (takePosted(&p)) {
    }
}

// ---- Hardware mode, channel mask and trigger placement, one table.

struct PlacementCase {
    const char* what;
    uint32_t type;
    uint32_t mode;
    // Index into validSampleIntervals. Divided by the interleave and the equivalent-time factor,
    // that interval gives the sample spacing that the positions are counted in.
    int16_t si;
    int16_t ilv;
    int16_t et;
    uint32_t onMask;       // channels on, bit n = channel n + 1
    int32_t N;
    double h;              // horizontal reference, percent
    double tpSamples;      // trigger position time in samples of s
    uint32_t hwMode;
    int16_t bytesPerPoint;
    uint16_t channelMask;
    // This and the excess describe one signed position. With h = 0 and 39 samples of trigger time,
    // the trigger lies at 0 - 39 - 1 = -40, so 0 is programmed and the excess is 40.
    double expectedT;      // trigger point programmed, samples (0 when it fell before the record)
    double excess;         // samples the trigger point lay before the record
};

// Each row drives the same chain from acquisition type to trigger position. For 500 points at 50 %
// the middle is 250: interleaved by 2 subtracts 2 and gives 248, equivalent time 10 subtracts 10
// and gives 240. With 1000 points, decimation 100 and interleave 4, it is 500 - 4 + 3 = 499.
TEST_F(TimebaseTest, ModeChannelMaskAndTriggerPlacementCases)
{
    const double deskew[4] = {0, 0, 0, 0};
    // clang-format off
    const PlacementCase cases[] = {
        {"hi-res interleaved runs sample", ACQ_TYPE_RT, DIGhiRes, 3, 2, 1, 1, 500, 50, 0, DIGsample, 1, 1, 248, 0},
        {"hi-res alone runs hi-res in 2 bytes", ACQ_TYPE_RT, DIGhiRes, 3, 1, 1, 1, 500, 50, 0, DIGhiRes, 2, 1, 249, 0},
        {"hi-res at index 0 runs sample", ACQ_TYPE_RT, DIGhiRes, 0, 1, 1, 1, 500, 50, 0, DIGsample, 1, 1, 249, 0},
        {"hi-res in equivalent time runs sample", ACQ_TYPE_ET, DIGhiRes, 3, 1, 10, 1, 500, 50, 0, DIGsample, 1, 1, 240, 0},
        {"peak detect in equivalent time runs sample", ACQ_TYPE_ET, DIGpkDetect, 3, 1, 10, 1, 500, 50, 0, DIGsample, 1, 1, 240, 0},
        {"envelope runs peak detect", ACQ_TYPE_RT, DIGenvelope, 3, 1, 1, 3, 500, 50, 0, DIGpkDetect, 1, 3, 249, 0},
        {"average runs sample", ACQ_TYPE_RT, DIGaverage, 3, 1, 1, 8, 500, 50, 0, DIGsample, 1, 8, 249, 0},
        {"no channel on is channel 1", ACQ_TYPE_RT, DIGsample, 3, 1, 1, 0, 500, 50, 0, DIGsample, 1, 1, 249, 0},
        {"trigger before the record", ACQ_TYPE_RT, DIGsample, 3, 1, 1, 1, 500, 0, 39, DIGsample, 1, 1, 0, 40},
        {"record length 1 divides by 99", ACQ_TYPE_RT, DIGsample, 3, 1, 1, 1, 1, 99, -10, DIGsample, 1, 1, 10, 0},
        {"decimation 100 alone adds nothing", ACQ_TYPE_RT, DIGsample, 13, 1, 1, 1, 1000, 50, 0, DIGsample, 1, 1, 499, 0},
        {"decimation 100 by 2 adds 1", ACQ_TYPE_RT, DIGsample, 13, 2, 1, 1, 1000, 50, 0, DIGsample, 1, 1, 499, 0},
        {"decimation 100 by 4 adds 3", ACQ_TYPE_RT, DIGsample, 13, 4, 1, 1, 1000, 50, 0, DIGsample, 1, 1, 499, 0},
        {"decimation 100 by 8 adds 7", ACQ_TYPE_RT, DIGsample, 13, 8, 1, 1, 1000, 50, 0, DIGsample, 1, 1, 499, 0},
        {"decimation 80 adds nothing", ACQ_TYPE_RT, DIGsample, 12, 4, 1, 1, 1000, 50, 0, DIGsample, 1, 1, 496, 0},
    };
    // clang-format on
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The type is set first because later steps depend on it: the rows for hi-res alone and
        // hi-res in equivalent time pass the same arguments to updateBytesPerPoint, yet expect 2
        // bytes and 1.
        TheTimebase.updateAcqType(c.type);
        TheTimebase.updateBytesPerPoint(c.mode, c.ilv, c.si);
        TheTimebase.updateSampleInterval(c.mode, c.si, c.ilv, c.et, 1.0f);
        EXPECT_EQ(TheTimebase.getHwMode(), c.hwMode);
        EXPECT_EQ(tSetup.hwAcqMode, c.hwMode);
        // The requested mode is kept here unchanged, while the mode the hardware runs is held
        // separately. An average request, for example, stays DIGaverage although the hardware
        // samples.
        EXPECT_EQ(acqSetup.acqMode, c.mode);
        EXPECT_EQ(TheTimebase.getBytesPerPoint(), c.bytesPerPoint);
        EXPECT_EQ(tSetup.bytesPerPoint, static_cast<uint16_t>(c.bytesPerPoint));
        // The channel mask is checked only without interleaving, so the mask given in the
        // interleaved rows is not compared with anything.
        if (c.ilv == 1) {
            uint32_t on[4];
            for (int ch = 0; ch < 4; ++ch)
                on[ch] = (c.onMask >> ch & 1) != 0 ? ACQ_CHANNEL_ON : ACQ_CHANNEL_OFF;
            TheTimebase.updateInterleaveConnection(c.si, c.ilv, on);
            EXPECT_EQ(TheTimebase.getChannelMask(), c.channelMask);
        }

        const double siVal = validSampleIntervals[c.si];
        const double s = siVal / c.ilv / c.et;
        TheTimebase.updateWaveformUnits("s", 1, 0.0, 0.0, siVal / c.ilv, siVal * c.N / 10);
        // The additional delay cancels the fixed skews, so that the trigger position
        // time alone places the trigger (and the decimation skew, when it applies).
        const double d = 8.59e-08 - phaseCalSkewAdj - ilvSkews[c.ilv == 1 ? 0 : c.ilv == 2 ? 1 : c.ilv == 4 ? 2 : 3];
        // T = h/(100, or 99 for one point) x N - tp/s - round(siVal/s) (+ the decimation skew).
        const double tp = c.tpSamples * s;
        TheTimebase.updateTrigPosition(deskew, tp, c.h, s, c.N, 0, 0, c.ilv, 1, d);

        EXPECT_NEAR(tSetup.preTTime / s, c.expectedT, 1e-6);
        const double T = c.expectedT - c.excess;   // where the trigger lay, before the record when negative
        // The samples still wanted after the trigger, plus a margin that grows with the
        // interleave. In the one-point row the trigger lies at 10, past the end, so 1 - 10 is
        // raised to 0 and P = 0 + 32 + 64 = 96. With the trigger at -40 it is 540 + 96 = 636.
        double P = std::max(c.N - T, 0.0) + 32.0 * c.ilv + 64;
        // Decimated and equivalent-time records need a further 64 ns, converted here to samples.
        if (tSetup.decimation > 1 || c.et > 1)
            P += 6.4e-08 / s;
        // The comparison uses the count that digPostTrig returns for P, not P itself. The excess
        // is then taken off, because the pre-trigger part could not go below 0.
        const double realised = digPostTrig(15, P, s);
        EXPECT_NEAR(tSetup.postTTime / s, realised - c.excess, 1e-6);
        EXPECT_EQ(tSetup.acqRecordPoints, c.N);
        EXPECT_EQ(tSetup.recLength, c.N);
    }
}

// ---- Queue sizes: whole 128-byte blocks per frame, the trigger record's room, at
// least 768 bytes when interleaved, and how many equivalent-time frames one
// real-time frame holds.

TEST_F(TimebaseTest, QueueSizeAndFrameSizeRatioCases)
{
    hwAccount.Acq_memActual = 0x800000;
    TheTimebase.startup();   // trigger-record space 383
    struct Case {
        const char* what;
        int32_t N;
        int16_t et, R, bpp;
        int32_t burden;
        int32_t bytes, ratio;
    };
    // The first row needs 500 + 383 = 883 bytes, so 7 blocks. Equivalent time 10 needs 56 + 256 +
    // 383 = 695, so 6 blocks. With 2 bytes a point the trigger room doubles too: 2 x 5383 = 10766,
    // so 85 blocks. In the last row 506 + 256 + 383 = 1145 gives 1152, and the real-time frame of
    // 50432 bytes holds 43 of them.
    const Case cases[] = {
        {"500 points in 7 blocks", 500, 1, 1, 1, 0, 896, 1},
        {"equivalent time 10 takes every 9th point and 256 more", 500, 10, 1, 1, 0, 768, 1},
        {"interleaved by 2: at least 768", 100, 1, 2, 1, 0, 768, 1},
        {"2 bytes a point", 5000, 1, 1, 2, 0, 10880, 1},
        {"the queue burden shares the interleave", 500, 1, 2, 1, 1000, 1280, 1},
        {"a real-time frame holds 43 equivalent-time frames", 50000, 100, 1, 1, 0, 1152, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The burden is stored in TheTimebase and used by the next sizing, so it must be set
        // before recordQueSize in each row.
        TheTimebase.updateAdditionalQueSize(c.burden);
        EXPECT_EQ(TheTimebase.recordQueSize(c.N, 0, 0, c.et, c.R, c.bpp), c.bytes);
        // The ratio belongs to the most recent sizing, so it is read after recordQueSize.
        EXPECT_EQ(TheTimebase.returnRtEtframeSizeRatio(), c.ratio);
    }
    // Uses the ratio left by the last row: 10 frames x 43 = 430. Another row at the end of the
    // table would change this result.
    TheTimebase.updateAcqQueueSize(1152, 10);
    EXPECT_EQ(TheTimebase.getMaxQueueFrames(), 430);
    EXPECT_EQ(tSetup.sampleQueueLength, 1152);
    // Takes the burden back out, since TheTimebase outlives the test and a later sizing would
    // include it.
    TheTimebase.updateAdditionalQueSize(0);
}

// The first argument is the maximum. With the other two unchanged, 1000 allows the computed 833,
// whereas 100 and 50 cut the result to themselves. The last result is kept for
// returnCalculatedFrameCount.
TEST_F(TimebaseTest, FramesInAPeriodAreAtLeastOneAndAtMostTheMaximum)
{
    EXPECT_EQ(TheTimebase.calcFramesPossibleInTimePeriod(100, 1e-3, 0.01), 1) << "a period shorter than a record";
    EXPECT_EQ(TheTimebase.calcFramesPossibleInTimePeriod(100, 1e-6, 0.01), 100);
    EXPECT_EQ(TheTimebase.calcFramesPossibleInTimePeriod(1000, 1e-6, 0.01), 833);
    EXPECT_EQ(TheTimebase.calcFramesPossibleInTimePeriod(50, 1e-6, 0.01), 50);
    EXPECT_EQ(TheTimebase.returnCalculatedFrameCount(), 50);
}

// ---- The local headers' horizontal fields.

class TimebaseHeaders : public TimebaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because it clears the records that the header updates work
        // from.
        TimebaseTest::SetUp();
        for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
            // The global headers are pointed at this fixture's own objects. TearDown has to put
            // the saved ones back, or the globals would point at destroyed objects. Only the
            // second channel is active.
            saved_[ch] = acqLocalWfmHeader[ch];
            acqLocalWfmHeader[ch] = AcqLocalWfmHeader{0, &headers_[ch]};
            activeChannelList[ch] = ch == 1 ? ACQ_CHANNEL_ON : ACQ_CHANNEL_OFF;
            chanAttributeList[ch] = 0;
        }
    }
    void TearDown() override
    {
        for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
            acqLocalWfmHeader[ch] = saved_[ch];
    }

    // A record of N points, the trigger at 10 % of it, with the given mode.
    void setUp(uint32_t type, uint32_t mode, int32_t N, int32_t density)
    {
        const double deskew[4] = {0, 0, 0, 0};
        TheTimebase.updateAcqType(type);
        TheTimebase.updateSampleInterval(mode, 3, 1, 1, 1.0f);
        // At 2 ns a point, 10 % of 1000 points is 200 ns, which is why the time axis starts at
        // -2e-7.
        TheTimebase.updateWaveformUnits("s", density, -2e-7, 1e-7, 2e-9, 2e-7);
        TheTimebase.updateTrigPosition(deskew, 0.0, 10, 2e-9, N, 0, 0, 1, 1, 0.0);
    }

    // The channels' local headers are single vector sets, as the acquisition makes them.
    WfmFacade headers_[ACQ_CHANNELS]{{WFMDATA_VECTOR, 1}, {WFMDATA_VECTOR, 1}, {WFMDATA_VECTOR, 1}, {WFMDATA_VECTOR, 1}};
    AcqLocalWfmHeader saved_[ACQ_CHANNELS]{};
};

TEST_F(TimebaseHeaders, SampleRecordsGetTheirTimeAxisAndViewAndOnlyActiveChannelsAreMarked)
{
    setUp(ACQ_TYPE_RT, DIGsample, 1000, 2);
    // The set-up only marks the headers as due. Their axis and view are written by
    // updateAcqWfmHeader, which also clears the mark.
    ASSERT_EQ(TheTimebase.getHeaderUpdatePending(), 1);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(TheTimebase.getHeaderUpdatePending(), 0);
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        SCOPED_TRACE(ch);
        const WfmFacade& w = headers_[ch];
        // The headers of inactive channels are filled in and flagged as changed too; the attribute
        // is the only thing here that tells the active one apart.
        EXPECT_EQ(chanAttributeList[ch], ch == 1 ? 1 : 0);
        EXPECT_EQ(acqLocalWfmHeader[ch].headerChangeFlag, 1);
        EXPECT_EQ(w.getSweepMode(), SWEEP_SAMPLE);
        EXPECT_EQ(w.getExplicitDimensionStorageType(0, 0), EXPLICIT_SAMPLE);
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionScale(0, 0), 2e-9);
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionOffset(0, 0), -2e-7);
        // The extent is the time of the last point, so 1000 points span 999 intervals: -200 ns +
        // 1998 ns = 1.798 us.
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionMaxExtent(0, 0), -2e-7 + 999 * 2e-9);
        char units[MAX_UNITS_LENGTH];
        w.getImplicitDimensionUnits(units, 0, 0);
        EXPECT_STREQ(units, "s");
        EXPECT_EQ(w.getRecordLength(), 1000u);
        EXPECT_DOUBLE_EQ(w.getHorizontalReference(0, 0), 10.0);
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionUserViewScale(0, 0), 2e-7);
        EXPECT_EQ(w.getImplicitDimensionUserViewPointDensity(0, 0), 2u);
        EXPECT_EQ(w.getTargetAccumulationCnt(), 1u);
    }
}

TEST_F(TimebaseHeaders, WaveformDatabaseHeadersAndTheWayBack)
{
    // Set before the set-up, because it becomes the target accumulation count of the database
    // headers. Sample records have a count of 1.
    acqSetup.wfmDBcount = 7;
    // 1000 / 2 = 500 points to a column: above 499, one.
    setUp(ACQ_TYPE_RT, DIGwfmDB, 1000, 2);
    // The data type changes during the set-up itself, before the pending header update runs.
    EXPECT_EQ(headers_[0].getWaveformDataType(0), WFMDATA_ZIZIR);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(headers_[0].getExplicitDimensionStorageType(0, 0), EXPLICIT_COLUMN_ORDER);
    EXPECT_EQ(headers_[0].getTargetAccumulationCnt(), 7u);
    // One column covers the two points of the density, so its width is 2 x 2 ns = 4 ns.
    EXPECT_DOUBLE_EQ(headers_[0].getImplicitDimensionScale(0, 0), 2 * 2e-9);
    EXPECT_EQ(headers_[0].getImplicitDimensionUserViewPointDensity(0, 0), 1u);
    // 1000 / 4 = 250 points to a column.
    setUp(ACQ_TYPE_RT, DIGwfmDB, 1000, 4);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(headers_[0].getImplicitDimensionUserViewPointDensity(0, 0), 250u);

    // Leaving the database in real time restores the vector headers.
    headers_[2].setNValueINT16(0, 0, 0);
    setUp(ACQ_TYPE_RT, DIGenvelope, 1000, 4);
    EXPECT_EQ(headers_[2].getWaveformDataType(0), WFMDATA_VECTOR);
    // The null value was set to 0 just before, so reading -32768 proves that it was restored. It
    // stays distinct from the under-range code -32767 and the over-range code 32767.
    EXPECT_EQ(headers_[2].getNValueINT16(0, 0), -32768);
    EXPECT_EQ(headers_[2].getOverRangeINT16(0, 0), 32767);
    EXPECT_EQ(headers_[2].getUnderRangeINT16(0, 0), -32767);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(headers_[2].getExplicitDimensionStorageType(0, 0), EXPLICIT_MIN_MAX);

    // Leaving it in the fast raster does not.
    setUp(ACQ_TYPE_RT, DIGwfmDB, 1000, 4);
    setUp(ACQ_TYPE_ZVH, DIGsample, 1000, 4);
    EXPECT_EQ(headers_[2].getWaveformDataType(0), WFMDATA_ZIZIR);
}

TEST_F(TimebaseHeaders, SweepModesByAcquisitionType)
{
    setUp(ACQ_TYPE_ET, DIGsample, 500, 1);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(headers_[0].getSweepMode(), SWEEP_ET);
    // The same header objects are used again, so the roll set-up has to replace the
    // equivalent-time mode left from above.
    setUp(ACQ_TYPE_ROLL, DIGsample, 500, 1);
    TheTimebase.updateAcqWfmHeader();
    EXPECT_EQ(headers_[0].getSweepMode(), SWEEP_ROLL);
    EXPECT_DOUBLE_EQ(wfmGetTToffset(&headers_[0], 0, 0), 1.0);
}

// ---- Clock reference.

std::vector<uint32_t> reportedErrors;
// Keeps only the error id. The vector is global and is not cleared by the fixture, so the test
// empties it between its two reports.
void takeError(void*, uint32_t errorId, int32_t, int32_t, int32_t) { reportedErrors.push_back(errorId); }

TEST_F(TimebaseTest, ClockReferenceReportsSetTheStateAndALossIsError37)
{
    hwtest::startDatabase(4 << 20);
    ASSERT_NE(ErrorReporterPtr, nullptr);
    // Errors reach takeError only when distributeErrors is called for the same receiver number, 9.
    // That is why both halves of the test distribute before they look at the vector.
    ASSERT_EQ(ErrorReporterPtr->registerAsExternalReceiver(9, takeError, nullptr), 0);
    // Discards anything sent during the set-up, so the size checks count only what pllChanged
    // sends.
    upTaken();

    UINT8 lost[2] = {0, 0};
    // The first byte carries the status, which is also copied to debugExtRef. 0 reports a loss and
    // raises an error; 3 reports a lock and raises none. Either way one value and one end of
    // transaction go up.
    pllChanged(lost);
    std::vector<UpValue> sent = upTaken();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, static_cast<int32_t>(kRefOscState));
    EXPECT_EQ(sent[0].value, static_cast<int32_t>(REFOSClost));
    EXPECT_EQ(sent[1].id, kEot);
    EXPECT_EQ(debugExtRef, 0);
    ErrorReporterPtr->distributeErrors(9);
    EXPECT_EQ(reportedErrors, std::vector<uint32_t>{37});

    reportedErrors.clear();
    UINT8 locked[2] = {3, 0};
    pllChanged(locked);
    sent = upTaken();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value, static_cast<int32_t>(REFOSClocked));
    EXPECT_EQ(debugExtRef, 3);
    ErrorReporterPtr->distributeErrors(9);
    EXPECT_TRUE(reportedErrors.empty());
}

// ---- The record-length debugging aid holds the queue's lock: its value never
// lands inside another producer's transaction.

TEST_F(TimebaseTest, DownMapRecordLengthWaitsForTheQueueAndSendsOneTransaction)
{
    // Taken before the thread starts, so the other producer finds the queue already locked
    // whenever it gets there.
    upQueueLock(UPQ_IMMEDIATE);
    std::atomic<bool> started{false};
    std::thread other([&] {
        // Shows only that the thread is running, not that it has reached the lock. The pause
        // further down gives it time to get there.
        started.store(true);
        downMapRecordLength(2500);
    });
    while (!started.load())
        std::this_thread::yield();
    // The other producer gets every chance to send while this transaction is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(kAvailableAcqLen, 1);
    // The transaction has to end before the lock is released, or the other producer's value could
    // land between this value and its end.
    UpMapperQueues[UPQ_IMMEDIATE]->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
    // The second transaction is complete only after the join. Reading the stream earlier could
    // miss part of it.
    other.join();

    const std::vector<UpValue> sent = upTaken();
    ASSERT_EQ(sent.size(), 4u);
    // If downMapRecordLength did not wait for the lock, its pair could go out during the pause and
    // kMainRecLength would come first here.
    EXPECT_EQ(sent[0].id, static_cast<int32_t>(kAvailableAcqLen));
    EXPECT_EQ(sent[1].id, kEot);
    EXPECT_EQ(sent[2].id, static_cast<int32_t>(kMainRecLength));
    EXPECT_EQ(sent[2].value, 2500);
    EXPECT_EQ(sent[3].id, kEot);
}

}  // namespace
