// The graticule area: which of the eight display layouts is current (zoom, the
// split and the full height), the readout manager of the Pandrel library on the
// display record, and the lower control window's share of the screen.
#pragma once

#include "AreaSelector.h"
#include <vector>

#include "base/geometry.h"
#include "mfc/collections.h"
#include "mfc/gdi.h"
#include "ReadoutManager.h"
#include "listeners.h"

class CRemoteSnapshot;

class CDC;
class CWnd;

class CGraticuleAreaManager : public CParamUpdateTarget {
public:
    // Binds zoomMgr_state and zoomMgr_graticuleSplit (unless told not to) and
    // computes the layout.
    explicit CGraticuleAreaManager(bool bind = true);
    virtual ~CGraticuleAreaManager();
    CGraticuleAreaManager(const CGraticuleAreaManager&) = delete;
    CGraticuleAreaManager& operator=(const CGraticuleAreaManager&) = delete;

    // The program's manager: the first binding one (the view's), else one of its
    // own that binds nothing (only the height and the lower window are kept).
    static CGraticuleAreaManager& Program();

    // The layout table, the readout manager (when its library loads) and the area
    // selector; 0 only when the library lacks its export.
    int Attach(CWnd* view, UINT paintMessage);
    void Detach();

    // 1: the whole height; 0: the half above a docked bar. True when that changed it.
    bool SetFullHeight(int full);
    bool FullHeight() const { return m_fullHeight; }
    void SetZoomOn(bool on);
    // Always recomputes, also for the split there is.
    void SetSplit(long split);
    void SetLowerWindowShown(int shown);
    bool IsLowerWindowShown() const { return m_lowerShown != 0; }
    void SetKnobActivity(int32_t kind);
    // Hands the readout background preference to the readout manager.
    void ApplyReadoutBackground();
    // A graticule-object message of this process: kinds 4 and 6 to 11 go to the
    // readout manager; the block (two integers from malloc) is freed whatever the kind.
    void DispatchObjectMessage(int kind, int32_t* block);

    // The graticule area of the screen path: key colour over the whole display,
    // black below the graticules, then the readouts and the rubber band, all in
    // one memory context over the target's clip box.
    void PaintGraticuleArea(CDC* dc);
    // The readouts of the right-hand column; none while a lower window is shown.
    void DrawSideReadouts(CDC* dc);
    // The right edge of the graticule area (the key colour's and the black band's).
    static int GraticuleRight();
    // The band below the graticules of a layout that is filled black.
    static RECT BlackBand(const SharedData& data, int layout);

    // The layout for zoom on or off, the full height and the split.
    static int ChooseLayout(bool zoomOn, bool fullHeight, long split);
    int Layout() const;
    IReadoutManager* Readouts() const { return m_readouts; }
    CAreaSelector* AreaSelector() const { return m_areaSelector; }
    // The view's remote-display snapshot, painted over the key while its mode is on.
    void SetRemoteSnapshot(CRemoteSnapshot* snapshot) { m_snapshot = snapshot; }

    // The mouse on the graticule area, in view pixels. A press returns nonzero
    // when something took it: a display object (dragged as an outline), a
    // readout, or the area selector's band.
    int OnButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnButtonUp(int x, int y);
    // A context-menu command of the area selector; false when it is none of them.
    bool AreaCommand(UINT id);
    // 0 none, 1 display object, 2 readout, 3 area selection.
    int DragState() const { return m_dragState; }
    const std::vector<CPoint>& Outline() const { return m_outline; }
    const CRect& RepaintRect() const { return m_repaint; }
    // The view point in the instrument's screen coordinates for the current layout.
    CPoint InstrumentPoint(int x, int y) const;
    // Where the mouse cursor goes on a picked object's outline.
    static CPoint GrabPoint(const std::vector<CPoint>& outline, CPoint press);
    // The outline of a picked object in view pixels from the instrument's points.
    static std::vector<CPoint> OutlineInView(const CArray<CPoint, CPoint>& points, int layout);
    // The object's bounding rectangle in pixels (compressed in half-height layouts).
    static CRect BoundsInView(const CRect& bounds, int layout);

    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;

    // Back to the defaults of a new manager (tests of the control windows).
    static void ResetForTests();

private:
    void UpdateLayout();
    void SetLayout(int layout);
    void DrawOutline(CDC* dc);

    HMODULE m_library = nullptr;
    IReadoutManager* m_readouts = nullptr;
    CAreaSelector* m_areaSelector = nullptr;
    CRemoteSnapshot* m_snapshot = nullptr;
    CWnd* m_view = nullptr;
    CParamBase* m_zoomState = nullptr;
    CParamBase* m_split = nullptr;
    bool m_zoomOn = false;
    bool m_fullHeight = true;
    long m_splitValue = 0;
    int m_lowerShown = 0;
    bool m_attached = false;
    int m_dragState = 0;
    // The dragged display object.
    std::vector<CPoint> m_outline;
    long m_direction = 2;
    CPoint m_last;
    CRect m_repaint;
};

// The readout background preference: "UserPrefReadoutBackground", 0 when missing.
DWORD ReadReadoutBackgroundPreference();
