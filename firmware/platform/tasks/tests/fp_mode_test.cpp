// Floating-point modes of a task and the initial status of new tasks.
#include "platform/fp_mode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "run_in_task.h"
#include "sysLib.h"

namespace {

float third(float numerator)
{
    volatile float n = numerator;
    volatile float d = 3.0f;
    return n / d;
}

// Each mode must change how the task really rounds: +1/3 and -1/3 tell all four apart.
TEST(FpModeTest, RoundingModeIsHowTheTaskRounds)
{
    struct {
        UINT32 mode;
        bool positiveRoundsUp;
        bool negativeRoundsUp;   // toward +inf
    } cases[] = {
        {0, true, false},    // nearest: 1/3 rounds up in magnitude
        {1, false, true},    // toward zero
        {2, true, true},     // toward +inf
        {3, false, false},   // toward -inf
    };
    float nearestPositive = 0.0f;
    ASSERT_TRUE(fwtest::runInTask([&] { nearestPositive = third(1.0f); }));
    const float lowPositive = 0.3333333134651184f;
    const float highPositive = 0.3333333432674408f;
    ASSERT_EQ(highPositive, nearestPositive);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        float positive = 0.0f;
        float negative = 0.0f;
        UINT32 readBack = 99;
        ASSERT_TRUE(fwtest::runInTask([&] {
            setFpRoundMode(c.mode | 0xF0);
            readBack = getFpRoundMode();
            positive = third(1.0f);
            negative = third(-1.0f);
        }));
        EXPECT_EQ(c.mode, readBack);
        EXPECT_EQ(c.positiveRoundsUp ? highPositive : lowPositive, positive);
        EXPECT_EQ(c.negativeRoundsUp ? -lowPositive : -highPositive, negative);
    }
}

TEST(FpModeTest, SettersReplaceOnlyTheirBits)
{
    ASSERT_TRUE(fwtest::runInTask([] {
        setFpRoundMode(1);
        setFpExc(0);
        EXPECT_EQ(0u, getFpRoundMode());
        EXPECT_EQ(0.3333333432674408f, third(1.0f)) << "host rounding not back to nearest";

        setFpExc(0xFF);
        EXPECT_EQ(0xFCu, getFpExc());
        setFpRoundMode(2);
        EXPECT_EQ(0xFEu, getFpExc());

        UINT32 otherMsrBits = vxMsrGet() & ~FP_EXC_MODE_MASK;
        setFpExcMode(0xFFFF);
        EXPECT_EQ(0x900u, getFpExcMode());
        EXPECT_EQ(otherMsrBits, vxMsrGet() & ~FP_EXC_MODE_MASK);
        setFpExcMode(0x100);
        EXPECT_EQ(0x100u, getFpExcMode());
    }));
}

// The enables are recorded per task; they must not turn into host traps, which
// would raise SIGFPE against the whole process.
TEST(FpModeTest, EnabledExceptionsDoNotTrapTheProcess)
{
    double quotient = 0.0;
    double invalid = 0.0;
    ASSERT_TRUE(fwtest::runInTask([&] {
        setFpExcMode(FP_EXC_MODE_MASK);
        setFpExc(FP_EXC_ENABLE_VE | FP_EXC_ENABLE_OE | FP_EXC_ENABLE_UE | FP_EXC_ENABLE_ZE |
                 FP_EXC_ENABLE_XE);
        volatile double zero = 0.0;
        quotient = 1.0 / zero;
        invalid = zero / zero;
    }));
    EXPECT_TRUE(std::isinf(quotient));
    EXPECT_TRUE(std::isnan(invalid));
}

// Tasks made before overrideFPdefaults keep the kernel default; later ones
// start with DefaultFPCSR.
TEST(FpModeTest, NewTasksStartWithTheDefaultStatusOnceOverridden)
{
    UINT32 exc = 99;
    ASSERT_TRUE(fwtest::runInTask([&] { exc = getFpExc(); }));
    EXPECT_EQ(0u, exc);

    overrideFPdefaults();
    ASSERT_TRUE(fwtest::runInTask([&] { exc = getFpExc(); }));
    EXPECT_EQ(0x10u, exc);

    DefaultFPCSR = 0x43;
    float positive = 0.0f;
    UINT32 round = 99;
    ASSERT_TRUE(fwtest::runInTask([&] {
        exc = getFpExc();
        round = getFpRoundMode();
        positive = third(1.0f);
    }));
    DefaultFPCSR = 0x10;
    EXPECT_EQ(0x43u, exc);
    EXPECT_EQ(3u, round);
    EXPECT_EQ(0.3333333134651184f, positive);
}

}  // namespace
