// The equivalent-time mover's parts: choosing and counting bins (scores, the phase
// check and its followers, auto-triggered bins), the reset pass per mode, the
// one-trigger writers against transfers from the simulated PAI, and the
// time-interpolator histogram's halving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/move_et_acq.h"
#include "acquisition/move_zizir.h"
#include "acquisition/acq_engine.h"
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
#include "trigger/supervisor/trigger_status.h"
#include "waveform/wfm_facade.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t kFilledField = 0x03000000;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        raxInit();
        paiSimInstall();
        paiSimReset();
        paiInit();
        paiEnableTimeoutMessages = 0;
        acqWfmDmaInit();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

const int32_t kDemuxA[4] = {1, 0, 0, 0};

// The demultiplexer offers these words next (as the PAI moves them).
void offer(const std::vector<int16_t>& words)
{
    std::vector<UINT8> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    paiSimSetAcqData(bytes);
}

class EtMover : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedT_ = tSetup;
        savedA_ = acqSetup;
        tSetup = TimebaseSetup{};
        acqSetup = AcqSetup{};
        tSetup.ilvRatio = 1;
        tSetup.siVal = 1e-9f;
        tSetup.bytesPerPoint = 1;
        triggerSystemAutoTriggerLatch = 0;
        autoETbinWag = 0;
        etUseFrame = EtUseFrame{};
        std::memset(etStats, 0, sizeof etStats);
        std::memset(etEnvComplete, 0, sizeof etEnvComplete);
        std::memset(etChanReset, 0, sizeof etChanReset);
        etChannelsReset = 0;
        etChannelInSet = etTotalChanInSet = 1;
        acqStats.acqCount = 0;
        pseudo_acq_dma = 0;
        paiSimHoldRequests(0, false);
    }
    void TearDown() override
    {
        tSetup = savedT_;
        acqSetup = savedA_;
        triggerSystemAutoTriggerLatch = 0;
    }

    // A reset pass of channel 0 alone for mode, as at the start of a sequence.
    void startSequence(uint32_t mode, int16_t etRatio, int32_t count = 1)
    {
        tSetup.etRatio = etRatio;
        acqSetup.acqMode = mode;
        acqSetup.averageCount = static_cast<int16_t>(count);
        acqSetup.envelopeCount = count;
        acqSetup.accumResetRequest = 1;
        record_.assign(static_cast<size_t>(tSetup.acqRecordPoints), 0);
        moveETreset(0, record_.data());
        moveETreset(0, record_.data());   // the same channel again ends the pass
        waveform_.createETBinsArray(etRatio);
        etChannelInSet = 1;
    }
    // One acquisition of channel 0 in frame 0 at bin + phase.
    int32_t hit(int32_t bin, double phase = 0.5, int32_t channel = 0, int32_t frame = 0)
    {
        return useETtriggerBin(channel, &state_, &waveform_.getETBinsFilled(), frame, bin + phase);
    }

    WfmFacade waveform_{WFMDATA_VECTOR, 1};
    std::vector<int16_t> record_;
    uint32_t state_ = 0;

private:
    TimebaseSetup savedT_{};
    AcqSetup savedA_{};
};

}  // namespace

