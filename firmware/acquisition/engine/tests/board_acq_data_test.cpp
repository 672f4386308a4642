// What the simulated board writes into the frames the engine acquires, read back by
// the firmware's own readers: each channel's injected samples from the record's
// trigger-aligned start (across the 6000-word pieces and across the wrap of a frame's
// circular memory), the frames' time-stamp counters, seeded random trigger phases,
// auto-triggered cycles and frames that wait for the board's auto timer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "timebase_engine_step.h"
#include "board_engine_env.h"
#include "demux_acq_sim.h"
#include "digitizer/dig_queue.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "taskLib.h"
#include "acqboard.h"
#include "serial_ports.h"
#include "trigger_sim.h"

namespace {

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override { boardtest::setUpBoardEngine(78, true); }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

using boardtest::asDelivered;
using boardtest::cycleEnded;
using boardtest::eventually;

struct Transfer {
    std::vector<int16_t> samples;
    std::vector<int32_t> pieces;
};

// Frame f's record of channel k as a mover reads it: start from the trigger position,
// queue registers from the frame, one byte per sample.
Transfer readRecord(int32_t f, int k, int32_t points, int32_t mode)
{
    AcqTrigPosRecord r{};
    acqEngTrigHwRead(f, &r);
    double fraction = 0;
    const int32_t start = relativeStartSampleFind(&r, f, &fraction, 1, 0.0);
    digQueueStartStopRegisters(15, r.frameStart, r.frameStop);
    raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 0, nullptr);
    const int32_t map[4] = {1 << k, 0, 0, 0};
    Transfer t;
    acqWfmDmaSetup(mode, 0, 0, start, points, map);
    if (mode == ACQDMA_DIRECT) {
        t.samples.resize(static_cast<size_t>(points));
        t.pieces.push_back(acqWfmDmaGet(t.samples.data()));
    } else {
        for (int32_t got = 0; got < points;) {
            uint16_t* piece = nullptr;
            const int32_t n = acqWfmDmaGet(&piece);
            if (n <= 0 || piece == nullptr)
                break;
            t.pieces.push_back(n);
            t.samples.insert(t.samples.end(), piece, piece + n);
            got += n;
        }
    }
    acqWfmDmaStop();
    raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 1, nullptr);
    return t;
}

uint64_t counterOf(const AcqTrigPosRecord& r)
{
    return static_cast<uint64_t>(r.timeStamp[2]) << 32 | static_cast<uint64_t>(r.timeStamp[1]) << 16 | r.timeStamp[0];
}

class BoardAcqData : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = tSetup;
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(true, 200);
        // The board's timing (demux_acq_sim.h).
        tSetup.siVal = 1e-9f;
        tSetup.btlStep = tSetup.siVal;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * tSetup.siVal;
        tSetup.postTTime = 0;
        tSetup.bytesPerPoint = 1;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.tiSelect = 0;
        tSetup.frameDemuxCount = 0;
        for (TiCalEntry& e : cc_acqTICons[0]) {
            e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
            e.zeroOffset = 0;
            e.gain = 32767;
        }
        assignTIcalScaling(0, 0);
        pseudo_acq_dma = 0;
    }
    void TearDown() override
    {
        demuxAcqSimReset();
        tSetup = saved_;
    }

    // One segmented cycle of `frames` frames of `queueBytes` on that engine.
    static bool acquire(int engine, int32_t frames, int32_t queueBytes)
    {
        use_acq_engine = engine;
        tSetup.sampleQueueLength = queueBytes;
        acqtest::timebaseEngineStep(true, frames);
        startAcqEngine();
        return cycleEnded();
    }

private:
    TimebaseSetup saved_{};
};

}  // namespace

