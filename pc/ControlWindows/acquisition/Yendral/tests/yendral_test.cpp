// The vertical scale panel on the panel bench, over the fake instrument
// server: the last selected waveform taken at opening and at every host
// notification whatever its value, the two displays bound anew for a channel,
// a math and a reference waveform, what a typed value writes, the host name and
// web-page form and the suppressed activation.
#include "vertical_bench.h"

using namespace vbench;

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("yendral"));
auto* const connection = ::testing::AddGlobalTestEnvironment(new ServerConnection);

constexpr int kSource = 211, kPosition = 213, kScale = 215, kClose = 209;
const char* const kProgId = "VERTICALOCX.VerticalCntrl";

// Names and element indexes of a display: set, get, buddy set, buddy get.
struct Binding {
    std::string set, get, setBuddy, getBuddy;
    long setIndex, getIndex, setBuddyIndex, getBuddyIndex;
    bool operator==(const Binding&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Binding& b)
{
    return os << "{" << b.set << "[" << b.setIndex << "] / " << b.get << "[" << b.getIndex << "], buddy " << b.setBuddy
              << "[" << b.setBuddyIndex << "] / " << b.getBuddy << "[" << b.getBuddyIndex << "]}";
}
Binding binding(const BenchPanel& p, int id)
{
    return {p.itemText(id, "SetParamID"),        p.itemText(id, "GetParamID"),
            p.itemText(id, "SetBuddyParamID"),   p.itemText(id, "GetBuddyParamID"),
            p.itemLong(id, "SetParamIndex"),     p.itemLong(id, "GetParamIndex"),
            p.itemLong(id, "SetBuddyParamIndex"), p.itemLong(id, "GetBuddyParamIndex")};
}

void startInstrument(long lastSelected)
{
    selectChannel(0);
    fake().setLong("wfmMgr_lastSelectedWFM", -1, lastSelected);
}

// A value typed into a display, as its Value takes it.
void type(BenchPanel& p, int id, double v)
{
    COleControlSite* s = p.itemSite(id);
    ASSERT_NE(s, nullptr);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_R8;
    arg.dblVal = v;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&arg, &named, 1, 1};
    EXPECT_EQ(s->m_pDispatch->Invoke(s->GetDispID("Value"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr,
                                     nullptr),
              S_OK);
    pumpMessages();
}

class YendralTest : public ::testing::Test {
protected:
    void TearDown() override { pumpMessages(); }
};

}  // namespace

TEST_F(YendralTest, MathFourOpensOnTheMathPageAndItsScaleIsWritten)
{
    startInstrument(ENUM_WFMmath4);
    setReals("mathMgr_vertScale", 1.0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kSource, "TabSelection"), 4);
    EXPECT_EQ(panel.itemLong(kSource, "ChanSelection"), 7);
    EXPECT_EQ(binding(panel, kPosition),
              (Binding{"mathMgr_UIvertPosition", "mathMgr_vertPosition", "mathMgr_vertScale", "", 3, 3, 3, -1}));
    EXPECT_EQ(binding(panel, kScale),
              (Binding{"mathMgr_vertScale", "", "mathMgr_UIvertPosition", "mathMgr_vertPosition", 3, -1, 3, 3}));
    type(panel, kScale, 2.5);
    EXPECT_EQ(reals("mathMgr_vertScale"), (std::vector<double>{1.0, 1.0, 1.0, 2.5}));
    EXPECT_EQ(panel.helpId(), 393304);
    panel.closeAsHost();
}

