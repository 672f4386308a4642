// The waveform set's header and curve-buffer helpers the slot manager relies on:
// which kinds keep a curve, the one block of curve buffers and its layout, and
// duplicates that keep the layout but none of the buffers.
#include "waveform/wfm_set_header.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "waveform/wfm_access.h"
#include "waveform/wfm_curve_storage.h"
#include "waveform/wfm_facade.h"

namespace {

TEST(WfmSetHeader, OnlyKindsWhoseFirstWaveformHasCurveDataNeedABuffer)
{
    struct Case {
        int32_t firstType;
        int expected;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{5, 1}}) {
        WfmFacade set;
        set.addWaveform(c.firstType, 64);
        set.addWaveform(0, 64);   // only the first counts
        EXPECT_EQ(wfmIsBufferNeeded(&set), c.expected) << "type " << c.firstType;
    }
    WfmFacade empty;
    EXPECT_EQ(wfmIsBufferNeeded(&empty), 0);
}

TEST(WfmSetHeader, CurveBuffersLieOneAfterTheOtherInTheOneBlock)
{
    WfmFacade frames;   // a fast-frame set of three frames
    for (uint32_t bytes : {100u, 60u, 40u}) frames.addWaveform(2, bytes);
    ASSERT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(&frames), 200u);
    alignas(8) char block[200];
    frames.setHoldsData(1, true);
    wfmSetAllCurveBufferPtrs(&frames, block, sizeof block);
    EXPECT_EQ(frames.waveformRecord(0).curveBuffer, block);
    EXPECT_EQ(frames.waveformRecord(1).curveBuffer, block + 100);
    EXPECT_EQ(frames.waveformRecord(2).curveBuffer, block + 160);
    EXPECT_EQ(wfmGetCurveBufferStartPtr(&frames), block);
    EXPECT_EQ(wfmGetCurveBufferEndPtr(&frames), block + 100) << "the end of the first curve";
    wfmInitializeAllWaveformBuffersToNull(&frames);
    EXPECT_FALSE(frames.waveformRecord(1).holdsData);

    // A block too small for the last frame leaves it without a buffer.
    wfmSetAllCurveBufferPtrs(&frames, block, 180);
    EXPECT_EQ(frames.waveformRecord(1).curveBuffer, block + 100);
    EXPECT_EQ(frames.waveformRecord(2).curveBuffer, nullptr);
}

TEST(WfmSetHeader, DuplicateKeepsTheLayoutAndTheSlotButNoneOfTheBuffers)
{
    WfmFacade set;
    set.addWaveform(2, 32);
    set.addWaveform(3, 16);
    wfmSetVerticalPosition(&set, 1.5);
    alignas(8) char block[48];
    wfmSetAllCurveBufferPtrs(&set, block, sizeof block);
    set.setHoldsData(0, true);
    wfmSetSlotID(&set, 5);

    WfmFacade* copy = wfmHdrDuplicate(&set);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->slotId(), 5);
    EXPECT_EQ(wfmGetVerticalPosition(copy), 1.5);
    ASSERT_EQ(copy->waveformCount(), 2);
    EXPECT_EQ(copy->waveformRecord(1).dataType, 3);
    EXPECT_EQ(wfmGetSizeOfCurveBufferToAllocateInBytes(copy), 48u);
    EXPECT_EQ(copy->waveformRecord(0).curveBuffer, nullptr);
    EXPECT_FALSE(copy->waveformRecord(0).holdsData);
    EXPECT_EQ(wfmGetCurveBufferStartPtr(copy), nullptr);
    EXPECT_EQ(set.waveformRecord(0).curveBuffer, block) << "the original keeps its buffers";
    wfmSetSlotID(copy, 6);
    EXPECT_EQ(set.slotId(), 5);
    wfmHdrDelete(copy);
    wfmHdrDelete(nullptr);
    EXPECT_EQ(wfmHdrDuplicate(nullptr), nullptr);
}

}  // namespace
