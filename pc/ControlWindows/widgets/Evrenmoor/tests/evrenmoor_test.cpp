// The live channel selector on the fake instrument server (a four-channel
// model): the plate painted against a model built here from its points, the
// channel icons, the grey wash, the connect and WindowStatusNotify reads and
// events, notifications that refresh only the mask, and clicks that press at once
// without reading back, even when the instrument refuses the value.
#include "source_tabs_host.h"

#include "controls/dialog.h"

ENUMHOST_EVENT_SINK()

namespace {

using namespace srchost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("evrenmoor"));

const char* const kParam = "trigMgr_delaySource";
constexpr long kParamId = 0x00850070;
const COLORREF kIconMarkers[4] = {RGB(255, 255, 0), RGB(80, 165, 249), RGB(249, 80, 240), RGB(0, 255, 0)};
constexpr COLORREF kTitle = RGB(255, 255, 255);

class EvrenmoorTest : public enumhost::Host {
protected:
    EvrenmoorTest() : Host("EVRENMOOR.EvrenmoorCtrl.1") {}
    void SetUp() override
    {
        Host::SetUp();
        fake.setText("hwAccount_Scope_config", -1, "Qrs5110");
        connection = std::make_unique<Connection>();
    }
    void TearDown() override
    {
        Host::TearDown();
        connection.reset();
    }
    std::unique_ptr<Connection> connection;
    int width() const { return static_cast<int>(Plate(0).u * 12); }
    int height() const { return static_cast<int>(Plate(0).u * 12); }
    void make()
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("EVRENMOOR.EvrenmoorCtrl.1", "widget", WS_CHILD | WS_VISIBLE,
                                          CRect(0, 0, width(), height()), &host, enumhost::kControlId));
    }
    // The four channels, the auxiliary input and off offered (invalid ones listed).
    void offer(const std::vector<long>& invalid = {}, std::vector<long> ids = {kIds[0], kIds[1], kIds[2], kIds[3], kOff})
    {
        std::vector<fakeisdb::Offered> list;
        for (long id : ids) list.push_back({id, "", std::find(invalid.begin(), invalid.end(), id) == invalid.end()});
        fake.setOffered(kParam, -1, list);
    }
    void bindTo(long value, const std::vector<long>& invalid = {})
    {
        offer(invalid);
        fake.setLong(kParam, -1, value);
        make();
        puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
        pumpMessages();
    }
    void settle()
    {
        fake.clearJournal();
        host.events.clear();
    }
    std::unique_ptr<enumhost::Picture> picture() { return draw(width(), height()); }
    void click(POINT p)
    {
        mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, p.x, p.y);
    }
    long current() { return std::stol(text("CurrentChannel")); }
    std::string faces(int n = 4)
    {
        auto p = picture();
        const Plate plate(width());
        std::string out;
        for (int i = 0; i < n; ++i) {
            const CRect b = plate.button(i);
            const COLORREF f = p->at(b.left + 1, b.top + b.Height() / 2);
            out += f == kWhite ? 'P' : f == kRaised ? 'R' : f == grey(kWhite) ? 'G' : f == grey(kRaised) ? 'g' : '?';
        }
        return out;
    }
    std::string write(int channel)
    {
        return "SyncSetISDBParamValue " + enumhost::hex(kParamId) + " -1 vt3 " + std::to_string(kIds[channel]);
    }
};

TEST_F(EvrenmoorTest, ThePlateIsShadowEdgeAndFace)
{
    bindTo(kIds[1]);
    auto drawing = picture();
    const Pixels pixels(*drawing);
    const Pixels* p = &pixels;
    const Plate plate(width());
    const Area shadow(plate.outline(), plate.x0, 0, plate.u, 2 * s), edge(plate.outline(), plate.x0, 0, plate.u, 0),
        face(plate.outline(), plate.x0, 0, plate.u, s);
    const Pixels model = paintModel(width(), height(), kBackground, {{&shadow, kBlack}, {&edge, kEdge}, {&face, kShown}});
    const int titleBottom = static_cast<int>(plate.u * (s + 2.4));
    const int titleLeft = static_cast<int>(plate.x0 + plate.u * 2), titleRight = static_cast<int>(plate.x0 + plate.u * (C - 2));
    int seen[4] = {0, 0, 0, 0}, wrong = 0;
    const COLORREF named[4] = {kBackground, kBlack, kEdge, kShown};
    const int W = width(), H = height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool skip = y > 1 && y < titleBottom && x > titleLeft && x < titleRight;
            for (int i = 0; i < 4; ++i) {
                CRect b = plate.button(i);
                b.InflateRect(1, 1);
                skip = skip || b.PtInRect(CPoint(x, y));
            }
            if (skip) continue;
            const COLORREF want = model.at(x, y);
            for (int i = 0; i < 4; ++i) seen[i] += want == named[i];
            if (p->at(x, y) != want && ++wrong < 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") " << colour(p->at(x, y)) << " not " << colour(want);
        }
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << colour(named[i]);
    // The white title above the buttons.
    EXPECT_GT(drawing->count(kTitle, {static_cast<LONG>(plate.x0), 0, static_cast<LONG>(plate.x0 + plate.u * C), titleBottom}), 0);
    // The channel icons: each channel's marker, white behind the pressed one.
    for (int i = 0; i < 4; ++i) {
        const CRect b = plate.button(i);
        const CPoint marker = Card::picture(b, 9, 9), corner = Card::picture(b, 24, 8);
        EXPECT_EQ(p->at(marker.x, marker.y), kIconMarkers[i]) << i;
        EXPECT_EQ(p->at(corner.x, corner.y), i == 1 ? kWhite : kRaised) << i;
        EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), i == 1 ? kWhite : kRaised) << i;
    }
}

