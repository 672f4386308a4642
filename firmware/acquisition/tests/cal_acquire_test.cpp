// Calibration acquisitions on the simulated board: one blocking acquisition (forced
// or not, with its time limit), a channel's record read from acquisition memory into
// the calling task's storage, the per-A/D means, the peak-to-peak extremes of a
// record without its pre- and post-charge, the channel/A-D maps and the averaging
// requests of several tasks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/cal_acquire.h"
#include "acquisition/ti_limits.h"
#include "demux_acq_sim.h"
#include "demux_cal_sim.h"
#include "demux_dsp_sim.h"
#include "digitizer/track_hold.h"
#include "pai_sim.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "run_in_task.h"
#include "mapper/rtl_mapper_helper.h"
#include "trigger/core/tests/kept_trigger.h"
#include "trigger/trigger_facade.h"
#include "trigger_sim.h"
#include "vertical/thread_server.h"
#include "vertical/vert_cal_task.h"
#include "waveform/wfm_facade.h"

using fwtest::LogCapture;
using fwtest::runInTask;
using fwtest::runInTaskState;

namespace {

constexpr uint32_t kFrameStart = 1024;   // bytes
constexpr uint32_t kFrameBytes = 4096;
const float kSi = std::ldexp(1.0f, -30);
constexpr uint32_t kFrameStop = kFrameStart + kFrameBytes - 1;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        raxInit();
        initSysWaiter();   // the converters' offsets are DACs of the chain
        initDaculator(theChains, 1);
        paiSimInstall();
        paiSimReset();
        paiInit();
        acqWfmDmaInit();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

// The demultiplexer (0-3) whose memory a channel's first digitizer reads in a mode.
int demuxOf(int32_t connection, int32_t channel)
{
    int32_t map[4];
    genDigMapping(connection, channel, map);
    int d = 0;
    while (d < 4 && map[0] != (1 << d))
        ++d;
    return d;
}

class CalAcquireBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedT_ = tSetup;
        savedEngine_ = use_acq_engine;
        for (int c = 0; c < ACQ_CHANNELS; ++c)
            savedHeader_[c] = acqLocalWfmHeader[c];
        tSetup = TimebaseSetup{};
        tSetup.siVal = kSi;
        tSetup.btlStep = kSi;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * static_cast<double>(kSi);
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.fInterpRatio = 1;
        tSetup.bytesPerPoint = 1;
        tSetup.ilvRatio = 1;
        for (auto& set : cc_acqTICons) {
            for (TiCalEntry& e : set) {
                e = TiCalEntry{};
                e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
                e.gain = 32767;
            }
        }
        assignTIcalScaling(0, 0);
        trigger = &facade_;
        tSetup.acqRecordPoints = 1000;
        tSetup.trigDemuxIndex[0] = 1;
        tSetup.trigDemuxId[0] = 1;
        use_acq_engine = 0;
        pseudo_acq_dma = 1;
        for (int c = 0; c < ACQ_CHANNELS; ++c)
            acqLocalWfmHeader[c].header = &header_;
        demuxDspSimReset();
        demuxAcqSimReset();
        triggerSimReset();
        demuxAcqSimSetAutoFrames(false);
        const int32_t first = kFrameStart / 32, last = (kFrameStop - 31) / 32;
        raxWrite(demuxRegister(DEMUX_AGSTARTMSB), 0, 0, first >> 16, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTARTLSB), 0, 0, first & 0xFFFF, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPMSB), 0, 0, last >> 16, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last & 0xFFFF, nullptr);
    }
    void TearDown() override
    {
        acqInit(1);
        demuxAcqSimSetAutoFrames(true);
        tSetup = savedT_;
        use_acq_engine = savedEngine_;
        trigger = nullptr;
        for (int c = 0; c < ACQ_CHANNELS; ++c)
            acqLocalWfmHeader[c] = savedHeader_[c];
    }
    // Fills the whole frame of demultiplexer `demux` (0-3) with one word.
    static void fillDemux(int demux, uint16_t value)
    {
        for (uint32_t b = 0; b < 2 * (kFrameStop + 64); b += 2)
            demuxAcqSimPoke(demux, b, value);
    }

    WfmFacade header_{WFMDATA_ZIZIR, 1};
    TriggerFacade& facade_ = trigtest::newFacade();   // graphs live until the end

