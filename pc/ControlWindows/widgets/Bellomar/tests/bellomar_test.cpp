// The button list on the fake instrument server: its layout and pixels computed
// here from the style getters, washed-out entries, clicks, the wheel and the
// space bar, the change events, the refused puts, manual icon sets and older
// persisted bags.
#include "enum_widget_host.h"

#include <algorithm>
#include <functional>

#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/module.h"
#include "param_base.h"
#include "ui_style.h"

// The list also fires ButtonClick (short).
ENUMHOST_EVENT_SINK(ON_EVENT(enumhost::EventHost, enumhost::kControlId, 3, OnButtonClick, VTS_I2))

namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. Registering it from a
// namespace-scope initialiser puts it in place before the tests run.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("bellomar"));

const char* const kGrat = "dsyMgr_gratType";
constexpr long kGratId = 0x1601F0;
const char* const kEntries[] = {"GRATframe", "GRATcrossHair", "GRATgrid", "GRATfull", "OFF", "ON"};
// Pixels are compared with these values exactly, so a change of one unit in a painted colour fails
// a test.
constexpr COLORREF kWhite = RGB(255, 255, 255), kInset = RGB(228, 228, 228), kGrey = RGB(192, 192, 192),
                   kLine = RGB(154, 154, 154), kFocus = RGB(116, 195, 242), kUnfocus = RGB(125, 162, 197);

// The style getters are wrapped in functions and so run while a test runs, not during static
// initialisation. Lengths from them are in base units: they are summed as doubles and multiplied
// by B() before being cut to whole pixels.
double B() { return static_cast<double>(GetBaseUnits()); }
long CH() { return GetCharHeight(); }
double Wb() { return GetCvxEnumListButtonWidth(); }
double Xs() { return GetCvxEnumListButtonXSeparation(); }
double Xm() { return GetCvxEnumListButtonXMargin(); }
double Hb() { return GetCvxEnumListButtonHeight(); }
double Ys() { return GetCvxEnumListButtonYSeparation(); }
double Tm() { return GetCvxEnumListButtonTopMargin(); }
double Bm() { return GetCvxEnumListButtonBottomMargin(); }

// A control size in which exactly rows by columns buttons fit (half a button spare).
CSize fitting(int rows, int columns)
{
    // N columns need N * (Wb + Xs) + 2 * Xm - Xs, because there is one gap fewer than there are
    // buttons. The added 0.5 leaves half a pitch over, so truncation cannot lose the last column
    // and another one does not fit.
    const long w = static_cast<long>(B() * ((columns + 0.5) * (Wb() + Xs()) + 2 * Xm() - Xs()));
    // The height follows the same pattern with the top and bottom margins, plus half a character
    // height, the offset a single-line caption gives the first row.
    const long h = static_cast<long>(B() * ((rows + 0.5) * (Hb() + Ys()) - Ys() + Bm() + Tm()) + 0.5 * CH());
    return CSize(w, h);
}

// The button at (row, column) of a text style, columns counted for the block
// width, with the caption's top offset yc (0 without ShowCaption) and margin m.
CRect expected(long w, int row, int column, long blockColumns, long gapColumns, long yc, double m)
{
    // Buttons and gaps are counted separately because the two can disagree: three buttons in a
    // four-column grid take blockColumns 3 but gapColumns 4, which makes the block one Xs wider
    // than its buttons need.
    const long p = static_cast<long>(B() * (2 * Xm() + blockColumns * Wb() + (gapColumns - 1) * Xs()));
    // This goes negative when the block is wider than the control, which puts the first buttons
    // left of the client area; the tests with a 20 pixel control depend on that.
    const long x0 = (w - p) / 2;
    // A fixed drop applied to every row, in whole pixels: a character height of 12 gives 12 / 3 -
    // 1 = 3.
    const long d = CH() / 3 - 1;
    const double pitch = Hb() + Ys();
    // Each edge is truncated on its own rather than derived from the left edge plus a width, so
    // two columns may differ by a pixel in width. Computing right as left plus Wb could miss the
    // painted edge by one.
    return CRect(x0 + static_cast<long>(B() * (Xm() + column * (Wb() + Xs()))),
                 yc + static_cast<long>(B() * (row * pitch + m)) + d,
                 x0 + static_cast<long>(B() * (Xm() + Wb() + column * (Wb() + Xs()))),
                 yc + static_cast<long>(B() * (row * pitch + Hb() + m)) + d);
}

