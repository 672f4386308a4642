// The source tabs on a two-channel model (the fake's "hwAccount_Scope_config"
// names it; the model is read once per process, hence a program of its own):
// every page, Math and Reference too, has only the top row's two buttons.
#include "source_tabs_host.h"

ENUMHOST_EVENT_SINK()

namespace {

using namespace srchost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("nerrowind2"));

const char* const kParam = "mask_copySource";

class TwoChannelTest : public enumhost::Host {
protected:
    TwoChannelTest() : Host("NERROWIND.NerrowindCtrl.1") {}
    void SetUp() override
    {
        Host::SetUp();
        fake.setText("hwAccount_Scope_config", -1, "Qrs5810");
        connection = std::make_unique<Connection>();
    }
    void TearDown() override
    {
        Host::TearDown();
        connection.reset();
    }
    std::unique_ptr<Connection> connection;
};

TEST_F(TwoChannelTest, EveryPageHasTwoButtons)
{
    const int width = static_cast<int>(GetBaseUnits() * 12), height = static_cast<int>(GetBaseUnits() * 16);
    for (int selected : {0, 4, 8}) {
        SCOPED_TRACE("page of source " + std::to_string(selected));
        std::vector<fakeisdb::Offered> list;
        for (long id : kIds) list.push_back({id, "", true});
        fake.setOffered(kParam, -1, list);
        fake.setLong(kParam, -1, kIds[selected]);
        create(CRect(0, 0, width, height));
        puts({{"LabelStyle", 3L}, {"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
        pumpMessages();
        auto p = draw(width, height);
        const Card c(width, 3);
        for (int i = 0; i < 4; ++i) {
            const CRect b = c.button(i);
            const COLORREF face = p->at(b.left + 1, b.top + b.Height() / 2);
            if (i < 2) EXPECT_EQ(face, i == 0 ? kWhite : kRaised) << i;
            else EXPECT_EQ(face, kShown) << i;
        }
        // Where the third button would be a click writes nothing.
        fake.clearJournal();
        host.events.clear();
        const CPoint third = c.button(2).CenterPoint();
        mouse(WM_LBUTTONDOWN, third.x, third.y, MK_LBUTTON);
        EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
        EXPECT_TRUE(host.events.empty());
        const CPoint second = c.button(1).CenterPoint();
        mouse(WM_LBUTTONDOWN, second.x, second.y, MK_LBUTTON);
        EXPECT_EQ(fake.longValue(kParam, -1), kIds[selected + 1]);
    }
}

}  // namespace