private:
    TimebaseSetup savedT_{};
    int32_t savedEngine_ = 0;
    AcqLocalWfmHeader savedHeader_[ACQ_CHANNELS]{};
};

TEST_F(CalAcquireBoard, AnAcquisitionEndsDoneOrAtItsTimeLimit)
{
    // A forced acquisition completes on the board's force and restores the normal source.
    const int64_t forcedBefore = triggerSimForcedTriggers();
    EXPECT_EQ(0, calAcquire(1, 1000));
    EXPECT_GT(triggerSimForcedTriggers(), forcedBefore);
    EXPECT_EQ(0, raxRead(btlRegister(BTL_MISC3), 0, 0)) << "NORM again";

    // Nothing triggers: the time limit ends it.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, calAcquire(0, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));

    // Frames that trigger by themselves.
    demuxAcqSimSetAutoFrames(true, 1000);
    EXPECT_EQ(0, calAcqTrigger());
    EXPECT_EQ(0, calAcqForceTrigger());
}

TEST_F(CalAcquireBoard, AForcedAcquisitionTriesOnceMoreAfterATimeOut)
{
    struct Case {
        int refusedArmings;
        int32_t result;
        int timedOutMs;   // the attempts that waited out their second
    } cases[] = {{1, 0, 1000}, {2, -1, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedArmings);
        demuxCalSimRefuseForces(c.refusedArmings);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(c.result, calAcqForceTrigger());
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(c.timedOutMs));
        demuxCalSimRefuseForces(0);
        acqInit(1);
    }
}

// A board that never completes must not hold a calibration for ever: the retries are
// bounded, each failure is reported, and the calibration task records the error.
TEST_F(CalAcquireBoard, MeanAcquisitionsAreRetriedABoundedNumberOfTimes)
{
    struct Case {
        int refusedArmings;
        int32_t result;
        int failures;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {100, -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedArmings);
        demuxCalSimRefuseForces(c.refusedArmings);
        int failures = 0;
        EXPECT_EQ(c.result, calAcqMeanValuesRetried(3, [](void* n) { ++*static_cast<int*>(n); }, &failures));
        EXPECT_EQ(c.failures, failures);
        demuxCalSimRefuseForces(0);
        acqInit(1);
    }

    class Probe : public VertSingleThread {
    public:
        Probe() : VertSingleThread("tProbeCalTest", 0) {}
        void run() override {}
    };
    const int32_t savedTries = vertCalAcquireTries;
    vertCalAcquireTries = 2;
    demuxCalSimRefuseForces(100);
    LogCapture log;
    float m = 0.0f;
    uint32_t failed = 0;
    ASSERT_TRUE(runInTask([&] {
        auto* task = new Probe;
        m = task->measureDivs();
        failed = task->channelFailures();
        delete task;
    }, 10000));
    demuxCalSimRefuseForces(0);
    acqInit(1);
    vertCalAcquireTries = savedTries;
    EXPECT_TRUE(std::isnan(m));
    EXPECT_EQ(1u, failed);
    EXPECT_EQ(2, log.count("Acquire failure ..In thread Idle."));
    EXPECT_EQ(1, log.count("Acquire failure after 2 tries"));
}

// Calibration threads that all want a measurement are served by one calibration
// acquisition: as many forced triggers as one mean acquisition takes, and each thread
// reads its own converters' mean of it.
TEST_F(CalAcquireBoard, OneAcquisitionServesEveryMeasuringThread)
{
    const int64_t t0 = triggerSimForcedTriggers();
    ASSERT_EQ(0, calAcqMeanValues());
    const int64_t perAcquisition = triggerSimForcedTriggers() - t0;
    ASSERT_GT(perAcquisition, 0);

    static float measured[4];
    class Measuring : public VertMultiThread {
    public:
        explicit Measuring(uint32_t index) : VertMultiThread("tCalMeas%ld", index, calGetAtoDforChan(index)) {}
        void calibrate() override { measured[index()] = measureDivs(); }
    };
    class Server : public ThreadServer {
    public:
        Server() : ThreadServer("tCalServer", 0) {}
        void run() override {}
    };
    const int64_t t1 = triggerSimForcedTriggers();
    uint32_t failures = 0xFF;
    ASSERT_TRUE(runInTask([&] {
        Server server;
        failures = server.doCalProcedureOnThreads([](uint32_t i) -> VertMultiThread* { return new Measuring(i); }, 4);
    }, 10000));
    EXPECT_EQ(0u, failures);
    EXPECT_EQ(perAcquisition, triggerSimForcedTriggers() - t1);
    for (int32_t ch = 0; ch < 4; ++ch)
        EXPECT_EQ(static_cast<float>(calGetMeanFromAtoD(calGetAtoDforChan(ch))), measured[ch]) << ch;
}

