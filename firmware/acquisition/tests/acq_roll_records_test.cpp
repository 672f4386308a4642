// The roll records on the FIFO path: counting a single sequence, the moves into a
// slot (first record, window slide, final partial batch), the ring arithmetic, the
// FIFO hand-over between the copy side and the slot side, and the resolution.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll.h"
#include "acquisition/acq_roll_records.h"
#include "acquisition/acq_setup_records.h"
#include "acqboard_registers.h"
#include "demux_acq_sim.h"
#include "demux_roll_sim.h"
#include "executive/src/rtl_signal_bridge.h"
#include "msgQLib.h"
#include "acquisition/horizontal/horiz_selector.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "pai_sim.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kPoints = 1000;
constexpr uint32_t kBufferBytes = 32768;

// A slot of one curve whose record is kPoints long in a buffer with room to roll.
struct Slot {
    // 0x1111 differs from the null 0x8000, so words that startRollRecord fails to null can be told
    // apart.
    Slot() : storage(kBufferBytes / 2, 0x1111), wfm(WFMDATA_VECTOR, 1)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, kPoints, 16, 0, 0, 0, 0);
        wfm.layOutCurveBuffers(storage.data(), kBufferBytes);
        wfm.setCurveStorage(storage.data(), kBufferBytes);
        wfm.setEndOfCurveBufferOffsetInBytes(kBufferBytes, 0, 0);
    }
    uint16_t word(uint32_t byteOffset) const { return storage[byteOffset / 2]; }
    std::vector<uint16_t> storage;
    WfmFacade wfm;
};

// Signals posted to the acquisition executor since the last look.
int posted()
{
    // Receiving with NO_WAIT empties the queue until it reports ERROR. Tests therefore also call
    // this for its side effect, to drop signals from earlier steps.
    int n = 0;
    char message[RTL_MSG_MAX_BYTES];
    while (msgQReceive(rtlInEnvQueue(), message, sizeof message, NO_WAIT) != ERROR)
        ++n;
    return n;
}

class RollRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        raxInit();
        acqboardRegistersInstall();
        paiSimInstall();
        // Static because initAcqExecPid is given its address, which has to stay valid after this
        // function returns.
        static uint32_t executor = 77;
        initAcqExecPid(&executor);
        creatRtlSignalingMsgQueue();
    }
    void SetUp() override
    {
        posted();
        savedA_ = acqSetup;
        savedT_ = tSetup;
        tSetup.hiResScale = 0;
        rollFastSampling = 1;
        enableFifo = 1;
        for (RollInfo& ri : rollInfo)
            ri = RollInfo{};
        // 0x3FFF is the last block of the ring, and a didx of 0, left by the reset above, marks a
        // channel as not acquired.
        for (RollInfo& ri : rollInfo)
            ri.agStop = 0x3FFF, ri.newRecord = 1;
        rollResolutionInSamples = 40;
        initRollFifoInfo();
    }
    void TearDown() override
    {
        acqSetup = savedA_;
        tSetup = savedT_;
        rollUnfillsInWfm = 0;
    }
    // A bucket of n samples ramping from first handed over at FIFO index start.
    static void handOver(int32_t start, int32_t n, uint16_t first)
    {
        for (int32_t i = 0; i < n; ++i)
            rollFifo[0][start + i] = static_cast<uint16_t>(first + i);
        // readStartIndex and samplesInBucket describe the bucket, and copiedToSlot = 0 marks it as
        // waiting, so that is written last.
        rollFifoInfo.readStartIndex = start;
        rollFifoInfo.samplesInBucket = n;
        rollFifoInfo.copiedToSlot = 0;
    }
    AcqSetup savedA_;
    TimebaseSetup savedT_;
};

