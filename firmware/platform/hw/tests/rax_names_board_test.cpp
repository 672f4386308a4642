// Registers by name on the board's own device tables: every register of every
// device in the list is found by its full name, and one past its last member or
// instance is refused; reads and writes by name reach the simulated board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "boardsim.h"
#include "platform/hw/pelm_reg.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_names.h"

namespace {

std::string nameOf(const RaxDevice* dev, int instance, const RaxRegister* reg, int member)
{
    std::string text = dev->name;
    if (dev->instanceQty > 1)
        text += "[" + std::to_string(instance) + "]";
    text += std::string("/") + reg->name;
    if (reg->members > 1)
        text += "[" + std::to_string(member) + "]";
    return text;
}

class RaxNamesBoard : public ::testing::Test {
protected:
    void SetUp() override { raxInit(); }
};

TEST_F(RaxNamesBoard, EveryRegisterIsFoundByItsNameAndOnlyWithinItsMembers)
{
    int devices = 0;
    for (const RaxDevice* const* d = raxDeviceList; *d; ++d, ++devices) {
        const RaxDevice* dev = *d;
        int lastInstance = dev->instanceQty - 1;
        for (int r = 0; r < dev->regQty; ++r) {
            const RaxRegister* reg = &dev->registerTable[r];
            std::string text = nameOf(dev, lastInstance, reg, reg->members - 1);
            RCS* ctl = constructRCS(text.c_str());
            ASSERT_NE(nullptr, ctl) << text;
            EXPECT_EQ(reg, raxCursorRegister(ctl)) << text;
            EXPECT_EQ(lastInstance, ctl->instance) << text;
            EXPECT_EQ(reg->members - 1, ctl->member) << text;
            std::free(ctl);

            std::string pastMember = std::string(dev->name) + "[" + std::to_string(lastInstance) +
                                     "]/" + reg->name + "[" + std::to_string(reg->members) + "]";
            EXPECT_EQ(nullptr, constructRCS(pastMember.c_str())) << pastMember;
        }
        std::string pastInstance = std::string(dev->name) + "[" +
                                   std::to_string(dev->instanceQty) + "]/" +
                                   dev->registerTable[0].name;
        EXPECT_EQ(nullptr, constructRCS(pastInstance.c_str())) << pastInstance;
    }
    EXPECT_GE(devices, 1);
}

TEST_F(RaxNamesBoard, RemoteWriteAndReadByValueNameReachTheBoard)
{
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("GTL/50OHMSEL", {"50OHMFRC", 0}));
    RaxNamedValue r{};
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/50OHMSEL", &r));
    ASSERT_NE(nullptr, r.name);
    EXPECT_EQ("50OHMFRC", std::string(r.name, r.value));
    EXPECT_EQ(1, raxRead(raxDbgFindRegister("GTL/50OHMSEL"), 0, 0));

    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("GTL/50OHMSEL", {nullptr, 0}));
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/50OHMSEL", &r));
    EXPECT_EQ("OVCH", std::string(r.name, r.value));

    boardsimSetAcqBoardId(8);
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/BRDID", &r));
    EXPECT_EQ("Ember", std::string(r.name, r.value));
}

}  // namespace