TEST_F(EvrenmoorTest, AMathValueIsTakenWithNoButtonPressed)
{
    // A list that also offers a math source (not one of the buttons).
    offer({}, {kIds[0], kIds[1], kIds[2], kIds[3], kIds[5]});
    fake.setLong(kParam, -1, kIds[5]);
    make();
    puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
    pumpMessages();
    // The connect step tells the value, but no text.
    EXPECT_EQ(host.events, std::vector<std::string>{"ChangeValue 5"});
    EXPECT_EQ(current(), 5);
    EXPECT_EQ(faces(), "RRRR");
    for (long show : {0L, 1L}) {
        SCOPED_TRACE(show);
        settle();
        call("WindowStatusNotify", show);
        EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeStringValue " + valueText(kParam, -1), "ChangeValue 5"}));
    }
}

TEST_F(EvrenmoorTest, AChannelTheListLacksOrGreysIsWashedAndRefusesClicks)
{
    struct Case {
        const char* what;
        std::vector<long> ids;
        std::vector<long> invalid;
    } cases[] = {{"not in the list", {kIds[0], kIds[1], kIds[2], kOff}, {}},
                 {"its bit clear", {kIds[0], kIds[1], kIds[2], kIds[3], kOff}, {kIds[3]}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        offer(k.invalid, k.ids);
        fake.setLong(kParam, -1, kIds[0]);
        make();
        puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
        pumpMessages();
        EXPECT_EQ(faces(), "PRRg");
        settle();
        click(Plate(width()).button(3).CenterPoint());
        EXPECT_TRUE(host.events.empty());
        EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
    }
}

TEST_F(EvrenmoorTest, ANotificationRefreshesOnlyTheMask)
{
    bindTo(kIds[0]);
    EXPECT_EQ(faces(), "PRRR");
    settle();
    // Another element's notification refreshes the greying too.
    offer({kIds[3]});
    fake.notify(kParam, 3);
    pumpMessages();
    EXPECT_EQ(faces(), "PRRg");
    EXPECT_TRUE(host.events.empty());
    EXPECT_GE(fake.count("GetISDBParamListValidity"), 1u);
    // A new value is not read at a notification.
    settle();
    fake.setLong(kParam, -1, kIds[2]);
    fake.notify(kParam, -1);
    pumpMessages();
    EXPECT_EQ(faces(), "PRRg");
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(fake.count("GetISDBParamValue") + fake.count("SyncGetISDBParamValue"), 0u);
    // WindowStatusNotify brings it.
    call("WindowStatusNotify", 1);
    EXPECT_EQ(faces(), "RRPg");
    EXPECT_EQ(host.events.back(), "ChangeValue 2");
}

TEST_F(EvrenmoorTest, AClickPressesAtOnceEvenWhenTheInstrumentRefuses)
{
    bindTo(kIds[0], {kIds[1]});
    picture();
    const Plate plate(width());
    settle();
    click(plate.button(2).CenterPoint());
    EXPECT_EQ(lines("SyncSetISDBParamValue"), std::vector<std::string>{write(2)});
    EXPECT_EQ(host.events, std::vector<std::string>{"ChangeValue 2"});
    // No read back after the write.
    EXPECT_EQ(fake.count("SyncGetISDBParamValue") + fake.count("GetISDBParamValue"), 0u);
    EXPECT_EQ(faces(), "RgPR");
    // A grey channel and the plate between the buttons do nothing.
    settle();
    click(plate.button(1).CenterPoint());
    click(CPoint((plate.button(0).right + plate.button(1).left) / 2, plate.button(0).top + 2));
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
    // Refused: the button moves all the same until WindowStatusNotify.
    fake.failOn("SyncSetISDBParamValue", E_FAIL, 1);
    click(plate.button(3).CenterPoint());
    EXPECT_EQ(host.events, std::vector<std::string>{"ChangeValue 3"});
    EXPECT_EQ(fake.longValue(kParam, -1), kIds[2]);
    EXPECT_EQ(faces(), "RgRP");
    EXPECT_EQ(current(), 3);
    call("WindowStatusNotify", 0);
    EXPECT_EQ(faces(), "RgPR");
    EXPECT_EQ(current(), 2);
}

TEST_F(EvrenmoorTest, UnboundOrOutsideTheTableNothingIsSelected)
{
    make();
    EXPECT_EQ(faces(), "gggg");
    const Plate plate(width());
    click(plate.button(0).CenterPoint());
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(current(), 12);
    call("WindowStatusNotify", 1);
    EXPECT_TRUE(host.events.empty());
    // Bound to a value that is no source: no event, nothing pressed.
    bindTo(kOff);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(current(), 12);
    EXPECT_EQ(faces(), "RRRR");
    EXPECT_EQ(refusal("CurrentChannel", DISPATCH_PROPERTYPUT, {1L}), "0x800a0183 This property may not be set");
}

TEST_F(EvrenmoorTest, TheRegistryNamesTheControl)
{
    EXPECT_EQ(classesText("EVRENMOOR.EvrenmoorCtrl.1\\CLSID"), "{36140889-515C-11D3-BDFB-0002E2000001}");
    EXPECT_EQ(classesText("EVRENMOOR.EvrenmoorPropPage.1\\CLSID"), "{3614088A-515C-11D3-BDFB-0002E2000001}");
    EXPECT_EQ(classesText("CLSID\\{36140889-515C-11D3-BDFB-0002E2000001}"), "Evrenmoor Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{36140886-515C-11D3-BDFB-0002E2000001}\\1.1"));
}

}  // namespace
