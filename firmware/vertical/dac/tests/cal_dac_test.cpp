// Calibrated DACs on the simulated board: clamping, quantising and writing through
// simple and part handles, scalings from the calibration constants, and the coarse
// and fine offset pair with its overrange report.
#include "vertical/cal_dac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/hw/dac_normalize.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "serial_ports.h"
#include "vertical/cal_const_desc.h"
#include "vertical/vert_stage.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

int32_t codeOf(const DACHANDLE& dac, int channel) { return raxRead(regOfDac(&dac), 0, channel); }

class CalDac : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertCalTablesReset();
        vtest::logs->clear();
    }
};

TEST_F(CalDac, FractionsAreCleanedClampedQuantisedAndWritten)
{
    const float nan = std::nanf("");
    struct Case {
        float fraction, achieved;
        int32_t code;
    } cases[] = {
        {nan, 0.0f, 2048},
        {0.5f, 0.5f, 3072},
        {0.3f, 614.0f / 2048, 2662},   // the nearest code below
        {2.0f, 0.9990234375f, 4094},   // clamped to 1023/1024
        {-2.0f, -0.9990234375f, 2},
        {-0.25f, -0.25f, 1536},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.achieved, calSetDac(&FineDac, 1, nullptr, "", c.fraction)) << c.fraction;
        EXPECT_EQ(c.code, codeOf(FineDac, 1)) << c.fraction;
    }

    // Record only: the achieved fraction comes back, nothing is written or logged.
    const size_t shifted = acqboardSerialPortBits(204).size();
    EXPECT_EQ(0.5f, calSetDac(&FineDac, 1, noHardwareList(), "prefix ", 0.5f));
    EXPECT_EQ(1536, codeOf(FineDac, 1));
    EXPECT_EQ(shifted, acqboardSerialPortBits(204).size());
    EXPECT_TRUE(vtest::logs->lines().empty());

    // A deferred list holds the chain's load until it is consumed.
    RaxDeferredList list = nullptr;
    calSetDac(&FineDac, 1, &list, "", 0.0f);
    EXPECT_EQ(shifted, acqboardSerialPortBits(204).size());
    raxConsumeDeferredList(&list);
    EXPECT_LT(shifted, acqboardSerialPortBits(204).size());
}

TEST_F(CalDac, PartHandlesShareOneRegisterAndWriteTheSumOfTheirCodes)
{
    static int32_t codes[4 * 2] = {};
    static const float scales[2] = {1.0f, 0.25f};
    static const DacParts parts = {2, codes, scales};
    static const DACHANDLE parent = {"Shared DAC", &DACRegisters[DAC_Balance], 0, &BalanceDacScaling, nullptr,
                                     &parts};
    static const DACHANDLE part0 = {"part 0", nullptr, 0, nullptr, &parent, nullptr};
    static const DACHANDLE part1 = {"part 1", nullptr, 1, nullptr, &parent, nullptr};

    EXPECT_EQ(0.5f, calSetDac(&part1, 3, nullptr, "", 0.5f));   // 0.125 of the register
    EXPECT_EQ(2048 + 256, codes[3 * 2 + 1]);
    EXPECT_EQ(-0.5f, calSetDac(&part0, 3, nullptr, "", -0.5f));
    EXPECT_EQ(1024, codes[3 * 2 + 0]);
    EXPECT_EQ(1024 + 2304, codeOf(parent, 3));

    EXPECT_EQ(&DACRegisters[DAC_Balance], regOfDac(&part1));
    EXPECT_EQ(&BalanceDacScaling, cctagOfDac(&part1));
    EXPECT_FLOAT_EQ(0.107f * 0.25f, dacScalingOf(&part1, 3, 1));

    // A part of a part has no calibration constant of its own.
    static const DACHANDLE nested = {"nested", nullptr, 0, nullptr, &part1, nullptr};
    EXPECT_EQ(1, fwtest::runInTaskState([] { cctagOfDac(&nested); }));
    EXPECT_EQ(1, vtest::logs->count("Assertion failed: !(isVirtual(handle))"));
}

