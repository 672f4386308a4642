#include <gtest/gtest.h>

#include <cmath>

#include "front_end_sim.h"
#include "input_signal_sim.h"

namespace {

class InputSignalSimTest : public ::testing::Test {
protected:
    void TearDown() override { inputSignalSimClear(-1); }
    static double volts(int ch, double phase) { return acqboard::inputSignalValue(ch, phase) * FRONT_END_SIM_INPUT_VOLTS; }
};

TEST_F(InputSignalSimTest, WithoutAModelEachChannelKeepsItsSineAndPeriod)
{
    for (double p : {0.0, 0.1, 0.25, 0.6})
        EXPECT_DOUBLE_EQ(acqboard::inputSignalValue(2, p), std::sin(2.0 * M_PI * p));
    EXPECT_EQ(acqboard::inputSignalPeriodUnits(2, 5000), 5000);
    EXPECT_FALSE(acqboard::inputSignalOn(2));
}

TEST_F(InputSignalSimTest, APulseRisesAndFallsLinearlyAroundItsTop)
{
    // 3 V on 0.2 V, rising at a quarter of the period for 5 %, 12.5 % wide.
    ASSERT_EQ(boardSignal(0, INPUT_PULSE, 3000, 200, 1953125, 250, 125, 50, 0), 0);
    const uint32_t generation = acqboard::inputSignalGeneration();
    struct Case {
        double phase, volts;
    } cases[] = {{0.0, 0.2}, {0.2499, 0.2}, {0.275, 1.7}, {0.3, 3.2}, {0.37, 3.2}, {0.4, 1.7}, {0.5, 0.2},
                 {1.3, 3.2}, {-0.7, 3.2}};
    for (const Case& c : cases)
        EXPECT_NEAR(volts(0, c.phase), c.volts, 1e-9) << c.phase;
    EXPECT_EQ(acqboard::inputSignalPeriodUnits(0, 2500), 4882);   // 1953.125 ns in 0.4 ns, even
    EXPECT_DOUBLE_EQ(acqboard::inputSignalValue(1, 0.25), 1.0);  // the other channels keep the sine
    // Clipped at 2 V; a period under 16 samples keeps the channel's own.
    ASSERT_EQ(boardSignal(0, INPUT_PULSE, 3000, 200, 4000, 250, 125, 50, 2000), 0);
    EXPECT_NEAR(volts(0, 0.3), 2.0, 1e-9);
    EXPECT_EQ(acqboard::inputSignalPeriodUnits(0, 2500), 2500);
    EXPECT_NE(acqboard::inputSignalGeneration(), generation);
    EXPECT_EQ(boardSignal(4, INPUT_PULSE, 1, 0, 0, 0, 0, 0, 0), -1);
    ASSERT_EQ(boardSignalOff(0), 0);
    EXPECT_DOUBLE_EQ(acqboard::inputSignalValue(0, 0.25), 1.0);
}

TEST_F(InputSignalSimTest, AnNrzPatternTakesItsBitsInTurnWithRampsIntoEachChange)
{
    // 0xB4, bit 0 first: 0 0 1 0 1 1 0 1; 1 V on -0.5 V; ramps of 2 % of the period.
    ASSERT_EQ(boardSignalNrz(-1, 1000, -500, 8000, 0xB4, 8, 20, 0), 0);
    const int bits[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int b = 0; b < 8; ++b)
        EXPECT_NEAR(volts(3, (b + 0.5) / 8.0), bits[b] ? 0.5 : -0.5, 1e-9) << b;
    // Half-way through the ramp into bit 2 (0 to 1) and into bit 3 (1 to 0).
    EXPECT_NEAR(volts(3, 2.0 / 8.0 + 0.01), 0.0, 1e-9);
    EXPECT_NEAR(volts(3, 3.0 / 8.0 + 0.01), 0.0, 1e-9);
    EXPECT_NEAR(volts(3, 5.0 / 8.0 + 0.01), 0.5, 1e-9);   // 1 to 1: no ramp
    EXPECT_EQ(boardSignalNrz(0, 1000, 0, 8000, 1, 33, 0, 0), -1);
}

}  // namespace
