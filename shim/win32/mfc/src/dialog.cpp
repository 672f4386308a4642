// CDialog on the platform's dialog manager: the dialog procedure attaches the
// object when the dialog starts, so its message map sees every message after.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "mfc/dialog.h"
#include "mfc/resource.h"

// Runs dialogs from resource templates and moves data between their controls and member variables.
// Create and DoModal pass the object through the creation parameter to AfxDlgProc, which
// subclasses the window and calls OnInitDialog. UpdateData makes a CDataExchange and hands it to
// DoDataExchange, whose DDX functions carry values in the direction given by m_bSaveAndValidate.
// Each of them gets its control through PrepareCtrl, so that Fail knows where to put the focus
// before it throws back to UpdateData.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct ExchangeFailed {};

// The template's module along the resource chain.
HINSTANCE templateModule(UINT id)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(id), RT_DIALOG);
    // If no module on the chain has the template, the default one is used and creating the dialog
    // then reports the failure.
    return h != nullptr ? h : AfxGetResourceHandle();
}

// Picks the first window that exists: the given parent, the application's main window, then the
// thread's active window. Objects whose window is not made yet are passed over.
HWND ownerFor(CWnd* parent)
{
    if (parent != nullptr && parent->m_hWnd != nullptr)
        return parent->m_hWnd;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
        return app->m_pMainWnd->m_hWnd;
    return ::GetActiveWindow();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    // Other messages are left to the dialog manager's defaults; after subclassing, the object's
    // own window procedure sees them first.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* dlg = reinterpret_cast<CDialog*>(lParam);
    // Attaching must come before OnInitDialog, because the data exchange there finds its controls
    // through m_hWnd.
    if (dlg == nullptr || !dlg->SubclassWindow(hWnd))
        return TRUE;
    return dlg->OnInitDialog();
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    // A null parent keeps the one given to the constructor.
    if (pParentWnd != nullptr)
        m_pParentWnd = pParentWnd;
    HWND h = ::CreateDialogParamA(templateModule(m_nIDTemplate), MAKEINTRESOURCEA(m_nIDTemplate), ownerFor(m_pParentWnd),
                                  AfxDlgProc, reinterpret_cast<LPARAM>(this));
    return h != nullptr;
}

INT_PTR CDialog::DoModal()
{
    // Returns the value passed to EndDialog, or the system's own failure value if the dialog could
    // not be made.
    return ::DialogBoxParamA(templateModule(m_nIDTemplate), MAKEINTRESOURCEA(m_nIDTemplate), ownerFor(m_pParentWnd),
                             AfxDlgProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from the members and attaches DDX_Control members, so an override that
    // uses them must call this base version first.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // Refused input keeps the dialog open, with the focus already on the faulty control.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        // Members exchanged before the failing control keep their new values; nothing is rolled
        // back.
        return FALSE;
    }
    return TRUE;
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Remembered for Fail, so a DDX function has to call this before it checks its control's
    // content.
    m_hWndLastControl = h;
    return h;
}

