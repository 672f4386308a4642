// The toggle on the fake instrument server: stepping from the mouse, the keys
// and the wheel, the pressed look, selection by text, the change events, its
// geometry and pixels from the style getters, and older persisted bags.
#include "enum_widget_host.h"

#include <algorithm>
#include <functional>

#include "controls/dialog.h"
#include "entry_points.h"
#include "param_base.h"
#include "kernel/module.h"
#include "verb_site.h"
#include "ui_style.h"

// Drives the control from outside, through its automation properties and window messages, and
// checks three results: the journal of calls that reached the fake server, the events the host
// received, and the pixels of a drawn picture. Expected rectangles are worked out here again from
// the style getters, so the checks hold for any style values. Messages are pumped before results
// that depend on a notification are read. The journal is cleared before a count that must cover a
// single action.
ENUMHOST_EVENT_SINK()

namespace {

// Registered while statics are initialised, before the tests run; GoogleTest takes ownership of
// the environment and deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("gwindle"));

const char* const kState = "dsyMgr_dateTimeState";   // OFF, ON
// The number under which the journal records calls for kState, written there in hex.
constexpr long kStateId = 0x118070;
constexpr COLORREF kWhite = RGB(255, 255, 255), kInset = RGB(228, 228, 228), kGrey = RGB(192, 192, 192),
                   kShadow = RGB(154, 154, 154), kBlack = RGB(0, 0, 0), kFocus = RGB(116, 195, 242);

// Truncates exactly as the widget does: a product of 61.8 gives 61. Rounding here would put the
// edge checks one pixel off.
long px(double units) { return static_cast<long>(units * GetBaseUnits()); }

// The button's rectangle in a widget of width n: centred, below the caption's height.
CRect expectedButton(int n, double w, double x, double t, double d, bool captionless)
{
    // Margin and width are added before the conversion, as in the widget. With products of 1.6 and
    // 3.6, converting the sum gives 5 while converting each part gives 4. For n = 160 and a button
    // 60 wide without margins, x0 is 50 and the right edge 110.
    const long x0 = static_cast<long>((n - px(2 * x + w)) / 2.0);
    const long top = captionless ? 2 : px(t) + GetCharHeight();
    return CRect(x0 + px(x), top, x0 + px(x + w), top + px(d));
}

class GwindleTest : public enumhost::Host {
protected:
    GwindleTest() : Host("GWINDLE.GwindleCtrl.1") {}
    // The window gets this size and the pictures are drawn at it, so one rectangle serves for
    // mouse points and for pixels alike.
    static constexpr int kWidth = 160, kHeight = 90;
    void bindState(const char* current)
    {
        bind(kState, {"OFF", "ON"}, current);
        ::MoveWindow(window(), 10, 10, kWidth, kHeight, TRUE);
        // Style 2 still keeps the caption's height free above the button; only style 3 gives it
        // up. That is why standardButton asks for the place with a caption.
        put({"CaptionStyle", 2L});   // an empty caption: nothing above the button
        pumpMessages();
    }
    CRect standardButton()
    {
        return expectedButton(kWidth, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonXMargin(),
                              GetCvxEnumListButtonTopMargin(), GetCvxEnumListButtonHeight(), false);
    }
    // In the journal line -1 is the parameter index, and the tail is the signed amount followed by
    // 1 for a coarse step or 2 for a fine one: "-2 1" is two coarse steps back.
    size_t steps(const std::string& tail) { return fake.count("IncrementISDBParam " + enumhost::hex(kStateId) + " -1 " + tail); }
};

TEST_F(GwindleTest, ThePropertiesVerbShowsItsOnePage)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"GWINDLE.GwindleCtrl.1", &clsid), S_OK);
    // This object is made from its class id alone, without the fixture's host window or a binding,
    // so the verb has to work without them.
    verbsite::Loose loose(clsid);
    ASSERT_NE(loose.object, nullptr);
    EXPECT_EQ(loose.properties(), S_OK);
    // One frame holding one page, whose id is the kPageClass the control lists in its property
    // page table.
    EXPECT_EQ(loose.site.frames, (std::vector<std::vector<std::string>>{{"{C16FFB67-0F9D-11D3-8271-0090270706D7}"}}));
}

