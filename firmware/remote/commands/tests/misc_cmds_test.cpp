// The miscellaneous group on the harness: the identification from the stored
// texts, the device trigger, date and time checks, factory initialisation,
// per-channel batching, the reference oscillator's headers, the learn queries,
// the user password, the auxiliary output source, and two channels using the
// instrument-wide texts at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "platform/hw_account.h"
#include "remote/commands/gpib_misc.h"
#include "remote/commands/misc_ids.h"
#include "remote/commands/statusError_ids.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/status_handler_srun.h"

void gpibMiscFixtureCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

namespace {

using namespace miscIds;

std::vector<cmdtest::GroupLoader> groupsAndFixture()
{
    std::vector<cmdtest::GroupLoader> groups = cmdtest::allGroups();
    groups.push_back(gpibMiscFixtureCmds);
    return groups;
}

// The board's clock has no time zone.
constexpr uint32_t realDateTime_newWinGMTtime = 0x01274054;

std::string clockField(int64_t seconds, const char* format)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields = {};
    char text[16] = {};
    gmtime_r(&t, &fields);
    std::strftime(text, sizeof text, format, &fields);
    return text;
}
std::string clockDate(int64_t seconds) { return clockField(seconds, "%Y-%m-%d"); }
std::string clockTime(int64_t seconds) { return clockField(seconds, "%H:%M:%S"); }

std::string eventsText(cmdtest::GpibHarness& h, int channel)
{
    std::string text;
    for (const cmdtest::Event& e : h.events(channel))
        text += std::to_string(e.code) + (e.detail.empty() ? "" : " " + e.detail) + ";";
    return text;
}

class MiscCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(hwAccount.Scope_config, sizeof hwAccount.Scope_config, "Qrs5110");
        gpibDdtClear();
        h.processor(0).headerFlag = 0;
    }
    void TearDown() override
    {
        userPasswordEnabled = 0;
        hwAccount.Scope_allowsExtRef = 0;
        gpibDdtClear();
    }

    cmdtest::GpibHarness h{groupsAndFixture()};
};

