// The simulated board's latched trigger data read the firmware's way: frames of the
// per-frame arming (registers) and of DSP program 10 (elements in acquisition
// memory) give back, through relativeTrigPos, the trigger sample and fraction the
// board was told, within one interpolator count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/start_sample.h"
#include "acquisition/ti_limits.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_port.h"
#include "digitizer/raster_ops.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

// One interpolator count as a fraction of a sample. The board stores the phase in whole counts, so
// a fraction such as 0.3337 comes back only to within this step.
constexpr double kCount = 1.0 / DEMUX_ACQ_SIM_TI_FULL_SCALE;
// In samples. It has to be a multiple of 32 because the frame address registers count blocks of 32
// samples; 768 is 24 blocks.
constexpr uint32_t kFrameSize = 768;

// No engine is started here: the tests arm and trigger the board themselves. The transfer setup is
// still needed, as the second test reads its elements with acqDmaABlock.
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

// The tests take the level to 1 and then to 0 just before they trigger; SetUp and TearDown leave
// it at 1.
void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

// The timebase and the interpolator calibration that match the board's timing.
class BoardTriggerPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = tSetup;
        tSetup = TimebaseSetup{};
        tSetup.siVal = 2.5e-10f;
        // Read back from siVal so that the step and the time base are multiples of the interval as
        // stored, including the rounding of the float constant.
        const double s = tSetup.siVal;
        tSetup.btlStep = s;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * s;
        tSetup.postTTime = 0;
        tSetup.bytesPerPoint = 1;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.trigDemuxIndex[0] = 1;
        // Covers each calibration set, since the first test switches between interpolators 0 and
        // 1. Resetting the entry first also clears its zero offset.
        for (auto& set : cc_acqTICons) {
            for (TiCalEntry& e : set) {
                e = TiCalEntry{};
                e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
                e.gain = 32767;
            }
        }
        demuxDspSimReset();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        acqInit(1);
    }
    void TearDown() override
    {
        acqInit(1);
        tSetup = saved_;
    }

    // relativeTrigPos answers with a sample address, so the frame's start is added: frame 1 starts
    // at 1024 + 768 = 1792, and its trigger sample 383 is expected at 2175. The start value -1 of
    // got fails the check if no fraction is stored.
    static void expectPoint(const AcqTrigPosRecord& r, uint32_t frameStart, int32_t sample, double fraction)
    {
        double got = -1;
        EXPECT_EQ(static_cast<int32_t>(frameStart) + sample, relativeTrigPos(&r, &got, 0.0));
        EXPECT_NEAR(fraction, got, kCount + 1e-9);
    }

private:
    TimebaseSetup saved_{};
};

struct Point {
    int frame;
    int32_t sample;
    double fraction;
};
// The points cover the first sample, the middle, the last sample (768 - 1) with a phase just short
// of the next one, and an uneven fraction. The frame numbers must run from 0 without gaps, because
// the second test triggers frames 0 to 3 in order.
const Point kPoints[] = {{0, 0, 0.0}, {1, 383, 0.5}, {2, 767, 0.999}, {3, 100, 0.3337}};

}  // namespace

TEST_F(BoardTriggerPoint, PerFrameRegistersGiveBackTheTriggerPoint)
{
    for (int16_t ti : {0, 1}) {
        tSetup.tiSelect = ti;
        assignTIcalScaling(0, static_cast<unsigned>(ti));
        for (const Point& p : kPoints) {
            SCOPED_TRACE(testing::Message() << "interpolator " << ti << " frame " << p.frame);
            demuxAcqSimSetTriggerPoint(p.frame, p.sample, p.fraction);
            const uint32_t start = 1024 + p.frame * kFrameSize;
            // Both addresses count blocks of 32 samples, and the last one is inclusive. Frame 0
            // starts at sample 1024 and gives 32 and (1024 + 736) / 32 = 55, which is 24 blocks.
            // The registers take 16 bits each, hence the split into MSB and LSB.
            const int32_t first = static_cast<int32_t>(start / 32), last = static_cast<int32_t>((start + kFrameSize - 32) / 32);
            raxWrite(demuxRegister(DEMUX_AGSTARTMSB), 0, 0, first >> 16, nullptr);
            raxWrite(demuxRegister(DEMUX_AGSTARTLSB), 0, 0, first & 0xFFFF, nullptr);
            raxWrite(demuxRegister(DEMUX_AGSTOPMSB), 0, 0, last >> 16, nullptr);
            raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, last & 0xFFFF, nullptr);
            // The pulse follows the address writes, so the frame is armed with the new start and
            // stop.
            acqInit(1);
            acqInit(0);
            ASSERT_TRUE(demuxAcqSimTrigger());
            AcqTrigPosRecord r{};
            trigHwRead(p.frame, &r);
            EXPECT_EQ(static_cast<uint32_t>(first), r.frameStart);
            expectPoint(r, start, p.sample, p.fraction);
        }
    }
}

