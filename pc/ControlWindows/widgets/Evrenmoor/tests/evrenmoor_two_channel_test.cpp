// The live channel selector on a two-channel model (a program of its own: the
// model is read once per process): buttons 1 and 2 only.
#include "source_tabs_host.h"

ENUMHOST_EVENT_SINK()

namespace {

using namespace srchost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("evrenmoor2"));

const char* const kParam = "trigMgr_delaySource";

class TwoChannelTest : public enumhost::Host {
protected:
    TwoChannelTest() : Host("EVRENMOOR.EvrenmoorCtrl.1") {}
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

TEST_F(TwoChannelTest, OnlyTheFirstTwoChannelsHaveButtons)
{
    std::vector<fakeisdb::Offered> list;
    for (int i = 0; i < 4; ++i) list.push_back({kIds[i], "", true});
    fake.setOffered(kParam, -1, list);
    fake.setLong(kParam, -1, kIds[0]);
    const int size = 200;
    create(CRect(0, 0, size, size));
    puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
    pumpMessages();
    auto p = draw(size, size);
    // The buttons' raised or pressed faces, found along the rows of the plate.
    int white = 0, raised = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const COLORREF c = p->at(x, y);
            white += c == kWhite;
            raised += c == kRaised;
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(raised, 0);
    // The second row holds no button: its rows show only the plate and the background.
    const Plate plate(size);
    const CRect first = plate.button(0), second = plate.button(1);
    const int top = first.top + static_cast<int>(plate.u * 3.8), bottom = first.bottom + static_cast<int>(plate.u * 3.8);
    const int left = first.left, right = second.right;
    const RECT row{left, top, right, bottom};
    EXPECT_EQ(p->count(kRaised, row) + p->count(kWhite, row) + p->count(grey(kRaised), row), 0);
    // A click where the third would be writes nothing.
    fake.clearJournal();
    const POINT third{(first.left + first.right) / 2, (top + bottom) / 2};
    ::SendMessageA(widget->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, enumhost::point(third.x, third.y));
    pumpMessages();
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
    EXPECT_EQ(std::stol(text("CurrentChannel")), 0);
}

}  // namespace
