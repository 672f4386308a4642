// The enumeration drop-down on the fake server: paging through "...More...",
// greyed entries, keys, control errors, box geometry, notifications and events,
// and the defaults of older bags.
#include "widget_host.h"

#include <algorithm>
#include <set>

#include "client_dictionary.h"
#include "controls/dialog.h"
#include "kernel/module.h"
#include "heskavel.h"

namespace {

// Runs the drop-down in a real window against a fake server and judges it by the pixels it paints,
// the values that reach the fake and the events its host receives. SetUp clears the shared fake
// and measures the row height, bind creates the widget with a chosen number of entries, and open
// clicks the box and returns the popup's window. Tests then send mouse and key messages to that
// popup and read the result back with position. The order is host, bind, open, since each needs
// the one before.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("rulmanth"));

// An enumeration parameter of the dictionary: a scalar one, or one with elements.
std::string enumeration(bool elements)
{
    // The type sits in bits 2 to 6 of the id: id 112 shifted right by 2 is 28 and passes. If no
    // row fits, the empty name makes the assertion in SetUp stop the test.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == 28 && (r.elements > 1) == elements) return r.name;
    return "";
}

// n enumerators with distinct labels, and their labels.
std::vector<fakeisdb::Offered> enumerators(size_t n, std::vector<std::string>* labels)
{
    std::vector<fakeisdb::Offered> out;
    std::set<std::string> seen;
    // Ids advance by 4, which leaves the two low bits clear. The search may end with fewer than n
    // entries, which bind checks.
    for (long id = 4; id < 0x4000000 && out.size() < n; id += 4) {
        long probe = id;
        std::string label = static_cast<LPCSTR>(GetEnumLabel(probe));
        // Empty and repeated labels are skipped, because the widget finds its index by text and
        // two equal labels could not be told apart.
        if (label.empty() || !seen.insert(label).second) continue;
        // The short texts are s0, s1 and so on by position. Label and entry are appended together,
        // so one index serves both vectors.
        out.push_back({id, "s" + std::to_string(out.size()), true});
        labels->push_back(label);
    }
    return out;
}

// Packs y into the high word and x into the low word, as mouse messages expect: at(20, 30) is
// 0x001E0014. The mask keeps a negative x out of the y half.
LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)); }