TEST_F(EtMover, SequenceCompletesWhenTheScoreOfTheModeIsReached)
{
    // Score: every bin hit once, plus once more for each bin holding etMaxCount + 1.
    struct Case {
        uint32_t mode;
        int16_t etRatio;
        int32_t count;
        uint32_t maxCount;
        int16_t score;
    } cases[] = {
        {DIGsample, 10, 1, 0, 10},
        {DIGaverage, 20, 8, 7, 37},
        {DIGenvelope, 10, 3, 2, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        startSequence(c.mode, c.etRatio, c.count);
        EXPECT_EQ(c.maxCount, etMaxCount);
        ASSERT_EQ(c.score, etSeqCompleteCount);
        state_ = 0;
        for (int32_t b = 0; b < c.etRatio; ++b) {
            EXPECT_EQ(0u, state_ & kFilledField) << "filled before bin " << b;
            ASSERT_EQ(b, hit(b));
        }
        EXPECT_EQ(0x01000000u, state_ & kFilledField);   // every bin holds data
        // The bins past the first pass: etMaxCount more acquisitions each until the score.
        for (int32_t b = 0; b < c.score - c.etRatio; ++b) {
            for (uint32_t k = 0; k < c.maxCount; ++k) {
                EXPECT_EQ(0, acqSetup.sequenceComplete) << "bin " << b << " acquisition " << k;
                hit(b);
            }
        }
        EXPECT_EQ(1, acqSetup.sequenceComplete);
        EXPECT_EQ(c.score, etStats[0].completed);
        EXPECT_EQ(c.mode == DIGenvelope ? 1 : 0, etEnvComplete[0]);
        // A full bin counts no further.
        hit(0);
        EXPECT_EQ(c.maxCount + 1, etStats[0].binCount[0]);
        EXPECT_EQ(c.score, etStats[0].completed);
        acqSetup.sequenceComplete = 0;
    }
}

TEST_F(EtMover, WithoutTheTimebasesSetUpTheSlotIsLeftUntouched)
{
    use_acq_engine = 0;
    tSetup.acqRecordPoints = 8;
    std::vector<int16_t> storage(8, 0x1234);
    WfmFacade slot;
    slot.addWaveform(WFMDATA_VECTOR, 16);
    slot.layOutCurveBuffers(storage.data(), 16);
    slot.setCurveStorage(storage.data(), 16);
    struct Case {
        const char* what;
        int16_t etRatio;
        int32_t demux;
    } cases[] = {{"no bins", 0, 1}, {"no digitizer", 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tSetup.etRatio = c.etRatio;
        tSetup.chanDemuxIds[0][0] = c.demux;
        acqSetup.acqMode = DIGsample;
        acqSetup.accumResetRequest = 1;
        moveETacqToSlot(0, &slot);
        EXPECT_EQ(storage, std::vector<int16_t>(8, 0x1234));
        EXPECT_EQ(acqSetup.accumResetRequest, 1) << "no reset pass ran";
    }
}

TEST_F(EtMover, BinIsTheWholePartOfThePositionAndTheTopPositionIsTheLastBin)
{
    struct Case {
        int16_t etRatio;
        double position;
        int32_t bin;
    } cases[] = {{20, 20.0, 19}, {20, 19.999, 19}, {20, 0.001, 0}, {10, 3.5, 3}, {10, 10.0, 9}};
    for (const Case& c : cases) {
        startSequence(DIGsample, c.etRatio);
        EXPECT_EQ(c.bin, useETtriggerBin(0, &state_, &waveform_.getETBinsFilled(), 0, c.position)) << c.position;
        EXPECT_EQ(1, waveform_.getETBinsFilled().binsFilled[c.bin]);
    }
}

TEST_F(EtMover, AutoTriggeredAcquisitionsWalkTheBinsBySevenWithoutCheckOrAssertion)
{
    startSequence(DIGsample, 10);
    waveform_.createETBinsArray(5);   // smaller than etRatio: no assertion when auto-triggered
    triggerSystemAutoTriggerLatch = 1;
    std::vector<int32_t> bins;
    EXPECT_EQ(0, runInTaskState([&] {
        // Phases far apart: the phase check is off.
        for (double phase : {0.1, 0.6, 0.2, 0.9, 0.5})
            bins.push_back(hit(0, phase));
        autoETbinWag = 32764;   // the next step sets bit 15: back to 1
        bins.push_back(hit(0));
    }));
    EXPECT_EQ((std::vector<int32_t>{7, 4, 1, 8, 5, 1}), bins);
}

TEST_F(EtMover, BinOutsideTheNewBinsArrayStopsTheTask)
{
    startSequence(DIGsample, 10);
    waveform_.createETBinsArray(5);
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([&] { hit(7); }));
    EXPECT_EQ(1, log.count("Assertion failed: bin < newBins->numBins, file ../src/moveETacq.cpp, line 562\n"));
}

TEST_F(EtMover, PhaseCheckAcceptsFramesNearTheFirstFractionAcrossTheWrap)
{
    struct Case {
        double first, phase;
        bool accepted;
    } cases[] = {
        {0.9, 0.1, true},  {0.9, 0.5, false}, {0.9, 0.7, true}, {0.9, 0.6, false},
        {0.1, 0.9, true},  {0.1, 0.5, false}, {0.5, 0.75, true}, {0.5, 0.76, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.phase);
        startSequence(DIGsample, 10);
        ASSERT_EQ(2, hit(2, c.first, 0, 0));
        EXPECT_NEAR(c.first, etStats[0].firstFraction, 1e-12);
        EXPECT_EQ(c.accepted ? 5 : -1, hit(5, c.phase, 0, 1));
        EXPECT_EQ(c.accepted ? 2 : 1, etStats[0].touched);
    }
    // etRatio x ilvRatio of 40 switches the check off.
    startSequence(DIGsample, 20);
    tSetup.ilvRatio = 2;
    hit(2, 0.9, 0, 0);
    EXPECT_EQ(5, hit(5, 0.5, 0, 1));
}

TEST_F(EtMover, OtherChannelsUseTheFramesTheFirstChannelAccepted)
{
    startSequence(DIGsample, 10);
    etTotalChanInSet = 2;
    // Channel 0 (first of the cycle): frames 0 and 2 agree, frame 1 does not.
    etUseFrame.mask = 1;
    etUseFrame.word = 0;
    EXPECT_EQ(1, hit(1, 0.3, 0, 0));
    EXPECT_EQ(-1, hit(2, 0.8, 0, 1));
    EXPECT_EQ(3, hit(3, 0.35, 0, 2));
    EXPECT_EQ(2u, acqStats.acqCount);
    // Channel 1 follows the bitmap whatever its own phases say.
    etChannelInSet = 2;
    etUseFrame.mask = 1;
    etUseFrame.word = 0;
    EXPECT_EQ(1, hit(1, 0.9, 1, 0));
    EXPECT_EQ(-1, hit(2, 0.3, 1, 1));
    EXPECT_EQ(3, hit(3, 0.9, 1, 2));
    EXPECT_EQ(2u, acqStats.acqCount);   // counted by the first channel only

    // Past bit 31 the mask continues in the next word.
    etChannelInSet = 1;
    etUseFrame.mask = 1;
    etUseFrame.word = 0;
    for (int32_t f = 0; f < 40; ++f)
        hit(f % 10, 0.3, 0, f);
    EXPECT_EQ(1, etUseFrame.word);
    EXPECT_EQ(0xFFFFFFFEu, etUseFrame.bits[0]);   // frame f is bit f + 1
    EXPECT_EQ(0x1FFu, etUseFrame.bits[1]);
}

TEST_F(EtMover, ResetPassNullsEachChannelOnceAndSetsTheModesScore)
{
    tSetup.acqRecordPoints = 64;
    tSetup.etRatio = 20;
    acqSetup.acqMode = DIGaverage;
    acqSetup.averageCount = 4;
    acqSetup.accumResetRequest = 1;
    etEnvComplete[2] = 1;
    etStats[1].completed = 9;
    std::vector<int16_t> records[2] = {std::vector<int16_t>(80, 7), std::vector<int16_t>(80, 7)};
    moveETreset(0, records[0].data());
    EXPECT_EQ(2, acqSetup.accumResetRequest);
    moveETreset(1, records[1].data());
    EXPECT_EQ(3u, etMaxCount);
    EXPECT_EQ(20 + 17, etSeqCompleteCount);
    EXPECT_EQ(2, etTotalChanInSet);
    EXPECT_EQ(0, etEnvComplete[2]);
    EXPECT_EQ(0, etStats[1].completed);
    for (const auto& r : records) {
        EXPECT_EQ(std::vector<int16_t>(64, -32768), std::vector<int16_t>(r.begin(), r.begin() + 64));
        EXPECT_EQ(7, r[64]);
    }
    // Channel 0 again ends the pass and leaves its record alone.
    records[0][0] = 5;
    moveETreset(0, records[0].data());
    EXPECT_EQ(0, acqSetup.accumResetRequest);
    EXPECT_EQ(5, records[0][0]);
    EXPECT_EQ(2, etTotalChanInSet);
}

TEST_F(EtMover, SampleWriterFillsEveryEtRatioPositionAcrossPiecesAndDropsTheSurplus)
{
    tSetup.etRatio = 10;
    tSetup.acqRecordPoints = 125000;
    const int32_t points = 125000 / 10 + 3;   // three pieces of the bounce buffers
    std::vector<int16_t> words(static_cast<size_t>(points));
    for (int32_t k = 0; k < points; ++k)
        words[static_cast<size_t>(k)] = static_cast<int16_t>(k - 20000);
    record_.assign(125000 + 16, 77);
    offer(words);
    acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0, points, kDemuxA);
    moveSampleDataFromOneTrigger(record_.data(), 3, points);
    acqWfmDmaStop();
    for (int32_t at = 0; at < 125000 + 16; ++at) {
        const int16_t expected = at < 125000 && at % 10 == 3 ? static_cast<int16_t>(at / 10 - 20000) : 77;
        ASSERT_EQ(expected, record_[static_cast<size_t>(at)]) << at;
    }
}

