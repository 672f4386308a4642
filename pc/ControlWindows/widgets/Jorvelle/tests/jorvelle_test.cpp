// The string drop-down on the fake server: entries from a string array limited
// by a size parameter, the chosen position in an index parameter, the list's
// placement and keys, the focus after a pick, colours, design lists and bags.
#include "widget_host.h"

#include <algorithm>
#include <set>

#include "client_dictionary.h"
#include "controls/dialog.h"
#include "kernel/module.h"

namespace {

// The environment is registered while the namespace is initialised, so it is in place before any
// test runs. The test framework takes ownership of the object, so nothing here deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("jorvelle"));

// The type sits in bits 2 to 6 of the id. Below, 26 selects the string arrays and 21 the longs: an
// id whose low seven bits are 104 gives 104 >> 2 = 26.
long typeOf(const brv::ClientParamRow& r) { return (r.id >> 2) & 0x1F; }

// The string array with the fewest elements of at least min (largest: the one with the most).
const brv::ClientParamRow* stringArray(int min, bool largest = false)
{
    const brv::ClientParamRow* best = nullptr;
    for (const brv::ClientParamRow& r : brv::kClientParamTable) {
        if (r.id <= 0 || typeOf(r) != 26 || r.elements < min) continue;
        // Both comparisons are strict, so of several rows with the same count the first in the
        // table wins. With no match the result stays null, which callers have to check.
        if (!best || (largest ? r.elements > best->elements : r.elements < best->elements)) best = &r;
    }
    return best;
}

// Two scalar longs of the dictionary.
std::vector<std::string> longs()
{
    std::vector<std::string> out;
    // Only the first two matches are kept. A dictionary with fewer yields a shorter list, which
    // SetUp rejects.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && typeOf(r) == 21 && r.elements == 0 && out.size() < 2) out.push_back(r.name);
    return out;
}

// Packs a point as mouse messages carry it, y in the high word and x in the low: at(20, 30) is 30
// * 65536 + 20 = 1966100. The mask keeps a negative x from overwriting y.
LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)); }