// The journal line for one write of an entry id: index -1, and vt3 is VT_I4, so the type of the
// written value is checked along with the value.
std::string write(long id) { return "SetISDBParamValue " + enumhost::hex(kGratId) + " -1 vt3 " + std::to_string(id); }

COLORREF washed(COLORREF p)
{
    // The weights add up to 1000, so l stays within 0 to 255 and a grey keeps its own level.
    const int l = (299 * GetRValue(p) + 587 * GetGValue(p) + 114 * GetBValue(p)) / 1000;
    // Maps brightness onto 154 to 255, so black becomes 154 and white stays 255. The button grey
    // 192 gives 154 + 19392 / 255 = 154 + 76 = 230. The integer divisions must stay as they are,
    // since the result is compared for equality.
    const int v = 154 + (101 * l) / 255;
    return RGB(v, v, v);
}

// Shared steps for the tests: bindList produces a connected control with empty logs, after which a
// test acts through click or the host helpers and compares the journal and the events with exact
// lists.
class BellomarTest : public enumhost::Host {
protected:
    BellomarTest() : Host("BELLOMAR.BellomarCtrl.1") {}
    // n entries of the grid list (valid unless listed), current at position current.
    void bindList(size_t n, size_t current, CSize size, long style, std::vector<size_t> invalid = {})
    {
        // The offered entries and the current value are in the fake server before the control is
        // created and connected, so the first read already finds them.
        offer(n, invalid);
        fake.setLong(kGrat, -1, enumhost::enumId(kEntries[current]));
        create(CRect(0, 0, size.cx, size.cy));
        // SetParamID goes last, when the style, both indexes and the connection are already set.
        puts({{"RenderStyle", style}, {"CaptionStyle", 2L}, {"SetParamIndex", -1L}, {"GetParamIndex", -1L},
              {"HostConnection", 0L}, {"SetParamID", kGrat}});
        // Messages left over from connecting are handled before the two logs are cleared;
        // otherwise their effects could show up in the lists a test compares.
        pumpMessages();
        fake.clearJournal();
        host.events.clear();
    }
    // Offers the first n names of kEntries, so n may be at most 6. The positions in invalid count
    // from 0, and an entry is marked valid when its position is not found there.
    void offer(size_t n, const std::vector<size_t>& invalid)
    {
        std::vector<fakeisdb::Offered> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back({enumhost::enumId(kEntries[i]), "",
                            std::find(invalid.begin(), invalid.end(), i) == invalid.end()});
        fake.setOffered(kGrat, -1, list);
    }
    std::vector<std::string> clicks()
    {
        std::vector<std::string> out;
        // Keeps the events whose text starts with ButtonClick, so change events fired by the same
        // action do not disturb a comparison of clicks.
        for (const std::string& e : host.events)
            if (e.rfind("ButtonClick", 0) == 0) out.push_back(e);
        return out;
    }
    void click(CPoint p)
    {
        // The button flag is set on the press and absent on the release, as Windows reports a left
        // click.
        mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, p.x, p.y);
    }
};