TEST_F(RollRecords, SingleSequenceFillsTheRecordAndAdvancesOnlyByWhatCompletesIt)
{
    acqSetup.singleSequence = 1;
    rollUnfillsInWfm = static_cast<int32_t>(kPoints);
    rollInfo[0].didx = 1;   // channel 0 alone; the others are not acquired
    Slot slot;
    rollInfo[0].wfmHdrPtr = &slot.wfm;
    startRollRecord(0, &slot.wfm);
    // The window starts at the beginning of the buffer: 32 bytes ahead of the data, then 1000
    // samples of 2 bytes, so the post-charge starts at 2032.
    EXPECT_EQ(0u, slot.wfm.getCurvePreChargeOffsetInBytes());
    EXPECT_EQ(32u, slot.wfm.getCurveDataOffsetInBytes());
    EXPECT_EQ(32u + 2 * kPoints, slot.wfm.getPostChargeStartOffsetInBytes());
    EXPECT_EQ(0x8000, slot.word(0));
    EXPECT_EQ(0x8000, slot.word(kBufferBytes - 2)) << "the whole buffer is nulled";
    EXPECT_EQ(0u, rollInfo[0].newRecord);
    EXPECT_EQ(0xA1000000u, slot.wfm.getCurveState(0).word & 0xFF000000u);

    // Each batch brings 300 samples, or 600 bytes. The record lacks 1000, then 700, 400 and 100,
    // so the fourth batch completes it with 100 samples and the window advances just 200 bytes,
    // while the unfills drop to -200.
    const int32_t unfills[] = {700, 400, 100, -200};
    const uint32_t advance[] = {600, 600, 600, 200};   // bytes
    uint32_t data = slot.wfm.getCurveDataOffsetInBytes();
    for (int batch = 0; batch < 4; ++batch) {
        SCOPED_TRACE(batch);
        const int32_t start = (batch % 2) * 4096;
        handOver(start, 300, static_cast<uint16_t>(batch * 1000));
        EXPECT_EQ(-1, updateRollInfoStructForAllChannelsWithFifo()) << "the fourth channel is off";
        EXPECT_EQ(unfills[batch], rollUnfillsInWfm);
        EXPECT_EQ(300, rollInfo[0].minSamplesToMove);
        // Taken before the move, because moveAcqThenRoll advances the offsets: new samples go 32
        // bytes past the old post-charge start.
        const uint32_t destination = slot.wfm.getPostChargeStartOffsetInBytes() + 32;
        moveAcqThenRoll(0);
        EXPECT_EQ(static_cast<uint16_t>(batch * 1000), slot.word(destination));
        // The last of the 300 samples, 299 * 2 = 598 bytes on. In the fourth batch it is written
        // too, though the window does not advance that far.
        EXPECT_EQ(static_cast<uint16_t>(batch * 1000 + 299), slot.word(destination + 598));
        data += advance[batch];
        EXPECT_EQ(data, slot.wfm.getCurveDataOffsetInBytes());
        EXPECT_EQ(data - 32, slot.wfm.getCurvePreChargeOffsetInBytes());
        EXPECT_EQ(data + 2 * kPoints, slot.wfm.getPostChargeStartOffsetInBytes());
        EXPECT_EQ(data + 2 * kPoints + 32, slot.wfm.getPostChargeStopOffsetInBytes(0, 0));
    }
}

TEST_F(RollRecords, TheWindowSlidesBackOnceItsPreChargeReaches8192Bytes)
{
    // At 8192 bytes or more the window moves back by 8192: 8192 becomes 0 and 8200 becomes 8,
    // while 8190 stays.
    struct Case {
        uint32_t preCharge;
        uint32_t afterPreCharge;   // before this cycle's advance
    } cases[] = {{8192, 0}, {8190, 8190}, {8200, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preCharge);
        Slot slot;
        rollInfo[0] = RollInfo{};
        rollInfo[0].didx = 1;
        rollInfo[0].agStop = 0x3FFF;
        rollInfo[0].wfmHdrPtr = &slot.wfm;
        slot.wfm.setCurvePreChargeOffsetInBytes(c.preCharge);
        slot.wfm.setCurveDataOffsetInBytes(c.preCharge + 32);
        slot.wfm.setPostChargeStartOffsetInBytes(c.preCharge + 32 + 2 * kPoints);
        slot.storage[(c.preCharge + 32) / 2] = 0x4242;   // first record sample
        handOver(0, 4, 7);
        updateRollInfoStructForAllChannelsWithFifo();
        EXPECT_EQ(0, moveAcqRoll(0));
        EXPECT_EQ(c.afterPreCharge, slot.wfm.getCurvePreChargeOffsetInBytes());
        EXPECT_EQ(0x4242, slot.word(c.afterPreCharge + 32)) << "the record moved with its window";
        // The new samples follow the moved window: its data offset, 2000 bytes of record, then 32
        // bytes more.
        EXPECT_EQ(7, slot.word(c.afterPreCharge + 32 + 2 * kPoints + 32));
    }
}

