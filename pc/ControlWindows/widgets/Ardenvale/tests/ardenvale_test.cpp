// The simple source tabs on the fake instrument server (a four-channel model):
// the card painted against a model built here from its points, the buttons'
// faces, the host's puts and the user's clicks in both behaviours, the tab
// reports, persistence of older versions and the registration.
#include "simple_selector_host.h"

// Hosts the control in a test window and checks it from outside, through its properties, its
// events, its pixels and the registry. Host::make creates the widget and paints it once, which
// gives it the rectangles that clicks need; a test then puts properties or sends mouse messages,
// drains the sink with take() and draws a picture to inspect. Card works out the same geometry
// independently, so positions for clicks and for pixel checks do not come from the control. The
// macro stands outside the unnamed namespace because it defines members of simplehost::Sink.
SIMPLEHOST_EVENT_SINK()

namespace {

using namespace simplehost;
using srchost::colour;
using srchost::kBlack;
using srchost::kEdge;
using srchost::kRaised;
using srchost::kShown;
using srchost::kWhite;
using srchost::Pixels;

// Registered while statics are initialised, before the tests run; GoogleTest owns the object, and
// the variable exists only to make the call happen.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ardenvale"));

class ArdenvaleTest : public Host {
protected:
    // The control id must be the one the sink's event map names for the tabs, or ValueChange and
    // TabChange would not reach the sink.
    ArdenvaleTest() : Host("ARDENVALE.ArdenvaleCtrl.1", "Qrs5110", kTabsId) {}
};

// Compares every pixel outside texts and buttons with a model painted in the same layer order,
// once for each shown tab.
TEST_F(ArdenvaleTest, TheCardIsPaintedRegionByRegionWithoutALabelBand)
{
    make();
    const Card c(width());
    for (int shown : {0, 1, 2}) {
        SCOPED_TRACE("tab " + std::to_string(shown));
        put({"TabSelection", 4L * shown});
        auto drawing = picture();
        const Pixels p(*drawing);
        // Counts how often the model asks for background, edge, shadow and shown face. Requiring
        // each above zero keeps the comparison from passing on a model that lacks one of them.
        int seen[4] = {0, 0, 0, 0};
        EXPECT_EQ(mismatches(p, cardModel(c, 3, shown, width(), height()), c, width(), height(), seen), 0);
        for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << i;
        // The card starts at the top: the shown tab's light top edge over its dark face.
        const POINT top = c.at(shown * (w + g) + w / 2, 0);
        EXPECT_EQ(p.at(top.x, top.y), kEdge);
        EXPECT_EQ(p.at(top.x, top.y + 3), kShown);
        // The long name and the tab texts are white.
        int white = 0;
        // The comparison skips the strip of the long name, so the text is checked here only by the
        // presence of white pixels.
        for (int y = static_cast<int>(c.u * (A + c.s)); y < static_cast<int>(c.u * (A + c.s + 2.4)); ++y)
            for (int x = 0; x < width(); ++x) white += p.at(x, y) == kWhite;
        EXPECT_GT(white, 0);
    }
}

TEST_F(ArdenvaleTest, TheButtonOfTheSelectionIsPressedAndNoneIsEverGrey)
{
    make();
    EXPECT_EQ(faces(*picture(), Card(width())), "RRRR");   // a new widget presses nothing
    // 13 is what a new widget reads; it lies beyond the twelve sources 0 to 11, so no page has a
    // button for it.
    EXPECT_EQ(number("ChanSelection"), 13);
    const Card c(width());
    // The expected letter sits at selected minus tab: source 5 on tab 4 is button 1, hence "RPRR".
    // Source 5 on tab 0 belongs to another page and 12 to none, so both leave all four raised.
    struct Case {
        long tab, selected;
        const char* faces;
    } cases[] = {{0, 2, "RRPR"}, {4, 5, "RPRR"}, {8, 11, "RRRP"}, {0, 5, "RRRR"}, {4, 12, "RRRR"}};
    for (const Case& k : cases) {
        SCOPED_TRACE("tab " + std::to_string(k.tab) + ", source " + std::to_string(k.selected));
        puts({{"TabSelection", k.tab}, {"ChanSelection", k.selected}});
        auto p = picture();
        EXPECT_EQ(faces(*p, c), k.faces);
        for (int i = 0; i < 4; ++i) {
            const CRect b = c.button(i);
            const bool pressed = k.faces[i] == 'P';
            // The middle of the top edge tells the states apart: black when pressed, white when
            // raised.
            EXPECT_EQ(p->at(b.left + b.Width() / 2, b.top), pressed ? kBlack : kWhite) << i;
            // The source's own picture, its marker at (9, 9).
            const CPoint marker = srchost::Card::picture(b, 9, 9);
            // The marker colours are indexed by source number, so button 3 on tab 8 must show
            // marker 11; a picture taken from another page would fail here.
            EXPECT_EQ(p->at(marker.x, marker.y), srchost::kMarkers[k.tab + i]) << i;
        }
    }
}

// One step of the host or the user and what it must give.
struct Step {
    char op;   // c ChanSelection, b Behavior, t TabSelection put; k click, p press, r release button; T click tab; g page
    // The value to put for c, b and t, a button index for k, p and r, a tab index for T; g ignores
    // it.
    long arg;
    // The exact events of this step in order; an empty list demands silence.
    std::vector<std::string> events;
    long selected;       // ChanSelection afterwards
    const char* faces;   // the buttons of the shown page afterwards
};

class ArdenvaleSteps : public ArdenvaleTest {
protected:
    // Checks events, selection and faces after every step, so a failure names the first step that
    // went wrong. State carries over from step to step.
    void run(const std::vector<Step>& steps)
    {
        const Card c(width());
        int n = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(++n) + " " + s.op + std::to_string(s.arg));
            switch (s.op) {
            case 'c': put({"ChanSelection", s.arg}); break;
            case 'b': put({"Behavior", s.arg}); break;
            case 't': put({"TabSelection", s.arg}); break;
            // A click is press and release together, so in Momentary the state seen after it is
            // the released one; p and r look at the two halves apart.
            case 'k': click(centre(c.button(static_cast<int>(s.arg)))); break;
            case 'p': press(centre(c.button(static_cast<int>(s.arg)))); break;
            case 'r': release(centre(c.button(static_cast<int>(s.arg)))); break;
            case 'T': click(c.tab(static_cast<int>(s.arg))); break;
            case 'g': click(c.page()); break;
            }
            // take() empties the sink, which leaves the next step with its own events only.
            EXPECT_EQ(sink.take(), s.events);
            EXPECT_EQ(number("ChanSelection"), s.selected);
            EXPECT_EQ(faces(*picture(), c), s.faces);
        }
    }
};