TEST_F(MiscCmds, IdentificationFromTheStoredSerialNumberAndVersion)
{
    struct Row {
        const char* serial;
        const char* version;
        const char* idn;
    } rows[] = {
        {"", "", "MORVANTEL,Qrs5110,0,CF:91.1CT FV:"},
        {"-", "", "MORVANTEL,Qrs5110,0,CF:91.1CT FV:"},
        {"B051234", "1.0.1", "MORVANTEL,Qrs5110,B051234,CF:91.1CT FV:1.0.1"},
        {"--", "2", "MORVANTEL,Qrs5110,--,CF:91.1CT FV:2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.idn);
        h.send(0, std::string(":TSTmisc:SERial \"") + r.serial + "\";:TSTmisc:VERSion \"" + r.version + "\"");
        EXPECT_EQ(h.send(0, "*IDN?"), r.idn);
        EXPECT_STREQ(gpibIdn, r.idn);
    }
    // :ID? never carries a header, also with headers on.
    h.processor(0).headerFlag = 1;
    EXPECT_EQ(h.send(0, ":ID?"), "ID MVL/Qrs5110,CF:91.1CT,FV:2");
    EXPECT_EQ(h.send(0, ":HEADer?;:ID?"), ":HEADER 1;ID MVL/Qrs5110,CF:91.1CT,FV:2");
    EXPECT_EQ(h.send(0, "*TST?"), "0");
    EXPECT_EQ(eventsText(h, 0), "");
}

TEST_F(MiscCmds, TheDeviceTriggerRunsTheMacroOfAtMost255Characters)
{
    // *TRG runs the macro on the sender's processor, sets and all.
    h.send(0, "*DDT \":ACQuire:STOPAfter SEQuence\"");
    h.send(1, "*TRG");
    EXPECT_EQ(static_cast<uint32_t>(h.number(0x00014070)), 0x00014004u);   // acqMgr_stopAfter: ACQsingleSeq
    EXPECT_EQ(h.send(0, "*DDT?"), "#227:ACQuire:STOPAfter SEQuence");

    // 255 characters are taken, 256 refused with the macro left as it was.
    const std::string remark255 = ":REM \"" + std::string(248, 'r') + "\"";
    ASSERT_EQ(remark255.size(), 255u);
    h.send(0, "*DDT '" + remark255 + "'");
    EXPECT_EQ(eventsText(h, 0), "");
    EXPECT_EQ(h.send(0, "*DDT?"), "#3255" + remark255);
    h.send(0, "*DDT #3256" + remark255 + " ");
    EXPECT_EQ(eventsText(h, 0), "100 *DDT command too long;");
    EXPECT_EQ(h.send(0, "*DDT?"), "#3255" + remark255);

    // An error in the macro is queued once, on the channel that triggered.
    h.send(0, "*DDT \":NOSUCH:HEADER\"");
    h.send(1, "*TRG");
    const std::vector<int32_t> codes = h.eventCodes(1);
    EXPECT_EQ(codes, std::vector<int32_t>{113});

    // The line feed that ends an indefinite block ends the message, not the macro.
    h.send(0, "*DDT #0*CLS");
    EXPECT_EQ(h.send(0, "*DDT?"), "#14*CLS");

    // A macro of an empty block does nothing.
    h.send(0, "*DDT #0");
    EXPECT_EQ(eventsText(h, 0), "");
    EXPECT_EQ(h.send(0, "*DDT?"), "#10");
    const int before = h.transactions(1);
    EXPECT_EQ(h.send(1, "*TRG"), "");
    EXPECT_EQ(h.transactions(1), before);
    EXPECT_EQ(eventsText(h, 1), "");
}

TEST_F(MiscCmds, DateAndTimeAreCheckedBeforeAnythingIsWritten)
{
    struct Row {
        const char* message;
        const char* events;
    } rows[] = {
        {":DATE \"2024-05-1\"", "150 String too small;"},
        {":DATE \"2024/05/17\"", "151 Invalid date format separators;"},
        {":DATE \"2024-05-1x\"", "151 Invalid date numeric;"},
        // Digits are checked before the separators.
        {":DATE \"2024/0x/17\"", "151 Invalid date numeric;"},
        {":TIMe \"12:3:45\"", "150 String too small;"},
        {":TIMe \"12-30-45\"", "151 Invalid time format separators;"},
        {":TIMe \"1a:30:45\"", "151 Invalid time numeric;"},
    };
    for (const Row& r : rows) {
        const int before = h.transactions(0);
        h.send(0, r.message);
        EXPECT_EQ(eventsText(h, 0), r.events) << r.message;
        EXPECT_EQ(h.transactions(0), before) << r.message;
    }
    // The clock is loaded, the fields written in one batch and the clock set.
    int sent = h.transactions(0);
    h.send(0, ":DATE \"2024-05-17\"");
    EXPECT_EQ(eventsText(h, 0), "");
    EXPECT_EQ(h.transactions(0) - sent, 3);
    // The time the clock is set to (the PC's clock takes it from there).
    EXPECT_EQ(clockDate(h.number(realDateTime_newWinGMTtime)), "2024-05-17");
    sent = h.transactions(0);
    h.send(0, ":TIMe \"13:14:15\"");
    EXPECT_EQ(h.transactions(0) - sent, 3);
    EXPECT_EQ(clockTime(h.number(realDateTime_newWinGMTtime)), "13:14:15");
    // The queries read the board's clock (a date seen either side of a midnight
    // between the reads is the query's).
    const std::string before = clockDate(h.number(realDateTime_currentLocalTime));
    const std::string date = h.send(0, ":DATE?");
    const std::string after = clockDate(h.number(realDateTime_currentLocalTime));
    EXPECT_TRUE(date == "\"" + before + "\"" || date == "\"" + after + "\"") << date;
    const std::string time = h.send(0, ":TIMe?");
    ASSERT_EQ(time.size(), 10u) << time;
    EXPECT_TRUE(time[3] == ':' && time[6] == ':' && time.front() == '"' && time.back() == '"') << time;
}

TEST_F(MiscCmds, FactoryResetsTheProcessorsStateButKeepsVerboseAndBatching)
{
    CPSrun& cp = h.processor(0);
    h.send(0, "*ESE 36;*SRE 32;:DESE 12;:HEADer OFF;:VERBose OFF;:CMDBatch OFF");
    h.send(0, "*DDT \"*CLS\"");
    ParseStatusSrun status;
    cp.getAliases()->addAlias("GO", 2, "*CLS", 4, &h.tree(), status);
    ASSERT_TRUE(status.isSuccess());
    cp.aliasFlag = 1;

    h.send(0, ":FACtory");
    EXPECT_EQ(eventsText(h, 0), "");
    StatusHandlerSrun* handler = cp.getStatusHandler();
    EXPECT_EQ(handler->registerEnableMask(SESRRegSrun), 0);
    EXPECT_EQ(handler->registerEnableMask(SBRegSrun), 0);
    EXPECT_EQ(handler->deviceEventEnable, 255);
    AliasLabelSrun labels[10];
    int count = -1;
    cp.getAliases()->catalog(labels, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cp.aliasFlag, 0);
    EXPECT_EQ(cp.headerFlag, 1);
    EXPECT_EQ(cp.verboseFlag, 0);
    EXPECT_EQ(h.send(0, "*DDT?;:CMDBatch?"), "#10;:CMDB 0");
    // The factory set-up was loaded: the stored enable is its value again.
    EXPECT_EQ(h.number(statusErrorIds::utilityMgr_eser), 0);
}

TEST_F(MiscCmds, BatchingIsEachChannelsOwn)
{
    h.send(0, ":CMDBatch OFF");
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_batchingEnabled)), DBMSfalse);
    EXPECT_EQ(h.send(0, ":CMDBatch?"), "0");
    EXPECT_EQ(h.send(1, ":CMDBatch?"), ":CMDBATCH 1");
    // Two sets are two transactions on the first channel, one on the second.
    int before = h.transactions(0);
    h.send(0, ":AUXout:SOUrce MAIn;:AUXout:EDGE FALling");
    EXPECT_EQ(h.transactions(0) - before, 2);
    before = h.transactions(1);
    h.send(1, ":AUXout:SOUrce DELayed;:AUXout:EDGE RISing");
    EXPECT_EQ(h.transactions(1) - before, 1);
    h.send(0, ":CMDBatch ON");
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_batchingEnabled)), DBMStrue);
}

