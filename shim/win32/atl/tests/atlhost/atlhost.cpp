// atlhost: a container of the windowed control fixture for the screen test,
// driven through the test socket. Its own lines, answered on the window thread:
//   atl create        the control by ProgID in the container, then moved into the
//                     panel through createWindow with the panel's handle in a
//                     VARIANT: "ok CONTROL PANEL" (window handles in hex)
//   atl line TEXT     a line appended to the control's log
#include <cstdio>
#include <string>

#include "activex/afxocc.h"
#include "display/display.h"

namespace {

// Hosts one control in a window and carries out text commands on it. A line enters at onLine,
// which sends it to the host window; OnLine there passes it to answer() and puts the reply, or the
// text of a caught exception, into the second half of the pair. InitInstance creates the host and
// its panel before it installs the handler and prints "ready", because a create command needs the
// panel's handle.
constexpr UINT kLine = WM_USER + 78;
constexpr UINT kCtlId = 70;
const RECT kPanel{120, 80, 420, 300};

std::string hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

class CHostWnd : public CWnd {
public:
    CWnd panel;
    CWnd ctl;

    LRESULT OnLine(WPARAM, LPARAM lParam)
    {
        // The pair lives on the stack of onLine. That holds because SendMessageA returns only
        // after this handler is done; a posted message would find it gone.
        auto* job = reinterpret_cast<std::pair<std::string, std::string>*>(lParam);
        try {
            job->second = answer(job->first);
        } catch (COleException* e) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "error 0x%08X", static_cast<unsigned>(e->m_sc));
            e->Delete();
            job->second = buf;
        } catch (COleDispatchException* e) {
            // The text is copied before Delete() frees the exception that owns it.
            job->second = "error " + std::string(static_cast<LPCSTR>(e->m_strDescription));
            e->Delete();
        }
        return 0;
    }

    std::string answer(const std::string& line)
    {
        if (line == "atl create") {
            if (ctl.m_hWnd) return "error created already";
            if (!ctl.CreateControl("MvlTest.WinCtl", "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, this, kCtlId))
                return "error cannot create";
            VARIANT parent;
            VariantInit(&parent);
            parent.vt = VT_I4;
            // The handle travels as a 32-bit integer, so just its low 32 bits reach the control.
            parent.lVal = static_cast<LONG>(reinterpret_cast<UINT_PTR>(panel.m_hWnd));
            DISPID id = ctl.m_pCtrlSite->GetDispID("createWindow");
            ctl.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_VARIANT),
                             &parent);
            return "ok " + hex(ctl.m_hWnd) + " " + hex(panel.m_hWnd);
        }
        if (line.rfind("atl line ", 0) == 0) {
            if (!ctl.m_pCtrlSite) return "error no control";
            DISPID id = ctl.m_pCtrlSite->GetDispID("addLine");
            // The prefix "atl line " is 9 characters long, so "atl line hi" passes "hi".
            ctl.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_BSTR),
                             line.c_str() + 9);
            return "ok";
        }
        return "error unknown atl command";
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_MESSAGE(kLine, OnLine)
END_MESSAGE_MAP()

CHostWnd* host = nullptr;

bool onLine(const std::string& line, std::string& answer)
{
    // False leaves the line unanswered: it is not an atl command, or the host does not exist yet.
    if (line.rfind("atl ", 0) != 0 || !host) return false;
    std::pair<std::string, std::string> job{line, ""};
    ::SendMessageA(host->m_hWnd, kLine, 0, reinterpret_cast<LPARAM>(&job));
    answer = job.second;
    return true;
}

class CAtlHostApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        if (FAILED(OleInitialize(nullptr))) return FALSE;
        AfxEnableControlContainer();
        host = new CHostWnd;
        LPCSTR back = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), ::CreateSolidBrush(RGB(200, 200, 200)));
        if (!host->CreateEx(0, back, "atlhost", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                            nullptr))
            return FALSE;
        LPCSTR ground = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), ::CreateSolidBrush(RGB(17, 34, 51)));
        // kPanel holds edges while CreateEx wants a size: 420 - 120 gives 300 wide, 300 - 80 gives
        // 220 high.
        if (!host->panel.CreateEx(0, ground, "panel", WS_CHILD | WS_VISIBLE, kPanel.left, kPanel.top,
                                  kPanel.right - kPanel.left, kPanel.bottom - kPanel.top, host->m_hWnd, nullptr))
            return FALSE;
        m_pMainWnd = host;
        win32::display::setTestCommandHandler(&onLine);
        std::printf("ready\n");
        // Output to a pipe is buffered, so without the flush a waiting reader might not see the
        // line.
        std::fflush(stdout);
        return TRUE;
    }
};

CAtlHostApp theApp;

}  // namespace