TEST_F(EtMover, AverageMergeWeighsByTheBinsCountAndNeverStoresTheNull)
{
    tSetup.etRatio = 2;
    tSetup.acqRecordPoints = 2;
    std::srand(7);
    // Dither lies within +-N/2, so the result within one code of the exact mean.
    struct Case {
        uint32_t count;
        int16_t old, sample;
        int lo, hi;
    } cases[] = {
        {1, 500, -300, -300, -300},          // first acquisition of the bin: stored
        {2, 100, 201, 150, 151},
        {4, 1000, 2000, 1249, 1251},
        {2, -32768, -32768, -32767, -32767},   // the null is never an average
        {2, -32767, -32768, -32767, -32767},
        {2, 32767, 32767, 32767, 32767},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 20; ++round) {
            etStats[0].binCount[1] = c.count;
            record_.assign(2, 0);
            record_[1] = c.old;
            offer({c.sample});
            acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0, 1, kDemuxA);
            moveAverageDataFromOneTrigger(0, record_.data(), 1, 1);
            acqWfmDmaStop();
            ASSERT_GE(record_[1], c.lo) << c.old << " " << c.sample;
            ASSERT_LE(record_[1], c.hi) << c.old << " " << c.sample;
            EXPECT_EQ(0, record_[0]);
        }
    }
}

