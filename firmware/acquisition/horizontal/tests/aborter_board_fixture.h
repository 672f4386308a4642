// The trigger aborter's board fixture: a real-time frame of the simulated
// demultiplexer at 2^-30 s per sample and 1 V/div on channel 1, whose samples a test
// pokes into acquisition memory after the trigger for the aborter to read back.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/acq_trig_aborter.h"
#include "acquisition/frame_checks.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "acquisition/timebase.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "mapper/rtl_mapper_helper.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "trigger/core/tests/kept_trigger.h"
#include "trigger/trigger_facade.h"
#include "waveform/wfm_facade.h"

namespace aborterboard {

// The first-sample time as the user units bring it to the timebase.
inline void setFirstSampleTime(double seconds) { TheTimebase.updateWaveformUnits("s", 1, seconds, 0.0, 1e-9, 1e-8); }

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
inline const float kSi = std::ldexp(1.0f, -30);   // exact in single and double precision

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
inline const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

inline void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

// Its tests attach the aborter's user and activate the aborter after SetUp.
class AborterBoardFixture : public ::testing::Test {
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

    AcqTrigAborter aborter_;
    // Has both vertical scales: explicit dimension 0 and the database's implicit dimension 1.
    WfmFacade header_{WFMDATA_ZIZIR, 1};
    TriggerFacade& facade_ = trigtest::newFacade();   // graphs live until the end
    int32_t start_ = 0;

private:
    TimebaseSetup savedT_{};
    AcqSetup savedAcq_{};
    int32_t savedEngine_ = 0;
    AcqLocalWfmHeader savedHeader_{};
};

}  // namespace aborterboard
