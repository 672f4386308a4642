// The lower-right horizontal panels on the panel bench, over the fake instrument
// server: the position display following the delay mode, the resolution
// panel's record-length rule and fast-acquisition lock, the acquisition-mode
// panel's count display and knob release, the model's waveform-database mode,
// the host name's way to the widgets, and what the three have in common.
#include "widget_environment.h"

#include <string>
#include <vector>


#include "ostrivel.h"
#include "panel_bench.h"

namespace {

// The initializer runs before main, so the environment is registered by the time googletest starts
// the tests. Googletest owns the pointer from then on, so nothing here may delete it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ambrisk"));

// 120 wide by 328 high; the last test checks each panel's client area against the same two numbers
// written out, so the two must change together.
const RECT kLowerRight{0, 0, 120, 328};
const char* const kPos = "AMBRISK.UlmeckerposCtrl.1";
const char* const kSmpl = "AMBRISK.UlmeckersmplCtrl.1";
const char* const kAqmd = "AMBRISK.UlmeckeraqmdCtrl.1";
// Close has the same id on all three panels, but other ids mean something only together with their
// panel: 224 is kSampleRate on one and kHiRes on another, and 223 is both kRecLength and
// kPkDetect.
constexpr int kClose = 209;
// Position panel.
constexpr int kDelayMode = 229, kPosition = 210, kScale = 211;
// Resolution panel.
constexpr int kDuration = 227, kSampleRate = 224, kResolution = 213, kRecLength = 223;
// Acquisition-mode panel.
constexpr int kWfmDB = 235, kDbLabel = 236, kCount = 226, kAverage = 221, kEnvelope = 222, kHiRes = 224,
              kPkDetect = 223, kSample = 220;

// One table serves the whole process, so values set by one test stay until instrument() resets
// them.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void offer(const char* name, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, -1, list);
    fake().setLong(name, -1, current);
}

// At namespace scope the array behind the list lives as long as the list itself, so offer() can
// walk it from any test.
const std::initializer_list<long> kModes = {ENUM_DIGsample,   ENUM_DIGaverage,    ENUM_DIGenvelope,
                                            ENUM_DIGhiRes,    ENUM_DIGpkDetect,   ENUM_DIGwfmDB};

// The instrument of a test: delay mode, fast acquisition, record-length
// preference and acquisition mode.
void instrument(long delay = ENUM_OFF, long fastAcq = ENUM_OFF, long recLenType = ENUM_PREFsampleRateChange,
                long mode = ENUM_DIGsample)
{
    // The reset has to come first, since everything below it builds on the reset table. For the
    // same reason a test calls instrument() before its own setAbsent or setKnob, and before it
    // creates the panel.
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, "Qrs5105");
    offer("tposMgr_mainDelayMode", {ENUM_OFF, ENUM_ON}, delay);
    offer("acqMgr_zvhState", {ENUM_OFF, ENUM_ON}, fastAcq);
    offer("preferenceMgr_recLenType", {ENUM_PREFsampleRateChange, ENUM_PREFsampleRateNoChange}, recLenType);
    offer("horzCmdr_acqMode", kModes, mode);
}

// A change made on the instrument, as its notification arrives.
void change(const char* name, long v)
{
    // Two separate steps: setLong alters the value silently, and notify announces it. A test that
    // calls setLong alone therefore leaves the panel uninformed. The pump lets messages posted by
    // the notification be handled before the caller checks anything.
    fake().setLong(name, -1, v);
    fake().notify(name, -1);
    pumpMessages();
}

// Picks the knob assignments out of the journal, in order. The list reaches back to wherever the
// journal last started, so a test interested in one step clears the journal just before it.
std::vector<std::string> knobCalls()
{
    std::vector<std::string> v;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const std::string& line : fake().journal())
        if (line.rfind("SetRedirectionEx", 0) == 0) v.push_back(line);
    return v;
}
// Knob 1 is the upper one. Both of its parameter ids are 0 with index -1, which is how a release
// appears in the journal.
const std::string kUpperReleased = "SetRedirectionEx 0x1 0x0 -1 0x0 -1";

