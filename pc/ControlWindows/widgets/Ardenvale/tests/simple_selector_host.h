// Hosting the unbound source selectors (the simple source tabs, the simple
// channel and reference tabs, the simple live channel selector) in the test's
// process on the fake server: their events in the order fired, mouse clicks, and
// the card's geometry worked out here from its points in layout units with the
// unit taken from the normal font.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source_tabs_host.h"

namespace simplehost {

using srchost::Pt;

constexpr UINT kTabsId = 51, kChannelsId = 52;
constexpr double C = srchost::C, CH = srchost::CH, A = srchost::A, g = srchost::g, w = srchost::w, k = srchost::k;

// "ValueChange V", "TabChange T", "ChannelChange C".
class Sink : public CWnd {
public:
    Sink() { CreateEx(0, nullptr, "sink", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~Sink() override { DestroyWindow(); }
    std::vector<std::string> events;
    void OnValueChange(short v) { events.push_back("ValueChange " + std::to_string(v)); }
    void OnTabChange(LONG t) { events.push_back("TabChange " + std::to_string(t)); }
    void OnChannelChange(LONG c) { events.push_back("ChannelChange " + std::to_string(c)); }
    // The events since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    DECLARE_EVENTSINK_MAP()
};

// The normal font's text height, as a paint on the screen sees it.
inline long normalHeight()
{
    HDC screen = GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    CFont normal;
    GetNormalCFont(&normal, &dc);
    CFont* old = dc.SelectObject(&normal);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    dc.Detach();
    ReleaseDC(nullptr, screen);
    return tm.tmHeight;
}

// The card of the simple tabs: no label band, the shadow step 0.009 C.
struct Card {
    double u, s = 0.009 * C;
    long x0;
    explicit Card(int width)
    {
        u = static_cast<double>(static_cast<long>(0.65 * normalHeight() + 0.5));
        x0 = (width - static_cast<long>(u * C)) / 2;
    }
    CRect button(int i) const
    {
        const int c = i % 2, r = i / 2;
        return CRect(static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c)), static_cast<int>(u * (s + 4.6 + 3.8 * r)),
                     static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c + 2.7)),
                     static_cast<int>(u * (s + 4.6 + 3.8 * r + 2.7)));
    }
    POINT at(double x, double y) const
    {
        return {static_cast<LONG>(x0 + static_cast<long>(u * x + 0.5)), static_cast<LONG>(static_cast<long>(u * y + 0.5))};
    }
    // A point on tab j's face above the page, and one on the page between the buttons.
    POINT tab(int j) const { return at(j * (w + g) + w / 2, A / 2); }
    POINT page() const { return at(C / 2, 4.6 + 2.7 + 0.5); }
    std::vector<Pt> band() const { return {{s, A}, {C, A}, {C, A + k}, {s, A + k}}; }
};

// Both tabs (at 0 and at w + g) with the page, straight on to C.
inline std::vector<Pt> twoTabs()
{
    const double x1 = w + g;
    return {{0, k},      {k, 0},     {w - k, 0}, {w, k},      {w, A},       {x1, A},      {x1, k},    {x1 + k, 0},
            {x1 + w - k, 0}, {x1 + w, k}, {x1 + w, A}, {C, A}, {C, CH - k}, {C - k, CH}, {k, CH}, {0, CH - k}};
}

// The card's colour at each pixel in the painting order: tabs edged and faced
// light over the black shadow, the shown one dark with the light band.
inline srchost::Pixels cardModel(const Card& c, int tabs, int shown, int width, int height)
{
    using srchost::Area;
    std::vector<std::unique_ptr<Area>> edges, faces;
    for (int j = 0; j < tabs; ++j) {
        edges.push_back(std::make_unique<Area>(srchost::tab(j), c.x0, 0, c.u, 0));
        faces.push_back(std::make_unique<Area>(srchost::tab(j), c.x0, 0, c.u, c.s));
    }
    Area shadow(tabs == 3 ? srchost::card() : twoTabs(), c.x0, 0, c.u, 2 * c.s);
    Area band(c.band(), c.x0, 0, c.u, 0);
    std::vector<std::pair<const Area*, COLORREF>> layers;
    for (auto& e : edges) layers.push_back({e.get(), srchost::kEdge});
    layers.push_back({&shadow, srchost::kBlack});
    for (auto& f : faces) layers.push_back({f.get(), srchost::kEdge});
    if (shown >= 0) {
        layers.push_back({edges[static_cast<size_t>(shown)].get(), srchost::kEdge});
        layers.push_back({&band, srchost::kEdge});
        layers.push_back({faces[static_cast<size_t>(shown)].get(), srchost::kShown});
    }
    return srchost::paintModel(width, height, srchost::kBackground, layers);
}

