// The simple channel and reference tabs on the fake instrument server (a
// four-channel model): the two-tab card against a model built here from its
// points, the masked icon faces, the resets, the click rule of "LastSelected",
// the tab reports, persistence and the registration.
#include "simple_selector_host.h"

SIMPLEHOST_EVENT_SINK()

namespace {

using namespace simplehost;
using srchost::kBlack;
using srchost::kEdge;
using srchost::kRaised;
using srchost::kShown;
using srchost::kWhite;
using srchost::Pixels;

// Runs while globals are initialised, before the tests start. The pointer is there to make the
// call happen; googletest owns the environment and deletes it.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("hollisant"));

// The icons' markers: channels 1-4, then references 1-4.
const COLORREF kMarkers[8] = {RGB(255, 255, 0),   RGB(80, 165, 249),  RGB(249, 80, 240),  RGB(0, 255, 0),
                              RGB(241, 241, 241), RGB(204, 204, 255), RGB(255, 204, 255), RGB(204, 255, 204)};

// Each test drives the control from outside, through its dispatch names, its pixels and the events
// the sink collects, on a four-channel model.
class HollisantTest : public Host {
protected:
    HollisantTest() : Host("HOLLISANT.HollisantCtrl.1", "Qrs5110", kTabsId) {}
    // Calls a method without arguments by name. A failed call is reported with that name, but the
    // test goes on.
    void call(const char* method)
    {
        EXPECT_EQ(invoke(method, DISPATCH_METHOD, nullptr, 0, nullptr), S_OK) << method;
    }
};

// The reference page comes first because a new control opens on the channels: the first case
// proves that the page turns, the second that it turns back.
TEST_F(HollisantTest, TheTwoTabCardIsPaintedRegionByRegion)
{
    make();
    const Card c(width());
    struct Case {
        const char* reset;
        int shown;
    } cases[] = {{"ResetWfm", 1}, {"ResetChannel", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reset);
        call(k.reset);
        auto drawing = picture();
        const Pixels p(*drawing);
        int seen[4] = {0, 0, 0, 0};
        // No mismatches alone could also mean that a region is absent from picture and model
        // alike, so the counts in seen must show that each of the four regions had pixels.
        EXPECT_EQ(mismatches(p, cardModel(c, 2, k.shown, width(), height()), c, width(), height(), seen), 0);
        for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << i;
        // No third tab: above the page where it would be, only the background.
        const POINT third = c.tab(2);
        EXPECT_EQ(p.at(third.x, third.y), srchost::kBackground);
        // The middle of the shown tab's top edge: one tab width and one gap along for the second
        // tab, plus half a tab. Looking 3 pixels lower gets past the edge to the face.
        const POINT top = c.at(k.shown * (w + g) + w / 2, 0);
        EXPECT_EQ(p.at(top.x, top.y + 3), kShown);
    }
}

// Samples each button at chosen points: the bare face near its left side, the icon's marker, its
// transparent corner, its own background and the button's top line.
TEST_F(HollisantTest, IconsAreDrawnThroughTheirMasksOnTheButtonsFace)
{
    make();
    const Card c(width());
    struct Case {
        const char* reset;
        long selected;
        int firstIcon;   // index into the markers
    } cases[] = {{"ResetChannel", 1, 0}, {"ResetWfm", 10, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reset);
        call(k.reset);
        // Put after the reset, so that the chosen source lies on the page being shown and one of
        // its buttons is pressed.
        put({"ChanSelection", k.selected});
        auto p = picture();
        for (int i = 0; i < 4; ++i) {
            const CRect b = c.button(i);
            // Pages start at multiples of 4, so the low two bits give the button: 10 & 3 is 2, the
            // third one.
            const bool pressed = (k.selected & 3) == i;
            const COLORREF face = pressed ? kWhite : kRaised;
            EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), face) << i;
            const CPoint marker = srchost::Card::picture(b, 9, 9), keyed = srchost::Card::picture(b, 24, 8),
                         opaque = srchost::Card::picture(b, 6, 22);
            // The reference markers start at index 4, so the third reference button is checked
            // against kMarkers[6].
            EXPECT_EQ(p->at(marker.x, marker.y), kMarkers[k.firstIcon + i]) << i;
            // The keyed corner shows the face; the icon's own background is the state's
            // (a released icon on a pressed face would leave its grey).
            EXPECT_EQ(p->at(keyed.x, keyed.y), face) << i;
            EXPECT_EQ(p->at(opaque.x, opaque.y), face) << i;
            // The top line tells the two states apart as well: black on a pressed button, white on
            // a raised one.
            EXPECT_EQ(p->at(b.left + b.Width() / 2, b.top), pressed ? kBlack : kWhite) << i;
        }
    }
}