TEST_F(GwindleTest, APressStepsOnceAndTheButtonLooksPressedWhileHeldOrOn)
{
    bindState("OFF");
    const CRect b = standardButton();
    // Three pixels in from the corner is past the outer edge and the inset line, so the sample
    // reads the plain face colour.
    EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kGrey) << "released on Off";

    // The step goes out on the press; moving off and releasing there sends no other.
    mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
    // Checked before any release is sent, which proves that the press itself makes the step.
    EXPECT_EQ(steps("1 1"), 1u);
    EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kWhite) << "pressed while held";
    mouse(WM_MOUSEMOVE, kWidth + 20, kHeight + 20, MK_LBUTTON);
    mouse(WM_LBUTTONUP, kWidth + 20, kHeight + 20);
    // Counts every increment whatever its arguments, so a second step of another kind on the
    // release would show up too.
    EXPECT_EQ(fake.count("IncrementISDBParam"), 1u);
    EXPECT_EQ(fake.longValue(kState, -1), enumhost::enumId("ON"));
    EXPECT_EQ(text("StringValue"), "On");
    // The button is no longer held here; the white face comes from the current string being "On".
    EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kWhite) << "On looks pressed after the release";

    // A press beside the button sends nothing.
    fake.clearJournal();
    // The point (1, 1) lies in the strip above the button and left of it, outside the rectangle
    // kept for hit testing.
    mouse(WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 1, 1);
    EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
}

TEST_F(GwindleTest, DoubleClickSpaceAndWheelStepAsTheFocusAllows)
{
    bindState("OFF");
    const CPoint c = standardButton().CenterPoint();
    // Without the focus a double click only takes it, and the wheel does nothing.
    ASSERT_NE(::GetFocus(), window());
    // OnMouseWheel returns early without the focus, so this must come before the double click that
    // takes it.
    wheel(1, 0);
    EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
    mouse(WM_LBUTTONDBLCLK, c.x, c.y, MK_LBUTTON);
    EXPECT_EQ(::GetFocus(), window());
    EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
    // The double click did not mark the button as held, so this release only repaints.
    mouse(WM_LBUTTONUP, c.x, c.y);

    struct Case {
        const char* what;
        std::function<void()> act;
        // Amount and step kind as the journal prints them. Rolling away gives negative amounts
        // because it decrements.
        const char* journal;   // the one step it sends
    } cases[] = {
        {"double click with the focus", [&] { mouse(WM_LBUTTONDBLCLK, c.x, c.y, MK_LBUTTON); }, "1 1"},
        {"space", [&] { key(VK_SPACE); }, "1 1"},
        {"a notch away with Ctrl", [&] { wheel(1, MK_CONTROL); }, "-1 2"},
        {"a notch away with Shift", [&] { wheel(1, MK_SHIFT); }, "-1 2"},
        {"two notches away", [&] { wheel(2, 0); }, "-2 1"},
        {"a notch toward", [&] { wheel(-1, 0); }, "1 1"},
        {"a notch toward with Ctrl", [&] { wheel(-1, MK_CONTROL); }, "1 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from an empty journal, so the comparison below fails on an extra step
        // as well as on a missing or wrong one.
        fake.clearJournal();
        k.act();
        EXPECT_EQ(lines("IncrementISDBParam"),
                  std::vector<std::string>{"IncrementISDBParam " + enumhost::hex(kStateId) + " -1 " + k.journal});
        // Ends the mouse case; after the key and wheel cases it changes nothing, as no press is
        // pending.
        mouse(WM_LBUTTONUP, c.x, c.y);
    }
    fake.clearJournal();
    // Keys other than space go to the default window procedure and send no step.
    key('A');
    EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
}

TEST_F(GwindleTest, StringValueSelectsByTextInAnyLetterCase)
{
    bindState("OFF");
    // Position 1 goes out as its enumerator.
    put({"StringValue", "oN"});
    // The text is turned into a list position and leaves as the enumerator's value; vt3 is VT_I4.
    // The full list is compared, so exactly one write is allowed.
    EXPECT_EQ(lines("Set"), std::vector<std::string>{"SetISDBParamValue " + enumhost::hex(kStateId) + " -1 vt3 " +
                                                     std::to_string(enumhost::enumId("ON"))});
    // StringValue is refreshed by the notification, so it has to be delivered before the text is
    // read.
    pumpMessages();
    EXPECT_EQ(text("StringValue"), "On");
    fake.clearJournal();
    // No string in the list matches, so the loop in SetStringValue sends nothing and the shown
    // text stays.
    put({"StringValue", "Maybe"});
    EXPECT_TRUE(lines("Set").empty());
    EXPECT_EQ(text("StringValue"), "On");
}

TEST_F(GwindleTest, ANotificationFiresTheValueThenTheTextAndOneWithoutARecordIsSurvived)
{
    bindState("OFF");
    host.events.clear();
    fake.setLong(kState, -1, enumhost::enumId("ON"));
    // The widget reads index -1, so OnParamChanged returns for index 0 before reading or firing,
    // although the value has already changed.
    fake.notify(kState, 0);   // another index: nothing
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    fake.notify(kState, -1);
    pumpMessages();
    // The order counts: the value first, then the text, both from a single notification.
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeValue " + std::to_string(enumhost::enumId("ON")),
                                                     "ChangeStringValue On"}));
    // Without a change record the widget raises E_POINTER into the library, which
    // drops it; the widget has read the new state and goes on working.
    host.events.clear();
    fake.setLong(kState, -1, enumhost::enumId("OFF"));
    fake.notifyWithoutRecord(kState, -1);
    pumpMessages();
    // The exception is raised before the first event is fired, so neither event arrives.
    EXPECT_TRUE(host.events.empty());
    // "Off" can only come from the read that runs ahead of the missing-record check.
    EXPECT_EQ(text("StringValue"), "Off");
    // A normal step afterwards shows that the binding still delivers: from Off it goes to On and
    // both events return.
    call("CourseIncrement", 1);
    pumpMessages();
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeValue " + std::to_string(enumhost::enumId("ON")),
                                                     "ChangeStringValue On"}));
}

