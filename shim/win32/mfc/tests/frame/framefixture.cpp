// A program for the frame screen tests: a single-document program whose template
// makes document, frame and view. The frame (class
// "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}", a 640 x 480 pop-up at (0, 0)) has
// menu and accelerators 128; the view paints itself dark green and holds button
// 202, whose state follows the command-UI update on idle. It writes "ready" first,
// then a line for each command that reaches a handler ("view command <id>", "doc
// command <id>", "frame command <id>", "app command <id> <recent name>") and
// "frame got <id>" for each WM_COMMAND the frame takes. Lines on its standard
// input: "add NAME" and "remove NAME" (the recent-file list reread, changed and
// written back), "menu" (writes the File pop-up's item texts), "cursor" (writes
// "cursor x y"), "close"; and for the docking: "bar" (a dialog bar of template 140
// docked at the bottom: "bar created cx CX cy CY"), "float X Y ALIGN", "dock",
// "hide", "show", "float plain X Y ALIGN" (in the framework's own floating frame),
// "strip" (a framework dialog bar of template 141 along the top,
// not docked: "strip created cy CY"), "strip hide", "strip show". The frame writes "layout before L T R B after L T R B" (the
// view's screen rectangle) for each RecalcLayout, and the floating frame "float
// frame created style S" and "float setcursor HIT MSG".
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "mfc/controlbar.h"
#include "mfc/dialog.h"
#include "mfc/doc.h"