class Host : public CWnd {
public:
    // The height is the caller's choice because it decides where the list opens: 900 leaves room
    // below the box, 200 does not.
    explicit Host(int height) { CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 640, height, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
};

class JorvelleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is one instance shared by all tests, so values left by the previous test have
        // to go first.
        fake.reset();
        win32::activex::setAmbientUserMode(TRUE);
        unit = measuredUnit();
        // One row's height, two units cut to whole pixels. The box and each list row share it, so
        // the row arithmetic below depends on it.
        h = static_cast<int>(2.0 * unit);
        auto l = longs();
        // A fatal failure in SetUp keeps the test body from running, so the two names can be
        // indexed afterwards.
        ASSERT_EQ(l.size(), 2u);
        size = l[0];
        index = l[1];
        // Parks the pointer to the right of the widget, which ends at x = 210, so it does not rest
        // on the box or its list.
        SetCursorPos(600, 5);
    }
    // Bound to a string array of its texts "text i", the size and the index parameters.
    void bind(Host& host, const brv::ClientParamRow* array, long sizeValue, long indexValue, int top = 10)
    {
        ASSERT_NE(array, nullptr);
        arrayName = array->name;
        elements = array->elements;
        for (int i = 0; i < elements; ++i) fake.setText(arrayName, i, "text " + std::to_string(i));
        // Both values are in the table before the widget exists. The element -1 used here has to
        // agree with SizeParamIndex and IndexParamIndex below.
        fake.setLong(size, -1, sizeValue);
        fake.setLong(index, -1, indexValue);
        widget = std::make_unique<HostedWidget>("JORVELLE.JorvelleCtrl.1", host, CRect(10, top, 210, top + 60));
        ASSERT_TRUE(widget->created());
        widget->puts({{"SizeParamIndex", -1L}, {"HostConnection", 0L}, {"SizeParamID", size.c_str()},
                      {"IndexParamID", index.c_str()}, {"IndexParamIndex", -1L}, {"CaptionStyle", 2L},
                      {"Caption", "Strings"}, {"StringArrayParamID", arrayName.c_str()}});
        fake.notify(index, -1);   // the entries are built at every change
        pumpMessages();
    }
    // Computes where the box should lie in the client area of a widget 200 wide; k is the box's
    // width in units. With a unit of 8, x0 is (200 - 83.2) / 2 = 58 after truncation, left is 58 +
    // 9 = 67 and top is 20, giving (67, 20, 131, 36). Each term is truncated by itself, so merging
    // them could shift the result by a pixel.
    CRect box(double k = 8.0)
    {
        const int x0 = static_cast<int>((200 - unit * (2.4 + k)) / 2);
        const int left = x0 + static_cast<int>(1.2 * unit);
        const int top = static_cast<int>(2.5 * unit);
        return CRect(left, top, left + static_cast<int>(k * unit), top + h);
    }
    // Clicks three pixels inside the box's corner and then looks among the popups owned by the
    // panel, since the list is not a child of the widget. Null means that no list opened.
    HWND open(Host& host)
    {
        const CRect b = box();
        SendMessageA(widget->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(b.left + 3, b.top + 3));
        SendMessageA(widget->hwnd(), WM_LBUTTONUP, 0, at(b.left + 3, b.top + 3));
        pumpMessages();
        std::vector<HWND> lists = ownedPopups(host.m_hWnd);
        return lists.empty() ? nullptr : lists.front();
    }
    int listHeight(HWND list)
    {
        RECT r;
        GetClientRect(list, &r);
        return r.bottom;
    }
    // Aims at the middle of a row: with h = 16, row 2 is hit at y = 40. The move precedes the
    // press so that the list has seen the pointer on that row.
    void click(HWND list, int row)
    {
        SendMessageA(list, WM_MOUSEMOVE, 0, at(20, row * h + h / 2));
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at(20, row * h + h / 2));
        SendMessageA(list, WM_LBUTTONUP, 0, at(20, row * h + h / 2));
        pumpMessages();
    }
    std::set<COLORREF> rowColours(HWND list, int row)
    {
        // Flushes a pending paint, so the pixels read are those of the current selection and not
        // of the one before.
        UpdateWindow(list);
        HDC dc = GetDC(list);
        std::set<COLORREF> out;
        RECT r;
        GetClientRect(list, &r);
        // Leaves out the first line and the last two lines of the row, and the columns at the
        // sides, so that edges and neighbouring rows add no colours. With h = 16, row 1 is read
        // from y = 17 to 29.
        for (int y = row * h + 1; y < (row + 1) * h - 2; ++y)
            for (int x = 2; x < r.right - 3; ++x) out.insert(GetPixel(dc, x, y));
        ReleaseDC(list, dc);
        return out;
    }

    fakeisdb::Table& fake = fakeisdb::Table::instance();
    int unit = 0, h = 0, elements = 0;
    std::string size, index, arrayName;
    std::unique_ptr<HostedWidget> widget;
};

}  // namespace

TEST_F(JorvelleTest, TheSizeParameterLimitsTheEntriesOffered)
{
    // At least eight elements keep the cases apart: 5 is then a real limit, and n - 1 is still
    // above it.
    const brv::ClientParamRow* array = stringArray(8);
    ASSERT_NE(array, nullptr);
    const int n = array->elements;
    struct Case {
        // A size above the array is cut to its n elements and -1 means no limit. A size of 0 still
        // opens a list, of height 0.
        long size;
        int entries;
    } cases[] = {{5, 5}, {0, 0}, {n + 1, n}, {-1, n}, {n - 1, n - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        Host host(900);
        bind(host, array, c.size, 0);
        HWND list = open(host);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(listHeight(list), c.entries * h);
        if (c.entries > 0) {
            click(list, c.entries - 1);   // the last entry offered is picked like the others
            EXPECT_EQ(fake.longValue(index, -1), c.entries - 1);
        }
        // The widget belongs to the fixture and would outlive this iteration's host, so it is
        // released while the host still exists.
        widget.reset();
    }
}

TEST_F(JorvelleTest, AnIndexOutsideTheEntriesKeepsTheShownText)
{
    Host host(900);
    // Five entries are offered from at least eight elements. Index 7 below therefore names an
    // existing element but lies outside the entries.
    bind(host, stringArray(8), 5, 2);
    EXPECT_EQ(widget->number("CurrentValue"), 2);
    auto before = widget->draw(200, 60);
    fake.setLong(index, -1, 7);
    fake.notify(index, -1);
    pumpMessages();
    // The two properties differ here: CurrentValue reports -1 for a position outside the entries,
    // CurrentIndexValue the parameter's raw value.
    EXPECT_EQ(widget->number("CurrentValue"), -1);
    EXPECT_EQ(widget->number("CurrentIndexValue"), 7);
    auto after = widget->draw(200, 60);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) differing += before->at(x, y) != after->at(x, y);
    EXPECT_EQ(differing, 0) << "the box still shows text 2";

    // Empties the journal so that the count below covers only what the next assignment writes. The
    // entries are 0 to 4, so 5 is the first value refused.
    fake.clearJournal();
    widget->put("CurrentValue", 5L);   // of 5 entries: ignored without an error
    pumpMessages();
    EXPECT_EQ(fake.count("SetISDBParam"), 0u);
    EXPECT_EQ(fake.longValue(index, -1), 7);
    widget->put("CurrentIndexValue", 9L);   // written as it is
    pumpMessages();
    EXPECT_EQ(fake.longValue(index, -1), 9);
    widget->put("CurrentValue", 3L);
    pumpMessages();
    EXPECT_EQ(fake.longValue(index, -1), 3);
}