TEST_F(MiscCmds, SetsWriteTheirParameters)
{
    h.processor(0).verboseFlag = 0;
    struct Row {
        const char* message;
        uint32_t parameter;
        uint32_t value;
        const char* query;
        const char* answer;
    } rows[] = {
        {":AUXout:SOUrce MAIn", auxOutMgr_auxSrc, AUXmain, ":AUXout:SOUrce?", "ATRIG"},
        {":AUXout:SOUrce DELayed", auxOutMgr_auxSrc, AUXdelayed, ":AUXout:SOUrce?", "BTRIG"},
        {":AUXout:SOUrce ATRIGger", auxOutMgr_auxSrc, AUXmain, ":AUXout:SOUrce?", "ATRIG"},
        {":AUXout:SOUrce BTRIGger", auxOutMgr_auxSrc, AUXdelayed, ":AUXout:SOUrce?", "BTRIG"},
        {":AUXout:EDGE FALling", auxOutMgr_auxPolarity, AUXnegative, ":AUXout:EDGE?", "FAL"},
        {":LOCk ALL", utilityMgr_frontPanelAccess, LOCK, ":LOCk?", "ALL"},
        {":UNLock ALL", utilityMgr_frontPanelAccess, UNLOCK, ":LOCk?", "NON"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        h.send(0, r.message);
        EXPECT_EQ(static_cast<uint32_t>(h.number(r.parameter)), r.value);
        EXPECT_EQ(h.send(0, r.query), r.answer);
    }
    EXPECT_EQ(eventsText(h, 0), "");
}

TEST_F(MiscCmds, ReferenceOscillatorHeadersNeedTheExternalInput)
{
    hwAccount.Scope_allowsExtRef = 0;
    h.send(0, ":ROSc:STATE?");
    h.send(0, ":ROSc:SOUrce EXTernal");
    EXPECT_EQ(eventsText(h, 0), "113 Command not found;113 Command not found;");
    EXPECT_EQ(static_cast<uint32_t>(h.number(referenceOscMgr_source)), REFOSCinternal);
    EXPECT_EQ(h.send(0, "*LRN?").find(":ROSC"), std::string::npos);

    hwAccount.Scope_allowsExtRef = 1;
    h.send(0, ":ROSc:SOUrce EXTernal");
    EXPECT_EQ(static_cast<uint32_t>(h.number(referenceOscMgr_source)), REFOSCexternal);
    h.send(0, ":ROSc:SOUrce INTERnal");
    EXPECT_EQ(static_cast<uint32_t>(h.number(referenceOscMgr_source)), REFOSCinternal);
    const std::string learn = h.send(0, "*LRN?");
    EXPECT_NE(learn.find(":ROSC:SOURCE INTERNAL"), std::string::npos) << learn;
    EXPECT_EQ(learn.find(":ROSC:STATE"), std::string::npos) << "the state is no setting";
    EXPECT_EQ(h.send(0, ":ROSc?"), "INTERNAL;LOCKED") << "the state is in branch queries";
    EXPECT_EQ(eventsText(h, 0), "");
}

TEST_F(MiscCmds, SetAnswersTheLearnStringWithoutAHeaderOfItsOwn)
{
    h.processor(0).headerFlag = 1;
    const std::string learn = h.send(0, "*LRN?");
    EXPECT_EQ(h.send(0, ":SET?"), learn);
    EXPECT_EQ(learn.rfind(":SET", 0), std::string::npos);
    EXPECT_NE(learn.find(":HEADER 1"), std::string::npos) << learn;
    // As a unit of its own: ":TRIGGER:B:TIME" holds ":TIME " too.
    for (const char* header : {":DATE", ":TIME", "*DDT", "*PSC", "*PUD", "*ESE", "*SRE", ":DESE", "*OPC"}) {
        EXPECT_NE(learn.rfind(std::string(header) + " ", 0), 0u) << header << " in " << learn;
        EXPECT_EQ(learn.find(";" + std::string(header) + " "), std::string::npos) << header << " in " << learn;
    }
}

TEST_F(MiscCmds, ThePasswordChangeNeedsTheUserPassword)
{
    h.send(0, ":NEWpass \"secret\"");
    EXPECT_EQ(eventsText(h, 0), "200 User Password not Enabled;");
    EXPECT_EQ(h.text(utilityMgr_password), "");
    userPasswordEnabled = 1;
    h.send(0, ":NEWpass \"secret\"");
    EXPECT_EQ(eventsText(h, 0), "");
    EXPECT_EQ(h.text(utilityMgr_password), "secret");
}

// Two channels set the macro and ask for it and the identification at once, a
// bounded number of rounds: every answer is one whole text.
TEST_F(MiscCmds, TwoChannelsGetWholeMacrosAndIdentifications)
{
    const std::string macros[2] = {":REM \"" + std::string(200, 'a') + "\"", ":REM \"" + std::string(20, 'b') + "\""};
    auto block = [](const std::string& m) { return "#" + std::to_string(std::to_string(m.size()).size()) +
                                                   std::to_string(m.size()) + m; };
    const std::string idn = "MORVANTEL,Qrs5110,0,CF:91.1CT FV:";
    for (int round = 0; round < 40; ++round) {
        for (int c = 0; c < 2; ++c)
            h.start(c, "*DDT '" + macros[c] + "';*DDT?;*IDN?");
        for (int c = 0; c < 2; ++c) {
            const std::string answer = h.finish(c);
            const bool whole = answer == block(macros[0]) + ";" + idn || answer == block(macros[1]) + ";" + idn;
            ASSERT_TRUE(whole) << "round " << round << ": " << answer;
        }
    }
}

}  // namespace