// SendMessage returns only after the key has been handled, and it goes straight to the item's
// window, so keyboard focus plays no part. The pump then handles whatever the key press posted.
void press(BenchPanel& p, int id)
{
    ::SendMessageA(p.item(id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}

void putItemText(BenchPanel& p, int id, const char* name, const char* text)
{
    COleControlSite* s = p.itemSite(id);
    // A fatal assertion in a helper leaves only the helper; the calling test is marked failed but
    // carries on.
    ASSERT_NE(s, nullptr);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = win32::bstrFromAnsi(text);
    // Automation requires the new value of a property put to be passed as a named argument with
    // this id, hence one argument and one named argument below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&arg, &named, 1, 1};
    EXPECT_EQ(s->m_pDispatch->Invoke(s->GetDispID(name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr,
                                     nullptr),
              S_OK);
    // The caller of Invoke keeps ownership of its arguments, so the string allocated above is
    // freed here.
    VariantClear(&arg);
}

class AmbriskTest : public ::testing::Test {
protected:
    // Runs after the test body's panel and host have been destroyed, so messages still queued from
    // them are handled before the next test begins.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(AmbriskTest, PositionFollowsTheDelayModeWithScalesBuddyAndHelp)
{
    // Both starting modes are tried, so the panel must read the mode when it opens and not only
    // learn it from a notification.
    for (bool delayAtStart : {true, false}) {
        SCOPED_TRACE(delayAtStart);
        instrument(delayAtStart ? ENUM_ON : ENUM_OFF);
        BenchHost host;
        BenchPanel panel(kPos, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        // The position display and the scale's buddy must name the same parameter at all times.
        // With delay on that is horzCmdr_mainDTrigPosition and help 393402; with it off,
        // tposMgr_mainHRef and help 393410. The caption and index stay the same in both.
        auto expect = [&](bool delay) {
            const char* param = delay ? "horzCmdr_mainDTrigPosition" : "tposMgr_mainHRef";
            EXPECT_EQ(panel.itemText(kPosition, "SetParamID"), param);
            EXPECT_EQ(panel.itemText(kScale, "SetBuddyParamID"), param);
            EXPECT_EQ(panel.itemLong(kPosition, "SetParamIndex"), -1);
            EXPECT_EQ(panel.itemText(kPosition, "Caption"), "Position");
            EXPECT_EQ(panel.helpId(), delay ? 393402 : 393410);
        };
        expect(delayAtStart);
        change("tposMgr_mainDelayMode", delayAtStart ? ENUM_OFF : ENUM_ON);
        expect(!delayAtStart);
        // Back to the starting mode, which is why the edit below can work out its target from
        // delayAtStart.
        change("tposMgr_mainDelayMode", delayAtStart ? ENUM_ON : ENUM_OFF);
        expect(delayAtStart);
        // The position display edits what it shows: a user's value lands on it.
        panel.putItemLong(kPosition, "Value", 3);
        pumpMessages();
        // The same choice as in expect, as a numeric id, because the journal records ids and not
        // names.
        const long wanted = delayAtStart ? PARAM_horzCmdr_mainDTrigPosition : PARAM_tposMgr_mainHRef;
        bool setOnIt = false;
        for (const std::string& line : fake().journal()) {
            char id[16];
            std::snprintf(id, sizeof id, "0x%lx", wanted);
            // Accepts a call whose name begins with Set and whose line contains the id in hex; the
            // value written is not compared.
            if (line.rfind("Set", 0) == 0 && line.find(id) != std::string::npos) setOnIt = true;
        }
        EXPECT_TRUE(setOnIt);
        panel.closeAsHost();
    }
}

TEST_F(AmbriskTest, ResolutionRecordLengthRuleTakesTheUpperKnobOnlyWithFastAcquisitionOff)
{
    struct Case {
        long fastAcq, recLenType;
        const char* param;
    };
    // All four combinations. The parameter depends on the preference alone, while fast acquisition
    // decides the lock and whether the knobs are touched.
    const Case cases[] = {
        {ENUM_OFF, ENUM_PREFsampleRateChange, "horzCmdr_mainRecLength"},
        {ENUM_OFF, ENUM_PREFsampleRateNoChange, "horzCmdr_mainSpectralRecLength"},
        {ENUM_ON, ENUM_PREFsampleRateNoChange, "horzCmdr_mainSpectralRecLength"},
        {ENUM_ON, ENUM_PREFsampleRateChange, "horzCmdr_mainRecLength"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param + std::string(c.fastAcq == ENUM_ON ? " fast" : " normal"));
        instrument(ENUM_OFF, c.fastAcq, c.recLenType);
        // Both knobs start on known parameters, so either outcome shows: a takeover replaces the
        // upper one and empties the lower, and no takeover leaves tposMgr_mainHRef on the upper.
        fake().setKnob(1, PARAM_tposMgr_mainHRef, -1, PARAM_tposMgr_mainHRef, -1);
        fake().setKnob(2, PARAM_horzCmdr_mainTimePerDiv, -1, PARAM_horzCmdr_mainTimePerDiv, -1);
        BenchHost host;
        BenchPanel panel(kSmpl, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        pumpMessages();
        // Locked from the start while fast acquisition runs.
        EXPECT_EQ(panel.itemFlag(kRecLength, "ReadOnly"), c.fastAcq == ENUM_ON);
        // Cleared between creation and opening, so knobCalls() below reports only what followed
        // from opening.
        fake().clearJournal();
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(panel.itemText(kRecLength, "SetParamID"), c.param);
        EXPECT_EQ(panel.itemLong(kRecLength, "SetParamIndex"), -1);
        EXPECT_EQ(panel.itemFlag(kRecLength, "ReadOnly"), c.fastAcq == ENUM_ON);
        if (c.fastAcq == ENUM_OFF) {
            const long id = c.recLenType == ENUM_PREFsampleRateNoChange ? PARAM_horzCmdr_mainSpectralRecLength
                                                                        : PARAM_horzCmdr_mainRecLength;
            EXPECT_EQ(upperKnob().setId, id);
            EXPECT_EQ(lowerKnob(), BenchKnob{});
        } else {
            // The record length still got its parameter from the preference above; only the knob
            // assignment is held back.
            EXPECT_EQ(knobCalls(), std::vector<std::string>{});
            EXPECT_EQ(upperKnob().setId, PARAM_tposMgr_mainHRef);
        }
        EXPECT_EQ(panel.helpId(), 393403);
        panel.closeAsHost();
    }
}

TEST_F(AmbriskTest, ResolutionLockFollowsFastAcquisitionAtOnce)
{
    instrument();
    BenchHost host;
    BenchPanel panel(kSmpl, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_FALSE(panel.itemFlag(kRecLength, "ReadOnly"));
    change("acqMgr_zvhState", ENUM_ON);
    EXPECT_TRUE(panel.itemFlag(kRecLength, "ReadOnly"));
    // Another parameter's change leaves the lock alone.
    fake().setLong("acqMgr_zvhState", -1, ENUM_OFF);
    // The fake already holds ENUM_OFF, but only the delay mode is announced. A panel that reread
    // the state on every notification would unlock here.
    change("tposMgr_mainDelayMode", ENUM_ON);
    EXPECT_TRUE(panel.itemFlag(kRecLength, "ReadOnly"));
    // The stored value is already ENUM_OFF, so it is the notification that lifts the lock.
    change("acqMgr_zvhState", ENUM_OFF);
    EXPECT_FALSE(panel.itemFlag(kRecLength, "ReadOnly"));
    // The read-only displays stay read-only whatever the state.
    for (int id : {kDuration, kSampleRate, kResolution}) EXPECT_TRUE(panel.itemFlag(id, "ReadOnly")) << id;
    panel.closeAsHost();
}

// Fast acquisition on an instrument that does not serve its state: no lock,
// no rule, no knob; served again, the host's next 5 applies the rule.
TEST_F(AmbriskTest, ResolutionWithoutTheFastAcquisitionStateLeavesTheLockAndTheRuleOut)
{
    // Fast acquisition on with the no-change preference would, if served, lock the display and
    // select the spectral record length. Seeing neither below shows that both steps were skipped.
    instrument(ENUM_OFF, ENUM_ON, ENUM_PREFsampleRateNoChange);
    fake().setAbsent("acqMgr_zvhState");
    fake().setKnob(1, PARAM_tposMgr_mainHRef, -1, PARAM_tposMgr_mainHRef, -1);
    BenchHost host;
    BenchPanel panel(kSmpl, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemText(kRecLength, "SetParamID"), "horzCmdr_mainRecLength");
    EXPECT_FALSE(panel.itemFlag(kRecLength, "ReadOnly"));
    change("acqMgr_zvhState", ENUM_ON);
    EXPECT_FALSE(panel.itemFlag(kRecLength, "ReadOnly"));
    // The journal was not cleared after the panel was created, so this covers creation and opening
    // as well as the change.
    EXPECT_EQ(knobCalls(), std::vector<std::string>{});
    EXPECT_EQ(panel.helpId(), 393403);

    fake().setAbsent("acqMgr_zvhState", false);
    // Set to off before the call, because with fast acquisition on the rule would leave the upper
    // knob alone. No notification is sent, so the call below is what applies the rule.
    fake().setLong("acqMgr_zvhState", -1, ENUM_OFF);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(panel.itemText(kRecLength, "SetParamID"), "horzCmdr_mainSpectralRecLength");
    EXPECT_FALSE(panel.itemFlag(kRecLength, "ReadOnly"));
    EXPECT_EQ(upperKnob().setId, PARAM_horzCmdr_mainSpectralRecLength);
    panel.closeAsHost();
}

TEST_F(AmbriskTest, AcquisitionModeRelabelsTheCountAndReleasesTheUpperKnobOnEveryChange)
{
    // Starts in average mode so that the count is visible at opening, and so that the first step,
    // envelope, is a real change.
    instrument(ENUM_OFF, ENUM_OFF, ENUM_PREFsampleRateChange, ENUM_DIGaverage);
    BenchHost host;
    BenchPanel panel(kAqmd, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kCount));
    EXPECT_EQ(panel.itemText(kCount, "SetParamID"), "horzCmdr_numAverages");
    struct Step {
        long mode;
        bool shown;
        const char* caption;
        const char* param;
    };
    // Each step differs from the mode before it. Average comes back after the database mode and a
    // hidden mode, so the caption has to return from "Samples" to "# of Wfms".
    const Step steps[] = {
        {ENUM_DIGenvelope, true, "# of Wfms", "horzCmdr_numEnvelopes"},
        {ENUM_DIGaverage, true, "# of Wfms", "horzCmdr_numAverages"},
        {ENUM_DIGsample, false, nullptr, nullptr},
        {ENUM_DIGwfmDB, true, "Samples", "maskCount_numberOfSamplesOnATest"},
        {ENUM_DIGpkDetect, false, nullptr, nullptr},
        {ENUM_DIGaverage, true, "# of Wfms", "horzCmdr_numAverages"},
        {ENUM_DIGhiRes, false, nullptr, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        // The previous step released the knob, so it is assigned again each time; otherwise the
        // empty-knob check at the end would hold without any release.
        fake().setKnob(1, PARAM_horzCmdr_numAverages, -1, PARAM_horzCmdr_numAverages, -1);
        fake().clearJournal();
        change("horzCmdr_acqMode", s.mode);
        EXPECT_EQ(panel.itemShown(kCount), s.shown);
        if (s.shown) {
            EXPECT_EQ(panel.itemText(kCount, "Caption"), s.caption);
            EXPECT_EQ(panel.itemText(kCount, "SetParamID"), s.param);
        }
        // Every mode button reports the change; each release is the upper knob's.
        const std::vector<std::string> calls = knobCalls();
        // The loop below would pass on an empty list, so at least one release is demanded first.
        // The exact number is left open.
        ASSERT_FALSE(calls.empty());
        for (const std::string& c : calls) EXPECT_EQ(c, kUpperReleased);
        EXPECT_EQ(upperKnob(), BenchKnob{});
    }
    EXPECT_EQ(panel.helpId(), 393404);
    panel.closeAsHost();
}

TEST_F(AmbriskTest, AModelWithoutTheWaveformDatabaseShowsNeitherItsButtonNorItsLabel)
{
    // No model of the table has the waveform-database mode.
    instrument();
    BenchHost host;
    BenchPanel panel(kAqmd, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The fake does offer ENUM_DIGwfmDB, since kModes lists it, so the list of offered modes is
    // not what hides the button.
    EXPECT_FALSE(panel.itemShown(kWfmDB));
    EXPECT_FALSE(panel.itemShown(kDbLabel));
    for (int id : {kAverage, kEnvelope, kHiRes, kPkDetect, kSample}) EXPECT_TRUE(panel.itemShown(id)) << id;
    panel.closeAsHost();
}

// The widgets are the items expected to receive the host name. The first one also stands for the
// rest in the empty-name check, so the list must not be empty.
struct HostNamePanel {
    const char* progId;
    std::vector<int> widgets;
};
// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failures then show the program id instead of raw bytes.
void PrintTo(const HostNamePanel& p, std::ostream* os) { *os << p.progId; }
// Names are matched by position with the Values list at the instantiation, so the two must keep
// the same order and length; an extra panel needs an extra name here. Googletest accepts only
// letters, digits and underscores in them.
std::string hostNameCaseName(const ::testing::TestParamInfo<HostNamePanel>& info)
{
    static const char* const names[] = {"Position", "Resolution", "AcquisitionMode"};
    return names[info.index];
}

// One panel a process: loading the three in turn in one process with a host name
// set made LeakSanitizer's tracer fault on a dynamic-TLS entry at exit.
class AmbriskHostNameTest : public ::testing::TestWithParam<HostNamePanel> {
protected:
    void TearDown() override { pumpMessages(); }
};

TEST_P(AmbriskHostNameTest, WithAutoConnectionOffTheHostNameReachesTheWidgetsOnlyThroughHostname)
{
    const HostNamePanel& p = GetParam();
    instrument();
    BenchHost host;
    BenchPanel panel(p.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::string name = benchLocalName();
    // AutoConnection is still off at this point, as a new panel has it, so the name arrives
    // through this property alone.
    panel.putText("Hostname", name.c_str());
    for (int id : p.widgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    // Forgotten by the widgets: AutoConnection off does not bring it back, on does.
    for (int id : p.widgets) putItemText(panel, id, "HostName", "");
    panel.putFlag("AutoConnection", false);
    for (int id : p.widgets) EXPECT_EQ(panel.itemText(id, "HostName"), "") << id;
    panel.putFlag("AutoConnection", true);
    for (int id : p.widgets) EXPECT_EQ(panel.itemText(id, "HostName"), name) << id;
    // Converted to std::string so that the text is compared and not the two pointers. The database
    // button is missing from this panel's widget list because it is not given the name.
    if (std::string(p.progId) == kAqmd) {
        EXPECT_EQ(panel.itemText(kWfmDB, "HostName"), "");
    }
    // The empty name leaves the widgets where they are.
    panel.putText("Hostname", "");
    // The name still there is the one that switching AutoConnection on put back.
    EXPECT_EQ(panel.itemText(p.widgets[0], "HostName"), name);
    panel.closeAsHost();
}

INSTANTIATE_TEST_SUITE_P(Panels, AmbriskHostNameTest,
                         ::testing::Values(HostNamePanel{kPos, {kDelayMode, kPosition, kScale}},
                                           HostNamePanel{kSmpl, {kDuration, kSampleRate, kResolution, kRecLength}},
                                           HostNamePanel{kAqmd, {kAverage, kEnvelope, kHiRes, kPkDetect, kSample, kCount}}),
                         hostNameCaseName);

TEST_F(AmbriskTest, EachPanelHasItsMembersCloseOnlyOffTheWebPageAndRaisesCloseControl)
{
    struct Panel {
        const char* progId;
        const char* text;
        std::vector<std::pair<const char*, DISPID>> members;
    };
    // The dispatch ids are part of what a host binds to, and they differ between panels: OnWebPage
    // is 3 on the position panel and 2 on the others, with AutoConnection the other way round.
    // Only the resolution panel has WindowStatusNotify, which moves its last member to 6.
    const Panel panels[] = {
        {kPos, "CUlmecker_posCtrl",
         {{"Hostname", 1}, {"AutoConnection", 2}, {"OnWebPage", 3}, {"GetGeneralHelpID", 4},
          {"SuppressDisplayCtrlsActivation", 5}}},
        {kSmpl, "CUlmecker_smplCtrl",
         {{"Hostname", 1}, {"OnWebPage", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4},
          {"WindowStatusNotify", 5}, {"SuppressDisplayCtrlsActivation", 6}}},
        {kAqmd, "CUlmecker_aqmdCtrl",
         {{"Hostname", 1}, {"OnWebPage", 2}, {"AutoConnection", 3}, {"GetGeneralHelpID", 4},
          {"SuppressDisplayCtrlsActivation", 5}}},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.progId);
        instrument();
        BenchHost host;
        BenchPanel panel(p.progId, host, kLowerRight);
        ASSERT_TRUE(panel.created());
        pumpMessages();
        for (const auto& [name, id] : p.members) EXPECT_EQ(panel.member(name), id) << name;
        EXPECT_FALSE(panel.has("PersistentLong1"));
        EXPECT_EQ(panel.text("Text"), p.text);
        // The state of a panel nobody has opened yet: on a web page, not connecting by itself, and
        // therefore without Close.
        EXPECT_TRUE(panel.flag("OnWebPage"));
        EXPECT_FALSE(panel.flag("AutoConnection"));
        EXPECT_FALSE(panel.itemShown(kClose));
        RECT d;
        ::GetClientRect(panel.dialog(), &d);
        EXPECT_EQ(d.right, 120);
        EXPECT_EQ(d.bottom, 328);
        panel.openAsHost();
        pumpMessages();
        EXPECT_TRUE(panel.itemShown(kClose));
        press(panel, kClose);
        // Comparing the whole list also shows that opening the panel raised no event of its own.
        EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
        // Close must follow the property while the panel is open, not just at opening.
        panel.putFlag("OnWebPage", true);
        EXPECT_FALSE(panel.itemShown(kClose));
        panel.closeAsHost();
    }
}
