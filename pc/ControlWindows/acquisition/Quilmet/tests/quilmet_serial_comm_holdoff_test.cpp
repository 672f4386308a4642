// The trigger window's serial pattern page with its editor, the communication
// page and the holdoff page, on the panel bench over the fake instrument server.
#include "widget_environment.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/journal.h"
#include "controls/controls.h"
#include "gdi/surface.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "panel_bench.h"
#include "ulvastra.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quilmet_pages"));

const RECT kStrip{0, 0, 640, 241};
const char* const kProgId = "QUILMET.TriggerCntrl";

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

void offer(const char* name, std::initializer_list<long> values)
{
    std::vector<fakeisdb::Offered> v;
    for (long e : values) v.push_back({e, "", true});
    fake().setOffered(name, -1, v);
}

void instrument(long type)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, "Bvq5105");
    offer("trigMgr_uiMainType", {ENUM_TRIGedge, ENUM_TRIGcomm, ENUM_TRIGserial});
    fake().setLong("trigMgr_uiMainType", -1, type);
    offer("trigMgr_UIBTrigger", {ENUM_TRIGaOnly});
    fake().setLong("trigMgr_UIBTrigger", -1, ENUM_TRIGaOnly);
    offer("tposMgr_mainDelayMode", {ENUM_OFF, ENUM_ON});
    fake().setLong("tposMgr_mainDelayMode", -1, ENUM_OFF);
    offer("trigMgr_serialPatternFormat", {ENUM_TRIGbinary, ENUM_TRIGhex});
    fake().setLong("trigMgr_serialPatternFormat", -1, ENUM_TRIGbinary);
    fake().setText("trigMgr_serialFormattedPattern", -1, "110100111");
    fake().setText("trigMgr_serialPattern", -1, "110100111");
    offer("trigMgr_serialCode", {ENUM_MASKcodeNRZ});
    fake().setLong("trigMgr_serialCode", -1, ENUM_MASKcodeNRZ);
    offer("trigMgr_serialClockSource", {ENUM_WFMch1, ENUM_WFMch2, ENUM_TRIGrecoveredClock});
    fake().setLong("trigMgr_serialClockSource", -1, ENUM_WFMch2);
    offer("trigMgr_serialDataSource", {ENUM_WFMch1, ENUM_WFMch2});
    fake().setLong("trigMgr_serialDataSource", -1, ENUM_WFMch1);
    offer("trigMgr_serialClockPolarity", {ENUM_TRIGsyncPositive, ENUM_TRIGsyncNegative});
    fake().setLong("trigMgr_serialClockPolarity", -1, ENUM_TRIGsyncPositive);
    offer("trigMgr_commCode", {ENUM_MASKcodeAMI, ENUM_MASKcodeCMI, ENUM_MASKcodeNRZ, ENUM_MASKcodeManch,
                               ENUM_MASKcodeMLT3});
    fake().setLong("trigMgr_commCode", -1, ENUM_MASKcodeAMI);
    offer("trigMgr_UIcommPulseForm", {ENUM_TRIGplusOne, ENUM_TRIGminusOne, ENUM_TRIGeyeDiagram});
    fake().setLong("trigMgr_UIcommPulseForm", -1, ENUM_TRIGminusOne);
    offer("trigMgr_commSourceType", {ENUM_TRIGdata, ENUM_TRIGclock});
    fake().setLong("trigMgr_commSourceType", -1, ENUM_TRIGdata);
    offer("trigMgr_commClockPolarity", {ENUM_TRIGsyncPositive, ENUM_TRIGsyncNegative});
    fake().setLong("trigMgr_commClockPolarity", -1, ENUM_TRIGsyncNegative);
    offer("trigMgr_holdoffBy", {ENUM_TRIGholdoffByDefault, ENUM_TRIGholdoffByTime, ENUM_TRIGholdoffByAuto});
    offer("trigMgr_holdoffByActual", {ENUM_TRIGholdoffByDefault, ENUM_TRIGholdoffByTime, ENUM_TRIGholdoffByAuto});
    fake().setLong("trigMgr_holdoffBy", -1, ENUM_TRIGholdoffByDefault);
    fake().setLong("trigMgr_holdoffByActual", -1, ENUM_TRIGholdoffByDefault);
    offer("trigMgr_UImode", {ENUM_TRIGauto, ENUM_TRIGnormal});
    fake().setLong("trigMgr_UImode", -1, ENUM_TRIGauto);
}

