// What the zoom panels share: the parameter names a Position / Factor pair
// carries for the horizontal or the vertical zoom, the zoom an activated-zoom
// enumerator names, and zooming switched on. Header code: every zoom panel
// compiles its own copy.
#pragma once

#include "dialog_scaling.h"
#include "ostrivel.h"
#include "panel_frame.h"
#include "param_binding.h"

// The names of one axis: Position set / shown / set buddy, Factor set / set
// buddy / shown buddy.
struct ZoomAxisNames {
    const char* positionSet;
    const char* positionGet;
    const char* positionSetBuddy;
    const char* factorSet;
    const char* factorSetBuddy;
    const char* factorGetBuddy;
};

// Axis 0 horizontal, any other value vertical.
inline const ZoomAxisNames& ZoomAxis(long axis)
{
    static const ZoomAxisNames horizontal{"zoomMgr_UIhorzPos", "zoomMgr_horzPos",   "zoomMgr_horzScale",
                                          "zoomMgr_horzScale", "zoomMgr_UIhorzPos", "zoomMgr_horzPos"};
    static const ZoomAxisNames vertical{"zoomMgr_vertPos",   "zoomMgr_vertPos", "zoomMgr_vertScale",
                                        "zoomMgr_vertScale", "zoomMgr_vertPos", "zoomMgr_vertPos"};
    return axis == 0 ? horizontal : vertical;
}

// The axis's names written into the two value displays; without shown the
// displays keep the names they show.
inline void BindZoomAxis(CPanelDlg& dlg, UINT position, UINT factor, long axis, bool shown = true)
{
    const ZoomAxisNames& n = ZoomAxis(axis);
    dlg.PutWidgetString(position, "SetParamID", n.positionSet);
    if (shown) dlg.PutWidgetString(position, "GetParamID", n.positionGet);
    dlg.PutWidgetString(position, "SetBuddyParamID", n.positionSetBuddy);
    dlg.PutWidgetString(factor, "SetParamID", n.factorSet);
    dlg.PutWidgetString(factor, "SetBuddyParamID", n.factorSetBuddy);
    if (shown) dlg.PutWidgetString(factor, "GetBuddyParamID", n.factorGetBuddy);
}

// The element of the selected waveform on both displays (the members the
// panels read back: Position set, shown, set buddy; Factor set, set buddy,
// shown buddy).
inline void AddressZoomPair(CPanelDlg& dlg, UINT position, UINT factor, long element)
{
    for (const char* m : {"SetParamIndex", "GetParamIndex", "SetBuddyParamIndex"})
        dlg.PutWidgetLong(position, m, element);
    for (const char* m : {"SetParamIndex", "SetBuddyParamIndex", "GetBuddyParamIndex"})
        dlg.PutWidgetLong(factor, m, element);
}

// The zoom (0 to 3) an activated-zoom enumerator names, -1 for any other value.
inline long ZoomOfEnumerator(long value)
{
    switch (value) {
    case ENUM_ZOOM1: return 0;
    case ENUM_ZOOM2: return 1;
    case ENUM_ZOOM3: return 2;
    case ENUM_ZOOM4: return 3;
    default: return -1;
    }
}

// Showing a lower-right zoom panel switches zooming on, also when it is on.
inline void SwitchZoomOn(const CString& host)
{
    CParamBinding state("zoomMgr_state", host);
    if (state.m_param) state.SetLongValue(ENUM_ON, -1);
}

// The one-pixel frame a multi-zoom page draws along a hidden item's rectangle.
inline void FrameHiddenItem(CDC& dc, HWND dlg, UINT id, COLORREF colour)
{
    HWND box = ::GetDlgItem(dlg, static_cast<int>(id));
    if (!box) return;
    RECT r{};
    ::GetWindowRect(box, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(dlg, &tl);
    ::ScreenToClient(dlg, &br);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    const POINT pts[] = {{tl.x, tl.y}, {br.x - 1, tl.y}, {br.x - 1, br.y - 1}, {tl.x, br.y - 1}, {tl.x, tl.y}};
    dc.Polyline(pts, 5);
    dc.SelectObject(old);
}
