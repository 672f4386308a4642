// The vertical group on the harness: termination by resistance and its answers,
// the bandwidth keywords, waveform on/off and the selected waveform with their
// transactions, the probe accessory settings over a fixture accessory (set in
// order until one fails, answers in place of the arguments with headers on, at
// most ten settings), and the IIC headers behind service access.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/commands/vertical_actions.h"
#include "remote/commands/vertical_ids.h"

using namespace verticalIds;

namespace {

// A probe whose accessories know a few named settings and whose IIC bus answers
// as the fixture says.
struct FixtureProbe {
    std::map<std::string, std::string> settings;
    std::vector<std::string> applied;   // "port name value" in order
    int setResult = 0;                  // forced result for names not known (0: unknown name)
    int writeResult = 1;
    int readValue = 0x5A;
    std::vector<int> written;
};
FixtureProbe* probe = nullptr;

const VerticalProbeAccess kFixtureAccess{
    [](int port, const char* name, const char* value) {
        auto known = probe->settings.find(name);
        if (known == probe->settings.end())
            return probe->setResult != 0 ? probe->setResult : 1;
        if (std::strcmp(value, "bad") == 0)
            return 2;
        known->second = value;
        probe->applied.push_back(std::to_string(port) + " " + name + " " + value);
        return 0;
    },
    [](int port, const char* name, char* out, int size) {
        auto known = probe->settings.find(name);
        const std::string text =
            known == probe->settings.end() ? "" : std::to_string(port) + ":" + known->first + " " + known->second;
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
        return text.empty() ? 0 : 1;
    },
    [](int, int maxCount, int size, char** out, int* count) {
        *count = 0;
        for (int i = 0; i < 12 && *count < maxCount; ++i)
            std::snprintf(out[(*count)++], static_cast<size_t>(size), "Opt%d V%d", i, i);
        return *count;
    },
    [](int port, uint8_t device, uint8_t b) {
        probe->written = {port, device, b};
        return probe->writeResult;
    },
    [](int port, uint8_t device, uint8_t b0, uint8_t b1) {
        probe->written = {port, device, b0, b1};
        return probe->writeResult;
    },
    [](int port, uint8_t device) { return probe->readValue + port * 0x100 + device; },
    [](int port, uint8_t device, uint8_t offset) { return probe->readValue + port * 0x100 + device + offset; },
};

class VerticalCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = verticalProbeAccess();
        verticalProbeAccess() = kFixtureAccess;
        probe = &fixture;
        fixture.settings = {{"Gain", "X1"}, {"Filter", "Off"}};
        ASSERT_EQ(h.send(0, ":HEADER OFF"), "");
    }
    void TearDown() override
    {
        verticalProbeAccess() = saved;
        probe = nullptr;
        backdoorPasswordEnabled = 0;
    }

    std::string ask(const std::string& query) { return h.ask(0, query); }

    VerticalProbeAccess saved{};
    FixtureProbe fixture;
    cmdtest::GpibHarness h;
};

TEST_F(VerticalCmds, TerminationChoosesByResistanceAndAnswersOhms)
{
    struct Case {
        const char* ohms;
        uint32_t termination;
    } cases[] = {
        {"50", VERT50ohm},  {"62", VERT50ohm},      {"62.5", VERT75ohm},
        {"75", VERT75ohm},  {"500037", VERT75ohm},  {"1E6", VERT1Mohm},   {"600000", VERT1Mohm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ohms);
        h.put(signalPathMgr_terminationReq, VERT75ohm == c.termination ? VERT50ohm : VERT75ohm, 2);
        h.send(0, std::string(":CH3:TERmination ") + c.ohms);
        EXPECT_EQ(static_cast<uint32_t>(h.number(signalPathMgr_terminationReq, 2)), c.termination);
        EXPECT_TRUE(h.events(0).empty());
    }
    // The query reads the termination in effect.
    struct Answer {
        uint32_t termination;
        const char* ohms;
        const char* impedance;   // the older keyword header's answer
    } answers[] = {{VERT50ohm, "50", "FIFTY"}, {VERT75ohm, "75", ""}, {VERT1Mohm, "1000000", "MEG"}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.ohms);
        h.put(signalPathMgr_termination, a.termination, 2);
        EXPECT_DOUBLE_EQ(std::stod(ask(":CH3:TERmination?")), std::stod(a.ohms));
        EXPECT_EQ(ask(":CH3:IMPedance?"), a.impedance);
    }
}