TEST_F(JorvelleTest, NearThePanelsBottomTheListOpensAboveTheBoxAndItsKeysWrap)
{
    Host host(200);
    // The widget spans y = 130 to 190 of a panel 200 high. With a unit of 8 the box ends at 166,
    // and four rows of 16 would reach 230, past the panel's bottom.
    bind(host, stringArray(8), 4, 0, 130);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    RECT l, w;
    GetWindowRect(list, &l);
    GetWindowRect(widget->hwnd(), &w);
    EXPECT_EQ(l.bottom, w.top + box().top) << "directly above the box";
    EXPECT_EQ(l.left, w.left + box().left);

    // The lit ground marks the selected row, whose text is white; other rows have black text.
    // Looking for colours in a whole row avoids depending on the shape of the letters.
    const COLORREF lit = RGB(125, 162, 197);
    EXPECT_TRUE(rowColours(list, 0).count(lit));
    EXPECT_TRUE(rowColours(list, 0).count(RGB(255, 255, 255)));
    EXPECT_TRUE(rowColours(list, 1).count(RGB(0, 0, 0)));
    EXPECT_FALSE(rowColours(list, 1).count(lit));
    SendMessageA(list, WM_KEYUP, VK_UP, 0);   // from the first to the last
    EXPECT_TRUE(rowColours(list, 3).count(lit));
    SendMessageA(list, WM_KEYUP, VK_DOWN, 0);   // from the last to the first
    EXPECT_TRUE(rowColours(list, 0).count(lit));
    // The selection has gone 0, 3, 0 and now moves to 1, the row that Return then picks.
    SendMessageA(list, WM_KEYUP, VK_DOWN, 0);
    // Return is sent as a character, while the arrows act on key release.
    SendMessageA(list, WM_CHAR, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(fake.longValue(index, -1), 1);
    EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(JorvelleTest, AfterAPickTheNextNotificationBringsTheFocusBackOnce)
{
    Host host(900);
    bind(host, stringArray(8), 5, 0);
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_CHILD | WS_VISIBLE, 300, 10, 50, 20, host.m_hWnd, nullptr));
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    click(list, 2);
    EXPECT_EQ(fake.longValue(index, -1), 2);
    EXPECT_EQ(GetFocus(), widget->hwnd());

    // The pick has left one return of the focus outstanding. The first notification uses it up, so
    // the same loss repeated below is not undone.
    other.SetFocus();   // a click into another control
    fake.notify(index, -1);
    pumpMessages();
    EXPECT_EQ(GetFocus(), widget->hwnd()) << "the pending write brings it back";
    other.SetFocus();
    fake.notify(index, -1);
    pumpMessages();
    EXPECT_EQ(GetFocus(), other.m_hWnd) << "a second loss leaves it away";
    other.DestroyWindow();
}

TEST_F(JorvelleTest, AnEntryOfTheLargestStringArrayIsPickedLikeTheOthers)
{
    const brv::ClientParamRow* largest = stringArray(2, true);
    ASSERT_NE(largest, nullptr);
    Host host(900);
    // With a size of -1 the whole array is offered. The expected height is not cut to the panel,
    // and the click is sent straight to the list, so the last row can be picked even if it lies
    // off the screen.
    bind(host, largest, -1, 0);
    HWND list = open(host);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(listHeight(list), largest->elements * h);
    click(list, largest->elements - 1);
    EXPECT_EQ(fake.longValue(index, -1), largest->elements - 1);
}

