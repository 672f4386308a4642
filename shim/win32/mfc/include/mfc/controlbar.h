// Control bars and docking: CControlBar (a strip along a frame's edge, painting
// its borders and gripper in its client area), CDockBar (the frame's dock bars, one
// per edge, and the one inside each floating frame), CDialogBar (a bar made from a
// dialog template) and CMiniDockFrameWnd (the small frame a floating bar lives in).
#pragma once

#include "mfc/frame.h"

// Bar styles (a bar keeps only the bits of CBRS_ALL).
#define CBRS_FLOATING 0x0001L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ALL 0x0040FFFFL
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)

// Window ids of the dock bars: one per edge of a frame, and the one of a floating frame.
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

// The framework's control-bar window class (the dock bars'), registered once.
#define AFX_WNDCONTROLBAR "AfxControlBar42"
LPCSTR AfxRegisterControlBarClass();

class CDockBar;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The size the bar wants: stretched along its edge (bHorz: a top or bottom
    // one) the length is 32767; the base answers its borders' and gripper's room.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Borders, then the gripper, on the client rectangle (only while visible).
    virtual void DoPaint(CDC* pDC);
    // The border lines of m_dwStyle; rect comes back inside them.
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    // A raised strip across a docked bar with CBRS_GRIPPER.
    virtual void DrawGripper(CDC* pDC, const CRect& rect);
    // The command-UI updates of the bar's items, from pTarget's route.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    virtual BOOL IsDockBar() const { return FALSE; }

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle & CBRS_ALL; }
    // The edges (CBRS_ALIGN_*) the bar may dock at; 0: it never moves.
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    // The bar's own visibility (a floating frame not shown yet does not hide it).
    BOOL IsVisible() const { return m_hWnd != nullptr && (GetStyle() & WS_VISIBLE) != 0; }
    // The frame the bar belongs to (a floating bar's too, not its floating frame).
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    // The dock bar holding the bar, or null.
    CDockBar* m_pDockBar = nullptr;

protected:
    // The frame of pParentWnd (itself when it is one) becomes the dock site.
    void SetDockSite(CWnd* pParentWnd);
    // Commands of the bar's controls that its own map leaves go to the dock site.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    // A press on the bar itself (not on a control) drags a dockable bar.
    void OnLButtonDown(UINT nFlags, CPoint point);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    friend class CDockBar;
    friend class CFrameWnd;
};

class CDockBar : public CControlBar {
    DECLARE_DYNCREATE(CDockBar)
public:
    // dwStyle: window styles and the edge (CBRS_ALIGN_*); the bar styles get the
    // four borders, which PreCreateWindow may take away.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // Docked: the bars stacked across the edge and the borders (nothing without a
    // visible bar); floating: the one bar unstretched.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    BOOL IsDockBar() const override { return TRUE; }
    // Puts the bars inside the dock bar's client rectangle.
    void ArrangeBars();
    int GetDockedVisibleCount() const;
    void DockBar(CControlBar* pBar);
    void RemoveBar(CControlBar* pBar);
    const std::vector<CControlBar*>& Bars() const { return m_arrBars; }

    BOOL m_bFloating = FALSE;
    // Frames delete the dock bars they made; a floating frame's own is its member.
    BOOL m_bAutoDelete = TRUE;

protected:
    void PostNcDestroy() override;
    std::vector<CControlBar*> m_arrBars;
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    // The dialog of the template as a child of pParentWnd (the template must name
    // a child), given nID; its window rectangle becomes the default size.
    BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
    {
        return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
    }
    // The default size; stretched, 32767 along the edge.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // The dialog's controls from pTarget's route.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;
};

class CMiniDockFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    CMiniDockFrameWnd();
    using CFrameWnd::Create;
    // A captioned pop-up owned by pParent's frame with its floating dock bar
    // (AFX_IDW_DOCKBAR_FLOAT, dwBarStyle's alignment); not shown yet.
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    // The frame takes its bar's size and text.
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar m_wndDockBar;

protected:
    // A caption press drags the bar (it may dock where it is let go).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
};

namespace win32::mfc {
// Drags a bar from a press at a screen point until the left button goes up:
// a docked bar floats once it leaves its dock bar, a floating frame follows the
// pointer, and a drop that touches a dock bar (an empty one's inner edge) docks it.
void dragControlBar(CControlBar* bar, POINT screen);
}  // namespace win32::mfc