namespace {

// InitInstance registers the class under this name and the frame's PreCreateWindow asks for it, so
// both must use the same text; another process can find the window by it.
const char* const kFrameClass = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";
// Private messages that readInput posts and CFixFrame::WindowProc takes. kAdd and kRemove carry a
// heap string in lParam; the two float messages carry the alignment in wParam and the packed point
// in lParam; kShow carries a flag and kStrip a step number 0, 1 or 2 in wParam.
constexpr UINT kAdd = WM_APP + 1;
constexpr UINT kRemove = WM_APP + 2;
constexpr UINT kMenu = WM_APP + 3;
constexpr UINT kBar = WM_APP + 4;
constexpr UINT kFloat = WM_APP + 5;
constexpr UINT kDock = WM_APP + 6;
constexpr UINT kShow = WM_APP + 7;
constexpr UINT kStrip = WM_APP + 8;
constexpr UINT kFloatPlain = WM_APP + 9;

// Called from the window thread and from the input thread. Each line goes out in a single printf
// call and is flushed at once, so a reader on a pipe gets it without waiting for the buffer to
// fill.
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class CFixApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override
    {
        // Written before the base class runs, so the line marks the start of the shutdown work and
        // not its end.
        say("exit");
        return CWinApp::ExitInstance();
    }
    // As the control windows' recent-file events do: reread, change, write back.
    void AddMruEntry(const char* name)
    {
        // The list is read again first, so that a change another process has written to the
        // profile is not overwritten by an old copy in memory.
        m_pRecentFileList->ReadList();
        m_pRecentFileList->Add(name);
        m_pRecentFileList->WriteList();
    }
    void RemoveMruEntry(const char* name)
    {
        m_pRecentFileList->ReadList();
        // GetSize is the number of slots, not of names, so empty slots are compared too. The loop
        // stops at the first match, ignoring case; Remove moves the later entries down, so going
        // on with the same k would skip one.
        for (int k = 0; k < m_pRecentFileList->GetSize(); ++k) {
            if ((*m_pRecentFileList)[k].CompareNoCase(name) == 0) {
                m_pRecentFileList->Remove(k);
                break;
            }
        }
        m_pRecentFileList->WriteList();
    }

protected:
    void OnFileMru(UINT nID)
    {
        // Rereading comes first, so the index is applied to the stored list and not to the one the
        // menu was filled from.
        m_pRecentFileList->ReadList();
        // The ids are consecutive, so the offset from the first is the index: ID_FILE_MRU_FILE1 +
        // 2 gives entry 2, the third name. The message map's range keeps the index within 0 to 3,
        // which fits the four slots asked for in InitInstance.
        say("app command " + std::to_string(nID) + " "
            + static_cast<LPCSTR>((*m_pRecentFileList)[static_cast<int>(nID - ID_FILE_MRU_FILE1)]));
    }
    // Posted, not sent, so the command handler returns before the window starts to close.
    void OnAppExit() { m_pMainWnd->PostMessage(WM_CLOSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFixApp, CWinApp)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, OnFileMru)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CFixApp theApp;

class CFixDoc : public CDocument {
    DECLARE_DYNCREATE(CFixDoc)
public:
    BOOL OnNewDocument() override
    {
        say("document new");
        return CDocument::OnNewDocument();
    }

protected:
    void OnClear() { say("doc command 212"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFixDoc, CDocument)
BEGIN_MESSAGE_MAP(CFixDoc, CDocument)
ON_COMMAND(212, OnClear)
END_MESSAGE_MAP()


std::string rectText(const RECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

// The program's colours: light and dark border, gripper face.
const COLORREF kLight = RGB(125, 162, 197);
const COLORREF kDark = RGB(39, 78, 117);
const COLORREF kGrip = RGB(54, 108, 161);

// A control bar that draws its borders and gripper itself.
class CFixControlBar : public CControlBar {
public:
    // The rectangle is both input and output: the lines are painted along its edges, then it is
    // shrunk so that the caller goes on with the inside.
    void DrawBorders(CDC* pDC, CRect& rect) override
    {
        DWORD style = m_dwStyle;
        // Without a border the rectangle is left as it came.
        if (!(style & CBRS_BORDER_ANY))
            return;
        // A bordered side takes two border widths from the rectangle, also in the flat style,
        // where just one pixel of it is painted.
        int b2x = 2 * GetSystemMetrics(SM_CXBORDER);
        int b2y = 2 * GetSystemMetrics(SM_CYBORDER);
        CRect r = rect;
        // The side lines start below the top border and end above the bottom one, so they don't
        // paint over the corners of the horizontal lines.
        int top = r.top + ((style & CBRS_BORDER_TOP) ? b2y : 0);
        int bottom = r.bottom - ((style & CBRS_BORDER_BOTTOM) ? b2y : 0);
        bool three = (style & CBRS_BORDER_3D) != 0;
        auto line = [&](int l, int t, int rr, int b, COLORREF c) {
            RECT f{l, t, rr, b};
            pDC->FillSolidRect(&f, c);
        };
        if (style & CBRS_BORDER_LEFT)
            line(r.left, top, r.left + 1, bottom, kLight);
        if (style & CBRS_BORDER_TOP)
            line(r.left, r.top, r.right, r.top + 1, kLight);
        // The 3D style puts the light line one pixel further in to leave room for the dark one.
        // With r.right = 100 it covers 98 to 99 and the dark one 99 to 100; in the flat style the
        // light line covers 99 to 100.
        if (style & CBRS_BORDER_RIGHT)
            line(r.right - (three ? 2 : 1), top, r.right - (three ? 1 : 0), bottom, kLight);
        if (style & CBRS_BORDER_BOTTOM)
            line(r.left, r.bottom - (three ? 2 : 1), r.right, r.bottom - (three ? 1 : 0), kLight);
        if (three) {
            if (style & CBRS_BORDER_LEFT)
                line(r.left + 1, top, r.left + 2, bottom, kDark);
            if (style & CBRS_BORDER_TOP)
                line(r.left, r.top + 1, r.right, r.top + 2, kDark);
            if (style & CBRS_BORDER_RIGHT)
                line(r.right - 1, top, r.right, bottom, kDark);
            if (style & CBRS_BORDER_BOTTOM)
                line(r.left, r.bottom - 1, r.right, r.bottom, kDark);
        }
        // Shrinking waits until here; the painting above works on the copy r, so its positions
        // don't depend on these changes.
        if (style & CBRS_BORDER_LEFT)
            rect.left += b2x;
        if (style & CBRS_BORDER_TOP)
            rect.top += b2y;
        if (style & CBRS_BORDER_RIGHT)
            rect.right -= b2x;
        if (style & CBRS_BORDER_BOTTOM)
            rect.bottom -= b2y;
    }
    void DrawGripper(CDC* pDC, const CRect& rect) override
    {
        // A floating bar gets no gripper even when its style asks for one.
        if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating())
            return;
        // A horizontal bar has a strip 3 pixels wide, 2 pixels in from its left edge and as high
        // as the rectangle; a vertical bar has the same strip turned, 2 pixels below its top.
        if (m_dwStyle & CBRS_ORIENT_HORZ)
            pDC->Draw3dRect(rect.left + 2, rect.top, 3, rect.Height(), kGrip, kLight);
        else
            pDC->Draw3dRect(rect.left, rect.top + 2, rect.Width(), 3, kGrip, kLight);
    }
};

// A dialog bar rebuilt on that bar: the default size scaled by the screen.
class CFixDialogBar : public CFixControlBar {
public:
    // Makes the bar's window from a dialog template and works out the size that CalcFixedLayout
    // reports from then on. It returns FALSE if the dialog can't be made, and size_ is then not
    // set.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
    {
        // Bits outside CBRS_ALL are dropped. The style is stored before the window exists, so that
        // messages arriving during creation already find it.
        m_dwStyle = nStyle & CBRS_ALL;
        AfxRegisterControlBarClass();
        SetDockSite(pParentWnd);
        if (!CreateDlg(MAKEINTRESOURCEA(nIDTemplate), pParentWnd))
            return FALSE;
        // The id comes from the caller, as the template gives the dialog window none of its own.
        SetDlgCtrlID(static_cast<int>(nID));
        // The factors compare the screen with 640 x 480. On a 1280 x 960 screen both are 2, so a
        // dialog at (0, 0) that is 200 wide and 40 high gives right 400, bottom 80 - 1 = 79 and a
        // size of 400 x 79.
        double sx = GetSystemMetrics(SM_CXSCREEN) / 640.0;
        double sy = GetSystemMetrics(SM_CYSCREEN) / 480.0;
        CRect r;
        GetWindowRect(&r);
        int top = static_cast<int>(r.top * sy);
        int bottom = static_cast<int>(r.bottom * sy) - 1;
        int right = static_cast<int>(r.right * sx);
        size_ = CSize(right - r.left, bottom - top);
        ModifyStyle(0, WS_CLIPSIBLINGS);
        // There is no SWP_NOSIZE here, so the window becomes 0 x 0 at the origin. The visible size
        // comes later, when docking or floating lays the bar out from size_.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return TRUE;
    }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override
    {
        if (!bStretch)
            return size_;
        // When stretched, the length is 32767, more than a frame has to give, so the layout can
        // cut it to the room there is; the other dimension stays as measured.
        return bHorz ? CSize(32767, size_.cy) : CSize(size_.cx, 32767);
    }
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override
    {
        // Sends an update for the dialog's controls through the target frame's command route. This
        // is how the view's OnUpdateCal reaches the bar's button 203.
        UpdateDialogControls(pTarget, bDisableIfNoHndler);
    }

private:
    CSize size_;
};

// Dock bars without borders.
class CFixDockBar : public CDockBar {
    // The frame knows this class just by its runtime class, so it must be possible to create it
    // dynamically.
    DECLARE_DYNCREATE(CFixDockBar)
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CDockBar::PreCreateWindow(cs))
            return FALSE;
        cs.style |= WS_CLIPSIBLINGS;
        // Done after the base class has had its turn, so border bits it may have set are cleared
        // too.
        m_dwStyle &= ~static_cast<DWORD>(CBRS_BORDER_ANY);
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CFixDockBar, CDockBar)

// The floating frame: no system menu; a press on it is written down.
class CFixFloatFrame : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CFixFloatFrame)
public:
    using CMiniDockFrameWnd::Create;
    // This override would hide the base class's other Create overloads; the using declaration
    // above keeps them callable.
    BOOL Create(CWnd* pParent, DWORD dwBarStyle) override
    {
        if (!CMiniDockFrameWnd::Create(pParent, dwBarStyle))
            return FALSE;
        // Taken away after creation and before the style is read, so the reported style is the one
        // without the system menu.
        ModifyStyle(WS_SYSMENU, 0);
        char line[64];
        std::snprintf(line, sizeof line, "float frame created style %08x", static_cast<unsigned>(GetStyle()));
        say(line);
        return TRUE;
    }

protected:
    BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message)
    {
        // WM_SETCURSOR also comes with plain mouse moves; this test keeps them out of the output.
        // A press on the caption writes "float setcursor 2 513", from HTCAPTION and
        // WM_LBUTTONDOWN.
        if (message == WM_LBUTTONDOWN)
            say("float setcursor " + std::to_string(nHitTest) + " " + std::to_string(message));
        // The message is packed again and goes straight to the default procedure, past any handler
        // of the base class.
        return static_cast<BOOL>(DefWindowProc(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd),
                                               MAKELPARAM(nHitTest, message)));
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CFixFloatFrame, CMiniDockFrameWnd)
BEGIN_MESSAGE_MAP(CFixFloatFrame, CMiniDockFrameWnd)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class CFixFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CFixFrame)
public:
    CFixFrame()
    {
        // Set in the constructor because OnCreate enables docking, and the bar and floating frame
        // classes must be known by then.
        m_pFloatingFrameClass = RUNTIME_CLASS(CFixFloatFrame);
        m_pDockBarClass = RUNTIME_CLASS(CFixDockBar);
    }
    void RecalcLayout(BOOL bNotify = TRUE) override
    {
        RECT before{}, after{};
        // The view is found by its child id and not through the active view. There is none while
        // the frame is still being made; the base layout then runs without a line being written.
        HWND view = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
        if (view != nullptr)
            ::GetWindowRect(view, &before);
        CFrameWnd::RecalcLayout(bNotify);
        if (view != nullptr) {
            ::GetWindowRect(view, &after);
            say("layout before " + rectText(before) + " after " + rectText(after));
        }
    }

