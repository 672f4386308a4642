// The trigger aborter on the simulated board: a frame is acquired, its samples are
// poked into the demultiplexer's acquisition memory, and the aborter reads them back
// by programmed reads from where its window lies after the trigger. Which samples of
// a window are examined, the strict levels in both scale sources, hi-res scaling,
// the first-sample time, a start that wraps into the frame, windows outside the
// record, and auto-triggered frames.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/acq_trig_aborter.h"
#include "acquisition/frame_checks.h"
#include "acquisition/timebase.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "mapper/rtl_mapper_helper.h"
#include "trigger/core/tests/kept_trigger.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_system.h"
#include "waveform/wfm_facade.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

// The first-sample time as the user units bring it to the timebase.
void setFirstSampleTime(double seconds) { TheTimebase.updateWaveformUnits("s", 1, seconds, 0.0, 1e-9, 1e-8); }

constexpr uint32_t WFMch1 = 0x00448004u;
constexpr uint32_t kOtherMode = 0;   // any mode but the waveform database
constexpr uint32_t DIGwfmDB = 0x010F0004u;
constexpr double CODE_VOLTS = 1.5625e-4;
constexpr uint32_t kFrameStart = 1024;   // bytes
constexpr uint32_t kFrameBytes = 4096;
constexpr uint32_t kFrameStop = kFrameStart + kFrameBytes - 1;
// Thresholds of +-3200.5 codes at 1 V/div: the levels are +-3200.
constexpr float kUpper = static_cast<float>(3200.5 * CODE_VOLTS);
constexpr int16_t kLevel = 3200;
constexpr int16_t kBad = 20000;
const float kSi = std::ldexp(1.0f, -30);   // exact in single and double precision

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        raxInit();
        paiSimInstall();
        paiSimReset();
        paiInit();
        acqWfmDmaInit();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

// One window [s0, s0 + length) samples after the trigger, strategy 1.
class WindowUser : public ITrigAbortUser {
public:
    uint32_t getSource() override { return WFMch1; }
    float getAbortUpperThreshold() override { return kUpper; }
    float getAbortLowerThreshold() override { return -kUpper; }
    void getAbortStartEndTime(short, float*, float*) override {}
    void fillTargetList(TRIGGER_TARGETS* t) override
    {
        *t = TRIGGER_TARGETS{};
        t->searchStrategy = 1;
        t->upperThreshold[0] = kUpper;
        t->lowerThreshold[0] = -kUpper;
        t->windowStart[0] = static_cast<float>(s0 * static_cast<double>(kSi));
        t->windowEnd[0] = static_cast<float>((s0 + length) * static_cast<double>(kSi));
        t->windowStart[1] = windowZeroEnds ? 0.0f : TRIGGER_TARGET_END;
        t->windowEnd[1] = 0;
        if (windowZeroEnds)
            t->windowStart[0] = TRIGGER_TARGET_END;
    }
    int32_t s0 = 16;
    int32_t length = 10;
    bool windowZeroEnds = false;
};

class TrigAborterBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedT_ = tSetup;
        savedAcq_ = acqSetup;
        savedEngine_ = use_acq_engine;
        savedHeader_ = acqLocalWfmHeader[0];
        tSetup = TimebaseSetup{};
        tSetup.siVal = kSi;
        tSetup.btlStep = kSi;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * static_cast<double>(kSi);
        tSetup.bytesPerPoint = 1;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.fInterpRatio = 1;
        tSetup.acqRecordPoints = 1500;
        tSetup.trigDemuxIndex[0] = 1;
        tSetup.trigDemuxId[0] = 1;
        tSetup.chanDemuxIds[0][0] = 1;
        for (auto& set : cc_acqTICons) {
            for (TiCalEntry& e : set) {
                e = TiCalEntry{};
                e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
                e.gain = 32767;
            }
        }
        assignTIcalScaling(0, 0);
        acqSetup = AcqSetup{};
        acqSetup.acqType = ACQ_TYPE_RT;
        acqSetup.acqMode = kOtherMode;
        use_acq_engine = 0;   // the trigger record comes from the latched registers
        pseudo_acq_dma = 1;
        setFirstSampleTime(0.0);
        header_.setExplicitDimensionScale(CODE_VOLTS, 0, 0);   // 1 V/div
        acqLocalWfmHeader[0].header = &header_;
        trigger = &facade_;
        getMoveCheckers().clear();
        demuxDspSimReset();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        aborter_.attachTo(&user_);
        aborter_.activate();
    }
    void TearDown() override
    {
        aborter_.deactivate();
        acqInit(1);
        tSetup = savedT_;
        acqSetup = savedAcq_;
        use_acq_engine = savedEngine_;
        acqLocalWfmHeader[0] = savedHeader_;
        trigger = nullptr;
        setFirstSampleTime(0.0);
    }

    // Acquires frame 0 with its trigger at sample `trigger` of the frame, then fills
    // the memory the frame's word addresses reach with `fill`.
    void acquire(int32_t triggerSample, DemuxFrameKind kind = DemuxFrameKind::Normal, int16_t fill = 0)
    {
        demuxAcqSimSetFrameKind(0, kind);
        demuxAcqSimSetTriggerPoint(0, triggerSample, 0.5);
        const int32_t first = kFrameStart / 32, last = (kFrameStop - 31) / 32;
        raxWrite(demuxRegister(DEMUX_AGSTARTMSB), 0, 0, first >> 16, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTARTLSB), 0, 0, first & 0xFFFF, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPMSB), 0, 0, last >> 16, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last & 0xFFFF, nullptr);
        acqInit(1);
        acqInit(0);
        ASSERT_TRUE(demuxAcqSimTrigger());
        for (uint32_t b = 0; b < 2 * (kFrameStop + 64); b += 2)
            demuxAcqSimPoke(0, b, static_cast<uint16_t>(fill));
        AcqTrigPosRecord r{};
        double fraction = 0;
        start_ = relativeStartSampleFind(&r, 0, &fraction, 1, 0.0);
        ASSERT_GE(start_, static_cast<int32_t>(kFrameStart));
        ASSERT_LE(start_, static_cast<int32_t>(kFrameStop));
    }
    // Sample n after the trigger: the transfer reads word (record start + n).
    static void pokeWord(int32_t word, int16_t value)
    {
        demuxAcqSimPoke(0, static_cast<uint32_t>(2 * word), static_cast<uint16_t>(value));
    }
    void poke(int32_t n, int16_t value) const { pokeWord(start_ + n, value); }

    WindowUser user_;
    AcqTrigAborter aborter_;
    // Has both vertical scales: explicit dimension 0 and the database's implicit dimension 1.
    WfmFacade header_{WFMDATA_ZIZIR, 1};
    // The facade's graph needs the mapper helper; graphs live until the end.
    static TriggerFacade& newFacade()
    {
        acqModelSupportInit();
        return trigtest::newFacade();
    }
    TriggerFacade& facade_ = newFacade();
    int32_t start_ = 0;

private:
    TimebaseSetup savedT_{};
    AcqSetup savedAcq_{};
    int32_t savedEngine_ = 0;
    AcqLocalWfmHeader savedHeader_{};
};

}  // namespace

TEST_F(TrigAborterBoard, AWindowIsJudgedAtItsExaminedPointsOnly)
{
    struct Case {
        int32_t length;
        std::set<int32_t> examined;
    } cases[] = {
        {11, {2, 3, 4, 5, 6, 7, 8}},
        {14, {2, 4, 6, 8, 10}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {26, {2, 6, 10, 14, 18, 22}},
    };
    acquire(600);
    for (const Case& c : cases) {
        user_.length = c.length;
        for (int32_t k = 0; k < c.length; ++k) {
            SCOPED_TRACE(testing::Message() << "length " << c.length << " bad sample " << k);
            poke(user_.s0 + k, kBad);
            EXPECT_EQ(c.examined.count(k) ? 0 : 1, aborter_.framePasses(0));
            poke(user_.s0 + k, 0);
        }
    }
}

TEST_F(TrigAborterBoard, ASampleOnALevelFailsInEitherScaleSource)
{
    struct Mode {
        uint32_t acqMode;
        double explicitScale, implicitScale;   // both giving 1 V/div in their own mode
    } modes[] = {{kOtherMode, CODE_VOLTS, 99.0}, {DIGwfmDB, 99.0, static_cast<double>(-0.04f)}};
    struct Sample {
        int16_t value;
        int passes;
    } samples[] = {{kLevel, 0}, {kLevel - 1, 1}, {-kLevel, 0}, {-kLevel + 1, 1}};
    acquire(600);
    user_.length = 5;
    for (const Mode& m : modes) {
        acqSetup.acqMode = m.acqMode;
        header_.setExplicitDimensionScale(m.explicitScale, 0, 0);
        header_.setImplicitDimensionScale(m.implicitScale, 1, 0);
        for (const Sample& s : samples) {
            SCOPED_TRACE(testing::Message() << "mode " << std::hex << m.acqMode << std::dec << " sample " << s.value);
            poke(user_.s0 + 2, s.value);
            EXPECT_EQ(s.passes, aborter_.framePasses(0));
        }
    }
}

TEST_F(TrigAborterBoard, HiResSamplesAreScaledBeforeTheyAreJudged)
{
    // Raw 0 is -32767 once scaled; 0x8000 with unit scale is about 0.
    struct Case {
        int32_t scale;
        uint16_t raw;
        int passes;
    } cases[] = {{0, 0, 1}, {0x00010000, 0, 0}, {0x00010000, 0x8000, 1}, {0, 0x8000, 0}};
    acquire(600);
    user_.length = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " raw " << c.raw);
        tSetup.hiResScale = c.scale;
        for (int32_t k = 0; k < user_.length; ++k)
            poke(user_.s0 + k, static_cast<int16_t>(c.raw));
        EXPECT_EQ(c.passes, aborter_.framePasses(0));
    }
}