HWND pageWith(BenchPanel& p, int id, int without = 0)
{
    for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetDlgItem(c, id) && (!without || !::GetDlgItem(c, without))) return c;
    return nullptr;
}

std::string widgetText(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    CString v;
    if (s) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
    return v.GetString();
}
long widgetLong(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    LONG v = -99;
    if (s) s->GetProperty(s->GetDispID(name), VT_I4, &v);
    return v;
}
bool widgetFlag(HWND page, int id, const char* name)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    BOOL v = FALSE;
    if (s) s->GetProperty(s->GetDispID(name), VT_BOOL, &v);
    return v != FALSE;
}
void putWidgetLong(HWND page, int id, const char* name, long value)
{
    COleControlSite* s = win32::activex::siteOfItem(page, static_cast<UINT>(id));
    ASSERT_NE(s, nullptr);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(value);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &named, 1, 1};
    EXCEPINFO info{};
    s->m_pDispatch->Invoke(s->GetDispID(name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, &info, nullptr);
    pumpMessages();
}
bool shownIn(HWND page, int id) { return ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE; }
std::string itemText(HWND page, int id)
{
    char buf[256] = "";
    ::GetDlgItemTextA(page, id, buf, sizeof buf);
    return buf;
}

void changeElsewhere(const char* name, long value)
{
    fake().setLong(name, -1, value);
    fake().notify(name, -1);
    pumpMessages();
}