TEST_F(EtMover, EnvelopeMergeKeepsMinimaInEvenBinsAndMaximaInOddBins)
{
    tSetup.etRatio = 2;
    tSetup.acqRecordPoints = 4;
    // The bin's two positions hold 10 and 3; the acquisition brings -5 and 40.
    struct Case {
        int32_t bin;
        uint32_t count;
        std::vector<int16_t> expected;
    } cases[] = {
        {0, 2, {-5, 0, 3, 0}},
        {1, 2, {0, 10, 0, 40}},
        {0, 1, {-5, 0, 40, 0}},   // first acquisition of the bin: copied
        {1, 1, {0, -5, 0, 40}},
    };
    for (const Case& c : cases) {
        record_ = {0, 0, 0, 0};
        record_[static_cast<size_t>(c.bin)] = 10;
        record_[static_cast<size_t>(c.bin + 2)] = 3;
        etStats[0].binCount[c.bin] = c.count;
        offer({-5, 40});
        acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0, 2, kDemuxA);
        moveEnvelopeDataFromOneTrigger(0, record_.data(), c.bin, 2);
        acqWfmDmaStop();
        EXPECT_EQ(c.expected, record_) << c.bin << " " << c.count;
    }
}

TEST_F(EtMover, HistogramHalvesEveryBinPastTheLimitAndTheIncrementDownToOne)
{
    use_acq_engine = 0;   // one frame per cycle, read from the registers
    std::vector<uint16_t> bins(0x2000);
    waveform_.setCurveStorage(bins.data(), static_cast<unsigned>(bins.size() * 2));
    AcqTrigPosRecord record{};
    acqEngTrigHwRead(0, &record);
    const size_t index = static_cast<size_t>(((record.tiCountHigh << 8) & 0x1F00) | record.tiCountLow);
    const size_t other = index == 5 ? 6 : 5;

    bins[other] = 999;
    doTIhistogram(1);
    moveETacqToSlot(0, &waveform_);   // the raised request restarts the histogram first
    EXPECT_EQ(0, acqSetup.accumResetRequest);
    EXPECT_EQ(0, bins[other]);
    EXPECT_EQ(256, bins[index]);
    bins[other] = 1001;
    for (int k = 1; k < 100; ++k)
        moveETacqToSlot(0, &waveform_);
    EXPECT_EQ(25600, bins[index]);   // at the limit: not yet halved
    EXPECT_EQ(256, tiIncrement);
    moveETacqToSlot(0, &waveform_);
    EXPECT_EQ((25600 + 256) / 2, bins[index]);
    EXPECT_EQ(500, bins[other]);   // toward zero
    EXPECT_EQ(128, tiIncrement);
    EXPECT_EQ(101u, acqStats.acqCount);
    std::vector<int32_t> increments;
    for (int k = 0; k < 8; ++k) {
        bins[index] = 25600;
        moveETacqToSlot(0, &waveform_);
        increments.push_back(tiIncrement);
    }
    EXPECT_EQ((std::vector<int32_t>{64, 32, 16, 8, 4, 2, 1, 1}), increments);
    generateTIhistogram = 0;
    use_acq_engine = 2;
}

