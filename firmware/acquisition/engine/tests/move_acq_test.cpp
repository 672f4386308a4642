// The real-time mover against the simulated PAI: records offered by the board land
// in the slot as sampled, averaged, enveloped or hi-res scaled records, with the
// accumulation counts, the reset pass, the segmented frames left null and the
// dispatch by acquisition type; the channels' header templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/move_zizir.h"
#include "acquisition/ti_limits.h"
#include "mapper/up_data_sender.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_facade.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGaverage = 0x0009C004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t DSYinfinite = 0x000C4004;
constexpr uint32_t kAcquired = 0xA1000000u;   // curve state 2, 2, 0, 1

// Values up-mapped on the immediate queue: (parameter, 32-bit value).
std::vector<std::pair<int32_t, int32_t>> upMapped;

// No engine is started in this program. The tests call the mover directly, and the simulated PAI
// supplies whatever offer() has left there.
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
        UpMapperQueues[UPQ_IMMEDIATE] = new MapperUpDataSender();
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                // Values of another size are dropped, since the cast below reads four bytes.
                if (size == 4)
                    upMapped.emplace_back(id, *static_cast<const int32_t*>(data));
            });
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

// The samples the board offers to the next transfer.
void offer(const std::vector<int16_t>& samples)
{
    // The copy keeps the host's byte order, so an unscaled record comes back with the same int16
    // values.
    std::vector<UINT8> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    paiSimSetAcqData(bytes);
}

// A single vector set, or a segmented set of frames frames.
WfmFacade setOf(int32_t frames)
{
    return frames > 1 ? WfmFacade(static_cast<uint32_t>(frames)) : WfmFacade(WFMDATA_VECTOR, 1);
}

// A slot of frames curves of points samples each, filled with fill.
struct Slot {
    // The default fill 0x1234 differs from the samples the tests offer, so an untouched slot can
    // be told from a written one.
    Slot(int32_t points, int32_t frames = 1, int16_t fill = 0x1234)
        : storage(static_cast<size_t>(points) * static_cast<size_t>(frames), fill), wfm(setOf(frames))
    {
        for (int32_t f = 0; f < frames; ++f)
            wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, static_cast<uint32_t>(points), 0, 0, 0,
                                          static_cast<uint32_t>(f), 0);
        // Both calls take sizes in bytes, two per sample. The layout comes after the sizes of the
        // frames' curves have been set, and frame() relies on the curves lying back to back.
        wfm.layOutCurveBuffers(storage.data(), static_cast<uint32_t>(storage.size() * 2));
        wfm.setCurveStorage(storage.data(), static_cast<unsigned>(storage.size() * 2));
    }
    std::vector<int16_t> frame(int32_t f, int32_t points) const
    {
        auto first = storage.begin() + f * points;
        return {first, first + points};
    }
    // Declared ahead of wfm, which is given its data pointer: the buffer must exist first, outlive
    // the facade and keep its size.
    std::vector<int16_t> storage;
    WfmFacade wfm;
};

// One channel (0) acquired by demultiplexer 1 without an engine: one frame per
// cycle, sample interval 1 s and an interpolator count that means no time.
class MoveAcq : public ::testing::Test {
protected:
    static constexpr int32_t kPoints = 8;