void CDataExchange::Fail()
{
    // Puts the user back at the refused entry. Controls that support a text selection get all of
    // it selected, so typing replaces it.
    if (m_hWndLastControl != nullptr) {
        ::SetFocus(m_hWndLastControl);
        if (::SendMessageA(m_hWndLastControl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Never returns to the DDX function, which therefore needs no error path after calling Fail.
    throw ExchangeFailed{};
}

namespace {

CString controlText(HWND h)
{
    int n = static_cast<int>(::SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The second reply gives the number of characters really copied, which may be less than the
    // length announced before, so that count is the one used.
    n = static_cast<int>(::SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(s.data())));
    return CString(s.data(), n < 0 ? 0 : n);
}

void setControlText(HWND h, LPCSTR text)
{
    ::SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// A number typed into a control: the whole text, blanks around it allowed.
template <class T>
bool parseNumber(const CString& text, T& out)
{
    const char* s = text;
    char* end = nullptr;
    // The conversion functions set errno on overflow but never reset it, so an old ERANGE would
    // reject a good number.
    errno = 0;
    if constexpr (std::is_same_v<T, double>) {
        out = std::strtod(s, &end);
    } else if constexpr (std::is_same_v<T, UINT>) {
        while (*s == ' ') ++s;
        // strtoull accepts a minus sign and wraps the value round, so "-1" would otherwise convert
        // to a huge number.
        if (*s == '-') return false;
        unsigned long long v = std::strtoull(s, &end, 10);
        if (v > 0xFFFFFFFFull) return false;
        out = static_cast<T>(v);
    } else {
        long long v = std::strtoll(s, &end, 10);
        // The value is read in 64 bits and then checked against the 32-bit range, so "2147483648"
        // is refused instead of being cut.
        if (v < -2147483648LL || v > 2147483647LL) return false;
        out = static_cast<T>(v);
    }
    // When end has not moved, no digits were found, as with empty text or "abc". For "12x" end
    // stops at the x and the last test refuses it, while "12 " passes.
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ') ++end;
    return *end == 0;
}

template <class T>
void exchangeNumber(CDataExchange* pDX, int nIDC, T& value, const char* prompt, const char* format)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Parsed into a temporary, so refused input leaves the caller's variable unchanged.
        T v{};
        if (!parseNumber(controlText(h), v)) {
            AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
            // Throws, so the assignment below is reached only with a valid number.
            pDX->Fail();
        }
        value = v;
    } else {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        setControlText(h, text);
    }
}

// The radio buttons of the group starting at first.
std::vector<HWND> radioGroup(HWND first)
{
    std::vector<HWND> group;
    // Follows the sibling order, which for template controls is the order in the template. The
    // next control with WS_GROUP ends the group, and other controls in between are skipped without
    // being counted.
    for (HWND c = first; c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (::GetWindowLongA(c, GWL_STYLE) & WS_GROUP))
            break;
        if (::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            group.push_back(c);
    }
    return group;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = controlText(h);
    else
        setControlText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    exchangeNumber(pDX, nIDC, value, "Please enter an integer.", "%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    exchangeNumber(pDX, nIDC, value, "Please enter a positive integer.", "%u");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    exchangeNumber(pDX, nIDC, value, "Please enter an integer.", "%ld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    exchangeNumber(pDX, nIDC, value, "Please enter a number.", "%.15g");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // The value is the button's check state itself, so a three-state box can also give and take 2
    // for indeterminate.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    std::vector<HWND> group = radioGroup(h);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 if no button of the group is checked.
        value = -1;
        for (size_t k = 0; k < group.size(); ++k)
            if (::SendMessageA(group[k], BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = static_cast<int>(k);
    } else {
        // Every button is set, not just the chosen one. A value of 1 in a group of three checks
        // the second and clears the others; -1 clears them all.
        for (size_t k = 0; k < group.size(); ++k)
            ::SendMessageA(group[k], BM_SETCHECK, static_cast<int>(k) == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // An index of -1 stands for no selection in both directions, as CB_ERR has the same value.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // CB_SELECTSTRING looks for an item that begins with the value, ignoring case, so "Sec"
        // can select "Second". With no match the selection is cleared.
        value = controlText(h);
    } else if (::SendMessageA(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))) == CB_ERR) {
        ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // UpdateData runs many times in a dialog's life, but a control is subclassed just once, on the
    // first exchange.
    if (rControl.m_hWnd == nullptr) {
        HWND h = pDX->PrepareCtrl(nIDC);
        if (h == nullptr || !rControl.SubclassWindow(h))
            pDX->Fail();
    }
}

void CComboBox::GetLBText(int i, CString& s)
{
    int n = static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i)));
    // An index without an item empties the string and sends no request for the text.
    if (n == CB_ERR) {
        s.Empty();
        return;
    }
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
    s = CString(buf.data(), n);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    CWinApp* app = AfxGetApp();
    // The fallback caption serves calls made before the application object exists or has a name.
    LPCSTR caption = app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "MvlScope";
    return ::MessageBoxA(ownerFor(nullptr), lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    char text[1024];
    AfxLoadString(nIDPrompt, text, sizeof text);
    return AfxMessageBox(text, nType, nIDHelp);
}