TEST_F(RollRecords, RingPositionsWrap)
{
    Slot slot;
    rollInfo[0].didx = 1;
    rollInfo[0].wfmHdrPtr = &slot.wfm;
    // The ring holds 0x80000 samples, 0x4000 blocks of 32, so 0x7FFF0 + 32 = 0x80010 comes out as
    // 0x10.
    rollInfo[0].dmaStart = 0x7FFF0;
    rollInfo[0].lastAg = 0x3FFE;
    rollInfo[0].minSamplesToMove = 32;
    updateInfoThenRoll(0, 0);
    EXPECT_EQ(0x10u, rollInfo[0].dmaStart);
    // Block 0x3FFF reached agStop: the count from there goes on over the ring's end
    // (blocks 0x3FFF to 5, less the block still being written).
    EXPECT_EQ(6 * 32 - ACQMEM_WRITEWIDTH, updateRollInfoStructForChannelReading(0, 5 << 5));

    // Counting on the DMA path: the generator went round the ring.
    rollInfo[0].lastAg = 0x3FF0;
    EXPECT_EQ(0x20 * 32, updateRollInfoStructForChannelReading(0, 0x10 << 5) + ACQMEM_WRITEWIDTH)
        << "0x20 blocks, less one block of write width";
    // Slow: within a block, wrapping at the block width.
    rollFastSampling = 0;
    // 0x3E is block 1, offset 30, and 0x42 is block 2, offset 2, so 4 samples lie between them
    // across the block edge.
    rollInfo[0].lastAgAndOffset = 0x3E;
    EXPECT_EQ(4, updateRollInfoStructForChannelReading(0, 0x42));
    EXPECT_EQ(2, rollInfo[0].lastOffset);
    EXPECT_EQ(-1, updateRollInfoStructForChannelReading(1, 0x42)) << "channel 1 is not acquired";
}

TEST_F(RollRecords, ABucketIsHandedOverOnlyAboveTheResolutionAndWhenTheLastWasTaken)
{
    rollInfo[0].didx = 0;   // no B-register reads: the counts are given
    EXPECT_FALSE(rollFifoTake(40)) << "a bucket of 40 samples waits";
    EXPECT_EQ(40, rollFifoInfo.totalSamplesMoved);
    EXPECT_EQ(0, posted());
    // 40 + 1 = 41 exceeds the resolution of 40, so the bucket goes over and the next one starts at
    // 4096.
    EXPECT_TRUE(rollFifoTake(1));
    EXPECT_EQ(1, posted()) << "ptAvail";
    EXPECT_EQ(41, rollFifoInfo.samplesInBucket);
    EXPECT_EQ(0, rollFifoInfo.readStartIndex);
    EXPECT_EQ(4096, rollFifoInfo.writeStartIndex);
    EXPECT_EQ(4096, rollFifoInfo.writeCurrentIndex);
    EXPECT_EQ(0, rollFifoInfo.copiedToSlot);

    // The waiting bucket must not be overwritten, so these 50 samples stay in the new one from
    // 4096 and join the next 10 to make 60.
    EXPECT_FALSE(rollFifoTake(50)) << "the slots have not taken the last bucket";
    EXPECT_EQ(4146, rollFifoInfo.writeCurrentIndex) << "the bucket keeps filling";
    rollFifoInfo.copiedToSlot = 1;
    EXPECT_TRUE(rollFifoTake(10));
    EXPECT_EQ(60, rollFifoInfo.samplesInBucket);
    EXPECT_EQ(4096, rollFifoInfo.readStartIndex);
    EXPECT_EQ(0, rollFifoInfo.writeStartIndex) << "buckets alternate 0, 4096, 0";

    // A bucket that would reach fifoLen is dropped.
    rollFifoInfo.copiedToSlot = 0;
    // The counters go back to empty and copiedToSlot to 1, as if the bucket had been taken, so a
    // later one can be handed over.
    EXPECT_FALSE(rollFifoTake(fifoLen));
    EXPECT_EQ(0, rollFifoInfo.totalSamplesMoved);
    EXPECT_EQ(1, rollFifoInfo.copiedToSlot);
    EXPECT_EQ(0, rollFifoInfo.samplesInBucket);
}

