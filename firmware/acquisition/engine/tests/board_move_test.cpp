// The real-time mover on the simulated board, end to end: the engine acquires frames
// whose samples the board's back door injects, and each frame lands in its slot as
// its channel's pattern from the trigger-aligned start, also when the start lies
// before the frame and wraps to its end, and when the transfer comes in 6000-word
// pieces.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/ti_limits.h"
#include "timebase_engine_step.h"
#include "board_engine_env.h"
#include "demux_acq_sim.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "pai_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "taskLib.h"
#include "mapper/up_data_sender.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGaverage = 0x0009C004;

constexpr int32_t kAcquiredFramesParameter = 0x014F0054;
// The start value -1 cannot be a frame count, so a test can tell "nothing was sent" from a count
// of 0. Being atomic, it stays valid whichever thread runs the receiving callback.
std::atomic<int32_t> framesUpMapped{-1};

class BoardEnvironment : public ::testing::Environment {
public:
    // This belongs in a global environment rather than in the fixture because
    // acqCreateDefaultWfmHeaderTemplates asserts on a second call in the same program. The sender
    // has to be in its queue entry before the callbacks are registered through that entry.
    void SetUp() override
    {
        boardtest::setUpBoardEngine(79, true);
        acqCreateDefaultWfmHeaderTemplates();
        UpMapperQueues[UPQ_IMMEDIATE] = new MapperUpDataSender();
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                // The size test keeps the cast from reading four bytes out of a payload of another
                // width.
                if (id == kAcquiredFramesParameter && size == 4)
                    framesUpMapped = *static_cast<const int32_t*>(data);
            });
    }
};
// The initialiser registers the environment before main starts the tests. gtest takes ownership of
// the object, so it is not deleted here.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

using boardtest::asDelivered;
using boardtest::cycleEnded;
using boardtest::eventually;

// A slot of frames curves of points samples each.
struct Slot {
    // The fill 0x1234 cannot pass for a result: a delivered sample has a zero low byte and the
    // null is 0x8000, so a sample the mover skipped shows up as a mismatch.
    Slot(int32_t points, int32_t frames)
        : storage(static_cast<size_t>(points) * static_cast<size_t>(frames), 0x1234),
          wfm(frames > 1 ? WfmFacade(static_cast<uint32_t>(frames)) : WfmFacade(WFMDATA_VECTOR, 1))
    {
        // The sizes are set before the buffers are laid out. The tests read frame f from storage[f
        // * points], so the curves must lie back to back in frame order.
        for (int32_t f = 0; f < frames; ++f)
            wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, static_cast<uint32_t>(points), 0, 0, 0,
                                          static_cast<uint32_t>(f), 0);
        wfm.layOutCurveBuffers(storage.data(), static_cast<uint32_t>(storage.size() * 2));
        wfm.setCurveStorage(storage.data(), static_cast<unsigned>(storage.size() * 2));
    }
    // Declared ahead of wfm so that it is constructed first and destroyed last. The facade is
    // given the raw data pointer, so storage must not be resized after construction.
    std::vector<int16_t> storage;
    WfmFacade wfm;
};

// Puts the global timebase and acquisition setups into a state that matches the simulated board,
// and restores the former values afterwards so that the tests do not depend on their order.
class BoardMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedT_ = tSetup;
        savedA_ = acqSetup;
        // The board's timing (demux_acq_sim.h); channel k on demultiplexer k.
        tSetup.siVal = 1e-9f;
        tSetup.btlStep = tSetup.siVal;
        tSetup.btlTimeBase = DEMUX_ACQ_SIM_BTL_BASE_SAMPLES * tSetup.siVal;
        tSetup.postTTime = 0;
        // One byte per point has to agree with the 0 written to DEMUX_WORDEN further down;
        // TearDown writes the 1 back.
        tSetup.bytesPerPoint = 1;
        tSetup.decimation = 1;
        tSetup.deciIlvRatio = 1;
        tSetup.ilvRatio = 1;
        tSetup.tiSelect = 0;
        tSetup.frameDemuxCount = 0;
        tSetup.interpOn = 0;
        tSetup.hiResScale = 0;
        for (int k = 0; k < 4; ++k) {
            tSetup.chanSkew[k] = 0;
            // The entry is a bit mask, not an index: channel 3 gets 1 << 3 = 8. The zeros in the
            // other entries mean that no further demultiplexer takes part.
            tSetup.chanDemuxIds[k][0] = 1 << k;
            for (int d = 1; d < 4; ++d)
                tSetup.chanDemuxIds[k][d] = 0;
        }
        for (TiCalEntry& e : cc_acqTICons[0]) {
            e.fullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
            e.zeroOffset = 0;
            e.gain = 32767;
        }
        // Called once the calibration entries are filled, so that the scaling is taken from the
        // new values.
        assignTIcalScaling(0, 0);
        pseudo_acq_dma = 0;
        // Eight-bit samples: the digitizers' transfers one byte per sample.
        raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 0, nullptr);
        acqSetup = AcqSetup{};
        acqSetup.acqType = ACQ_TYPE_RT;
    }
    void TearDown() override
    {
        raxWrite(demuxRegister(DEMUX_WORDEN), 0, 0, 1, nullptr);
        demuxAcqSimReset();
        tSetup = savedT_;
        acqSetup = savedA_;
    }