TEST_F(CalDac, ValuesAreDeliveredThroughTheNominalOrCalibratedScaling)
{
    EXPECT_FLOAT_EQ(1.58f, dacScalingOf(&CoarseDac, 2, 0));   // uncalibrated: nominal
    EXPECT_FLOAT_EQ(0.086f, dacScalingOf(&FineDac, 2, 0));
    EXPECT_FLOAT_EQ(0.107f, dacScalingOf(&BalanceDac, 2, 0));
    EXPECT_TRUE(std::isnan(dacScalingOf(&VarigainDac, 2, 0)));

    dacFineScaling[2][0] = 0.1f;
    EXPECT_FLOAT_EQ(0.1f, dacScalingOf(&FineDac, 2, 0));
    EXPECT_FLOAT_EQ(0.086f, dacScalingOf(&FineDac, 2, 1));
    EXPECT_FLOAT_EQ(0.05f, dacAchieveValue(&FineDac, 2, 0, nullptr, 0.05f));
    EXPECT_EQ(3072, codeOf(FineDac, 2));
    // Through the nominal 0.086: the nearest code below 0.05 / 0.086 of full scale.
    const int32_t code = raxQuantizeDacValue(regOfDac(&FineDac), 0.05f / 0.086f);
    EXPECT_FLOAT_EQ(0.086f * raxNormalizeDacSetting(regOfDac(&FineDac), code),
                    dacAchieveValue(&FineDac, 2, 1, nullptr, 0.05f));
    EXPECT_EQ(code, codeOf(FineDac, 2));
}

TEST_F(CalDac, TheOffsetPairUsesTheFineDacAloneWhenItCan)
{
    const int ch = 0;
    calSetDac(&CoarseDac, ch, nullptr, "", 0.25f);
    ASSERT_EQ(2048 + 512, codeOf(CoarseDac, ch));

    // 0.04 V fits the fine DAC: the coarse one is zeroed first.
    const float fine = driveDualOffset(ch, &CoarseDac, &FineDac, nullptr, 0.04f);
    EXPECT_EQ(2048, codeOf(CoarseDac, ch));
    EXPECT_NEAR(0.04f, fine, 0.086f / 2048);
    EXPECT_FLOAT_EQ(fine, 0.086f * raxNormalizeDacSetting(regOfDac(&FineDac), codeOf(FineDac, ch)));

    // 0.5 V: the coarse DAC takes it, the fine one the quantisation rest.
    const float rest = driveDualOffset(ch, &CoarseDac, &FineDac, nullptr, 0.5f);
    const float coarse = 1.58f * raxNormalizeDacSetting(regOfDac(&CoarseDac), codeOf(CoarseDac, ch));
    EXPECT_NEAR(0.5f, coarse, 1.58f / 2048);
    EXPECT_NEAR(0.5f - coarse, rest, 0.086f / 2048);

    // Within the fine range of the coarse setting already made, the coarse DAC stays.
    const int32_t coarseCode = codeOf(CoarseDac, ch);
    driveDualOffset(ch, &CoarseDac, &FineDac, nullptr, 0.52f);
    EXPECT_EQ(coarseCode, codeOf(CoarseDac, ch));
    EXPECT_TRUE(vtest::logs->lines().empty());
}

TEST_F(CalDac, AnOverrangedPairIsLoggedEveryTimeAndEntersTheEventLogOncePerChannel)
{
    const int before = EventLoggerPtr->numberOfLogEntries();
    for (float v : {1000.0f, -1000.0f}) {
        driveDualOffset(3, &CoarseDac, &FineDac, nullptr, v);
        EXPECT_EQ(v > 0 ? 4094 : 2, codeOf(CoarseDac, 3));
    }
    driveDualOffset(2, &CoarseDac, &FineDac, nullptr, 5.0f);
    EXPECT_EQ(2, vtest::logs->count("driveDualOffset: Fine DAC #4 overranged.\n"));
    EXPECT_EQ(1, vtest::logs->count("driveDualOffset: Fine DAC #3 overranged.\n"));
    ASSERT_EQ(before + 2, EventLoggerPtr->numberOfLogEntries());
    const EveLogEvent& last = EventLoggerPtr->logEntryAt(before + 1);
    EXPECT_STREQ("driveDualOffset: Fine DAC #3 overranged.", last.text);
    EXPECT_EQ(0, last.code);
    EXPECT_EQ(0, last.client);
}

}  // namespace
