// What the vertical lower-right panels' bench tests share: the instrument's
// selection parameters on the fake server, a selection made in another
// window, a user's click on a channel button of a live channel selector, the
// values the panel's widgets wrote and Enter on a button.
#pragma once

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "entry/server_list.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "panel_bench.h"
#include "ui_style.h"
#include "widget_environment.h"

namespace vbench {

const RECT kLowerRight{0, 0, 120, 328};
const long kChannels[4] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4};
// Waveform indices 0 to 11: channels, math waveforms, references.
const long kWaveforms[12] = {ENUM_WFMch1,   ENUM_WFMch2,   ENUM_WFMch3,   ENUM_WFMch4,
                             ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMmath3, ENUM_WFMmath4,
                             ENUM_WFMref1,  ENUM_WFMref2,  ENUM_WFMref3,  ENUM_WFMref4};

// A test of a vertical panel holds the connection to the instrument the main
// program holds while it opens panels: the selectors count the model's
// channels when they are made.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopeServerInit();
        WaitForEmbeddedConnection("", 5);
    }
    void TearDown() override
    {
        pumpMessages();
        ScopeServerClose();
    }
};

// The same connection for a whole test program, as a test environment
// (registered after the widget environment).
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

inline void offer(const char* name, long index, std::initializer_list<long> ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fake().setOffered(name, index, list);
    fake().setLong(name, index, current);
}

// A four-channel instrument with channel `channel` (0 to 3) and waveform
// `waveform` (0 to 11) last selected and the optical menu flag of channel 1.
inline void instrument(int channel, int waveform = 0, long optical = ENUM_DBMSfalse)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, "Qrs5105");
    std::vector<fakeisdb::Offered> channels, waveforms;
    for (long e : kChannels) channels.push_back({e, "", true});
    for (long e : kWaveforms) waveforms.push_back({e, "", true});
    fake().setOffered("wfmMgr_lastSelectedCHAN", -1, channels);
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, kChannels[channel]);
    fake().setOffered("wfmMgr_lastSelectedWFM", -1, waveforms);
    fake().setLong("wfmMgr_lastSelectedWFM", -1, kWaveforms[waveform]);
    offer("signalPathMgr_showOpticalMenuForCh1", -1, {ENUM_DBMSfalse, ENUM_DBMStrue}, optical);
}

// A fresh four-channel instrument of another model with only the channel
// selection served, channel `selected` (0 to 3) the last selected one.
inline void selectChannel(int selected)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, "Qrs5110");
    std::vector<fakeisdb::Offered> channels;
    for (long e : kChannels) channels.push_back({e, "", true});
    fake().setOffered("wfmMgr_lastSelectedCHAN", -1, channels);
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, kChannels[selected]);
}

// A change made on the instrument, as its notification arrives.
inline void change(const char* name, long value)
{
    fake().setLong(name, -1, value);
    fake().notify(name, -1);
    pumpMessages();
}

// Another window selects a channel or waveform.
inline void selectElsewhere(int channel) { change("wfmMgr_lastSelectedCHAN", kChannels[channel]); }
inline void selectWaveformElsewhere(int waveform) { change("wfmMgr_lastSelectedWFM", kWaveforms[waveform]); }

// A user's click on channel button i (0 to 3) of a live channel selector: the
// plate's geometry from its points in layout units, as the selector draws it.
inline void clickChannel(BenchPanel& p, int selector, int i)
{
    HWND w = p.item(selector);
    ASSERT_NE(w, nullptr);
    RECT r;
    ::GetClientRect(w, &r);
    HDC screen = ::GetDC(w);
    CDC dc;
    dc.Attach(screen);
    CFont normal;
    GetNormalCFont(&normal, &dc);
    CFont* old = dc.SelectObject(&normal);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    dc.Detach();
    ::ReleaseDC(w, screen);
    constexpr double C = 10.17, s = 0.01 * C;
    const double u = static_cast<double>(static_cast<long>(0.65 * tm.tmHeight + 0.5));
    const long x0 = (r.right - static_cast<long>(u * C)) / 2;
    const int c = i % 2, row = i / 2;
    const int x = static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c + 1.35));
    const int y = static_cast<int>(u * (s + 2.4 + 3.8 * row + 1.35));
    const LPARAM at = static_cast<LPARAM>((static_cast<unsigned>(y) << 16) | (static_cast<unsigned>(x) & 0xFFFFu));
    ::SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(w, WM_LBUTTONUP, 0, at);
    pumpMessages();
}

// The writes to one parameter as the server took them, "<index> <value>", in
// order, whichever of the set calls made them.
inline std::vector<std::string> writes(long id)
{
    std::vector<std::string> v;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0x%lx", static_cast<unsigned long>(id));
    for (const std::string& line : fake().journal()) {
        std::istringstream in(line);
        std::string method, param, index, type, value;
        in >> method >> param >> index >> type >> value;
        const std::string set = "SetISDBParamValue";
        if (method.size() < set.size() || method.compare(method.size() - set.size(), set.size(), set) != 0) continue;
        if (param == wanted) v.push_back(index + " " + value);
    }
    return v;
}

// A click of an Ivrandor button, as Enter on it gives one.
inline void press(BenchPanel& p, int id)
{
    ::SendMessageA(p.item(id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}

// The panel file's registration: type name, misc status, insertable or not,
// both safe-for categories or none, and the "General" page.
inline void expectRegistration(const std::string& progId, const std::string& typeName, bool insertable,
                               bool categories)
{
    const std::string clsid = classesText(progId + "\\CLSID");
    ASSERT_NE(clsid, "<none>") << progId;
    const std::string key = "CLSID\\" + clsid;
    EXPECT_EQ(classesText(key), typeName);
    EXPECT_EQ(classesText(key + "\\MiscStatus"), "131473");
    EXPECT_EQ(classesKeyExists(key + "\\Insertable"), insertable);
    EXPECT_EQ(classesKeyExists(key + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"), categories);
    EXPECT_EQ(classesKeyExists(key + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}"), categories);
}

// The members a panel offers, by dispatch number, and those it must lack.
struct Member {
    const char* name;
    DISPID id;
};
inline void expectMembers(BenchPanel& p, std::initializer_list<Member> offered,
                          std::initializer_list<const char*> lacking)
{
    for (const Member& m : offered) EXPECT_EQ(p.member(m.name), m.id) << m.name;
    for (const char* name : lacking) EXPECT_FALSE(p.has(name)) << name;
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
