// The simple live channel selector on the fake instrument server (a four-channel
// model): the plate against a model built here from its points, the channel
// icons, the host's puts and the user's clicks in both behaviours, persistence
// of older versions and the registration.
#include "simple_selector_host.h"

SIMPLEHOST_EVENT_SINK()

namespace {

using namespace srchost;
using simplehost::Bag;
using simplehost::kChannelsId;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("rothmere"));

// One colour per channel, in button order, expected at a fixed point of each icon.
const COLORREF kIconMarkers[4] = {RGB(255, 255, 0), RGB(80, 165, 249), RGB(249, 80, 240), RGB(0, 255, 0)};

class RothmereTest : public simplehost::Host {
protected:
    // Counts the pixels that differ from the model and returns that number. seen is added to, not
    // reset, so the caller passes it zeroed.
    RothmereTest() : Host("ROTHMERE.RothmereCtrl.1", "Qrs5110", kChannelsId) {}
    // The plate's pixels that differ from its model outside the title and the buttons.
    int mismatches(const Pixels& p, int W, int H, int seen[4])
    {
        const Plate plate(W);
        // The three areas share one outline and scale and differ in their last argument alone: 2 *
        // s for the shadow, 0 for the edge and s for the face.
        const Area shadow(plate.outline(), plate.x0, 0, plate.u, 2 * s), edge(plate.outline(), plate.x0, 0, plate.u, 0),
            face(plate.outline(), plate.x0, 0, plate.u, s);
        const Pixels model = paintModel(W, H, kBackground, {{&shadow, kBlack}, {&edge, kEdge}, {&face, kShown}});
        const int titleBottom = static_cast<int>(plate.u * (s + 2.4));
        const int titleLeft = static_cast<int>(plate.x0 + plate.u * 2), titleRight = static_cast<int>(plate.x0 + plate.u * (C - 2));
        const COLORREF named[4] = {kBackground, kBlack, kEdge, kShown};
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Leaves out the box around the title; the buttons, grown by a pixel on each side,
                // are left out below. Both are checked by the tests themselves.
                bool skip = y > 1 && y < titleBottom && x > titleLeft && x < titleRight;
                for (int i = 0; i < 4; ++i) {
                    CRect b = plate.button(i);
                    b.InflateRect(1, 1);
                    skip = skip || b.PtInRect(CPoint(x, y));
                }
                if (skip) continue;
                const COLORREF want = model.at(x, y);
                // Counts the colours the model asks for, not those found, so the caller can tell
                // that background, shadow, edge and face all took part.
                for (int i = 0; i < 4; ++i) seen[i] += want == named[i];
                // wrong rises only on a mismatch, because && stops before it otherwise. The first
                // four are described and the rest just counted, which keeps a badly wrong plate
                // from flooding the log.
                if (p.at(x, y) != want && ++wrong < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << colour(p.at(x, y)) << " not " << colour(want);
            }
        return wrong;
    }
};

TEST_F(RothmereTest, ThePlateIsShadowEdgeAndFaceWithAWhiteTitle)
{
    make();
    // Selects the second button, so one pressed and three raised buttons are examined in the same
    // picture.
    put({"Channel", 1L});
    auto drawing = picture();
    const Pixels p(*drawing);
    int seen[4] = {0, 0, 0, 0};
    EXPECT_EQ(mismatches(p, width(), height(), seen), 0);
    for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << i;
    const Plate plate(width());
    int title = 0;
    // The title's shape is not compared; some white above the buttons is enough.
    for (int y = 0; y < static_cast<int>(plate.u * (s + 2.4)); ++y)
        for (int x = 0; x < width(); ++x) title += p.at(x, y) == kWhite;
    EXPECT_GT(title, 0);
    // The buttons with their channel's icon, the selected one pressed.
    for (int i = 0; i < 4; ++i) {
        const CRect b = plate.button(i);
        const bool pressed = i == 1;
        EXPECT_EQ(p.at(b.left + 1, b.top + b.Height() / 2), pressed ? kWhite : kRaised) << i;
        EXPECT_EQ(p.at(b.left + b.Width() / 2, b.top), pressed ? kBlack : kWhite) << i;
        // Two points of the icon: the first carries the channel's colour, the second must let the
        // button's face show through, white when pressed and raised colour otherwise.
        const CPoint marker = srchost::Card::picture(b, 9, 9), corner = srchost::Card::picture(b, 24, 8);
        EXPECT_EQ(p.at(marker.x, marker.y), kIconMarkers[i]) << i;
        EXPECT_EQ(p.at(corner.x, corner.y), pressed ? kWhite : kRaised) << i;
    }
}

// One action and the whole state expected after it: the events it fired, the Channel property, and
// a letter for each button, P for pressed and R for raised.
struct Step {
    char op;   // c Channel put, b Behavior put; k click, p press, r release channel
    long arg;
    std::vector<std::string> events;
    long channel;
    const char* faces;
};

