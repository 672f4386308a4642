// The simple source tabs on a two-channel model (a program of its own: the model
// is read once per process): every page has the top row of buttons only.
#include "simple_selector_host.h"

SIMPLEHOST_EVENT_SINK()

namespace {

using namespace simplehost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("ardenvale2"));

class TwoChannelTest : public Host {
protected:
    TwoChannelTest() : Host("ARDENVALE.ArdenvaleCtrl.1", "Qrs5810", kTabsId) {}
};

TEST_F(TwoChannelTest, EveryPageShowsTheTopRowOnly)
{
    make();
    const Card c(width());
    for (long tab : {0L, 4L, 8L}) {
        SCOPED_TRACE(tab);
        put({"TabSelection", tab});
        auto p = picture();
        EXPECT_EQ(faces(*p, c, 2), "RR");
        // Where the second row would be, the shown page's face.
        for (int i = 2; i < 4; ++i) {
            const CRect b = c.button(i);
            EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), srchost::kShown) << i;
        }
        sink.take();
        click(centre(c.button(2)));
        EXPECT_TRUE(sink.take().empty());
        click(centre(c.button(1)));
        EXPECT_EQ(sink.take(), std::vector<std::string>{"ValueChange " + std::to_string(tab + 1)});
    }
}

}  // namespace