    void SetUp() override
    {
        savedT_ = tSetup;
        savedA_ = acqSetup;
        // Starting from an empty setup leaves the other channels without a demultiplexer, so
        // channel 0 is the whole channel set unless a test adds one.
        tSetup = TimebaseSetup{};
        tSetup.siVal = 1.0f;
        tSetup.btlTimeBase = 1.0;
        tSetup.btlStep = 0.0625;
        tSetup.bytesPerPoint = 2;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.acqRecordPoints = kPoints;
        tSetup.curFrameCount = 1;
        tSetup.chanDemuxIds[0][0] = 1;
        cc_acqTICons[0][0] = TiCalEntry{};
        cc_acqTICons[0][0].fullScale = 800;
        cc_acqTICons[0][0].gain = 32767;
        assignTIcalScaling(0, 0);
        acqSetup = AcqSetup{};
        acqSetup.acqType = ACQ_TYPE_RT;
        acqSetup.acqMode = DIGsample;
        // With no engine selected a move brings in one frame, even where curFrameCount asks for
        // more; the segmented test builds on this.
        use_acq_engine = 0;
        paiSimHoldRequests(0, false);
        pseudo_acq_dma = 0;
    }
    void TearDown() override
    {
        tSetup = savedT_;
        acqSetup = savedA_;
        // Empties the board's offer so that samples a test did not fetch cannot reach the next
        // one.
        paiSimSetAcqData({});
    }

    // The timebase asks for a restart of the accumulation in mode.
    static void restartIn(uint32_t mode, int32_t count = 0)
    {
        // Both counts are set and the mode decides which applies. The mover takes the request from
        // 1 to 2 while the channels restart and to 0 when the first channel comes round again.
        acqSetup.acqMode = mode;
        acqSetup.averageCount = static_cast<int16_t>(count);
        acqSetup.envelopeCount = count;
        acqSetup.accumResetRequest = 1;
    }
    // One call stands for one acquisition: it offers a record, then moves it into channel 0's
    // slot.
    static void acquire(Slot& slot, const std::vector<int16_t>& samples)
    {
        offer(samples);
        moveAcqToSlot(0, &slot.wfm);
    }

private:
    TimebaseSetup savedT_{};
    AcqSetup savedA_{};
};

}  // namespace

TEST_F(MoveAcq, RealTimeAndSegmentedTypesMoveTheSampledRecordIntoTheSlot)
{
    // Reaches both ends of the valid sample range but leaves out -32768, which is the null.
    const std::vector<int16_t> samples = {1, -2, 300, -400, 5000, -6000, 32767, -32767};
    for (uint32_t type : {ACQ_TYPE_RT, ACQ_TYPE_TREVANISH}) {
        acqSetup.acqType = type;
        Slot slot(kPoints);
        acquire(slot, samples);
        EXPECT_EQ(slot.frame(0, kPoints), samples) << std::hex << type;
        EXPECT_EQ(slot.wfm.getCurveState(0).word, kAcquired);
        // A segmented acquisition leaves the channel's statistic at 0.
        EXPECT_EQ(acqStats.trigTimeOffset[0],
                  type == ACQ_TYPE_RT ? static_cast<float>(wfmGetTToffset(&slot.wfm, 0, 0)) : 0.0f);
        // The sample interval is 1 s, so an offset above 0 and up to 1 means that the trigger lies
        // within one interval of the record's sample.
        EXPECT_GT(wfmGetTToffset(&slot.wfm, 0, 0), 0.0);
        EXPECT_LE(wfmGetTToffset(&slot.wfm, 0, 0), 1.0);
        EXPECT_TRUE(slot.wfm.waveformRecord(0).holdsData);
    }
}

TEST_F(MoveAcq, NoAcquiredFrameOrNoDigitizerLeavesTheSlotUntouched)
{
    struct Case {
        const char* what;
        void (*arrange)();
    } cases[] = {
        {"an engine that acquired no frame", [] { use_acq_engine = 2; acqEngDemuxControllingAcquisitions = 0; }},
        {"a channel no digitizer acquires", [] { tSetup.chanDemuxIds[0][0] = 0; }},
    };
    for (const Case& c : cases) {
        // Run again for each case because the arrangements change globals: without it the second
        // case would still have engine 2 selected from the first.
        SetUp();
        c.arrange();
        Slot slot(kPoints);
        const std::vector<int16_t> before = slot.storage;
        const uint32_t stateBefore = slot.wfm.getCurveState(0).word;
        // Samples are on offer, so an unchanged slot shows that the mover turned back and not that
        // the board had nothing to give.
        offer(std::vector<int16_t>(kPoints, 7));
        moveAcqToSlot(0, &slot.wfm);
        EXPECT_EQ(slot.storage, before) << c.what;
        EXPECT_EQ(slot.wfm.getCurveState(0).word, stateBefore) << c.what;
        EXPECT_EQ(slot.wfm.getAccumulatedWfmCnt(), 0u) << c.what;
    }
}