TEST_F(CalAcquireBoard, ARecordStaysTheCallersAfterAnotherTaskTransfers)
{
    const int32_t k = 0;   // four channels, one digitizer each
    ASSERT_NE(demuxOf(k, 0), demuxOf(k, 1));
    ASSERT_EQ(0, calAcquire(1, 1000));
    fillDemux(demuxOf(k, 0), 0x1111);
    fillDemux(demuxOf(k, 1), 0x2222);
    bool ok = runInTask([&] {
        const int16_t* mine = calGetWfmFromChan(0, k, 1, 1, nullptr);
        ASSERT_NE(nullptr, mine);
        EXPECT_NE(reinterpret_cast<const void*>(mine), acqDmafPtr[0]);
        EXPECT_NE(reinterpret_cast<const void*>(mine), acqDmafPtr[1]);
        // Another task transfers channel 1 through the shared transfer buffers.
        ASSERT_TRUE(runInTask([&] {
            const int16_t* other = calGetWfmFromChan(1, k, 1, 1, nullptr);
            ASSERT_NE(nullptr, other);
            EXPECT_EQ(0x2222, other[0]);
        }));
        int wrong = 0;
        for (int32_t n = 0; n < tSetup.acqRecordPoints; ++n)
            wrong += mine[n] != 0x1111;
        EXPECT_EQ(0, wrong);
    });
    EXPECT_TRUE(ok);
}

// A demultiplexer whose data port never reports data abandons the transfer (a
// board fault): the record, the means and the peak-to-peak fail, the task goes on,
// and the transfer lock and the programmed-read switch are given back.
TEST_F(CalAcquireBoard, AnAbandonedTransferFailsTheStepNotTheTask)
{
    const int32_t k = 0;   // four channels, one digitizer each
    for (int demux = 0; demux < 4; ++demux)
        fillDemux(demux, 0x1111);
    ASSERT_EQ(0, calAcquire(1, 1000));
    pseudo_acq_dma = 0;
    demuxAcqSimSetDmaEmptyStuck(true);
    LogCapture log;
    bool ok = runInTask([&] {
        std::vector<int16_t> buffer(static_cast<size_t>(tSetup.acqRecordPoints));
        EXPECT_EQ(nullptr, calGetWfmFromChan(0, k, 1, 1, buffer.data()));   // into the caller's buffer
        EXPECT_EQ(nullptr, calGetWfmFromChan(1, k, 1, 1, nullptr));         // through the transfer buffers
        float mn = 0, mx = 0;
        EXPECT_EQ(CAL_PKPK_NO_ACQ, acqPeakToPeak(0, &mn, &mx));
        EXPECT_EQ(-1, calAcqMeanValues());
    });
    demuxAcqSimSetDmaEmptyStuck(false);
    ASSERT_TRUE(ok) << "the task stopped";
    EXPECT_EQ(0, pseudo_acq_dma);
    EXPECT_EQ(4, log.count("of 1000 points transferred"));
    EXPECT_EQ(1, log.count("acqPeakToPeak():Acq Failure"));
    EXPECT_EQ(1, log.count("calAcqMeanValues():Wfm Read Failure"));
    EXPECT_EQ(0, log.count("Assertion failed"));

    ok = runInTask([&] {
        const int16_t* record = calGetWfmFromChan(0, k, 1, 1, nullptr);
        ASSERT_NE(nullptr, record) << "the transfer lock was kept";
        EXPECT_EQ(0x1111, record[0]);
        EXPECT_EQ(0x1111, record[tSetup.acqRecordPoints - 1]);
    });
    EXPECT_TRUE(ok);
}