TEST_F(GwindleTest, ABoardNotUpKeepsTheObjects)
{
    bindState("OFF");
    fake.clearJournal();
    // The link has to be down while the name is assigned, because that is when the widget tries to
    // connect. It is brought up again before the step, so that the step can be sent.
    fake.setState(fakeisdb::State::LinkDown);
    put({"SetParamID", "dsyMgr_gratType"});
    fake.setState(fakeisdb::State::Up);
    // The new name made nothing; the kept object still steps the clock display.
    for (const std::string& l : fake.journal()) EXPECT_EQ(l.find("0x1601f0"), std::string::npos) << l;
    fake.clearJournal();
    call("CourseIncrement", 1);
    // The step carries the old parameter's id although SetParamID now names another one.
    EXPECT_EQ(lines("IncrementISDBParam"), std::vector<std::string>{"IncrementISDBParam " + enumhost::hex(kStateId) +
                                                                    " -1 1 1"});
}

TEST_F(GwindleTest, UnboundItDrawsFrameAndFaceOnlyAndPressesSendNothing)
{
    // Created without a binding: there is no reader, so OnDraw stops after the face, and no writer
    // to carry a step.
    create(CRect(10, 10, 10 + kWidth, 10 + kHeight));
    put({"CaptionStyle", 2L});
    const CRect b = standardButton();
    auto p = draw(kWidth, kHeight);
    EXPECT_EQ(p->at(b.left + 3, b.top + 3), kGrey);
    // The rectangle leaves out the border lines, so only label pixels could be counted.
    EXPECT_EQ(p->count(kBlack, {b.left + 2, b.top + 2, b.right - 2, b.bottom - 3}), 0) << "no label";
    mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, b.CenterPoint().x, b.CenterPoint().y);
    key(VK_SPACE);
    // One count covers the press, the release and the space key together.
    EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
}

