// The watchers' updaters on a host that records what they do: the LEDs of the
// trigger, channels and terminations, the menu marks, the hardcopy requests, the
// PC clock and the calibration and diagnostics watcher.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UpdateTargets.h"
#include "ostrivel.h"

namespace {

// Answers each read from the values map and keeps the outputs as plain state. A test puts its
// inputs in with set(), calls one updater and then inspects lit, radios, checks, requests or log.
// The overrides with an empty body leave no trace, so a test cannot tell whether they were called.
class RecordingHost : public WatcherHost {
public:
    // The index is part of the key: a value set without one lies under -1, and a read with index 0
    // does not find it.
    std::map<std::pair<std::string, long>, long> values;
    std::set<unsigned long> features;
    std::set<int> lit;
    std::vector<std::string> log;
    std::map<unsigned, bool> checks;
    // A later mark in the same group replaces the earlier one, so a test sees the final mark and
    // not the history.
    std::map<unsigned, unsigned> radios;  // first -> marked id
    std::vector<std::pair<unsigned, std::string>> requests;
    std::vector<unsigned> viewCommands;
    // Set by SetViewBusy and cleared by nothing in the host; a test that needs the view free again
    // resets it itself.
    bool viewBusy = false;
    SYSTEMTIME clock{};
    int clockSets = 0;
    std::vector<short> notifications;

