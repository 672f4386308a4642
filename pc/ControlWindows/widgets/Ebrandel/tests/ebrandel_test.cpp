// The simple drop-down: entries added by the host, the selection through
// CurrentIndexValue and SelChange, the list's mouse and keys, its size, and
// the defaults of older bags.
#include "widget_host.h"

#include <set>

#include "controls/dialog.h"
#include "kernel/module.h"

namespace {

// Drives the control through a real host window, with automation calls for its properties and
// window messages for mouse and keys. SetUp builds a 200 by 60 control in a popup host whose event
// sink records the SelChange events in changes. Expected geometry is computed here from the
// measured unit, and results are read back as pixels, window sizes and recorded events. The box
// helpers assume the default look, with the caption shown and the box at full width. Tests that
// put an index first clear changes when only later events matter.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ebrandel"));

// Packs client coordinates as mouse messages carry them, y in the high word and x in the low one:
// at(20, 30) gives 0x001E0014. The mask keeps the sign bits of a negative x out of y.
LPARAM at(int x, int y) { return static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (x & 0xFFFF)); }

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, "panel", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr); }
    ~Host() override { DestroyWindow(); }
    std::vector<long> changes;
    void OnSelChange(LONG i) { changes.push_back(i); }
    DECLARE_EVENTSINK_MAP()
};

// The sink listens for event 1, the number Select fires, from the control with ID 50.
BEGIN_EVENTSINK_MAP(Host, CWnd)
    ON_EVENT(Host, 50, 1, OnSelChange, VTS_I4)
END_EVENTSINK_MAP()

class EbrandelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::activex::setAmbientUserMode(TRUE);
        unit = measuredUnit();
        // One height serves both the box and a list entry: with a unit of 10 it is 20 pixels.
        h = static_cast<int>(2.0 * unit);
        widget = std::make_unique<HostedWidget>("Ebrandel.EbrandelCtrl.1", host, CRect(10, 10, 210, 70));
        ASSERT_TRUE(widget->created());
        // An empty caption keeps text out of the pixels that the size test scans from the top.
        widget->put("Caption", "");
        // Parks the pointer outside the control, which covers 10 to 210 by 10 to 70 of the host.
        SetCursorPos(600, 300);
    }
    void add(const char* s) { EXPECT_EQ(widget->text("AddString", {textArg(s)}, DISPATCH_METHOD), "0"); }
    // Gives the default box in client coordinates, with fractions cut off. For a unit of 10, x0 is
    // (200 - 104) / 2 = 48, so the box runs from 60 to 140 across and, with h at 20, from 25 to 45
    // down.
    CRect box()
    {
        const int x0 = static_cast<int>((200 - unit * 10.4) / 2);
        const int left = x0 + static_cast<int>(1.2 * unit);
        const int top = static_cast<int>(2.5 * unit);
        return CRect(left, top, left + 8 * unit, top + h);
    }
    void clickBox()
    {
        RECT w;
        GetWindowRect(widget->hwnd(), &w);
        SetCursorPos(w.left + 5, w.top + 5);   // a click's pointer is over the control
        const CRect b = box();
        SendMessageA(widget->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(b.left + 3, b.top + 3));
        SendMessageA(widget->hwnd(), WM_LBUTTONUP, 0, at(b.left + 3, b.top + 3));
        pumpMessages();
        SetCursorPos(600, 300);
    }
    // Null until the list is first opened. Closing only hides the window, so a handle fetched once
    // serves for later openings in the same test.
    HWND list()
    {
        std::vector<HWND> l = ownedPopups(host.m_hWnd);
        return l.empty() ? nullptr : l.front();
    }
    // Here y counts from the top of the list. With h at 20, y 10 is the middle of entry 0, 30 that
    // of entry 1, and 19 the gap below entry 0.
    void release(HWND l, int y)
    {
        SendMessageA(l, WM_MOUSEMOVE, 0, at(20, y));
        SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON, at(20, y));
        SendMessageA(l, WM_LBUTTONUP, 0, at(20, y));
        pumpMessages();
    }
    int litRow(HWND l)
    {
        // Flushes a pending repaint first, because the pixels are read straight from the window.
        UpdateWindow(l);
        HDC dc = GetDC(l);
        RECT r;
        GetClientRect(l, &r);
        int row = -1;
        // Samples one pixel per row, just below the row's top, for the highlight colour. Without a
        // match the result stays -1, as it does for a list of height zero, where the loop never
        // runs.
        for (int i = 0; i * h < r.bottom; ++i)
            if (GetPixel(dc, 4, i * h + 1) == RGB(125, 162, 197)) row = i;
        ReleaseDC(l, dc);
        return row;
    }
    // The pixels of the box's inside (the value text among them).
    std::vector<COLORREF> boxPixels()
    {
        auto p = widget->draw(200, 60);
        const CRect b = box();
        std::vector<COLORREF> out;
        // Stays one pixel inside the box and takes its left half only. For a unit of 10 that is x
        // 61 to 99 and y 26 to 43, or 702 pixels in a fixed order, so two results compare
        // directly.
        for (int y = b.top + 1; y < b.bottom - 1; ++y)
            for (int x = b.left + 1; x < b.left + b.Width() / 2; ++x) out.push_back(p->at(x, y));
        return out;
    }

    // Declared before widget, so the control is destroyed while its host window still exists.
    Host host;
    int unit = 0, h = 0;
    std::unique_ptr<HostedWidget> widget;
};

}  // namespace