// The pixels of the drawing that differ from the model outside the texts and
// the buttons; seen counts the model's background, edge, shadow and shown face.
inline int mismatches(const srchost::Pixels& p, const srchost::Pixels& model, const Card& c, int width, int height,
                      int seen[4])
{
    using namespace srchost;
    const int nameTop = static_cast<int>(c.u * (A + c.s)), nameBottom = static_cast<int>(c.u * (A + c.s + 2.4));
    const int tabTextBottom = static_cast<int>(c.u * A);
    const COLORREF named[4] = {kBackground, kEdge, kBlack, kShown};
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool skip = (y >= nameTop && y < nameBottom) || (y > 1 && y < tabTextBottom);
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

// One of the three widgets in a window of the sink, on a model the fixture names.
class Host : public enumhost::Host {
protected:
    Host(const char* progId, const char* model, UINT id) : enumhost::Host(progId), progId_(progId), model_(model), id_(id)
    {
    }
    void SetUp() override
    {
        enumhost::Host::SetUp();
        // The model the widget asks for once per process, with the instrument
        // connected as it is when a program opens its panels.
        fake.setText("hwAccount_Scope_config", -1, model_);
        connection = std::make_unique<srchost::Connection>();
    }
    void TearDown() override
    {
        enumhost::Host::TearDown();
        connection.reset();
    }
    int width() const { return 200; }
    int height() const { return 240; }
    void make(int cx = 200, int cy = 240)
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl(progId_, "widget", WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), &sink, id_));
        picture(cx, cy);   // painted once: the buttons' rectangles and the regions exist
        sink.take();
    }
    std::unique_ptr<enumhost::Picture> picture(int cx = 200, int cy = 240) { return draw(cx, cy); }
    void press(POINT p) { mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON); }
    void release(POINT p) { mouse(WM_LBUTTONUP, p.x, p.y); }
    void click(POINT p)
    {
        press(p);
        release(p);
    }
    static POINT centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    long number(const char* name) { return std::stol(text(name)); }
    // The faces of the buttons: "P" white, "R" raised, "?" other.
    template <typename Geometry>
    std::string faces(const enumhost::Picture& p, const Geometry& c, int n = 4)
    {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const CRect b = c.button(i);
            const COLORREF f = p.at(b.left + 1, b.top + b.Height() / 2);
            out += f == srchost::kWhite ? 'P' : f == srchost::kRaised ? 'R' : '?';
        }
        return out;
    }
    // A property bag in memory loaded into a new widget.
    void load(IPropertyBag* bag)
    {
        make();
        IPersistPropertyBag* p = nullptr;
        ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
        ASSERT_EQ(p->Load(bag, nullptr), S_OK);
        p->Release();
        picture();
        sink.take();
    }
    void save(IPropertyBag* bag)
    {
        IPersistPropertyBag* p = nullptr;
        ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&p)), S_OK);
        ASSERT_EQ(p->Save(bag, TRUE, TRUE), S_OK);
        p->Release();
    }

    Sink sink;
    std::unique_ptr<srchost::Connection> connection;

private:
    const char* progId_;
    const char* model_;
    UINT id_;
};

// A property bag in memory, as a container keeps a saved control.
struct Bag final : IPropertyBag {
    std::map<std::string, VARIANT> values;
    Bag() = default;
    // Long values by name ("_Version" 65536 is version 1.0).
    Bag(std::initializer_list<std::pair<const char*, long>> longs)
    {
        for (auto& [n, v] : longs) {
            VARIANT x;
            VariantInit(&x);
            x.vt = VT_I4;
            x.lVal = static_cast<LONG>(v);
            values[n] = x;
        }
    }
    ~Bag()
    {
        for (auto& [n, v] : values) VariantClear(&v);
    }
    void text(const char* name, const char* value)
    {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_BSTR;
        x.bstrVal = win32::bstrFromAnsi(value);
        VariantClear(&values[name]);
        values[name] = x;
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
    bool has(const std::string& name) const { return values.count(name) != 0; }
};

}  // namespace simplehost

// The sink of the three widgets' events (one control id for the tabs, one for the channels).
#define SIMPLEHOST_EVENT_SINK()                                                                 \
    ENUMHOST_EVENT_SINK()                                                                       \
    BEGIN_EVENTSINK_MAP(simplehost::Sink, CWnd)                                                 \
    ON_EVENT(simplehost::Sink, simplehost::kTabsId, 1, OnValueChange, VTS_I2)                   \
    ON_EVENT(simplehost::Sink, simplehost::kTabsId, 2, OnTabChange, VTS_I4)                     \
    ON_EVENT(simplehost::Sink, simplehost::kChannelsId, 1, OnChannelChange, VTS_I4)             \
    END_EVENTSINK_MAP()