TEST_F(YendralTest, EachKindOfSourceBindsItsOwnParameters)
{
    startInstrument(ENUM_WFMch2);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    struct Case {
        long pick;
        Binding position, scale;
    };
    // A channel's Position writes and shows its position itself (after a
    // math source as well); a reference shows what it writes.
    const Case cases[] = {
        {1,
         {"signalPathMgr_position", "", "signalPathMgr_gainReq", "signalPathMgr_gain", 1, 0, 1, 1},
         {"signalPathMgr_gainReq", "signalPathMgr_gain", "signalPathMgr_position", "", 1, 1, 1, 0}},
        {5,
         {"mathMgr_UIvertPosition", "mathMgr_vertPosition", "mathMgr_vertScale", "", 1, 1, 1, -1},
         {"mathMgr_vertScale", "", "mathMgr_UIvertPosition", "mathMgr_vertPosition", 1, -1, 1, 1}},
        {0,
         {"signalPathMgr_position", "", "signalPathMgr_gainReq", "signalPathMgr_gain", 0, 1, 0, 0},
         {"signalPathMgr_gainReq", "signalPathMgr_gain", "signalPathMgr_position", "", 0, 0, 0, 1}},
        {10,
         {"refMgr_vertPosition", "", "refMgr_vertScale", "", 2, 1, 2, 0},
         {"refMgr_vertScale", "", "refMgr_vertPosition", "", 2, 0, 2, 1}},
        {13,
         {"", "", "", "", 2, 1, 2, 0},
         {"", "", "", "", 2, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        panel.putItemLong(kSource, "ChanSelection", c.pick);
        pumpMessages();
        EXPECT_EQ(binding(panel, kPosition), c.position);
        EXPECT_EQ(binding(panel, kScale), c.scale);
    }
    // Channel 1 after math: a position typed goes to the channel's position.
    panel.putItemLong(kSource, "ChanSelection", 5);
    panel.putItemLong(kSource, "ChanSelection", 0);
    setReals("signalPathMgr_position", 0.0);
    type(panel, kPosition, 1.5);
    EXPECT_EQ(reals("signalPathMgr_position"), (std::vector<double>{1.5, 0.0, 0.0, 0.0}));
    // A reference's scale is written where it is shown.
    setReals("refMgr_vertScale", 1.0);
    panel.putItemLong(kSource, "ChanSelection", 11);
    type(panel, kScale, 0.5);
    EXPECT_EQ(reals("refMgr_vertScale"), (std::vector<double>{1.0, 1.0, 1.0, 0.5}));
    panel.closeAsHost();
}

TEST_F(YendralTest, WithoutTheLastSelectedWaveformTheCreationBindingStays)
{
    startInstrument(ENUM_WFMmath2);
    fake().setAbsent("wfmMgr_lastSelectedWFM");
    setReals("signalPathMgr_UIposition", 0.0);
    setReals("signalPathMgr_position", 0.0);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    fake().setAbsent("wfmMgr_lastSelectedWFM", false);
    // Before any pick Position writes the requested position and shows the
    // channel's position.
    EXPECT_EQ(binding(panel, kPosition),
              (Binding{"signalPathMgr_UIposition", "signalPathMgr_position", "signalPathMgr_gainReq",
                       "signalPathMgr_gain", 0, 0, 0, 0}));
    EXPECT_EQ(binding(panel, kScale),
              (Binding{"signalPathMgr_gainReq", "signalPathMgr_gain", "signalPathMgr_UIposition",
                       "signalPathMgr_position", 0, 0, 0, 0}));
    type(panel, kPosition, 1.5);
    EXPECT_EQ(reals("signalPathMgr_UIposition"), (std::vector<double>{1.5, 0.0, 0.0, 0.0}));
    EXPECT_EQ(reals("signalPathMgr_position"), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    panel.closeAsHost();
}

TEST_F(YendralTest, APickDuringASourceChangeIsIgnored)
{
    startInstrument(ENUM_WFMch1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    // The change to math 2 registers its displays' parameters with the server;
    // counted first, so that the pick below comes inside its last registration.
    int calls = 0;
    fake().whileCalling("AddISDBParamNotification", [&] { ++calls; });
    panel.putItemLong(kSource, "ChanSelection", 5);
    const int registrations = calls;
    ASSERT_GT(registrations, 0);
    panel.putItemLong(kSource, "ChanSelection", 0);
    pumpMessages();
    // A pick of channel 4 reaching the tabs then, as a message run while a call
    // to the server waits would.
    calls = 0;
    fake().whileCalling("AddISDBParamNotification", [&] {
        if (++calls == registrations) panel.putItemLong(kSource, "ChanSelection", 3);
    });
    panel.putItemLong(kSource, "ChanSelection", 5);
    fake().whileCalling("AddISDBParamNotification", nullptr);
    pumpMessages();
    ASSERT_GE(calls, registrations);
    EXPECT_EQ(binding(panel, kPosition),
              (Binding{"mathMgr_UIvertPosition", "mathMgr_vertPosition", "mathMgr_vertScale", "", 1, 1, 1, -1}));
    EXPECT_EQ(binding(panel, kScale),
              (Binding{"mathMgr_vertScale", "", "mathMgr_UIvertPosition", "mathMgr_vertPosition", 1, -1, 1, 1}));
    panel.closeAsHost();
}

TEST_F(YendralTest, EveryHostNotificationReadsTheLastSelectedWaveformAgain)
{
    startInstrument(ENUM_WFMch3);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_EQ(panel.itemLong(kSource, "ChanSelection"), 2);
    // A pick in the panel leaves the instrument's selection alone.
    panel.putItemLong(kSource, "ChanSelection", 4);
    pumpMessages();
    EXPECT_EQ(fake().longValue("wfmMgr_lastSelectedWFM", -1), ENUM_WFMch3);
    const std::pair<long, long> reads[] = {{ENUM_WFMref2, 9}, {ENUM_WFMmath1, 4}, {ENUM_WFMch4, 3}, {ENUM_WFMch1, 0}};
    long value = 0;
    for (auto [wfm, selection] : reads) {
        SCOPED_TRACE(selection);
        fake().setLong("wfmMgr_lastSelectedWFM", -1, wfm);
        panel.callLong("WindowStatusNotify", value++);
        pumpMessages();
        EXPECT_EQ(panel.itemLong(kSource, "ChanSelection"), selection);
        EXPECT_EQ(panel.itemLong(kSource, "TabSelection"), selection / 4 * 4);
        EXPECT_EQ(panel.itemLong(kScale, "SetParamIndex"), selection % 4);
    }
    panel.closeAsHost();
}

TEST_F(YendralTest, HostNameWebPageAndSuppressionReachBothDisplays)
{
    startInstrument(ENUM_WFMch1);
    BenchHost host;
    BenchPanel panel(kProgId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    EXPECT_FALSE(panel.itemShown(kClose));
    panel.putText("Hostname", benchLocalName().c_str());
    for (int id : {kPosition, kScale}) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    panel.putText("Hostname", "");
    for (int id : {kPosition, kScale}) EXPECT_EQ(panel.itemText(id, "HostName"), benchLocalName()) << id;
    panel.putFlag("OnWebPage", false);
    EXPECT_TRUE(panel.itemShown(kClose));
    for (int id : {kPosition, kScale}) EXPECT_FALSE(panel.itemFlag(id, "OnWebPage")) << id;
    press(panel, kClose);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});

    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    fake().clearJournal();
    for (int id : {kPosition, kScale}) {
        ::SetFocus(panel.item(id));
        pumpMessages();
    }
    EXPECT_EQ(fake().count("SetRedirectionEx"), 0u);
    panel.closeAsHost();
}