TEST_F(HollisantTest, AButtonWithoutAnIconShowsItsNumber)
{
    // A stream may name the Math tab, whose sources have no icons here.
    Bag bag{{"_Version", 0x10000}, {"TabSelection", 4}, {"Selection", 13}};
    // Selection 13 matches none of the sources 4 to 7 on this page, so the four buttons are
    // expected to be raised.
    load(&bag);
    const Card c(width());
    auto p = picture();
    EXPECT_EQ(faces(*p, c), "RRRR");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CRect b = c.button(i);
        int ink = 0, marker = 0;
        // Two pixels are left out on each side, so that the button's black border lines aren't
        // counted as ink.
        for (int y = b.top + 2; y < b.bottom - 2; ++y)
            for (int x = b.left + 2; x < b.right - 2; ++x) {
                const COLORREF v = p->at(x, y);
                ink += v == kBlack;
                for (COLORREF m : kMarkers) marker += v == m;
            }
        // The black number on the bare face, no picture.
        EXPECT_GT(ink, 5);
        EXPECT_EQ(marker, 0);
    }
    // Numbers 1 to 4: each differs from the others.
    auto shape = [&](int i) {
        // Turns a button's inside into a string with one character per pixel, row by row, so that
        // comparing strings compares drawings.
        const CRect b = c.button(i);
        std::string s;
        for (int y = b.top + 2; y < b.bottom - 2; ++y)
            for (int x = b.left + 2; x < b.right - 2; ++x) s += p->at(x, y) == kBlack ? '#' : '.';
        return s;
    };
    EXPECT_NE(shape(0), shape(1));
    EXPECT_NE(shape(1), shape(2));
    EXPECT_NE(shape(2), shape(3));
}

// One action and what must hold right after it: the events fired by that step alone, then the
// values read back from ChanSelection and TabSelection.
struct Step {
    char op;   // c ChanSelection, b Behavior, t TabSelection put; R ResetControl, C ResetChannel, W ResetWfm;
               // k click, p press, r release button; T click tab
    long arg;
    std::vector<std::string> events;
    long selected;
    long tab;
};

TEST_F(HollisantTest, PutsResetsAndClicks)
{
    using E = std::vector<std::string>;
    // ChanSelection reads 13 on a new control and 12 once a selection has been cleared, so the
    // expected values tell "never chosen" from "reset". In the case of the put, clicking 3 and
    // then putting 1 leaves 3 as the last selected; the click on 1 therefore reports, and the next
    // one does not.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"LastSelected: a click on the last selected source reports nothing",
         {{'k', 1, E{"ValueChange 1"}, 1, 0}, {'k', 1, E{}, 1, 0}, {'k', 2, E{"ValueChange 2"}, 2, 0}}},
        {"ResetControl clears the selection and the last selected",
         {{'k', 0, E{"ValueChange 0"}, 0, 0}, {'R', 0, E{}, 12, 0}, {'k', 0, E{"ValueChange 0"}, 0, 0}}},
        {"a put remembers the selection it replaced: a click on its button reports",
         {{'k', 3, E{"ValueChange 3"}, 3, 0}, {'c', 1, E{"ValueChange 1"}, 1, 0}, {'k', 1, E{"ValueChange 1"}, 1, 0},
          {'k', 1, E{}, 1, 0}}},
        {"Momentary: every click reports and nothing stays pressed",
         {{'k', 2, E{"ValueChange 2"}, 2, 0}, {'b', 1, E{}, 12, 0}, {'c', 0, E{}, 12, 0},
          {'p', 0, E{"ValueChange 0"}, 0, 0}, {'r', 0, E{}, 12, 0}, {'k', 0, E{"ValueChange 0"}, 12, 0},
          {'b', 0, E{}, 2, 0}}},
        {"a TabSelection put shows nothing new and reports nothing",
         {{'t', 8, E{}, 13, 0}, {'t', 4, E{}, 13, 0}}},
        {"the resets turn the page without a report; a tab click reports a new tab only",
         {{'W', 0, E{}, 13, 8}, {'T', 1, E{"TabChange 8"}, 13, 8}, {'C', 0, E{}, 13, 0}, {'W', 0, E{}, 13, 8},
          {'T', 1, E{}, 13, 8}, {'T', 0, E{"TabChange 0"}, 13, 0}, {'k', 1, E{"ValueChange 1"}, 1, 0},
          {'T', 1, E{"TabChange 8"}, 1, 8}, {'k', 0, E{"ValueChange 8"}, 8, 8}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts on a new control; the steps within a case build on one another.
        make();
        const Card c(width());
        int n = 0;
        for (const Step& s : k.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            // Worked out for each step, though just the mouse steps use it. The remainder keeps
            // the index within the four buttons for arguments such as the 8 of a TabSelection put.
            const POINT at = centre(c.button(static_cast<int>(s.arg % 4)));
            switch (s.op) {
            case 'c': put({"ChanSelection", s.arg}); break;
            case 'b': put({"Behavior", s.arg}); break;
            case 't': put({"TabSelection", s.arg}); break;
            case 'R': call("ResetControl"); break;
            case 'C': call("ResetChannel"); break;
            case 'W': call("ResetWfm"); break;
            case 'k': click(at); break;
            case 'p': press(at); break;
            case 'r': release(at); break;
            case 'T': click(c.tab(static_cast<int>(s.arg))); break;
            }
            // Taking the events also empties the sink, so a step that expects none would show a
            // stray one of its own, not leftovers from the step before.
            EXPECT_EQ(sink.take(), s.events);
            EXPECT_EQ(number("ChanSelection"), s.selected);
            EXPECT_EQ(number("TabSelection"), s.tab);
        }
    }
}

