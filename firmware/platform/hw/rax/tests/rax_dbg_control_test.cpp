// Trace and break modes set by register name: the matches that receive them, the
// fields of other registers that share their bits, and the return to normal access.
#include <gtest/gtest.h>

#include <functional>

#include "platform/hw/rax_dbg_control.h"
#include "platform/tests/run_in_task.h"
#include "rax_name_test_devices.h"

using namespace ntest;

namespace {

std::string captured(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

class RaxDbgControl : public ::testing::Test {
protected:
    void SetUp() override { useTestDevices(); }
    void TearDown() override { useBoardDevices(); }
    fwtest::LogCapture log;
};

TEST_F(RaxDbgControl, ModesGoToTheMatchesOnly)
{
    raxDbgControl("DIG[DIGB]/MODE", 1, 2);
    EXPECT_EQ(0u, RaxNormalNotDebugAccess);
    EXPECT_EQ(0x6u, controlOf(dig(DIG_MODE), 2, 0));
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(0u, controlOf(dig(DIG_MODE), i, 0)) << i;
    EXPECT_EQ(0u, controlOf(dig(DIG_ACQSTATE), 2, 0));

    raxDbgControl("TovarnAtten/Gain", 3, 0);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(0xCu, controlOf(att(ATT_Gain), 0, m)) << m;
        EXPECT_EQ(0u, controlOf(att(ATT_Coupling), 0, m)) << m;
    }

    // The empty name reaches every register but the hidden ones; only there do
    // modes 0 restore normal access.
    raxDbgControl(".Attenuator/AllCoils[1]", 1, 0);
    raxDbgControl("DIG/MODE", 0, 0);
    EXPECT_EQ(0u, RaxNormalNotDebugAccess);
    raxDbgControl("", 0, 0);
    EXPECT_EQ(0xFFFFFFFFu, RaxNormalNotDebugAccess);
    EXPECT_EQ(0u, controlOf(att(ATT_Gain), 0, 3));
    EXPECT_EQ(0x4u, controlOf(att(ATT_AllCoils), 0, 1));

    raxDbgControl("DIG[2]/MODE", 1, 0);
    raxWrite(dig(DIG_MODE), 2, 0, 2, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Writing 'AUTO' to DIG[2]/MODE[0]\n"}), log.lines());
}

TEST_F(RaxDbgControl, PlusAlsoControlsOverlappingFields)
{
    raxDbgControl("+.Attenuator/AllCoils[1]", 1, 1);
    EXPECT_EQ(0x5u, controlOf(att(ATT_AllCoils), 0, 1));
    EXPECT_EQ(0x5u, controlOf(att(ATT_DIAGTESTREG), 0, 1));
    EXPECT_EQ(0u, controlOf(att(ATT_DIAGTESTREG), 0, 0));
    EXPECT_EQ(0u, controlOf(att(ATT_DIAGTESTREG), 0, 2));
    EXPECT_EQ(0u, controlOf(att(ATT_Coupling), 0, 1)) << "another shadow slot";
    EXPECT_EQ((std::vector<std::string>{
                  "Applying controls to overlapping reg Attenuator[0]/DIAGTESTREG[1]\n"}),
              log.lines());

    // Packed bits: one bit overlaps the whole byte and the high nibble it lies in.
    log.clear();
    raxDbgControl("+SW/Bits[5]", 2, 0);
    EXPECT_EQ(0x8u, controlOf(sw(SW_Whole), 0, 0));
    EXPECT_EQ(0x8u, controlOf(sw(SW_High), 0, 0));
    EXPECT_EQ(0u, controlOf(sw(SW_Bits), 0, 4));
    EXPECT_EQ((std::vector<std::string>{"Applying controls to overlapping reg SW[0]/High[0]\n",
                                        "Applying controls to overlapping reg SW[0]/Whole[0]\n"}),
              log.lines());

    raxDbgControl("+SW/High", 1, 0);
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(m < 4 ? 0u : 0x4u, controlOf(sw(SW_Bits), 0, m)) << m;
    EXPECT_EQ(0x4u, controlOf(sw(SW_Whole), 0, 0));

    // Without "+" nothing else changes.
    raxDbgControl("SW/Whole", 0, 3);
    EXPECT_EQ(0x3u, controlOf(sw(SW_Whole), 0, 0));
    EXPECT_EQ(0x4u, controlOf(sw(SW_High), 0, 0));
}

TEST_F(RaxDbgControl, UsageAndUnknownNames)
{
    EXPECT_EQ("Useage: raxDbgControl( \"devName/regName\", wMode, rMode)\n"
              " where: mode 0 => no action,\n"
              "        mode 1 => log activity\n"
              "        mode 2 => break on access\n"
              "        mode 3 => break on access and commit\n",
              captured([] { raxDbgControl(nullptr, 1, 1); }));
    EXPECT_EQ("No match found for specification 'DIG/NOPE'.\n"
              "No match found for specification 'DIG/MODE[-1]'.\n",
              captured([] {
                  raxDbgControl("+DIG/NOPE", 1, 1);
                  raxDbgControl("DIG/MODE[-1]", 1, 1);
              }));
    EXPECT_EQ(0xFFFFFFFFu, RaxNormalNotDebugAccess);
}

}  // namespace
