// The watchers on the bound parameter objects: each change reaches its group's
// updater, the snapshot watcher sits on the second snapshot object, nothing
// reaches them once detached, and the mask target goes with the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../../client/tests/fresh_environment.h"
#include "../../../client/tests/server_fake.h"
#include "FrontPanelBindings.h"
#include "UpdateTargets.h"
#include "ostrivel.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new FreshEnvironment("mainapp_watchers"));

// Answers every read with the values given and records what the updaters do.
class Host : public WatcherHost {
public:
    // What the updaters read, by parameter name; a name without an entry reads as kNoValue.
    std::map<std::string, long> values;
    std::vector<std::string> log;
    bool smallSeries = false;

    long Value(const char* name, long) override
    {
        // Logged before the lookup, so a read leaves a trace even when the name has no value. The
        // empty log expected after detaching relies on this.
        log.push_back(std::string("read ") + name);
        auto it = values.find(name);
        return it == values.end() ? kNoValue : it->second;
    }
    // The three kinds of read share one table and one log line, so a test can't tell which of them
    // an updater used.
    long SyncValue(const char* name, long index) override { return Value(name, index); }
    long TransientValue(const char* name, long index) override { return Value(name, index); }
    bool Feature(unsigned long) override { return true; }
    bool SmallSeries() override { return smallSeries; }
    void Led(int n, bool on) override
    {
        // Switching a lamp off isn't logged, so a count of "led 31" is the number of times it was
        // lit.
        if (on)
            log.push_back("led " + std::to_string(n));
    }
    bool LedLit(int) override { return false; }
    // Calls with an empty body leave no trace: an empty log rules out reads, lit lamps, posts,
    // clock settings and power-up checks, but not these.
    void WriteDevice(const char*) override {}
    void Check(unsigned, bool) override {}
    void Radio(unsigned, unsigned, unsigned) override {}
    void RedrawMenuBar() override {}
    void PostRequest(unsigned code, const CString*) override { log.push_back("post " + std::to_string(code)); }
    void PostBarButtonState(int, int) override {}
    void PostViewCommand(unsigned) override {}
    void SyncCursorKnobs() override {}
    void RepaintView() override {}
    void UpdateRemoteDisplay() override {}
    bool ViewBusy() override { return false; }
    void SetViewBusy() override {}
    void LowPowerActive(bool, bool) override {}
    void LowPowerTimeout(long, bool) override {}
    void LockUserInput(bool) override {}
    void SetPcClock(const SYSTEMTIME&) override { log.push_back("clock"); }
    void ShowNotification(short) override {}
    void PrinterPortrait(bool) override {}
    void CheckPowerUpDiagnostics() override { log.push_back("power-up"); }

    bool saw(const std::string& line) const
    {
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    }
};

// Runs the watchers against a fake server and a recording host. Each test binds and attaches its
// own CFrontPanelBindings, sends changes through change() and looks at the log or at g_watchers.
class WatcherTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // server.
        ASSERT_NE(local, nullptr);
        local->Initialize(&fake);
        SetWatcherHostForTests(&host);
        // This state is global and outlives a test; the check for waveform 0 further down needs it
        // reset.
        g_watchers = WatcherState{};
    }
    void TearDown() override
    {
        // The host is a member and dies with the fixture, so it is taken out before that.
        SetWatcherHostForTests(nullptr);
        ScopeServerClose();
    }
    void change(CParamBase* p)
    {
        // The assertion leaves only this helper: for a null parameter the failure is recorded and
        // the calling test carries on.
        ASSERT_NE(p, nullptr);
        p->Notify(0x1, p->GetID(), -1, nullptr);
    }

    FakeServer fake;
    CScopeServer* local = nullptr;
    Host host;
};

TEST_F(WatcherTargets, ChangesReachTheirUpdatersUntilDetached)
{
    CFrontPanelBindings b;
    ASSERT_TRUE(b.Bind());
    b.AttachTargets();
    // Attached again: still one target per group.
    b.AttachTargets();
    EXPECT_TRUE(b.targetsAttached);

    // The value has to be in place before the change is sent, because the notification carries no
    // data and the updater reads through the host.
    host.values["trigMgr_UImode"] = ENUM_TRIGnormal;
    change(b.Get("trigMgr_UImode"));
    // Counted rather than just looked for: a second target left by the repeated AttachTargets
    // would light the lamp twice.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "led 31"), 1);

    host.values["hardcopyMgr_toggle"] = ENUM_HARDCOPYexportStart;
    change(b.Get("hardcopyMgr_toggle"));
    EXPECT_TRUE(host.saw("post 16"));

    // One target for the two power-up diagnostics parameters, and for the clock's two.
    host.log.clear();
    change(b.Get("diag_puStatus"));
    change(b.Get("diag_puMode"));
    // Comparing the whole log shows that each change ran the updater once and that it read nothing
    // through the host.
    EXPECT_EQ(host.log, (std::vector<std::string>{"power-up", "power-up"}));
    host.values["realDateTime_currentGMTtime"] = 1797789600L;
    host.log.clear();
    // The change comes from the time zone, yet the value supplied is the time: either parameter of
    // the pair leads to setting the clock.
    change(b.Get("realDateTime_timeZone"));
    EXPECT_TRUE(host.saw("clock"));

    // The snapshot's watcher is on the second object of that name only.
    host.values["measMgr_snapshot"] = ENUM_DONE;
    host.values["wfmMgr_lastSelectedWFM"] = ENUM_WFMref2;
    // Both objects bear the same name, so they are picked by number. Object 43 must leave the 0
    // from SetUp alone; object 71 must store ENUM_WFMref2.
    change(b.Fixed(43));
    EXPECT_EQ(g_watchers.lastSelectedWaveform, 0);
    change(b.Fixed(71));
    EXPECT_EQ(g_watchers.lastSelectedWaveform, ENUM_WFMref2);

    b.DetachTargets();
    EXPECT_FALSE(b.targetsAttached);
    host.log.clear();
    // The values set above are still in the table, so an updater that was still attached would
    // have something to act on.
    for (const char* name : {"trigMgr_UImode", "hardcopyMgr_toggle", "wfmMgr_state", "trigMgr_uiStatus"})
        change(b.Get(name));
    EXPECT_TRUE(host.log.empty());
    b.Release();
}

TEST_F(WatcherTargets, TheSmallSeriesKeepsItsOwnClock)
{
    host.smallSeries = true;
    CFrontPanelBindings b;
    ASSERT_TRUE(b.Bind());
    b.AttachTargets();
    host.values["realDateTime_currentGMTtime"] = 1797789600L;
    change(b.Get("realDateTime_currentGMTtime"));
    // Only the clock line is ruled out here; the updater may still have logged reads.
    EXPECT_FALSE(host.saw("clock"));
    b.DetachTargets();
    b.Release();
}

}  // namespace
