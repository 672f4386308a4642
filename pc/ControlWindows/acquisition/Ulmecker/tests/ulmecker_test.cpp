// The horizontal set-up panel on the panel bench, over the fake instrument
// server: the last tab kept in the test's own registry, the Zoom link, the
// record-length preference and the fast-acquisition lock, the delay mode's
// displays, pictures and connector lines, the acquisition mode's count displays, the model's
// features and the web-page form.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "ostrivel.h"
#include "panel_bench.h"
#include "gdi/surface.h"
#include "registry/registry.h"
#include "user/paint.h"


namespace {

// Registration hands the pointer to GoogleTest, which deletes it, so nothing here may. It runs
// during static initialisation, before the first test starts.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ulmecker"));

// MembersHostNameAndRegistration expects the dialog's client area to have exactly this size, 640
// by 241.
const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "Ulmecker.Horizontal";
constexpr int kTab = 249;
// Horizontal page.
constexpr int kRecLength = 223, kScale = 224, kDelayMode = 229, kHorizDelay = 230, kPosition = 233, kRefPoint = 231,
              kZoom = 258, kZoomLabel = 262, kExtRef = 269, kClose = 209, kDelayPicture = 251, kPositionPicture = 250,
              kDelayAnchor = 252, kHorizDelayAnchor = 253;
// Acquisition page.
constexpr int kSample = 237, kPkDetect = 238, kHiRes = 239, kAverage = 240, kEnvelope = 241, kWfmDB = 271,
              kCount = 226, kSamples = 272, kFastAcq = 244, kFastAcqGroup = 245, kRollMode = 236, kTrevanish = 247,
              kTrevanishLabel = 267;
// Lines are found by exact pixel comparison, so this must stay the same colour as kLineColor in
// ulmecker.cpp.
const std::uint32_t kGreen = win32::gdi::toPixel(RGB(85, 255, 24));   // the connector lines

// The table is one shared instance, so what one set-up leaves in it would reach the next; that is
// why instrument() starts with a reset.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Sets the values a parameter can take and then its present one, all under index -1. It sends no
// notification itself, so it suits set-up before a panel exists; change() is for a panel that is
// already open.
void offer(const char* name, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, -1, list);
    fake().setLong(name, -1, current);
}

// Call this before the BenchPanel is built, because the pages read the delay mode, the
// fast-acquisition state, the acquisition mode and the model while they are being created. The
// defaults give position layout, Rec Length unlocked, the plain record length and Sample mode, so
// a test passes only what it varies.
void instrument(const char* model = "Qrs5105", long delay = ENUM_OFF, long fastAcq = ENUM_OFF,
                long recLenType = ENUM_PREFsampleRateChange, long mode = ENUM_DIGsample)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    offer("tposMgr_mainDelayMode", {ENUM_OFF, ENUM_ON}, delay);
    offer("acqMgr_zvhState", {ENUM_OFF, ENUM_ON}, fastAcq);
    offer("acqMgr_zvhMode", {ENUM_OFF, ENUM_ON, ENUM_INHIBITED}, ENUM_OFF);
    offer("preferenceMgr_recLenType", {ENUM_PREFsampleRateChange, ENUM_PREFsampleRateNoChange}, recLenType);
    offer("horzCmdr_acqMode",
          {ENUM_DIGsample, ENUM_DIGaverage, ENUM_DIGenvelope, ENUM_DIGhiRes, ENUM_DIGpkDetect, ENUM_DIGwfmDB}, mode);
}

void change(const char* name, long v)
{
    // The value goes in before the notification, so a listener that reads the parameter again on
    // being told finds the new value. Pumping afterwards lets queued messages run before the
    // caller's next check.
    fake().setLong(name, -1, v);
    fake().notify(name, -1);
    pumpMessages();
}

// The keys above the panels' tab key are the program's: a test makes them or not.
void programKeys(bool present)
{
    // With the keys present, the program's own level is made but TabPersistence is removed, so a
    // test starts with no stored tab even if an earlier one left its value behind.
    if (present) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope\\TabPersistence");
    } else {
        // The subkey has to go first, since RegDeleteKeyA refuses a key that still has subkeys.
        // The results are not checked because either key may already be absent.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope\\TabPersistence");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope");
    }
}