// The top-level panel that owns the widget and records its events in order of arrival. Its height
// matters, since it limits how many rows the popup shows.
class Host : public CWnd {
public:
    explicit Host(int height) { CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 640, height, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    std::vector<std::string> events;
    void OnIndex(LONG i) { events.push_back("ChangeEnumIndex " + std::to_string(i)); }
    void OnText(LPCSTR s) { events.push_back(std::string("ChangeStringValue ") + s); }
    void OnCaption(LPCSTR s) { events.push_back(std::string("CaptionChange ") + s); }
    DECLARE_EVENTSINK_MAP()
};

// The 50 is the control id of the hosted widget, and 1, 2 and 3 are the event numbers it passes to
// FireEvent.
BEGIN_EVENTSINK_MAP(Host, CWnd)
    ON_EVENT(Host, 50, 1, OnIndex, VTS_I4)
    ON_EVENT(Host, 50, 2, OnText, VTS_BSTR)
    ON_EVENT(Host, 50, 3, OnCaption, VTS_BSTR)
END_EVENTSINK_MAP()

class RulmanthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake is a single instance shared by the tests, so values left by an earlier one have
        // to go first.
        fake.reset();
        win32::activex::setAmbientUserMode(TRUE);
        param = enumeration(false);
        ASSERT_FALSE(param.empty());
        unit = measuredUnit();
        // The height of a list row, which is also the height of the box, cut to whole pixels.
        h = static_cast<int>(2.0 * unit);
        // rowColours leaves out three pixel lines of a row, so a smaller height would leave it
        // next to nothing to look at.
        ASSERT_GT(h, 4);
    }
    // The widget bound to the scalar enumeration offering n enumerators, value at position current.
    void bind(Host& host, size_t n, long current, std::vector<bool> unavailable = {})
    {
        offered = enumerators(n, &labels);
        ASSERT_EQ(offered.size(), n);
        for (size_t i = 0; i < unavailable.size(); ++i) offered[i].valid = !unavailable[i];
        fake.setOffered(param, -1, offered);
        // A negative position stores an id that none of the entries can have, as enumerators stops
        // below 0x4000000.
        fake.setLong(param, -1, current >= 0 ? offered[static_cast<size_t>(current)].id : 0x7FFFFFFC);
        widget = std::make_unique<HostedWidget>("RULMANTH.RulmanthCtrl.1", host, CRect(10, 10, 210, 70));
        ASSERT_TRUE(widget->created());
        // SetParamID comes last, so the index, the connection and the caption style are in place
        // when it starts the binding.
        widget->puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"CaptionStyle", 2L}, {"SetParamID", param.c_str()}});
        // The count comes from the widget, so this proves that the binding has read the list.
        ASSERT_EQ(widget->number("EnumStringCount"), static_cast<long>(n));
        // the pointer away from the widget, as after a click elsewhere
        SetCursorPos(600, 5);
    }
    // Repeats the widget's geometry for a width of 200 and BoxWidth 0. With a unit of 10, x0 is
    // (200 - 104) / 2 = 48, the left edge 48 + 12 = 60, the right edge 140 and the top 25.
    CRect box()
    {
        const double k = 8.0;
        const int x0 = static_cast<int>((200 - unit * (2.4 + k)) / 2);
        const int left = x0 + static_cast<int>(1.2 * unit);
        const int top = static_cast<int>(2.5 * unit);
        return CRect(left, top, left + static_cast<int>(k * unit), top + h);
    }
    // Call it with no list showing, because a click on the box while the list is visible hides it
    // instead.
    HWND open(Host& host)
    {
        const CRect b = box();
        SendMessageA(widget->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(b.left + 3, b.top + 3));
        SendMessageA(widget->hwnd(), WM_LBUTTONUP, 0, at(b.left + 3, b.top + 3));
        pumpMessages();
        std::vector<HWND> lists = ownedPopups(host.m_hWnd);
        EXPECT_EQ(lists.size(), 1u);
        return lists.empty() ? nullptr : lists.front();
    }
    void click(HWND list, int row)
    {
        // Aims at the middle of the row: with h at 20, row 2 is hit at y 50. Both messages are
        // needed, since the release commits the pick.
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(20, row * h + h / 2));
        SendMessageA(list, WM_LBUTTONUP, 0, at(20, row * h + h / 2));
        pumpMessages();
    }
    // The message is a parameter because the tests send the arrows as WM_KEYUP, but Enter, Escape
    // and space as WM_CHAR.
    void key(HWND list, UINT message, WPARAM k)
    {
        SendMessageA(list, message, k, 0);
        pumpMessages();
    }
    // The colours of a row of the painted list (its text and fill).
    std::set<COLORREF> rowColours(HWND list, int row)
    {
        // Carries out a pending paint first, or the pixels read below could show the state before
        // the last key or click.
        UpdateWindow(list);
        HDC dc = GetDC(list);
        std::set<COLORREF> out;
        RECT r;
        GetClientRect(list, &r);
        // Stays off the row's edges, so that borders and neighbouring rows do not add their
        // colours.
        for (int y = row * h + 1; y < (row + 1) * h - 2; ++y)
            for (int x = 2; x < r.right - 3; ++x) out.insert(GetPixel(dc, x, y));
        ReleaseDC(list, dc);
        return out;
    }
    // Reads the fake's value and not the widget's property, so it shows what was really written.
    // It returns -1 when the value is none of the offered entries.
    long position() const
    {
        const long v = fake.longValue(param, -1);
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i].id == v) return static_cast<long>(i);
        return -1;
    }
    size_t writes() { return fake.count("SetISDBParamListIndex") + fake.count("SetListIndex"); }

    fakeisdb::Table& fake = fakeisdb::Table::instance();
    std::string param;
    int unit = 0, h = 0;
    std::vector<fakeisdb::Offered> offered;
    std::vector<std::string> labels;
    std::unique_ptr<HostedWidget> widget;
};

}  // namespace

