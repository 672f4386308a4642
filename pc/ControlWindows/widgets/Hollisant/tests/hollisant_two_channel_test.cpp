// The simple channel and reference tabs on a two-channel model (a program of its
// own: the model is read once per process): both pages have the top row only.
#include "simple_selector_host.h"

SIMPLEHOST_EVENT_SINK()

namespace {

using namespace simplehost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("hollisant2"));

class TwoChannelTest : public Host {
protected:
    TwoChannelTest() : Host("HOLLISANT.HollisantCtrl.1", "Qrs5810", kTabsId) {}
};

TEST_F(TwoChannelTest, BothPagesShowTheTopRowOnly)
{
    make();
    const Card c(width());
    const COLORREF markers[2][2] = {{RGB(255, 255, 0), RGB(80, 165, 249)}, {RGB(241, 241, 241), RGB(204, 204, 255)}};
    int page = 0;
    for (const char* reset : {"ResetChannel", "ResetWfm"}) {
        SCOPED_TRACE(reset);
        EXPECT_EQ(invoke(reset, DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
        auto p = picture();
        EXPECT_EQ(faces(*p, c, 2), "RR");
        for (int i = 0; i < 2; ++i) {
            const CPoint marker = srchost::Card::picture(c.button(i), 9, 9);
            EXPECT_EQ(p->at(marker.x, marker.y), markers[page][i]) << i;
        }
        for (int i = 2; i < 4; ++i) {
            const CRect b = c.button(i);
            EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), srchost::kShown) << i;
        }
        click(centre(c.button(3)));
        EXPECT_TRUE(sink.take().empty());
        ++page;
    }
}

}  // namespace
