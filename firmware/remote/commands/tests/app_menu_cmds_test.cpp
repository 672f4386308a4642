// The application group on the harness: the knob settings by the suffix of
// GPKNOB, the activation text cut to what the setting holds, the window and
// application-state settings, and the variable commands as remote channels use
// them: announced to the other channels, flushed before they run, refused sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_actions.h"
#include "remote/commands/appMenu_ids.h"

using namespace appMenuIds;

namespace {

class AppMenuCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first two channels share the switch; the third has its own.
        ASSERT_EQ(h.send(0, ":HEADER OFF"), "");
        ASSERT_EQ(h.send(2, ":HEADER OFF"), "");
    }

    std::string ask(int channel, const std::string& query) { return h.ask(channel, query); }

    cmdtest::GpibHarness h{cmdtest::allGroups(), 3};
};

TEST_F(AppMenuCmds, KnobSettingsTakeTheirElementFromTheSuffixOfGpknob)
{
    h.send(0, ":APPLication:GPKNOB2:ACTIVE ON");
    EXPECT_EQ(static_cast<uint32_t>(h.number(extAppMgr_MPKActive, 1)), kEnumON);
    EXPECT_EQ(static_cast<uint32_t>(h.number(extAppMgr_MPKActive, 0)), kEnumOFF);
    h.send(0, ":APPLication:GPKNOB:ACTIVE ON;:APPLication:GPKNOB2:ACTIVE OFF");
    EXPECT_EQ(static_cast<uint32_t>(h.number(extAppMgr_MPKActive, 0)), kEnumON);
    EXPECT_EQ(static_cast<uint32_t>(h.number(extAppMgr_MPKActive, 1)), kEnumOFF);
    EXPECT_EQ(ask(0, ":APPLication:GPKNOB1:ACTIVE?;:APPLication:GPKNOB2:ACTIVE?"), "1;0");

    h.put(extAppMgr_MPKInteger, -42, 1);
    h.put(extAppMgr_MPKInteger, 7, 0);
    h.put(extAppMgr_MPKMode, EXTAPPfine, 1);   // knob 1 keeps the factory's coarse
    EXPECT_EQ(ask(0, ":APPLication:GPKNOB2:VALue?;:APPLication:GPKNOB:VALue?"), "-42;7");
    EXPECT_EQ(ask(0, ":APPLication:GPKNOB2:MODe?;:APPLication:GPKNOB1:MODe?"), "FINE;COARSE");
    EXPECT_TRUE(h.events(0).empty());
    // The knob's value and mode are the PC's: no set form; there is no third knob.
    for (const char* message : {":APPLication:GPKNOB2:VALue 3", ":APPLication:GPKNOB3:ACTIVE ON"}) {
        SCOPED_TRACE(message);
        h.send(0, message);
        EXPECT_EQ(h.eventCodes(0).size(), 1u);
    }
    EXPECT_EQ(h.number(extAppMgr_MPKInteger, 1), -42);
}

TEST_F(AppMenuCmds, ActivateStoresAtMost127CharactersAsATransactionOfItsOwn)
{
    const std::string text(200, 'a');
    const int before = h.transactions(0);
    h.send(0, ":APPLication:WINDOW:WIDTH 320;:APPLication:ACTivate \"" + text + "\"");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.text(extAppMgr_activate), text.substr(0, 127));
    EXPECT_EQ(h.number(extAppMgr_extensionAppWindowWidth), 320);
    // A string over the argument's 256 characters is refused whole.
    h.send(0, ":APPLication:ACTivate \"" + std::string(257, 'b') + "\"");
    EXPECT_EQ(h.eventCodes(0).size(), 1u);
    EXPECT_EQ(h.text(extAppMgr_activate), text.substr(0, 127));
}

TEST_F(AppMenuCmds, WindowAndApplicationSettingsReadBackWhatWasSet)
{
    h.send(0, ":APPLication:WINDOW:HEIGHT 480;:APPLication:WINDOW:WIDTH 640.4");
    EXPECT_EQ(ask(0, ":APPLication:WINDOW:HEIGHT?;:APPLication:WINDOW:WIDTH?"), "480;640");
    struct Case {
        const char* set;
        const char* query;
        const char* answer;
    } cases[] = {
        {":APPLication:SCOPEAPP:STATE RUNNING", ":APPLication:SCOPEAPP:STATE?", "RUNNING"},
        {":APPLication:SCOPEAPP:STATE NOTRUNNING", ":APPLication:SCOPEAPP:STATE?", "NOTRUNNING"},
        {":APPLication:SCOPEAPP:WINDOW HALFSCREEN", ":APPLication:SCOPEAPP:WINDOW?", "HALFSCREEN"},
        {":APPLication:SCOPEAPP:WINDOW MINIMIZED", ":APPLication:SCOPEAPP:WINDOW?", "MINIMIZED"},
        {":APPLication:EXTAPP:STATE RUNNING", ":APPLication:EXTAPP:STATE?", "RUNNING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        EXPECT_EQ(ask(0, c.query), c.answer);
    }
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(AppMenuCmds, VariablesAreSharedAndEachChangeIsAnnouncedToTheOtherChannels)
{
    h.send(0, ":VARIable:VALue \"gain\",\"3.5\"");
    EXPECT_EQ(ask(1, ":VARIable:VALue? \"gain\""), "\"3.5\"");
    EXPECT_EQ(ask(2, ":VARIable:VALue? \"other\""), "\"\"");
    EXPECT_TRUE(h.events(0).empty());
    for (int channel : {1, 2}) {
        const std::vector<cmdtest::Event> events = h.events(channel);
        ASSERT_EQ(events.size(), 1u) << channel;
        EXPECT_EQ(events[0].code, 472);
        EXPECT_EQ(events[0].detail, " - gain,,3.5");
    }
    // Equal: nothing; removed and reset: no announcement either.
    h.send(2, ":VARIable:VALue \"gain\",\"3.5\";:VARIable:REMOve \"gain\";:VARIable:REMOve \"none\"");
    h.send(1, ":VARIable:VALue \"a\",\"1\";:VARIable RESETALL");
    EXPECT_EQ(ask(0, ":VARIable:VALue? \"gain\";:VARIable:VALue? \"a\""), "\"\";\"\"");
    EXPECT_EQ(h.eventCodes(2), (std::vector<int32_t>{472}));
    EXPECT_TRUE(h.events(1).empty());
    h.events(0);

    // A name the variables cannot hold: error 280 with its reason, no 472.
    h.send(1, ":VARIable:VALue \"" + std::string(100, 'n') + "\",\"1\"");
    const std::vector<cmdtest::Event> refused = h.events(1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].code, 280);
    EXPECT_NE(refused[0].detail, "");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_TRUE(h.events(2).empty());
}

TEST_F(AppMenuCmds, VariableCommandsSendThePendingSetsFirst)
{
    for (const char* command : {":VARIable:VALue \"x\",\"1\"", ":VARIable:VALue? \"x\"", ":VARIable:REMOve \"x\"",
                                ":VARIable RESETAll"}) {
        SCOPED_TRACE(command);
        const int before = h.transactions(0);
        h.send(0, std::string(":APPLication:WINDOW:HEIGHT 100;") + command + ";:APPLication:WINDOW:HEIGHT 200");
        EXPECT_EQ(h.transactions(0) - before, 2);
    }
    h.send(0, ":VARIable RESETAll;:VARIable RESET");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
}

}  // namespace