TEST_F(ArdenvaleSteps, PutsAndClicksInEachBehaviour)
{
    using E = std::vector<std::string>;
    // In these rows 13 is a new widget's selection and 12 what ChanSelection reads once Behavior
    // has left 0 and no source is held or kept. The event carries a short, so 70000 arrives as
    // 70000 - 65536 = 4464 while the property keeps 70000. In the put row the selection that
    // returns is 1, the one that 3 replaced, not 3 itself.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"LastSelected: every click reports, also on the selected source",
         {{'k', 1, E{"ValueChange 1"}, 1, "RPRR"}, {'k', 1, E{"ValueChange 1"}, 1, "RPRR"},
          {'k', 3, E{"ValueChange 3"}, 3, "RRRP"}}},
        {"a put is not range-checked and reports its low 16 bits",
         {{'c', 70000, E{"ValueChange 4464"}, 70000, "RRRR"}, {'c', 2, E{"ValueChange 2"}, 2, "RRPR"},
          {'c', 2, E{"ValueChange 2"}, 2, "RRPR"}}},
        {"Momentary: puts ignored, pressed only while held, back to the last selected",
         {{'k', 2, E{"ValueChange 2"}, 2, "RRPR"}, {'b', 1, E{}, 12, "RRRR"}, {'c', 3, E{}, 12, "RRRR"},
          {'p', 0, E{"ValueChange 0"}, 0, "PRRR"}, {'r', 0, E{}, 12, "RRRR"}, {'k', 0, E{"ValueChange 0"}, 12, "RRRR"},
          {'b', 0, E{}, 2, "RRPR"}}},
        {"the put's replaced selection is the last selected",
         {{'c', 1, E{"ValueChange 1"}, 1, "RPRR"}, {'c', 3, E{"ValueChange 3"}, 3, "RRRP"},
          {'b', 1, E{}, 12, "RRRR"}, {'b', 0, E{}, 1, "RPRR"}}},
        {"Behavior 2 blocks puts like 1 and keeps a clicked source like 0",
         {{'k', 1, E{"ValueChange 1"}, 1, "RPRR"}, {'b', 2, E{}, 12, "RRRR"}, {'c', 3, E{}, 12, "RRRR"},
          {'k', 0, E{"ValueChange 0"}, 0, "PRRR"}, {'b', 0, E{}, 0, "PRRR"}}},
        {"tab puts report every accepted tab, clicks only a new one",
         {{'t', 6, E{}, 13, "RRRR"}, {'t', 4, E{"TabChange 4"}, 13, "RRRR"}, {'t', 4, E{"TabChange 4"}, 13, "RRRR"},
          {'T', 1, E{}, 13, "RRRR"}, {'T', 0, E{"TabChange 0"}, 13, "RRRR"}, {'T', 2, E{"TabChange 8"}, 13, "RRRR"},
          {'g', 0, E{}, 13, "RRRR"}, {'k', 1, E{"ValueChange 9"}, 9, "RPRR"}, {'T', 0, E{"TabChange 0"}, 9, "RRRR"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh widget for each case, since the rows assume tab 0, Behavior 0 and nothing
        // selected.
        make();
        run(k.steps);
    }
}

// Regions kept from the old width would leave the card in its old place and fail the pixel
// comparison.
TEST_F(ArdenvaleTest, ResizingBuildsTheCardAgainAtTheNextPaint)
{
    make();
    // The card is centred, so 60 more pixels of width move it 30 to the right.
    const int wider = width() + 60;
    ::SetWindowPos(window(), nullptr, 0, 0, wider, height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // Lets the window handle what the resize queued before the picture is taken.
    pumpMessages();
    const Card c(wider);
    auto drawing = picture(wider, height());
    int seen[4] = {0, 0, 0, 0};
    EXPECT_EQ(mismatches(Pixels(*drawing), cardModel(c, 3, 0, wider, height()), c, wider, height(), seen), 0);
    // Clicks follow the card where it is now.
    click(c.tab(2));
    EXPECT_EQ(sink.take(), std::vector<std::string>{"TabChange 8"});
}

// Every bag holds Behavior and Name whatever its version, so a default read back shows that the
// version decided, not a missing entry.
TEST_F(ArdenvaleTest, OlderStreamsLoadWhatTheirVersionHolds)
{
    struct Case {
        const char* what;
        long version;
        bool withSelection;
        long behavior;
        const char* name;
    } cases[] = {{"1.0: Behavior 0, the constructor's name", 0x10000, true, 0, "Source"},
                 {"1.1: Behavior, not yet the name", 0x10001, true, 1, "Source"},
                 {"1.2: both", 0x10002, true, 1, "Saved"},
                 {"no Selection: nothing pressed", 0x10002, false, 1, "Saved"}};
    const Card c(width());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Bag bag{{"_Version", k.version}, {"TabSelection", 4}, {"Behavior", 1}};
        if (k.withSelection) bag = Bag{{"_Version", k.version}, {"TabSelection", 4}, {"Behavior", 1}, {"Selection", 6}};
        // Added after the assignment above on purpose: Bag copies its VARIANTs bit by bit, and a
        // string copied that way would be freed by both bags.
        bag.text("Name", "Saved");
        load(&bag);
        EXPECT_EQ(number("Behavior"), k.behavior);
        EXPECT_EQ(text("Name"), k.name);
        EXPECT_EQ(number("TabSelection"), 4);
        // Selection 6 on tab 4 is button 2, hence "RRPR" below, even though Behavior 1 was loaded
        // with it.
        EXPECT_EQ(number("ChanSelection"), k.withSelection ? 6 : 13);
        EXPECT_EQ(faces(*picture(), c), k.withSelection ? "RRPR" : "RRRR");
        EXPECT_TRUE(sink.take().empty());
    }
}

TEST_F(ArdenvaleTest, ASavedWidgetComesBackAndLoadingSetsNoReportedTab)
{
    make();
    puts({{"Behavior", 2L}, {"TabSelection", 8L}, {"Name", "Ref picker"}});
    // Button 2 on tab 8 is source 10, the value expected after loading.
    click(centre(Card(width()).button(2)));   // kept like "LastSelected"
    Bag saved;
    save(&saved);
    for (const char* name : {"TabSelection", "Selection", "Name", "Behavior"}) EXPECT_TRUE(saved.has(name)) << name;
    // The stream calls the value "Selection"; "ChanSelection" is only its automation name.
    EXPECT_FALSE(saved.has("ChanSelection"));
    // load() makes a new widget first, so whatever is read below came out of the bag.
    load(&saved);
    EXPECT_EQ(number("TabSelection"), 8);
    EXPECT_EQ(number("ChanSelection"), 10);
    EXPECT_EQ(number("Behavior"), 2);
    EXPECT_EQ(text("Name"), "Ref picker");
    // The last reported tab is still 0: a click on the shown Reference tab reports it.
    const Card c(width());
    click(c.tab(2));
    EXPECT_EQ(sink.take(), std::vector<std::string>{"TabChange 8"});
    click(c.tab(2));
    // The first click set the reported tab to 8, so the second one is silent.
    EXPECT_TRUE(sink.take().empty());
}

TEST_F(ArdenvaleTest, TheRegistryAndTheDesignListNameTheControl)
{
    make();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    CALPOLESTR list{};
    CADWORD cookies{};
    // The callee allocates both arrays and each string, and the caller frees them with
    // CoTaskMemFree: strings in the loop, arrays further down.
    ASSERT_EQ(b->GetPredefinedStrings(site()->GetDispID("Behavior"), &list, &cookies), S_OK);
    std::vector<std::string> names;
    for (ULONG i = 0; i < list.cElems; ++i) {
        names.push_back(win32::narrow(list.pElems[i]));
        CoTaskMemFree(list.pElems[i]);
    }
    // Only two of the behaviours are offered in the list; the steps above also use 2, which has no
    // entry.
    ASSERT_EQ(cookies.cElems, 2u);
    VARIANT v;
    VariantInit(&v);
    // A cookie is only a token; this call turns the second one into the value 1 that would be put.
    EXPECT_EQ(b->GetPredefinedValue(site()->GetDispID("Behavior"), cookies.pElems[1], &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 1);
    CoTaskMemFree(list.pElems);
    CoTaskMemFree(cookies.pElems);
    // Balances the reference that QueryInterface added.
    b->Release();
    EXPECT_EQ(names, (std::vector<std::string>{"LastSelected", "Momentary"}));
    // Hosts may bind by these numbers, so they must keep matching the dispatch map.
    EXPECT_EQ(site()->GetDispID("Name"), 1);
    EXPECT_EQ(site()->GetDispID("TabSelection"), 2);
    EXPECT_EQ(site()->GetDispID("ChanSelection"), 3);
    EXPECT_EQ(site()->GetDispID("Behavior"), 4);

    // Control, property page and type library have ids of their own, which differ only in the last
    // digit of the first group: 6, 7 and 3.
    EXPECT_EQ(classesText("ARDENVALE.ArdenvaleCtrl.1\\CLSID"), "{797E7CC6-3B88-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("ARDENVALE.ArdenvalePropPage.1\\CLSID"), "{797E7CC7-3B88-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\{797E7CC6-3B88-11D3-8271-0090270706D7}"), "Ardenvale Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{797E7CC3-3B88-11D3-8271-0090270706D7}\\1.2"));
}

}  // namespace
