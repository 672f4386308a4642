// The select button on the fake instrument server: a row of three on one
// parameter behaving as radio buttons, the keys that write, its geometry and
// faces from the style getters, a value naming no enumerator, a board that does
// not come up, and older persisted bags.
#include "enum_widget_host.h"

#include <fstream>
#include <functional>

#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/module.h"
#include "param_base.h"
#include "ui_style.h"

ENUMHOST_EVENT_SINK()

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quastel"));

const char* const kGrat = "dsyMgr_gratType";
constexpr long kGratId = 0x1601F0;
constexpr COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(192, 192, 192), kBlack = RGB(0, 0, 0);

long px(double units) { return static_cast<long>(units * GetBaseUnits()); }

// n is the client width in pixels, w and d are style units, and extra is already in pixels. The
// button and its two margins are centred as one block: with n 160 and a block of 61 pixels, x0 is
// 99 / 2.0 cut to 49. Left and right are truncated separately, so the width can differ from px(w)
// by one.
CRect expectedButton(int n, double w, double d, long extra)
{
    const double x = GetCvxEnumListButtonXMargin();
    const long x0 = static_cast<long>((n - px(2 * x + w)) / 2.0);
    const long top = px(GetCvxEnumListButtonTopMargin()) + extra;
    return CRect(x0 + px(x), top, x0 + px(x + w), top + px(d));
}
CRect standardButton(int n) { return expectedButton(n, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonHeight(), 0); }

// row() moves the finished widgets out of the host's single widget slot into buttons, and on()
// swaps one back in for as long as a helper such as mouse, key, put or draw has to act on it.
class QuastelTest : public enumhost::Host {
protected:
    QuastelTest() : Host("QUASTEL.QuastelCtrl.1") {}
    static constexpr int kWidth = 160, kHeight = 90;

    // Three buttons, for GRATframe, GRATcrossHair and GRATgrid, on the parameter at GRATframe.
    void row()
    {
        // Five values are offered but only three get a button; GRATfull later serves as the base
        // of a value outside the list.
        std::vector<fakeisdb::Offered> list;
        for (const char* e : {"OFF", "GRATframe", "GRATcrossHair", "GRATgrid", "GRATfull"})
            list.push_back({enumhost::enumId(e), "", true});
        fake.setOffered(kGrat, -1, list);
        fake.setLong(kGrat, -1, enumhost::enumId("GRATframe"));
        const char* values[] = {"GRATframe", "GRATcrossHair", "GRATgrid"};
        for (int i = 0; i < 3; ++i) {
            // The step is the width plus a gap of 10, so the buttons start at x 10, 180 and 350
            // and do not overlap.
            create(CRect(10 + i * (kWidth + 10), 10, 10 + i * (kWidth + 10) + kWidth, 10 + kHeight));
            // SetParamID comes last, when the value and both indices are already in place for the
            // binding.
            puts({{"EnumToggleValue", enumhost::enumId(values[i])}, {"SetParamIndex", -1L}, {"GetParamIndex", -1L},
                  {"HostConnection", 0L}, {"SetParamID", kGrat}});
            // The move leaves the widget slot empty for the next pass.
            buttons.push_back(std::move(widget));
        }
        // Whatever the set-up still has queued is delivered before the journal is emptied, so a
        // test finds only its own writes there.
        pumpMessages();
        fake.clearJournal();
    }
    // Runs fn with button i as the widget acted on.
    template <class F>
    auto on(int i, F fn)
    {
        // Between the two swaps buttons[i] holds the former widget, so fn should reach the button
        // through widget and not through the vector.
        std::swap(widget, buttons[static_cast<size_t>(i)]);
        // The destructor swaps back on each way out of fn, including the early return of a failed
        // ASSERT; the result of fn has been computed by then.
        struct Back {
            QuastelTest* t;
            int i;
            ~Back() { std::swap(t->widget, t->buttons[static_cast<size_t>(i)]); }
        } back{this, i};
        return fn();
    }
    // The faces of the three buttons: "W" pressed (white), "G" released (grey).
    std::string faces()
    {
        // One pixel is sampled, three in from the button's top left corner. A colour that is
        // neither face gives '?', which makes the comparison fail and shows which button is off.
        std::string s;
        const CRect b = standardButton(kWidth);
        for (int i = 0; i < 3; ++i) {
            COLORREF c = on(i, [&] { return draw(kWidth, kHeight)->at(b.left + 3, b.top + 3); });
            s += c == kWhite ? 'W' : c == kGrey ? 'G' : '?';
        }
        return s;
    }
    // The journal line expected for one write: parameter, index -1, variant type 3 (VT_I4) and the
    // enumerator's number.
    std::string write(const char* e)
    {
        return "SetISDBParamValue " + enumhost::hex(kGratId) + " -1 vt3 " + std::to_string(enumhost::enumId(e));
    }
    // The windows go before the host's own tear-down. Left to the vector's destructor they would
    // outlive it, since members are destroyed only after TearDown has run.
    void TearDown() override
    {
        for (auto& b : buttons) {
            if (b && b->m_hWnd) b->DestroyWindow();
            b.reset();
        }
        Host::TearDown();
    }
    std::vector<std::unique_ptr<CWnd>> buttons;
};