TEST_F(MoveAcq, AnyOtherAcquisitionTypeStopsTheTaskWithTheAssertionLine)
{
    LogCapture log;
    // The assertion stops the calling task, so each move runs in a task of its own, and a return
    // of 1 reports the stop. The count of 3 below is one log line for each type.
    for (uint32_t type : {ACQ_TYPE_ROLL, ACQ_TYPE_ZVH, 0u}) {
        acqSetup.acqType = type;
        Slot slot(kPoints);
        EXPECT_EQ(1, runInTaskState([&slot] { moveAcqToSlot(0, &slot.wfm); })) << std::hex << type;
    }
    EXPECT_EQ(3, log.count("Assertion failed: 0, file ../src/moveAcq.pm4, line 157"));
}

TEST_F(MoveAcq, SingleSequenceAverageOfFourCompletesOnTheFourth)
{
    restartIn(DIGaverage, 4);
    acqSetup.singleSequence = 1;
    Slot slot(kPoints);
    // The running mean goes 100, 150, 200, 250: the k-th acquisition enters with weight 1/k. The
    // tolerance of 2 leaves room for the dither that the steps add.
    const int16_t values[] = {100, 200, 300, 400};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(acqSetup.sequenceComplete, 0) << "before acquisition " << k + 1;
        EXPECT_EQ(averageCountDone(0), 0);
        acquire(slot, std::vector<int16_t>(kPoints, values[k]));
        EXPECT_EQ(getRtTrigCounts(0), static_cast<uint32_t>(k + 1));
    }
    EXPECT_EQ(acqSetup.sequenceComplete, 1);
    EXPECT_EQ(averageCountDone(0), 1);
    // Running mean of 100, 200, 300, 400 with a dither below one code per step.
    for (int16_t v : slot.frame(0, kPoints))
        EXPECT_NEAR(v, 250, 2);
}

TEST_F(MoveAcq, ContinuousAverageWeighsEveryLaterAcquisitionByOneOverTheCount)
{
    restartIn(DIGaverage, 4);
    Slot slot(kPoints);
    for (int k = 0; k < 4; ++k)
        acquire(slot, std::vector<int16_t>(kPoints, 0));
    EXPECT_EQ(averageCountDone(0), 0) << "never done while continuous";
    // After four acquisitions the count stays at 4, so this one moves the mean from 0 by 400 / 4 =
    // 100. If the count went on to 5, the result would be 80, outside the tolerance.
    acquire(slot, std::vector<int16_t>(kPoints, 400));
    EXPECT_EQ(getRtTrigCounts(0), 4u);
    for (int16_t v : slot.frame(0, kPoints))
        EXPECT_NEAR(v, 100, 1) << "1/4, not 1/5";
}

TEST_F(MoveAcq, AverageIsClampedToTheSampleRangeAndNeverMakesTheNull)
{
    restartIn(DIGaverage, 2);
    Slot slot(kPoints);
    std::vector<int16_t> extremes(kPoints);
    // Both acquisitions are alike, so the mean sits right at the ends of the range, where dither
    // could push it over. At the lower end -32768 has to become -32767, because the former is the
    // null.
    for (int32_t k = 0; k < kPoints; ++k)
        extremes[static_cast<size_t>(k)] = k % 2 ? int16_t{32767} : int16_t{-32768};
    for (int k = 0; k < 2; ++k)
        acquire(slot, extremes);
    for (int32_t k = 0; k < kPoints; ++k)
        EXPECT_EQ(slot.frame(0, kPoints)[static_cast<size_t>(k)], k % 2 ? 32767 : -32767) << k;
}