// A record longer than the transfer buffer (the record length changed under an
// autoset's acquisitions) cannot come through it: the record and the peak-to-peak
// fail, the task goes on, and the caller's own buffer still takes the record.
TEST_F(CalAcquireBoard, ARecordLongerThanTheTransferBufferFailsTheStepNotTheTask)
{
    tSetup.acqRecordPoints = CAL_TRANSFER_POINTS + 1;
    const int32_t last = (kFrameStart + 16384 - 32) / 32;   // the frame holds the record
    raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last & 0xFFFF, nullptr);
    ASSERT_EQ(0, calAcquire(1, 1000));
    for (int d = 0; d < 4; ++d)
        for (uint32_t b = 0; b < 2 * 40000; b += 2)
            demuxAcqSimPoke(d, b, 0x2222);
    LogCapture log;
    bool ok = runInTask([] {
        EXPECT_EQ(nullptr, calGetWfmFromChan(0, 0, 1, 1, nullptr));
        float mn = 0, mx = 0;
        EXPECT_EQ(CAL_PKPK_NO_ACQ, acqPeakToPeak(0, &mn, &mx));
        std::vector<int16_t> buffer(static_cast<size_t>(tSetup.acqRecordPoints));
        const int16_t* record = calGetWfmFromChan(0, 0, 1, 1, buffer.data());
        ASSERT_EQ(buffer.data(), record);
        EXPECT_EQ(0x2222, record[tSetup.acqRecordPoints - 1]);
    });
    ASSERT_TRUE(ok) << "the task stopped";
    EXPECT_EQ(2, log.count("6001 points do not fit the transfer buffer"));
    EXPECT_EQ(1, log.count("acqPeakToPeak():Acq Failure"));
    EXPECT_EQ(0, log.count("Assertion failed"));
}

TEST_F(CalAcquireBoard, MeansFollowEachChannelsLevelAlsoBeyondTheTransferBuffer)
{
    for (int32_t points : {1000, 6001}) {
        SCOPED_TRACE(points);
        tSetup.acqRecordPoints = points;
        if (points > 2000) {
            // The frame must hold the record.
            const int32_t last = (kFrameStart + 16384 - 32) / 32;
            raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last & 0xFFFF, nullptr);
        }
        ASSERT_EQ(0, calAcquire(1, 1000));
        const int16_t level[4] = {640, -1280, 3200, 0};
        for (int d = 0; d < 4; ++d)
            for (uint32_t b = 0; b < 2 * 40000; b += 2)
                demuxAcqSimPoke(d, b, static_cast<uint16_t>(level[d]));
        meanDivsReset();
        bool done = runInTask([&] { EXPECT_EQ(0, calReadMeanValues(0)); });
        ASSERT_TRUE(done);
        // Pass 0 puts each digitizer's mean on its first converter.
        EXPECT_DOUBLE_EQ(0.1, meanDivs[2]);    // id 1
        EXPECT_DOUBLE_EQ(-0.2, meanDivs[0]);   // id 2
        EXPECT_DOUBLE_EQ(0.5, meanDivs[6]);    // id 4
        EXPECT_DOUBLE_EQ(0.0, meanDivs[4]);    // id 8
        EXPECT_DOUBLE_EQ((0.1 - 0.2) / 2, calGetMeanFromAtoD(0x05));
        EXPECT_DOUBLE_EQ(0.0, calGetMeanFromAtoD(0));
    }
}

TEST_F(CalAcquireBoard, ConverterMeansFollowTheirDigOffsetAndTheInputLevel)
{
    // A steady converter code per channel, on both sides of the middle code 128.
    const int level[4] = {20, 100, 160, 230};
    for (int ch = 0; ch < 4; ++ch)
        demuxAcqSimSetStep(ch, level[ch], level[ch]);
    // Each converter's DAC and back-door offsets in 8-bit codes; the two converters of
    // a digitizer differ, so a pass that read the wrong one shows.
    const int32_t dac[CAL_ATOD_COUNT] = {0x800, 0xA00, 0x600, 0x800, 0x900, 0x800, 0x800, 0x700};
    const int backDoor[CAL_ATOD_COUNT] = {0, 0, 0, 5, 0, -3, 0, 0};
    for (int e = 0; e < CAL_ATOD_COUNT; ++e) {
        raxWrite(dacRegister(DAC_DigOffset), 0, e, dac[e], nullptr);
        demuxCalSimSetAtoDOffset(e, backDoor[e]);
    }
    const int32_t configBefore = raxRead(demuxRegister(DEMUX_INPUTCONFIG), 2, 0);
    // One 8-bit sample a word, as the timebase sets the demultiplexers for such records.
    raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 0, nullptr);
    struct Board {
        int demux;
        int first, second;   // its converters
    } boards[] = {{0, 2, 3}, {1, 0, 1}, {2, 6, 7}, {3, 4, 5}};
    bool done = runInTask([] { EXPECT_EQ(0, calAcqMeanValues()); });
    ASSERT_TRUE(done);
    for (const Board& b : boards) {
        SCOPED_TRACE(b.demux);
        const int ch = demuxAcqSimChannelOf(b.demux);
        for (int atod : {b.first, b.second}) {
            const int codes = (dac[atod] - 0x800) / 64 + backDoor[atod];
            ASSERT_DOUBLE_EQ(codes, demuxCalSimAtoDOffset(atod)) << "the board did not take the converter's offset";
            // The signed level (code - 128) in the high byte, 6400 of the record's
            // codes a division.
            EXPECT_DOUBLE_EQ((level[ch] + codes - 128) * 256 / 6400.0, meanDivs[atod]) << atod;
        }
    }
    EXPECT_EQ(configBefore, raxRead(demuxRegister(DEMUX_INPUTCONFIG), 2, 0));
    for (int e = 0; e < CAL_ATOD_COUNT; ++e)
        raxWrite(dacRegister(DAC_DigOffset), 0, e, 0x800, nullptr);
    raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 1, nullptr);
    demuxAcqSimClearPatterns();
}

