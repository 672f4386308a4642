// The auxiliary output's controls in expander word 2 from the delivered setting.
#include <gtest/gtest.h>

#include "platform/hw/device_table_iic.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "trig_test_board.h"
#include "trigger/aux_trig_out.h"

namespace {

// Checks setAuxSource and the gate functions by reading the expander fields back through the
// register layer. The environment registered here serves the whole test program, while the fixture
// asks for the IIC device's initialisation before each test. One test walks all eight settings;
// the other changes the setting while the gate is closed.
const auto* environment = ::testing::AddGlobalTestEnvironment(new trigtest::BoardEnvironment);

int32_t iic(IicRegisterIndex r) { return raxRead(iicRegister(r), 0, 0); }

// These repeat codes that aux_trig_out.cpp keeps to itself, so a code changed there alone makes
// the tests fail.
constexpr int32_t MAINFALLING = 0, DELAYFALLING = 1, MAINRISING = 2, DELAYRISING = 3, SOFT = 4;
constexpr int32_t HIGH = 0, LOW = 1;

class AuxTrigOut : public ::testing::Test {
protected:
    void SetUp() override { raxRequireInitOf(&IIC); }
};

TEST_F(AuxTrigOut, SettingPicksSourceAndStrobeAndHigherBitsChangeNothing)
{
    struct Case {
        uint32_t setting;
        int32_t source, strobe;
    };
    const Case cases[] = {
        {0, MAINRISING, LOW},   {1, DELAYRISING, LOW},   {2, SOFT, LOW},   {3, SOFT, LOW},
        {4, MAINFALLING, HIGH}, {5, DELAYFALLING, HIGH}, {6, SOFT, HIGH}, {7, SOFT, HIGH},
    };
    for (const Case& c : cases) {
        // The high parts begin at bit 3, just above the used bits. Setting 5 with the last one is
        // 0xFFFFFFFD and must still select DELAYFALLING.
        for (uint32_t high : {0u, 0x8u, 0xFFFFFFF8u}) {
            // Start from the opposite of what is expected so every field must change.
            raxWrite(iicRegister(IIC_AuxSource), 0, 0, c.source == SOFT ? MAINFALLING : SOFT, nullptr);
            raxWrite(iicRegister(IIC_AuxStrobe), 0, 0, 1 - c.strobe, nullptr);
            auxTrigOutSetting = c.setting | high;
            setAuxSource();
            EXPECT_EQ(iic(IIC_AuxSource), c.source) << std::hex << auxTrigOutSetting;
            EXPECT_EQ(iic(IIC_AuxStrobe), c.strobe) << std::hex << auxTrigOutSetting;
            // Nothing in this test writes the gate, so the 1 has to come from the state before it
            // and survive setAuxSource.
            EXPECT_EQ(iic(IIC_AuxGate), 1) << std::hex << auxTrigOutSetting;
        }
    }
}

TEST_F(AuxTrigOut, FrozenOutputStaysFrozenAcrossSettingChanges)
{
    freezeAuxTrigOut();
    EXPECT_EQ(iic(IIC_AuxGate), 0);
    auxTrigOutSetting = 5;
    setAuxSource();
    EXPECT_EQ(iic(IIC_AuxGate), 0);
    EXPECT_EQ(iic(IIC_AuxSource), DELAYFALLING);
    EXPECT_EQ(iic(IIC_AuxStrobe), HIGH);
    auxTrigOutSetting = 0;
    setAuxSource();
    EXPECT_EQ(iic(IIC_AuxGate), 0);
    EXPECT_EQ(iic(IIC_AuxSource), MAINRISING);
    // Thawing writes the gate alone, so the source and strobe of setting 0, written while frozen,
    // must still be there.
    thawAuxTrigOut();
    EXPECT_EQ(iic(IIC_AuxGate), 1);
    EXPECT_EQ(iic(IIC_AuxSource), MAINRISING);
    EXPECT_EQ(iic(IIC_AuxStrobe), LOW);
}

}  // namespace
