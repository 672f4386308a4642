// The trigger window on the panel bench, over the fake instrument server: the
// tabs and their pages, the header, the type page's switch and model rules,
// the edge page in both modes and the A-to-B sequence pages.
#include "widget_environment.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ostrivel.h"
#include "panel_bench.h"
#include "params/readout.h"
#include "ulvastra.h"
#include "user/paint.h"
#include "controls/controls.h"
#include "gdi/surface.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quilmet"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "QUILMET.TriggerCntrl";

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void offer(const char* name, std::initializer_list<long> values)
{
    std::vector<fakeisdb::Offered> v;
    for (long e : values) v.push_back({e, "", true});
    fake().setOffered(name, -1, v);
}

// The instrument of a test: model, A type, B trigger mode, delay mode, slopes.
void instrument(const char* model, long type = ENUM_TRIGedge, long bTrigger = ENUM_TRIGaOnly, long delay = ENUM_OFF)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    offer("trigMgr_uiMainType", {ENUM_TRIGedge, ENUM_TRIGsetupHold, ENUM_TRIGpattern, ENUM_TRIGstate, ENUM_TRIGglitch,
                                 ENUM_TRIGrunt, ENUM_TRIGwidth, ENUM_TRIGtimeout, ENUM_TRIGtransition, ENUM_TRIGcomm,
                                 ENUM_TRIGserial, ENUM_TRIGvideoType});
    fake().setLong("trigMgr_uiMainType", -1, type);
    offer("trigMgr_UIBTrigger", {ENUM_TRIGaOnly, ENUM_TRIGbByEvents, ENUM_TRIGbByTime});
    fake().setLong("trigMgr_UIBTrigger", -1, bTrigger);
    offer("tposMgr_mainDelayMode", {ENUM_OFF, ENUM_ON});
    fake().setLong("tposMgr_mainDelayMode", -1, delay);
    for (const char* slope : {"trigMgr_mainSlope", "trigMgr_delaySlope"}) {
        offer(slope, {ENUM_TRIGslopePositive, ENUM_TRIGslopeNegative});
        fake().setLong(slope, -1, ENUM_TRIGslopePositive);
    }
}

// The pages are child dialogs of the frame dialog: the one holding item id
// (and not item without).
HWND pageWith(BenchPanel& p, int id, int without = 0)
{
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgItem(c, id) && (!without || !::GetDlgItem(c, without))) return c;
    return nullptr;
}
// Items that name each page.
constexpr int kTypePage = 318, kEdgePage = 333, kABPage = 365, kSetupPage = 384, kBEventPage = 377;
HWND typePage(BenchPanel& p) { return pageWith(p, kTypePage); }
HWND edgePage(BenchPanel& p) { return pageWith(p, kEdgePage); }
HWND bEventPage(BenchPanel& p) { return pageWith(p, kBEventPage, kTypePage); }

std::string pageText(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    CString v;
    if (s) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
    return v.GetString();
}
bool shownIn(HWND page, int id) { return ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE; }

// The header's four texts, and which of 380, 381, 421 and 422 show.
std::vector<std::string> header(BenchPanel& p)
{
    std::vector<std::string> v;
    for (int id : {378, 379, 380, 381}) {
        char text[64] = "";
        ::GetDlgItemTextA(p.dialog(), id, text, sizeof text);
        v.push_back(text);
    }
    return v;
}
std::vector<bool> headerShown(BenchPanel& p)
{
    std::vector<bool> v;
    for (int id : {420, 380, 381, 421, 422}) v.push_back(p.itemShown(id));
    return v;
}

size_t releases(BenchHost& host) { return static_cast<size_t>(std::count(host.events.begin(), host.events.end(), "UnassignMPK 0")); }

// A press of a select button, as space on it gives one.
void press(HWND page, int id)
{
    ::SendMessageA(::GetDlgItem(page, id), WM_KEYDOWN, VK_SPACE, 0);
    pumpMessages();
}

// A change made elsewhere (front panel, remote command).
void changeElsewhere(const char* name, long value)
{
    fake().setLong(name, -1, value);
    fake().notify(name, -1);
    pumpMessages();
}

// The picture a static shows, as pixels.
std::vector<std::uint32_t> picture(HWND page, int id)
{
    auto cap = win32::captureWindow(::GetDlgItem(page, id));
    return cap ? cap->pixels : std::vector<std::uint32_t>{};
}

class QuilmetTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(QuilmetTest, PersistentLong1PicksTheTabAndItsPagesReleaseTheKnobsAsTheyGo)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    // No page before the host's choice of tab.
    EXPECT_EQ(panel.helpId(), 0);
    EXPECT_EQ(typePage(panel), nullptr);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.helpId(), 0);

    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    EXPECT_EQ(panel.itemLong(330, "CurrentTab"), 0);
    ASSERT_NE(typePage(panel), nullptr);
    ASSERT_NE(edgePage(panel), nullptr);
    EXPECT_EQ(pageText(edgePage(panel), 272, "SetParamID"), "trigMgr_UImainTriggerLevel");
    EXPECT_EQ(panel.helpId(), 393500);
    EXPECT_TRUE(host.events.empty()) << "the first right page replaces none";

    struct Step {
        long value;
        long tab;
        size_t releases;  // knob releases the step adds
        long help;
    };
    const Step steps[] = {
        {0, 0, 0, 393500},  {13, 0, 0, 393500},  // the tab already shown: nothing happens
        {15, 2, 1, 393517}, {15, 2, 0, 393517},  {16, 0, 1, 393500},
        {14, 1, 2, 393511}, {100, 0, 1, 393500}, {-3, 0, 0, 393500},
        {14, 1, 2, 393511}, {15, 2, 1, 393517},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        const size_t was = releases(host);
        const HWND leftBefore = s.tab == 0 ? typePage(panel) : nullptr;
        panel.putLong("PersistentLong1", s.value);
        pumpMessages();
        EXPECT_EQ(panel.itemLong(330, "CurrentTab"), s.tab);
        EXPECT_EQ(releases(host) - was, s.releases);
        EXPECT_EQ(host.events.size(), releases(host)) << "no other event";
        EXPECT_EQ(panel.helpId(), s.help);
        EXPECT_EQ(typePage(panel) != nullptr, s.tab == 0);
        EXPECT_EQ(pageWith(panel, kABPage) != nullptr, s.tab == 1);
        EXPECT_EQ(pageWith(panel, kSetupPage) != nullptr, s.tab == 1);
        EXPECT_EQ(bEventPage(panel) != nullptr, s.tab == 2);
        EXPECT_EQ(edgePage(panel) != nullptr, s.tab != 1);
        if (leftBefore && s.releases == 0) {
            EXPECT_EQ(typePage(panel), leftBefore) << "the same page stays";
        }
    }
    // The B event's edge page: the delayed trigger's parameters, the A event's names.
    HWND edge = edgePage(panel);
    ASSERT_NE(edge, nullptr);
    struct Binding {
        int id;
        const char* param;
        const char* name;
    };
    const Binding bEvent[] = {
        {333, "trigMgr_delayEdgeSource", "Trigger:HSCW:Setup:A:Edge:Source"},
        {294, "trigMgr_delayActualCoupling", "Trigger:HSCW:Setup:A:Edge:Coupling"},
        {334, "trigMgr_delaySlope", "Trigger:HSCW:Setup:A:Edge:Slope"},
        {307, "trigMgr_delayedTriggerForced", "Trigger:HSCW:Setup:A:Edge:Force_Trigger"},
        {272, "trigMgr_UIdelayedTriggerLevel", "Trigger:HSCW:Setup:A:Edge:Level"},
        {335, "trigMgr_delayedTriggerInit50", "Trigger:HSCW:Setup:A:Edge:Set_50%"},
    };
    for (const Binding& b : bEvent) {
        EXPECT_EQ(pageText(edge, b.id, "SetParamID"), b.param) << b.id;
        EXPECT_EQ(pageText(edge, b.id, "Name"), b.name) << b.id;
    }
    // The host's own opening flag: not on a web page, so Close shows.
    EXPECT_TRUE(shownIn(edge, 324));
    panel.closeAsHost();
}

TEST_F(QuilmetTest, AHostNameSetWhileOpenReachesOnlyPagesMadeAfterwards)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    HWND edge = edgePage(panel);
    ASSERT_NE(edge, nullptr);
    // The machine's own name: local, so the new pages' widgets connect at once
    // instead of waiting out an unreachable host for each parameter.
    const std::string name(static_cast<const char*>(LocalHostName()));
    ASSERT_FALSE(name.empty());
    panel.putText("Hostname", name.c_str());
    pumpMessages();
    EXPECT_EQ(pageText(typePage(panel), 314, "HostName"), "");
    EXPECT_EQ(pageText(edge, 272, "HostName"), "");

    panel.putLong("PersistentLong1", 15);
    pumpMessages();
    HWND bEdge = edgePage(panel);
    ASSERT_NE(bEdge, nullptr);
    EXPECT_EQ(pageText(bEdge, 272, "HostName"), name);
    EXPECT_EQ(pageText(bEdge, 333, "HostName"), name);
    // The B event page's own button is not told.
    EXPECT_EQ(pageText(bEventPage(panel), 377, "HostName"), "");
    EXPECT_EQ(panel.text("Hostname"), name);
    panel.closeAsHost();
}

