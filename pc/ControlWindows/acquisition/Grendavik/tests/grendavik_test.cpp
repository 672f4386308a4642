// The graticule size panel on the panel bench, over the fake instrument
// server, inside an application whose main window takes the commands: Setup
// posts the zoom set-up command there, Close closes, the web-page flag moves
// Close only once the host writes it, and the host values reach no widget.
#include "zoom_bench.h"

#include "binding_bench.h"

namespace {

using namespace zbench;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("grendavik"));

const char* const kProgId = "GRENDAVIK.GrendavikCtrl.1";
constexpr int kSplit = 231, kSetup = 205, kClose = 204;

// The application's main window: the commands posted to it, in order.
class MainWindow : public BenchHost {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back({static_cast<long>(wParam), static_cast<long>(lParam)});
        return TRUE;
    }
    std::vector<std::pair<long, long>> commands;
};

class GrendavikTest : public PanelTest {};

}  // namespace

TEST_F(GrendavikTest, SetupPostsTheZoomSetupCommandToTheMainWindowAndStaysOpen)
{
    zoomInstrument(kLargeModel);
    CWinApp app("grendavik test");
    MainWindow main;
    app.m_pMainWnd = &main;
    BenchPanel panel(kProgId, main, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    pressItem(panel, kSetup);
    EXPECT_EQ(main.commands, (std::vector<std::pair<long, long>>{{33266, 0}}));
    EXPECT_TRUE(::IsWindow(panel.hwnd()));
    EXPECT_TRUE(main.events.empty());
    pressItem(panel, kClose);
    EXPECT_EQ(main.events, (std::vector<std::string>{"CloseControl"}));
    panel.closeAsHost();
    app.m_pMainWnd = nullptr;
}

TEST_F(GrendavikTest, WithoutAMainWindowSetupDoesNothing)
{
    zoomInstrument(kLargeModel);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    pressItem(panel, kSetup);
    EXPECT_TRUE(host.events.empty());
    panel.closeAsHost();
}

TEST_F(GrendavikTest, CloseShowsUntilTheHostWritesOnWebPageAndTheHostValuesReachNoWidget)
{
    zoomInstrument(kLargeModel);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    expectMembers(panel,
                  {{"OnWebPage", 1}, {"HostName", 2}, {"HostConnection", 3}, {"GetGeneralHelpID", 4},
                   {"WindowStatusNotify", 5}},
                  {"AutoConnection", "PersistentLong1", "SuppressDisplayCtrlsActivation"});
    EXPECT_EQ(panel.helpId(), 393412);
    EXPECT_TRUE(panel.flag("OnWebPage"));
    EXPECT_TRUE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", true);
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.putFlag("OnWebPage", false);
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_TRUE(panel.itemShown(kSetup));
    const std::string name = benchLocalName();
    panel.putText("HostName", name.c_str());
    panel.putLong("HostConnection", 1);
    EXPECT_EQ(panel.text("HostName"), name);
    EXPECT_EQ(panel.number("HostConnection"), 1);
    EXPECT_EQ(panel.itemText(kSplit, "HostName"), "");
    expectBindings(panel, {{kSplit, "SetParamID", "zoomMgr_graticuleSplit", PARAM_zoomMgr_graticuleSplit}});
    // Nothing follows the host's notification.
    fake().clearJournal();
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(kClose));
    EXPECT_TRUE(writes(PARAM_zoomMgr_graticuleSplit).empty());
    panel.closeAsHost();
}