TEST_F(EbrandelTest, PuttingTheIndexShowsTheEntryAndFiresOnce)
{
    const auto empty = boxPixels();
    add("A");
    add("B");
    // CurrentIndexValue is already 0 here, but the box shows the list's selection, which no put or
    // pick has set yet.
    EXPECT_EQ(boxPixels(), empty) << "nothing selected yet";
    widget->put("CurrentIndexValue", 1L);
    EXPECT_EQ(host.changes, std::vector<long>{1});
    const auto b = boxPixels();
    EXPECT_NE(b, empty);
    widget->put("CurrentIndexValue", 1L);
    EXPECT_EQ(host.changes, std::vector<long>{1}) << "a second put of 1 fires nothing";
    widget->put("CurrentIndexValue", 0L);
    EXPECT_NE(boxPixels(), b);
    widget->put("CurrentIndexValue", 1L);
    EXPECT_EQ(boxPixels(), b) << "B again";
    widget->put("CurrentIndexValue", 5L);   // no range check: an empty box
    EXPECT_EQ(boxPixels(), empty);
    EXPECT_EQ(widget->number("CurrentIndexValue"), 5);
}

TEST_F(EbrandelTest, PickingWithTheMouse)
{
    add("A");
    add("B");
    widget->put("CurrentIndexValue", 1L);
    host.changes.clear();
    clickBox();
    HWND l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(IsWindowVisible(l));
    RECT r;
    GetClientRect(l, &r);
    EXPECT_EQ(r.bottom, 2 * h);
    EXPECT_EQ(litRow(l), 1) << "shown with the selection lit";
    release(l, h + h / 2);   // the selected entry again: nothing fires
    EXPECT_TRUE(host.changes.empty());
    EXPECT_FALSE(IsWindowVisible(l));

    clickBox();
    ASSERT_TRUE(IsWindowVisible(l));
    clickBox();   // the box while the list is open closes it
    EXPECT_FALSE(IsWindowVisible(l));
    EXPECT_TRUE(host.changes.empty());

    clickBox();
    const auto b = boxPixels();
    release(l, h - 1);   // the one-pixel gap between the entries
    EXPECT_FALSE(IsWindowVisible(l));
    EXPECT_TRUE(host.changes.empty());
    EXPECT_EQ(boxPixels(), b) << "still B";

    clickBox();
    release(l, h / 2);
    EXPECT_EQ(host.changes, std::vector<long>{0});
    EXPECT_EQ(widget->number("CurrentIndexValue"), 0);
}

TEST_F(EbrandelTest, KeysWrapAndEnterSelects)
{
    for (const char* s : {"A", "B", "C"}) add(s);
    widget->put("CurrentIndexValue", 2L);
    // Drops the event of the put above. The keys below move the highlight through 2, 0, 2, 0 and
    // 1, and the final check for a lone 1 proves that moving fires nothing and Enter does.
    host.changes.clear();
    SetFocus(widget->hwnd());
    SendMessageA(widget->hwnd(), WM_CHAR, ' ', 0);   // the space bar opens it
    pumpMessages();
    HWND l = list();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(IsWindowVisible(l));
    EXPECT_EQ(litRow(l), 2);
    SendMessageA(l, WM_KEYUP, VK_DOWN, 0);   // from the last to the first
    EXPECT_EQ(litRow(l), 0);
    SendMessageA(l, WM_KEYUP, VK_UP, 0);     // from the first to the last
    EXPECT_EQ(litRow(l), 2);
    SendMessageA(l, WM_CHAR, ' ', 0);        // space wraps too
    EXPECT_EQ(litRow(l), 0);
    SendMessageA(l, WM_KEYUP, VK_DOWN, 0);
    SendMessageA(l, WM_CHAR, VK_RETURN, 0);
    pumpMessages();
    EXPECT_EQ(host.changes, std::vector<long>{1});
    EXPECT_FALSE(IsWindowVisible(l));
}