TEST_F(QuilmetTest, TheHeaderSpellsOutTheSequenceAndFollowsChangesFromElsewhere)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    using Texts = std::vector<std::string>;
    using Shown = std::vector<bool>;  // 420, 380, 381, 421, 422
    EXPECT_EQ(header(panel), (Texts{"A:Edge", "Acquire", "", ""}));
    EXPECT_EQ(headerShown(panel), (Shown{true, false, false, false, false}));

    struct Case {
        const char* name;
        long value;
        Texts texts;
        Shown shown;
    };
    const Case cases[] = {
        {"trigMgr_UIBTrigger", ENUM_TRIGbByTime, {"A:Edge", " Trigger After Time ", "B:Event", "Acquire"},
         {true, true, true, true, true}},
        {"tposMgr_mainDelayMode", ENUM_ON, {"A:Edge", " Trigger After Time ", "B:Event", "Acq After Delay"},
         {true, true, true, true, true}},
        {"trigMgr_UIBTrigger", ENUM_TRIGbByEvents, {"A:Edge", "Trigger on nth event", "B:Event", "Acq After Delay"},
         {true, true, true, true, true}},
        {"trigMgr_uiMainType", ENUM_TRIGsetupHold, {"A:Setup/Hold", "Trigger on nth event", "B:Event", "Acq After Delay"},
         {true, true, true, true, true}},
        {"trigMgr_uiMainType", 0, {"A:Window", "Trigger on nth event", "B:Event", "Acq After Delay"},
         {true, true, true, true, true}},
        {"trigMgr_UIBTrigger", ENUM_TRIGaOnly, {"A:Window", "Acq After Delay", "", ""}, {true, false, false, false, false}},
        {"trigMgr_uiMainType", ENUM_TRIGvideoType, {"A:Video", "Acq After Delay", "", ""}, {true, false, false, false, false}},
        {"trigMgr_uiMainType", ENUM_ON, {"", "Acq After Delay", "", ""}, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        changeElsewhere(c.name, c.value);
        EXPECT_EQ(header(panel), c.texts);
        EXPECT_EQ(headerShown(panel), c.shown);
    }
    panel.closeAsHost();
}

