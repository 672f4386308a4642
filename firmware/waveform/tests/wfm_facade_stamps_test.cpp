// Per-frame time stamps and the dimension scales of a waveform set.
#include <gtest/gtest.h>

#include <cmath>

#include "waveform/wfm_facade.h"

namespace {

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

}  // namespace