TEST_F(CalAcquireBoard, ChannelsAndConvertersMapBothWays)
{
    // A channel fed by the digitizer with id 2 alone.
    int32_t found = -1, chan = -1;
    for (int32_t k = 0; k < 25 && found < 0; ++k) {
        for (int32_t c = 0; c < 4; ++c) {
            int32_t map[4];
            genDigMapping(k, c, map);
            if (map[0] == 2 && map[1] == 0) {
                found = k;
                chan = c;
                break;
            }
        }
    }
    ASSERT_GE(found, 0);
    const int32_t saved = returnConnectionMode();
    setTrackHoldPhase(found);
    EXPECT_EQ(0x03, calGetAtoDforChan(chan));
    EXPECT_EQ(chan, calGetChanforAtoD(0x02));
    {
        LogCapture log;
        EXPECT_EQ(1, runInTaskState([] { calGetChanforAtoD(0x100); }));
        EXPECT_EQ(1, log.count("calGetChanforAtoD(AtoDmask=256) NOT LEGAL"));
    }
    setTrackHoldPhase(saved);
}

TEST_F(CalAcquireBoard, ExtremesSkipThePreAndPostChargeAndFlagClipping)
{
    // Samples 4 to 11 are examined: 4 pre-charge, 4 post-charge around them.
    header_.setCurveDataOffsetInBytes(9);   // rounded down to sample 4
    header_.setPostChargeStartOffsetInBytes(24);
    header_.setExplicitDimensionScale(0.5, 0, 0);
    header_.setExplicitDimensionOffset(1.0, 0, 0);
    struct Case {
        int16_t lo, hi;
        int32_t flags;
    } cases[] = {{-32767, 32766, 3}, {-32766, 32765, 0}, {-32768, 10, 1}, {-10, 32767, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<int16_t> s(16, 0);
        s[0] = s[15] = -32768;   // outside: never seen
        s[3] = s[12] = 32767;
        s[5] = c.lo;
        s[11] = c.hi;
        float mn = 0, mx = 0;
        EXPECT_EQ(c.flags, acqComputePkPk(0, s.data(), &mn, &mx));
        EXPECT_FLOAT_EQ(static_cast<float>(c.lo * 0.5 + 1.0), mn);
        EXPECT_FLOAT_EQ(static_cast<float>(c.hi * 0.5 + 1.0), mx);
    }
    // Falling steadily: hi at the first examined sample, lo at the last.
    std::vector<int16_t> falling(16);
    for (int n = 0; n < 16; ++n)
        falling[n] = static_cast<int16_t>(1000 - 10 * n);
    float mn = 0, mx = 0;
    EXPECT_EQ(0, acqComputePkPk(0, falling.data(), &mn, &mx));
    EXPECT_FLOAT_EQ((1000 - 110) * 0.5f + 1.0f, mn);
    EXPECT_FLOAT_EQ((1000 - 40) * 0.5f + 1.0f, mx);
}

// The header can describe a longer record than the one just transferred (settings
// changing beside an autoset): the extremes stop at the transferred samples, and a
// curve wholly past them is no acquisition rather than a read past the record.
TEST_F(CalAcquireBoard, PeakToPeakReadsNoFurtherThanTheTransferredRecord)
{
    for (int demux = 0; demux < 4; ++demux)
        fillDemux(demux, 0x1111);
    header_.setExplicitDimensionScale(1.0, 0, 0);
    header_.setExplicitDimensionOffset(0.0, 0, 0);
    header_.setCurveDataOffsetInBytes(0);
    header_.setPostChargeStartOffsetInBytes(2 * 1200);   // 1000 points transferred
    bool ok = runInTask([] {
        float mn = 0, mx = 0;
        EXPECT_EQ(0, acqPeakToPeak(0, &mn, &mx));
        EXPECT_FLOAT_EQ(0x1111, mn) << "samples past the record were read";
        EXPECT_FLOAT_EQ(0x1111, mx);
    });
    EXPECT_TRUE(ok);

    header_.setCurveDataOffsetInBytes(2 * 1100);
    LogCapture log;
    ok = runInTask([] {
        float mn = 0, mx = 0;
        EXPECT_EQ(CAL_PKPK_NO_ACQ, acqPeakToPeak(0, &mn, &mx));
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(1, log.count("the header's curve lies outside the record"));
}

// A kernel task that runs the calls given to it, one at a time, so that one task
// can register and later withdraw.
class Worker {
public:
    Worker()
    {
        body_ = [this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock<std::mutex> hold(m_);
                    cv_.wait(hold, [this] { return job_ != nullptr || quit_; });
                    if (quit_)
                        return;
                    job = job_;
                }
                job();
                std::lock_guard<std::mutex> hold(m_);
                job_ = nullptr;
                cv_.notify_all();
            }
        };
        tid_ = fwtest::spawnFunction("tCalWorker", &body_);
    }
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> hold(m_);
            quit_ = true;
            cv_.notify_all();
        }
        vxsimTaskWait(tid_, 5000);
    }
    void run(std::function<void()> job)
    {
        std::unique_lock<std::mutex> hold(m_);
        job_ = std::move(job);
        cv_.notify_all();
        cv_.wait(hold, [this] { return job_ == nullptr; });
    }

