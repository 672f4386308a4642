// The service group on the in-process harness: the gate and the password command
// with its two settings, parameters by identifier and by name (and the refusals
// that write nothing), registers, the board identifier, the DIP switches, the
// serial number into NVRAM, the transaction manager's slow-down and shell lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "boardsim.h"
#include "gpib_harness.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/tests/serial_trace.h"
#include "platform/nvram_config.h"
#include "platform/tests/run_in_task.h"
#include "remote/commands/backdoor.h"
#include "remote/commands/backdoor_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/slow_tmgr_tick_seen.h"
#include "remote/parser/cp_srun.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "paramdb/tmgr.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

using cmdtest::Event;
using cmdtest::GpibHarness;

constexpr uint32_t acqMgr_stopAfter = 0x00014070u;
constexpr uint32_t ACQbuttonStop = 0x00004004u;
constexpr uint32_t ACQsingleSeq = 0x00014004u;
constexpr uint32_t horzCmdr_numAverages = 0x00198054u;
constexpr uint32_t signalPathMgr_position = 0x0055805Cu;
constexpr uint32_t wfmMgr_wfmLabels = 0x00E8C068u;
constexpr uint32_t gpibMgr_address = 0x00158054u;

const Event kLocked{113, "Command not found"};

// The service group alone, over a fresh store; headers off unless a test says so.
class Backdoor : public ::testing::Test {
protected:
    void SetUp() override
    {
        backdoorPasswordEnabled = 0;
        userPasswordEnabled = 0;
        h = std::make_unique<GpibHarness>(std::vector<cmdtest::GroupLoader>{gpibBackdoorCmds});
        h->processor(0).headerFlag = 0;
        h->processor(1).headerFlag = 0;
    }
    void TearDown() override
    {
        h.reset();
        backdoorPasswordEnabled = 0;
        userPasswordEnabled = 0;
    }

    // One message on channel 0; its answer without the terminator.
    std::string ask(const std::string& message, int channel = 0)
    {
        std::string answer = h->send(channel, message);
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return answer;
    }
    std::vector<Event> events(int channel = 0) { return h->events(channel); }
    void open()
    {
        ask(":PASSWord MELVOK");
        ASSERT_EQ(1, backdoorPasswordEnabled);
        ASSERT_TRUE(events().empty());
    }

    std::unique_ptr<GpibHarness> h;
};

// Every gated header, set or query, with valid arguments: 113 and nothing else
// while access is closed; argument errors come first.
TEST_F(Backdoor, GatedHeadersLookUndefinedUntilMelvokAndAfterAnEmptyPassword)
{
    const char* gated[] = {
        ":PARAMeter? #H158054",
        ":PARAMeter #H198054,64",
        ":PARAMeter:ELEMent? #H55805C,1",
        ":PARAMString? \"gpibMgr_address\"",
        ":PARAMString \"horzCmdr_numAverages\",64",
        ":PARAMeter:SETRelative #H198054,1",
        ":SLOWTmgr 3",
        ":SLOWTmgr?",
        ":ACQBRDID?",
        ":DIPSwitch?",
        ":HWset \"PLL/TIMEOUT\",12",
        ":HWset? \"PLL/TIMEOUT\"",
        ":HWAccountant:SERIAL \"LOCKED1\"",
        ":MVLSYSExec:COMMand \"i\"",
        ":COLDstart",
        ":NOISYgain?",
        ":LONGConst:ATput \"x\",1",
        ":FLOatconst:ATput? \"x\"",
    };
    const int64_t averages = h->number(horzCmdr_numAverages);
    const std::string serial = h->text(backdoorIds::hwAccount_Scope_serial);
    for (const char* message : gated) {
        SCOPED_TRACE(message);
        EXPECT_EQ("", ask(message));
        EXPECT_EQ(std::vector<Event>{kLocked}, events());
    }
    EXPECT_EQ(averages, h->number(horzCmdr_numAverages));
    EXPECT_EQ(0, slowTmgrTickCount);
    EXPECT_EQ(serial, h->text(backdoorIds::hwAccount_Scope_serial));

    // An argument error is reported as such, not as a missing header.
    ask(":PARAMeter? \"text\"");
    const std::vector<Event> argumentError = events();
    ASSERT_EQ(1u, argumentError.size());
    EXPECT_NE(113, argumentError[0].code);

    open();
    EXPECT_EQ("1", ask(":PARAMeter? #H158054"));
    EXPECT_EQ(backdoorIds::DBMStrue, static_cast<uint32_t>(h->number(backdoorIds::utilityMgr_backDoorActive)));
    ask(":PASSWord");
    EXPECT_EQ(0, backdoorPasswordEnabled);
    EXPECT_EQ(backdoorIds::DBMSfalse, static_cast<uint32_t>(h->number(backdoorIds::utilityMgr_backDoorActive)));
    EXPECT_EQ("", ask(":PARAMeter? #H158054"));
    EXPECT_EQ(std::vector<Event>{kLocked}, events());
    // The serial number's query is not gated.
    EXPECT_EQ("\"" + serial + "\"", ask(":HWAccountant:SERIAL?"));
}