TEST_F(BoardTriggerPoint, ProgramTenElementsGiveBackTheTriggerPoint)
{
    tSetup.tiSelect = 0;
    assignTIcalScaling(0, 0);
    for (const Point& p : kPoints)
        demuxAcqSimSetTriggerPoint(p.frame, p.sample, p.fraction);
    const uint32_t frames = sizeof kPoints / sizeof kPoints[0];
    // One element takes 20 bytes, that is ten 16-bit words, so four frames place the table 80
    // bytes below 0x7FFFFE, at 0x7FFFAE.
    const uint32_t tpos = 0x7FFFFE - frames * 20;
    auto r1 = [](int r, uint32_t v) { dspR1Set(15, r, v); };
    const int image[] = {0xD5B0, 10, 1, 0};
    dspRegSet(15, 0x1800, 0);
    dspRegSet(15, 0x1900, 4);
    toPd(15, 0x0900);
    for (int w : image)
        toPd(15, w);
    toPd(15, 0x0500);
    // The program gets its addresses in samples: 1024 and 1024 + 768 - 32 = 1760 are the start and
    // last block of frame 0, which the registers of the other test take as 32 and 55.
    r1(20, kFrameSize);
    r1(21, 1024);
    r1(22, tpos);
    r1(23, 1024);
    r1(24, 1024 + kFrameSize - 32);
    r1(25, frames - 1);
    r1(26, 12);
    r1(30, 1);
    r1(35, 0);
    dspRegSet(15, 0x2000, frames - 1);
    dspRegSet(15, 0x2100, 0);
    dspRegSet(15, 0x2200, 0);
    dspRegSet(15, 0x1F00, 5911);
    callTpos(15);
    // A single pulse serves the whole series. The program moves on from frame to frame, so the
    // triggers below follow each other without arming in between.
    acqInit(1);
    acqInit(0);
    for (uint32_t f = 0; f < frames; ++f)
        ASSERT_TRUE(demuxAcqSimTrigger()) << f;
    // The program is stopped before its elements are read from acquisition memory.
    rastKill(15);

    for (const Point& p : kPoints) {
        SCOPED_TRACE(p.frame);
        uint16_t w[10] = {};
        // tpos is a byte address while the transfer counts 16-bit words, hence the division by 2
        // and the step of 10 per frame.
        acqDmaABlock(w, 1, static_cast<int32_t>(tpos / 2 + p.frame * 10), 10, 1, 0, 1);
        const uint32_t start = 1024 + p.frame * kFrameSize;
        AcqTrigPosRecord r{};
        // The element does not supply the frame's limits, so they are worked out here in blocks of
        // 32, as trigHwRead would deliver them. Its words 5 and 6 each pack two byte fields, high
        // byte first.
        r.frameStart = start / 32;
        r.frameStop = (start + kFrameSize - 32) / 32;
        r.acqAddrHigh = w[0];
        r.acqAddrLow = w[1];
        r.dcntr0 = w[2];
        r.dcntr1 = w[3];
        r.dstate = w[4];
        r.reserved = static_cast<uint8_t>(w[5] >> 8);
        r.btlBits = static_cast<uint8_t>(w[5]);
        r.tiCountHigh = static_cast<uint8_t>(w[6] >> 8);
        r.tiCountLow = static_cast<uint8_t>(w[6]);
        expectPoint(r, start, p.sample, p.fraction);
    }
}