TEST_F(EbrandelTest, ASingleEntryKeepsItsHighlightAndAnEmptyListOpensZeroHigh)
{
    clickBox();
    HWND l = list();
    ASSERT_NE(l, nullptr);
    RECT r;
    GetClientRect(l, &r);
    // The window exists and counts as visible even with no height, which is why the next click
    // closes it instead of opening it.
    EXPECT_EQ(r.bottom, 0);
    clickBox();   // closes it
    add("A");     // the open list's size follows the entries
    // The list is hidden by now, yet AddString still resizes its window through Refresh, from 0 to
    // h.
    GetClientRect(l, &r);
    EXPECT_EQ(r.bottom, h);
    widget->put("CurrentIndexValue", 0L);
    clickBox();
    ASSERT_TRUE(IsWindowVisible(l));
    EXPECT_EQ(litRow(l), 0);
    // With a single entry the wrap leads from 0 back to 0.
    SendMessageA(l, WM_CHAR, ' ', 0);
    EXPECT_EQ(litRow(l), 0);
}

TEST_F(EbrandelTest, TheBoxIsFiveUnitsNarrowAndHalfAUnitDownWithoutCaption)
{
    const COLORREF back = GetCvxBackgroundColor();
    // Width and top are in pixels. A unit of 10 gives 80 at 25, 50 at 25, 80 at 25 and 50 at 5;
    // the BoxWidth of 3 shows that only 1 narrows the box.
    struct Case {
        long boxWidth;
        bool caption;
        int width, top;
    } cases[] = {{0, true, 8 * unit, static_cast<int>(2.5 * unit)}, {1, true, 5 * unit, static_cast<int>(2.5 * unit)},
                 {3, true, 8 * unit, static_cast<int>(2.5 * unit)}, {1, false, 5 * unit, static_cast<int>(0.5 * unit)}};
    for (const Case& c : cases) {
        SCOPED_TRACE("BoxWidth " + std::to_string(c.boxWidth));
        widget->put("BoxWidth", c.boxWidth);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        v.boolVal = c.caption ? VARIANT_TRUE : VARIANT_FALSE;
        EXPECT_EQ(widget->invoke("ShowCaption", DISPATCH_PROPERTYPUT, {v}, nullptr, nullptr), S_OK);
        auto p = widget->draw(200, 60);
        int top = -1;
        // Column 100 is the middle of the drawing and crosses a centred box of either width, so
        // the first pixel off the background is the box's top edge.
        for (int y = 0; y < 60 && top < 0; ++y)
            if (p->at(100, y) != back) top = y;
        EXPECT_EQ(top, c.top);
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            if (p->at(x, c.top + 1) != back) {
                if (first < 0) first = x;
                last = x;
            }
        EXPECT_EQ(last - first + 1, c.width);
    }
}

TEST_F(EbrandelTest, AFirstVersionBagLeavesTheDefaultName)
{
    // The template holds two controls with saved properties: 401 without a stored Name and 402
    // with one.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    auto get = [&](int id, const char* name) {
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, id));
        CString v;
        s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    EXPECT_EQ(get(401, "Name"), "Ebrandel");
    // Proves that the older bag was read at all, since 1 differs from the default of 0.
    EXPECT_EQ(get(401, "BoxWidth"), "1");
    EXPECT_EQ(get(402, "Name"), "Panel:Simple");
    DestroyWindow(panel);
}

TEST_F(EbrandelTest, ItRegistersWithItsOwnIdentity)
{
    EXPECT_EQ(classesText("Ebrandel.EbrandelCtrl.1\\CLSID"), "{6AE43924-4B7B-11D5-9C60-009027AB5C0C}");
    EXPECT_EQ(classesText("CLSID\\{6AE43924-4B7B-11D5-9C60-009027AB5C0C}"), "Ebrandel Control");
    EXPECT_EQ(classesText("CLSID\\{6AE43924-4B7B-11D5-9C60-009027AB5C0C}\\MiscStatus\\1"), "131473");
    // This is kPageClass: the property page is registered under a class of its own beside the
    // control's.
    EXPECT_TRUE(classesKeyExists("CLSID\\{973B9B47-B530-11D3-BDFB-0002E2000001}"));
    EXPECT_TRUE(classesKeyExists("TypeLib\\{6AE43921-4B7B-11D5-9C60-009027AB5C0C}\\1.1"));
}