    void set(const char* name, long v, long index = -1) { values[{name, index}] = v; }
    long Value(const char* name, long index) override
    {
        // A lookup with find adds no entry, so an unset name stays unset and reads as kNoValue
        // rather than 0.
        auto it = values.find({name, index});
        return it == values.end() ? kNoValue : it->second;
    }
    // The three kinds of read share one map: the tests fix the value, not the route by which an
    // updater fetches it.
    long SyncValue(const char* name, long index) override { return Value(name, index); }
    long TransientValue(const char* name, long index) override { return Value(name, index); }
    bool Feature(unsigned long code) override { return features.count(code) != 0; }
    bool SmallSeries() override { return false; }
    void Led(int n, bool on) override
    {
        if (on)
            lit.insert(n);
        else
            lit.erase(n);
    }
    bool LedLit(int n) override { return lit.count(n) != 0; }
    void WriteDevice(const char* bytes) override { log.push_back(std::string("write ") + bytes); }
    void Check(unsigned id, bool on) override { checks[id] = on; }
    void Radio(unsigned first, unsigned, unsigned id) override { radios[first] = id; }
    void RedrawMenuBar() override { log.push_back("redraw"); }
    void PostRequest(unsigned code, const CString* text) override
    {
        // A null text is recorded as "(none)", which keeps it apart from a request that carries an
        // empty string.
        requests.emplace_back(code, text ? text->GetString() : "(none)");
    }
    void PostBarButtonState(int button, int state) override
    {
        log.push_back("bar " + std::to_string(button) + " " + std::to_string(state));
    }
    void PostViewCommand(unsigned id) override { viewCommands.push_back(id); }
    void SyncCursorKnobs() override {}
    void RepaintView() override {}
    void UpdateRemoteDisplay() override {}
    bool ViewBusy() override { return viewBusy; }
    void SetViewBusy() override { viewBusy = true; }
    void LowPowerActive(bool on, bool) override { log.push_back(on ? "lowpower on" : "lowpower off"); }
    void LowPowerTimeout(long, bool) override {}
    void LockUserInput(bool locked) override { log.push_back(locked ? "locked" : "unlocked"); }
    void SetPcClock(const SYSTEMTIME& utc) override
    {
        clock = utc;
        ++clockSets;
    }
    void ShowNotification(short n) override { notifications.push_back(n); }
    void PrinterPortrait(bool) override {}
    void CheckPowerUpDiagnostics() override {}
};

// Both ends are included: range(35, 48) holds 14 numbers. With from greater than to the set is
// empty.
std::set<int> range(int from, int to)
{
    std::set<int> s;
    for (int n = from; n <= to; ++n)
        s.insert(n);
    return s;
}

// The LEDs of a set within [from, to].
std::set<int> litIn(const RecordingHost& h, int from, int to)
{
    // Cutting out one window of numbers lets a test judge one LED group whatever other updaters
    // have lit outside it.
    std::set<int> s;
    for (int n : h.lit)
        if (n >= from && n <= to)
            s.insert(n);
    return s;
}

class Watchers : public ::testing::Test {
protected:
    // The host is new for each test, but g_watchers is global: without this reset a trigger type
    // or hardcopy count from one test would reach the next.
    void SetUp() override { g_watchers = WatcherState{}; }
    RecordingHost h;
};

TEST_F(Watchers, EdgeTriggerLightsItsSourceCouplingAndSlope)
{
    h.set("trigMgr_uiMainType", ENUM_TRIGedge);
    h.set("trigMgr_mainEdgeSource", ENUM_WFMch3);
    h.set("trigMgr_mainActualCoupling", ENUM_TRIGhfRej);
    h.set("trigMgr_mainSlope", ENUM_TRIGslopeNegative);
    // LED 49 is left out on purpose of the check: it can be lit afterwards only if the updater lit
    // it. Of the 14 stale ones just 35 (negative slope), 39 (HF reject) and 45 (channel 3) may
    // survive.
    h.lit = range(35, 48);  // stale from before
    watch::TriggerType(h);
    EXPECT_EQ(litIn(h, 35, 49), (std::set<int>{35, 39, 45, 49}));
    EXPECT_EQ(h.radios[40160], 40160u);
    EXPECT_EQ(g_watchers.mainTriggerType, ENUM_TRIGedge);

    // Another type: 48 lit, every source, coupling and slope LED dark.
    h.set("trigMgr_uiMainType", ENUM_TRIGrunt);
    watch::TriggerType(h);
    EXPECT_EQ(litIn(h, 35, 49), (std::set<int>{48}));
    EXPECT_EQ(h.radios[40160], 40163u);
    // A later source change on a runt trigger lights nothing either.
    watch::EdgeSourceLeds(h);
    EXPECT_EQ(litIn(h, 42, 47), std::set<int>{});
}

TEST_F(Watchers, EachEdgeValueHasItsLed)
{
    h.set("trigMgr_uiMainType", ENUM_TRIGedge);
    // The type is put in force first, because under a runt trigger the source updater leaves its
    // LEDs dark.
    watch::TriggerType(h);
    // A row gives the value, the updater, the window of LEDs to look at and the one LED expected
    // there; led 0 means the window is dark, as for a trigger on either slope. Channel 2, for
    // example, must leave exactly {46} of 42 to 47.
    struct Case {
        const char* name;
        long value;
        void (*update)(WatcherHost&);
        int from, to, led;
    } cases[] = {
        {"trigMgr_mainEdgeSource", ENUM_WFMch1, watch::EdgeSourceLeds, 42, 47, 47},
        {"trigMgr_mainEdgeSource", ENUM_WFMch2, watch::EdgeSourceLeds, 42, 47, 46},
        {"trigMgr_mainEdgeSource", ENUM_WFMch4, watch::EdgeSourceLeds, 42, 47, 44},
        {"trigMgr_mainEdgeSource", ENUM_AUXtrigSrc, watch::EdgeSourceLeds, 42, 47, 43},
        {"trigMgr_mainEdgeSource", ENUM_LINEtrigSrc, watch::EdgeSourceLeds, 42, 47, 42},
        {"trigMgr_mainActualCoupling", ENUM_TRIGac, watch::EdgeCouplingLeds, 37, 41, 40},
        {"trigMgr_mainActualCoupling", ENUM_TRIGdc, watch::EdgeCouplingLeds, 37, 41, 41},
        {"trigMgr_mainActualCoupling", ENUM_TRIGlfRej, watch::EdgeCouplingLeds, 37, 41, 38},
        {"trigMgr_mainActualCoupling", ENUM_TRIGnoiseRej, watch::EdgeCouplingLeds, 37, 41, 37},
        {"trigMgr_mainSlope", ENUM_TRIGslopePositive, watch::EdgeSlopeLeds, 35, 36, 36},
        {"trigMgr_mainSlope", ENUM_TRIGeither, watch::EdgeSlopeLeds, 35, 36, 0},
    };
    // The rows run on one host, so each also checks that its predecessor's LED went out: 47 for
    // channel 1 must be gone when 46 comes on for channel 2.
    for (const Case& c : cases) {
        h.set(c.name, c.value);
        c.update(h);
        EXPECT_EQ(litIn(h, c.from, c.to), c.led ? std::set<int>{c.led} : std::set<int>{}) << c.name << " " << c.value;
    }
}

TEST_F(Watchers, TriggerModeAndStatus)
{
    h.set("trigMgr_UImode", ENUM_TRIGnormal);
    watch::TriggerModeLeds(h);
    EXPECT_EQ(litIn(h, 30, 31), (std::set<int>{31}));
    h.set("trigMgr_UImode", ENUM_TRIGauto);
    watch::TriggerModeLeds(h);
    EXPECT_EQ(litIn(h, 30, 31), (std::set<int>{30}));

    // A status may light several LEDs at once. The row that lights all three stands before the one
    // that lights none, so the last row shows that they are really put out.
    struct Case {
        long status;
        std::set<int> leds;
    } cases[] = {
        {ENUM_TRIGpartial, {32, 33}}, {ENUM_TRIGarmed, {34}}, {ENUM_TRIGtriggered, {32}},
        {ENUM_TRIGready, {33}},       {ENUM_TRIGall, {32, 33, 34}}, {ENUM_TRIGnone, {}},
    };
    for (const Case& c : cases) {
        h.set("trigMgr_uiStatus", c.status);
        watch::TriggerStatusLeds(h);
        EXPECT_EQ(litIn(h, 32, 34), c.leds) << c.status;
    }
}

TEST_F(Watchers, ChannelsAndTerminations)
{
    // The state is stored per channel under index 0 to 3; the first and last are on, and nothing
    // else between 11 and 23 may light.
    for (long k = 0; k < 4; ++k)
        h.set("wfmMgr_state", k == 0 || k == 3 ? ENUM_ON : ENUM_OFF, k);
    watch::ChannelLeds(h);
    EXPECT_EQ(litIn(h, 11, 23), (std::set<int>{23, 11}));

    // Without the coupling LEDs nothing is touched.
    h.lit = {20, 21};
    h.set("signalPathMgr_termination", ENUM_VERT50ohm, 0);
    watch::TerminationLeds(h);
    EXPECT_EQ(litIn(h, 8, 21), (std::set<int>{20, 21}));

    // With 50 ohm on index 0 a working update would have left just 20 of the pair. From here the
    // feature is present and the same value takes effect.
    h.features.insert(8);
    h.set("signalPathMgr_termination", ENUM_VERT50ohm, 0);
    h.set("signalPathMgr_termination", ENUM_VERT1Mohm, 1);
    h.set("signalPathMgr_termination", ENUM_VERT75ohm, 2);
    h.set("signalPathMgr_termination", ENUM_VERT50ohm, 3);
    // Lit beforehand so that the 75 ohm channel has a pair to put out; 21 is still lit from the
    // step above and must go dark too.
    h.lit.insert({12, 13});
    watch::TerminationLeds(h);
    // (1 Mohm, 50 ohm): (21, 20), (17, 16), (13, 12) both dark for 75 ohm, (9, 8).
    EXPECT_EQ(litIn(h, 8, 21), (std::set<int>{20, 17, 8}));
}

TEST_F(Watchers, MenuMarksOfAFewGroups)
{
    // The two indexes mark two separate menu groups. Green is third in the first, 33241 + 2 =
    // 33243; the user palette is sixth in the second, 40225 + 5 = 40230.
    h.set("dsyMgr_palette", ENUM_DSYpalGreen, 0);
    h.set("dsyMgr_palette", ENUM_DSYpalUser, 1);
    watch::Palette(h);
    EXPECT_EQ(h.radios[33241], 33243u);
    EXPECT_EQ(h.radios[40225], 40230u);

    h.set("measMgr_gating", ENUM_ZOOM3, 0);
    watch::Gating(h);
    EXPECT_EQ(h.radios[40258], 40261u);
    h.set("measMgr_gating", ENUM_MEASgatingZoom, 0);
    watch::Gating(h);
    EXPECT_EQ(h.radios[40258], 40263u);

    // A value outside the list marks nothing in the range.
    h.set("cursorMgr_function", ENUM_CURSORpaired);
    h.set("cursorMgr_trackMode", ENUM_CURSORtrack);
    watch::CursorFunction(h);
    EXPECT_EQ(h.radios[33258], 0u);
    EXPECT_EQ(h.radios[33263], 33264u);

    // The bar button's state runs opposite to the cursors: 0 goes with on and 1 with off. The last
    // log entry is compared, so anything logged earlier does not matter.
    h.set("cursorMgr_state", ENUM_ON);
    watch::CursorState(h);
    EXPECT_TRUE(h.checks[33257]);
    EXPECT_TRUE(h.LedLit(29));
    EXPECT_EQ(h.log.back(), "bar 1004 0");
    h.set("cursorMgr_state", ENUM_OFF);
    watch::CursorState(h);
    EXPECT_EQ(h.log.back(), "bar 1004 1");

    // The group names and their flags come as arguments, not from the values map, so no set() is
    // needed here.
    watch::OutputGroupMarks(h, "Image", false, "Waveform", true);
    EXPECT_EQ(h.radios[33438], 33439u);
    EXPECT_EQ(h.radios[33444], 33446u);
    watch::OutputGroupMarks(h, "Image", true, "Measurement", true);
    EXPECT_EQ(h.radios[33438], 33438u);
    EXPECT_EQ(h.radios[33444], 33447u);
}

TEST_F(Watchers, AcquisitionModeAsksForTheKnobsOnlyOnItsOwnChange)
{
    // With the flag false the menu mark still follows the mode, but no request goes out; the same
    // mode with the flag true posts request 4.
    h.set("horzCmdr_acqMode", ENUM_DIGwfmDB);
    watch::AcquisitionMode(h, false);
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(h.radios[40232], 40237u);
    watch::AcquisitionMode(h, true);
    ASSERT_EQ(h.requests.size(), 1u);
    EXPECT_EQ(h.requests[0].first, 4u);
}

TEST_F(Watchers, HardcopyRequestsPostOncePerRun)
{
    // Stands for one report of the watched value: the new value is in place before the updater
    // runs.
    auto change = [&](long v) {
        h.set("hardcopyMgr_toggle", v);
        watch::Hardcopy(h);
    };
    // Two ready reports in a row make one request. The done report arms the updater again, so the
    // mask's ready then makes the second.
    change(ENUM_HARDCOPYready);
    change(ENUM_HARDCOPYready);
    ASSERT_EQ(h.requests.size(), 1u);
    EXPECT_EQ(h.requests[0].first, 3u);
    change(ENUM_DONE);
    change(ENUM_HARDCOPYmaskReady);
    EXPECT_EQ(h.requests.size(), 2u);

    // The print commands' suppress flag holds off one run, until done.
    change(ENUM_START);
    g_watchers.suppressHardcopy = true;
    change(ENUM_HARDCOPYready);
    EXPECT_EQ(h.requests.size(), 2u);
    change(ENUM_DONE);
    // Done also clears the suppress flag; it holds for one run and needs no reset by the code that
    // set it.
    EXPECT_FALSE(g_watchers.suppressHardcopy);
    // A busy view takes none either.
    h.viewBusy = true;
    change(ENUM_HARDCOPYready);
    EXPECT_EQ(h.requests.size(), 2u);

    // The start of an export has its own code, 16. It is accepted without a done since the refused
    // ready, marks the view busy and leaves the request count at 0.
    h.viewBusy = false;
    change(ENUM_HARDCOPYexportStart);
    ASSERT_EQ(h.requests.size(), 3u);
    EXPECT_EQ(h.requests[2].first, 16u);
    EXPECT_TRUE(h.viewBusy);
    EXPECT_EQ(g_watchers.hardcopyRequests, 0);
}

TEST_F(Watchers, PcClockStaysBefore2038)
{
    // 2040-03-04 05:06:07 UTC.
    h.set("realDateTime_currentGMTtime", static_cast<long>(static_cast<std::uint32_t>(2214450367u)));
    // The value lies beyond 2147483647, the last second a signed 32-bit count can hold, so where
    // long has 32 bits it arrives negative. Month, day and time are expected unchanged, with the
    // year brought down to 2027 and notice 239 shown.
    watch::PcClock(h);
    ASSERT_EQ(h.clockSets, 1);
    EXPECT_EQ(h.clock.wYear, 2027);
    EXPECT_EQ(h.clock.wMonth, 3);
    EXPECT_EQ(h.clock.wDay, 4);
    EXPECT_EQ(h.clock.wHour, 5);
    EXPECT_EQ(h.clock.wMinute, 6);
    EXPECT_EQ(h.clock.wSecond, 7);
    EXPECT_EQ(h.notifications, std::vector<short>{239});

    // 2026-12-20 18:00:00 UTC: set as it is, no notice.
    h.set("realDateTime_currentGMTtime", 1797789600L);
    watch::PcClock(h);
    EXPECT_EQ(h.clock.wYear, 2026);
    EXPECT_EQ(h.clock.wHour, 18);
    // The count still stands at 1 from the first half, so the second setting added no notice.
    EXPECT_EQ(h.notifications.size(), 1u);
}

TEST_F(Watchers, FrontPanelLockActsOnlyOnAChange)
{
    // Unlocked at start: an "unlocked" report leaves the input as it is.
    h.set("utilityMgr_frontPanelAccess", ENUM_UNLOCK);
    watch::FrontPanelLock(h);
    EXPECT_TRUE(h.log.empty());
    h.set("utilityMgr_frontPanelAccess", ENUM_LOCK);
    watch::FrontPanelLock(h);
    watch::FrontPanelLock(h);
    EXPECT_TRUE(h.LedLit(61));
    h.set("utilityMgr_frontPanelAccess", ENUM_UNLOCK);
    watch::FrontPanelLock(h);
    // A late second report of the unlock (another command may have disabled the frame meanwhile).
    watch::FrontPanelLock(h);
    // Five of the six reports could have acted, but there are just two changes, and each gives one
    // input switch followed by one write to the device.
    EXPECT_EQ(h.log, (std::vector<std::string>{"locked", "write Q", "unlocked", "write Q"}));
    EXPECT_FALSE(h.LedLit(61));
}

TEST_F(Watchers, CalibrationAndDiagnostics)
{
    // One object is kept through the test because it remembers earlier values; the request count
    // runs on from 1 to 4.
    CCalDiagWatcher w(false);
    w.CalStatusChanged(h, ENUM_CALrunning);
    ASSERT_EQ(h.requests.size(), 1u);
    EXPECT_EQ(h.requests[0], std::make_pair(12u, std::string(
                                                     "Signal Path Compensation (SPC) is in progress.\nThis may take 10 minutes.")));
    w.CalStatusChanged(h, ENUM_CALpass);
    EXPECT_EQ(h.requests.back().first, 13u);
    EXPECT_STREQ(w.Text().GetString(), "");
    // The warm-up status posts nothing, so the count stays at the two requests for running and
    // pass.
    w.CalStatusChanged(h, ENUM_CALwarmUp);
    EXPECT_EQ(h.requests.size(), 2u);

    w.DiagRequestChanged(h, ENUM_DIAGrequest);
    EXPECT_EQ(h.requests.back().first, 14u);
    // The same value again is no new request.
    w.DiagRequestChanged(h, ENUM_DIAGrequest);
    EXPECT_EQ(h.requests.size(), 3u);
    w.DiagRequestChanged(h, ENUM_DIAGnoRequest);
    // The end of the request is posted with a null text, and it also sends the view one command,
    // 33344.
    EXPECT_EQ(h.requests.back(), std::make_pair(15u, std::string("(none)")));
    EXPECT_EQ(h.viewCommands, std::vector<unsigned>{33344});
    // A power-up request adds nothing to the four requests already posted.
    w.DiagRequestChanged(h, ENUM_DIAGpowerupRequest);
    EXPECT_EQ(h.requests.size(), 4u);
}

}  // namespace