protected:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The base class goes first, as docking needs a finished frame window. Returning -1 makes
        // the window creation fail.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        cs.x = 0;
        cs.y = 0;
        cs.cx = 640;
        cs.cy = 480;
        // The style is replaced, not extended: without caption and frame the client area is the
        // whole window less the menu.
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
        cs.lpszClass = kFrameClass;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Written before routing, so this line precedes the handler's and also appears for
        // commands that no handler takes or that are disabled. LOWORD removes the notification
        // code: 0x100C8 from an accelerator gives 200.
        say("frame got " + std::to_string(LOWORD(wParam)));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The posted messages are handled here because this is the window's own thread, where the
        // framework's objects may be used.
        if (message == kAdd || message == kRemove) {
            // The string was allocated by readInput; this branch owns it now and deletes it after
            // its last use.
            auto* name = reinterpret_cast<std::string*>(lParam);
            if (message == kAdd)
                theApp.AddMruEntry(name->c_str());
            else
                theApp.RemoveMruEntry(name->c_str());
            // Comes after the list is written back, so whoever reads this line can already see the
            // change in the profile.
            say(std::string(message == kAdd ? "added " : "removed ") + *name);
            delete name;
            return 0;
        }
        if (message == kBar) {
            // The window is made on the first "bar" alone; a later one just docks the existing bar
            // again. If creation fails, m_hWnd stays null and the next "bar" tries once more.
            if (bar_.m_hWnd == nullptr) {
                if (!bar_.Create(this, 140, CBRS_GRIPPER | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY
                                 | CBRS_TOOLTIPS, 101)) {
                    say("bar failed");
                    return 0;
                }
                bar_.SetWindowText("Fixture Bar");
                bar_.EnableDocking(CBRS_ALIGN_BOTTOM);
                // Not stretched, so this is the size measured in Create and not the 32767 of a
                // docked row.
                CSize s = bar_.CalcFixedLayout(FALSE, TRUE);
                say("bar created cx " + std::to_string(s.cx) + " cy " + std::to_string(s.cy));
            }
            DockControlBar(&bar_, AFX_IDW_DOCKBAR_BOTTOM);
            say("bar docked");
            return 0;
        }
        if (message == kFloatPlain) {
            // The floating frame is made from this runtime class, so it is swapped for the one
            // call and put back, and a later "float" gets CFixFloatFrame again.
            m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
            FloatControlBar(&bar_, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), static_cast<DWORD>(wParam));
            m_pFloatingFrameClass = RUNTIME_CLASS(CFixFloatFrame);
            say("bar floated");
            return 0;
        }
        if (message == kFloat) {
            // The GET_X and GET_Y macros sign-extend their 16 bits, so a point left of or above
            // the origin survives: -5 travels as 0xFFFB and comes out as -5.
            FloatControlBar(&bar_, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), static_cast<DWORD>(wParam));
            say("bar floated");
            return 0;
        }
        if (message == kDock) {
            DockControlBar(&bar_, AFX_IDW_DOCKBAR_BOTTOM);
            say("bar docked");
            return 0;
        }
        if (message == kStrip) {
            // Step 0 creates the strip, 1 hides it and 2 shows it; the last two expect that it has
            // been created.
            if (wParam == 0) {
                if (!strip_.Create(this, 141, CBRS_TOP, 134)) {
                    say("strip failed");
                    return 0;
                }
                // The strip isn't docked, so no docking call lays the frame out; without this the
                // view would keep its old rectangle.
                RecalcLayout();
                say("strip created cy " + std::to_string(strip_.CalcFixedLayout(FALSE, TRUE).cy));
            } else {
                // The last argument FALSE asks for no delay, so the new layout is done before the
                // line below is written.
                ShowControlBar(&strip_, wParam == 2, FALSE);
                say(wParam == 2 ? "strip shown" : "strip hidden");
            }
            return 0;
        }
        if (message == kShow) {
            ShowControlBar(&bar_, static_cast<BOOL>(wParam), FALSE);
            say(wParam ? "bar shown" : "bar hidden");
            return 0;
        }
        if (message == kMenu) {
            // The File pop-up's items as its menu holds them now.
            CMenu* file = GetMenu()->GetSubMenu(0);
            std::string items = "file menu";
            // Items are taken by position because separators have no id to ask for. A separator
            // has no text and shows as two bars in a row, as in "file menu|&Open||E&xit".
            for (UINT k = 0; k < file->GetMenuItemCount(); ++k) {
                CString text;
                file->GetMenuString(k, text, MF_BYPOSITION);
                items += std::string("|") + static_cast<LPCSTR>(text);
            }
            say(items);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    void OnFrameCommand() { say("frame command 213"); }
    DECLARE_MESSAGE_MAP()

private:
    // Both bars are members, so they last as long as the frame object and can be hidden, floated
    // and docked without being made again.
    CFixDialogBar bar_;
    CDialogBar strip_;
};
IMPLEMENT_DYNCREATE(CFixFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CFixFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(213, OnFrameCommand)
END_MESSAGE_MAP()

// A button whose enabled and check state its command's update sets on idle.
class CIdleButton : public CWnd {
protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
    {
        CCmdUI state;
        // Setting m_pOther marks the update as one for a control; the view's handlers test it to
        // tell the button from a menu item.
        state.m_pOther = this;
        state.m_nID = static_cast<UINT>(GetDlgCtrlID());
        // The frame routes the update by the button's id. wParam says whether a button whose
        // command has no handler is to be disabled.
        state.DoUpdate(GetParentFrame(), static_cast<BOOL>(wParam));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CIdleButton, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

// The dialog a press anywhere drags, as the long-operation dialog does.
class CDragDialog : public CDialog {
protected:
    void OnLButtonDown(UINT, CPoint)
    {
        // The release is sent first to end the press, then the system command starts the drag,
        // which runs its own message loop until the button goes up.
        SendMessage(WM_LBUTTONUP);
        SendMessage(WM_SYSCOMMAND, 0xF012);
    }
    // Runs when the window is gone, so the object must come from new and nobody may use it after
    // the window is destroyed.
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDragDialog, CDialog)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CFixView : public CView {
    DECLARE_DYNCREATE(CFixView)
protected:
    void OnDraw(CDC* pDC) override
    {
        RECT r;
        GetClientRect(&r);
        CBrush green;
        green.CreateSolidBrush(RGB(0, 64, 0));
        pDC->FillRect(&r, &green);
    }
    void OnInitialUpdate() override
    {
        CView::OnInitialUpdate();
        say("view initial update");
        // BS_CHECKBOX doesn't toggle itself, so a click just sends command 202 to the view. A
        // child window's id travels in the menu parameter.
        HWND b = ::CreateWindowExA(0, "BUTTON", "Armed", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 20, 20, 100, 24,
                                   m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(202)), nullptr, nullptr);
        // Subclassing puts the button's messages through CIdleButton's message map; without it
        // WM_IDLEUPDATECMDUI would go unanswered.
        button_.SubclassWindow(b);
    }
    void OnActivateFrame(UINT nState, CFrameWnd* pFrame) override
    {
        say("activate frame " + std::to_string(nState));
        CView::OnActivateFrame(nState, pFrame);
    }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CView::PreCreateWindow(cs))
            return FALSE;
        // Keeps the green fill in OnDraw from painting over the button.
        cs.style |= WS_CLIPCHILDREN;
        return TRUE;
    }

    void OnGrid() { say("view command 200"); }
    void OnLocked() { say("view command 201"); }
    // The framework asks this before it runs a command from a menu or an accelerator, so such a
    // command 201 is dropped and OnLocked is not called.
    void OnUpdateLocked(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnArmed()
    {
        armed_ = !armed_;
        say("view command 202");
    }
    // A menu's item shows the state as a check, the button as its being enabled
    // (the check before the command runs is neither, and leaves it enabled).
    void OnUpdateArmed(CCmdUI* pCmdUI)
    {
        // Disabling in the third case as well would drop command 202 while armed_ is FALSE, and
        // the menu could then not switch it on.
        if (pCmdUI->m_pMenu != nullptr)
            pCmdUI->SetCheck(armed_ ? 1 : 0);
        else if (pCmdUI->m_pOther != nullptr)
            pCmdUI->Enable(armed_);
    }
    void OnStyle(UINT nID)
    {
        style_ = nID;
        say("view command " + std::to_string(nID));
    }
    void OnUpdateStyle(CCmdUI* pCmdUI)
    {
        // Of the two items 210 and 211 just the one last chosen gets the mark: after command 210,
        // style_ is 210, so item 210 is set and 211 cleared.
        if (pCmdUI->m_pMenu != nullptr)
            pCmdUI->SetRadio(pCmdUI->m_nID == style_);
    }
    void OnDialog()
    {
        say("view command 214");
        // Modeless, so it outlives this method and deletes itself in PostNcDestroy; the delete
        // below is for a dialog that could not be made.
        auto* dlg = new CDragDialog;
        if (!dlg->Create(130, this)) {
            delete dlg;
            return;
        }
        dlg->SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dlg->ShowWindow(SW_SHOW);
    }
    void OnClip()
    {
        // Screen coordinates: the cursor is held in an area 200 wide and 150 high until command
        // 216 frees it.
        RECT r{100, 100, 300, 250};
        ::ClipCursor(&r);
        say("view command 215");
    }
    // The bar's buttons: Cal is enabled by Armed (its idle update), Run always.
    void OnCal() { say("view command 203"); }
    void OnUpdateCal(CCmdUI* pCmdUI)
    {
        // The check before a command runs has no m_pOther, so command 203 stays enabled there and
        // only the bar's button follows armed_.
        if (pCmdUI->m_pOther != nullptr)
            pCmdUI->Enable(armed_);
    }
    void OnRun() { say("view command 204"); }
    void OnUnclip()
    {
        ::ClipCursor(nullptr);
        say("view command 216");
    }
    DECLARE_MESSAGE_MAP()

private:
    BOOL armed_ = FALSE;
    // Starts at 211, so that item carries the mark before any choice is made.
    UINT style_ = 211;
    CIdleButton button_;
};
IMPLEMENT_DYNCREATE(CFixView, CView)
BEGIN_MESSAGE_MAP(CFixView, CView)
ON_COMMAND(200, OnGrid)
ON_COMMAND(201, OnLocked)
ON_UPDATE_COMMAND_UI(201, OnUpdateLocked)
ON_COMMAND(202, OnArmed)
ON_UPDATE_COMMAND_UI(202, OnUpdateArmed)
ON_COMMAND_RANGE(210, 211, OnStyle)
ON_UPDATE_COMMAND_UI_RANGE(210, 211, OnUpdateStyle)
ON_COMMAND(214, OnDialog)
ON_COMMAND(215, OnClip)
ON_COMMAND(216, OnUnclip)
ON_COMMAND(203, OnCal)
ON_UPDATE_COMMAND_UI(203, OnUpdateCal)
ON_COMMAND(204, OnRun)
END_MESSAGE_MAP()

void readInput(HWND frame)
{
    // Runs on a thread of its own and leaves the window work to posted messages, which are handled
    // in the order of the lines. It ends at the end of the input; a line it doesn't know is
    // ignored.
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("add ", 0) == 0) {
            ::PostMessageA(frame, kAdd, 0, reinterpret_cast<LPARAM>(new std::string(line.substr(4))));
        } else if (line.rfind("remove ", 0) == 0) {
            ::PostMessageA(frame, kRemove, 0, reinterpret_cast<LPARAM>(new std::string(line.substr(7))));
        } else if (line == "cursor") {
            // Answered on this thread without a message, so the reply can come out before those to
            // earlier lines still waiting in the queue.
            POINT p{};
            ::GetCursorPos(&p);
            say("cursor " + std::to_string(p.x) + " " + std::to_string(p.y));
        } else if (line == "menu") {
            ::PostMessageA(frame, kMenu, 0, 0);
        } else if (line == "bar") {
            ::PostMessageA(frame, kBar, 0, 0);
        } else if (line.rfind("float plain ", 0) == 0) {
            // This branch must stay ahead of the "float " one, whose prefix also matches these
            // lines.
            int x = 0, y = 0;
            unsigned align = 0;
            // The offset 12 is the length of "float plain ". Unless all three numbers are read
            // nothing is posted, and each coordinate keeps just its low 16 bits.
            if (std::sscanf(line.c_str() + 12, "%d %d %u", &x, &y, &align) == 3)
                ::PostMessageA(frame, kFloatPlain, align, MAKELPARAM(x, y));
        } else if (line.rfind("float ", 0) == 0) {
            int x = 0, y = 0;
            unsigned align = 0;
            if (std::sscanf(line.c_str() + 6, "%d %d %u", &x, &y, &align) == 3)
                ::PostMessageA(frame, kFloat, align, MAKELPARAM(x, y));
        } else if (line == "dock") {
            ::PostMessageA(frame, kDock, 0, 0);
        } else if (line == "strip" || line == "strip hide" || line == "strip show") {
            ::PostMessageA(frame, kStrip, line == "strip" ? 0 : line == "strip hide" ? 1 : 2, 0);
        } else if (line == "hide" || line == "show") {
            ::PostMessageA(frame, kShow, line == "show", 0);
        } else if (line == "close") {
            ::PostMessageA(frame, WM_CLOSE, 0, 0);
        }
    }
}