TEST_F(MoveAcq, EnvelopeKeepsMinimaAndMaximaAndRestartsAfterItsCount)
{
    restartIn(DIGenvelope, 3);
    Slot slot(4);
    // The record length has to follow the slot, which holds 4 samples here instead of the
    // fixture's 8.
    tSetup.acqRecordPoints = 4;
    // Even samples keep the minimum and odd ones the maximum. In the second step sample 2 stays at
    // min(10, 20) = 10 and sample 3 at max(10, 5) = 10; in the third they become 5 and 30. The
    // fourth passes the count of 3, so its input replaces the envelope.
    struct Step {
        std::vector<int16_t> in, expected;
    } steps[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}},
        {{-5, 5, 20, 5}, {-5, 5, 10, 10}},
        {{-1, 1, 5, 30}, {-5, 5, 5, 30}},
        {{-2, 2, 7, 8}, {-2, 2, 7, 8}},   // the fourth starts a new envelope
    };
    int k = 0;
    for (const Step& s : steps) {
        acquire(slot, s.in);
        EXPECT_EQ(slot.frame(0, 4), s.expected) << "acquisition " << ++k;
    }
    // The restart counts the fourth acquisition as the first of the new envelope.
    EXPECT_EQ(getRtTrigCounts(0), 1u);
}

TEST_F(MoveAcq, HiResRecordsAreScaledToSignedSamples)
{
    // A 16.16 scale of exactly 1.
    tSetup.hiResScale = 0x00010000;
    Slot slot(4);
    tSetup.acqRecordPoints = 4;
    // The conversion adds 0x80 and inverts bit 15: 0x8000 becomes 0x8080 and then 128, and 0x0100
    // becomes 0x0180 and then 0x8180. Raw 0 would end next to the null and gives -32767, while
    // 0xFF00 passes the upper limit and is clamped to 32767.
    acquire(slot, {0, static_cast<int16_t>(0x8000), 0x0100, static_cast<int16_t>(0xFF00)});
    EXPECT_EQ(slot.frame(0, 4), (std::vector<int16_t>{-32767, 128, static_cast<int16_t>(0x8180), 32767}));
}

TEST_F(MoveAcq, SegmentedAcquisitionCountsItsFramesAndLeavesTheRestNull)
{
    acqSetup.acqType = ACQ_TYPE_TREVANISH;
    // Four frames are asked for but a move without an engine supplies one, so frames 1 to 3 must
    // read as null, with a zero offset and a NaN time stamp.
    tSetup.curFrameCount = 4;
    Slot slot(kPoints, 4);
    acquire(slot, std::vector<int16_t>(kPoints, 9));
    EXPECT_EQ(slot.wfm.getNumberOfAcquiredTrevanishs(), 1);
    EXPECT_EQ(slot.frame(0, kPoints), std::vector<int16_t>(kPoints, 9));
    for (int32_t f = 1; f < 4; ++f) {
        EXPECT_EQ(slot.frame(f, kPoints), std::vector<int16_t>(kPoints, -32768)) << f;
        EXPECT_EQ(wfmGetTToffset(&slot.wfm, f, 0), 0.0);
        EXPECT_TRUE(std::isnan(slot.wfm.getTimeStampFractionalSeconds(f, 0))) << f;
    }
    EXPECT_FALSE(std::isnan(slot.wfm.getTimeStampFractionalSeconds(0, 0))) << "the acquired frame is stamped";
    EXPECT_EQ(acqStats.trigTimeOffset[0], 0.0f);
    // upMapped is not cleared between tests. A test that sends some other 32-bit value earlier in
    // the same run would break this exact comparison.
    EXPECT_EQ(upMapped, (std::vector<std::pair<int32_t, int32_t>>{{0x014F0054, 1}})) << "the acquired frames";
    acquire(slot, std::vector<int16_t>(kPoints, 9));
    EXPECT_EQ(upMapped.size(), 1u) << "an unchanged count is not sent again";
}