TEST_F(TrigAborterBoard, TheWindowFollowsTheFirstSampleTimeAndWrapsIntoTheFrame)
{
    acquire(600);
    user_.length = 5;
    poke(user_.s0 + 5, kBad);
    EXPECT_EQ(1, aborter_.framePasses(0));
    // The record starts 5 samples before the trigger: the window moves 5 on.
    setFirstSampleTime(-5.0 * kSi);
    EXPECT_EQ(0, aborter_.framePasses(0));
    setFirstSampleTime(0.0);

    // A trigger near the frame's end: the window's start lies beyond it and is read
    // one frame length earlier, at the frame's beginning.
    acquire(static_cast<int32_t>(kFrameBytes) - 8);
    const int32_t beyond = start_ + user_.s0;
    ASSERT_GT(beyond, static_cast<int32_t>(kFrameStop));
    EXPECT_EQ(1, aborter_.framePasses(0));
    pokeWord(beyond - static_cast<int32_t>(kFrameBytes) + 1, kBad);
    EXPECT_EQ(0, aborter_.framePasses(0));
}

TEST_F(TrigAborterBoard, WindowsThatCannotBeExaminedPassAndAReversedOneFails)
{
    acquire(600, DemuxFrameKind::Normal, kBad);
    struct Case {
        const char* what;
        int32_t s0, length;
        int passes;
    } cases[] = {
        {"inside the record", 16, 5, 0},
        {"ending past the record", 1495, 5, 1},
        {"starting past the record", 1600, 5, 1},
        {"reversed inside the record", 16, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user_.s0 = c.s0;
        user_.length = c.length;
        EXPECT_EQ(c.passes, aborter_.framePasses(0));
    }
    user_.s0 = 16;
    user_.length = 5;
    tSetup.chanDemuxIds[0][0] = 0;
    EXPECT_EQ(1, aborter_.framePasses(0)) << "a channel without a digitizer";
    tSetup.chanDemuxIds[0][0] = 1;
    user_.windowZeroEnds = true;
    EXPECT_EQ(1, aborter_.framePasses(0)) << "a list ended at window 0 reads nothing";
}

TEST_F(TrigAborterBoard, AnAutoTriggeredCyclePassesEveryFrame)
{
    struct Case {
        DemuxFrameKind kind;
        int32_t good;
    } cases[] = {{DemuxFrameKind::Auto, 1}, {DemuxFrameKind::Normal, 0}, {DemuxFrameKind::Forced, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        acquire(600, c.kind, kBad);
        // The status the executor's slow timer computed from the latches.
        lastTriggerStatusValue.store(c.kind == DemuxFrameKind::Auto ? TriggerFacade::TRIGauto
                                                                    : TriggerFacade::TRIGtriggered);
        EXPECT_EQ(c.good, prepareToMove());
        EXPECT_EQ(1 - c.good, frameFailed(0));
    }
}

TEST_F(TrigAborterBoard, AZeroSampleIntervalStopsTheTask)
{
    acquire(600);
    tSetup.siVal = 0;
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([this] { aborter_.framePasses(0); }));
    EXPECT_EQ(1, log.count("Assertion failed: tSetup.siVal != 0"));
}