// An Ivrandor button pressed as Enter on it presses it.
void click(HWND page, int id)
{
    ::SendMessageA(::GetDlgItem(page, id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}

// The picture a static shows: the number its top row carries (twelve bits of
// two pixels, bright magenta for 1); -1 when the row holds no number.
long pictureNumber(HWND page, int id)
{
    auto cap = win32::captureWindow(::GetDlgItem(page, id));
    if (!cap || cap->width < 24) return -1;
    long n = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const std::uint32_t p = cap->pixels[static_cast<size_t>(2 * bit)] & 0xFFFFFF;
        const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        if (g != 0 || r != b) return -1;
        n = n * 2 + (r > 128 ? 1 : 0);
    }
    return n;
}

// The pixels of the leader lines' green on a page.
size_t leaderPixels(HWND page)
{
    ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    auto cap = win32::captureWindow(page);
    if (!cap) return 0;
    return static_cast<size_t>(std::count_if(cap->pixels.begin(), cap->pixels.end(),
                                             [](std::uint32_t p) { return (p & 0xFFFFFF) == 0x55FF18; }));
}

size_t beeps()
{
    size_t n = 0;
    for (const auto& e : win32::readJournal())
        if (e.call == "MessageBeep") ++n;
    return n;
}
std::vector<std::string> informers()
{
    std::vector<std::string> v;
    for (const std::string& l : outside::recordedCalls())
        if (l.rfind("Informer(", 0) == 0) v.push_back(l);
    return v;
}

// The window opened on the "A Event" tab with the page of the instrument's type.
struct Window {
    BenchHost host;
    BenchPanel panel{kProgId, host, kStrip};
    explicit Window(long tab = 0)
    {
        panel.openAsHost();
        panel.putLong("PersistentLong1", tab == 3 ? 15 : 1);
        pumpMessages();
    }
    ~Window() { panel.closeAsHost(); }
};

class QuilmetPagesTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

constexpr int kSerialPage = 502, kEditorPage = 510, kEdit = 250, kCommPage = 463;

// The edit box's text and caret.
std::string editText(HWND editor) { return itemText(editor, kEdit); }
int caret(HWND editor)
{
    DWORD a = 0, b = 0;
    ::SendMessageA(::GetDlgItem(editor, kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return static_cast<int>(a);
}
void type(HWND editor, const std::string& keys)
{
    HWND edit = ::GetDlgItem(editor, kEdit);
    for (char c : keys) ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    pumpMessages();
}
void clearText(HWND editor) { click(editor, 476); }

HWND openEditor(Window& w)
{
    HWND serial = pageWith(w.panel, kSerialPage);
    if (!serial) return nullptr;
    click(serial, kSerialPage);
    return pageWith(w.panel, kEditorPage);
}

}  // namespace

TEST_F(QuilmetPagesTest, TheSerialPageShowsThePatternInFoursAndFollowsTheClockSettings)
{
    instrument(ENUM_TRIGserial);
    Window w;
    HWND serial = pageWith(w.panel, kSerialPage);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(w.panel.helpId(), 394216);
    EXPECT_EQ(itemText(serial, 514), "1 1010 0111");
    EXPECT_EQ(itemText(serial, 515), "NRZ");
    EXPECT_EQ(widgetText(serial, 506, "SetParamID"), "trigMgr_UImainTriggerLevel");
    EXPECT_FALSE(shownIn(serial, 508));
    // A separate clock, rising: clock level and polarity shown, picture 344.
    EXPECT_TRUE(shownIn(serial, 507));
    EXPECT_TRUE(shownIn(serial, 462));
    EXPECT_EQ(pictureNumber(serial, 207), 344);
    changeElsewhere("trigMgr_serialClockPolarity", ENUM_TRIGsyncNegative);
    EXPECT_EQ(pictureNumber(serial, 207), 345);
    // The clock taken from the data line: no clock widgets, picture 346.
    changeElsewhere("trigMgr_serialClockSource", ENUM_TRIGrecoveredClock);
    EXPECT_FALSE(shownIn(serial, 507));
    EXPECT_FALSE(shownIn(serial, 462));
    EXPECT_EQ(pictureNumber(serial, 207), 346);
    changeElsewhere("trigMgr_serialClockSource", ENUM_WFMch1);  // the data source itself
    EXPECT_EQ(pictureNumber(serial, 207), 346);
    // A pattern from a remote command shows at once.
    fake().setText("trigMgr_serialFormattedPattern", -1, "10X1100");
    fake().notify("trigMgr_serialFormattedPattern", -1);
    pumpMessages();
    EXPECT_EQ(itemText(serial, 514), "10X 1100");
}

TEST_F(QuilmetPagesTest, TheEditorOpensInThePagesPlaceWithTheInstrumentsPatternInBinary)
{
    instrument(ENUM_TRIGserial);
    fake().setLong("trigMgr_serialPatternFormat", -1, ENUM_TRIGhex);
    Window w;
    HWND serial = pageWith(w.panel, kSerialPage);
    ASSERT_NE(serial, nullptr);
    fake().clearJournal();
    HWND editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(::IsWindowVisible(serial));
    EXPECT_TRUE(::IsWindowVisible(editor));
    RECT a, b;
    ::GetWindowRect(serial, &a);
    ::GetWindowRect(editor, &b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    // Hexadecimal: switched to binary for the read and back.
    EXPECT_EQ(fake().count("SyncSetISDBParamValue"), 2u);
    EXPECT_EQ(fake().longValue("trigMgr_serialPatternFormat", -1), ENUM_TRIGhex);
    EXPECT_EQ(widgetLong(editor, kEditorPage, "CurrentIndexValue"), 0);
    EXPECT_EQ(editText(editor), "1A7") << "the pattern 1 1010 0111 in hexadecimal";
    // All seventeen keys.
    for (int id = 480; id <= 496; ++id) EXPECT_TRUE(shownIn(editor, id)) << id;

    // Cancel sends nothing and shows the page again; the second opening reads
    // the instrument's own pattern.
    type(editor, "F");
    fake().clearJournal();
    click(editor, 478);
    EXPECT_EQ(fake().count("SetISDBParam"), 0u);
    EXPECT_EQ(fake().count("SyncSetISDBParam"), 0u);
    EXPECT_TRUE(::IsWindowVisible(serial));
    EXPECT_FALSE(::IsWindowVisible(editor));
    changeElsewhere("trigMgr_serialPatternFormat", ENUM_TRIGbinary);
    fake().setText("trigMgr_serialPattern", -1, "0011");
    fake().setText("trigMgr_serialFormattedPattern", -1, "1111");
    EXPECT_EQ(openEditor(w), editor) << "the editor is made once";
    EXPECT_EQ(editText(editor), "0011");
    // In binary only X, 0 and 1, moved to the top row where C, D and E were.
    for (int id = 483; id <= 496; ++id) EXPECT_FALSE(shownIn(editor, id)) << id;
    RECT x, c;
    ::GetWindowRect(::GetDlgItem(editor, 480), &x);
    ::GetWindowRect(::GetDlgItem(editor, 493), &c);
    EXPECT_EQ(x.left, c.left);
    EXPECT_EQ(x.top, c.top);

    // The window's hiding notice hides the editor.
    w.panel.callLong("WindowStatusNotify", 0);
    pumpMessages();
    EXPECT_FALSE(::IsWindowVisible(editor));
}

TEST_F(QuilmetPagesTest, TypingRegroupsAndTheKeyFilterBeeps)
{
    instrument(ENUM_TRIGserial);
    fake().setText("trigMgr_serialFormattedPattern", -1, "");
    Window w;
    HWND editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    type(editor, "10101");
    EXPECT_EQ(editText(editor), "1  0101");
    EXPECT_EQ(caret(editor), 7);
    // Foreign keys, the full stop among them: four beeps each in binary.
    size_t before = beeps();
    type(editor, "2");
    EXPECT_EQ(beeps() - before, 4u);
    before = beeps();
    type(editor, ".");
    EXPECT_EQ(beeps() - before, 4u);
    EXPECT_EQ(editText(editor), "1  0101");
    // Left and right over the blanks, as keys and as buttons.
    ::SendMessageA(::GetDlgItem(editor, kEdit), WM_KEYDOWN, VK_LEFT, 0);
    pumpMessages();
    EXPECT_EQ(caret(editor), 6);
    ::SendMessageA(::GetDlgItem(editor, kEdit), EM_SETSEL, 4, 4);
    click(editor, 473);
    EXPECT_EQ(caret(editor), 1);
    click(editor, 475);
    EXPECT_EQ(caret(editor), 4);
    click(editor, 474);  // Bksp takes the 0 before the caret
    EXPECT_EQ(editText(editor), "1101");
    click(editor, 472);
    EXPECT_EQ(caret(editor), 4);
    click(editor, 480);  // the X key
    EXPECT_EQ(editText(editor), "1  101X");

}

TEST_F(QuilmetPagesTest, ApplySendsTheBinaryFormAndShowsTheAppliedPatternThereafter)
{
    instrument(ENUM_TRIGserial);
    fake().setText("trigMgr_serialFormattedPattern", -1, "00111100");
    fake().setLong("trigMgr_serialPatternFormat", -1, ENUM_TRIGhex);
    Window w;
    HWND editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editText(editor), "3C");
    clearText(editor);
    type(editor, "A?");
    click(editor, 477);
    EXPECT_EQ(fake().longValue("trigMgr_serialPatternFormat", -1), ENUM_TRIGhex);
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(fake().value("trigMgr_serialFormattedPattern", -1, v));
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), "10101100");
    VariantClear(&v);
    EXPECT_EQ(editText(editor), "XXXX  XXA?");
    // A repaint keeps what the editor shows: the applied pattern, and typed text.
    ::RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    EXPECT_EQ(editText(editor), "XXXX  XXA?");
    click(editor, 472);
    type(editor, "1");
    ::RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpMessages();
    EXPECT_EQ(editText(editor), "X  XXXX  XA?1");


    // The hexadecimal key filter: five beeps, the full stop refused too; lower case admitted.
    clearText(editor);
    size_t before = beeps();
    type(editor, "G");
    EXPECT_EQ(beeps() - before, 5u);
    before = beeps();
    type(editor, ".");
    EXPECT_EQ(beeps() - before, 5u);
    type(editor, "a?");
    EXPECT_EQ(editText(editor), "a?");
}