BOOL CFixApp::InitInstance()
{
    Enable3dControls();
    // Must come before the settings are loaded, as the recent-file list is read from the place
    // this key names.
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // The frame object still gets its messages although the class names the default procedure,
    // since the framework attaches itself to the window on creation.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kFrameClass;
    if (!RegisterClassA(&wc))
        return FALSE;
    // The application owns the template from here on. Id 128 is the resource id from which the
    // frame loads its menu and accelerators.
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CFixDoc), RUNTIME_CLASS(CFixFrame),
                                          RUNTIME_CLASS(CFixView)));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // Makes document, frame and view, so the window class must be registered and the template
    // added by now; m_pMainWnd is set when it succeeds.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetFocus();
    char line[96];
    std::snprintf(line, sizeof line, "frame style %08x exstyle %08x", static_cast<unsigned>(m_pMainWnd->GetStyle()),
                  static_cast<unsigned>(m_pMainWnd->GetExStyle()));
    say(line);
    // The lines written while the window is made, such as "document new" and the frame's style,
    // come before this one. Input sent earlier waits until the thread below starts reading.
    say("ready");
    // The thread gets the plain window handle and not the object. It is detached because it may
    // block in getline for as long as the input stays open.
    std::thread(readInput, m_pMainWnd->m_hWnd).detach();
    return TRUE;
}

}  // namespace
