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
// "cursor x y"), "close".
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "mfc/dialog.h"
#include "mfc/doc.h"

namespace {

const char* const kFrameClass = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";
constexpr UINT kAdd = WM_APP + 1;
constexpr UINT kRemove = WM_APP + 2;
constexpr UINT kMenu = WM_APP + 3;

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
        say("exit");
        return CWinApp::ExitInstance();
    }
    // As the control windows' recent-file events do: reread, change, write back.
    void AddMruEntry(const char* name)
    {
        m_pRecentFileList->ReadList();
        m_pRecentFileList->Add(name);
        m_pRecentFileList->WriteList();
    }
    void RemoveMruEntry(const char* name)
    {
        m_pRecentFileList->ReadList();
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
        m_pRecentFileList->ReadList();
        say("app command " + std::to_string(nID) + " "
            + static_cast<LPCSTR>((*m_pRecentFileList)[static_cast<int>(nID - ID_FILE_MRU_FILE1)]));
    }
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

class CFixFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CFixFrame)
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (!CFrameWnd::PreCreateWindow(cs))
            return FALSE;
        cs.x = 0;
        cs.y = 0;
        cs.cx = 640;
        cs.cy = 480;
        cs.style = WS_POPUP | WS_VISIBLE;
        cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
        cs.lpszClass = kFrameClass;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        say("frame got " + std::to_string(LOWORD(wParam)));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kAdd || message == kRemove) {
            auto* name = reinterpret_cast<std::string*>(lParam);
            if (message == kAdd)
                theApp.AddMruEntry(name->c_str());
            else
                theApp.RemoveMruEntry(name->c_str());
            say(std::string(message == kAdd ? "added " : "removed ") + *name);
            delete name;
            return 0;
        }
        if (message == kMenu) {
            // The File pop-up's items as its menu holds them now.
            CMenu* file = GetMenu()->GetSubMenu(0);
            std::string items = "file menu";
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
};
IMPLEMENT_DYNCREATE(CFixFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CFixFrame, CFrameWnd)
ON_COMMAND(213, OnFrameCommand)
END_MESSAGE_MAP()

// A button whose enabled and check state its command's update sets on idle.
class CIdleButton : public CWnd {
protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
    {
        CCmdUI state;
        state.m_pOther = this;
        state.m_nID = static_cast<UINT>(GetDlgCtrlID());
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
        SendMessage(WM_LBUTTONUP);
        SendMessage(WM_SYSCOMMAND, 0xF012);
    }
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
        HWND b = ::CreateWindowExA(0, "BUTTON", "Armed", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 20, 20, 100, 24,
                                   m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(202)), nullptr, nullptr);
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
        cs.style |= WS_CLIPCHILDREN;
        return TRUE;
    }

    void OnGrid() { say("view command 200"); }
    void OnLocked() { say("view command 201"); }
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
        if (pCmdUI->m_pMenu != nullptr)
            pCmdUI->SetRadio(pCmdUI->m_nID == style_);
    }
    void OnDialog()
    {
        say("view command 214");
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
        RECT r{100, 100, 300, 250};
        ::ClipCursor(&r);
        say("view command 215");
    }
    void OnUnclip()
    {
        ::ClipCursor(nullptr);
        say("view command 216");
    }
    DECLARE_MESSAGE_MAP()

private:
    BOOL armed_ = FALSE;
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
END_MESSAGE_MAP()

void readInput(HWND frame)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("add ", 0) == 0) {
            ::PostMessageA(frame, kAdd, 0, reinterpret_cast<LPARAM>(new std::string(line.substr(4))));
        } else if (line.rfind("remove ", 0) == 0) {
            ::PostMessageA(frame, kRemove, 0, reinterpret_cast<LPARAM>(new std::string(line.substr(7))));
        } else if (line == "cursor") {
            POINT p{};
            ::GetCursorPos(&p);
            say("cursor " + std::to_string(p.x) + " " + std::to_string(p.y));
        } else if (line == "menu") {
            ::PostMessageA(frame, kMenu, 0, 0);
        } else if (line == "close") {
            ::PostMessageA(frame, WM_CLOSE, 0, 0);
        }
    }
}

BOOL CFixApp::InitInstance()
{
    Enable3dControls();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kFrameClass;
    if (!RegisterClassA(&wc))
        return FALSE;
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CFixDoc), RUNTIME_CLASS(CFixFrame),
                                          RUNTIME_CLASS(CFixView)));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetFocus();
    char line[96];
    std::snprintf(line, sizeof line, "frame style %08x exstyle %08x", static_cast<unsigned>(m_pMainWnd->GetStyle()),
                  static_cast<unsigned>(m_pMainWnd->GetExStyle()));
    say(line);
    say("ready");
    std::thread(readInput, m_pMainWnd->m_hWnd).detach();
    return TRUE;
}

}  // namespace
