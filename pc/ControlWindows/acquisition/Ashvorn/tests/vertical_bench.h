// What the vertical lower-right panels' bench tests share: the instrument's
// channel selection on the fake server, a pick in the panel's channel
// selector as the user's click makes it, the values the panel's widgets wrote
// and Enter on a button.
#pragma once

#include "widget_environment.h"

#include <cmath>
#include <string>
#include <vector>

#include <unistd.h>

#include "entry/server_list.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "panel_bench.h"
#include "ui_style.h"

namespace vbench {

// The client library's connection for the whole program, as the main program
// holds it: the channel selectors count the model's channels when they are
// made. Registered after the widget environment.
class ServerConnection : public ::testing::Environment {
public:
    void SetUp() override
    {
        ScopeServerInit();
        WaitForEmbeddedConnection("", 5);
    }
    void TearDown() override { ScopeServerClose(); }
};

inline fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

const long kChannels[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4};
const RECT kLowerRight{0, 0, 120, 328};

// A fresh instrument with channel `selected` (0 to 3) the last selected one.
inline void selectChannel(int selected, bool reset = true)
{
    if (reset) {
        fake().reset();
        fake().setText("hwAccount_Scope_config", -1, "Qrs5110");
        std::vector<fakeisdb::Offered> channels;
        for (long e : kChannels) channels.push_back({e, "", true});
        fake().setOffered("wfmMgr_lastSelectedCHAN", -1, channels);
    }
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, kChannels[selected]);
}

// A selection made in another window: the instrument notifies it.
inline void selectElsewhere(int channel)
{
    selectChannel(channel, false);
    fake().notify("wfmMgr_lastSelectedCHAN", -1);
    pumpMessages();
}

// The local instrument under the machine's own name: the widgets connect at once.
inline std::string localName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A click on channel `channel`'s button of the live channel selector: its
// plate is centred in the widget, sized from the normal font's height.
inline void pickChannel(BenchPanel& p, int selector, int channel)
{
    HWND w = p.item(selector);
    ASSERT_NE(w, nullptr);
    RECT client;
    ::GetClientRect(w, &client);
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    CFont normal;
    GetNormalCFont(&normal, &dc);
    CFont* old = dc.SelectObject(&normal);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    dc.Detach();
    ::ReleaseDC(nullptr, screen);
    constexpr double C = 10.17, s = 0.01 * C;
    const double u = static_cast<double>(static_cast<long>(0.65 * tm.tmHeight + 0.5));
    const long x0 = (client.right - static_cast<long>(u * C)) / 2;
    const int c = channel % 2, r = channel / 2;
    const int x = static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c + 1.35));
    const int y = static_cast<int>(u * (s + 2.4 + 3.8 * r + 1.35));
    const LPARAM at = static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (static_cast<unsigned>(x) & 0xFFFF));
    ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(w, WM_LBUTTONUP, 0, at);
    pumpMessages();
}

// An element of a real parameter as the instrument holds it (NaN when unknown).
inline double real(const char* name, long index)
{
    VARIANT v;
    VariantInit(&v);
    double d = std::nan("");
    if (fake().value(name, index, v) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_R8))) d = v.dblVal;
    VariantClear(&v);
    return d;
}
inline std::vector<double> reals(const char* name)
{
    std::vector<double> v;
    for (long i = 0; i < 4; ++i) v.push_back(real(name, i));
    return v;
}
inline void setReals(const char* name, double v)
{
    for (long i = 0; i < 4; ++i) fake().setReal(name, i, v);
}

// A click of an Ivrandor button, as Enter on it gives one.
inline void press(BenchPanel& p, int id)
{
    ::SendMessageA(p.item(id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}

// The given members of one widget, in one list.
inline std::vector<long> indexes(const BenchPanel& p, int id, std::initializer_list<const char*> members)
{
    std::vector<long> v;
    for (const char* m : members) v.push_back(p.itemLong(id, m));
    return v;
}

// Where a display writes: the parameter named by its set member.
inline std::string setName(const BenchPanel& p, int id) { return p.itemText(id, "SetParamID"); }

}  // namespace vbench