TEST_F(GwindleTest, TheFacesLabelAndFocusFrameHaveTheirColours)
{
    bindState("OFF");
    const CRect b = standardButton();
    {
        auto p = draw(kWidth, kHeight);
        EXPECT_EQ(p->at(b.left + 3, b.top + 3), kGrey);
        // The shadow line runs one pixel inside the outer edge: the last row of the button is
        // bottom - 1, and this is the row above it.
        EXPECT_EQ(p->at(b.left + 3, b.bottom - 2), kShadow) << "the shadow line along the bottom";
        EXPECT_EQ(p->at(b.right - 2, b.top + 3), kShadow) << "and up the right";
        // The label: black, with its grey shadow one pixel right and down, inside the face.
        int shadowed = 0;
        // A pixel counts only if it is black and its neighbour one right and one down is grey, so
        // a label without its shadow would give 0.
        for (int y = b.top + 1; y < b.bottom - 2; ++y)
            for (int x = b.left + 1; x < b.right - 2; ++x)
                shadowed += p->at(x, y) == kBlack && p->at(x + 1, y + 1) == kShadow;
        // Merely more than zero, as the exact number depends on the font.
        EXPECT_GT(shadowed, 0);
        // The caption is empty, so nothing black may appear above the button.
        EXPECT_EQ(p->count(kBlack, {0, 0, kWidth, b.top}), 0);
        EXPECT_EQ(p->count(kFocus, {0, 0, kWidth, kHeight}), 0);
    }
    // Selecting On gives the pressed face without holding the mouse, so its inset lines can be
    // sampled along with the focus frame.
    put({"StringValue", "On"});
    pumpMessages();
    ::SetFocus(window());
    pumpMessages();
    auto p = draw(kWidth, kHeight);
    EXPECT_EQ(p->at(b.left + 3, b.top + 3), kWhite);
    EXPECT_EQ(p->at(b.left + 5, b.top + 1), kInset) << "the inset line along the top";
    EXPECT_EQ(p->at(b.left + 1, b.top + 5), kInset) << "and down the left";
    // The frame runs two pixels outside at the left and top but exactly on right and bottom, since
    // those coordinates are already one past the button's last pixel. Four corners and a point on
    // the top side are sampled.
    for (POINT f : {POINT{b.left - 2, b.top - 2}, POINT{b.right, b.top - 2}, POINT{b.right, b.bottom},
                    POINT{b.left - 2, b.bottom}, POINT{b.CenterPoint().x, b.top - 2}})
        EXPECT_EQ(p->at(f.x, f.y), kFocus) << f.x << "," << f.y;
}

// The module's own icon, drawn as the widget draws it, to compare with.
std::unique_ptr<enumhost::Picture> iconAlone(const CRect& b, long id, int width, int height)
{
    auto p = std::make_unique<enumhost::Picture>();
    HDC screen = GetDC(nullptr);
    p->dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the new memory context, which still holds a
    // monochrome bitmap and would yield a picture without colours.
    p->bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    p->old = SelectObject(p->dc, p->bitmap);
    p->width = width;
    p->height = height;
    // The icons are resources of the widget's module, not of the test program, so that module is
    // loaded to find them.
    HMODULE module = LoadLibraryA(WIDGET_MODULE);
    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(id));
    EXPECT_NE(icon, nullptr) << id;
    if (icon) {
        // The same centring as in buttonface::icon: a button 60 wide puts the icon 14 pixels in.
        // No face is painted beneath it here.
        DrawIcon(p->dc, b.left + (b.Width() - 32) / 2, b.top + (b.Height() - 32) / 2, icon);
        DestroyIcon(icon);
    }
    // Released only after the icon is drawn; the picture keeps the pixels and needs the module no
    // longer.
    FreeLibrary(module);
    return p;
}

