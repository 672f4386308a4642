// The CVR driver on the simulated board: the range and DAC fraction each request
// takes, the order of the DAC and range writes, what the board then delivers to a
// CAL-coupled channel and to the probe compensation output, and the shell entry.
#include "vertical/cvr_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cal_source_sim.h"
#include "diagnostics/cal_statuses.h"
#include "front_end_sim.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/rax_access.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

constexpr int kGnd = 0, k1X = 1, k10X = 2, k100X = 3;   // the board's range codes

// The range goes to the co-processor without an answer: an alive query behind it
// returns once the co-processor has taken every byte before it.
void settle() { ASSERT_EQ(1, waitForAcqProc()); }

float setAndSettle(float volts)
{
    const float delivered = setCVR(volts);
    settle();
    return delivered;
}

// The co-processor commands of one call: 'D' the CVR's control voltage, 'R' the
// attenuator (range) byte, in the order they went out.
template <typename F>
std::string writeOrder(F call)
{
    settle();
    const size_t before = acqprocSimCommands().size();
    call();
    settle();
    std::string order;
    const auto all = acqprocSimCommands();
    for (size_t k = before; k < all.size(); ++k) {
        const auto& c = all[k];
        if ((c[0] >> 4) == 1 && c.size() > 1 && c[1] == 0)
            order += 'D';
        else if ((c[0] >> 4) == 2)
            order += 'R';
    }
    return order;
}

class CvrDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        cc_statusBankToFactory();
        cvrSimSetAccuracyError(0.0);
        cvrResetState();
        setAndSettle(0.0f);
    }
};

TEST_F(CvrDriver, EachRequestTakesTheSmallestRangeThatHoldsIt)
{
    const struct {
        float request;
        int rangeCode;
        float fraction;   // normalised DAC value written, with its sign
        float delivered;
        float setting;
    } cases[] = {
        {0.0f, kGnd, 0.0f, 0.0f, 0.0f},
        {0.1f, k100X, 0.9765625f, 0.1f, 0.1f},
        {0.1001f, k10X, 0.1001f / 1.024f, 0.1001f, 0.1001f},
        {-0.5f, k10X, -0.5f / 1.024f, -0.5f, -0.5f},
        {5.0f, k1X, 0.5f / 1.024f, 5.0f, 5.0f},
        {-12.0f, k1X, -0.9765625f, -10.0f, -10.0f},
        {12.0f, k1X, 0.9765625f, 10.0f, 10.0f},
        {std::nanf(""), kGnd, 0.0f, 0.0f, 0.0f},   // a NaN fits no range: nothing out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const float delivered = setAndSettle(c.request);
        EXPECT_NEAR(c.delivered, delivered, 2e-3f * std::fabs(c.delivered) + 1e-6f);
        EXPECT_FLOAT_EQ(c.setting, getCVRsetting());
        EXPECT_FLOAT_EQ(delivered, getCVRoutput());
        EXPECT_EQ(c.setting < 0.0f ? -1.0f : 1.0f, cvrSign());
        EXPECT_EQ(c.rangeCode, cvrSimRangeCode());
        EXPECT_NEAR(c.fraction, raxGetDac(dacRegister(DAC_CVR), 0), 1.0f / 2048);
        // The board delivers what the driver reports.
        EXPECT_NEAR(delivered, cvrSimVolts(), 1e-5 + 1e-6 * std::fabs(delivered));
    }
}

TEST_F(CvrDriver, TheDacMovesFirstOnlyWhenItsMagnitudeShrinks)
{
    const struct {
        float from, to;
        const char* order;
    } cases[] = {
        {5.0f, 0.02f, "DR"},    // 0.49 -> 0.2 of the DAC: lower it before the range
        {0.02f, 5.0f, "RD"},
        {5.0f, 0.05f, "RD"},    // the same magnitude on another range
        {0.0f, -3.0f, "RD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        setAndSettle(c.from);
        EXPECT_EQ(c.order, writeOrder([&] { setCVR(c.to); }));
    }
}

TEST_F(CvrDriver, SelectingARangeMarksTheSettingAndGivesItsCalibratedFullScale)
{
    cvrFullscaleRanges[1] = 1.01f;
    EXPECT_FLOAT_EQ(1.01f * 1.024f, selectCVRRange(1));
    EXPECT_FLOAT_EQ(CVR_SETTING_CHANGING, getCVRsetting());
    settle();
    EXPECT_EQ(k10X, cvrSimRangeCode());
    EXPECT_FLOAT_EQ(0.0f, selectCVRRange(CVR_RANGE_GND));
    settle();
    EXPECT_EQ(kGnd, cvrSimRangeCode());
    // The calibrated full scale decides what a request reports as delivered.
    EXPECT_NEAR(0.5f * 1.01f, setCVR(0.5f), 1e-3f);
    EXPECT_EQ(1, fwtest::runInTaskState([] { selectCVRRange(4); })) << "a range past GND stops the task";
}

TEST_F(CvrDriver, ACalCoupledChannelAndTheProbeCompensationOutputSeeTheCvr)
{
    raxWrite(attenuatorRegister(ATTENUATOR_Gain), 0, 0, 2, nullptr);       // 1X
    raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, 0, 3, nullptr);   // CAL
    ASSERT_EQ(1, frontEndSimProgrammed(0));
    setAndSettle(0.0f);
    const double zero = frontEndSimDivisions(0, 0.7);
    const double first = setAndSettle(0.02f);
    const double perVolt = (frontEndSimDivisions(0, 0.7) - zero) / first;
    EXPECT_NE(0.0, perVolt);
    EXPECT_DOUBLE_EQ(zero + perVolt * first, frontEndSimDivisions(0, -0.3)) << "DC: the board's sine does not reach it";
    const double second = setAndSettle(0.04f);
    EXPECT_NEAR(perVolt * second, frontEndSimDivisions(0, 0.7) - zero, 1e-6);
    // An inaccurate reference shows at the channel, not in what the driver reports.
    cvrSimSetAccuracyError(0.01);
    EXPECT_NEAR(1.01 * perVolt * second, frontEndSimDivisions(0, 0.7) - zero, 1e-6);
    cvrSimSetAccuracyError(0.0);
    raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, 0, 2, nullptr);   // DC

    selectProbeComp(0);
    settle();
    EXPECT_EQ(1, probeCompSimCarriesCvr());
    EXPECT_NEAR(second, probeCompSimVolts(0.0), 1e-6);
    selectProbeComp(1);
    settle();
    EXPECT_EQ(0, probeCompSimCarriesCvr());
    EXPECT_DOUBLE_EQ(PROBE_COMP_SIM_SQUARE_VOLTS, probeCompSimVolts(0.0001));
    EXPECT_DOUBLE_EQ(0.0, probeCompSimVolts(0.0006));
}

TEST_F(CvrDriver, ShellEntryParsesOneNumber)
{
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"0.1", "Delivered 0.100000 volts.\n"},
        {"-12", "Delivered -10.000000 volts.\n"},
        {"x", "I couldn't parse that string.\n"},
        {"", "I couldn't parse that string.\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        dbgSetCVR(c.text);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.text;
    }
    testing::internal::CaptureStdout();
    dbgSetCVR(nullptr);
    EXPECT_EQ("I couldn't parse that string.\n", testing::internal::GetCapturedStdout());
}

}  // namespace