TEST_F(VerticalCmds, BandwidthKeywordsWriteTheirFrequencies)
{
    const double fullAsFloat = static_cast<double>(static_cast<float>(1.0E15));
    ASSERT_EQ(fullAsFloat, 999999986991104.0);
    struct Case {
        const char* argument;
        double written;
    } cases[] = {
        {"TWEnty", 2.0E7},
        {"TWOfifty", 2.5E8},
        {"3E8", 3.0E8},
        // Above the request's largest value: the store keeps its maximum, full bandwidth.
        {"FULl", static_cast<float>(1.0E12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        h.send(0, std::string(":CH2:BANdwidth ") + c.argument);
        EXPECT_DOUBLE_EQ(h.real(signalPathMgr_bandwidthReq, 1), c.written);
        EXPECT_DOUBLE_EQ(h.real(signalPathMgr_bandwidthReq, 0), static_cast<float>(1.0E12));
    }
}

TEST_F(VerticalCmds, WaveformStatesAreTransactionsOfTheirOwnAndSelectingTurnsOn)
{
    struct Case {
        const char* header;
        int32_t element;
    } cases[] = {{":SELect:CH2", 1}, {":SELect:CH4", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        int before = h.transactions(0);
        h.send(0, std::string(c.header) + " ON");
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_EQ(static_cast<uint32_t>(h.number(wfmMgr_state, c.element)), ON);
        EXPECT_EQ(ask(std::string(c.header) + "?"), "1");
        before = h.transactions(0);
        h.send(0, std::string(c.header) + " OFF;" + c.header + " 0");
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(static_cast<uint32_t>(h.number(wfmMgr_state, c.element)), OFF);
        EXPECT_EQ(ask(std::string(c.header) + "?"), "0");
    }

    struct Select {
        const char* keyword;
        int32_t element;
        uint32_t waveform;
    } selects[] = {{"CH3", 2, WFMch3}, {"CH2", 1, WFMch2}};
    for (const Select& c : selects) {
        SCOPED_TRACE(c.keyword);
        ASSERT_EQ(static_cast<uint32_t>(h.number(wfmMgr_state, c.element)), OFF);
        const int before = h.transactions(0);
        h.send(0, std::string(":SELect:CONTROl ") + c.keyword);
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(static_cast<uint32_t>(h.number(wfmMgr_state, c.element)), ON);
        EXPECT_EQ(static_cast<uint32_t>(h.number(wfmMgr_lastSelectedWFM)), c.waveform);
        EXPECT_EQ(ask(":SELect:CONTROl?"), c.keyword);
    }
    // Math and reference waveforms without a definition or a stored waveform are
    // turned off again by their manager here, but the sets are sent all the same.
    int before = h.transactions(0);
    h.send(0, ":SELect:CONTROl MATH2");
    EXPECT_EQ(h.transactions(0) - before, 2);
    before = h.transactions(0);
    h.send(0, ":SELect:REF3 ON;:SELect:MATH4 ON");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(VerticalCmds, ProbeSetAppliesInOrderAndStopsAtTheFirstFailure)
{
    struct Case {
        const char* arguments;
        int forced;   // the accessory's result for an unknown name
        std::vector<std::string> applied;
        const char* error;   // "" none
    } cases[] = {
        {"\"Gain X10\",\"Filter On\"", 0, {"1 Gain X10", "1 Filter On"}, ""},
        {"\"Gain X10\",\"FilterOn\",\"Filter On\"", 0, {"1 Gain X10"}, "Probe Set Error - Illegal String"},
        {"\"  Gain   X10  \"", 0, {"1 Gain X10"}, ""},
        {"\"Gain X10\",\"Offset 1\"", 0, {"1 Gain X10"}, "Probe Set Error - Unrecognized String"},
        {"\"Gain bad\"", 0, {}, "Probe Set Error - Unrecognized Value"},
        {"\"Nothing 1\"", 7, {}, "Probe Set Error - Unknown Internal Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fixture.applied.clear();
        fixture.setResult = c.forced;
        h.send(0, std::string(":CH2:PRObe:SET ") + c.arguments);
        EXPECT_EQ(fixture.applied, c.applied);
        const std::vector<cmdtest::Event> events = h.events(0);
        if (*c.error == '\0') {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].code, 280);
            EXPECT_EQ(events[0].detail, c.error);
        }
    }
}

TEST_F(VerticalCmds, ProbeQueryAnswersInPlaceWithHeadersAndAtMostTenSettings)
{
    EXPECT_EQ(ask(":CH4:PRObe:SET? \"Gain\",\"Filter\""), "\"3:Gain X1\",\"3:Filter Off\"");
    h.send(0, ":HEADER ON");
    EXPECT_EQ(ask(":CH4:PRObe:SET? \"Gain\",\"Filter\""), ":CH4:PROBE:SET \"3:Gain X1\",\"3:Filter Off\"");
    h.send(0, ":HEADER OFF");
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += (i ? "," : "") + std::string("\"Opt") + std::to_string(i) + " V" + std::to_string(i) + "\"";
    EXPECT_EQ(ask(":CH1:PRObe:SET?"), expected);
}

TEST_F(VerticalCmds, IicHeadersNeedServiceAccessAndReportFailedWrites)
{
    EXPECT_EQ(ask(":CH4:PRObe:IIC:READByte? 80"), "");
    std::vector<cmdtest::Event> events = h.events(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 113);
    h.send(0, ":CH1:PRObe:IIC:WRITEByte 160,7");
    EXPECT_TRUE(fixture.written.empty());
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{113});

    h.send(0, ":PASSWord MELVOK");
    EXPECT_EQ(ask(":CH4:PRObe:IIC:READByte? 80"), std::to_string(0x5A + 0x300 + 80));
    EXPECT_EQ(ask(":CH2:PRObe:IIC:READROMByte? 160,3"), std::to_string(0x5A + 0x100 + 160 + 3));
    h.send(0, ":CH2:PRObe:IIC:WRITE2Bytes 160,7,255");
    EXPECT_EQ(fixture.written, (std::vector<int>{1, 160, 7, 255}));
    EXPECT_TRUE(h.events(0).empty());
    fixture.writeResult = 0;
    h.send(0, ":CH1:PRObe:IIC:WRITEByte 160,7");
    EXPECT_EQ(fixture.written, (std::vector<int>{0, 160, 7}));
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{240});
    h.send(0, ":CH1:PRObe:IIC:WRITE2Bytes 160,7,8");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{240});
}

}  // namespace