TEST_F(QuilmetPagesTest, ThirtyFourBinaryDigitsAreCutToTheLastThirtyTwoWithMessage254)
{
    instrument(ENUM_TRIGserial);
    fake().setText("trigMgr_serialFormattedPattern", -1, "");
    Window w;
    HWND editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    const std::string digits = "1100000000000000000000000000000011";
    type(editor, digits);
    outside::addScriptLine("Informer 0");
    const size_t before = informers().size();
    click(editor, 479);
    const std::vector<std::string> calls = informers();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_NE(calls.back().find(", 254)"), std::string::npos) << calls.back();
    VARIANT v;
    VariantInit(&v);
    ASSERT_TRUE(fake().value("trigMgr_serialFormattedPattern", -1, v));
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), digits.substr(2));
    VariantClear(&v);
    EXPECT_EQ(fake().longValue("trigMgr_serialPatternFormat", -1), ENUM_TRIGbinary);
    EXPECT_FALSE(::IsWindowVisible(editor)) << "OK closes the editor";
}

TEST_F(QuilmetPagesTest, ApplyWithoutTheInstrumentKeepsTheEditorOpenAndSaysSo)
{
    instrument(ENUM_TRIGserial);
    Window w;
    HWND editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    type(editor, "101");
    fake().setAbsent("trigMgr_serialFormattedPattern");
    outside::addScriptLine("Informer 0");
    const size_t before = informers().size();
    click(editor, 479);
    fake().setAbsent("trigMgr_serialFormattedPattern", false);
    const std::vector<std::string> calls = informers();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_NE(calls.back().find("not sent"), std::string::npos) << calls.back();
    EXPECT_TRUE(::IsWindowVisible(editor)) << "nothing went out: the editor stays";
    EXPECT_EQ(editText(editor), "1101  0011  1101") << "the typed digits after the loaded pattern";
}