namespace {

// Cycles of one frame each on the simulated board, triggered at chosen fractions.
class EtMoverOnBoard : public EtMover {
protected:
    void SetUp() override
    {
        EtMover::SetUp();
        tSetup.siVal = 2.5e-10f;
        tSetup.btlStep = tSetup.siVal;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * static_cast<double>(tSetup.siVal);
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.trigDemuxIndex[0] = 1;
        tSetup.preTTime = 100 * static_cast<double>(tSetup.siVal);
        tSetup.chanDemuxIds[0][0] = 1;
        for (auto& set : cc_acqTICons) {
            for (TiCalEntry& e : set) {
                e = TiCalEntry{};
                e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
                e.gain = 32767;
            }
        }
        assignTIcalScaling(0, 0);
        demuxDspSimReset();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        acqInit(1);
        savedEngine_ = use_acq_engine;
        use_acq_engine = 0;
        savedLocal_ = acqLocalWfmHeader[0].header;
        acqLocalWfmHeader[0].header = &local_;
    }
    void TearDown() override
    {
        acqInit(1);
        use_acq_engine = savedEngine_;
        acqLocalWfmHeader[0].header = savedLocal_;
        EtMover::TearDown();
    }
    static void acqInit(int level) { raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, level, nullptr); }

    // One frame (gate at bytes 1024 to 1791) triggered at sample 383 + fraction.
    static void acquire(double fraction)
    {
        demuxAcqSimSetTriggerPoint(0, 383, fraction);
        acquire();
    }
    // One frame triggered where the board places it.
    static void acquire()
    {
        raxWrite(demuxRegister(DEMUX_AGSTARTMSB), 0, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTARTLSB), 0, 0, 1024 / 32, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPMSB), 0, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_AGSTOPLSB), 0, 0, (1024 + 768 - 32) / 32, nullptr);
        acqInit(1);
        acqInit(0);
        ASSERT_TRUE(demuxAcqSimTrigger());
    }

    WfmFacade local_{WFMDATA_VECTOR, 1};

private:
    int32_t savedEngine_ = 0;
    WfmFacade* savedLocal_ = nullptr;
};

}  // namespace

