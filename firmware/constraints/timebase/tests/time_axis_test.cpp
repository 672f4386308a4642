// The time axis a remote user reads, on the instrument's own definition: the
// time/div written through the user-unit control, the horizontal reference (the
// trigger position in percent of the record), the trigger position time in seconds,
// and the preamble's sample interval and trigger point that follow.
#include "timebase_fixture.h"

namespace tbtest {
namespace {

constexpr uint32_t kTimePerDiv = 0x009EC07C;
constexpr uint32_t kMultiplier = 0x009F4060, kUnitOffset = 0x009F8060;
constexpr uint32_t kSampleInterval = 0x00688060, kDuration = 0x00684060, kFirstPoint = 0x01388060;
constexpr uint32_t kPreXIncr = 0x010DC060, kPrePtOff = 0x016F4058, kPreSource = 0x00E6C0F0;
constexpr uint32_t kCh1 = 0x00448004;

class TimeAxis : public TimeBase {
protected:
    void SetUp() override
    {
        TimeBase::SetUp();
        ASSERT_EQ(transaction(kPreSource, kCh1), 0);
    }
};

// As the definition starts: seconds are seconds, the trigger sits at the middle of
// the record and the trigger position time is 0 s from it.
TEST_F(TimeAxis, DefinitionStartsWithTheTriggerAtTheMiddleAndNoUnitScaling)
{
    EXPECT_EQ(value<double>(kMultiplier), 1.0);
    EXPECT_EQ(value<double>(kUnitOffset), 0.0);
    EXPECT_EQ(value<double>(kHRef), 50.0);
    EXPECT_EQ(value<double>(kDelayHRef), 50.0);
    EXPECT_EQ(value<double>(kTPos), 0.0);
    EXPECT_EQ(value<double>(kTrigPosition), 0.0);
}

// Time/div written as a remote user writes it (the user-unit control): the row in
// use is that time/div, and the preamble's sample interval is the spacing of the
// record over its ten divisions; the trigger point (PT_OFF) is the reference's
// share of the record and the first point lies that far before the trigger.
TEST_F(TimeAxis, TimePerDivisionGivesTheRecordsSpacingAndTriggerPoint)
{
    struct Case {
        double timePerDiv;
        double href;
        int32_t length;
        double xincr;
        int64_t ptOff;
    } cases[] = {
        {1e-6, 50.0, 5000, 2e-9, 2500},
        {2e-6, 50.0, 5000, 4e-9, 2500},
        {10e-6, 50.0, 5000, 20e-9, 2500},
        {10e-6, 20.0, 5000, 20e-9, 1000},
        {100e-6, 50.0, 5000, 200e-9, 2500},
        {1e-3, 10.0, 5000, 2e-6, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timePerDiv);
        ASSERT_EQ(transaction({set(kTimePerDiv, c.timePerDiv), set(kHRef, c.href)}), 0);
        EXPECT_DOUBLE_EQ(value<double>(kTDiv), c.timePerDiv);
        EXPECT_DOUBLE_EQ(value<double>(kTimePerDiv), c.timePerDiv);
        ASSERT_EQ(value<int32_t>(kRLen), c.length);
        EXPECT_DOUBLE_EQ(value<double>(kHRef), c.href);
        EXPECT_EQ(value<double>(kTPos), 0.0);
        EXPECT_DOUBLE_EQ(value<double>(kDuration), 10 * c.timePerDiv);
        EXPECT_NEAR(value<double>(kSampleInterval), c.xincr, c.xincr * 1e-7);   // single-precision table
        EXPECT_NEAR(value<double>(kPreXIncr), c.xincr, c.xincr * 1e-7);
        EXPECT_EQ(value<int64_t>(kPrePtOff), c.ptOff);
        EXPECT_NEAR(value<double>(kFirstPoint), -c.href / 100 * 10 * c.timePerDiv, c.timePerDiv * 1e-6);
    }
}

// A trigger position time moves the trigger point by that many sample intervals
// from the reference, as the timebase places it.
TEST_F(TimeAxis, TriggerPositionTimeMovesTheTriggerPointFromTheReference)
{
    ASSERT_EQ(transaction({set(kTimePerDiv, 10e-6), set(kHRef, 50.0), set(kTrigPosition, 2e-6)}), 0);
    EXPECT_DOUBLE_EQ(value<double>(kTPos), 2e-6);
    EXPECT_DOUBLE_EQ(value<double>(kTrigPosition), 2e-6);
    EXPECT_EQ(value<double>(kHRef), 50.0);
    EXPECT_EQ(value<int64_t>(kPrePtOff), 2500 - 100);   // 2 us at 20 ns
    EXPECT_NEAR(value<double>(kFirstPoint), 2e-6 - 50e-6, 1e-12);
}

}  // namespace
}  // namespace tbtest