TEST_F(BoardAcqData, EachFramesRecordIsItsChannelsPatternFromTheTriggerAlignedStart)
{
    struct Case {
        const char* what;
        int engine;
        int32_t queueBytes, points, pre, post;
        std::vector<int32_t> triggers;   // trigger sample of each frame
        int32_t mode;
        std::vector<int32_t> pieces;
    } cases[] = {
        {"per-frame engine, direct", 1, 768, 500, 100, -1, {300, 150, 120}, ACQDMA_DIRECT, {500}},
        {"one-splat engine, 6000-word pieces", 2, 16000, 15000, 2000, -1, {2000, 2500}, ACQDMA_DOUBLE_BUFFERED,
         {6000, 6000, 3000}},
        {"start before the frame wraps to its end", 2, 768, 500, 100, 420, {20, 60, 99}, ACQDMA_DOUBLE_BUFFERED,
         {500}},
        {"wrap across the pieces", 1, 16000, 12000, 3000, 8999, {1000}, ACQDMA_DOUBLE_BUFFERED, {6000, 6000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t frames = boardtest::armPatternedFrames(c.triggers, c.post);
        tSetup.preTTime = (c.pre + 0.25) * tSetup.siVal;
        ASSERT_TRUE(acquire(c.engine, frames, c.queueBytes));
        for (int32_t f = 0; f < frames; ++f) {
            for (int k : {0, 3}) {
                SCOPED_TRACE(testing::Message() << "frame " << f << " channel " << k);
                const Transfer t = readRecord(f, k, c.points, c.mode);
                EXPECT_EQ(c.pieces, t.pieces);
                ASSERT_EQ(static_cast<size_t>(c.points), t.samples.size());
                int mismatches = 0;
                for (int32_t i = 0; i < c.points && mismatches < 5; ++i) {
                    const int64_t v = boardtest::patternValue(k, f, i, c.pre);
                    if (t.samples[static_cast<size_t>(i)] != asDelivered(v)) {
                        ++mismatches;
                        ADD_FAILURE() << "sample " << i << ": " << t.samples[static_cast<size_t>(i)]
                                      << ", expected " << asDelivered(v);
                    }
                }
            }
        }
    }
}

// Counters the back door set come back as the record's counter value (word 2 the most
// significant); frames left to the board's clock count up at 64 ns.
TEST_F(BoardAcqData, TheRecordsCarryEachFramesTimeStampCounter)
{
    const int64_t set[] = {0x123456789ABCll, 0xFFFFFFFFFFFFll, 5};
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine);
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(true, 200);
        for (int f = 0; f < 3; ++f)
            demuxAcqSimSetFrameTimeStamp(f, set[f]);
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(acquire(engine, 5, 768));
        const auto elapsed = std::chrono::steady_clock::now() - before;
        AcqTrigPosRecord r[5]{};
        for (int f = 0; f < 5; ++f)
            acqEngTrigHwRead(f, &r[f]);
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(static_cast<uint64_t>(set[f]), counterOf(r[f])) << f;
        // Frames 3 and 4 on the clock: in order, apart by at most the cycle's time.
        EXPECT_GT(counterOf(r[4]), counterOf(r[3]));
        EXPECT_LE(counterOf(r[4]) - counterOf(r[3]),
                  static_cast<uint64_t>(std::chrono::nanoseconds(elapsed).count()) / 64 + 1);
    }
}

// Random phases: spread over the sample, the same for the same seed, another seed
// other phases; a frame with its own trigger point keeps it.
TEST_F(BoardAcqData, RandomTriggerPhasesAreSeededAndSpread)
{
    constexpr int kFrames = 40;
    auto phases = [&](uint32_t seed) {
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(true, 200);
        demuxAcqSimSetRandomPhases(true, seed);
        demuxAcqSimSetTriggerPoint(7, 384, 0.25);
        std::vector<double> got;
        if (!acquire(2, kFrames, 768))
            return got;
        for (int f = 0; f < kFrames; ++f) {
            AcqTrigPosRecord r{};
            acqEngTrigHwRead(f, &r);
            double fraction = -1;
            const int32_t address = relativeTrigPos(&r, &fraction, 0.0);
            got.push_back(address - static_cast<int32_t>(r.frameStart * 32) + fraction);
        }
        return got;
    };
    const std::vector<double> first = phases(7);
    ASSERT_EQ(static_cast<size_t>(kFrames), first.size());
    int tenths[10] = {};
    for (int f = 0; f < kFrames; ++f) {
        const double point = first[static_cast<size_t>(f)];
        if (f == 7) {
            EXPECT_NEAR(384.25, point, 1.0 / DEMUX_ACQ_SIM_TI_FULL_SCALE + 1e-9);
            continue;
        }
        EXPECT_GE(point, 383.0) << f;   // the frame's middle sample, 384, or just below
        EXPECT_LT(point, 385.0) << f;
        ++tenths[static_cast<int>(std::floor((point - std::floor(point)) * 10))];
    }
    int used = 0;
    for (int n : tenths)
        used += n > 0;
    EXPECT_GE(used, 7) << "phases spread over the sample";
    EXPECT_EQ(first, phases(7));
    const std::vector<double> other = phases(8);
    ASSERT_EQ(first.size(), other.size());
    int same = 0;
    for (size_t f = 0; f < first.size(); ++f)
        same += std::fabs(first[f] - other[f]) < 1e-9;
    EXPECT_LT(same, 5);
}