TEST_F(Backdoor, PasswordAttemptsLookAtTheFirstArgumentOnly)
{
    const Event refused{200, "User Password not Enabled"};
    open();
    ask(":PARAMString \"utilityMgr_password\",\"Stored 9\"");
    ASSERT_EQ("Stored 9", h->text(backdoorIds::utilityMgr_password));
    ask(":PASSWord");

    struct Row {
        const char* message;
        uint8_t service, user;   // after the message, from both clear
        std::vector<int32_t> codes;
    } rows[] = {
        {":PASSWord MELVOK", 1, 0, {}},
        {":PASSWord melvok", 1, 0, {}},                 // a keyword is case-blind
        {":PASSWord \"Stored 9\"", 0, 1, {}},
        {":PASSWord \"QWOMP\"", 0, 1, {}},
        {":PASSWord \"stored 9\"", 0, 0, {200}},        // strings are case-sensitive
        {":PASSWord \"QWOMPX\"", 0, 0, {200}},
        {":PASSWord \"MELVOK\"", 0, 0, {200}},          // quoted: a user password
        {":PASSWord \"wrong\",MELVOK", 0, 0, {200}},
        {":PASSWord \"QWOMP\",MELVOK", 0, 1, {}},
        {":PASSWord MELV", 0, 0, {141}},                // no abbreviation of the keyword
        {":PASSWord \"\"", 0, 0, {200}},                // an empty password never opens
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        backdoorPasswordEnabled = 0;
        userPasswordEnabled = 0;
        ask(r.message);
        EXPECT_EQ(r.codes, h->eventCodes(0));
        EXPECT_EQ(r.service, backdoorPasswordEnabled);
        EXPECT_EQ(r.user, userPasswordEnabled);
    }
    // A wrong password changes nothing that was given before.
    backdoorPasswordEnabled = 1;
    userPasswordEnabled = 1;
    ask(":PASSWord \"wrong\"");
    EXPECT_EQ(std::vector<Event>{refused}, events());
    EXPECT_EQ(1, backdoorPasswordEnabled);
    EXPECT_EQ(1, userPasswordEnabled);
    // No argument takes both away.
    ask(":PASSWord");
    EXPECT_EQ(0, backdoorPasswordEnabled);
    EXPECT_EQ(0, userPasswordEnabled);
}

// The two settings, read when the group loads.
TEST(BackdoorSettingsLoaded, ChangedAndEmptiedSettingsDecideThePasswords)
{
    struct Row {
        const char* keyword;
        const char* alternative;
        const char* message;
        uint8_t service, user;
    } rows[] = {
        {"OPENUP", "Other 2", ":PASSWord OPENUP", 1, 0},
        {"OPENUP", "Other 2", ":PASSWord MELVOK", 0, 0},
        {"OPENUP", "Other 2", ":PASSWord \"Other 2\"", 0, 1},
        {"OPENUP", "Other 2", ":PASSWord \"QWOMP\"", 0, 0},
        {"", "", ":PASSWord MELVOK", 0, 0},
        {"", "", ":PASSWord \"QWOMP\"", 0, 0},
        {"", "", ":PASSWord \"\"", 0, 0},   // the stored user password is empty: still nothing
        {"OPENUP", "Other 2", ":PASSWord \"\"", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keyword) + "/" + r.alternative + ": " + r.message);
        setenv("MVL_SERVICE_KEYWORD", r.keyword, 1);
        setenv("MVL_USER_ALT_PASSWORD", r.alternative, 1);
        backdoorPasswordEnabled = 0;
        userPasswordEnabled = 0;
        {
            GpibHarness h(std::vector<cmdtest::GroupLoader>{gpibBackdoorCmds}, 1);
            h.send(0, r.message);
            const std::vector<Event> got = h.events(0);
            EXPECT_EQ(r.service, backdoorPasswordEnabled);
            EXPECT_EQ(r.user, userPasswordEnabled);
            EXPECT_EQ(r.service == 0 && r.user == 0, !got.empty()) << "a refused attempt is an error";
        }
    }
    unsetenv("MVL_SERVICE_KEYWORD");
    unsetenv("MVL_USER_ALT_PASSWORD");
    backdoorPasswordEnabled = 0;
    userPasswordEnabled = 0;
}