TEST_F(MoveAcq, ResetPassRestartsEveryChannelOnceAndEndsWhenTheFirstComesRound)
{
    // rtMax is the number of acquisitions expected in an accumulation: the average or envelope
    // count, but 1 for plain sampling, which must ignore the 9.
    struct Case {
        uint32_t mode;
        int32_t count;
        uint32_t rtMax;
    } cases[] = {{DIGaverage, 16, 16}, {DIGenvelope, 3, 3}, {DIGsample, 9, 1}};
    tSetup.chanDemuxIds[1][0] = 2;
    for (const Case& c : cases) {
        restartIn(c.mode, c.count);
        // Stale counts, so that the 1 expected for each channel can only come from the reset.
        rtTrigCnt[0] = rtTrigCnt[1] = 5;
        Slot a(kPoints), b(kPoints);
        offer(std::vector<int16_t>(kPoints, 1));
        moveAcqToSlot(0, &a.wfm);
        offer(std::vector<int16_t>(kPoints, 1));
        moveAcqToSlot(1, &b.wfm);
        EXPECT_EQ(rtTrigMax, c.rtMax);
        EXPECT_EQ(rtTotalChanInSet, 2);
        EXPECT_EQ(rtChannelInSet, 2);
        EXPECT_EQ(getRtTrigCounts(0), 1u);
        EXPECT_EQ(getRtTrigCounts(1), 1u);
        // Both channels have restarted, but the mover cannot tell that the set is complete until
        // channel 0 is moved again. Until then the request stays at 2.
        EXPECT_EQ(acqSetup.accumResetRequest, 2);
        EXPECT_EQ(acqStats.acqCount, 1u) << "one acquisition for the cycle";
        // The second move of channel 0 closes the pass: the request drops to 0, the place in the
        // set goes back to 1 and a second acquisition is counted.
        offer(std::vector<int16_t>(kPoints, 1));
        moveAcqToSlot(0, &a.wfm);
        EXPECT_EQ(acqSetup.accumResetRequest, 0);
        EXPECT_EQ(rtChannelInSet, 1);
        EXPECT_EQ(acqStats.acqCount, 2u);
    }
}

TEST_F(MoveAcq, WaveformDatabaseMapsRowsByTheUpperByteAndCountsOnlyInside)
{
    tSetup.recLength = 5000;
    tSetup.viewSize = 10.0;
    tSetup.acqRecordPoints = 4;
    restartIn(DIGwfmDB);
    acqSetup.wfmDBsampleTarget = 1000;
    // A non-zero fill, so that cells the reset pass failed to clear would show up in the total.
    std::vector<int16_t> map(WFMDB_MAP_BYTES / 2, 0x5555);
    WfmFacade wfm;
    wfm.addWaveform(WFMDATA_PIXMAP, WFMDB_MAP_BYTES);
    wfm.setCurveStorage(map.data(), WFMDB_MAP_BYTES);
    // The row is 99 minus the sample's upper byte. 25599 has 99 and lands in row 0, -25600 has
    // -100 and lands in row 199. 25600 gives row -1 and -25857 gives row 201, so neither may be
    // counted.
    offer({25599, -25600, 25600, -25857});
    moveAcqToSlot(0, &wfm);
    EXPECT_EQ(zizIRSampleCnt[0], 2u);
    // The map is stored column by column with an 8-byte counter per row. The bytes are copied out
    // because the buffer is an array of int16_t.
    auto cell = [&map](int col, int row) {
        uint64_t v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(map.data()) + col * WFMDB_COLUMN_BYTES + row * 8, sizeof v);
        return v;
    };
    // 5000 samples over 500 columns make 10 per column, so the whole record of 4 stays in column
    // 0.
    EXPECT_EQ(cell(0, 0), 1u);
    EXPECT_EQ(cell(0, 199), 1u);
    uint64_t total = 0;
    for (int col = 0; col < WFMDB_COLUMNS; ++col)
        for (int row = 0; row < WFMDB_ROWS; ++row)
            total += cell(col, row);
    EXPECT_EQ(total, 2u) << "the map was cleared and only two samples counted";
}