TEST_F(EtMoverOnBoard, CyclesFillTheirBinsUntilTheSequenceCompletes)
{
    tSetup.etRatio = 10;
    tSetup.acqRecordPoints = 100;
    const int32_t points = 100 / 10 + 3;
    acqSetup.acqMode = DIGsample;
    acqSetup.accumResetRequest = 1;
    local_.setTargetAccumulationCnt(4);
    std::vector<int16_t> slot(200, 1);
    waveform_.setCurveStorage(slot.data(), static_cast<unsigned>(slot.size() * 2));
    waveform_.setCurveState(WfmCurveStateFlags::fromWord(0xAF000000u));

    // A trigger at fraction f lies at position (1 - f) x etRatio: bins in a scrambled order.
    const int32_t order[] = {3, 7, 0, 9, 5, 1, 8, 2, 6, 4};
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t bin = order[k];
        SCOPED_TRACE(bin);
        EXPECT_EQ(0, acqSetup.sequenceComplete);
        acquire(1.0 - (bin + 0.5) / 10.0);
        std::vector<int16_t> words(static_cast<size_t>(points));
        for (int32_t w = 0; w < points; ++w)
            words[static_cast<size_t>(w)] = static_cast<int16_t>(1000 * bin + w);
        offer(words);
        moveETacqToSlot(0, &waveform_);
        ASSERT_EQ(0u, paiSimAcqDataLeft());
        if (k == 0) {
            EXPECT_EQ(2, waveform_.getSweepMode());
            for (int32_t at = 0; at < 100; ++at) {   // the reset pass nulled the record first
                if (at % 10 != bin) {
                    ASSERT_EQ(-32768, slot[static_cast<size_t>(at)]) << at;
                }
            }
        }
        const WfmETBins* newBins = &waveform_.getETBinsFilled();
        ASSERT_NE(nullptr, newBins);
        ASSERT_EQ(10, newBins->numBins);
        for (int32_t b = 0; b < 10; ++b)
            EXPECT_EQ(b == bin ? 1 : 0, newBins->binsFilled[b]) << b;
        EXPECT_EQ(std::min<uint32_t>(4, static_cast<uint32_t>(k + 1)), waveform_.getAccumulatedWfmCnt());
        EXPECT_EQ((k == 9 ? 0xA1000000u : 0xA0000000u), waveform_.getCurveState().word);
    }
    EXPECT_EQ(1, acqSetup.sequenceComplete);
    for (int32_t at = 0; at < 100; ++at)
        ASSERT_EQ(1000 * (at % 10) + at / 10, slot[static_cast<size_t>(at)]) << at;
    EXPECT_EQ(1, slot[100]);   // nothing past the record
    EXPECT_EQ(10u, acqStats.acqCount);
}

TEST_F(EtMoverOnBoard, RandomPhaseTriggersFillEveryBinAndCompleteTheSequence)
{
    tSetup.etRatio = 10;
    tSetup.acqRecordPoints = 200;
    const int32_t points = 200 / 10 + 3;
    acqSetup.acqMode = DIGsample;
    acqSetup.accumResetRequest = 1;
    std::vector<int16_t> slot(200);
    waveform_.setCurveStorage(slot.data(), static_cast<unsigned>(slot.size() * 2));
    demuxAcqSimSetRandomPhases(true, 1234);

    // The frames whose phase strays from the first one's are skipped untransferred.
    int32_t cycles = 0, moved = 0;
    std::vector<int32_t> lastCycleOfBin(10, -1);
    for (; cycles < 2000 && acqSetup.sequenceComplete == 0; ++cycles) {
        acquire();
        std::vector<int16_t> words(static_cast<size_t>(points));
        for (int32_t w = 0; w < points; ++w)
            words[static_cast<size_t>(w)] = static_cast<int16_t>(100 * cycles + w);
        offer(words);
        moveETacqToSlot(0, &waveform_);
        const WfmETBins* newBins = &waveform_.getETBinsFilled();
        int32_t filled = 0;
        for (int32_t b = 0; b < 10; ++b) {
            if (newBins->binsFilled[b] != 0) {
                lastCycleOfBin[static_cast<size_t>(b)] = cycles;
                ++filled;
            }
        }
        if (paiSimAcqDataLeft() != 0) {
            EXPECT_EQ(0, filled);
            paiSimSetAcqData({});
        } else {
            EXPECT_EQ(1, filled);
            ++moved;
        }
    }
    demuxAcqSimSetRandomPhases(false, 0);
    ASSERT_EQ(1, acqSetup.sequenceComplete) << cycles << " cycles";
    EXPECT_LT(moved, cycles);   // the phase check did reject frames
    EXPECT_EQ(0x01000000u, waveform_.getCurveState().word & kFilledField);
    for (int32_t at = 0; at < 200; ++at) {
        const int32_t cycle = lastCycleOfBin[static_cast<size_t>(at % 10)];
        ASSERT_EQ(100 * cycle + at / 10, slot[static_cast<size_t>(at)]) << at;
    }
}