TEST_F(QuilmetPagesTest, TheCommPageBindsItsLevelsByCodingPulseFormAndSourceType)
{
    instrument(ENUM_TRIGcomm);
    Window w;
    HWND comm = pageWith(w.panel, kCommPage);
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(w.panel.helpId(), 394215);
    // AMI, -1, data: two thresholds, buddies of each other, picture 362.
    EXPECT_EQ(widgetText(comm, 308, "SetParamID"), "trigMgr_UIcommAmiUpperThreshold");
    EXPECT_EQ(widgetText(comm, 508, "SetParamID"), "trigMgr_UIcommAmiLowerThreshold");
    EXPECT_EQ(widgetText(comm, 308, "SetBuddyParamID"), "trigMgr_UIcommAmiLowerThreshold");
    EXPECT_EQ(widgetText(comm, 508, "SetBuddyParamID"), "trigMgr_UIcommAmiUpperThreshold");
    EXPECT_EQ(widgetText(comm, 308, "Caption"), "Upper Level");
    EXPECT_TRUE(shownIn(comm, 508));
    EXPECT_FALSE(shownIn(comm, 462));
    EXPECT_FALSE(shownIn(comm, 507));
    EXPECT_EQ(pictureNumber(comm, 460), 362);
    const size_t twoLines = leaderPixels(comm);
    // A clock source: one Level on the main level, the polarity list, 358/359.
    changeElsewhere("trigMgr_commSourceType", ENUM_TRIGclock);
    EXPECT_EQ(widgetText(comm, 308, "SetParamID"), "trigMgr_UImainTriggerLevel");
    EXPECT_EQ(widgetText(comm, 308, "SetBuddyParamID"), "");
    EXPECT_EQ(widgetText(comm, 308, "Caption"), "Level");
    EXPECT_FALSE(shownIn(comm, 508));
    EXPECT_TRUE(shownIn(comm, 462));
    EXPECT_EQ(pictureNumber(comm, 460), 358);
    const size_t oneLine = leaderPixels(comm);
    EXPECT_GT(oneLine, 10u) << "the upper leader line";
    EXPECT_GT(twoLines, oneLine + 5) << "the lower line with the thresholds";
    changeElsewhere("trigMgr_commClockPolarity", ENUM_TRIGsyncPositive);
    EXPECT_EQ(pictureNumber(comm, 460), 359);
    EXPECT_TRUE(shownIn(comm, 462));
    // NRZ hides the pulse form list; Manchester shows it with 337.
    changeElsewhere("trigMgr_commCode", ENUM_MASKcodeNRZ);
    EXPECT_FALSE(shownIn(comm, 307));
    EXPECT_EQ(pictureNumber(comm, 460), 348);
    changeElsewhere("trigMgr_commSourceType", ENUM_TRIGdata);
    EXPECT_EQ(pictureNumber(comm, 460), 349);
    changeElsewhere("trigMgr_commCode", ENUM_MASKcodeManch);
    EXPECT_TRUE(shownIn(comm, 307));
    EXPECT_EQ(pictureNumber(comm, 460), 337);
    EXPECT_FALSE(shownIn(comm, 507)) << "the clock level never shows";
}

