// The area selector of the graticule area: a press on a graticule that hit no
// object starts a rubber band; on release a context menu offers what can be done
// with the rectangle (zoom boxes, histogram boxes, measurement gating).
#pragma once

#include "SharedData.h"
#include "mfc/gdi.h"
#include "mfc/menu.h"

class CDC;
class CWnd;
class CParamBase;

class CAreaSelector {
public:
    // bind: the seven parameters are created (the graticule tests go without).
    CAreaSelector(SharedData* data, CWnd* view, bool bind = true);
    virtual ~CAreaSelector();
    CAreaSelector(const CAreaSelector&) = delete;
    CAreaSelector& operator=(const CAreaSelector&) = delete;

    // Nonzero when the press lies on a graticule and starts the band.
    virtual int Press(int x, int y);
    // Too small a band is dropped; else the context menu is shown.
    virtual void Release(int x, int y);
    virtual void Drag(int x, int y);

    void Draw(CDC* dc);
    // The graticule of the current layout under the point: 0 the upper, 1 the
    // lower (zoom) one, -1 none. The chosen rectangle becomes the bounds.
    int HitGraticule(int x, int y);
    // The popup of the graticule menu (171) or the zoom-graticule menu (172),
    // reloaded and pruned for the zooms, histogram and gating; null when the
    // resource does not load.
    CMenu* PrepareMenu(bool lowerGraticule);
    // Removes from zoom n's submenu the targets it may not be placed on.
    void PruneZoomTargets(CMenu* submenu, int n);
    // Placing zoom n on zoom m would pass an off zoom or zoom n itself before the
    // acquisition. A chain that loops counts as blocked.
    bool ZoomChainBlocked(int n, int m);
    // The selection rectangle in instrument coordinates, then the command.
    void Execute(int kind, long value);
    // The (kind, value) a context-menu command passes; false for one without effect.
    static bool CommandKind(UINT id, int& kind, long& value);

    // The normalised rectangle of the start and the current point.
    CRect Selection() const;
    bool Active() const { return m_active; }
    bool InLowerGraticule() const { return m_inLower; }
    CRect Bounds() const { return m_bounds; }
    SharedData* Data() const { return m_data; }
    CWnd* View() const { return m_view; }

    enum Param { ZoomState, GraticuleSplit, HistogramDisplay, HistogramMode, Gating, MultiState, Source, kParams };
    CParamBase* Parameter(Param p) const { return m_params[p]; }

private:
    // false when the parameter did not connect or the read failed.
    bool Read(Param p, long index, long& value) const;
    bool ZoomOff(int zoom) const;
    CMenu& MenuObject(bool lowerGraticule);
    void InvalidateView();

    SharedData* m_data;
    CWnd* m_view;
    CParamBase* m_params[kParams] = {};
    // Used when the owner is not the program's view (tests of the selector).
    CMenu m_ownMenus[2];
    bool m_inLower = false;
    CRect m_bounds;
    bool m_active = false;
    CPoint m_start;
    CPoint m_current;
};

// 0..3 for ENUM_ZOOM1..4, -1 for any other value.
int ZoomEnumToIndex(long value);