TEST_F(QuilmetTest, TheTypeButtonsAndChangesFromElsewhereSwitchTheRightPage)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    HWND type = typePage(panel);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(edgePage(panel), nullptr);

    press(type, 314);
    EXPECT_EQ(fake().longValue("trigMgr_uiMainType", -1), ENUM_TRIGtimeout);
    EXPECT_EQ(edgePage(panel), nullptr);
    EXPECT_EQ(releases(host), 1u);
    EXPECT_EQ(panel.helpId(), 393504);
    EXPECT_EQ(header(panel)[0], "A:Timeout");

    // Back to edge from elsewhere: the edge page returns.
    changeElsewhere("trigMgr_uiMainType", ENUM_TRIGedge);
    EXPECT_NE(edgePage(panel), nullptr);
    EXPECT_EQ(panel.helpId(), 393500);
    // A value of no page: the page stays and no knob is released.
    const size_t was = releases(host);
    changeElsewhere("trigMgr_uiMainType", ENUM_TRIGslopePositive);
    EXPECT_NE(edgePage(panel), nullptr);
    EXPECT_EQ(panel.helpId(), 393500);
    EXPECT_EQ(releases(host), was);

    // Every type has its page: made anew at each switch (the old one goes with
    // a knob release), titled in bold, closed by its Close button.
    struct Case {
        long value;
        long help;
        int mark;    // an item only this page has
        int title;   // its bold title, 0: none
        int close;   // its Close button
        bool closeOnWeb;  // the Close button shows on a web page too
    };
    const Case cases[] = {
        {0, 0, 448, 446, 441, false},                       {ENUM_TRIGglitch, 393501, 402, 402, 324, false},
        {ENUM_TRIGwidth, 393502, 405, 405, 324, false},     {ENUM_TRIGrunt, 393503, 404, 404, 324, false},
        {ENUM_TRIGtimeout, 393504, 407, 407, 324, false},   {ENUM_TRIGtransition, 393505, 406, 406, 324, false},
        {ENUM_TRIGsetupHold, 393506, 413, 413, 324, false}, {ENUM_TRIGpattern, 393507, 324, 0, 324, false},
        {ENUM_TRIGstate, 393508, 400, 400, 324, false},     {ENUM_TRIGcomm, 394215, 460, 0, 324, true},
        {ENUM_TRIGserial, 394216, 499, 499, 324, true},    {ENUM_TRIGvideoType, 0, 447, 446, 433, false},
    };
    for (bool web : {false, true}) {
        panel.putFlag("OnWebPage", web);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.value) + (web ? " on a web page" : ""));
            const size_t was = releases(host);
            changeElsewhere("trigMgr_uiMainType", c.value);
            EXPECT_EQ(panel.helpId(), c.help);
            // The window page releases both knobs once more as it opens.
            EXPECT_EQ(releases(host) - was, c.value == 0 ? 2u : 1u);
            HWND page = pageWith(panel, c.mark, kTypePage);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(pageWith(panel, kEdgePage), nullptr);
            EXPECT_TRUE(::IsWindowVisible(page));
            if (c.title) {
                EXPECT_NE(::SendMessageA(::GetDlgItem(page, c.title), WM_GETFONT, 0, 0),
                          ::SendMessageA(page, WM_GETFONT, 0, 0))
                    << "bold title";
            }
            EXPECT_EQ(shownIn(page, c.close), !web || c.closeOnWeb);
            host.events.clear();
            ::SendMessageA(::GetDlgItem(page, c.close), WM_KEYDOWN, VK_RETURN, 0);
            pumpMessages();
            EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
        }
    }
    panel.putFlag("OnWebPage", false);
    // The edge page again, then Enter in it closes the window.
    press(type, 310);
    HWND edge = edgePage(panel);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(panel.helpId(), 393500);
    host.events.clear();
    ::SendMessageA(edge, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(QuilmetTest, TheSlopeSwitchesTheEdgePicture)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putFlag("OnWebPage", true);
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    HWND edge = edgePage(panel);
    ASSERT_NE(edge, nullptr);
    // On a web page Close is hidden; the widgets still bind.
    EXPECT_FALSE(shownIn(edge, 324));
    EXPECT_EQ(pageText(edge, 334, "SetParamID"), "trigMgr_mainSlope");

    // The positive slope's picture, another for the negative one, the first again.
    HWND pic = ::GetDlgItem(edge, 207);
    ASSERT_NE(::SendMessageA(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    const auto positive = picture(edge, 207);
    changeElsewhere("trigMgr_mainSlope", ENUM_TRIGslopeNegative);
    const auto negative = picture(edge, 207);
    EXPECT_NE(negative, positive);
    changeElsewhere("trigMgr_mainSlope", ENUM_TRIGslopeNegative);
    EXPECT_EQ(picture(edge, 207), negative);
    changeElsewhere("trigMgr_mainSlope", ENUM_TRIGslopePositive);
    EXPECT_EQ(picture(edge, 207), positive);
    // The static keeps its place and size through the swaps.
    RECT r;
    ::GetWindowRect(pic, &r);
    changeElsewhere("trigMgr_mainSlope", ENUM_TRIGslopeNegative);
    RECT after;
    ::GetWindowRect(pic, &after);
    EXPECT_TRUE(::EqualRect(&r, &after));
    panel.closeAsHost();
}

TEST_F(QuilmetTest, TheABSequencePagesFollowTheBModeAndTheDelay)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 14);
    pumpMessages();
    HWND ab = pageWith(panel, kABPage), setup = pageWith(panel, kSetupPage);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(panel.helpId(), 393511);
    EXPECT_EQ(releases(host), 1u) << "the settings page's first layout";

    // Shown: 374 B level, 372 horizontal delay, 373 position, 375 reference, 308 delay time, 309 events.
    auto shownSet = [&] {
        std::vector<bool> v;
        for (int id : {374, 372, 373, 375, 308, 309}) v.push_back(shownIn(setup, id));
        return v;
    };
    using Shown = std::vector<bool>;
    EXPECT_EQ(shownSet(), (Shown{false, false, true, false, false, false}));

    press(ab, 365);  // Trig After
    EXPECT_EQ(fake().longValue("trigMgr_UIBTrigger", -1), ENUM_TRIGbByTime);
    EXPECT_EQ(shownSet(), (Shown{true, false, true, false, true, false}));
    EXPECT_EQ(pageText(setup, 374, "SetBuddyParamID"), "trigMgr_delayTime");
    EXPECT_EQ(panel.helpId(), 393513);
    EXPECT_EQ(releases(host), 2u);

    struct Case {
        const char* name;
        long value;
        Shown shown;
        const char* buddy;
        long help;
    };
    const Case cases[] = {
        {"tposMgr_mainDelayMode", ENUM_ON, {true, true, false, true, true, false}, "trigMgr_delayTime", 393514},
        {"trigMgr_UIBTrigger", ENUM_TRIGbByEvents, {true, true, false, true, false, true}, "trigMgr_delayEventsCount",
         393516},
        {"tposMgr_mainDelayMode", ENUM_OFF, {true, false, true, false, false, true}, "trigMgr_delayEventsCount", 393515},
        {"trigMgr_UIBTrigger", ENUM_TRIGaOnly, {false, false, true, false, false, false}, "trigMgr_delayEventsCount",
         393511},
        {"tposMgr_mainDelayMode", ENUM_ON, {false, true, false, true, false, false}, "trigMgr_delayEventsCount", 393512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const size_t was = releases(host);
        changeElsewhere(c.name, c.value);
        EXPECT_EQ(shownSet(), c.shown);
        EXPECT_EQ(pageText(setup, 374, "SetBuddyParamID"), c.buddy);
        EXPECT_EQ(panel.helpId(), c.help);
        EXPECT_EQ(releases(host) - was, 1u);
    }
    // The Close button and Enter close the window.
    host.events.clear();
    ::SendMessageA(::GetDlgItem(setup, 324), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    ::SendMessageA(ab, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(host.events, (std::vector<std::string>{"CloseControl", "CloseControl"}));
    panel.closeAsHost();
}

TEST_F(QuilmetTest, TheModeTabShowsTheModePageAndTheHoldoffPage)
{
    instrument("Bvq5105");
    offer("trigMgr_UImode", {ENUM_TRIGauto, ENUM_TRIGnormal});
    fake().setLong("trigMgr_UImode", -1, ENUM_TRIGauto);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 15);
    pumpMessages();
    ASSERT_NE(edgePage(panel), nullptr);
    const std::string name(static_cast<const char*>(LocalHostName()));
    panel.putText("Hostname", name.c_str());
    host.events.clear();

    panel.putItemLong(330, "CurrentTab", 3);
    pumpMessages();
    HWND mode = pageWith(panel, 307, 324), holdoff = pageWith(panel, 511);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(holdoff, nullptr);
    EXPECT_EQ(edgePage(panel), nullptr);
    EXPECT_EQ(bEventPage(panel), nullptr);
    // The B event's edge page went; the holdoff is not set by time, so the lower knob goes too.
    EXPECT_EQ(host.events, (std::vector<std::string>{"UnassignMPK 0", "UnassignMPK 2"}));
    EXPECT_EQ(panel.helpId(), 393518);
    EXPECT_EQ(pageText(mode, 307, "SetParamID"), "trigMgr_UImode");
    EXPECT_EQ(pageText(mode, 307, "Name"), "Trigger:HSCW:Setup:Mode:Trigger_Mode");
    EXPECT_EQ(pageText(mode, 307, "HostName"), name);
    EXPECT_TRUE(shownIn(holdoff, 324));

    // Tab from the list goes on into the holdoff page.
    CWnd* control = CWnd::FromHandlePermanent(panel.hwnd());
    ASSERT_NE(control, nullptr);
    ::SetFocus(::GetDlgItem(mode, 307));
    MSG m{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(control->PreTranslateMessage(&m));
    EXPECT_TRUE(::IsChild(holdoff, ::GetFocus()));
    // Its Close button closes the window.
    host.events.clear();
    ::SendMessageA(::GetDlgItem(holdoff, 324), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});

    // The window's hiding notice touches none of the pages, the one from the
    // main program (5) neither.
    for (long shown : {0L, 5L}) {
        panel.callLong("WindowStatusNotify", shown);
        pumpMessages();
        EXPECT_TRUE(::IsWindowVisible(mode));
        EXPECT_TRUE(::IsWindowVisible(holdoff));
    }
    // Back to "A Event": the holdoff page makes room for the edge page.
    host.events.clear();
    panel.putItemLong(330, "CurrentTab", 0);
    pumpMessages();
    EXPECT_NE(edgePage(panel), nullptr);
    EXPECT_EQ(pageWith(panel, 511), nullptr);
    EXPECT_EQ(releases(host), 1u);
    EXPECT_EQ(panel.helpId(), 393500);
    panel.closeAsHost();
}

// The type page's buttons by model; each case runs in a process of its own
// (the model is read once per process).
struct ModelCase {
    const char* model;
    bool smallComm, comm, smallVideo, serial, video;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.model; }
class QuilmetModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(QuilmetModelTest, TheBottomRowFollowsTheModel)
{
    const ModelCase& c = GetParam();
    instrument(c.model);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    HWND type = typePage(panel);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ((std::vector<bool>{shownIn(type, 320), shownIn(type, 459), shownIn(type, 319), shownIn(type, 377),
                                 shownIn(type, 458)}),
              (std::vector<bool>{c.smallComm, c.comm, c.smallVideo, c.serial, c.video}));
    // The small series' Comm button names no enumerator: disabled, unbound, never written.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(type, 320)));
    EXPECT_EQ(pageText(type, 320, "SetParamID"), "");
    fake().clearJournal();
    press(type, 320);
    EXPECT_EQ(fake().longValue("trigMgr_uiMainType", -1), ENUM_TRIGedge);
    // The small series' middle button selects video.
    if (c.smallVideo) {
        press(type, 319);
        EXPECT_EQ(fake().longValue("trigMgr_uiMainType", -1), ENUM_TRIGvideoType);
        EXPECT_EQ(panel.helpId(), 0);
    }
    panel.closeAsHost();
}

INSTANTIATE_TEST_SUITE_P(Models, QuilmetModelTest,
                         ::testing::Values(ModelCase{"Qrs5105", true, false, true, true, false},
                                           ModelCase{"Bvq5110", false, true, false, true, false},
                                           ModelCase{"Zzz1000", false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST_F(QuilmetTest, TabRunsFromTheTabsThroughTheLeftPageIntoTheRightPageAndBack)
{
    instrument("Bvq5105");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    panel.putLong("PersistentLong1", 1);
    pumpMessages();
    HWND type = typePage(panel), edge = edgePage(panel);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(edge, nullptr);
    // A click on a page's button reaches the button, not the tabs beneath the page.
    for (HWND page : {type, edge})
        for (int id : {314, 310, 333, 272}) {
            HWND item = ::GetDlgItem(page, id);
            if (!item) continue;
            RECT r;
            ::GetWindowRect(item, &r);
            const HWND hit = ::WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            EXPECT_TRUE(hit == item || ::IsChild(item, hit)) << id;
        }
    CWnd* control = CWnd::FromHandlePermanent(panel.hwnd());
    ASSERT_NE(control, nullptr);
    auto tab = [&] {
        MSG m{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        return control->PreTranslateMessage(&m) != FALSE;
    };
    ::SetFocus(panel.item(330));
    EXPECT_TRUE(tab());
    EXPECT_TRUE(::IsChild(type, ::GetFocus())) << "into the left page";
    // From the left page's last control into the right page, after its Close button.
    ::SetFocus(::GetDlgItem(type, 318));
    EXPECT_TRUE(tab());
    EXPECT_EQ(::GetFocus(), ::GetNextDlgTabItem(edge, ::GetDlgItem(edge, 324), FALSE));
    EXPECT_TRUE(::IsChild(edge, ::GetFocus()));
    // From the right page's Close button back to the frame.
    ::SetFocus(::GetDlgItem(edge, 324));
    EXPECT_TRUE(tab());
    // The frame passes it on to its own first control.
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus == panel.dialog() || (::GetParent(focus) == panel.dialog() && focus != type && focus != edge));

    // The header's colours: the separators on the header's dark ground, the texts on its lighter one.
    HWND dlg = panel.dialog();
    HDC dc = ::GetDC(dlg);
    for (int id : {378, 379, 380, 381, 514}) {
        ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(panel.item(id)));
        EXPECT_EQ(::GetBkColor(dc), RGB(54, 108, 161)) << id;
    }
    for (int id : {420, 421, 422}) {
        ::SendMessageA(dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(panel.item(id)));
        EXPECT_EQ(::GetBkColor(dc), RGB(17, 34, 51)) << id;
    }
    ::ReleaseDC(dlg, dc);
    panel.closeAsHost();
}