TEST_F(QuastelTest, ARowOfThreeActsAsRadioButtons)
{
    row();
    EXPECT_EQ(faces(), "WGG");
    const CPoint c = standardButton(kWidth).CenterPoint();

    // row() clears the server's journal but not the host's events, so those its puts raised are
    // dropped here.
    host.events.clear();
    // The write is checked before the release, which pins it to the button going down.
    on(1, [&] { mouse(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON); });
    EXPECT_EQ(lines("Set"), std::vector<std::string>{write("GRATcrossHair")});
    on(1, [&] { mouse(WM_LBUTTONUP, c.x, c.y); });
    // The faces follow the parameter, not the click alone: button 0 is released and button 1 stays
    // pressed once the change has been delivered.
    pumpMessages();
    EXPECT_EQ(fake.longValue(kGrat, -1), enumhost::enumId("GRATcrossHair"));
    EXPECT_EQ(faces(), "GWG");
    // Each button hears the change once: ChangeValue, then the text.
    const std::string value = "ChangeValue " + std::to_string(enumhost::enumId("GRATcrossHair"));
    // Three buttons with two events each. The loop below stops at complete pairs, because this
    // EXPECT does not end the test when the count is short.
    EXPECT_EQ(host.events.size(), 6u);
    for (size_t i = 0; i + 1 < host.events.size(); i += 2) {
        EXPECT_EQ(host.events[i], value);
        EXPECT_EQ(host.events[i + 1].rfind("ChangeStringValue ", 0), 0u) << host.events[i + 1];
    }

    // The current one again: written again, and still pressed after the release.
    fake.clearJournal();
    on(1, [&] {
        mouse(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, c.x, c.y);
    });
    EXPECT_EQ(lines("Set"), std::vector<std::string>{write("GRATcrossHair")});
    EXPECT_EQ(faces(), "GWG");

    // Enter and space write too; other keys do not.
    for (UINT k : {UINT{VK_RETURN}, UINT{VK_SPACE}, UINT{'A'}}) {
        SCOPED_TRACE(k);
        // Emptied for each key, so the second write of GRATgrid, by space, is seen although Enter
        // has already set that value.
        fake.clearJournal();
        on(2, [&] { key(k); });
        pumpMessages();
        EXPECT_EQ(lines("Set"), k == 'A' ? std::vector<std::string>{} : std::vector<std::string>{write("GRATgrid")});
    }
    EXPECT_EQ(faces(), "GGW");
}