// The stored tab: type and value, -1 when absent.
long storedTab(DWORD* typeOut = nullptr)
{
    // Opens without creating, unlike the panel's own code, so looking at the registry here cannot
    // change what a test finds afterwards.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope\\TabPersistence", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return -1;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG r = RegQueryValueExA(key, "Ulmecker.Horizontal", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (typeOut) *typeOut = type;
    // A TabPersistence key without the value gives -1 as well. That state is normal while a panel
    // is open for the first time: the panel makes the key when it reads, and the value only when
    // its dialog is destroyed.
    return r == ERROR_SUCCESS ? static_cast<long>(value) : -1;
}

// Call this after programKeys(true), which would delete the value again. The function returns void
// because the ASSERT macros leave it with a plain return; a failure ends this helper, not the
// calling test's body.
void storeTab(DWORD tab)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope\\TabPersistence", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Ulmecker.Horizontal", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tab), sizeof tab);
    RegCloseKey(key);
}

// The two pages: the tab dialog's child dialogs that hold Rec Length and Sample.
HWND pageWith(const BenchPanel& p, int id)
{
    // Walks the direct children of the tab dialog and takes the first that has both a window and a
    // control site for the id. The result is null if neither page has been created.
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgItem(c, id) && win32::activex::siteOfItem(c, static_cast<UINT>(id))) return c;
    return nullptr;
}
// The page has to be found before an item is addressed, because ids are unique only within one
// dialog: 236 is the sample rate on Horizontal and roll mode on Acquisition.
HWND horizontal(const BenchPanel& p) { return pageWith(p, kRecLength); }
HWND acquisition(const BenchPanel& p) { return pageWith(p, kSample); }

