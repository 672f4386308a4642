// The program's dock bar and control bar: the instrument's colours instead of the
// system's, and dock bars without border lines.
#pragma once

#include "mfc/controlbar.h"
#include "mfc/frame.h"
#include "user/input.h"

// Border, gripper and strip colours of the program's bars.
constexpr COLORREF kBarLight = RGB(125, 162, 197);
constexpr COLORREF kBarDark = RGB(39, 78, 117);
constexpr COLORREF kBarGround = RGB(54, 108, 161);

class CMkDockBar : public CDockBar {
    DECLARE_DYNCREATE(CMkDockBar)
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CMkControlBar : public CControlBar {
    DECLARE_DYNAMIC(CMkControlBar)
public:
    void DrawBorders(CDC* dc, CRect& rect) override;
    void DrawGripper(CDC* dc, const CRect& rect) override;
    void DoPaint(CDC* dc) override;
};

// A dialog bar on the program's control bar: its default size is the template's
// scaled by the screen.
class CMkDialogBar : public CMkControlBar {
    DECLARE_DYNAMIC(CMkDialogBar)
public:
    // Only the bar-style bits of style are kept; 0 when a step fails.
    BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id)
    {
        return Create(parent, MAKEINTRESOURCEA(templateId), style, id);
    }
    // Not stretched: the default size; stretched: 32767 along the edge.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // The default size of a window rectangle: right, top and bottom scaled and
    // truncated, the bottom one less; a left edge is subtracted unscaled.
    static CSize ScaledDefaultSize(const RECT& window, double sx, double sy);

    CSize m_sizeDefault;
    // The template while the dialog is made (its ActiveX items come with it).
    LPCSTR m_lpszTemplateName = nullptr;
};

// The small frame of a floating bar: no system menu (so no close box), and a
// press on its caption or client area makes its bar the most recently used.
class CMkDockFrameWnd : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CMkDockFrameWnd)
public:
    BOOL Create(CWnd* parent, DWORD barStyle) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