TEST_F(Backdoor, ParametersByIdentifierAndByName)
{
    open();
    struct Row {
        const char* set;     // null: none
        const char* query;
        const char* answer;
    } rows[] = {
        {nullptr, ":PARAMString? \"acqMgr_stopAfter\"", "\"ACQbuttonStop\""},
        {nullptr, ":PARAMeter? #H14070", "#H4004"},
        {":PARAMString \"acqMgr_stopAfter\",\"ACQsingleSeq\"", ":PARAMeter? #H14070", "#H14004"},
        {":PARAMeter #H14070,#H4004", ":PARAMString? \"acqMgr_stopAfter\"", "\"ACQbuttonStop\""},
        {":PARAMString \"horzCmdr_numAverages\",64", ":PARAMString? \"horzCmdr_numAverages\"", "64"},
        {":PARAMString:ELEMent \"signalPathMgr_position\",2,1.5", ":PARAMString:ELEMent? \"signalPathMgr_position\",2",
         "1.5000"},
        {":PARAMeter:ELEMent #H55805C,3,-2", ":PARAMeter:ELEMent? #H55805C,3", "-2.0000"},
        {":PARAMString:ELEMent \"wfmMgr_wfmLabels\",9,\"Ref two\"", ":PARAMString:ELEMent? \"wfmMgr_wfmLabels\",9",
         "\"Ref two\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set != nullptr ? r.set : r.query);
        if (r.set != nullptr) {
            EXPECT_EQ("", ask(r.set));
        }
        EXPECT_EQ(r.answer, ask(r.query));
        EXPECT_TRUE(events().empty());
    }
    EXPECT_EQ(static_cast<int64_t>(ACQbuttonStop), h->number(acqMgr_stopAfter));
    EXPECT_DOUBLE_EQ(1.5, h->real(signalPathMgr_position, 2));
    EXPECT_EQ("Ref two", h->text(wfmMgr_wfmLabels, 9));
    // A relative step goes through the transaction manager's stepping.
    ask(":PARAMeter:SETRelative #H198054,1");
    EXPECT_TRUE(events().empty());
    EXPECT_GT(h->number(horzCmdr_numAverages), 64);
}

// Unknown names, values that do not fit, an aggregate: logged, error 280 with the
// logged text, nothing written.
TEST_F(Backdoor, ParamStringRefusalsAreLoggedAndReportedAndWriteNothing)
{
    open();
    fwtest::LogCapture log;
    const int before = h->transactions(0);
    struct Row {
        const char* message;
        const char* text;
    } rows[] = {
        {":PARAMString \"acqMgr_stopafter\",1", "could not find parameter acqMgr_stopafter"},
        {":PARAMString? \"noSuchParameter\"", "could not find parameter noSuchParameter"},
        {":PARAMString \"acqMgr_stopAfter\",\"ACQsingle\"", "could not find enum ACQsingle"},
        {":PARAMString \"horzCmdr_numAverages\",\"64\"", "bad arg type"},
        {":PARAMString \"wfmMgr_wfmLabels\",5", "bad arg type"},
        {":PARAMString \"horzCmdr_numAverages\",#12ab", "bad arg type"},
        {":PARAMString \"acqMgr_runAgg\",1", "bad arg type"},
        {":PARAMString? \"acqMgr_runAgg\"", "no value form for parameter acqMgr_runAgg"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        log.clear();
        EXPECT_EQ("", ask(r.message));
        EXPECT_EQ((std::vector<Event>{{280, r.text}}), events());
        EXPECT_EQ(1, log.count(r.text));
    }
    EXPECT_EQ(before, h->transactions(0)) << "nothing was sent";
    EXPECT_EQ(static_cast<int64_t>(ACQbuttonStop), h->number(acqMgr_stopAfter));
    EXPECT_EQ(16, h->number(horzCmdr_numAverages));
}

TEST_F(Backdoor, HardwareRegistersBoardIdentifierAndDipSwitches)
{
    hwtest::prepareBoard();
    raxRequireInitOf(&PLL);
    open();
    // The identifier's name in the register's table when it has one, else its number.
    struct Board {
        int id;
        const char* answer;
    } boards[] = {{7, "\"Dart\""}, {8, "\"Ember\""}, {9, "9"}};
    for (const Board& b : boards) {
        boardsimSetAcqBoardId(b.id);
        EXPECT_EQ(b.answer, ask(":ACQBRDID?")) << b.id;
    }
    boardsimSetAcqBoardId(7);

    // An odd count writes nothing.
    ASSERT_EQ("", ask(":HWset \"PLL/TIMEOUT\",12"));
    ask(":HWset \"PLL/TIMEOUT\",7,\"PLL/FASTLOCK_MODE\"");
    EXPECT_EQ((std::vector<Event>{{280, "HW Set Error - must have EVEN number of args"}}), events());
    EXPECT_EQ("12", ask(":HWset? \"PLL/TIMEOUT\""));

    // A bad name or symbol is reported; the other pairs are written, each with its
    // own value.
    struct Row {
        const char* set;
        const char* text;
        const char* query;
        const char* answer;
    } rows[] = {
        {":HWset \"PLL/NOPE\",1,\"PLL/TIMEOUT\",9", "HW Set Error - INVALID_REGSPEC", ":HWset? \"PLL/TIMEOUT\"", "9"},
        {":HWset \"PLL/FASTLOCK_MODE\",\"MODE9\",\"PLL/TIMEOUT\",5", "HW Set Error - INVALID_SYMBOL",
         ":HWset? \"PLL/TIMEOUT\"", "5"},
        {":HWset \"PLL/FASTLOCK_MODE\",\"MODE2\",\"PLL/TIMEOUT\",4", nullptr,
         ":HWset? \"PLL/FASTLOCK_MODE\",\"PLL/TIMEOUT\"", "\"MODE2\",4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        ask(r.set);
        const std::vector<Event> expected =
            r.text != nullptr ? std::vector<Event>{{280, r.text}} : std::vector<Event>{};
        EXPECT_EQ(expected, events());
        EXPECT_EQ(r.answer, ask(r.query));
    }
    EXPECT_EQ(2, raxRead(pllRegister(PLL_FASTLOCK_MODE), 0, 0));
    ask(":HWset? \"PLL/NOPE\",\"PLL/TIMEOUT\"");
    EXPECT_EQ((std::vector<Event>{{280, "HW Set Error - INVALID_REGSPEC"}}), events());

    struct Dip {
        int switches;
        const char* answer;
    } dips[] = {{0x8001, "#HFFFF8001"}, {0x0012, "#H12"}, {0, "#H0"}};
    for (const Dip& d : dips) {
        boardsimSetDipSwitches(d.switches);
        EXPECT_EQ(d.answer, ask(":DIPSwitch?"));
    }
}

TEST_F(Backdoor, SerialNumberKeepsSixteenCharactersInNvram)
{
    ask(":HWAccountant:SERIAL \"B051234\"");
    EXPECT_EQ(std::vector<Event>{kLocked}, events());
    open();
    const std::string serial = "SN-ABCDEFGHIJKLMNOP";   // 20 characters
    ask(":HWAccountant:SERIAL \"" + serial + "\"");
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(serial, h->text(backdoorIds::hwAccount_Scope_serial));
    EXPECT_EQ("\"" + serial + "\"", ask(":HWAccountant:SERIAL?"));
    NvramConfigBlock block{};
    ASSERT_TRUE(fwtest::runInTask([&] { nvramConfigLoadValuesFromNvram(&block); }));
    ASSERT_EQ(16u, block.serialLength);
    EXPECT_EQ(serial.substr(0, 16), std::string(block.serialNumber, 16));
}

// Each request of the transaction manager waits the ticks set; 0 is full speed.
TEST_F(Backdoor, SlowTmgrDelaysEveryRequest)
{
    open();
    slowTmgrTickSeen = 0;
    ask(":SLOWTmgr 6");
    EXPECT_EQ("6", ask(":SLOWTmgr?"));
    EXPECT_EQ(6, slowTmgrTickCount);
    EXPECT_EQ(1, slowTmgrTickSeen);
    // Three requests: the second and third each wait at least 6 ticks after the
    // one before was applied.
    const ULONG start = tickGet();
    for (int n = 0; n < 3; ++n)
        ask(":PARAMeter #H198054," + std::to_string(20 + n));
    EXPECT_GE(tickGet() - start, 12u);
    EXPECT_EQ(22, h->number(horzCmdr_numAverages));
    ask(":SLOWTmgr 0");
    EXPECT_EQ("0", ask(":SLOWTmgr?"));
    EXPECT_EQ(0, slowTmgrTickCount);
    EXPECT_EQ(1, slowTmgrTickSeen) << "once seen, for good";
}

TEST_F(Backdoor, ShellLineRunsInItsOwnTaskUnderTheShellLock)
{
    std::promise<std::pair<std::string, bool>> ran;
    vxsimSetShellInterpreter([&](const char* line) {
        ran.set_value({line, vxsimShellLocked() != FALSE});
        return OK;
    });
    fwtest::LogCapture log;
    EXPECT_EQ("", ask(":MVLSYSExec:COMMand \"i\""));
    EXPECT_EQ(std::vector<Event>{kLocked}, events());
    open();
    EXPECT_EQ("", ask(":MVLSYSExec:COMMand \"i\""));
    EXPECT_TRUE(events().empty());
    std::future<std::pair<std::string, bool>> line = ran.get_future();
    ASSERT_EQ(std::future_status::ready, line.wait_for(std::chrono::seconds(30)));
    EXPECT_EQ((std::pair<std::string, bool>{"i", true}), line.get());
    EXPECT_EQ(1, log.count("sysExecTask executing :i:")) << "logged before it runs";
    vxsimSetShellInterpreter(nullptr);
}

}  // namespace
