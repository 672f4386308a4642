// The simple live channel selector on a two-channel model (a program of its own:
// the model is read once per process): channels 0 and 1 only.
#include "simple_selector_host.h"

SIMPLEHOST_EVENT_SINK()

namespace {

using namespace simplehost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("rothmere2"));

class TwoChannelTest : public Host {
protected:
    TwoChannelTest() : Host("ROTHMERE.RothmereCtrl.1", "Qrs5810", kChannelsId) {}
};

TEST_F(TwoChannelTest, OnlyTheTopRowExistsAndLaterChannelsAreRefused)
{
    make();
    const srchost::Plate plate(width());
    for (long channel : {2L, 3L}) put({"Channel", channel});
    EXPECT_TRUE(sink.take().empty());
    EXPECT_EQ(number("Channel"), 5);
    put({"Channel", 1L});
    EXPECT_EQ(sink.take(), std::vector<std::string>{"ChannelChange 1"});
    auto p = picture();
    EXPECT_EQ(faces(*p, plate, 2), "RP");
    for (int i = 2; i < 4; ++i) {
        const CRect b = plate.button(i);
        EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), srchost::kShown) << i;
    }
    click(centre(plate.button(2)));
    EXPECT_TRUE(sink.take().empty());
    click(centre(plate.button(0)));
    EXPECT_EQ(sink.take(), std::vector<std::string>{"ChannelChange 0"});
}

}  // namespace
