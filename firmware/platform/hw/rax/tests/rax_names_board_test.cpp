// Registers by name on the board's own device tables: every register of every
// device in the list is found by its full name, and one past its last member or
// instance is refused; reads and writes by name reach the simulated board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "boardsim.h"
#include "platform/hw/pelm_reg.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_names.h"
#include "platform/hw/rax_shell_cmds.h"

namespace {

// Writes an index only where there is more than one to choose from, so a single-instance device
// gives "Attenuator/AllCoils[3]" without an instance. Names with and without indices are thus both
// tried by the table walk.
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

// The lines raxDbgRead prints for the name.
std::vector<std::string> readLines(const char* text)
{
    testing::internal::CaptureStdout();
    raxDbgRead(text, 0);
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    // Each printed line ends in a newline, and getline yields no extra empty entry after the last
    // one, so the vector's size is the number of registers printed.
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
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
        // The last instance and last member are used because they are the highest indices that
        // must still be accepted; the two refusals below go just one further.
        int lastInstance = dev->instanceQty - 1;
        for (int r = 0; r < dev->regQty; ++r) {
            const RaxRegister* reg = &dev->registerTable[r];
            std::string text = nameOf(dev, lastInstance, reg, reg->members - 1);
            RCS* ctl = constructRCS(text.c_str());
            ASSERT_NE(nullptr, ctl) << text;
            EXPECT_EQ(reg, raxCursorRegister(ctl)) << text;
            EXPECT_EQ(lastInstance, ctl->instance) << text;
            EXPECT_EQ(reg->members - 1, ctl->member) << text;
            // The cursor belongs to the caller and is released with free.
            std::free(ctl);

            // Here the instance is given even for a device that has just one, as [0]. Everything
            // but the member index is valid, so only that can cause the refusal. A register with
            // one member is tried with [1].
            std::string pastMember = std::string(dev->name) + "[" + std::to_string(lastInstance) +
                                     "]/" + reg->name + "[" + std::to_string(reg->members) + "]";
            EXPECT_EQ(nullptr, constructRCS(pastMember.c_str())) << pastMember;
        }
        std::string pastInstance = std::string(dev->name) + "[" +
                                   std::to_string(dev->instanceQty) + "]/" +
                                   dev->registerTable[0].name;
        EXPECT_EQ(nullptr, constructRCS(pastInstance.c_str())) << pastInstance;
    }
    // Without this an empty device list would pass, as the loop would check nothing.
    EXPECT_GE(devices, 1);
}

TEST_F(RaxNamesBoard, RemoteWriteAndReadByValueNameReachTheBoard)
{
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("GTL/50OHMSEL", {"50OHMFRC", 0}));
    RaxNamedValue r{};
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/50OHMSEL", &r));
    ASSERT_NE(nullptr, r.name);
    // When a name comes back, value is its length and not the register's value. The string is
    // therefore built from pointer and length, without relying on a terminating null.
    EXPECT_EQ("50OHMFRC", std::string(r.name, r.value));
    EXPECT_EQ(1, raxRead(raxDbgFindRegister("GTL/50OHMSEL"), 0, 0));

    // A null name means the number is written as it stands; the 0 written here reads back under
    // its own value name.
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("GTL/50OHMSEL", {nullptr, 0}));
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/50OHMSEL", &r));
    EXPECT_EQ("OVCH", std::string(r.name, r.value));

    // Changes the simulated board underneath the register, so the name read next must come from
    // the board and not from an earlier write.
    boardsimSetAcqBoardId(8);
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("GTL/BRDID", &r));
    EXPECT_EQ("Ember", std::string(r.name, r.value));
}

TEST_F(RaxNamesBoard, HiddenRegistersAndOneDigitizerListedOnTheirOwn)
{
    std::vector<std::string> hidden = readLines(".Attenuator/");
    ASSERT_EQ(12u, hidden.size());
    for (size_t k = 0; k < hidden.size(); ++k) {
        std::string expected = k < 4 ? "Attenuator/AllCoils[" + std::to_string(k) + "]:"
                                     : "Attenuator/DIAGTESTREG[" + std::to_string(k - 4) + "]:";
        EXPECT_EQ(expected, hidden[k].substr(0, expected.size()));
    }

    // A name that leaves the register open yields the device's first register, which is enough to
    // get at the device.
    const RaxDevice* demux = raxDbgFindRegister("DEMUX[DIGB]/")->device;
    size_t members = 0;
    for (int r = 0; r < demux->regQty; ++r)
        members += demux->registerTable[r].members;
    std::vector<std::string> digB = readLines("DEMUX[DIGB]/");
    // One line for each member of a single instance. If the instance name were ignored, the count
    // would be multiplied by the number of instances.
    EXPECT_EQ(members, digB.size());
    for (const std::string& line : digB)
        ASSERT_EQ(0u, line.rfind("DEMUX[DIGB]/", 0)) << line;
}

}  // namespace