TEST_F(JorvelleTest, TheBoxIsPaintedInItsFixedColours)
{
    Host host(900);
    bind(host, stringArray(8), 5, 1);
    auto p = widget->draw(200, 60);
    const CRect b = box();
    // The light top left corner, the dark bottom right corner and the fill between them are
    // checked separately.
    EXPECT_EQ(p->at(b.left, b.top), RGB(125, 162, 197));
    EXPECT_EQ(p->at(b.right - 1, b.bottom - 1), RGB(17, 34, 51));
    EXPECT_EQ(p->at(b.left + 2, b.top + 2), RGB(54, 108, 161));
    // Where the letters fall depends on the font, so it is enough that the text colour occurs
    // above the box and in the left half of its inside.
    std::set<COLORREF> caption, value;
    for (int y = 0; y < b.top; ++y)
        for (int x = 0; x < 200; ++x) caption.insert(p->at(x, y));
    for (int y = b.top + 1; y < b.bottom - 1; ++y)
        for (int x = b.left + 1; x < b.left + b.Width() / 2; ++x) value.insert(p->at(x, y));
    EXPECT_TRUE(caption.count(RGB(228, 228, 228)));
    EXPECT_TRUE(value.count(RGB(228, 228, 228)));
}

TEST_F(JorvelleTest, DesignListsOfferStringArraysWithTheirCounts)
{
    // Design mode is set before the widget is created and put back at the end, because the setting
    // is global.
    win32::activex::setAmbientUserMode(FALSE);
    Host host(900);
    widget = std::make_unique<HostedWidget>("JORVELLE.JorvelleCtrl.1", host, CRect(10, 10, 210, 70));
    ASSERT_TRUE(widget->created());
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(widget->site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)),
              S_OK);
    CALPOLESTR s{};
    CADWORD c{};
    ASSERT_EQ(b->GetPredefinedStrings(widget->site()->GetDispID("StringArrayParamID"), &s, &c), S_OK);
    std::vector<std::string> offered;
    std::vector<DWORD> cookies;
    for (ULONG i = 0; i < s.cElems; ++i) {
        offered.push_back(win32::narrow(s.pElems[i]));
        cookies.push_back(c.pElems[i]);
        // The caller owns the strings as well as the two arrays, so each string is freed before
        // the array that holds it.
        CoTaskMemFree(s.pElems[i]);
    }
    CoTaskMemFree(s.pElems);
    CoTaskMemFree(c.pElems);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "(null)");
    std::set<std::string> expected;
    const brv::ClientParamRow* some = nullptr;
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && typeOf(r) == 26 && r.elements > 1) {
            // An array of one element is not expected in the list. The label carries the count, so
            // a row called X with 8 elements is offered as X[8].
            expected.insert(std::string(r.name) + "[" + std::to_string(r.elements) + "]");
            some = &r;
        }
    // Skips the leading (null) and compares as sets, so the order of the offers does not matter.
    EXPECT_EQ(std::set<std::string>(offered.begin() + 1, offered.end()), expected);
    ASSERT_NE(some, nullptr);
    const std::string label = std::string(some->name) + "[" + std::to_string(some->elements) + "]";
    const auto it = std::find(offered.begin(), offered.end(), label);
    ASSERT_NE(it, offered.end());
    VARIANT v;
    VariantInit(&v);
    // The cookie stands at the same position as its label. Asking for its value has to give the
    // name without the bracketed count.
    ASSERT_EQ(b->GetPredefinedValue(widget->site()->GetDispID("StringArrayParamID"),
                                    cookies[static_cast<size_t>(it - offered.begin())], &v), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), some->name) << "the plain name";
    VariantClear(&v);
    b->Release();
    win32::activex::setAmbientUserMode(TRUE);
}

TEST_F(JorvelleTest, BagsBelowTheSecondVersionLeaveTheDefaultName)
{
    Host host(400);
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    // Reads a property of a control in the dialog as a string, whatever its own type. That is why
    // BoxWidth is compared with the text 1.
    auto get = [&](int id, const char* name) {
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, id));
        CString v;
        s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    // Control 401 ends up with the default name and control 402 keeps the name stored for it.
    EXPECT_EQ(get(401, "Name"), "Jorvelle");
    EXPECT_EQ(get(402, "Name"), "Panel:Strings");
    EXPECT_EQ(get(402, "BoxWidth"), "1");
    DestroyWindow(panel);
}
