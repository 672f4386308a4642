// The AMI communication type as the trigger aborter's user on the simulated board:
// a frame whose serial-data samples stay between the AMI thresholds in every bit
// window after the presample keeps its place; one whose pulse leaves them in any
// window is dropped by prepareToMove.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "acquisition/horizontal/tests/aborter_board_fixture.h"
#include "run_in_task.h"
#include "trigger/comm_types.h"

using fwtest::LogCapture;
using fwtest::runInTaskState;

namespace {

using namespace aborterboard;

class AmiAborterBoard : public AborterBoardFixture {
protected:
    void SetUp() override
    {
        AborterBoardFixture::SetUp();
        // 1 V/div on channel 1, centred: the thresholds are the levels in volts.
        ami_.attachToSource(&source_);
        ami_.attachToInfo(&pulseForm_);
        ami_.attachToCommon(&common_);
        ami_.attachToBits(&bits_);
        ami_.setAborter(&aborter_);
        ami_.setThresholdModel(&high_, &low_);
        ami_.setCommImplementor(&impl_);
        high_.attachToSource(&source_);
        high_.attachToLevel(&highLevel_);
        low_.attachToSource(&source_);
        low_.attachToLevel(&lowLevel_);
        aborter_.activate();
    }

    struct NoImplementor : PNImplementor {
        double timeSkew() override { return 0.0; }
        int32_t timeInterpolator() override { return 0; }
    };
    // A bit of 16 samples; 4 bits, 1 of them before the trigger: windows 0 and 1
    // cover samples [16, 21) and [32, 37) after it.
    AnEnumInfo source_{WFMch1};
    AnEnumInfo pulseForm_{0x00E4C084u};   // TRIGplusOne
    CommCommonInfo common_{0, 0, static_cast<float>(1.0 / (16.0 * static_cast<double>(kSi)))};
    CommBitInfo bits_{1, 4};
    AFloatInfo highLevel_{kUpper};
    AFloatInfo lowLevel_{-kUpper};
    ChannelTriggerInfo channels_[4] = {{0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}};
    // Models live until power-off: never destroyed, but kept reachable.
    template <class T>
    static T& keptForever(T* model)
    {
        // Never destroyed either: the leak check runs after static destructors.
        static auto* models = new std::vector<const void*>();
        models->push_back(model);
        return *model;
    }
    TriggerLevelModel& high_ = keptForever(new TriggerLevelModel(1));
    TriggerLevelModel& low_ = keptForever(new TriggerLevelModel(0));
    NoImplementor impl_;
    CATypeModel& ami_ = keptForever(new CATypeModel(channels_));
};

}  // namespace

TEST_F(AmiAborterBoard, FramesWhoseSamplesLeaveABitWindowAreDropped)
{
    struct Case {
        const char* what;
        int32_t sample;   // after the trigger, -1: none
        int16_t value;
        int good;
    };
    const Case cases[] = {
        {"every window inside the thresholds", -1, 0, 1},
        {"a pulse above the high threshold in window 0", 18, kBad, 0},
        {"below the low threshold in window 1", 34, -kBad, 0},
        {"on the high threshold's level", 16, kLevel, 0},
        {"between the windows", 25, kBad, 1},
        {"after the last window", 48, kBad, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acquire(100);
        if (c.sample >= 0)
            poke(c.sample, c.value);
        EXPECT_EQ(prepareToMove(), c.good);
        EXPECT_EQ(frameFailed(0), 1 - c.good);
    }
    // In the eye diagram the model takes the aborter out: every frame is kept.
    aborter_.deactivate();
    acquire(100);
    poke(18, kBad);
    EXPECT_EQ(prepareToMove(), 1);
}