TEST_F(RothmereTest, PutsAndClicksInEachBehaviour)
{
    using E = std::vector<std::string>;
    // The Momentary case in numbers: after a click on 2, Behavior 1 makes Channel read 5; pressing
    // button 0 makes it 0 until the release returns it to 5; Behavior 0 then restores 0, the last
    // one clicked, not 2.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a put selects and reports, also the selected channel; out of range ignored",
         {{'c', 2, E{"ChannelChange 2"}, 2, "RRPR"}, {'c', 2, E{"ChannelChange 2"}, 2, "RRPR"},
          {'c', 4, E{}, 2, "RRPR"}, {'c', -1, E{}, 2, "RRPR"}, {'c', 5, E{}, 2, "RRPR"}}},
        {"LastSelected: a click on another channel reports, on the selected one nothing",
         {{'k', 1, E{"ChannelChange 1"}, 1, "RPRR"}, {'k', 1, E{}, 1, "RPRR"}, {'k', 3, E{"ChannelChange 3"}, 3, "RRRP"}}},
        {"Momentary: puts ignored, pressed only while held, back to the last selected",
         {{'k', 2, E{"ChannelChange 2"}, 2, "RRPR"}, {'b', 1, E{}, 5, "RRRR"}, {'c', 1, E{}, 5, "RRRR"},
          {'p', 0, E{"ChannelChange 0"}, 0, "PRRR"}, {'r', 0, E{}, 5, "RRRR"},
          {'k', 0, E{"ChannelChange 0"}, 5, "RRRR"}, {'b', 0, E{}, 0, "PRRR"}}},
        {"Behavior 2 blocks puts like 1 and keeps a clicked channel like 0",
         {{'c', 1, E{"ChannelChange 1"}, 1, "RPRR"}, {'b', 2, E{}, 5, "RRRR"}, {'c', 3, E{}, 5, "RRRR"},
          {'k', 3, E{"ChannelChange 3"}, 3, "RRRP"}, {'k', 3, E{}, 3, "RRRP"}, {'b', 0, E{}, 3, "RRRP"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a new control, so no last channel carries over from the case
        // before.
        make();
        const Plate plate(width());
        int n = 0;
        for (const Step& st : k.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            // Worked out for every step but used only by the mouse ones. The arithmetic keeps put
            // values such as -1, 4 and 5 from asking for a button that does not exist: they give
            // 0, 0 and 1.
            const POINT at = centre(plate.button(static_cast<int>(st.arg < 0 ? 0 : st.arg % 4)));
            switch (st.op) {
            case 'c': put({"Channel", st.arg}); break;
            case 'b': put({"Behavior", st.arg}); break;
            case 'k': click(at); break;
            case 'p': press(at); break;
            case 'r': release(at); break;
            }
            EXPECT_EQ(sink.take(), st.events);
            EXPECT_EQ(number("Channel"), st.channel);
            EXPECT_EQ(faces(*picture(), plate), st.faces);
        }
    }
}

TEST_F(RothmereTest, ResizingBuildsThePlateAgainAtTheNextPaint)
{
    make();
    const int wider = width() + 60;
    ::SetWindowPos(window(), nullptr, 0, 0, wider, height(), SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    int seen[4] = {0, 0, 0, 0};
    // This drawing comes before the click, so the plate dropped by the resize has been rebuilt at
    // the new width.
    EXPECT_EQ(mismatches(Pixels(*picture(wider, height())), wider, height(), seen), 0);
    // Aims with the wider layout, so the hit test must follow the new size as well as the
    // painting.
    click(centre(Plate(wider).button(3)));
    EXPECT_EQ(sink.take(), std::vector<std::string>{"ChannelChange 3"});
}

TEST_F(RothmereTest, StreamsKeepNameAndBehaviourByVersionButNeverTheChannel)
{
    // Each bag holds Behavior 1 and the name Trigger, and the version decides what is read: 1.0
    // takes neither, 1.1 only the behaviour, 1.2 both.
    struct Case {
        long version;
        long behavior;
        const char* name;
    } cases[] = {{0x10000, 0, "QA SimpleLiveChan"}, {0x10001, 1, "QA SimpleLiveChan"}, {0x10002, 1, "Trigger"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        Bag bag{{"_Version", k.version}, {"Behavior", 1}, {"Channel", 2}};
        bag.text("Name", "Trigger");
        load(&bag);
        EXPECT_EQ(number("Behavior"), k.behavior);
        EXPECT_EQ(text("Name"), k.name);
        // The bag's Channel 2 is ignored in every version, so the control reads 5 and no button is
        // pressed.
        EXPECT_EQ(number("Channel"), 5);
        EXPECT_EQ(faces(*picture(), Plate(width())), "RRRR");
    }
    make();
    // A channel is selected first, so its absence from the saved bag is not just the lack of a
    // selection.
    puts({{"Channel", 3L}, {"Name", "Delay"}});
    Bag saved;
    save(&saved);
    EXPECT_TRUE(saved.has("Name"));
    EXPECT_TRUE(saved.has("Behavior"));
    EXPECT_FALSE(saved.has("Channel"));
}

TEST_F(RothmereTest, TheRegistryNamesTheControl)
{
    make();
    // The numbers are part of the control's interface: hosts may call by them, and the control's
    // design-time methods test for 3 as Behavior.
    EXPECT_EQ(site()->GetDispID("Name"), 1);
    EXPECT_EQ(site()->GetDispID("Channel"), 2);
    EXPECT_EQ(site()->GetDispID("Behavior"), 3);
    EXPECT_EQ(text("Name"), "QA SimpleLiveChan");
    EXPECT_EQ(classesText("ROTHMERE.RothmereCtrl.1\\CLSID"), "{120684E6-3F5A-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("ROTHMERE.RothmerePropPage.1\\CLSID"), "{120684E7-3F5A-11D3-8271-0090270706D7}");
    EXPECT_EQ(classesText("CLSID\\{120684E6-3F5A-11D3-8271-0090270706D7}"), "Rothmere Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{120684E3-3F5A-11D3-8271-0090270706D7}\\1.2"));
}

}  // namespace