// Shown on its page, whether or not the page shows.
bool shown(HWND page, int id)
{
    // Reads the item's own style bit. IsWindowVisible would also ask the parents, and would call
    // each item on the unselected page hidden. A missing item counts as not shown.
    HWND w = ::GetDlgItem(page, id);
    return w && (::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
}
std::string text(HWND page, int id, const char* name)
{
    // Without a control site the result is an empty string, so a comparison with a real parameter
    // name fails instead of crashing.
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    CString v;
    if (s) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
    return v.GetString();
}
bool flag(HWND page, int id, const char* name)
{
    // A missing site gives false, the same as a property that is off.
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    BOOL v = FALSE;
    if (s) s->GetProperty(s->GetDispID(name), VT_BOOL, &v);
    return v != FALSE;
}
// Return stands in for a mouse click. SendMessageA comes back only when the key has been handled,
// and the pump then runs whatever that posted.
void press(HWND page, int id)
{
    ::SendMessageA(::GetDlgItem(page, id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}

// An item's rectangle in its page's pixels.
RECT inPage(HWND page, int id)
{
    // Both rectangles arrive in screen coordinates, so the page's corner is subtracted. A page at
    // (100, 50) with an item at (130, 90) gives a left of 30 and a top of 40, which matches the
    // coordinates used in the captured picture.
    RECT p{}, r{};
    ::GetWindowRect(page, &p);
    ::GetWindowRect(::GetDlgItem(page, id), &r);
    return {r.left - p.left, r.top - p.top, r.right - p.left, r.bottom - p.top};
}
// A point outside the picture counts as not green, so a sample beside an item near the edge needs
// no check at the call.
bool green(win32::gdi::Surface& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height && s.at(x, y) == kGreen; }

// Which page shows.
int shownTab(const BenchPanel& p)
{
    // Gives 0 or 1 when exactly one page is visible and -1 when both or neither are, so a page
    // left behind the other fails the comparison too.
    const bool h = ::IsWindowVisible(horizontal(p)) != FALSE, a = ::IsWindowVisible(acquisition(p)) != FALSE;
    return h && !a ? 0 : a && !h ? 1 : -1;
}

class UlmeckerTest : public ::testing::Test {
protected:
    // The test's own panel and host are gone by now; messages still queued are run here so that
    // they do not reach the next test.
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(UlmeckerTest, TheLastTabIsKeptFromOneOpeningToTheNext)
{
    programKeys(true);
    instrument();
    BenchHost host;
    {
        // The inner scope destroys this panel before the registry is read and before the second
        // one is built, as two separate openings would.
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 0);
        EXPECT_EQ(shownTab(panel), 0);
        EXPECT_EQ(panel.helpId(), 393400);
        panel.putItemLong(kTab, "CurrentTab", 1);
        pumpMessages();
        EXPECT_EQ(shownTab(panel), 1);
        EXPECT_EQ(panel.helpId(), 393401);
        // PersistentLong1 keeps what was stored through it, not the user's tab.
        EXPECT_EQ(panel.number("PersistentLong1"), 1);
        // The key already exists here, because reading the stored tab created it, but the value is
        // written only when the tab dialog is destroyed. Choosing a tab alone stores nothing.
        EXPECT_EQ(storedTab(), -1);
        panel.closeAsHost();
    }
    DWORD type = 0;
    EXPECT_EQ(storedTab(&type), 1);
    // The type matters because the panel ignores a stored value that is not a REG_DWORD.
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    {
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        // Nothing in this second opening has chosen a tab yet, so the 1 can only come from the
        // registry.
        EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
        EXPECT_EQ(shownTab(panel), 1);
        EXPECT_EQ(panel.helpId(), 393401);
        panel.putItemLong(kTab, "CurrentTab", 0);
        pumpMessages();
        panel.closeAsHost();
    }
    // Going back to the first tab must overwrite the stored 1; 0 is written like any other tab and
    // is not treated as "nothing to store".
    EXPECT_EQ(storedTab(), 0);
}

TEST_F(UlmeckerTest, TheSegmentedSetUpsHandOverShowsAcquisitionWhateverTheRegistryHolds)
{
    programKeys(true);
    // The registry holds the opposite of what is handed over below, so Acquisition can show only
    // through PersistentLong1.
    storeTab(0);
    instrument();
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_EQ(shownTab(panel), 0);
    // The host hands the values over right after creating the panel (action 2).
    panel.putLong("PersistentLong1", 1);
    // Opening comes after the hand-over and must not go back to the stored tab.
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kTab, "CurrentTab"), 1);
    EXPECT_EQ(shownTab(panel), 1);
    EXPECT_EQ(panel.helpId(), 393401);
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    panel.closeAsHost();
}

TEST_F(UlmeckerTest, WithoutTheProgramsKeysNothingIsReadOrWritten)
{
    programKeys(false);
    instrument();
    BenchHost host;
    // The first opening leaves tab 1 selected. If that were kept anywhere, the second opening
    // would start on 1 instead of 0.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(shownTab(panel), 0);
        panel.putItemLong(kTab, "CurrentTab", 1);
        pumpMessages();
        panel.closeAsHost();
    }
    HKEY key = nullptr;
    // Neither reading nor writing may have created the program's level; the panel makes only the
    // last key below it.
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvantel\\MvlScope", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(UlmeckerTest, ZoomSelectsHorizontalResetsThePersistentValuesAndLinksToMultiZoom)
{
    programKeys(true);
    instrument();
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // Storing 1 also selects Acquisition. Both values are made non-zero so that the reset by Zoom
    // can be seen.
    panel.putLong("PersistentLong1", 1);
    panel.putLong("PersistentLong2", 7);
    pumpMessages();
    ASSERT_EQ(shownTab(panel), 1);
    ::ShowWindow(horizontal(panel), SW_SHOW);  // a click needs the button on screen
    // Both pages are visible at this point, for which shownTab gives -1. The 0 expected below
    // therefore also proves that Acquisition was hidden again.
    press(horizontal(panel), kZoom);
    // The whole list is compared, so a second event, or CloseControl beside the link, would fail
    // here.
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseAndLink FALDIMER.FaldimerCtrl 2"});
    EXPECT_EQ(panel.number("PersistentLong1"), 0);
    EXPECT_EQ(panel.number("PersistentLong2"), 0);
    EXPECT_EQ(shownTab(panel), 0);
    EXPECT_EQ(panel.helpId(), 393400);
    host.events.clear();
    press(horizontal(panel), kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    panel.closeAsHost();
}

TEST_F(UlmeckerTest, RecordLengthPreferenceRebindsRecLengthAndScalesBuddyOnTheHostsFive)
{
    struct Case {
        long type;
        const char* param;
    };
    for (const Case& c : {Case{ENUM_PREFsampleRateNoChange, "horzCmdr_mainSpectralRecLength"},
                          Case{ENUM_PREFsampleRateChange, "horzCmdr_mainRecLength"}}) {
        SCOPED_TRACE(c.param);
        programKeys(true);
        // Fast acquisition is off but still served. The record-length rule first checks that this
        // state can be read and does nothing if it cannot.
        instrument("Qrs5105", ENUM_OFF, ENUM_OFF, c.type);
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        pumpMessages();
        HWND page = horizontal(panel);
        // From the template until the host's 5.
        EXPECT_EQ(text(page, kRecLength, "SetParamID"), "horzCmdr_mainRecLength");
        panel.openAsHost();
        pumpMessages();
        EXPECT_EQ(text(page, kRecLength, "SetParamID"), c.param);
        EXPECT_EQ(text(page, kScale, "SetBuddyParamID"), c.param);
        // Another preference, taken at the next 5 only.
        const long other = c.type == ENUM_PREFsampleRateChange ? ENUM_PREFsampleRateNoChange : ENUM_PREFsampleRateChange;
        change("preferenceMgr_recLenType", other);
        EXPECT_EQ(text(page, kRecLength, "SetParamID"), c.param);
        // Only 5 applies the rule; 4 stands for the other notifications and must leave the binding
        // alone.
        panel.callLong("WindowStatusNotify", 4);
        pumpMessages();
        EXPECT_EQ(text(page, kRecLength, "SetParamID"), c.param);
        panel.callLong("WindowStatusNotify", 5);
        pumpMessages();
        // With two possible parameters, "not the first" means the other one. The next check makes
        // sure that Scale's buddy moved together with Rec Length.
        EXPECT_NE(text(page, kRecLength, "SetParamID"), c.param);
        EXPECT_EQ(text(page, kScale, "SetBuddyParamID"), text(page, kRecLength, "SetParamID"));
        panel.closeAsHost();
    }
}

TEST_F(UlmeckerTest, FastAcquisitionLocksRecLengthAtOnce)
{
    programKeys(true);
    // The state is on before the panel exists, so the first check covers the lock set while the
    // page is built and the later ones cover the lock set by notifications.
    instrument("Qrs5105", ENUM_OFF, ENUM_ON);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    HWND page = horizontal(panel);
    EXPECT_TRUE(flag(page, kRecLength, "ReadOnly"));
    change("acqMgr_zvhState", ENUM_OFF);
    EXPECT_FALSE(flag(page, kRecLength, "ReadOnly"));
    change("acqMgr_zvhState", ENUM_ON);
    EXPECT_TRUE(flag(page, kRecLength, "ReadOnly"));
    // The host's 5 keeps the lock.
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_TRUE(flag(page, kRecLength, "ReadOnly"));
    // The lock concerns Rec Length alone; Scale stays editable.
    EXPECT_FALSE(flag(page, kScale, "ReadOnly"));
    panel.closeAsHost();
}

// An instrument that does not serve the fast-acquisition state: the page
// leaves the lock and the record-length rule out and keeps working; once the
// state is served, the host's next 5 applies both.
TEST_F(UlmeckerTest, WithoutTheFastAcquisitionStateTheLockAndTheRecordLengthRuleAreLeftOut)
{
    programKeys(true);
    // On, together with the preference for the other record length: if either the lock or the rule
    // were applied by mistake, asTemplate would see it.
    instrument("Qrs5105", ENUM_OFF, ENUM_ON, ENUM_PREFsampleRateNoChange);
    fake().setAbsent("acqMgr_zvhState");
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    HWND page = horizontal(panel);
    // Taken before the host opens the panel, so it is the buddy from the dialog template.
    const std::string buddy = text(page, kScale, "SetBuddyParamID");
    panel.openAsHost();
    pumpMessages();
    auto asTemplate = [&] {
        EXPECT_EQ(text(page, kRecLength, "SetParamID"), "horzCmdr_mainRecLength");
        EXPECT_EQ(text(page, kScale, "SetBuddyParamID"), buddy);
        EXPECT_FALSE(flag(page, kRecLength, "ReadOnly"));
    };
    asTemplate();
    // A notification for a state that is not served must not lock anything, and neither must the 5
    // that follows.
    change("acqMgr_zvhState", ENUM_ON);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    asTemplate();
    // The rest of the panel works as ever.
    change("tposMgr_mainDelayMode", ENUM_ON);
    EXPECT_TRUE(shown(page, kHorizDelay));
    EXPECT_FALSE(shown(page, kPosition));
    panel.putItemLong(kTab, "CurrentTab", 1);
    pumpMessages();
    EXPECT_EQ(shownTab(panel), 1);
    change("horzCmdr_acqMode", ENUM_DIGaverage);
    EXPECT_TRUE(shown(acquisition(panel), kCount));
    EXPECT_EQ(text(acquisition(panel), kCount, "SetParamID"), "horzCmdr_numAverages");

    // Serving the state again sends no notification here; the 5 makes the page read it, and the ON
    // put in above then takes effect.
    fake().setAbsent("acqMgr_zvhState", false);
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(text(page, kRecLength, "SetParamID"), "horzCmdr_mainSpectralRecLength");
    EXPECT_EQ(text(page, kScale, "SetBuddyParamID"), "horzCmdr_mainSpectralRecLength");
    EXPECT_TRUE(flag(page, kRecLength, "ReadOnly"));
    panel.closeAsHost();
}

TEST_F(UlmeckerTest, DelayModeSwapsPositionForHorizDelayAndRefPointWithTheirPicture)
{
    // Each start value is checked, changed and changed back, so both directions are covered as
    // well as the layout chosen at creation.
    for (long start : {ENUM_ON, ENUM_OFF}) {
        SCOPED_TRACE(start == ENUM_ON ? "on" : "off");
        programKeys(true);
        instrument("Qrs5105", start);
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        HWND page = horizontal(panel);
        auto expect = [&](bool on) {
            EXPECT_EQ(shown(page, kHorizDelay), on);
            EXPECT_EQ(shown(page, kRefPoint), on);
            EXPECT_EQ(shown(page, kPosition), !on);
            EXPECT_EQ(shown(page, kDelayPicture), on);
            EXPECT_EQ(shown(page, kPositionPicture), !on);
        };
        expect(start == ENUM_ON);
        change("tposMgr_mainDelayMode", start == ENUM_ON ? ENUM_OFF : ENUM_ON);
        expect(start != ENUM_ON);
        change("tposMgr_mainDelayMode", start);
        expect(start == ENUM_ON);
        // The button that switches the mode is not part of either layout and has to stay.
        EXPECT_TRUE(shown(page, kDelayMode));
        panel.closeAsHost();
    }
}

// Each connector line leaves its anchor's top-left corner straight down and
// reaches its display's top centre straight down; only the shown displays' lines.
TEST_F(UlmeckerTest, ConnectorLinesRunFromTheAnchorsToTheShownDisplaysOnly)
{
    for (long mode : {ENUM_OFF, ENUM_ON}) {
        const bool on = mode == ENUM_ON;
        SCOPED_TRACE(on ? "delay" : "position");
        programKeys(true);
        instrument("Qrs5105", mode);
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        HWND page = horizontal(panel);
        // The Horizontal page is the one showing, since no tab is stored, so the capture contains
        // its drawing.
        auto cap = win32::captureWindow(page);
        ASSERT_TRUE(cap);
        struct Line {
            int anchor, display;
            bool drawn;
        };
        // One row for each connector line. Position and the reference point start at the same
        // anchor but belong to opposite modes.
        const Line lines[] = {{kDelayAnchor, kPosition, !on}, {kHorizDelayAnchor, kHorizDelay, on},
                              {kDelayAnchor, kRefPoint, on}};
        for (const Line& l : lines) {
            SCOPED_TRACE(l.display);
            const RECT a = inPage(page, l.anchor), d = inPage(page, l.display);
            // h is the length of a line's first and last vertical runs. With an anchor at y 40 and
            // a display at y 100, h is 30, and the samples fall at y 55 and y 85, in the middle of
            // each run.
            const int h = (d.top - a.top) / 2, xc = (d.left + d.right) / 2;
            // Below this the samples would lie within a pixel or two of the bends or ends, and the
            // checks would say little.
            ASSERT_GT(h, 4);
            EXPECT_EQ(green(*cap, xc, d.top - h / 2), l.drawn);
            EXPECT_FALSE(green(*cap, xc + 3, d.top - h / 2)) << "one pixel wide";
            // The anchor's run is shared by the lines that start there.
            const bool anchorDrawn = l.anchor == kHorizDelayAnchor ? on : true;
            EXPECT_EQ(green(*cap, a.left, a.top + h / 2), anchorDrawn);
        }
        panel.closeAsHost();
    }
}

TEST_F(UlmeckerTest, AcquisitionModeShowsAndRebindsTheCountDisplays)
{
    programKeys(true);
    // Envelope is the mode for which the page rebinds the count while it is built, so this start
    // tests that path without any notification.
    instrument("Qrs5105", ENUM_OFF, ENUM_OFF, ENUM_PREFsampleRateChange, ENUM_DIGenvelope);
    BenchHost host;
    BenchPanel panel(kProgId, host, kStrip);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    HWND page = acquisition(panel);
    // Opened on Envelope: its count at once.
    EXPECT_TRUE(shown(page, kCount));
    EXPECT_EQ(text(page, kCount, "SetParamID"), "horzCmdr_numEnvelopes");
    struct Step {
        long mode;
        bool count, samples;
        const char* param;
    };
    // Average comes once after Envelope and once after Sample, so the count is rebound both while
    // shown and while hidden. A null parameter means that the count is hidden and its binding is
    // not checked.
    const Step steps[] = {
        {ENUM_DIGaverage, true, false, "horzCmdr_numAverages"},
        {ENUM_DIGenvelope, true, false, "horzCmdr_numEnvelopes"},
        {ENUM_DIGsample, false, false, nullptr},
        {ENUM_DIGaverage, true, false, "horzCmdr_numAverages"},
        {ENUM_DIGpkDetect, false, false, nullptr},
        {ENUM_DIGwfmDB, false, true, nullptr},
        {ENUM_DIGhiRes, false, false, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        change("horzCmdr_acqMode", s.mode);
        EXPECT_EQ(shown(page, kCount), s.count);
        EXPECT_EQ(shown(page, kSamples), s.samples);
        if (s.param) {
            EXPECT_EQ(text(page, kCount, "SetParamID"), s.param);
        }
    }
    EXPECT_EQ(text(page, kSamples, "Caption"), "Samples");
    // The samples display keeps one parameter throughout; the modes only show or hide it.
    EXPECT_EQ(text(page, kSamples, "SetParamID"), "maskCount_numberOfSamplesOnATest");
    panel.closeAsHost();
}

struct FeatureCase {
    const char* model;
    bool trevanish, fastAcq, roll;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FeatureCase. Failures then show the model's name, not raw bytes.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.model; }
class UlmeckerFeatureTest : public UlmeckerTest, public ::testing::WithParamInterface<FeatureCase> {};

// The model is read once per process (ctest runs every test in one of its own).
TEST_P(UlmeckerFeatureTest, TheModelsFeaturesGateTheButtonsAndTheWebPageHidesClose)
{
    const FeatureCase& c = GetParam();
    {
        programKeys(true);
        // The model must be in place before the panel is created, because the pages test its
        // features as they are built.
        instrument(c.model);
        BenchHost host;
        BenchPanel panel(kProgId, host, kStrip);
        ASSERT_TRUE(panel.created());
        panel.openAsHost();
        pumpMessages();
        panel.putItemLong(kTab, "CurrentTab", 1);
        pumpMessages();
        HWND h = horizontal(panel), a = acquisition(panel);
        EXPECT_EQ(shown(a, kTrevanish), c.trevanish);
        EXPECT_EQ(shown(a, kTrevanishLabel), c.trevanish);
        EXPECT_EQ(shown(a, kFastAcq), c.fastAcq);
        EXPECT_EQ(shown(a, kFastAcqGroup), c.fastAcq);
        EXPECT_EQ(shown(a, kRollMode), c.roll);
        // No model of the table has the external reference or the waveform database.
        EXPECT_FALSE(shown(a, kExtRef));
        EXPECT_FALSE(shown(a, kWfmDB));
        // These five modes depend on no feature, so the unknown model has them too.
        for (int id : {kSample, kPkDetect, kHiRes, kAverage, kEnvelope}) EXPECT_TRUE(shown(a, id)) << id;
        EXPECT_FALSE(shown(h, kExtRef));
        EXPECT_TRUE(shown(a, kClose));
        EXPECT_TRUE(shown(h, kClose));
        EXPECT_TRUE(shown(h, kZoom));
        EXPECT_TRUE(shown(h, kZoomLabel));
        panel.putFlag("OnWebPage", true);
        EXPECT_FALSE(shown(a, kClose));
        EXPECT_FALSE(shown(h, kClose));
        EXPECT_FALSE(shown(h, kZoom));
        EXPECT_FALSE(shown(h, kZoomLabel));
        EXPECT_TRUE(flag(h, kRecLength, "OnWebPage"));
        EXPECT_TRUE(flag(a, kCount, "OnWebPage"));
        panel.putFlag("OnWebPage", false);
        // Leaving the web page brings the buttons back; the hiding is not final.
        EXPECT_TRUE(shown(h, kZoom));
        panel.closeAsHost();
    }
}

// The unknown model stands for an instrument without any of the features. The lambda turns the
// model into the test's name, so models must be unique and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Models, UlmeckerFeatureTest,
                         ::testing::Values(FeatureCase{"Qrs5105", true, true, true},
                                           FeatureCase{"Xyz0000", false, false, false}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST_F(UlmeckerTest, MembersHostNameAndRegistration)
{
    programKeys(true);
    instrument();
    BenchHost host;
    // The lower-case spelling is deliberate: program ids are looked up without regard to case.
    BenchPanel panel("ulmecker.horizontal", host, kStrip);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    const std::pair<const char*, DISPID> members[] = {
        {"OnWebPage", 1},        {"Hostname", 2},           {"AutoConnection", 3},
        {"PersistentLong1", 4},  {"PersistentLong2", 5},    {"GetGeneralHelpID", 6},
        {"WindowStatusNotify", 7}, {"SuppressDisplayCtrlsActivation", 8}};
    // The numbers must equal those in the control's dispatch map, because a caller may bind to a
    // number once and never ask for the name again.
    for (const auto& [name, id] : members) EXPECT_EQ(panel.member(name), id) << name;
    EXPECT_EQ(panel.text("Text"), "CUlmeckerCtrl");
    EXPECT_EQ(panel.number("PersistentLong1"), 1);
    EXPECT_EQ(panel.number("PersistentLong2"), 0);
    RECT d;
    ::GetClientRect(panel.dialog(), &d);
    EXPECT_EQ(d.right, 640);
    EXPECT_EQ(d.bottom, 241);
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    HWND h = horizontal(panel), a = acquisition(panel);
    for (int id : {kDelayMode, kRecLength, kScale, kHorizDelay, kPosition, kRefPoint})
        EXPECT_EQ(text(h, id, "HostName"), name) << id;
    for (int id : {kSample, kPkDetect, kHiRes, kAverage, kEnvelope, kFastAcq, kCount, kSamples, kRollMode})
        EXPECT_EQ(text(a, id, "HostName"), name) << id;
    // The waveform database button is not in the page's ParameterWidgets list, so no host name
    // reaches it.
    EXPECT_EQ(text(a, kWfmDB, "HostName"), "");
    const std::string clsid = classesText("Ulmecker.Horizontal\\CLSID");
    // Stops here if the program id is not registered, since the class lookup below would have no
    // id to work with.
    ASSERT_NE(clsid, "<none>");
    EXPECT_EQ(classesText("CLSID\\" + clsid), "Ulmecker Control");
    panel.closeAsHost();
}