TEST_F(EtMoverOnBoard, DatabaseCyclesCountTheirSamplesAndAccumulateOneWaveformPerEtRatioFrames)
{
    tSetup.etRatio = 4;
    tSetup.acqRecordPoints = 2000;
    tSetup.recLength = 2000;
    tSetup.viewSize = 10.0;
    const int32_t points = 2000 / 4 + 3;
    acqSetup.acqType = ACQ_TYPE_ET;
    acqSetup.acqMode = DIGwfmDB;
    acqSetup.singleSequence = 1;
    acqSetup.wfmDBsampleTarget = 1 << 30;
    acqSetup.accumResetRequest = 1;
    local_.setTargetAccumulationCnt(10);
    std::vector<uint64_t> map(WFMDB_MAP_BYTES / 8, 1u);   // a count in every cell before the reset
    waveform_.setCurveStorage(map.data(), WFMDB_MAP_BYTES);
    // All samples 0: upper byte 0, row 99 of the columns they reach.
    auto cycle = [&](double fraction) {
        acquire(fraction);
        offer(std::vector<int16_t>(static_cast<size_t>(points), 0));
        moveETacqToSlot(0, &waveform_);
        ASSERT_EQ(0u, paiSimAcqDataLeft());
    };
    const double fractions[] = {0.1, 0.35, 0.6, 0.85};
    for (int k = 0; k < 4; ++k) {
        cycle(fractions[k]);
        EXPECT_EQ(k == 3 ? 1u : 0u, waveform_.getAccumulatedWfmCnt()) << k;
    }
    EXPECT_EQ(nullptr, waveform_.getETBinsFilled().binsFilled);   // the database keeps no new-bins array
    // The reset pass cleared the map; every count since is one counted sample.
    uint64_t total = 0;
    for (size_t cell = 0; cell < map.size(); ++cell) {
        const uint64_t v = map[cell];
        if (v != 0) {
            ASSERT_EQ(99u, cell % WFMDB_ROWS) << cell;
        }
        total += v;
    }
    EXPECT_GT(zizIRSampleCnt[0], 0u);
    EXPECT_EQ(zizIRSampleCnt[0], total);

    // Reaching the sample target completes the single sequence: one waveform more.
    acqSetup.wfmDBsampleTarget = static_cast<int32_t>(zizIRSampleCnt[0]) + 1;
    cycle(0.1);
    EXPECT_EQ(1, acqSetup.sequenceComplete);
    EXPECT_EQ(2u, waveform_.getAccumulatedWfmCnt());
}

TEST_F(EtMoverOnBoard, DatabaseSlotOfAnotherSizeStopsTheTask)
{
    tSetup.etRatio = 4;
    tSetup.acqRecordPoints = 2000;
    tSetup.recLength = 2000;
    tSetup.viewSize = 10.0;
    acqSetup.acqType = ACQ_TYPE_ET;
    acqSetup.acqMode = DIGwfmDB;
    acqSetup.accumResetRequest = 1;
    std::vector<uint64_t> map(WFMDB_MAP_BYTES / 8 + 1);
    waveform_.setCurveStorage(map.data(), WFMDB_MAP_BYTES + 8);
    acquire(0.5);
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([&] { moveETacqToSlot(0, &waveform_); }));
    EXPECT_EQ(1, log.count("Assertion failed: lEndPtr == wfmGetCurveBufferEndPtr(wfmPtr), file ../src/moveETacq.cpp, "
                           "line 1138\n"));
}