TEST_F(MoveAcq, WaveformDatabaseMappingRecord)
{
    // Ten divisions make 500 columns, 50 each. A view of 8 divisions is centred, so it starts at
    // (10 - 8) / 2 * 50 = 50, and 4000 samples over its 400 columns give a density of 10. For ET
    // the density is divided by etRatio: 200 / 500 / 4 = 0.1 sample per column, so a sample
    // advances 10 columns, which is 10 * 200 = 2000 cells.
    struct Case {
        uint32_t type;
        int32_t recLength;
        double viewSize;
        int16_t etRatio;
        int32_t colStart, pointDensityRL, pointDensity, colOffset;
        float fracStride;
    } cases[] = {
        {ACQ_TYPE_RT, 5000, 10.0, 1, 0, 10, 10, 200, 0.0f},
        {ACQ_TYPE_RT, 4000, 8.0, 1, 50, 10, 10, 200, 0.0f},
        {ACQ_TYPE_ET, 200, 10.0, 4, 0, 0, 1, 2000, 0.0f},   // d = 0.1: stride 10
        {ACQ_TYPE_ET, 2000, 10.0, 8, 0, 4, 1, 400, 0.0f},   // d = 0.5: stride 2
    };
    for (const Case& c : cases) {
        acqSetup.acqType = c.type;
        tSetup.recLength = c.recLength;
        tSetup.viewSize = c.viewSize;
        tSetup.etRatio = c.etRatio;
        moveWfmDBreset();
        EXPECT_EQ(wfmDBsetup.colStart, c.colStart) << c.recLength << " " << c.viewSize;
        EXPECT_EQ(wfmDBsetup.pointDensityRL, c.pointDensityRL) << c.recLength;
        EXPECT_EQ(wfmDBsetup.pointDensity, c.pointDensity) << c.recLength;
        EXPECT_EQ(wfmDBsetup.colOffset, c.colOffset) << c.recLength;
        EXPECT_FLOAT_EQ(wfmDBsetup.fracStride, c.fracStride) << c.recLength;
    }
    LogCapture log;
    // A view wider than ten divisions would start at (10 - 12) / 2 * 50 = -50, before the first
    // column, so the mover asserts.
    tSetup.viewSize = 12.0;
    EXPECT_EQ(1, runInTaskState([] { moveWfmDBreset(); }));
    EXPECT_EQ(1, log.count("Assertion failed: wfmDBsetup.colStart >= 0, file ../src/moveZizIR.cpp, line 164"));
}

TEST_F(MoveAcq, WaveformDatabaseAdvancesAColumnAfterItsPointDensity)
{
    acqSetup.acqType = ACQ_TYPE_RT;
    tSetup.recLength = 1000;   // 2 samples per column over 10 divisions
    tSetup.viewSize = 10.0;
    moveWfmDBreset();
    // Zeroed here because no reset pass runs to clear the map when moveZizIRData is called
    // directly.
    std::vector<uint64_t> map(WFMDB_MAP_BYTES / 8, 0);
    acqSetup.acqMode = DIGwfmDB;
    offer({0, 0, 0, 0, 0});
    // moveAcqToSlot normally surrounds the move with the transfer's setup and stop. This test
    // bypasses it, so it has to open the transfer before the move and close it afterwards.
    acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0, 5, tSetup.chanDemuxIds[0]);
    EXPECT_EQ(moveZizIRData(reinterpret_cast<uint8_t*>(map.data()), 5, 0), 5);
    acqWfmDmaStop();
    // Row 99 holds sample 0: columns 0 and 1 take two each, column 2 the fifth.
    const uint64_t expected[] = {2, 2, 1, 0};
    // 1000 samples over 500 columns give a density of 2, which the mover has to apply within a
    // single transfer of 5.
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(map[static_cast<size_t>(col * WFMDB_ROWS + 99)], expected[col]) << col;
}

