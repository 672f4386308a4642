// Per-frame time stamps and the dimension scales of a waveform set.
#include <gtest/gtest.h>

#include <cmath>

#include "waveform/wfm_facade.h"

namespace {

// Writes a value for one frame, dimension or copy and reads the neighbours to show that they are
// kept apart. A frame without a stamp reads a fraction that is not a number, and frame -1 reads 0
// seconds. A header duplicate is a separate object that the caller must delete.
TEST(WfmFacadeStamps, EachFrameKeepsItsOwnStampAndUnstampedFramesHaveNone)
{
    WfmFacade w;
    EXPECT_TRUE(std::isnan(w.getTimeStampFractionalSeconds(0, 0)));
    w.setTimeStampGmtSeconds(1000, 3, 0);
    w.setTimeStampFractionalSeconds(0.25, 3, 0);
    w.setTimeStampFractionalSeconds(0.5, 0, 0);
    EXPECT_EQ(w.getTimeStampGmtSeconds(3, 0), 1000);
    EXPECT_EQ(w.getTimeStampFractionalSeconds(3, 0), 0.25);
    EXPECT_EQ(w.getTimeStampFractionalSeconds(0, 0), 0.5);
    EXPECT_TRUE(std::isnan(w.getTimeStampFractionalSeconds(1, 0)));
    EXPECT_TRUE(std::isnan(w.getTimeStampFractionalSeconds(4, 0)));
    EXPECT_EQ(w.getTimeStampGmtSeconds(-1, 0), 0);

    WfmFacade* copy = w.duplicateHeader();
    EXPECT_EQ(copy->getTimeStampGmtSeconds(3, 0), 1000);
    delete copy;
}

TEST(WfmFacadeStamps, ExplicitAndImplicitScalesAreKeptPerDimension)
{
    WfmFacade w;
    w.setExplicitDimensionScale(0.001, 0, 0);
    w.setImplicitDimensionScale(4e-9, 0, 0);
    w.setImplicitDimensionScale(-0.04, 1, 0);
    EXPECT_EQ(w.getExplicitDimensionScale(0, 0), 0.001);
    EXPECT_EQ(w.getImplicitDimensionScale(0, 0), 4e-9);
    EXPECT_EQ(w.getImplicitDimensionScale(1, 0), -0.04);
}

TEST(WfmFacadeAccumulation, EtBinsArrayIsAbsentUntilCreatedAndEachCopyOwnsItsBins)
{
    WfmFacade w;
    EXPECT_EQ(w.getETBinsFilled().binsFilled, nullptr);
    w.createETBinsArray(20);
    WfmETBins* bins = &w.getETBinsFilled();
    ASSERT_NE(bins, nullptr);
    EXPECT_EQ(bins->numBins, 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(bins->binsFilled[k], 0) << k;
    // Marking the last of the 20 bins shows that the duplicate copied the array to its end, while
    // the differing addresses below show that it did not share it.
    bins->binsFilled[19] = 1;

    WfmFacade* copy = w.duplicateHeader();
    WfmETBins* copied = &copy->getETBinsFilled();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->binsFilled, w.getETBinsFilled().binsFilled);
    EXPECT_EQ(copied->binsFilled[19], 1);
    delete copy;

    w.removeETBinsArray();
    EXPECT_EQ(w.getETBinsFilled().binsFilled, nullptr);
}

// Each setter is read through the getter of the other name, 3 one way and 5 the other, which works
// only if both pairs use one counter.
TEST(WfmFacadeAccumulation, AccumulatedCountIsTheOneTheSetReports)
{
    WfmFacade w;
    w.setAccumulatedWfmCnt(3);
    EXPECT_EQ(w.accumulatedCount(), 3u);
    w.setAccumulatedCount(5);
    EXPECT_EQ(w.getAccumulatedWfmCnt(), 5u);
}

}  // namespace
