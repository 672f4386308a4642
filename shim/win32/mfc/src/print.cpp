// The standard print command, the print job's record and the application's printer.
#include "mfc/print.h"

#include "mfc/doc.h"

#include <cstring>
#include <string>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "kernel/global_memory.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    m_pd.lStructSize = sizeof(PRINTDLGA);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal()
{
    return IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(&pd))
        return FALSE;
    m_pd.hDevMode = pd.hDevMode;
    m_pd.hDevNames = pd.hDevNames;
    return TRUE;
}

HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = win32::print::printerDcFrom(m_pd.hDevNames, m_pd.hDevMode);
    return m_pd.hDC;
}

LPDEVMODEA CPrintDialog::GetDevMode() const
{
    return m_pd.hDevMode ? static_cast<LPDEVMODEA>(GlobalLock(m_pd.hDevMode)) : nullptr;
}

CString CPrintDialog::name(int which) const
{
    if (m_pd.hDevNames == nullptr)
        return CString();
    auto* b = static_cast<const BYTE*>(GlobalLock(m_pd.hDevNames));
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    WORD at = which == 0 ? dn.wDriverOffset : which == 1 ? dn.wDeviceOffset : dn.wOutputOffset;
    CString s(reinterpret_cast<const char*>(b + at));
    GlobalUnlock(m_pd.hDevNames);
    return s;
}

CString CPrintDialog::GetDriverName() const
{
    return name(0);
}

CString CPrintDialog::GetDeviceName() const
{
    return name(1);
}

CString CPrintDialog::GetPortName() const
{
    return name(2);
}

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    if (m_pPD != nullptr && m_pPD->m_pd.hDC != nullptr)
        ::DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg)
{
    if (m_hDevNames == nullptr) {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.Flags = PD_RETURNDEFAULT;
        if (!PrintDlgA(&pd))
            return FALSE;
        m_hDevMode = pd.hDevMode;
        m_hDevNames = pd.hDevNames;
    }
    if (pPrintDlg != nullptr) {
        pPrintDlg->hDevMode = m_hDevMode;
        pPrintDlg->hDevNames = m_hDevNames;
    }
    return TRUE;
}

void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld)
{
    if (bFreeOld) {
        if (m_hDevNames != nullptr && m_hDevNames != hDevNames)
            GlobalFree(m_hDevNames);
        if (m_hDevMode != nullptr && m_hDevMode != hDevMode)
            GlobalFree(m_hDevMode);
    }
    m_hDevNames = hDevNames;
    m_hDevMode = hDevMode;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    if (!GetPrinterDeviceDefaults(nullptr))
        return FALSE;
    HDC h = win32::print::printerDcFrom(m_hDevNames, m_hDevMode);
    return h != nullptr && dc.Attach(h);
}

namespace {

// The printing-status window: its Cancel ends the job at the next page boundary.
bool gUserAbort = false;
HWND gStatus = nullptr;
constexpr int kStatusText = 0xE110;

LRESULT CALLBACK statusProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
        gUserAbort = true;
        EnableWindow(h, FALSE);
        return 0;
    }
    if (m == WM_CLOSE) {
        gUserAbort = true;
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

HWND makeStatus(HWND owner, const CString& document)
{
    static bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = statusProc;
        c.lpszClassName = "AfxPrintStatus";
        c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        return RegisterClassA(&c) != 0;
    }();
    (void)registered;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HWND w = CreateWindowExA(0, "AfxPrintStatus", "Printing", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                             (sw - 240) / 2, (sh - 110) / 2, 240, 110, owner, nullptr, nullptr, nullptr);
    if (w == nullptr)
        return nullptr;
    CreateWindowExA(0, "static", document, WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 8, 215, 16, w,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusText + 1)), nullptr, nullptr);
    CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 26, 215, 16, w,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusText)), nullptr, nullptr);
    CreateWindowExA(0, "button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 50, 75, 22,
                    w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
    return w;
}

BOOL abortProc(HDC, int)
{
    MSG m;
    while (!gUserAbort && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (gStatus == nullptr || !IsDialogMessageA(gStatus, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    return gUserAbort ? FALSE : TRUE;
}

}  // namespace

BOOL CView::OnPreparePrinting(CPrintInfo*)
{
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a page count the job has the one page.
    if (pInfo != nullptr && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* app = AfxGetApp();
    PRINTDLGA& pd = pInfo->m_pPD->m_pd;
    if (pInfo->m_bDirect || pInfo->m_bPreview) {
        if (app == nullptr || !app->GetPrinterDeviceDefaults(&pd))
            return FALSE;
    } else {
        if (app != nullptr && app->GetPrinterDeviceDefaults(nullptr)) {
            pd.hDevMode = app->m_hDevMode;
            pd.hDevNames = app->m_hDevNames;
        }
        if (pInfo->m_pPD->DoModal() != IDOK)
            return FALSE;
        if (app != nullptr)
            app->SelectPrinter(pd.hDevNames, pd.hDevMode, FALSE);
    }
    if (pd.hDC == nullptr && pInfo->m_pPD->CreatePrinterDC() == nullptr)
        return FALSE;
    return TRUE;
}

void CView::OnFilePrint()
{
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    HDC hdc = info.m_pPD->m_pd.hDC;
    if (hdc == nullptr)
        return;
    CDC dc;
    dc.Attach(hdc);
    OnBeginPrinting(&dc, &info);

    CString title = m_pDocument != nullptr ? m_pDocument->GetTitle() : CString();
    CWnd* frame = GetParent();
    HWND owner = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
    gUserAbort = false;
    gStatus = makeStatus(owner, title);
    if (owner != nullptr)
        ::EnableWindow(owner, FALSE);
    SetAbortProc(hdc, abortProc);

    DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), title, nullptr, nullptr, 0};
    bool ok = StartDocA(hdc, &di) > 0;
    UINT last = info.GetMaxPage();
    for (info.m_nCurPage = info.GetMinPage(); ok && info.m_nCurPage <= last; ++info.m_nCurPage) {
        if (gStatus != nullptr) {
            std::string page = "Page " + std::to_string(info.m_nCurPage);
            SetDlgItemTextA(gStatus, kStatusText, page.c_str());
        }
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (StartPage(hdc) <= 0) {
            ok = false;
            break;
        }
        info.m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(hdc, HORZRES), ::GetDeviceCaps(hdc, VERTRES));
        OnPrint(&dc, &info);
        if (EndPage(hdc) <= 0 || gUserAbort)
            ok = false;
    }
    if (ok && !gUserAbort)
        EndDoc(hdc);
    else
        AbortDoc(hdc);
    if (owner != nullptr)
        ::EnableWindow(owner, TRUE);
    if (gStatus != nullptr)
        ::DestroyWindow(gStatus);
    gStatus = nullptr;
    OnEndPrinting(&dc, &info);
    dc.Detach();
}