// The movers count into the map and math, measurements and masks read it through the
// pixmap strategy: a cell must read as the hits it took, past one and two bytes too
// (read byte-swapped, 130 hits were 130 x 2^56, enough to wrap the sums of a band).
TEST_F(MoveAcq, WaveformDatabaseHitsReadBackAsCountedThroughThePixmapStrategy)
{
    tSetup.recLength = 5000;   // 10 samples per column: an acquisition of 4 stays in column 0
    tSetup.viewSize = 10.0;
    tSetup.acqRecordPoints = 4;
    restartIn(DIGwfmDB);
    // Far above the 4 * 130 = 520 samples taken here, so the target is not reached during the
    // test.
    acqSetup.wfmDBsampleTarget = 1 << 30;
    std::vector<uint64_t> map(WFMDB_MAP_BYTES / 8, 0x5555555555555555u);
    WfmFacade slot;
    slot.addWaveform(WFMDATA_PIXMAP, WFMDB_MAP_BYTES);
    slot.setCurveStorage(map.data(), WFMDB_MAP_BYTES);
    constexpr int kAcquisitions = 130;
    // The reset was requested once, so the first move clears the 0x55 fill and the following 129
    // add to the map. Rows 0 and 199 take one hit per move and row 99 takes two.
    for (int k = 0; k < kAcquisitions; ++k) {
        offer({25599, 0, 0, -25600});
        moveAcqToSlot(0, &slot);
    }
    ASSERT_EQ(zizIRSampleCnt[0], 4u * kAcquisitions);

    // A second facade over the same memory, described as 200 rows by 500 columns of 64-bit
    // counters, so that the readers see just what the mover wrote.
    WfmFacade reader(WFMDATA_ZIZIR, 1);
    reader.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
    reader.setBegOfCurveStorage(map.data(), 0, 0);
    // The negative row scale makes the map's row 0 the top. The strategy counts from the bottom,
    // so map row r is its row 199 - r.
    reader.setImplicitDimensionScale(-0.01, 1, 0);
    reader.setImplicitDimensionOffset(1.0, 1, 0);
    Conversions_Strategy* selected = MathMeas_Select_Conversion_Strategy(&reader, 0, 0);
    // The cast yields null if another strategy was selected, and the assertion then ends the test
    // before the pointer is used.
    auto* pixmap = dynamic_cast<Pixmap64_Strategy*>(selected);
    ASSERT_NE(pixmap, nullptr);
    // The strategy's row 0 is the bottom: the map's row 199 (sample -25600).
    EXPECT_EQ(pixmap->binaccumGet(0, 199), 1u * kAcquisitions);
    // Map row 99, which took two samples per move. Its 260 hits need two bytes, so a wrong byte
    // order would show in the value.
    EXPECT_EQ(pixmap->binaccumGet(0, 100), 2u * kAcquisitions);
    EXPECT_EQ(pixmap->binaccumGet(0, 0), 1u * kAcquisitions);
    EXPECT_EQ(pixmap->sumVertSlice(0, 0, 200), 4u * kAcquisitions);
    EXPECT_EQ(pixmap->sumVertSlice(1, 0, 200), 0u) << "the reset pass cleared the map";
    // The selected strategy belongs to the caller.
    delete selected;
}

