// The alias group on the harness: each channel's own table and expansion
// switch, the table's refusals as the command's errors, bodies as strings or
// blocks, the definition query's block and the catalog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpib_harness.h"
#include "remote/commands/acquire_ids.h"

namespace {

class AliasCmds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(h.send(0, ":HEADER OFF"), ""); }

    std::string ask(int channel, const std::string& query) { return h.ask(channel, query); }

    cmdtest::GpibHarness h;
};

TEST_F(AliasCmds, ADefinedAliasRunsItsBodyWhileExpansionIsOn)
{
    h.send(0, ":ALIas:DEFine \"MYAVG\",\":ACQuire:NUMAVg 8\"");
    EXPECT_EQ(ask(0, ":ALIas?;:ALIas:STATE?"), "0;0");
    h.send(0, "MYAVG");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{113}) << "off: the label is no header";
    h.send(0, ":ALIas ON");
    EXPECT_EQ(ask(0, ":ALIas:STATE?"), "1");
    EXPECT_EQ(ask(1, ":ALIas:STATE?"), "0") << "every channel has its own switch";
    h.send(0, "myavg");
    EXPECT_EQ(h.number(acquireIds::horzCmdr_numAverages), 8);
    EXPECT_TRUE(h.events(0).empty());

    // A block body, binary-safe, and its definition read back as a block.
    const std::string body = ":ACQuire:NUMAVg 12;:ACQuire:NUMSAMples 30";
    h.send(0, ":ALIas:DEFine \"TWO\",#2" + std::to_string(body.size()) + body);
    EXPECT_TRUE(h.events(0).empty());
    h.send(0, "TWO");
    EXPECT_EQ(h.number(acquireIds::horzCmdr_numAverages), 12);
    EXPECT_EQ(h.number(acquireIds::maskCount_numberOfSamplesOnATest), 30);
    EXPECT_EQ(ask(0, ":ALIas:DEFine? \"TWO\""), "#2" + std::to_string(body.size()) + body);
    EXPECT_EQ(ask(0, ":ALIas:DEFine? \"MYAVG\""), "#217:ACQuire:NUMAVg 8");
    // Not defined, here or on another channel: an empty block.
    EXPECT_EQ(ask(0, ":ALIas:DEFine? \"NOSUCH\""), "#10");
    EXPECT_EQ(ask(1, ":ALIas:DEFine? \"TWO\""), "#10");
}

TEST_F(AliasCmds, TheTablesRefusalsAreTheCommandsErrorsAndChangeNothing)
{
    h.send(0, ":ALIas:DEFine \"KEEPER\",\":ACQuire:NUMAVg 4\"");
    ASSERT_TRUE(h.events(0).empty());
    struct Case {
        std::string message;
        int32_t code;
        const char* detail;
    } cases[] = {
        {":ALIas:DEFine \"ACQUIRE\",\"*CLS\"", 2273, "Label conflicts with predefined keyword"},
        {":ALIas:DEFine \"acq\",\"*CLS\"", 2273, "Label conflicts with predefined keyword"},
        {":ALIas:DEFine \"KEEPER\",\"*CLS\"", 2277, "Duplicate alias labels"},
        {":ALIas:DEFine \"" + std::string(21, 'L') + "\",\"*CLS\"", 2273, "Alias label too long"},
        {":ALIas:DEFine \"BIG\",\"" + std::string(257, 'x') + "\"", 2273, "Alias body too long"},
        {":ALIas:DELEte \"NOSUCH\"", 2278, ""},
        {":ALIas:DELEte:NAMe \"KEEPER1\"", 2278, ""},
        {":ALIas:DEFine \"" + std::string(51, 'L') + "\",\"*CLS\"", 150, nullptr},   // over the argument's 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 40));
        h.send(0, c.message);
        const std::vector<cmdtest::Event> events = h.events(0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, c.code);
        if (c.detail != nullptr) {
            EXPECT_EQ(events[0].detail, c.detail);
        }
        EXPECT_EQ(ask(0, ":ALIas:CATalog?"), "\"KEEPER\"");
        EXPECT_EQ(ask(0, ":ALIas:DEFine? \"KEEPER\""), "#217:ACQuire:NUMAVg 4");
    }
}

TEST_F(AliasCmds, TenAliasesFillAChannelsTableWithoutTouchingAnothers)
{
    EXPECT_EQ(ask(0, ":ALIas:CATalog?"), "\"\"");
    std::string catalog;
    for (int k = 0; k < 10; ++k) {
        // Not a keyword of the tree ("A1" would be :TRIGger:A's keyword).
        const std::string label = "ZZ" + std::to_string(k);
        h.send(0, ":ALIas:DEFine \"" + label + "\",\"*CLS\"");
        catalog += (k > 0 ? ",\"" : "\"") + label + "\"";
    }
    EXPECT_TRUE(h.events(0).empty());
    h.send(0, ":ALIas:DEFine \"ELEVENTH\",\"*CLS\"");
    const std::vector<cmdtest::Event> full = h.events(0);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].code, 2270);
    EXPECT_EQ(full[0].detail, "No more alias definitions allowed");
    EXPECT_EQ(ask(0, ":ALIas:CATalog?"), catalog);

    h.send(1, ":ALIas:DEFine \"ELEVENTH\",\"*CLS\"");
    EXPECT_TRUE(h.events(1).empty());
    EXPECT_EQ(ask(1, ":ALIas:CATalog?"), "\"ELEVENTH\"");

    // Deleting one makes room; deleting all empties only this channel's table.
    h.send(0, ":ALIas:DELEte \"ZZ3\";:ALIas:DEFine \"LABEL_OF_TWENTY_CHRS\",\"*CLS\"");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_NE(ask(0, ":ALIas:CATalog?").find("\"LABEL_OF_TWENTY_CHRS\""), std::string::npos);
    h.send(0, ":ALIas:DELEte:ALL");
    EXPECT_EQ(ask(0, ":ALIas:CATalog?"), "\"\"");
    EXPECT_EQ(ask(1, ":ALIas:CATalog?"), "\"ELEVENTH\"");
}

}  // namespace
