// The vertical install entry: paths published, every channel's constants back to
// uncalibrated and the operating state loaded.
#include "vertical/vert_install.h"

#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/vert_cal_tables.h"
#include "vertical/vert_signal_path.h"

namespace {

TEST(VertInstall, PathsReadyWithUncalibratedConstantsAndTheOperatingState)
{
    // Fills in values that differ from the expected result, so that a field the install leaves
    // alone cannot pass as reset. The bandwidth gain of 0.99 is the opposite case: it must
    // survive.
    for (int ch = 0; ch < 4; ++ch) {
        vertStepGains[ch][3] = 0.01f;
        varigainControlIntercept[ch][0] = -0.6f;
        vertBandwidthGain[ch][0] = 0.99f;
        Paths[ch].state->dirty = 0;
        Paths[ch].state->gainRange = 9;
    }
    // Of these two entries only the first goes back to 1.0; the second has to keep its 0.97.
    vert50OhmGainLoss[0] = 0.5f;
    vert50OhmGainLoss[1] = 0.97f;
    vertSignalPaths = nullptr;

    // The path pointer was cleared just before, so finding it equal to Paths afterwards shows that
    // this call published it.
    vertInstall();

    EXPECT_EQ(Paths, vertSignalPaths);
    EXPECT_EQ(1.0f, vert50OhmGainLoss[0]);
    EXPECT_EQ(0.97f, vert50OhmGainLoss[1]);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_TRUE(std::isnan(vertStepGains[ch][3]));
        EXPECT_TRUE(std::isnan(varigainControlIntercept[ch][0]));
        EXPECT_EQ(0.99f, vertBandwidthGain[ch][0]);
        const VertPathState* s = pathStateOf(ch);
        EXPECT_EQ(0xc0, s->flags);
        EXPECT_EQ(3, s->gainRange);
        EXPECT_EQ(0xffu, s->dirty);
        EXPECT_FLOAT_EQ(0.1f, s->voltsPerDiv);
        EXPECT_EQ(0.0f, s->offset);
    }
}

}  // namespace