TEST_F(QuilmetPagesTest, ACodingPickedInTheCommPageClearsBothKnobs)
{
    instrument(ENUM_TRIGcomm);
    Window w;
    HWND comm = pageWith(w.panel, kCommPage);
    ASSERT_NE(comm, nullptr);
    fake().setKnob(1, 0x01234567, -1, 0, -1);
    fake().clearJournal();
    w.host.events.clear();
    putWidgetLong(comm, 463, "EnumIndex", 1);
    std::vector<std::string> knobs;
    for (const std::string& l : fake().journal())
        if (l.rfind("SetRedirectionEx", 0) == 0) knobs.push_back(l);
    EXPECT_EQ(knobs, (std::vector<std::string>{"SetRedirectionEx 0x1 0x0 -1 0x0 -1", "SetRedirectionEx 0x2 0x0 -1 0x0 -1"}));
    EXPECT_EQ(std::count(w.host.events.begin(), w.host.events.end(), "UnassignMPK 0"), 0);
}

TEST_F(QuilmetPagesTest, TheHoldoffModeDecidesTheKnobTheBuddyAndThePicture)
{
    instrument(ENUM_TRIGedge);
    Window w;
    w.host.events.clear();
    w.panel.putItemLong(330, "CurrentTab", 3);
    pumpMessages();
    HWND holdoff = pageWith(w.panel, 511);
    ASSERT_NE(holdoff, nullptr);
    // Opening on "Default": the old page's release, then the lower knob's.
    EXPECT_EQ(w.host.events, (std::vector<std::string>{"UnassignMPK 0", "UnassignMPK 2"}));
    EXPECT_TRUE(widgetFlag(holdoff, 366, "ReadOnly"));
    EXPECT_EQ(widgetText(holdoff, 272, "SetBuddyParamID"), " ");
    EXPECT_EQ(pictureNumber(holdoff, 511), 351);

    w.host.events.clear();
    fake().clearJournal();
    changeElsewhere("trigMgr_holdoffByActual", ENUM_TRIGholdoffByTime);
    // The holdoff display takes the lower knob.
    std::vector<std::string> lower;
    for (const std::string& l : fake().journal())
        if (l.rfind("SetRedirectionEx 0x2 ", 0) == 0) lower.push_back(l);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].rfind("SetRedirectionEx 0x2 0x0 ", 0), std::string::npos) << lower[0];
    EXPECT_FALSE(widgetFlag(holdoff, 366, "ReadOnly"));
    EXPECT_EQ(widgetText(holdoff, 272, "SetBuddyParamID"), "trigMgr_holdoffRequestedTime");
    EXPECT_EQ(pictureNumber(holdoff, 511), 312);
    EXPECT_TRUE(w.host.events.empty());

    // Auto: read-only, the lower knob released, the buddy left as it was.
    changeElsewhere("trigMgr_holdoffByActual", ENUM_TRIGholdoffByAuto);
    EXPECT_TRUE(widgetFlag(holdoff, 366, "ReadOnly"));
    EXPECT_EQ(widgetText(holdoff, 272, "SetBuddyParamID"), "trigMgr_holdoffRequestedTime");
    EXPECT_EQ(pictureNumber(holdoff, 511), 351);
    EXPECT_EQ(w.host.events, std::vector<std::string>{"UnassignMPK 2"});
}