TEST_F(HollisantTest, AutoRefreshIsOnlyKept)
{
    make();
    EXPECT_EQ(number("AutoRefresh"), 0);
    put({"AutoRefresh", 1L});
    // Tested against 0 and not 1, because a true VARIANT_BOOL is -1.
    EXPECT_NE(number("AutoRefresh"), 0);
    EXPECT_TRUE(sink.take().empty());
    EXPECT_EQ(number("ChanSelection"), 13);
}

// The stream is marked 1.0, too old to carry Name and Behavior, so a reload brings back their
// defaults while the page and the selection survive.
TEST_F(HollisantTest, SavedAsTheFirstVersionSoEveryReloadStartsLastSelected)
{
    make();
    puts({{"Behavior", 1L}, {"Name", "Refs"}});
    call("ResetWfm");
    Bag saved;
    save(&saved);
    EXPECT_TRUE(saved.has("TabSelection"));
    EXPECT_TRUE(saved.has("Selection"));
    EXPECT_FALSE(saved.has("Name"));
    EXPECT_FALSE(saved.has("Behavior"));
    load(&saved);
    EXPECT_EQ(number("Behavior"), 0);
    EXPECT_EQ(text("Name"), "Source");
    EXPECT_EQ(number("TabSelection"), 8);
    EXPECT_EQ(number("ChanSelection"), 12);   // "Momentary" had cleared it before the save
    // The page shows sources 8 to 11, so the restored 12 presses no button.
    EXPECT_EQ(faces(*picture(), Card(width())), "RRRR");
}

TEST_F(HollisantTest, TheRegistryNamesTheControl)
{
    make();
    const char* const names[] = {"Name", "AutoRefresh", "TabSelection", "ChanSelection", "Behavior",
                                 "ResetControl", "ResetChannel", "ResetWfm"};
    // The names stand in the order of their dispatch ids, starting at 1. Clients may bind to the
    // numbers, so a reordered map would break them even with the names unchanged.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(site()->GetDispID(names[i]), i + 1) << names[i];
    EXPECT_EQ(site()->GetDispID("AboutBox"), DISPID_ABOUTBOX);
    EXPECT_EQ(classesText("HOLLISANT.HollisantCtrl.1\\CLSID"), "{68E67B4B-0947-11D5-80A6-00B0D0AC33D8}");
    // The property page has a class id of its own, one above the control's in the first group.
    EXPECT_EQ(classesText("HOLLISANT.HollisantPropPage.1\\CLSID"), "{68E67B4C-0947-11D5-80A6-00B0D0AC33D8}");
    EXPECT_EQ(classesText("CLSID\\{68E67B4B-0947-11D5-80A6-00B0D0AC33D8}"), "Hollisant Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{68E67B48-0947-11D5-80A6-00B0D0AC33D8}\\1.0"));
}

}  // namespace