TEST_F(RulmanthTest, TwentyEntriesPageThroughMoreAndEveryEntryCanBePicked)
{
    Host host(10 * h + h / 2);   // eight rows: (10.5 h - 2 h) / h
    bind(host, 20, 3);
    // Each case pages n times, then picks a row, which commits the entry shown there.
    struct Case {
        // Page 1 shows entries 0 to 6 with "...More..." in row 7, and page 2 shows 7 to 13 in the
        // same way. The last page is kept full: "...More..." moves to row 0 and rows 1 to 7 hold
        // 13 to 19, so 13 appears twice. A third step leads back to page 1. Counting starts at
        // page 1 on every opening, wherever the current entry lies.
        int pages, row;
        long entry;   // -1: the row holds "...More..."
    } cases[] = {{0, 0, 0}, {0, 6, 6}, {0, 7, -1}, {1, 0, 7}, {1, 6, 13}, {1, 7, -1},
                 {2, 0, -1}, {2, 1, 13}, {2, 7, 19}, {3, 2, 2}, {3, 7, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pages " + std::to_string(c.pages) + " row " + std::to_string(c.row));
        HWND list = open(host);
        ASSERT_NE(list, nullptr);
        RECT r;
        GetClientRect(list, &r);
        EXPECT_EQ(r.bottom, 8 * h);
        // The third step starts on the last page, where "...More..." is in row 0 instead of row 7.
        for (int i = 0; i < c.pages; ++i) click(list, i == 2 ? 0 : 7);
        ASSERT_TRUE(IsWindow(list));
        // This colour occurs in the "...More..." row and not in an ordinary entry, so it tells
        // them apart without reading text.
        const bool more = rowColours(list, c.row).count(RGB(255, 0, 8)) > 0;
        EXPECT_EQ(more, c.entry < 0);
        const long before = position();
        if (c.entry < 0) {
            // the page step keeps the selection and the list open
            click(list, c.row);
            EXPECT_TRUE(IsWindow(list) && IsWindowVisible(list));
            EXPECT_EQ(position(), before);
            // Closes the list, so that the next case opens a fresh one on page 1.
            SendMessageA(list, WM_CHAR, VK_ESCAPE, 0);
            pumpMessages();
            continue;
        }
        click(list, c.row);
        EXPECT_EQ(position(), c.entry);
        EXPECT_EQ(widget->text("StringValue"), labels[static_cast<size_t>(c.entry)]);
        EXPECT_TRUE(ownedPopups(host.m_hWnd).empty()) << "the list goes when it loses the focus";
    }
}

TEST_F(RulmanthTest, AHighlightOnAPageStepReturnsToTheSelection)
{
    Host host(10 * h + h / 2);
    bind(host, 20, 2);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    const COLORREF lit = GetCvxEditFocusColor();
    EXPECT_TRUE(rowColours(list, 2).count(lit));
    // Down to row 6, then onto "...More..." and once more: the page step. Each
    // key first makes the highlighted entry the selection, so 6 is selected.
    for (int i = 0; i < 5; ++i) key(list, WM_KEYUP, VK_DOWN);
    EXPECT_TRUE(rowColours(list, 7).count(lit)) << "the highlight on ...More...";
    key(list, WM_KEYUP, VK_DOWN);
    for (int row = 0; row < 8; ++row) EXPECT_FALSE(rowColours(list, row).count(lit)) << row;   // 6 is not on page 2
    // Enter commits the selected entry 6 although page 2 does not show it and no row is lit.
    key(list, WM_CHAR, VK_RETURN);
    EXPECT_EQ(position(), 6);

    // A click on "...More..." keeps the selection: the highlight returns to it.
    list = open(host);
    ASSERT_NE(list, nullptr);
    click(list, 7);
    click(list, 7);
    click(list, 0);   // back on page 1, the current entry lit again
    EXPECT_TRUE(rowColours(list, 6).count(lit));
}

TEST_F(RulmanthTest, ATopLevelWindowUnderThreeRowsStillShowsTwoRows)
{
    // The row formula of the first test gives (2.5 h - 2 h) / h, less than one row, yet the list
    // has two.
    Host host(2 * h + h / 2);
    bind(host, 4, 0);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    RECT r;
    GetClientRect(list, &r);
    EXPECT_EQ(r.bottom, 2 * h);
    // entry, More; then More first on the last page: every entry is reached
    std::vector<long> reached;
    // With two rows the pages hold 0 and More, 1 and More, 2 and More, then More and 3. Entry 3
    // therefore needs three steps and a click in row 1. Each pick closes the list, so later rounds
    // open it again.
    for (int pages = 0; pages < 4; ++pages) {
        HWND l = pages ? open(host) : list;
        for (int i = 0; i < pages; ++i) click(l, 1);   // "...More..." stays in the bottom row until the last page
        const int row = pages == 3 ? 1 : 0;
        click(l, row);
        reached.push_back(position());
    }
    EXPECT_EQ(reached, (std::vector<long>{0, 1, 2, 3}));
}

TEST_F(RulmanthTest, UnavailableEntriesAreGreyAndCannotBePicked)
{
    Host host(400);
    bind(host, 5, 1, {false, false, true, false, false});
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(rowColours(list, 2).count(RGB(192, 192, 192)));
    EXPECT_FALSE(rowColours(list, 3).count(RGB(192, 192, 192)));
    // Drops what bind and the opening left in the journal, so that the count below covers the
    // click alone.
    fake.clearJournal();
    click(list, 2);
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(fake.journal().size(), 0u) << "nothing was written";

    list = open(host);
    ASSERT_NE(list, nullptr);
    const COLORREF lit = GetCvxEditFocusColor();
    key(list, WM_KEYUP, VK_DOWN);   // 1 -> 3, over the grey 2
    EXPECT_TRUE(rowColours(list, 3).count(lit));
    key(list, WM_KEYUP, VK_UP);     // back to 1
    EXPECT_TRUE(rowColours(list, 1).count(lit));
    key(list, WM_CHAR, ' ');        // space skips 2 as well
    EXPECT_TRUE(rowColours(list, 3).count(lit));
    // The first key goes from 3 to 4, and the second finds no further entry and stays there.
    key(list, WM_KEYUP, VK_DOWN);
    key(list, WM_KEYUP, VK_DOWN);   // at the last: no wrap
    EXPECT_TRUE(rowColours(list, 4).count(lit));
    key(list, WM_CHAR, ' ');        // space wraps to the first available
    EXPECT_TRUE(rowColours(list, 0).count(lit));
    key(list, WM_KEYUP, VK_UP);     // at the first: no wrap
    EXPECT_TRUE(rowColours(list, 0).count(lit));

    // A release outside every row commits nothing.
    fake.clearJournal();
    // Pressed on row 0, dragged below the fifth and last row and released there. The keys above
    // moved the highlight without writing, so the value is still entry 1.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(20, h / 2));
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, at(20, 5 * h + 10));
    SendMessageA(list, WM_LBUTTONUP, 0, at(20, 5 * h + 10));
    pumpMessages();
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(fake.journal().size(), 0u);
}

