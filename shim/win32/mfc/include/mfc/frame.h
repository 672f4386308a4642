// Frames and views: CFrameWnd (loaded from resources, routing commands to its
// active view, the document and the application, updating a pop-up's items
// before it opens) and CView, the frame's client, drawing its document.
#pragma once

#include "mfc/menu.h"
#include "mfc/wnd.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
class CControlBar;
class CDockBar;

// What a frame made by a template needs to make its view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The id of a frame's first (here: only) view.
#define AFX_IDW_PANE_FIRST 0xE900
// The framework's window class of frames and views (CS_DBLCLKS, the window colour).
#define AFX_WND_FRAMEORVIEW "AfxFrameOrView"
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
// A frame style of the framework's: the document's title goes into the caption.
#define FWS_ADDTOTITLE 0x00008000L

namespace win32::mfc {
// Whether the frame object still exists (a failed creation may have ended it).
bool frameAlive(const CFrameWnd* frame);
// The frames of the calling thread's windows but the given one (idle updates
// reach floating frames, which are no children of the main window).
std::vector<CFrameWnd*> framesOfThread(const CWnd* except);
}  // namespace win32::mfc

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnDraw(CDC* pDC) = 0;
    // After the frame and view exist: the first update (by default a repaint).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame was activated or deactivated (nState: WA_*).
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pDeactivateFrame);
    // The view first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Printing (mfc/print.h). The standard print command: OnPreparePrinting, then
    // with the printer's DC OnBeginPrinting, OnPrepareDC and OnPrint for each page
    // while the printing-status window (its Cancel aborts the job) is up, then
    // OnEndPrinting.
    virtual BOOL OnPreparePrinting(class CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, class CPrintInfo* pInfo);
    virtual void OnPrepareDC(CDC* pDC, class CPrintInfo* pInfo = nullptr);
    virtual void OnPrint(CDC* pDC, class CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, class CPrintInfo* pInfo);
    // A direct job takes the application's printer; any other shows the print dialog.
    BOOL DoPreparePrinting(class CPrintInfo* pInfo);
    void OnFilePrint();
    // The print preview in this view's place (mfc/print.h).
    BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                        struct CPrintPreviewState* pState);

protected:
    CView() = default;
    ~CView() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A view is the window's: it goes with it.
    void PostNcDestroy() override { delete this; }

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnPaint();
    void OnDestroy();
    void OnInitialUpdateMessage() { OnInitialUpdate(); }
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument = nullptr;
    friend class CDocument;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The frame of resource nIDResource: its menu and accelerator table of that
    // id (when the resources hold them), the first part of string nIDResource as
    // its title, made through PreCreateWindow; with a context its view is made
    // in WM_CREATE.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr, DWORD dwExStyle = 0,
                CCreateContext* pContext = nullptr);

    // The control bars with an alignment, children of the frame in their order,
    // each take their CalcFixedLayout thickness (stretched) from that edge of what
    // is left (hidden ones none, dock bars as their bars need); the view the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The views' initial update, then (bMakeVisible) the frame is shown.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    // The active view, the frame itself, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The frame's accelerators.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsFrameWnd() const override { return TRUE; }

    // Docking (mfc/controlbar.h). EnableDocking makes a dock bar of
    // m_pDockBarClass for each edge named (CBRS_ALIGN_*: top, bottom, left, right).
    void EnableDocking(DWORD dwDockStyle);
    // Into the dock bar of that id (0: the first one whose edge the bar accepts).
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // A floating frame (of m_pFloatingFrameClass) with its top-left at the screen
    // point, its dock bar aligned by dwStyle (CBRS_ALIGN_*); a bar alone in a
    // floating frame of that alignment only moves the frame there.
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L /* CBRS_ALIGN_TOP */);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The frame's child control bar of that id (dock bars included), or null.
    CControlBar* GetControlBar(UINT nID) const;

    CRuntimeClass* m_pFloatingFrameClass;
    CRuntimeClass* m_pDockBarClass;

    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;
    static const RECT rectDefault;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The main window ends the application when it goes.
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    void OnDestroy();
    // Every item's update (view, document, frame, application) before it shows.
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CView* m_pViewActive = nullptr;
    friend class CView;
};