TEST_F(RollRecords, HandOverPublishesTheBucketToAnotherCore)
{
    // The copy side hands buckets over; the slot side takes each once and sees the
    // description written before the hand-over.
    rollInfo[0].didx = 0;
    constexpr int kBuckets = 2000;
    std::atomic<bool> done{false};
    std::thread copySide([&] {
        for (int handed = 0; handed < kBuckets; ++handed) {
            // Waits for the previous bucket to be taken, since rollFifoTake would otherwise return
            // false. The acquire load pairs with the slot side's release store.
            while (rollFifoInfo.copiedToSlot.load(std::memory_order_acquire) == 0) {
            }
            // 41 to 47 samples, always above the resolution of 40, so each call can hand over; the
            // changing size exposes a description left from the previous bucket.
            if (!rollFifoTake(41 + handed % 7))
                return;
        }
        done = true;
    });
    int32_t expectStart = 0;
    for (int taken = 0; taken < kBuckets; ++taken) {
        while (rollFifoInfo.copiedToSlot.load(std::memory_order_acquire) != 0) {
        }
        ASSERT_EQ(expectStart, rollFifoInfo.readStartIndex.load()) << taken;
        ASSERT_EQ(41 + taken % 7, rollFifoInfo.samplesInBucket.load()) << taken;
        // The signal is waited for before the bucket is given back; otherwise the signals of two
        // buckets could mix in the count.
        int signals = 0;
        while (signals == 0)   // posted just after the hand-over
            signals = posted();
        ASSERT_EQ(1, signals);
        expectStart ^= 4096;
        rollFifoInfo.copiedToSlot.store(1, std::memory_order_release);
    }
    copySide.join();
    EXPECT_TRUE(done);
}

TEST_F(RollRecords, ResolutionStaysWithinItsLimitsForEveryDecimation)
{
    // The factors fit points / (25000 * (d / 5000000)) in whole numbers, with 1 when that divisor
    // is 0: 10000 / 50000 is 0 and 1000000 / 250000 is 4. The resolution stays from 40 to 400 in
    // the fast rows, and the slow row gives 10.
    struct Case {
        uint32_t d;
        int32_t points, channels, factor, resolution;
    } cases[] = {
        {1000, 1000, 1, 1, 40},            // divisor 0: no division, lower limit
        {4999999, 100000, 4, 1, 80},       // still divisor 0
        {5000000, 100000, 1, 4, 80},       // 100000 / 25000
        {5000000, 1000000, 4, 40, 400},    // above the upper limit
        {10000000, 10000, 1, 0, 40},
        {50000000, 1000000, 2, 4, 10},     // slow decimation: 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        computeRollResolution(c.d, c.points, c.channels);
        EXPECT_EQ(c.factor, rollFactor);
        EXPECT_EQ(c.resolution, rollResolutionInSamples);
    }
}

TEST_F(RollRecords, SingleSequenceShutsDownOnlyOnceTheRecordIsFull)
{
    acqSetup.singleSequence = 1;
    rollInfo[0].didx = 1;
    rollUnfillsInWfm = 100;
    EXPECT_EQ(1, rollAcqShutDownIfWfmFilled());
    handOver(0, 300, 0);
    updateRollInfoStructForAllChannelsWithFifo();
    EXPECT_EQ(-200, rollUnfillsInWfm);
    posted();
    EXPECT_EQ(0, rollAcqShutDownIfWfmFilled());
    EXPECT_TRUE(rollAcqHwOff);
    EXPECT_EQ(1, posted()) << "acqHwShutDown";
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_ACQINIT), 0, 0)) << "the acquisition init line raised";
}

