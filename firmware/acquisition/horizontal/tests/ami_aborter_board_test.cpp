// The AMI communication type as the trigger aborter's user on the simulated board:
// a frame whose serial-data samples stay between the AMI thresholds in every bit
// window after the presample keeps its place; one whose pulse leaves them in any
// window is dropped by prepareToMove.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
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
#include "trigger/comm_types.h"
#include "mapper/rtl_mapper_helper.h"
#include "trigger/core/tests/kept_trigger.h"
#include "trigger/trigger_facade.h"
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

class AmiAborterBoard : public ::testing::Test {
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
        // 1 V/div on channel 1, centred: the thresholds are the levels in volts.
        ami_.attachToSource(&source_);
        ami_.attachToInfo(&pulseForm_);
        ami_.attachToCommon(&common_);
        ami_.attachToBits(&bits_);
        ami_.setAborter(&aborter_);
        ami_.setThresholdModel(&high_, &low_);
        ami_.setCommImplementor(&impl_);
        high_.attachToSource(&source_);
        high_.attachToLevel(&highLevel_);
        low_.attachToSource(&source_);
        low_.attachToLevel(&lowLevel_);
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

    struct NoImplementor : PNImplementor {
        double timeSkew() override { return 0.0; }
        int32_t timeInterpolator() override { return 0; }
    };
    // A bit of 16 samples; 4 bits, 1 of them before the trigger: windows 0 and 1
    // cover samples [16, 21) and [32, 37) after it.
    AnEnumInfo source_{WFMch1};
    AnEnumInfo pulseForm_{0x00E4C084u};   // TRIGplusOne
    CommCommonInfo common_{0, 0, static_cast<float>(1.0 / (16.0 * static_cast<double>(kSi)))};
    CommBitInfo bits_{1, 4};
    AFloatInfo highLevel_{kUpper};
    AFloatInfo lowLevel_{-kUpper};
    ChannelTriggerInfo channels_[4] = {{0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}};
    // Models live until power-off: never destroyed, but kept reachable.
    template <class T>
    static T& keptForever(T* model)
    {
        // Never destroyed either: the leak check runs after static destructors.
        static auto* models = new std::vector<const void*>();
        models->push_back(model);
        return *model;
    }
    TriggerLevelModel& high_ = keptForever(new TriggerLevelModel(1));
    TriggerLevelModel& low_ = keptForever(new TriggerLevelModel(0));
    NoImplementor impl_;
    CATypeModel& ami_ = keptForever(new CATypeModel(channels_));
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

TEST_F(AmiAborterBoard, FramesWhoseSamplesLeaveABitWindowAreDropped)
{
    struct Case {
        const char* what;
        int32_t sample;   // after the trigger, -1: none
        int16_t value;
        int good;
    };
    const Case cases[] = {
        {"every window inside the thresholds", -1, 0, 1},
        {"a pulse above the high threshold in window 0", 18, kBad, 0},
        {"below the low threshold in window 1", 34, -kBad, 0},
        {"on the high threshold's level", 16, kLevel, 0},
        {"between the windows", 25, kBad, 1},
        {"after the last window", 48, kBad, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acquire(100);
        if (c.sample >= 0)
            poke(c.sample, c.value);
        EXPECT_EQ(prepareToMove(), c.good);
        EXPECT_EQ(frameFailed(0), 1 - c.good);
    }
    // In the eye diagram the model takes the aborter out: every frame is kept.
    aborter_.deactivate();
    acquire(100);
    poke(18, kBad);
    EXPECT_EQ(prepareToMove(), 1);
}