TEST_F(MoveAcq, ADatabaseBufferOfAnotherSizeAsserts)
{
    restartIn(DIGwfmDB);
    tSetup.recLength = 5000;
    tSetup.viewSize = 10.0;
    // A slot of 8 samples is 16 bytes, not WFMDB_MAP_BYTES, so the end the mover works out for the
    // map differs from the end of the curve buffer.
    Slot slot(kPoints);
    LogCapture log;
    EXPECT_EQ(1, runInTaskState([&slot] { moveAcqToSlot(0, &slot.wfm); }));
    EXPECT_EQ(1, log.count("Assertion failed: lEndPtr == wfmGetCurveBufferEndPtr(wfmPtr), file "
                           "../src/moveRTacq.cpp, line 1233"));
}

TEST(AcqLocalHeaders, TemplatesAreMadeOnceWithTheRealTimeLeadIn)
{
    // The type is set first because the templates' lead-in depends on it. They can be made once
    // per program, so another test that creates them earlier would make this call assert.
    acqSetup.acqType = ACQ_TYPE_RT;
    acqCreateDefaultWfmHeaderTemplates();
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch) {
        const WfmFacade* h = acqLocalWfmHeader[ch].header;
        ASSERT_NE(h, nullptr);
        // The vertical transforms of the hookup's 0.1 V/div are written in.
        EXPECT_EQ(acqLocalWfmHeader[ch].headerChangeFlag, 1);
        EXPECT_EQ(acqChanToSlotIdConverter[ch], ch + 1);
        EXPECT_EQ(h->slotId(), ch + 1);
        EXPECT_EQ(h->getNValueINT16(0, 0), -32768);
        EXPECT_EQ(h->getOverRangeINT16(0, 0), 32767);
        EXPECT_EQ(h->getUnderRangeINT16(0, 0), -32767);
        // The float 0.1f is widened on purpose: the literal 0.1 differs from it by more than
        // EXPECT_DOUBLE_EQ allows. The factor is 1 / 6400, which means 6400 codes per division.
        EXPECT_DOUBLE_EQ(h->getExplicitDimensionScale(0, 0), double(0.1f) * 1.5625e-4);
        EXPECT_EQ(h->getExplicitDimensionResolution(0, 0), 1e-6);
        EXPECT_EQ(h->getImplicitDimensionSize(0, 0), 500);
        EXPECT_EQ(h->getImplicitDimensionScale(0, 0), 4e-9);
        EXPECT_EQ(h->getImplicitDimensionReferencePoint(0, 0), 50.0);
        EXPECT_EQ(h->getCurveState(0).word, WfmCurveStateFlags(2, 2, 1, 0).word);
        EXPECT_EQ(h->getCurvePreChargeOffsetInBytes(), 1600u);
        EXPECT_EQ(h->getCurveBufferSizeInBytes(), 1600u + 500 * 2) << "the lead-in, then the record";
    }
    WfmFacade* first = acqLocalWfmHeader[0].header;
    LogCapture log;
    // The repeated call has to assert before it allocates, so that pointers to the first headers
    // stay valid.
    EXPECT_EQ(1, runInTaskState([] { acqCreateDefaultWfmHeaderTemplates(); }));
    EXPECT_EQ(1, log.count("Assertion failed: acqTemplatesCreated == 0, file ../src/acqLocalWfmUtilityFunctions.cpp, "
                           "line 123\n"));
    EXPECT_EQ(acqLocalWfmHeader[0].header, first) << "the second run made nothing";
}

TEST(AcqLocalHeaders, InitializeZeroesTheRecordProperOnly)
{
    std::vector<int16_t> buffer(10, 5);
    WfmFacade w;
    w.addWaveform(WFMDATA_VECTOR, 20);
    // In samples: 2 ahead of the record, 6 in it and 2 behind, together the 20 bytes of the
    // buffer. Only indexes 2 to 7 may be zeroed.
    w.setWaveformSizeAndOffsets(EXPLICIT_INT16, 2, 6, 2, 0, 0, 0, 0);
    w.setCurveStorage(buffer.data(), 20);
    initializeShortIntWfmData(&w);
    EXPECT_EQ(buffer, (std::vector<int16_t>{5, 5, 0, 0, 0, 0, 0, 0, 5, 5}));
}