// Works on button 0, whose value the parameter holds, so it is drawn pressed throughout.
TEST_F(QuastelTest, RenderModesSizeTheButtonAndPlaceIconAndLabel)
{
    row();
    const double e = GetCvxEditIncrDecrButtonWidth();
    on(0, [&] {
        put({"RenderMode", 4L});
        const CRect b = expectedButton(kWidth, 2.5 * e, 0.75 * e, 0);
        // Guards the geometry used below: the separately truncated edges could give a width one
        // pixel off. A failed ASSERT leaves only the lambda, but nothing follows it in the test.
        ASSERT_EQ(b.Width(), px(2.5 * e));
        auto p = draw(kWidth, kHeight);
        const COLORREF back = GetCvxBackgroundColor();
        // CRect's right and bottom are exclusive: right - 1 and bottom - 1 are the last pixels of
        // the button, right and bottom the first of the background. The probes on both sides of
        // each edge catch a shift of a single pixel.
        EXPECT_EQ(p->at(b.left - 1, b.top + 2), back);
        EXPECT_NE(p->at(b.left, b.top + 2), back);
        EXPECT_NE(p->at(b.right - 1, b.bottom - 1), back);
        EXPECT_EQ(p->at(b.right, b.bottom - 1), back);
        EXPECT_EQ(p->at(b.right - 1, b.bottom), back);
        EXPECT_EQ(p->at(b.left + 2, b.top - 1), back);
        EXPECT_NE(p->at(b.left + 2, b.top), back);
        // Centred: the same room on either side.
        EXPECT_LE(std::abs((kWidth - b.right) - b.left), 1);

        // Bitmap & Text: the standard button below the character height, its
        // icon inside, the label in the label colour just above it.
        put({"RenderMode", 2L});
        // The character height is in pixels already, so it goes in as extra and moves the button
        // down without changing its size.
        const CRect s = expectedButton(kWidth, GetCvxEnumListButtonWidth(), GetCvxEnumListButtonHeight(), GetCharHeight());
        auto q = draw(kWidth, kHeight);
        EXPECT_EQ(q->at(s.left + 2, s.top - 1), back);
        EXPECT_NE(q->at(s.left + 2, s.top), back);
        EXPECT_EQ(q->at(s.left + 3, s.top + 3), kWhite) << "pressed: the parameter is at this button's value";
        // Looks only in the strip one character high directly over the button; the next check
        // makes sure that no label is drawn beneath it.
        EXPECT_GT(q->count(GetCvxLabelColor(), {s.left, static_cast<LONG>(s.top - GetCharHeight()), s.right, s.top}), 0);
        EXPECT_EQ(q->count(GetCvxLabelColor(), {0, s.bottom, kWidth, kHeight}), 0);
        long icon = 0;
        // A parameter of the test's own, used to ask for the icon number and then disconnected and
        // deleted, so the widget's binding is not involved.
        CParamBase* param = CreateParam(CString(kGrat), CString(""), 3);
        ASSERT_NE(param, nullptr);
        param->GetEnumIconID(enumhost::enumId("GRATframe"), icon);
        param->Disconnect();
        delete param;
        HMODULE module = LoadLibraryA(WIDGET_MODULE);
        // The pressed button shows the resource one above the number reported: for 200 it would be
        // 201.
        HICON h = LoadIconA(module, MAKEINTRESOURCEA(icon + 1));
        ASSERT_NE(h, nullptr) << icon + 1;
        enumhost::Picture alone;
        HDC screen = GetDC(nullptr);
        alone.dc = CreateCompatibleDC(screen);
        alone.bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        // A new memory DC holds a one-pixel monochrome bitmap, so the real one has to be selected
        // before the icon is drawn. The previous object is kept in the picture beside the DC and
        // the bitmap.
        alone.old = SelectObject(alone.dc, alone.bitmap);
        // Centres the 32 pixel icon. On a face narrower or lower than that the offset is negative
        // and the icon overhangs: a height of 28 gives -2.
        const int ix = s.left + (s.Width() - 32) / 2, iy = s.top + (s.Height() - 32) / 2;
        DrawIcon(alone.dc, ix, iy, h);
        DestroyIcon(h);
        FreeLibrary(module);
        int differ = 0;
        // Compares only where icon and face overlap, leaving out two rows at the top, four at the
        // bottom and a column at either side for the border. With top 20 and height 30, iy is 19,
        // and rows 22 to 45 are compared.
        for (int y = std::max(iy, static_cast<int>(s.top) + 2); y < std::min(iy + 32, static_cast<int>(s.bottom) - 4); ++y)
            for (int x = std::max(ix, static_cast<int>(s.left) + 1); x < std::min(ix + 32, static_cast<int>(s.right) - 1); ++x)
                differ += q->at(x, y) != alone.at(x, y);
        EXPECT_EQ(differ, 0);
    });
}

