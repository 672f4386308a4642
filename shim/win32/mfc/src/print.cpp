// The standard print command, the print job's record and the application's printer.
#include "mfc/print.h"

#include "mfc/doc.h"

#include <cstring>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "kernel/global_memory.h"
#include "kernel/resource.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

namespace {

struct Paper {
    short code;
    const char* name;
};
constexpr Paper kPapers[] = {{DMPAPER_LETTER, "Letter"}, {DMPAPER_A4, "A4"}, {DMPAPER_USER, "User Defined"}};
struct Source {
    short code;
    const char* name;
};
constexpr Source kSources[] = {{DMBIN_AUTO, "Automatically Select"}, {DMBIN_MANUAL, "Manual Feed"}};

UINT templateId(LPCSTR name)
{
    return name != nullptr && IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0;
}

CString devName(HGLOBAL names, int which)
{
    if (names == nullptr)
        return CString();
    auto* b = static_cast<const BYTE*>(GlobalLock(names));
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    WORD at = which == 0 ? dn.wDriverOffset : which == 1 ? dn.wDeviceOffset : dn.wOutputOffset;
    CString s(reinterpret_cast<const char*>(b + at));
    GlobalUnlock(names);
    return s;
}

}  // namespace


CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    m_pd.lStructSize = sizeof(PRINTDLGA);
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nCopies = 1;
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
    return devName(m_pd.hDevNames, which);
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
    dc.m_bPrinting = TRUE;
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

BEGIN_MESSAGE_MAP(CPrintDialog, CDialog)
ON_CBN_SELCHANGE(AFX_IDC_PRINTER_LIST, OnPrinterChange)
END_MESSAGE_MAP()

BOOL CPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    DWORD need = 0, n = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &need, &n);
    std::vector<BYTE> b(need);
    if (need > 0 && EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, b.data(), need, &need, &n)) {
        auto* pi = reinterpret_cast<PRINTER_INFO_4A*>(b.data());
        for (DWORD k = 0; k < n; ++k)
            ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(pi[k].pPrinterName));
    }
    CString current = GetDeviceName();
    LRESULT at = current.IsEmpty() ? CB_ERR
                                   : ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_FINDSTRINGEXACT,
                                                           static_cast<WPARAM>(-1),
                                                           reinterpret_cast<LPARAM>(static_cast<LPCSTR>(current)));
    ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_SETCURSEL, at == CB_ERR ? 0 : at, 0);
    ::SetDlgItemInt(m_hWnd, AFX_IDC_COPIES, m_pd.nCopies ? m_pd.nCopies : 1, FALSE);
    showPrinter();
    return TRUE;
}

void CPrintDialog::showPrinter()
{
    char nameBuf[CCHDEVICENAME] = {};
    LRESULT sel = ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR)
        return;
    ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                          reinterpret_cast<LPARAM>(nameBuf));
    HANDLE h = nullptr;
    if (!OpenPrinterA(nameBuf, &h, nullptr))
        return;
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    if (need > 0 && GetPrinterA(h, 2, info.data(), need, &need)) {
        auto* pi = reinterpret_cast<PRINTER_INFO_2A*>(info.data());
        ::SetDlgItemTextA(m_hWnd, AFX_IDC_PRINTER_STATUS, "Ready");
        ::SetDlgItemTextA(m_hWnd, AFX_IDC_PRINTER_TYPE, pi->pDriverName);
        ::SetDlgItemTextA(m_hWnd, AFX_IDC_PRINTER_WHERE, pi->pPortName);
        ::SetDlgItemTextA(m_hWnd, AFX_IDC_PRINTER_COMMENT, pi->pComment);
    }
    ClosePrinter(h);
}

void CPrintDialog::OnPrinterChange()
{
    showPrinter();
}

void CPrintDialog::OnOK()
{
    char chosen[CCHDEVICENAME] = {};
    LRESULT sel = ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR)
        ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PRINTER_LIST, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                              reinterpret_cast<LPARAM>(chosen));
    if (chosen[0] != 0 && GetDeviceName() != chosen) {
        // Another printer: its own names and settings; the old blocks are the caller's.
        m_pd.hDevNames = win32::print::makeDevNames(chosen);
        m_pd.hDevMode = win32::print::makeDevMode(chosen);
    }
    BOOL ok = FALSE;
    UINT copies = ::GetDlgItemInt(m_hWnd, AFX_IDC_COPIES, &ok, FALSE);
    m_pd.nCopies = static_cast<WORD>(ok && copies > 0 ? copies : 1);
    if (m_pd.hDevMode != nullptr) {
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(m_pd.hDevMode));
        dm->dmCopies = static_cast<short>(m_pd.nCopies);
        dm->dmFields |= DM_COPIES;
        GlobalUnlock(m_pd.hDevMode);
    }
    if (m_pd.Flags & (PD_RETURNDC | PD_RETURNIC))
        CreatePrinterDC();
    EndDialog(IDOK);
}

INT_PTR CPrintDialog::DoModal()
{
    UINT id = (m_pd.Flags & PD_ENABLEPRINTTEMPLATE) ? templateId(m_pd.lpPrintTemplateName) : 0;
    if (id == 0)
        return IDCANCEL;
    if (m_pd.hDevNames == nullptr && !GetDefaults())
        return IDCANCEL;
    m_nIDTemplate = id;
    return CDialog::DoModal();
}

IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    m_psd.lStructSize = sizeof(PAGESETUPDLGA);
    m_psd.Flags = dwFlags;
}

INT_PTR CPageSetupDialog::DoModal()
{
    UINT id = (m_psd.Flags & PSD_ENABLEPAGESETUPTEMPLATE) ? templateId(m_psd.lpPageSetupTemplateName) : 0;
    if (id == 0)
        return IDCANCEL;
    if (m_psd.hDevMode == nullptr || m_psd.hDevNames == nullptr) {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.Flags = PD_RETURNDEFAULT;
        if (!PrintDlgA(&pd))
            return IDCANCEL;
        m_psd.hDevMode = pd.hDevMode;
        m_psd.hDevNames = pd.hDevNames;
    }
    m_nIDTemplate = id;
    return CDialog::DoModal();
}

BOOL CPageSetupDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(m_psd.hDevMode));
    int paper = 0, source = 0;
    for (int k = 0; k < 3; ++k) {
        ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PAPER_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPapers[k].name));
        if (kPapers[k].code == dm->dmPaperSize)
            paper = k;
    }
    for (int k = 0; k < 2; ++k) {
        ::SendDlgItemMessageA(m_hWnd, AFX_IDC_SOURCE_LIST, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(kSources[k].name));
        if (kSources[k].code == dm->dmDefaultSource)
            source = k;
    }
    ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PAPER_LIST, CB_SETCURSEL, paper, 0);
    ::SendDlgItemMessageA(m_hWnd, AFX_IDC_SOURCE_LIST, CB_SETCURSEL, source, 0);
    ::CheckRadioButton(m_hWnd, AFX_IDC_PORTRAIT, AFX_IDC_LANDSCAPE,
                       dm->dmOrientation == DMORIENT_LANDSCAPE ? AFX_IDC_LANDSCAPE : AFX_IDC_PORTRAIT);
    GlobalUnlock(m_psd.hDevMode);
    if (m_psd.Flags & PSD_MARGINS) {
        ::SetDlgItemInt(m_hWnd, AFX_IDC_MARGIN_LEFT, static_cast<UINT>(m_psd.rtMargin.left), FALSE);
        ::SetDlgItemInt(m_hWnd, AFX_IDC_MARGIN_TOP, static_cast<UINT>(m_psd.rtMargin.top), FALSE);
        ::SetDlgItemInt(m_hWnd, AFX_IDC_MARGIN_RIGHT, static_cast<UINT>(m_psd.rtMargin.right), FALSE);
        ::SetDlgItemInt(m_hWnd, AFX_IDC_MARGIN_BOTTOM, static_cast<UINT>(m_psd.rtMargin.bottom), FALSE);
    }
    return TRUE;
}

void CPageSetupDialog::OnOK()
{
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(m_psd.hDevMode));
    dm->dmOrientation = ::IsDlgButtonChecked(m_hWnd, AFX_IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm->dmFields |= DM_ORIENTATION;
    LRESULT paper = ::SendDlgItemMessageA(m_hWnd, AFX_IDC_PAPER_LIST, CB_GETCURSEL, 0, 0);
    if (paper >= 0 && paper < 3) {
        dm->dmPaperSize = kPapers[paper].code;
        dm->dmFields |= DM_PAPERSIZE;
    }
    LRESULT source = ::SendDlgItemMessageA(m_hWnd, AFX_IDC_SOURCE_LIST, CB_GETCURSEL, 0, 0);
    if (source >= 0 && source < 2) {
        dm->dmDefaultSource = kSources[source].code;
        dm->dmFields |= DM_DEFAULTSOURCE;
    }
    GlobalUnlock(m_psd.hDevMode);
    if (m_psd.Flags & PSD_MARGINS) {
        auto margin = [&](int id, LONG least) {
            BOOL ok = FALSE;
            UINT v = ::GetDlgItemInt(m_hWnd, id, &ok, FALSE);
            LONG m = ok ? static_cast<LONG>(v) : 0;
            return (m_psd.Flags & PSD_MINMARGINS) && m < least ? least : m;
        };
        m_psd.rtMargin = RECT{margin(AFX_IDC_MARGIN_LEFT, m_psd.rtMinMargin.left),
                              margin(AFX_IDC_MARGIN_TOP, m_psd.rtMinMargin.top),
                              margin(AFX_IDC_MARGIN_RIGHT, m_psd.rtMinMargin.right),
                              margin(AFX_IDC_MARGIN_BOTTOM, m_psd.rtMinMargin.bottom)};
        m_psd.Flags |= PSD_INTHOUSANDTHSOFINCHES;
    }
    EndDialog(IDOK);
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const
{
    if (lpRectMargins != nullptr)
        *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins != nullptr)
        *lpRectMinMargins = m_psd.rtMinMargin;
}

LPDEVMODEA CPageSetupDialog::GetDevMode() const
{
    return m_psd.hDevMode ? static_cast<LPDEVMODEA>(GlobalLock(m_psd.hDevMode)) : nullptr;
}

CString CPageSetupDialog::GetDeviceName() const
{
    return devName(m_psd.hDevNames, 1);
}
