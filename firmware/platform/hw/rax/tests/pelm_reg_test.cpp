// The remote command set's register read and write by name: one register member
// read as its value name or number, writes by value name or number to every match
// with one commit per unit, and names and symbols refused without a write.
#include <gtest/gtest.h>

#include "platform/hw/pelm_reg.h"
#include "rax_name_test_devices.h"

using namespace ntest;

namespace {

class PelmReg : public ::testing::Test {
protected:
    void SetUp() override { useTestDevices(); }
    void TearDown() override { useBoardDevices(); }

    // The read as text: the value name, or the number.
    static std::string read(const char* text)
    {
        RaxNamedValue r{"unset", -99};
        int status = pelmReadReg(text, &r);
        if (status != PELM_REG_OK)
            return "status " + std::to_string(status);
        return r.name ? std::string(r.name, r.value) : std::to_string(r.value);
    }
};

TEST_F(PelmReg, ReadGivesTheValueNameOrTheNumber)
{
    raxWrite(pre(PRE_Gain), 0, 1, 6, nullptr);
    raxWrite(pre(PRE_Gain), 0, 2, 5, nullptr);
    raxWrite(dig(DIG_ACQSTATE), 3, 0, 9, nullptr);
    raxWrite(dig(DIG_PAIR), 1, 1, 1, nullptr);

    RaxNamedValue r{};
    ASSERT_EQ(PELM_REG_OK, pelmReadReg("Preamp/Gain[1]", &r));
    ASSERT_NE(nullptr, r.name);
    EXPECT_EQ(4, r.value) << "the length of the name";
    EXPECT_EQ(0, std::strncmp(r.name, "50mV", 4));

    struct Case {
        const char* text;
        std::string read;
    } cases[] = {
        {"TovarnPreamp/Gain[1]", "50mV"},
        {"Preamp/Gain[2]", "5"},           // a value without a name
        {"Preamp/Gain[0]", "1mV"},
        {"DIG[DIGC]/ACQSTATE", "9"},
        {"DIG[1]/PAIR[0]", "0"},           // names beginning with "?" are not names
        {"DIG[1]/PAIR[1]", "ONE"},
        {"SW/Whole", "0"},
        {"Attenuator/AllCoils[2]", "0"},   // hidden registers too
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read, read(c.text)) << c.text;
}

TEST_F(PelmReg, ReadNeedsOneMemberOfOneInstance)
{
    const char* refused[] = {
        "DIG/ACQSTATE",   // five instances, none given
        "Preamp/Gain",    // four members, none given
        "Preamp/",
        "Preamp",
        "/Gain[1]",
        "",
        "Preamp/Gain[4]",
        "Preamp/Gain[-1]",
        "Preamp/Gain[65537]",
        "DIG[-1]/ACQSTATE",
        "DIG[5]/ACQSTATE",
        "DIG[65537]/ACQSTATE",
        "Preamp/Nope[1]",
        nullptr,
    };
    for (const char* text : refused)
        EXPECT_EQ("status 1", read(text)) << (text ? text : "(null)");
    EXPECT_EQ("0", read("DIG[1]/ACQSTATE"));
    EXPECT_EQ("0", read("SW/High")) << "a single instance and member need no numbers";
}

TEST_F(PelmReg, WriteToOpenPartsGoesThroughOneList)
{
    EXPECT_EQ(PELM_REG_OK, pelmWriteReg("TovarnPreamp/Gain", {"5mV", 0}));
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(2, raxRead(pre(PRE_Gain), 0, m)) << m;
    EXPECT_EQ((std::vector<std::string>{"Preamp/Gain[0]"}), commits) << "one commit";

    commits.clear();
    EXPECT_EQ(PELM_REG_OK, pelmWriteReg("DIG/MODE", {"ON", 0}));
    EXPECT_EQ((std::vector<std::string>{"DIG/MODE[4]", "DIG/MODE[3]", "DIG/MODE[2]", "DIG/MODE[1]",
                                        "DIG/MODE[0]"}),
              commits);

    // A single member of a single instance commits at once, leaving nothing pending.
    commits.clear();
    EXPECT_EQ(PELM_REG_OK, pelmWriteReg("DIG[DIGB]/PAIR[1]", {nullptr, 0x42}));
    EXPECT_EQ(0x42, raxRead(dig(DIG_PAIR), 2, 1));
    EXPECT_EQ((std::vector<std::string>{"DIG/PAIR[2]"}), commits);
    EXPECT_EQ(0u, digDirty[2][0]);
    EXPECT_EQ(PELM_REG_OK, pelmWriteReg("DIG[DIGB]/PAIR[1]", {"ONE", 7}));
    EXPECT_EQ(1, raxRead(dig(DIG_PAIR), 2, 1)) << "the symbol wins over the number";
}

TEST_F(PelmReg, RefusedNamesAndSymbolsWriteNothing)
{
    struct Case {
        const char* text;
        RaxNamedValue setting;
        int status;
    } cases[] = {
        {"Preamp/Gain", {"3mV", 0}, PELM_REG_BAD_SYMBOL},
        {"Preamp/Gain", {"", 0}, PELM_REG_BAD_SYMBOL},          // no name for value 5
        {"DIG[1]/ACQSTATE", {"ON", 0}, PELM_REG_BAD_SYMBOL},    // no value names at all
        {"Preamp/", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"/Gain", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"Preamp/Gain[-1]", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"Preamp/Gain[4]", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"Preamp/Gain[65536]", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"DIG[-1]/MODE", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"DIG[65540]/MODE", {nullptr, 1}, PELM_REG_BAD_NAME},
        {"Preamp/gain", {nullptr, 1}, PELM_REG_BAD_NAME},
        {nullptr, {nullptr, 1}, PELM_REG_BAD_NAME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, pelmWriteReg(c.text, c.setting)) << (c.text ? c.text : "(null)");
    EXPECT_TRUE(commits.empty());
    for (uint32_t w : preShadows)
        EXPECT_EQ(0u, w);
    for (auto& shadows : digShadows)
        EXPECT_EQ(0u, shadows[0] | shadows[1]);
    EXPECT_EQ(0u, preDirty[0] | preDirty[1]);
}

}  // namespace
