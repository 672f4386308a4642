// The source tabs on the fake instrument server (a four-channel model): the card
// painted region by region against a model built here from the card's points,
// the buttons' faces and pictures, the grey wash by the list and its mask,
// clicks on buttons, tabs and the page, the refresh rules, the binding modes and
// older persisted bags.
#include "source_tabs_host.h"

#include <map>

#include "controls/dialog.h"

ENUMHOST_EVENT_SINK()

namespace {

using namespace srchost;

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("nerrowind"));

const char* const kParam = "mask_copySource";
constexpr long kParamId = 0x0176C0F0;

// A property bag in memory, as a container keeps a saved control.
struct MapBag final : IPropertyBag {
    std::map<std::string, VARIANT> values;
    ~MapBag()
    {
        for (auto& [n, v] : values) VariantClear(&v);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(LPCOLESTR name, VARIANT* v, IUnknown*) override
    {
        auto it = values.find(win32::narrow(name));
        if (it == values.end()) return E_INVALIDARG;
        VariantInit(v);
        return VariantCopy(v, &it->second);
    }
    HRESULT Write(LPCOLESTR name, VARIANT* v) override
    {
        VARIANT& slot = values[win32::narrow(name)];
        VariantClear(&slot);
        return VariantCopy(&slot, v);
    }
    std::string text(const std::string& name)
    {
        VARIANT t;
        VariantInit(&t);
        std::string out = "<none>";
        auto it = values.find(name);
        if (it != values.end() && SUCCEEDED(VariantChangeType(&t, &it->second, 0, VT_BSTR)))
            out = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        return out;
    }
};

class NerrowindTest : public enumhost::Host {
protected:
    NerrowindTest() : Host("NERROWIND.NerrowindCtrl.1") {}
    void SetUp() override
    {
        Host::SetUp();
        // The model the widget asks for once per process (a four-channel one), with
        // the instrument connected as it is when a program opens its panels.
        fake.setText("hwAccount_Scope_config", -1, "Qrs5110");
        connection = std::make_unique<Connection>();
    }
    void TearDown() override
    {
        Host::TearDown();
        connection.reset();
    }
    std::unique_ptr<Connection> connection;
    int width() const { return static_cast<int>(GetBaseUnits() * 12); }
    int height() const { return static_cast<int>(GetBaseUnits() * 16); }
    void make(bool visible = true)
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("NERROWIND.NerrowindCtrl.1", "widget",
                                          WS_CHILD | (visible ? WS_VISIBLE : 0), CRect(0, 0, width(), height()), &host,
                                          enumhost::kControlId));
    }
    // sources offered in this order (invalid ones listed), the value, and the widget bound at -1.
    void offer(const std::vector<long>& ids, const std::vector<long>& invalid = {})
    {
        std::vector<fakeisdb::Offered> list;
        for (long id : ids) list.push_back({id, "", std::find(invalid.begin(), invalid.end(), id) == invalid.end()});
        fake.setOffered(kParam, -1, list);
    }
    static std::vector<long> all() { return std::vector<long>(std::begin(kIds), std::end(kIds)); }
    void bindTo(long value, long labelStyle = 3, const std::vector<long>& ids = all(),
                const std::vector<long>& invalid = {}, bool visible = true)
    {
        offer(ids, invalid);
        fake.setLong(kParam, -1, value);
        make(visible);
        puts({{"LabelStyle", labelStyle}, {"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
        pumpMessages();
        fake.clearJournal();
        host.events.clear();
    }
    std::unique_ptr<enumhost::Picture> picture() { return draw(width(), height()); }
    void click(POINT p)
    {
        mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        mouse(WM_LBUTTONUP, p.x, p.y);
    }
    std::vector<std::string> writes() { return lines("SyncSetISDBParamValue"); }
    std::string write(int source)
    {
        return "SyncSetISDBParamValue " + enumhost::hex(kParamId) + " -1 vt3 " + std::to_string(kIds[source]);
    }
    long current() { return std::stol(text("CurrentChannel")); }
    // The faces of the page's buttons: "P" white, "R" raised, "G" grey of white, "g" grey of raised.
    std::string faces(const enumhost::Picture& p, const Card& c, int n = 4)
    {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const CRect b = c.button(i);
            const COLORREF f = p.at(b.left + 1, b.top + b.Height() / 2);
            out += f == kWhite ? 'P' : f == kRaised ? 'R' : f == grey(kWhite) ? 'G' : f == grey(kRaised) ? 'g' : '?';
        }
        return out;
    }
    // The drawing's pixels that differ from the card model (texts and buttons left
    // out); seen counts the model's background, edge, shadow and shown face.
    int mismatches(const Pixels& p, const Card& c, int shown, int W, int H, int seen[4])
    {
        const Pixels model = CardModel(c, shown).render(W, H);
        const int nameTop = static_cast<int>(c.y0 + c.u * (A + s)), nameBottom = static_cast<int>(c.y0 + c.u * (A + s + 2.4));
        const int tabTextBottom = static_cast<int>(c.y0 + c.u * A);
        const COLORREF named[4] = {kBackground, kEdge, kBlack, kShown};
        int wrong = 0;
        for (int y = static_cast<int>(c.y0); y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool skip = (y >= nameTop && y < nameBottom) || (y > c.y0 + 1 && y < tabTextBottom);
                for (int i = 0; i < 4; ++i) {
                    CRect b = c.button(i);
                    b.InflateRect(1, 1);
                    skip = skip || b.PtInRect(CPoint(x, y));
                }
                if (skip) continue;
                const COLORREF want = model.at(x, y);
                for (int i = 0; i < 4; ++i) seen[i] += want == named[i];
                if (p.at(x, y) != want && ++wrong < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << colour(p.at(x, y)) << " not " << colour(want);
            }
        return wrong;
    }
    // A point on tab j's face above the page.
    POINT tabPoint(const Card& c, int j) { return c.at(j * (w + g) + w / 2, A / 2); }
};

TEST_F(NerrowindTest, TheCardIsPaintedRegionByRegion)
{
    struct Case {
        long labelStyle;
        long value;
        int shown;
    } cases[] = {{3, kIds[1], 0}, {0, kIds[5], 1}, {1, kIds[10], 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE("label style " + std::to_string(k.labelStyle) + ", tab " + std::to_string(k.shown));
        bindTo(k.value, k.labelStyle);
        auto drawing = picture();
        const Pixels pixels(*drawing);
        const Pixels* p = &pixels;
        const Card c(width(), k.labelStyle);
        const Pixels model = CardModel(c, k.shown).render(width(), height());
        int seen[4] = {0, 0, 0, 0};
        EXPECT_EQ(mismatches(*p, c, k.shown, width(), height(), seen), 0);
        const COLORREF named[4] = {kBackground, kEdge, kBlack, kShown};
        for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i], 0) << colour(named[i]);
        // The shown tab's top edge is light over its dark face.
        const POINT top = c.at(k.shown * (w + g) + w / 2, 0);
        EXPECT_EQ(p->at(top.x, top.y), kEdge);
        EXPECT_EQ(p->at(top.x, top.y + 3), kShown);
        // The label band: the label's text above the card, none with style 3.
        int label = 0;
        for (int y = 0; y < c.y0; ++y)
            for (int x = 0; x < width(); ++x) label += p->at(x, y) == kWhite;
        if (k.labelStyle == 3) EXPECT_EQ(c.y0, 0);
        else EXPECT_GT(label, 0);
    }
}

TEST_F(NerrowindTest, TheCardFollowsTheLabelStyleAndTheSize)
{
    bindTo(kIds[0]);
    int seen[4] = {0, 0, 0, 0};
    picture();
    // A new label style drops the card: it is built again 2.0 units lower.
    put({"LabelStyle", 0L});
    EXPECT_EQ(mismatches(Pixels(*picture()), Card(width(), 0), 0, width(), height(), seen), 0);
    // So does a new size: the card centred again.
    const int wider = width() + 40;
    ::SetWindowPos(window(), nullptr, 0, 0, wider, height(), SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    auto p = draw(wider, height());
    EXPECT_EQ(mismatches(Pixels(*p), Card(wider, 0), 0, wider, height(), seen), 0);
    // Clicks follow the new card: the Math tab where it is now.
    const Card c(wider, 0);
    click(c.at(w + g + w / 2, A / 2));
    EXPECT_EQ(faces(*draw(wider, height()), c), "RRRR");
}

TEST_F(NerrowindTest, ButtonsShowTheSelectionWithTheirSourcesPictures)
{
    for (int selected : {5, 0, 11}) {
        SCOPED_TRACE("selected source " + std::to_string(selected));
        bindTo(kIds[selected]);
        const Card c(width(), 3);
        auto p = picture();
        const int t = selected / 4 * 4;
        for (int i = 0; i < 4; ++i) {
            const CRect b = c.button(i);
            const bool pressed = t + i == selected;
            EXPECT_EQ(p->at(b.left + 1, b.top + b.Height() / 2), pressed ? kWhite : kRaised) << i;
            // The frame: white top and left when raised, black when pressed.
            EXPECT_EQ(p->at(b.left + b.Width() / 2, b.top), pressed ? kBlack : kWhite) << i;
            EXPECT_EQ(p->at(b.left + b.Width() / 2, b.bottom - 1), pressed ? kWhite : kBlack) << i;
            // The picture: the source's marker and the picture's own background.
            const CPoint marker = Card::picture(b, 9, 9), corner = Card::picture(b, 24, 8);
            EXPECT_EQ(p->at(marker.x, marker.y), kMarkers[t + i]) << i;
            EXPECT_EQ(p->at(corner.x, corner.y), pressed ? kWhite : kBitmapGrey) << i;
        }
        EXPECT_EQ(current(), selected);
    }
}

TEST_F(NerrowindTest, SourcesTheListDoesNotOfferAreGreyAndRefuseClicks)
{
    // The reference: the Math page with every source offered.
    bindTo(kIds[4]);
    const Card c(width(), 3);
    auto full = picture();
    std::vector<long> noMath4 = all();
    noMath4.erase(noMath4.begin() + 7);
    std::vector<long> lateFirst = all();   // math4 first at a clear bit, again later at a set one
    lateFirst.insert(lateFirst.begin(), kIds[7]);
    std::vector<long> beyond(192, kOff);   // math4 only at position 192, past the mask
    beyond.push_back(kIds[7]);
    for (int q = 4; q < 7; ++q) beyond.insert(beyond.begin(), kIds[q]);
    struct Case {
        const char* what;
        std::vector<long> ids;
        std::vector<long> invalid;
    } cases[] = {{"not in the list", noMath4, {}},
                 {"its bit clear", all(), {kIds[7]}},
                 {"the first occurrence counts", lateFirst, {}},
                 {"past the mask's 192 positions", beyond, {}}};
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (std::string(k.what) == "the first occurrence counts") {
            // the leading entry's bit clear, the table's own one set
            std::vector<fakeisdb::Offered> list;
            for (size_t i = 0; i < k.ids.size(); ++i) list.push_back({k.ids[i], "", i != 0});
            fake.setLong(kParam, -1, kIds[4]);
            fake.setOffered(kParam, -1, list);
            make();
            puts({{"LabelStyle", 3L}, {"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kParam}});
            pumpMessages();
            fake.clearJournal();
            host.events.clear();
        } else {
            bindTo(kIds[4], 3, k.ids, k.invalid);
        }
        auto p = picture();
        EXPECT_EQ(faces(*p, c), "PRRg");
        // Every pixel of the fourth button is the grey of the reference's.
        const CRect b = c.button(3);
        int wrong = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) wrong += p->at(x, y) != grey(full->at(x, y));
        EXPECT_EQ(wrong, 0);
        click(b.CenterPoint());
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(host.events.empty());
        // Its neighbour still takes clicks.
        click(c.button(2).CenterPoint());
        EXPECT_EQ(writes(), std::vector<std::string>{write(6)});
    }
}

TEST_F(NerrowindTest, AnUnboundWidgetIsGreyAndIgnoresClicks)
{
    make();
    const Card c(width(), 3);
    auto p = picture();
    // The first button pressed but washed: its white stays white, its black frame turns (154, 154, 154).
    EXPECT_EQ(faces(*p, c), "Pggg");
    EXPECT_EQ(p->at(c.button(0).left + 3, c.button(0).top), grey(kBlack));
    click(c.button(1).CenterPoint());
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(current(), 0);
}

TEST_F(NerrowindTest, AButtonWritesItsSourceAndReadsBack)
{
    bindTo(kIds[0]);
    const Card c(width(), 3);
    picture();
    // The Math tab only turns the page: nothing pressed there, nothing written.
    click(tabPoint(c, 1));
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(faces(*picture(), c), "RRRR");
    EXPECT_EQ(current(), 0);
    // The page between the buttons does nothing.
    const CRect b0 = c.button(0), b1 = c.button(1);
    click(CPoint((b0.right + b1.left) / 2, b0.top + 3));
    click(CPoint(b0.left + 3, (b0.bottom + c.button(2).top) / 2));
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(faces(*picture(), c), "RRRR");
    // The second button: the write, ChangeValue, the synchronous reads, the text.
    click(b1.CenterPoint());
    EXPECT_EQ(writes(), std::vector<std::string>{write(5)});
    EXPECT_EQ(fake.longValue(kParam, -1), kIds[5]);
    EXPECT_GE(fake.count("SyncGetISDBParamValue"), 1u);
    const std::string shown = valueText(kParam, -1);
    // The click's events, then the text again from the instrument's notification of the change.
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + 2),
              (std::vector<std::string>{"ChangeValue 5", "ChangeStringValue " + shown}));
    for (size_t i = 2; i < host.events.size(); ++i) EXPECT_EQ(host.events[i], "ChangeStringValue " + shown);
    EXPECT_EQ(faces(*picture(), c), "RPRR");
    EXPECT_EQ(current(), 5);
    // Back on the Channel tab the channel buttons are all raised; the Ref tab too.
    click(tabPoint(c, 0));
    EXPECT_EQ(faces(*picture(), c), "RRRR");
    click(tabPoint(c, 2));
    EXPECT_EQ(faces(*picture(), c), "RRRR");
    click(tabPoint(c, 1));
    EXPECT_EQ(faces(*picture(), c), "RPRR");
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(NerrowindTest, AClickBeforeTheFirstPaintDoesNothing)
{
    bindTo(kIds[0], 3, all(), {}, false);
    const Card c(width(), 3);
    click(c.button(1).CenterPoint());
    click(tabPoint(c, 1));
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(host.events.empty());
    picture();
    click(c.button(1).CenterPoint());
    EXPECT_EQ(writes(), std::vector<std::string>{write(1)});
}

TEST_F(NerrowindTest, WithoutAutoRefreshANotificationKeepsTheValueButNotTheMask)
{
    bindTo(kIds[2]);
    const std::string before = valueText(kParam, -1);
    put({"AutoRefresh", 0L});
    EXPECT_EQ(text("AutoRefresh"), "0");
    host.events.clear();
    const Card c(width(), 3);
    fake.setLong(kParam, -1, kIds[1]);
    offer(all(), {kIds[3]});
    fake.notify(kParam, -1);
    pumpMessages();
    EXPECT_EQ(host.events, std::vector<std::string>{"ChangeStringValue " + before});
    EXPECT_EQ(faces(*picture(), c), "RRPg");
    EXPECT_EQ(current(), 2);
    host.events.clear();
    call("WindowStatusNotify", 0);
    EXPECT_TRUE(host.events.empty());
    call("WindowStatusNotify", 1);
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeStringValue " + valueText(kParam, -1), "ChangeValue 1"}));
    EXPECT_EQ(faces(*picture(), c), "RPRg");
    // A value outside the sources leaves the selection.
    fake.setLong(kParam, -1, kOff);
    fake.notify(kParam, -1);
    pumpMessages();
    host.events.clear();
    call("WindowStatusNotify", 1);
    EXPECT_EQ(host.events, std::vector<std::string>{"ChangeStringValue " + valueText(kParam, -1)});
    EXPECT_EQ(current(), 1);
    // With it on again a notification shows the new value at once.
    put({"AutoRefresh", 7L});
    EXPECT_EQ(text("AutoRefresh"), "1");
    host.events.clear();
    fake.setLong(kParam, -1, kIds[9]);
    fake.notify(kParam, -1);
    pumpMessages();
    EXPECT_EQ(host.events, (std::vector<std::string>{"ChangeStringValue " + valueText(kParam, -1), "ChangeValue 9"}));
    // A notification of another element is not the widget's.
    host.events.clear();
    fake.notify(kParam, 3);
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
}

TEST_F(NerrowindTest, CurrentChannelCannotBeSet)
{
    bindTo(kIds[6]);
    EXPECT_EQ(refusal("CurrentChannel", DISPATCH_PROPERTYPUT, {3L}), "0x800a0183 This property may not be set");
    EXPECT_EQ(current(), 6);
}

TEST_F(NerrowindTest, HostNameAssignmentBindsAndANewNameRebinds)
{
    offer(all());
    fake.setLong(kParam, -1, kIds[3]);
    fake.setOffered("cursorMgr_source1", -1, {{kIds[9], "", true}, {kIds[0], "", true}});
    fake.setLong("cursorMgr_source1", -1, kIds[9]);
    make();
    puts({{"SetParamIndex", -1L}, {"SetParamID", kParam}});
    pumpMessages();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(current(), 0);
    put({"HostName", ""});
    pumpMessages();
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(host.events.back(), "ChangeValue 3");
    put({"SetParamID", "cursorMgr_source1"});
    pumpMessages();
    EXPECT_EQ(current(), 9);
    EXPECT_EQ(host.events.back(), "ChangeValue 9");
}

TEST_F(NerrowindTest, OlderBagsKeepTheConstructorsValues)
{
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    struct Case {
        int id;
        LONG autoRefresh;
        const char* name;
        const char* text;
    } cases[] = {{401, 1, "Source1", "Saved one"}, {402, 0, "Source1", "Saved two"}, {403, 1, "Math Source", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        COleControlSite* s = win32::activex::siteOfWindow(GetDlgItem(panel, k.id));
        ASSERT_NE(s, nullptr);
        CString name, label;
        LONG autoRefresh = -1;
        s->GetProperty(s->GetDispID("Name"), VT_BSTR, &name);
        s->GetProperty(s->GetDispID("AutoRefresh"), VT_I4, &autoRefresh);
        s->GetProperty(s->GetDispID("Text"), VT_BSTR, &label);
        EXPECT_EQ(autoRefresh, k.autoRefresh);
        EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), k.name);
        EXPECT_EQ(std::string(static_cast<LPCSTR>(label)), k.text);
    }
    DestroyWindow(panel);
}

TEST_F(NerrowindTest, TheStockTextIsSavedAsLabelTextAndComesBackAfterTheBinding)
{
    bindTo(kIds[6], 2);
    puts({{"Text", "Copy from"}, {"AutoRefresh", 1L}, {"Name", "Copy:Source"}});
    MapBag saved;
    IPersistPropertyBag* p = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
    ASSERT_EQ(p->Save(&saved, TRUE, TRUE), S_OK);
    p->Release();
    for (const char* name : {"HostName", "CaptionStyle", "HostConnection", "SetParamID", "SetParamIndex", "OnWebPage",
                             "LabelStyle", "LabelText", "Name", "AutoRefresh"})
        EXPECT_NE(saved.text(name), "<none>") << name;
    EXPECT_EQ(saved.text("LabelText"), "Copy from");
    EXPECT_EQ(saved.text("GetParamID"), "<none>");
    // Loaded with HostConnection 0: bound, and the saved text set after the caption step's label.
    make();
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
    ASSERT_EQ(p->Load(&saved, nullptr), S_OK);
    p->Release();
    pumpMessages();
    EXPECT_EQ(text("Text"), "Copy from");
    EXPECT_EQ(text("AutoRefresh"), "1");
    EXPECT_EQ(text("Name"), "Copy:Source");
    EXPECT_EQ(current(), 6);
}

TEST_F(NerrowindTest, TheRegistryAndTheDesignListsNameTheControl)
{
    win32::activex::setAmbientUserMode(FALSE);
    make();
    IPerPropertyBrowsing* b = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b)), S_OK);
    auto strings = [&](const char* name) {
        CALPOLESTR list{};
        CADWORD cookies{};
        std::vector<std::string> out;
        if (FAILED(b->GetPredefinedStrings(site()->GetDispID(name), &list, &cookies))) return out;
        for (ULONG i = 0; i < list.cElems; ++i) {
            out.push_back(win32::narrow(list.pElems[i]));
            CoTaskMemFree(list.pElems[i]);
        }
        CoTaskMemFree(list.pElems);
        CoTaskMemFree(cookies.pElems);
        return out;
    };
    EXPECT_EQ(strings("LabelStyle"), (std::vector<std::string>{"Short Label", "Long Label", "Manual/Developer", "No Label"}));
    EXPECT_EQ(strings("HostConnection"), (std::vector<std::string>{"Auto Connect", "HostName Assignment Only"}));
    const auto names = strings("SetParamID");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "(null)");
    EXPECT_NE(std::find(names.begin(), names.end(), kParam), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "hwAccount_Scope_config"), names.end());
    b->Release();

    EXPECT_EQ(classesText("NERROWIND.NerrowindCtrl.1\\CLSID"), "{488F8206-4FD1-11D3-BDFB-0002E2000001}");
    EXPECT_EQ(classesText("NERROWIND.NerrowindPropPage.1\\CLSID"), "{488F8207-4FD1-11D3-BDFB-0002E2000001}");
    EXPECT_EQ(classesText("CLSID\\{488F8206-4FD1-11D3-BDFB-0002E2000001}"), "Nerrowind Control");
    EXPECT_TRUE(classesKeyExists("TypeLib\\{488F8203-4FD1-11D3-BDFB-0002E2000001}\\1.2"));
}

}  // namespace