// Pixels of the face's clip area that differ between the two.
int differences(const enumhost::Picture& a, const enumhost::Picture& b, const CRect& button)
{
    int n = 0;
    // Only the left and top of this rectangle are used; the icon's extent of 32 is added in the
    // loops.
    const CRect icon(button.left + (button.Width() - 32) / 2, button.top + (button.Height() - 32) / 2, 0, 0);
    // The bounds repeat the widget's clip: one pixel off each side, two at the top, four at the
    // bottom. For a button 30 high the icon starts one row above it, so rows 2 to 25 of the button
    // are compared.
    for (int y = std::max(button.top + 2, icon.top); y < std::min(button.bottom - 4, icon.top + 32); ++y)
        for (int x = std::max(button.left + 1, icon.left); x < std::min(button.right - 1, icon.left + 32); ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

TEST_F(GwindleTest, ManualIconsSizeTheButtonAndDrawTheirIcons)
{
    bindState("OFF");
    const double e = GetCvxEditIncrDecrButtonWidth();
    put({"RenderMode", 1L});
    // The setter ignores 2 without reporting an error, so the 1 set just before must still be
    // there.
    put({"RenderMode", 2L});
    EXPECT_EQ(text("RenderMode"), "1") << "2 is ignored";

    // Zoom Stop: 2.5 e by 0.75 e without margins, icon 415, 416 while pressed.
    put({"ManualIcon", 8L});
    const CRect b = expectedButton(kWidth, 2.5 * e, 0, 0, 0.75 * e, false);
    // Stops the test if the expected rectangle itself is off, since each pixel check below is
    // placed by it.
    ASSERT_EQ(b.Width(), px(2.5 * e));
    ASSERT_EQ(b.Height(), px(0.75 * e));
    auto released = draw(kWidth, kHeight);
    // The edges are checked in pairs: the last pixel inside differs from the background and the
    // next one outside equals it. Right and bottom are exclusive, so right - 1 still belongs to
    // the button and right does not.
    EXPECT_NE(released->at(b.left, b.CenterPoint().y), GetCvxBackgroundColor());
    EXPECT_EQ(released->at(b.left - 1, b.CenterPoint().y), GetCvxBackgroundColor());
    EXPECT_NE(released->at(b.right - 1, b.CenterPoint().y), GetCvxBackgroundColor());
    EXPECT_EQ(released->at(b.right, b.CenterPoint().y), GetCvxBackgroundColor());
    EXPECT_NE(released->at(b.CenterPoint().x, b.bottom - 1), GetCvxBackgroundColor());
    EXPECT_EQ(released->at(b.CenterPoint().x, b.bottom), GetCvxBackgroundColor());
    EXPECT_EQ(differences(*released, *iconAlone(b, 415, kWidth, kHeight), b), 0);
    // Shows that the two looks really differ, so the zero difference above could not come from
    // comparing identical icons.
    EXPECT_GT(differences(*released, *iconAlone(b, 416, kWidth, kHeight), b), 0);
    mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
    // Drawn between press and release, while the button is held.
    EXPECT_EQ(differences(*draw(kWidth, kHeight), *iconAlone(b, 416, kWidth, kHeight), b), 0);
    mouse(WM_LBUTTONUP, b.CenterPoint().x, b.CenterPoint().y);
    ::SetFocus(host.m_hWnd);   // no focus frame beside the edges measured below

    // The size variants of the other rows.
    struct Case {
        long manual;
        // Width, side margin, top margin and height in character units, as the layout rows hold
        // them before conversion.
        double w, x, t, d;
    } cases[] = {
        {0, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonXMargin(), GetCvxEnumListButtonTopMargin(),
         GetCvxEnumListButtonHeight()},
        {14, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonXMargin(), GetCvxEnumListButtonTopMargin(),
         GetCvxEnumListButtonHeight()},
        {3, e, 0, 0, 0.75 * e + 1},
        {5, e, 0, 0, 0.75 * e},
        {15, e, 0, 0, 0.75 * e},   // beyond the table: no manual icon, the size as any other value
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.manual);
        put({"ManualIcon", k.manual});
        const CRect r = expectedButton(kWidth, k.w, k.x, k.t, k.d, false);
        auto p = draw(kWidth, kHeight);
        // The pixels sit at two opposite corners, just inside and just outside, so a wrong width,
        // height or offset fails at least one of them.
        EXPECT_EQ(p->at(r.left - 1, r.top + 1), GetCvxBackgroundColor());
        EXPECT_NE(p->at(r.left, r.top + 1), GetCvxBackgroundColor());
        EXPECT_NE(p->at(r.right - 1, r.bottom - 1), GetCvxBackgroundColor());
        EXPECT_EQ(p->at(r.right, r.bottom - 1), GetCvxBackgroundColor());
        EXPECT_EQ(p->at(r.right - 1, r.bottom), GetCvxBackgroundColor());
    }
}

TEST_F(GwindleTest, WithoutAManualIconTheEnumeratorsIconIsDrawn)
{
    bindState("ON");
    put({"RenderMode", 1L});
    const CRect b = standardButton();
    long icon = 0;
    // The library's icon of the enumerator, through a parameter object of the test's own.
    CParamBase* p = CreateParam(CString(kState), CString(""), 3);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetEnumIconID(enumhost::enumId("ON"), icon), 0);
    // Disconnected before it is deleted; the test owns this object and the widget's own binding is
    // not touched.
    p->Disconnect();
    delete p;
    ASSERT_GE(icon, 10022);
    ASSERT_LE(icon, 11905);
    // On looks pressed: the odd icon after the enumerator's.
    EXPECT_EQ(differences(*draw(kWidth, kHeight), *iconAlone(b, icon + 1, kWidth, kHeight), b), 0);

    // An enumerator the dictionary does not know has no icon: the face stays empty.
    const long unknown = 0x7FFF8004;
    // The offered list now holds the unknown value first and ON second, so the widget finds a
    // valid position and fails only at the icon lookup.
    fake.setOffered(kState, -1, {{unknown, "", true}, {enumhost::enumId("ON"), "", true}});
    fake.setLong(kState, -1, unknown);
    // Changing the fake's state alone does not reach the widget; the notification makes it read
    // the list and the position again.
    fake.notify(kState, -1);
    pumpMessages();
    auto face = draw(kWidth, kHeight);
    // The ground is sampled from the face itself, so the check holds for the pressed and the
    // released colour alike.
    const COLORREF ground = face->at(b.left + 3, b.top + 3);
    // The area starts 2 pixels in and ends 3 short on both axes, hence the minus 5: a 60 by 25
    // button must give 55 * 20 = 1100 pixels of one colour.
    EXPECT_EQ(face->count(ground, {b.left + 2, b.top + 2, b.right - 3, b.bottom - 3}),
              (b.Width() - 5) * (b.Height() - 5));
}