TEST_F(BellomarTest, EntriesFillTheGridInTheirStylesOrder)
{
    // The grid has room for more than the five entries used, which makes the fill order visible;
    // the 20 pixel control does not hold even one button.
    const CSize grid = fitting(3, 4), small(20, 20);
    struct Cell {
        int row, column;
    };
    // The cells list the expected place of entry 0, 1, 2 and so on. When the control is too small,
    // style 3 falls back to one row and style 9 to one column, hence block widths of 3 and 1.
    struct Case {
        const char* what;
        long style;
        size_t n;
        CSize size;
        long blockColumns, gapColumns;
        std::vector<Cell> cells;
    } cases[] = {
        {"column by column in 3 x 4", 3, 5, grid, 2, 4, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {"row by row in 3 x 4", 9, 5, grid, 4, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}}},
        {"three row by row in 4 columns", 9, 3, grid, 3, 4, {{0, 0}, {0, 1}, {0, 2}}},
        {"column by column too small", 3, 3, small, 3, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {"row by row too small", 9, 3, small, 1, 1, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bindList(k.n, 0, k.size, k.style);
        // Without a caption both the offset and the top margin drop out, which is why expected
        // gets 0 for yc and m below.
        put({"ShowCaption", 0L});
        // The picture is taken before the clicks, while entry 0 is still the current one. The face
        // check further down relies on this, as the clicks move the selection.
        auto picture = draw(k.size.cx, k.size.cy);
        const long w = k.size.cx;
        std::vector<CRect> rects;
        for (const Cell& c : k.cells) rects.push_back(expected(w, c.row, c.column, k.blockColumns, k.gapColumns, 0, 0));
        // Each button answers a click at its expected centre (also outside a small control).
        for (size_t i = 0; i < rects.size(); ++i) {
            // Both logs are emptied for each button, so the comparisons demand exactly one click
            // event and one write. Button 0 is already current on the first click and still has to
            // produce both.
            host.events.clear();
            fake.clearJournal();
            click(rects[i].CenterPoint());
            EXPECT_EQ(clicks(), std::vector<std::string>{"ButtonClick " + std::to_string(i)}) << i;
            EXPECT_EQ(lines("Set"), std::vector<std::string>{write(enumhost::enumId(kEntries[i]))}) << i;
        }
        // In the small control the expected rectangles reach outside the picture, so pixels are
        // read for the grid size alone.
        if (k.size == grid) {
            // Faces where the layout puts them: the first one pressed, with its border just outside.
            for (size_t i = 0; i < rects.size(); ++i) {
                const CRect& r = rects[i];
                EXPECT_EQ(picture->at(r.left + 3, r.top + 3), i == 0 ? kWhite : kGrey) << i;
                EXPECT_NE(picture->at(r.left - 1, r.top + 3), i == 0 ? kWhite : kGrey) << i;
            }
        }
    }
    // Gaps counted for four columns put three buttons left of centre.
    const CRect first = expected(grid.cx, 0, 0, 3, 4, 0, 0), last = expected(grid.cx, 0, 2, 3, 4, 0, 0);
    // The surplus gap is shared by both sides. With B 1, Xm 0, Wb 10, Xs 2 and w 50, the block is
    // 36 wide and starts at 7; the last button ends at 41, leaving 7 on the left and 9 on the
    // right.
    EXPECT_LT(first.left, grid.cx - last.right);
}

TEST_F(BellomarTest, TheCaptionMovesTheFirstRowDown)
{
    const CSize size = fitting(1, 4);
    const long ch = CH();
    struct Case {
        const char* caption;
        BOOL show;
        // A second caption line lowers the row from ch / 2 to 4 * ch / 3: with ch 12 that is 6
        // against 16, before the top margin. Hiding the caption removes the margin too, whatever
        // the text holds.
        long top;   // of row 0, before d
    } cases[] = {
        {"A\nB", TRUE, (4 * ch) / 3 + static_cast<long>(B() * Tm())},
        {"A", TRUE, ch / 2 + static_cast<long>(B() * Tm())},
        {"A\nB", FALSE, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.caption + std::string(k.show ? " shown" : " hidden"));
        bindList(4, 0, size, 9);
        puts({{"Caption", k.caption}, {"ShowCaption", static_cast<long>(k.show)}});
        // The far right button, away from the caption's text; its top border is white.
        const CRect r = expected(size.cx, 0, 3, 4, 4, 0, 0);
        // The rectangle serves for its x position only; the row is searched for in the picture. ch
        // / 3 - 1 is the same drop that expected adds as d.
        EXPECT_EQ(draw(size.cx, size.cy)->firstRow(r.left + 3, kWhite), k.top + ch / 3 - 1);
    }
}

TEST_F(BellomarTest, FacesFrameAndCaptionHaveTheirColours)
{
    const CSize size = fitting(2, 2);
    // Style 0 fills column by column, so current entry 1 sits below entry 0, at row 1 of column 0.
    bindList(4, 1, size, 0);
    put({"Caption", "Mode"});
    // The frame's top line runs at half a character height, level with the middle of the caption,
    // and not at the top of the control.
    const int w = size.cx, h = size.cy, ft = static_cast<int>(CH() / 2);
    const long yc = CH() / 2;
    auto p = draw(w, h);
    const CRect sel = expected(w, 1, 0, 2, 2, yc, Tm()), other = expected(w, 0, 0, 2, 2, yc, Tm());
    // A pressed button has a white face with the inset shade along its top and left; an unpressed
    // one has a grey face with a darker line along its bottom and right.
    EXPECT_EQ(p->at(sel.left + 3, sel.top + 3), kWhite);
    EXPECT_EQ(p->at(sel.left + 3, sel.top + 1), kInset);
    EXPECT_EQ(p->at(sel.left + 1, sel.top + 3), kInset);
    EXPECT_EQ(p->at(other.left + 3, other.top + 3), kGrey);
    EXPECT_EQ(p->at(other.left + 3, other.bottom - 2), kLine);
    EXPECT_EQ(p->at(other.right - 2, other.top + 3), kLine);
    EXPECT_EQ(p->at(0, h / 2), kUnfocus);
    EXPECT_EQ(p->at(w - 1, ft), kUnfocus);
    // The opaque caption interrupts the frame's top line.
    EXPECT_LT(p->count(kUnfocus, {0, ft, w, ft + 1}), w - 4);

    // Style 0 has a frame with or without the focus and only its colour changes. Style 3 shows the
    // plain background at the edge until it gets the focus.
    struct Case {
        long style;
        bool focused;
        COLORREF edge;
    } cases[] = {{0, false, kUnfocus}, {0, true, kFocus}, {3, false, static_cast<COLORREF>(GetCvxBackgroundColor())},
                 {3, true, kFocus}};
    for (const Case& k : cases) {
        // Style and focus are packed into one number for the trace: 31 is style 3 with the focus.
        SCOPED_TRACE(k.style * 10 + k.focused);
        put({"RenderStyle", k.style});
        if (k.focused) ::SetFocus(window());
        else ::SetFocus(host.m_hWnd);
        pumpMessages();
        auto q = draw(w, h);
        // The left and bottom edges are sampled at their middles, away from the top line that the
        // caption interrupts.
        EXPECT_EQ(q->at(0, h / 2), k.edge);
        EXPECT_EQ(q->at(w / 2, h - 1), k.edge);
    }
}

TEST_F(BellomarTest, AnUnavailableEntryIsWashedOutAndRefusesSingleClicks)
{
    const CSize size = fitting(2, 2);
    bindList(4, 0, size, 0);
    put({"ShowCaption", 0L});
    // Drawn while all four entries are valid, this is the base from which the washed-out picture
    // is computed pixel by pixel.
    auto reference = draw(size.cx, size.cy);
    offer(4, {2});
    // The new list reaches the control through this notification. The current value is unchanged,
    // so the selection stays and the availability of entry 2 is the one difference between the
    // pictures.
    fake.notify(kGrat, -1);
    pumpMessages();
    auto p = draw(size.cx, size.cy);
    // With two rows filled column by column, position 2 is the top of the second column.
    const CRect r = expected(size.cx, 0, 1, 2, 2, 0, 0);
    int wrong = 0, changedOutside = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // PtInRect leaves out the right and bottom edges, which matches the area the button
            // covers. Inside it each pixel must be the washed reference, border and text included;
            // outside nothing may change.
            if (r.PtInRect(CPoint(x, y))) wrong += p->at(x, y) != washed(reference->at(x, y));
            else changedOutside += p->at(x, y) != reference->at(x, y);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(changedOutside, 0);

    fake.clearJournal();
    host.events.clear();
    click(r.CenterPoint());
    EXPECT_TRUE(lines("Set").empty());
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(::GetFocus(), window());
    // A double click does write the unavailable entry, yet fires no ButtonClick. The message is
    // sent alone, so the write cannot come from a preceding single click.
    mouse(WM_LBUTTONDBLCLK, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
    EXPECT_EQ(lines("Set"), std::vector<std::string>{write(enumhost::enumId("GRATgrid"))});
    EXPECT_TRUE(clicks().empty());
}

TEST_F(BellomarTest, EntriesFromPosition192OnAreUnavailable)
{
    // 194 entries in one row of a control too small for one button.
    std::vector<fakeisdb::Offered> list;
    // The ids lie 0x4000 apart, so they are distinct, and the last one, 0x7F304004, still fits a
    // signed 32-bit value.
    for (long i = 0; i < 194; ++i) list.push_back({0x7F000004 + (i << 14), "E" + std::to_string(i), true});
    fake.setOffered(kGrat, -1, list);
    fake.setLong(kGrat, -1, list[0].id);
    create(CRect(0, 0, 20, 20));
    puts({{"RenderStyle", 3L}, {"ShowCaption", 0L}, {"SetParamIndex", -1L}, {"GetParamIndex", -1L},
          {"HostConnection", 0L}, {"SetParamID", kGrat}});
    draw(20, 20);
    // These are the last position that works and the two after it, so both sides of the limit are
    // covered.
    for (int i : {191, 192, 193}) {
        SCOPED_TRACE(i);
        fake.clearJournal();
        host.events.clear();
        // Style 3 puts all entries in one row here, so the block is 194 buttons wide and centred
        // on a 20 pixel control; the points clicked lie far outside it.
        click(expected(20, 0, i, 194, 194, 0, 0).CenterPoint());
        EXPECT_EQ(clicks().size(), i < 192 ? 1u : 0u);
        EXPECT_EQ(lines("Set").size(), i < 192 ? 1u : 0u);
    }
}

TEST_F(BellomarTest, ClicksNotificationsWheelAndSpace)
{
    const CSize size = fitting(2, 2);
    // Connecting fires nothing.
    offer(4, {});
    fake.setLong(kGrat, -1, enumhost::enumId("GRATframe"));
    create(CRect(0, 0, size.cx, size.cy));
    // Events from creating the control are dropped first, so the empty list checked below speaks
    // for connecting alone.
    host.events.clear();
    puts({{"SetParamIndex", -1L}, {"GetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kGrat}});
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(text("IndexValue"), "0");
    fake.clearJournal();

    // RenderStyle is not put in this test. Row 1, column 1 of a full 2 x 2 block is entry 3 in
    // either fill order, so the result does not hang on the style.
    const CRect r = expected(size.cx, 1, 1, 2, 2, CH() / 2, Tm());
    click(r.CenterPoint());
    EXPECT_EQ(host.events.at(0), "ButtonClick 3");
    EXPECT_EQ(lines("Set"), std::vector<std::string>{write(enumhost::enumId("GRATfull"))});
    EXPECT_EQ(text("IndexValue"), "3");
    // The expected text is read from a separate parameter object instead of being written out
    // here. It is copied to a std::string before the list goes away, and the object is
    // disconnected before it is deleted.
    EXPECT_EQ(text("TextValue"), [] {
        CParamBase* p = CreateParam(CString(kGrat), CString(""), 3);
        CStringArray s;
        p->GetList(s, -1);
        std::string t = static_cast<LPCSTR>(s[3]);
        p->Disconnect();
        delete p;
        return t;
    }());

    host.events.clear();
    // Changing the stored value does not tell the control anything by itself; the notify calls
    // that follow do, and the one for index 0 must be ignored because the control is bound to
    // index -1.
    fake.setLong(kGrat, -1, enumhost::enumId("GRATgrid"));
    fake.notify(kGrat, 0);   // another index: nothing
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    fake.notify(kGrat, -1);
    pumpMessages();
    // One outside change gives two events in a fixed order, the number first and then the text.
    // The size is asserted because both elements are read next.
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0], "ChangeValue " + std::to_string(enumhost::enumId("GRATgrid")));
    EXPECT_EQ(host.events[1].rfind("ChangeStringValue ", 0), 0u);
    EXPECT_GT(host.events[1].size(), std::string("ChangeStringValue ").size());
    host.events.clear();
    fake.setLong(kGrat, -1, enumhost::enumId("GRATcrossHair"));
    fake.notifyWithoutRecord(kGrat, -1);
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(text("IndexValue"), "1") << "re-read without an event";

    ASSERT_EQ(::GetFocus(), window());
    struct Case {
        const char* what;
        std::function<void()> act;
        // The last two numbers of the call: a signed step count, negative for a turn away, and
        // then 1 normally or 2 with Shift or Ctrl. Space equals one notch toward.
        const char* journal;
    } cases[] = {
        {"a notch away", [&] { wheel(1, 0); }, "-1 1"},
        {"a notch away with Shift", [&] { wheel(1, MK_SHIFT); }, "-1 2"},
        {"two notches toward", [&] { wheel(-2, 0); }, "2 1"},
        {"a notch toward with Ctrl", [&] { wheel(-1, MK_CONTROL); }, "1 2"},
        {"space", [&] { key(VK_SPACE); }, "1 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fake.clearJournal();
        k.act();
        // The list must hold a single line, so two notches arrive as one call with a count of 2
        // and not as two calls.
        EXPECT_EQ(lines("IncrementISDBParam"),
                  std::vector<std::string>{"IncrementISDBParam " + enumhost::hex(kGratId) + " -1 " + k.journal});
    }
}

TEST_F(BellomarTest, RefusedPutsKeepTheState)
{
    create();
    EXPECT_EQ(text("TextValue"), "") << "unbound: no current entry";
    EXPECT_EQ(text("IndexValue"), "-1");
    bindList(4, 2, fitting(2, 2), 5);
    // The style limits are tested just outside 0 to 11. Codes 0x800a017c and 0x800a0183 are the
    // standard control errors 380, invalid property value, and 387, set not supported.
    struct Case {
        const char* name;
        enumhost::Value value;
        const char* refusal;
    } cases[] = {
        {"RenderStyle", 12L, "0x800a017c Invalid render style."},
        {"RenderStyle", -1L, "0x800a017c Invalid render style."},
        {"IndexValue", 1L, "0x800a0183 This property may not be set"},
        {"TextValue", "x", "0x800a0183 This property may not be set"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(refusal(k.name, DISPATCH_PROPERTYPUT, {k.value}), k.refusal);
    }
    // The state set by bindList must survive all four refusals, and none of them may reach the
    // server as a write.
    EXPECT_EQ(text("RenderStyle"), "5");
    EXPECT_EQ(text("IndexValue"), "2");
    EXPECT_TRUE(lines("Set").empty());
}

std::unique_ptr<enumhost::Picture> iconAlone(const CRect& b, long id, int width, int height)
{
    auto p = std::make_unique<enumhost::Picture>();
    HDC screen = GetDC(nullptr);
    p->dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen because a new memory DC holds a monochrome
    // bitmap, and one made from it would have no colours.
    p->bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    p->old = SelectObject(p->dc, p->bitmap);
    p->width = width;
    p->height = height;
    HMODULE module = LoadLibraryA(WIDGET_MODULE);
    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(id));
    EXPECT_NE(icon, nullptr) << id;
    if (icon) {
        // Centres a 32 x 32 icon in the button. For a button lower than 32 pixels the offset is
        // negative, and the icon sticks out above and below.
        DrawIcon(p->dc, b.left + (b.Width() - 32) / 2, b.top + (b.Height() - 32) / 2, icon);
        DestroyIcon(icon);
    }
    return p;
}

// Pixels that differ inside the icon's clipped square.
int differences(const enumhost::Picture& a, const enumhost::Picture& b, const CRect& button)
{
    int n = 0;
    const int left = button.left + (button.Width() - 32) / 2, top = button.top + (button.Height() - 32) / 2;
    // The comparison is clipped to the button's inside, since the icon may be taller than the
    // face. A 60 x 24 button at the origin puts the icon at (14, -4), so rows 2 to 19 and columns
    // 14 to 45 are compared.
    for (int y = std::max(button.top + 2, top); y < std::min(button.bottom - 4, top + 32); ++y)
        for (int x = std::max(button.left + 1, left); x < std::min(button.right - 1, left + 32); ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

TEST_F(BellomarTest, ManualIconSetsReplaceTheFirstEntriesIcons)
{
    const CSize size = fitting(1, 6);
    // The entries' own icons, through a parameter object of the test's own.
    std::vector<long> own;
    CParamBase* param = CreateParam(CString(kGrat), CString(""), 3);
    ASSERT_NE(param, nullptr);
    for (const char* e : kEntries) {
        // Starts at 0, the value that the loop below treats as having no icon.
        long id = 0;
        param->GetEnumIconID(enumhost::enumId(e), id);
        own.push_back(id);
    }
    param->Disconnect();
    delete param;
    // Entries 4 and 5 keep their own icons even with a manual set, so they must have one; with 0
    // the loop would skip them and that rule would go unchecked.
    ASSERT_NE(own[4], 0);
    ASSERT_NE(own[5], 0);
    bindList(6, 1, size, 10);
    put({"ShowCaption", 0L});

    const long pattern[] = {406, 408, 410, 414};
    // Only set 2 replaces icons here. 0 is None, and 6 and -1 lie outside the six named sets, so
    // these three show the entries' own icons.
    struct Case {
        long manual;
        bool patterned;
    } cases[] = {{2, true}, {0, false}, {6, false}, {-1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.manual);
        put({"ManualIcon", k.manual});
        auto p = draw(size.cx, size.cy);
        for (int i = 0; i < 6; ++i) {
            const long n = k.patterned && i < 4 ? pattern[i] : own[static_cast<size_t>(i)];
            if (n == 0) continue;   // an entry without an icon keeps its face
            const CRect r = expected(size.cx, 0, i, 6, 6, 0, 0);
            // The current entry uses the icon after its base id: with set 2, entry 1 shows 408 + 1
            // = 409.
            const long shown = n + (i == 1 ? 1 : 0);
            EXPECT_EQ(differences(*p, *iconAlone(r, shown, size.cx, size.cy), r), 0) << i;
            // The neighbouring pair's icon must differ, here 411 against 409, which proves that
            // the zero above does not come from comparing an empty area.
            EXPECT_GT(differences(*p, *iconAlone(r, shown + 2, size.cx, size.cy), r), 0) << i;
        }
    }
}

TEST_F(BellomarTest, OlderBagsLeaveTheLaterPropertiesAtTheirDefaults)
{
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int id;
        bool show;
        LONG manual;
        const char* name;
    } cases[] = {{401, true, 0, "Bellomar"}, {402, false, 0, "Bellomar"}, {403, false, 3, "Bellomar"},
                 {404, false, 3, "Trigger:Mode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, c.id));
        ASSERT_NE(s, nullptr);
        CString name;
        // No case expects -1, so a read that stores nothing fails the comparison.
        LONG manual = -1;
        BOOL show = FALSE;
        s->GetProperty(s->GetDispID("Name"), VT_BSTR, &name);
        s->GetProperty(s->GetDispID("ManualIcon"), VT_I4, &manual);
        s->GetProperty(s->GetDispID("ShowCaption"), VT_BOOL, &show);
        EXPECT_EQ(manual, c.manual);
        EXPECT_EQ(show != FALSE, c.show);
        EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), c.name);
    }
    DestroyWindow(panel);
}

TEST_F(BellomarTest, TheRegistryAndTheDesignListsNameTheList)
{
    EXPECT_EQ(classesText("BELLOMAR.BellomarCtrl.1\\CLSID"), "{6AA02745-AE1C-412C-9431-B583C1EA12B7}");
    EXPECT_EQ(classesText("BELLOMAR.BellomarPropPage.1\\CLSID"), "{9439433C-100E-4481-84E9-64B6054FA3DE}");
    EXPECT_EQ(classesText("CLSID\\{6AA02745-AE1C-412C-9431-B583C1EA12B7}"), "Bellomar Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{7500F239-94C0-42C7-8BD2-71C0F7422B96}\\1.4"));

    // The ambient mode is switched to design before the control is created, so it starts up in
    // that mode.
    win32::activex::setAmbientUserMode(FALSE);
    create();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    // Returns the names offered for a property, or an empty list on failure. The caller owns what
    // GetPredefinedStrings hands out: each string is copied and freed, then both arrays, including
    // the cookies that are not used.
    auto strings = [&](const char* name) {
        CALPOLESTR s{};
        CADWORD c{};
        std::vector<std::string> out;
        if (FAILED(b->GetPredefinedStrings(site()->GetDispID(name), &s, &c))) return out;
        for (ULONG i = 0; i < s.cElems; ++i) {
            out.push_back(win32::narrow(s.pElems[i]));
            CoTaskMemFree(s.pElems[i]);
        }
        CoTaskMemFree(s.pElems);
        CoTaskMemFree(c.pElems);
        return out;
    };
    const auto styles = strings("RenderStyle");
    // Twelve names match the accepted style values 0 to 11. A shorter list has to stop the test
    // here, before the fixed positions are read.
    ASSERT_EQ(styles.size(), 12u);
    EXPECT_EQ(styles[0], "Top->Bottom/Bounded/Text");
    EXPECT_EQ(styles[5], "Top->Bottom/Not Bounded/Bitmap & Text");
    EXPECT_EQ(styles[11], "Left->Right/Not Bounded/Bitmap & Text");
    EXPECT_EQ(strings("ManualIcon"), (std::vector<std::string>{"None", "Slop, Clock Edge", "Pattern", "Polarity",
                                                               "Trigger When", "Record"}));
    const auto names = strings("SetParamID");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "(null)");
    EXPECT_NE(std::find(names.begin(), names.end(), kGrat), names.end());
    b->Release();
}

}  // namespace
