// What the zoom panels' bench tests share: an instrument with the zoom
// manager's parameters served (four zooms, twelve waveforms a zoom for the
// vertical ones) and the waveform selection, of a model of the test's choice.
#pragma once

#include "vertical_bench.h"

namespace zbench {

using namespace vbench;

// A model outside the small series and one of it.
constexpr const char* kLargeModel = "Bvq5110";
constexpr const char* kSmallModel = "Qrs5105";

// Waveform `waveform` (0 to 11) selected, zoom `activated` (0 to 3) last activated.
inline void zoomInstrument(const char* model, int waveform = 0, int activated = 0, long axis = ENUM_ZOOMhorizontal)
{
    fake().reset();
    fake().setText("hwAccount_Scope_config", -1, model);
    std::vector<fakeisdb::Offered> channels, waveforms;
    for (long e : kChannels) channels.push_back({e, "", true});
    for (long e : kWaveforms) waveforms.push_back({e, "", true});
    fake().setOffered("wfmMgr_lastSelectedCHAN", -1, channels);
    fake().setLong("wfmMgr_lastSelectedCHAN", -1, kChannels[0]);
    fake().setOffered("wfmMgr_lastSelectedWFM", -1, waveforms);
    fake().setLong("wfmMgr_lastSelectedWFM", -1, kWaveforms[waveform]);
    const long zooms[] = {ENUM_ZOOM1, ENUM_ZOOM2, ENUM_ZOOM3, ENUM_ZOOM4};
    offer("zoomMgr_lastActivatedZoom", -1, {ENUM_ZOOM1, ENUM_ZOOM2, ENUM_ZOOM3, ENUM_ZOOM4}, zooms[activated]);
    offer("zoomMgr_selectedAxis", -1, {ENUM_ZOOMhorizontal, ENUM_ZOOMvertical}, axis);
    offer("zoomMgr_state", -1, {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    offer("zoomMgr_scrollState", -1, {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    offer("zoomMgr_graticuleSplit", -1, {ENUM_GRAT5050, ENUM_GRAT2080, ENUM_GRAT100}, ENUM_GRAT5050);
    for (long z = 0; z < 4; ++z) {
        fake().setReal("zoomMgr_UIhorzPos", z, 50.0);
        fake().setReal("zoomMgr_horzPos", z, 50.0);
        fake().setLong("zoomMgr_horzScale", z, 1);
        offer("zoomMgr_multiState", z, {ENUM_OFF, ENUM_ON}, ENUM_OFF);
        offer("zoomMgr_source", z, {ENUM_ZOOMacq, ENUM_ZOOM1, ENUM_ZOOM2, ENUM_ZOOM3, ENUM_ZOOM4}, ENUM_ZOOMacq);
        offer("zoomMgr_scrollLock", z, {ENUM_OFF, ENUM_ON}, ENUM_OFF);
    }
    for (long i = 0; i < 48; ++i) {
        fake().setReal("zoomMgr_vertPos", i, 0.0);
        fake().setReal("zoomMgr_vertScale", i, 1.0);
    }
}

// One page dialog of a panel with pages (the child of the panel's dialog that
// holds item `marker`) and its items.
struct BenchPage {
    HWND page = nullptr;
    BenchPage(BenchPanel& p, int marker)
    {
        for (HWND c = ::GetWindow(p.dialog(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (::GetDlgItem(c, marker)) page = c;
    }
    HWND item(int id) const { return ::GetDlgItem(page, id); }
    COleControlSite* site(int id) const { return win32::activex::siteOfItem(page, static_cast<UINT>(id)); }
    long itemLong(int id, const char* name) const
    {
        COleControlSite* s = site(id);
        LONG v = -99;
        if (s) s->GetProperty(s->GetDispID(name), VT_I4, &v);
        return v;
    }
    std::string itemText(int id, const char* name) const
    {
        COleControlSite* s = site(id);
        CString v;
        if (s) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return v.GetString();
    }
    bool itemFlag(int id, const char* name) const
    {
        COleControlSite* s = site(id);
        BOOL v = FALSE;
        if (s) s->GetProperty(s->GetDispID(name), VT_BOOL, &v);
        return v != FALSE;
    }
    std::string staticText(int id) const
    {
        char buf[128] = {0};
        ::GetWindowTextA(item(id), buf, sizeof buf);
        return buf;
    }
    bool shown() const { return ::IsWindowVisible(page) != FALSE; }
    bool itemShown(int id) const { return ::IsWindowVisible(item(id)) != FALSE; }
    // Enter on a button, as its keyboard handles it.
    void press(int id) const
    {
        ::SendMessageA(item(id), WM_KEYDOWN, VK_RETURN, 0);
        pumpMessages();
    }
};

}  // namespace zbench