TEST_F(GwindleTest, CaptionStyleThreeMovesTheButtonUpAndDrawsNoCaption)
{
    bindState("OFF");
    put({"Caption", "Clock"});
    const CRect b = standardButton();
    auto withCaption = draw(kWidth, kHeight);
    // Any pixel of the label colour above the button shows that the caption was painted there.
    EXPECT_GT(withCaption->count(GetCvxLabelColor(), {0, 0, kWidth, b.top}), 0) << "the caption above";
    EXPECT_EQ(withCaption->at(b.left + 3, b.top), GetCvxButtonLeftTopUndepressedColor());
    // The row above the button's top edge is still background, which fixes the top to the pixel.
    EXPECT_EQ(withCaption->at(b.left + 3, b.top - 1), GetCvxBackgroundColor());

    put({"CaptionStyle", 3L});
    const CRect top = expectedButton(kWidth, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonXMargin(),
                                     GetCvxEnumListButtonTopMargin(), GetCvxEnumListButtonHeight(), true);
    // Without a caption the top is a fixed 2 pixels, whatever the top margin and the character
    // height are.
    ASSERT_EQ(top.top, 2);
    auto p = draw(kWidth, kHeight);
    // Only rows 0 and 1 are left above the button, and no caption may be painted in them.
    EXPECT_EQ(p->count(GetCvxLabelColor(), {0, 0, kWidth, 2}), 0);
    EXPECT_EQ(p->at(top.left + 3, top.top), GetCvxButtonLeftTopUndepressedColor());
    EXPECT_EQ(p->at(top.left + 3, top.top - 1), GetCvxBackgroundColor());
    // The bottom edge shows that the button moved up with its height unchanged.
    EXPECT_EQ(p->at(top.left + 3, top.bottom - 1), GetCvxButtonRightBottomUndepressedColor());
}