// An auto-triggered cycle latches the auto trigger for every frame, so the engine
// reports it at the cycle's end; after it is switched off the frames trigger normally.
TEST_F(BoardAcqData, AutoTriggeredCyclesShowAsAutoTriggered)
{
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine);
        for (bool on : {true, false}) {
            demuxAcqSimSetAutoTriggeredCycles(on);
            ASSERT_TRUE(acquire(engine, 3, 768));
            EXPECT_EQ(on ? 1 : 0, readAutoTrigFlag()) << on;
            EXPECT_EQ(on ? 1 : 0, readCurAutoTrig()) << on;
        }
    }
}

namespace {

void gtlStore(uint32_t word, uint32_t value) { acqboardBusStore(ACQBOARD_GTL_BASE + 4 * word, __builtin_bswap32(value)); }
uint32_t gtlLoad(uint32_t word) { return __builtin_bswap32(acqboardBusLoad(ACQBOARD_GTL_BASE + 4 * word)); }

// Every comparator's output off, loaded through the shift-register port as the
// trigger system loads them, and the main event on channel 1's edges (BTL MSRC EVNT1,
// no special source, not delayed): the board's trigger model then finds no edge.
void comparatorsOff()
{
    gtlStore(8, (gtlLoad(8) & ~7u) | 4);
    gtlStore(3, gtlLoad(3) & ~(0xFu << 2));
    gtlStore(12, gtlLoad(12) & ~(1u << 5));
    for (int pair = 0; pair < 2; ++pair) {
        for (unsigned byte : {0x30u | (pair ? 6u : 0u), 0x30u | (pair ? 6u : 0u)})
            for (int b = 7; b >= 0; --b)
                acqboardBusStore(ACQBOARD_GTL_BASE + 4 * 200, ((byte >> b) & 1) ? 0x80000000u : 0u);
        const uint32_t latch = gtlLoad(ACQBOARD_STROBE_WORD);
        gtlStore(ACQBOARD_STROBE_WORD, latch & ~1u);
        gtlStore(ACQBOARD_STROBE_WORD, latch | 1u);
    }
}

// The short (0xA0) or long (0xA5) auto timer in milliseconds: 40 bits of 32 ns.
void autoTimer(uint32_t firstWord, int milliseconds)
{
    const uint64_t units = static_cast<uint64_t>(milliseconds) * 1000000 / 32;
    for (uint32_t i = 0; i < 5; ++i)
        gtlStore(firstWord + i, static_cast<uint32_t>(units >> (8 * i)) & 0xFF);
}

}  // namespace

// With no edge the board's frames complete on its auto timer, auto-triggered. The
// per-frame engine takes the long time-out for a cycle that starts with the trigger
// triggered and the short one of 3 ticks for a cycle that starts free running: an auto
// timer of 600 ms fits in 200 ticks but not in 3, so the free-running cycle ends after
// its first frame.
TEST_F(BoardAcqData, FramesWithoutTriggerCompleteOnTheAutoTimer)
{
    struct ModelIdleAfter {
        ~ModelIdleAfter() { triggerSimReset(); }
    } idleAfter;
    comparatorsOff();
    ASSERT_EQ(triggerSimActive(), 1);
    autoTimer(0xA0, 600);
    autoTimer(0xA5, 10);
    auto cycle = [] {
        use_acq_engine = 1;
        tSetup.sampleQueueLength = 768;
        acqtest::timebaseEngineStep(true, 3);
        acqEngSetTimeout(ACQ_ENG_ON, 200, 3);
        startAcqEngine();
        return cycleEnded();
    };
    ASSERT_EQ(readCurAutoTrig(), 0);
    ASSERT_TRUE(cycle());
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 3);
    EXPECT_EQ(readAutoTrigFlag(), 1);
    EXPECT_EQ(readCurAutoTrig(), 1);

    ASSERT_TRUE(cycle());
    EXPECT_EQ(acqEngGetAcquiredFrameCount(0), 1);
    EXPECT_EQ(readAutoTrigFlag(), 1);
}