TEST_F(RulmanthTest, AClickInTheWidgetWhileTheListShowsOnlyHidesIt)
{
    Host host(400);
    bind(host, 3, 0);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    RECT w;
    GetWindowRect(widget->hwnd(), &w);
    SetCursorPos(w.left + 5, w.top + 5);   // the click's pointer is over the widget
    const CRect b = box();
    SendMessageA(widget->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(b.left + 3, b.top + 3));
    SendMessageA(widget->hwnd(), WM_LBUTTONUP, 0, at(b.left + 3, b.top + 3));
    pumpMessages();
    // The window is hidden but not destroyed, which lets the next OpenList show the same one
    // again.
    ASSERT_TRUE(IsWindow(list));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(position(), 0);
}

TEST_F(RulmanthTest, EnterWithNothingHighlightedKeepsTheListAndWritesNothing)
{
    Host host(400);
    bind(host, 3, -1);   // the value is none of the offered
    // The index is found by matching the value's text, and no label matches here.
    EXPECT_EQ(widget->number("EnumIndex"), -1);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    fake.clearJournal();
    key(list, WM_CHAR, VK_RETURN);   // the control error stays inside the list's window procedure
    EXPECT_TRUE(IsWindow(list) && IsWindowVisible(list));
    EXPECT_EQ(fake.count("SetISDBParam"), 0u);
}