// The committed picture of an enumerator, read as plain text beside the build
// (not through the resource compiler): rows of RGB values.
std::vector<std::vector<COLORREF>> referencePicture()
{
    std::ifstream in(REFERENCE_PICTURE);
    std::string magic;
    int w = 0, h = 0, most = 0;
    in >> magic >> w >> h >> most;
    // If the file cannot be opened, w and h stay 0 and the result is empty; the checks at the end
    // then report it, and the caller's size check stops the test.
    std::vector<std::vector<COLORREF>> rows(static_cast<size_t>(h), std::vector<COLORREF>(static_cast<size_t>(w)));
    for (auto& row : rows)
        for (auto& p : row) {
            int r = 0, g = 0, b = 0;
            in >> r >> g >> b;
            p = RGB(r, g, b);
        }
    EXPECT_EQ(magic, "P3");
    EXPECT_TRUE(in) << REFERENCE_PICTURE;
    return rows;
}

TEST_F(QuastelTest, TheEnumeratorsIconIsItsCommittedPicture)
{
    // GRATframe's button, pressed (the parameter holds it): the pressed picture of
    // "Frame", drawn centred and clipped to the face, pixel for pixel.
    row();
    const auto picture = referencePicture();
    // Both sizes must hold before the loops index the picture by y - iy and x - ix, which run from
    // 0 to 31 at most.
    ASSERT_EQ(picture.size(), 32u);
    ASSERT_EQ(picture[0].size(), 32u);
    on(0, [&] {
        put({"RenderMode", 1L});
        const CRect b = standardButton(kWidth);
        auto p = draw(kWidth, kHeight);
        const int ix = b.left + (b.Width() - 32) / 2, iy = b.top + (b.Height() - 32) / 2;
        // differ alone would also be 0 if the clip were empty or covered only blank picture, so
        // compared and ink prove that enough pixels, and some of the word, were looked at.
        int compared = 0, ink = 0, differ = 0;
        for (int y = std::max(iy, static_cast<int>(b.top) + 2); y < std::min(iy + 32, static_cast<int>(b.bottom) - 4); ++y)
            for (int x = std::max(ix, static_cast<int>(b.left) + 1); x < std::min(ix + 32, static_cast<int>(b.right) - 1); ++x) {
                const COLORREF want = picture[static_cast<size_t>(y - iy)][static_cast<size_t>(x - ix)];
                differ += p->at(x, y) != want;
                ink += want == kBlack;
                ++compared;
            }
        EXPECT_GT(compared, 300);
        EXPECT_GT(ink, 20) << "the word's pixels lie inside the clip";
        EXPECT_EQ(differ, 0);
        // The pressed face around the picture.
        EXPECT_EQ(p->at(b.left + 3, b.top + 3), kWhite);
    });
}