int32_t demux(DemuxRegisterIndex r, int32_t didx) { return raxRead(demuxRegister(r), didx, 0); }

TEST_F(RollRecords, SetUpPutsTheDemuxesIntoRollAndLeavingRollTakesThemOut)
{
    // 60000000 is still fast but lowers the resolution to 10; 100000000 is slow and leaves the 40
    // set below.
    struct Case {
        uint32_t d;
        int32_t fast, resolution;
    } cases[] = {{1000, 1, 40}, {60000000, 1, 10}, {100000000, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // The decimation is spread over two 16-bit registers: 60000000 is written as 915 and
        // 34560.
        raxWrite(demuxRegister(DEMUX_DFACTMSBS), 2, 0, static_cast<int32_t>(c.d >> 16), nullptr);
        raxWrite(demuxRegister(DEMUX_DFACTLSBS), 2, 0, static_cast<int32_t>(c.d & 0xFFFF), nullptr);
        tSetup = TimebaseSetup{};
        tSetup.acqRecordPoints = 500;
        // Ids are single bits, 1, 2, 4 and 8 for demultiplexers 1 to 4, so id 4 turns into didx 3.
        tSetup.chanDemuxIds[0][0] = 1;
        tSetup.chanDemuxIds[0][1] = 4;   // channel 0 interleaved: the last id acquires
        tSetup.chanDemuxIds[2][0] = 2;
        mainTimeBase.numChannels = 2;
        rollResolutionInSamples = 40;
        // All enables start at 1, so a 0 after a fast set-up shows that the set-up itself switched
        // them off.
        for (int32_t didx = 1; didx <= 4; ++didx)
            raxWrite(demuxRegister(DEMUX_PTAVAIL_INTEN), didx, 0, 1, nullptr);
        setUpRollRecords();
        EXPECT_EQ(c.fast, rollFastSampling);
        EXPECT_EQ(c.resolution, rollResolutionInSamples);
        EXPECT_EQ(500, rollUnfillsInWfm);
        EXPECT_EQ(3, rollInfo[0].didx);
        EXPECT_EQ(0, rollInfo[1].didx);
        EXPECT_EQ(2, rollInfo[2].didx);
        EXPECT_EQ(0x3FFFu, rollInfo[2].agStop);
        EXPECT_EQ(1, rollInfo[2].newRecord);
        for (int32_t didx = 1; didx <= 4; ++didx) {
            SCOPED_TRACE(didx);
            EXPECT_EQ(1, demux(DEMUX_RUNIGN, didx));
            EXPECT_EQ(1, demux(DEMUX_FGO, didx));
            EXPECT_EQ(1, demux(DEMUX_BREGROLL, didx));
            EXPECT_EQ(0x3FFF, demux(DEMUX_AGSTOPLSB, didx));
            EXPECT_EQ(c.fast ? 0 : 1, demux(DEMUX_PTAVAIL_INTEN, didx)) << "interrupts only off the FIFO path";
        }
        recallHWSettingsThenExitRoll();
        for (int32_t didx = 1; didx <= 4; ++didx) {
            EXPECT_EQ(0, demux(DEMUX_RUNIGN, didx));
            EXPECT_EQ(0, demux(DEMUX_FGO, didx));
            EXPECT_EQ(0, demux(DEMUX_BREGROLL, didx));
        }
    }
    raxWrite(demuxRegister(DEMUX_DFACTMSBS), 2, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_DFACTLSBS), 2, 0, 0, nullptr);
}