TEST_F(RulmanthTest, PropertiesRaiseTheControlErrorsAndMatchTextsWithoutCase)
{
    Host host(400);
    bind(host, 3, 0);
    // Three entries make 0 to 2 valid, so -1 and 3 lie just outside either end. The two read-only
    // properties refuse a put even with valid arguments.
    struct Case {
        const char* name;
        WORD flags;
        std::vector<VARIANT> args;
        const char* error;
    } cases[] = {
        {"EnumIndex", DISPATCH_PROPERTYPUT, {longArg(-1)}, "0x800A017C Value out of range"},
        {"EnumIndex", DISPATCH_PROPERTYPUT, {longArg(3)}, "0x800A017C Value out of range"},
        {"EnumStringList", DISPATCH_PROPERTYGET, {longArg(3)}, "0x800A017D Index out of range."},
        {"EnumStringList", DISPATCH_PROPERTYGET, {longArg(-1)}, "0x800A017D Index out of range."},
        {"EnumStringCount", DISPATCH_PROPERTYPUT, {longArg(1)}, "0x800A0183 This property may not be set"},
        {"EnumStringList", DISPATCH_PROPERTYPUT, {longArg(0), textArg("x")}, "0x800A0183 This property may not be set"},
    };
    for (Case& c : cases) EXPECT_EQ(widget->error(c.name, c.flags, c.args), c.error) << c.name;
    EXPECT_EQ(widget->text("EnumStringList", {longArg(2)}), labels[2]);

    std::string shouted = labels[2];
    // The cast matters: toupper is undefined for a negative char, which labels with characters
    // above 127 can contain.
    for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    widget->put("StringValue", shouted.c_str());
    // The put changes the parameter; the widget's own text, from which EnumIndex is derived,
    // changes when the notification is delivered.
    pumpMessages();
    EXPECT_EQ(position(), 2);
    EXPECT_EQ(widget->number("EnumIndex"), 2);
    fake.clearJournal();
    widget->put("StringValue", "no such entry");
    EXPECT_EQ(fake.count("SetISDBParam"), 0u);
    EXPECT_EQ(position(), 2);
    widget->put("EnumIndex", 1L);
    pumpMessages();
    EXPECT_EQ(position(), 1);
}

TEST_F(RulmanthTest, TheBoxFollowsBoxWidthShowCaptionAndTheShortTexts)
{
    Host host(400);
    bind(host, 3, 1);
    // An empty caption keeps its text out of the column scan, so the first differing pixel there
    // belongs to the box.
    widget->put("Caption", "");
    const COLORREF back = GetCvxBackgroundColor();
    // The box's extent along the row just inside its top, and its top along a column.
    auto measure = [&](int* top) {
        auto p = widget->draw(200, 60);
        // The argument goes both ways: it brings the expected top, whose next line is scanned for
        // the width, and returns the top found in column 100, or -1 if there is none.
        const int y = *top + 1;
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            if (p->at(x, y) != back) {
                if (first < 0) first = x;
                last = x;
            }
        int t = -1;
        for (int yy = 0; yy < 60 && t < 0; ++yy)
            if (p->at(100, yy) != back) t = yy;
        *top = t;
        return last - first + 1;
    };
    // The part of a box k units wide, centred with its arrow room, that lies in the 200 pixels.
    auto visible = [&](double k) {
        // With a unit of 10, 5 units run from 75 to 125 and give 50 pixels; 20 units run from 0 to
        // 200 and fill the widget. The clipping counts once rounding or the unit pushes an edge
        // outside.
        const int left = static_cast<int>((200 - unit * (2.4 + k)) / 2) + static_cast<int>(1.2 * unit);
        const int right = left + static_cast<int>(k * unit);
        return std::min(right, 200) - std::max(left, 0);
    };
    // BoxWidth 7 is expected to act like 2, both giving 200 / 10 = 20 units. Hiding the caption
    // moves the top from 2.5 to 0.5 units.
    struct Case {
        long boxWidth;
        bool caption;
        int width, top;
    } cases[] = {{0, true, visible(8.0), static_cast<int>(2.5 * unit)},
                 {1, true, visible(5.0), static_cast<int>(2.5 * unit)},
                 {2, true, visible(20.0), static_cast<int>(2.5 * unit)},
                 {7, true, visible(20.0), static_cast<int>(2.5 * unit)},
                 {0, false, visible(8.0), static_cast<int>(0.5 * unit)}};
    for (const Case& c : cases) {
        SCOPED_TRACE("BoxWidth " + std::to_string(c.boxWidth));
        widget->put("BoxWidth", c.boxWidth);
        EXPECT_EQ(widget->invoke("ShowCaption", DISPATCH_PROPERTYPUT,
                                 {[&] { VARIANT v; VariantInit(&v); v.vt = VT_BOOL; v.boolVal = c.caption ? VARIANT_TRUE : VARIANT_FALSE; return v; }()},
                                 nullptr, nullptr), S_OK);
        int top = c.top;
        EXPECT_EQ(measure(&top), c.width);
        EXPECT_EQ(top, c.top);
    }
    // The new style alone leaves the stored texts as they are; putting the host name connects
    // again and reads them in short form.
    widget->put("ListEntryStyle", 0L);
    widget->put("HostName", "");   // the texts are read again at the next connect
    EXPECT_EQ(widget->text("EnumStringList", {longArg(0)}), "s0");
    EXPECT_EQ(widget->text("StringValue"), "s1");
}