TEST_F(GwindleTest, OlderBagsLeaveTheLaterPropertiesAtTheirDefaults)
{
    // The dialog template holds three controls with stored property bags, so loading goes through
    // the same persistence path a container uses.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int id;
        const char* manual;
        const char* name;
    } cases[] = {{401, "0", "Gwindle"}, {402, "5", "Gwindle"}, {403, "5", "Trigger:Force"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, c.id));
        ASSERT_NE(s, nullptr);
        CString name;
        // Starts at -1 so that a failed read cannot pass for the default 0.
        LONG manual = -1;
        s->GetProperty(s->GetDispID("Name"), VT_BSTR, &name);
        s->GetProperty(s->GetDispID("ManualIcon"), VT_I4, &manual);
        EXPECT_EQ(std::to_string(manual), c.manual);
        EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), c.name);
    }
    DestroyWindow(panel);
}

TEST_F(GwindleTest, TheRegistryAndTheDesignListsNameTheToggle)
{
    EXPECT_EQ(classesText("GWINDLE.GwindleCtrl.1\\CLSID"), "{C16FFB66-0F9D-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\{C16FFB66-0F9D-11D3-8271-0090270706D7}"), "Gwindle Control");
    EXPECT_EQ(classesText("CLSID\\{C16FFB66-0F9D-11D3-8271-0090270706D7}\\MiscStatus"), "131473");
    EXPECT_EQ(classesText("CLSID\\{C16FFB66-0F9D-11D3-8271-0090270706D7}\\TypeLib"),
              "{C16FFB63-0F9D-11D3-8271-0090270706D7}");
    // The type library version matches the 1 and 2 in the control's registration record.
    EXPECT_TRUE(classesKeyExists("TypeLib\\{C16FFB63-0F9D-11D3-8271-0090270706D7}\\1.2"));

    // Set before the control is created: the lists are offered only at design time, and in user
    // mode the request goes straight to the base class.
    win32::activex::setAmbientUserMode(FALSE);
    create();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    // Both returned arrays belong to the caller: each string is freed, then the two arrays. A
    // failed call gives an empty list, the same as a property without entries.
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
    const auto icons = strings("ManualIcon");
    ASSERT_EQ(icons.size(), 15u);
    EXPECT_EQ(icons[0], "None");
    // The position in the list is the property's value, so entry 8 must be the name of ManualIcon
    // 8.
    EXPECT_EQ(icons[8], "Zoom Stop");
    EXPECT_EQ(icons[14], "Zoom Big Lock");
    EXPECT_EQ(strings("CaptionStyle"),
              (std::vector<std::string>{"Short Label", "Long Label", "Manual/Developer", "No Caption"}));
    EXPECT_EQ(strings("RenderMode"), (std::vector<std::string>{"Text", "Bitmap"}));

    // Parameter names: "(null)" first, then the enumeration lists; index lists
    // are empty for a name outside them.
    const auto names = strings("SetParamID");
    // At least "(null)" and one real parameter, so that the search below has something to find.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "(null)");
    EXPECT_NE(std::find(names.begin(), names.end(), kState), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "gpibMgr_address"), names.end()) << "a long is no list";
    CALPOLESTR s{};
    CADWORD c{};
    // Called directly because the lambda throws the cookies away, and the first one is needed to
    // ask for its value.
    ASSERT_EQ(b->GetPredefinedStrings(site()->GetDispID("GetParamID"), &s, &c), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_GE(c.cElems, 1u);
    EXPECT_EQ(b->GetPredefinedValue(site()->GetDispID("GetParamID"), c.pElems[0], &v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    // The entry's value is the text "(null)" itself, not an empty variant or a number.
    EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), "(null)");
    VariantClear(&v);
    for (ULONG i = 0; i < s.cElems; ++i) CoTaskMemFree(s.pElems[i]);
    CoTaskMemFree(s.pElems);
    CoTaskMemFree(c.pElems);
    EXPECT_TRUE(strings("GetParamIndex").empty()) << "(null) is in no list";
    put({"SetParamID", kState});
    // Once the name is a listed parameter the index list is no longer empty; it offers the single
    // index -1.
    EXPECT_EQ(strings("SetParamIndex"), std::vector<std::string>{"-1"});
    // Balances the reference that QueryInterface added.
    b->Release();
}

}  // namespace