TEST_F(RollRecords, ThePointAvailableInterruptPostsAndStaysOffUntilTheMovesAreDone)
{
    rollFastSampling = 0;   // B-register path: interrupts announce the samples
    loadRollInfoStruct();
    EXPECT_EQ(intSvcPointAvail, &ptAvailIntrHdlr) << "installed at roll set-up";
    enablePtAvailIntrFromAllDemuxs();
    // Set again so that the handler runs on the B-register path whatever the set-up chose.
    rollFastSampling = 0;
    posted();
    // Called through the installed pointer, as the interrupt would be. The handler switches the
    // enables off on all four demultiplexers, so no further interrupt arrives before the samples
    // are moved.
    intSvcPointAvail();
    EXPECT_EQ(1, posted());
    for (int32_t didx = 1; didx <= 4; ++didx)
        EXPECT_EQ(0, demux(DEMUX_PTAVAIL_INTEN, didx));
    stopAcqNow();
}

// The roll records on the simulated board's roll: the ring advanced by hand, every
// channel a ramp. Channel 0 on demultiplexer 1, channel 3 on demultiplexer 4.
class RollOnBoard : public RollRecords {
protected:
    void SetUp() override
    {
        RollRecords::SetUp();
        demuxAcqSimReset();
        // Without automatic advance the ring moves when a test calls demuxRollSimAdvance, so exact
        // sample counts can be expected.
        demuxRollSimSetAutoAdvance(false);
        demuxAcqSimSetPattern(-1, 1, 1, 0);
        raxWrite(demuxRegister(DEMUX_DFACTMSBS), 2, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_DFACTLSBS), 2, 0, 1000, nullptr);   // fast
        tSetup = TimebaseSetup{};
        tSetup.acqRecordPoints = static_cast<int32_t>(kPoints);
        tSetup.chanDemuxIds[0][0] = 1;
        tSetup.chanDemuxIds[3][0] = 8;
        mainTimeBase.numChannels = 2;
    }
    void TearDown() override
    {
        // The acquisition is stopped before roll is left; enableFifo is set again because the DMA
        // test clears it. The base restores tSetup last, when nothing here uses it any more.
        stopAcqNow();
        recallHWSettingsThenExitRoll();
        enableFifo = 1;
        demuxAcqSimReset();
        raxWrite(demuxRegister(DEMUX_DFACTLSBS), 2, 0, 0, nullptr);
        RollRecords::TearDown();
    }
    // Set-up, then the acquisition init line released: the demultiplexers roll.
    static void startRoll()
    {
        // The records must be ready before the init line is released, since that sets the
        // demultiplexers rolling.
        loadRollInfoStruct();
        raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 0, nullptr);   // LO
        ASSERT_TRUE(demuxRollSimRolling(0));
    }
};

TEST_F(RollOnBoard, TheFifoTakesTheBanksNewestSamplesInOrderAndAStalledCopyLeavesNulls)
{
    startRoll();
    ASSERT_EQ(1, isUsingFifo());
    // With 400 the 68 samples gathered below never reach a hand-over, so they stay in the first
    // bucket at indices 0 to 67.
    rollResolutionInSamples = 400;   // no hand-over here
    // Three polls of 16 samples, a full bank each time, so no sample is lost: 48 in a row.
    for (int poll = 0; poll < 3; ++poll) {
        demuxRollSimAdvance(16);
        writeBregsDataToFifo();
    }
    for (int32_t t = 0; t < 48; ++t)
        ASSERT_EQ(demuxRollSimWord(0, t), rollFifo[0][t]) << t;
    EXPECT_EQ(demuxRollSimWord(3, 47), rollFifo[3][47]);
    // The copy task stalled for 20 samples: the bank holds only the newest 16.
    demuxRollSimAdvance(20);
    writeBregsDataToFifo();
    // 48 + 20 = 68. Samples 48 to 51 had left the bank and are null, and 52 to 67 are its newest
    // 16, so FIFO positions still match sample times.
    EXPECT_EQ(68, rollFifoInfo.writeCurrentIndex.load());
    for (int32_t t = 48; t < 52; ++t)
        EXPECT_EQ(0x8000, rollFifo[0][t]) << t;
    for (int32_t t = 52; t < 68; ++t)
        EXPECT_EQ(demuxRollSimWord(0, t), rollFifo[0][t]) << t;
}