TEST_F(RulmanthTest, NotificationsFireInOrderAndOnlyForTheBoundElement)
{
    Host host(400);
    bind(host, 4, 0);
    // Storing the value tells the widget nothing; the notify call on the next line does.
    fake.setLong(param, -1, offered[3].id);
    fake.notify(param, -1);
    pumpMessages();
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeEnumIndex 3", "ChangeStringValue " + labels[3]}));

    // Another element: no event, but the open list takes the widget's current entry again.
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    const COLORREF lit = GetCvxEditFocusColor();
    key(list, WM_KEYUP, VK_UP);
    EXPECT_TRUE(rowColours(list, 2).count(lit));
    host.events.clear();
    // The widget is bound to element -1, so element 5 does not count for events. The list is
    // refreshed all the same, and the highlight goes from 2 back to the current entry 3.
    fake.notify(param, 5);
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(rowColours(list, 3).count(lit));

    // Style 1 takes the label from the parameter and fires; 2 and 3 leave the setter before the
    // event, so one event remains.
    widget->put("CaptionStyle", 1L);
    widget->put("CaptionStyle", 2L);
    widget->put("CaptionStyle", 3L);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], "CaptionChange " + widget->text("Caption"));
    EXPECT_FALSE(widget->text("Caption").empty());
}

TEST_F(RulmanthTest, WithoutTheEmbeddedConnectionTheOldBindingStays)
{
    Host host(400);
    bind(host, 3, 0);
    // With the link down the wait fails, so the new id is not bound and the parameter from bind
    // stays in use.
    fake.setState(fakeisdb::State::LinkDown);
    widget->put("SetParamID", enumeration(true).c_str());   // waits 5 s for the link
    fake.setState(fakeisdb::State::Up);
    // A change of the first parameter must still raise the event, which shows that its
    // notifications remain connected.
    fake.setLong(param, -1, offered[2].id);
    fake.notify(param, -1);
    pumpMessages();
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front(), "ChangeEnumIndex 2");
}

TEST_F(RulmanthTest, OlderBagsKeepTheDefaultsOfLaterProperties)
{
    Host host(400);
    // The controls come from a dialog template in the test's own resources: 401 holds a stored 1.0
    // property bag and 402 a 1.3 one.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    auto get = [&](int id, const char* name) {
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, id));
        CString v;
        // Asks for text whatever the property's type, so a BOOL arrives as "-1" for TRUE and "0"
        // for FALSE.
        s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    // 1.0: BoxWidth, ShowCaption, Name and ListEntryStyle at their defaults
    EXPECT_EQ(get(401, "BoxWidth"), "0");
    EXPECT_EQ(get(401, "ShowCaption"), "-1");
    EXPECT_EQ(get(401, "Name"), "QA EnumeDropDown");
    EXPECT_EQ(get(401, "ListEntryStyle"), "1");
    // 1.3: all read
    EXPECT_EQ(get(402, "BoxWidth"), "2");
    EXPECT_EQ(get(402, "ShowCaption"), "0");
    EXPECT_EQ(get(402, "Name"), "Panel:Drop");
    EXPECT_EQ(get(402, "ListEntryStyle"), "0");
    DestroyWindow(panel);
}