private:
    TimebaseSetup savedT_{};
    AcqSetup savedA_{};
};

}  // namespace

TEST_F(BoardMove, EachFrameLandsInItsSlotAsItsPatternFromTheTriggerAlignedStart)
{
    // A record starts at trigger - pre. In the wrap case, trigger 20 with pre 100 gives -80, so in
    // a frame of 768 the first 80 samples come from 688 to 767 and the other 420 from 0 to 419. In
    // the 6000-word case, 1000 - 3000 = -2000 puts the first 2000 samples at the end of the 16000,
    // so the wrap falls inside the first piece. Its post of 8999 just reaches the last record
    // sample, 11999 - 3000 after the trigger.
    struct Case {
        const char* what;
        int engine;
        uint32_t mode;
        int32_t queueBytes, points, pre, post;
        std::vector<int32_t> triggers;   // trigger sample of each frame
    } cases[] = {
        {"frames of the per-frame engine", 1, DIGsample, 768, 500, 100, -1, {300, 150, 120}},
        {"frames of the one-splat engine", 2, DIGsample, 768, 500, 100, -1, {200, 101, 250, 260}},
        {"starts before their frames wrap to the frames' ends", 2, DIGsample, 768, 500, 100, 420, {20, 60, 99}},
        {"a first average in 6000-word pieces across the wrap", 1, DIGaverage, 16000, 12000, 3000, 8999, {1000}},
        {"a first average of 15000 samples", 2, DIGaverage, 16000, 15000, 2000, -1, {2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t frames = boardtest::armPatternedFrames(c.triggers, c.post);
        // The extra quarter sample keeps the start clear of a sample boundary. With trigger 300 at
        // phase 0.5 and pre 100 it is 300.5 - 100.25 = 200.25, hence sample 200; with trigger 20
        // it is -79.75, which must go down to -80 and not towards zero.
        tSetup.preTTime = (c.pre + 0.25) * tSetup.siVal;
        tSetup.acqRecordPoints = c.points;
        tSetup.sampleQueueLength = c.queueBytes;
        use_acq_engine = c.engine;
        // Comes after the setup fields and the engine choice and before the start: the step works
        // from them and leaves the frame count in tSetup.curFrameCount.
        acqtest::timebaseEngineStep(true, frames);
        acqSetup.acqMode = c.mode;
        acqSetup.averageCount = 4;
        // The reset request makes this the first acquisition of a new accumulation. The average of
        // 4 is then still the frame itself and can be compared with the bare pattern.
        acqSetup.accumResetRequest = 1;
        startAcqEngine();
        // Takes and acknowledges the inputAvailable signal and waits for an idle engine. Otherwise
        // the move could race the engine, and the next case would find a stale message.
        ASSERT_TRUE(cycleEnded());
        ASSERT_EQ(frames, acqEngGetAcquiredFrameCount(0));

        for (int k : {0, 3}) {
            Slot slot(c.points, frames);
            moveAcqToSlot(k, &slot.wfm);
            // An average merges every frame into one record: its first acquisition is frame 0.
            const int32_t moved = c.mode == DIGsample ? frames : 1;
            for (int32_t f = 0; f < moved; ++f) {
                SCOPED_TRACE(testing::Message() << "channel " << k << " frame " << f);
                int mismatches = 0;
                for (int32_t i = 0; i < c.points && mismatches < 5; ++i) {
                    // Patterns run past eight bits and the comparison uses their low byte. Channel
                    // 0, frame 1, sample 0 with pre 100 gives 10 + 40 - 100 = -50, low byte 0xCE,
                    // delivered as 0x4E00 = 19968.
                    const int64_t v = boardtest::patternValue(k, f, i, c.pre);
                    const int16_t got = slot.storage[static_cast<size_t>(f) * c.points + i];
                    if (got != asDelivered(v)) {
                        ++mismatches;
                        ADD_FAILURE() << "sample " << i << ": " << got << ", expected " << asDelivered(v);
                    }
                }
            }
        }
    }
}

TEST_F(BoardMove, ASegmentedSeriesStoppedAfterSevenOfTenFramesLeavesTheOthersNullWithoutStamps)
{
    constexpr int32_t kAsked = 10, kTaken = 7, kPoints = 500, kPre = 100;
    demuxAcqSimReset();
    // Without automatic frames the board waits for demuxAcqSimTrigger, which lets the test stop
    // the series with three frames still open.
    demuxAcqSimSetAutoFrames(false);
    // An odd base with even steps makes every value odd, so no low byte is 0. Code 0 would be
    // delivered as -32768 and look like the null expected in the frames not taken.
    demuxAcqSimSetPattern(1, 5, 2, 30);
    tSetup.preTTime = (kPre + 0.25) * tSetup.siVal;
    tSetup.acqRecordPoints = kPoints;
    tSetup.sampleQueueLength = 768;
    use_acq_engine = 1;
    acqtest::timebaseEngineStep(true, kAsked);
    ASSERT_EQ(tSetup.curFrameCount, kAsked);
    acqSetup.acqType = ACQ_TYPE_TREVANISH;
    acqSetup.acqMode = DIGsample;
    startAcqEngine();
    for (int32_t f = 0; f < kTaken; ++f) {
        // The engine arms the next frame in its own task, so the trigger is retried until the
        // board accepts it. Waiting for the frame count then makes sure that this frame is in
        // before the next trigger.
        ASSERT_TRUE(eventually([] { return demuxAcqSimTrigger(); })) << "frame " << f << " not armed";
        ASSERT_TRUE(eventually([f] { return demuxAcqSimFramesAcquired() == f + 1; }));
    }
    sdtAcqEngTrevanishStop();
    // The stop ends the series: a shutdown, then the input of the frames kept.
    RtlSignalMessage m{};
    // Unlike cycleEnded, this wait discards other messages, here the shutdown, until
    // inputAvailable arrives.
    ASSERT_TRUE(eventually([&] {
        return msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&m), sizeof m, NO_WAIT) > 0 &&
               m.signalId == static_cast<uint32_t>(sig::inputAvailable);
    }));
    ackAcqInputAvail();
    ASSERT_EQ(acqEngGetAcquiredFrameCount(0), kTaken);

    Slot slot(kPoints, kAsked);
    // Cleared so that the count checked below can come from this move alone.
    framesUpMapped = -1;
    moveAcqToSlot(1, &slot.wfm);
    EXPECT_EQ(slot.wfm.getNumberOfAcquiredTrevanishs(), kTaken);
    EXPECT_EQ(framesUpMapped.load(), kTaken);
    for (int32_t f = 0; f < kAsked; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const int16_t* frame = &slot.storage[static_cast<size_t>(f) * kPoints];
        int mismatches = 0;
        for (int32_t i = 0; i < kPoints && mismatches < 3; ++i) {
            const int16_t expected = f < kTaken ? asDelivered(5 + 30 * f + 2 * (i - kPre)) : int16_t{-32768};
            if (frame[i] != expected) {
                ++mismatches;
                ADD_FAILURE() << "sample " << i << ": " << frame[i] << ", expected " << expected;
            }
        }
        // The time stamp must be NaN for exactly the frames 7 to 9.
        EXPECT_EQ(std::isnan(slot.wfm.getTimeStampFractionalSeconds(f, 0)), f >= kTaken);
    }
    EXPECT_EQ(acqEngTakeKeptFrames(), kTaken);
}