TEST_F(QuastelTest, AValueNamingNoEnumeratorHasNoLabelAndIsStillWritten)
{
    row();
    const CRect b = standardButton(kWidth);
    // The outermost pixel on each side is left out, so black border lines do not count as label.
    auto blackInFace = [&](const enumhost::Picture& p) {
        return p.count(kBlack, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1});
    };
    on(2, [&] {
        EXPECT_GT(blackInFace(*draw(kWidth, kHeight)), 0) << "GRATgrid's label";
        // Added to the highest offered name's number so that it matches none of the five values in
        // the list.
        const long none = enumhost::enumId("GRATfull") + 0x40000;   // no enumerator of the list
        put({"EnumToggleValue", none});
        EXPECT_EQ(blackInFace(*draw(kWidth, kHeight)), 0);
        // Grey because the parameter still holds GRATframe and not the new toggle value.
        EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kGrey);
        // The instrument refuses a value outside the list; the widget drops the error.
        fake.clearJournal();
        // Set before the press, since the write goes out on button down. The refused write still
        // reaches the journal, and the parameter keeps its value, so the face is grey again after
        // the release.
        fake.failOn("SetISDBParamValue", E_INVALIDARG, 1);
        mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
        EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kWhite) << "pressed while held";
        EXPECT_EQ(lines("Set"), std::vector<std::string>{"SetISDBParamValue " + enumhost::hex(kGratId) + " -1 vt3 " +
                                                         std::to_string(none)});
        mouse(WM_LBUTTONUP, b.CenterPoint().x, b.CenterPoint().y);
        pumpMessages();
        EXPECT_EQ(draw(kWidth, kHeight)->at(b.left + 3, b.top + 3), kGrey);
    });
}

TEST_F(QuastelTest, ABoardNotUpWithinFiveSecondsLeavesEverythingAsItWas)
{
    row();
    const CRect b = standardButton(kWidth);
    on(0, [&] {
        // Taken before the failed binding, as the reference for the pixel comparison.
        auto before = draw(kWidth, kHeight);
        // The link is down only around the put; it is up again before the second drawing and the
        // press, so both show the old binding at work.
        fake.setState(fakeisdb::State::LinkDown);
        put({"SetParamID", "dsyMgr_dateTimeState"});
        fake.setState(fakeisdb::State::Up);
        auto after = draw(kWidth, kHeight);
        int differ = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) differ += before->at(x, y) != after->at(x, y);
        EXPECT_EQ(differ, 0);
        // Two blank pictures would be equal as well, so the label is checked on its own.
        EXPECT_GT(after->count(kBlack, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}), 0) << "the label stays";
        // Still bound as before: a press writes the grid type.
        fake.clearJournal();
        mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, b.CenterPoint().x, b.CenterPoint().y);
        // The line carries the identifier of the grid type, so the binding did not move to the
        // other parameter.
        EXPECT_EQ(lines("Set"), std::vector<std::string>{write("GRATframe")});
    });
}

TEST_F(QuastelTest, UnboundItWritesNothingAndOlderBagsKeepTheDefaultName)
{
    // Created without row(), so SetParamID is never put; the two mouse messages and Enter must
    // leave the journal without a write.
    create(CRect(10, 10, 10 + kWidth, 10 + kHeight));
    const CRect b = standardButton(kWidth);
    mouse(WM_LBUTTONDOWN, b.CenterPoint().x, b.CenterPoint().y, MK_LBUTTON);
    mouse(WM_LBUTTONUP, b.CenterPoint().x, b.CenterPoint().y);
    key(VK_RETURN);
    EXPECT_TRUE(lines("Set").empty());
    EXPECT_EQ(draw(kWidth, kHeight)->count(kBlack, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}), 0);

    // The controls come from dialog 400 in the test program's own resources: 401 falls back to the
    // default name, 402 has a stored one.
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    auto name = [&](int id) {
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, id));
        CString v;
        // A control that failed to load has no site; the name then stays empty and the comparison
        // fails instead of crashing.
        if (s) s->GetProperty(s->GetDispID("Name"), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    EXPECT_EQ(name(401), "QA Single Enum Button");
    EXPECT_EQ(name(402), "Grat:Frame");
    DestroyWindow(panel);
    EXPECT_EQ(classesText("QUASTEL.QuastelCtrl.1\\CLSID"), "{CE05E69E-4BEA-11D3-BDFB-0002E2000001}");
    EXPECT_EQ(classesText("CLSID\\{CE05E69E-4BEA-11D3-BDFB-0002E2000001}"), "Quastel Control");
}

}  // namespace