private:
    std::function<void()> body_;
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool quit_ = false;
    TASK_ID tid_{};
};

TEST(CalAverages, TheLargestRequestOfTheRegisteredTasksCounts)
{
    Worker a, b;
    a.run([] { calAcqSetAverages(4); });
    b.run([] { calAcqSetAverages(16); });
    EXPECT_EQ(16, maxAvgCalAcquire);
    ASSERT_NE(nullptr, calAvgRequesters);
    EXPECT_EQ(2, calAvgRequesters->count);
    b.run([] { calAcqClrAverages(); });
    EXPECT_EQ(4, maxAvgCalAcquire);
    a.run([] { calAcqSetAverages(2); });   // a task's new request replaces its old one
    EXPECT_EQ(2, maxAvgCalAcquire);
    a.run([] { calAcqClrAverages(); });
    EXPECT_EQ(1, maxAvgCalAcquire);
    EXPECT_EQ(nullptr, calAvgRequesters);
    calAcqClrAverages();   // without a record: nothing
    EXPECT_EQ(nullptr, calAvgRequesters);
}

TEST(CalAverages, ManyTasksRegisterAtOnceWithoutLosingOne)
{
    constexpr int kTasks = 8;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < kTasks; ++i)
        workers.push_back(std::make_unique<Worker>());
    std::vector<std::thread> drivers;
    for (int i = 0; i < kTasks; ++i)
        drivers.emplace_back([&, i] { workers[i]->run([i] { calAcqSetAverages(i + 1); }); });
    for (auto& t : drivers)
        t.join();
    ASSERT_NE(nullptr, calAvgRequesters);
    EXPECT_EQ(kTasks, calAvgRequesters->count);
    EXPECT_EQ(kTasks, maxAvgCalAcquire);
    // A ninth task stops with an assertion.
    EXPECT_EQ(1, runInTaskState([] { calAcqSetAverages(3); }));
    for (auto& w : workers)
        w->run([] { calAcqClrAverages(); });
    EXPECT_EQ(nullptr, calAvgRequesters);
    EXPECT_EQ(1, maxAvgCalAcquire);
}

TEST(CalAverages, ANonPositiveRequestStopsTheTask)
{
    EXPECT_EQ(1, runInTaskState([] { calAcqSetAverages(0); }));
    EXPECT_EQ(nullptr, calAvgRequesters);
}

}  // namespace