TEST_F(RollOnBoard, TheDmaPathMovesWholeBlocksOfTheRingIntoTheSlot)
{
    enableFifo = 0;
    startRoll();
    ASSERT_EQ(0, isUsingFifo());
    Slot slot, slot3;
    demuxRollSimAdvance(100);   // blocks 0-2 complete, block 3 being written
    EXPECT_EQ(64, updateRollInfoForAllChannels()) << "two blocks; the one written last stays";
    EXPECT_EQ(static_cast<int32_t>(kPoints) - 64, rollUnfillsInWfm);
    moveAcqToSlotRoll(0, &slot.wfm);
    moveAcqToSlotRoll(3, &slot3.wfm);
    // The newest sample ends here, 32 bytes past the post-charge start, so the samples are located
    // backwards from this point.
    const uint32_t end = slot.wfm.getPostChargeStartOffsetInBytes() + 32;
    EXPECT_EQ(32u + 2 * kPoints + 128, slot.wfm.getPostChargeStartOffsetInBytes());
    for (int32_t t = 0; t < 64; ++t)
        ASSERT_EQ(demuxRollSimWord(0, t), slot.word(end - 128 + 2 * t)) << t;
    EXPECT_EQ(0x8000, slot.word(end - 130));
    EXPECT_EQ(1, raxRead(demuxRegister(DEMUX_PTAVAIL_INTEN), 2, 0)) << "demultiplexer 2 re-enabled";
    // The next cycle goes on where this one stopped.
    demuxRollSimAdvance(60);   // 160: block 5 being written
    // Of 160 samples the five blocks 0 to 4 are complete; holding back block 4 leaves 128, of
    // which 64 were taken before.
    EXPECT_EQ(64, updateRollInfoForAllChannels());
    moveAcqToSlotRoll(0, &slot.wfm);
    moveAcqToSlotRoll(3, &slot3.wfm);
    const uint32_t end2 = slot.wfm.getPostChargeStartOffsetInBytes() + 32;
    for (int32_t t = 0; t < 128; ++t) {
        ASSERT_EQ(demuxRollSimWord(0, t), slot.word(end2 - 256 + 2 * t)) << t;
        ASSERT_EQ(demuxRollSimWord(3, t), slot3.word(end2 - 256 + 2 * t)) << t;
    }
}

TEST_F(RollOnBoard, AStartRequestAlwaysLeavesARunningCopyTask)
{
    // Starts falling anywhere on the task's decision to end: each leaves a task.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        copyBregsDataStart();
        turnOffCopyBregsDataFlag();
        // Delays of 0, 1 and 2 ticks shift the second start against the moment at which the task
        // sees the cleared flag.
        taskDelay(round % 3);
        copyBregsDataStart();
        // Gives a task that had already decided to end the time to do so; otherwise a dying task
        // could pass as a running one.
        taskDelay(2);
        ASSERT_EQ(1, copyBregsTaskRunning.load());
        ASSERT_NE(ERROR, taskNameToId("copyBregsData")) << "marked running, but no task";
    }
    // A stop of slot use takes the mark: the next start spawns a task of its own and
    // the old one ends, so that one task fills the FIFO.
    const TASK_ID old = taskNameToId("copyBregsData");
    turnOffCopyBregsTaskRunning();
    copyBregsDataStart();
    // Waits at most 100 ticks for the old task to go. Until then the name lookup below could meet
    // two tasks with the same name.
    for (int k = 0; k < 100 && taskIdVerify(old) == OK; ++k)
        taskDelay(1);
    EXPECT_EQ(ERROR, taskIdVerify(old));
    const TASK_ID fresh = taskNameToId("copyBregsData");
    EXPECT_NE(ERROR, fresh);
    EXPECT_NE(old, fresh);
    // No task may be left running for the next test, so the flag is cleared and the task's end is
    // awaited.
    turnOffCopyBregsDataFlag();
    for (int k = 0; k < 100 && copyBregsTaskRunning.load() != 0; ++k)
        taskDelay(1);
    EXPECT_EQ(0, copyBregsTaskRunning.load());
}

}  // namespace
