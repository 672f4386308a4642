/*
 * Fills in, paints and closes three small dialogs and, for two of them, talks to the instrument
 * through parameters bound just long enough for one use. The notices for diagnostics and long
 * operations share a dark blue brush helper and a hand-drawn frame, while the About box takes its
 * ground from the program's own background colour. Each dialog makes its brush at the first colour
 * request and keeps it until it goes. The About box also installs a keyboard hook for its thread,
 * held in file-wide state from its set-up to its destruction.
 */
#include "FrameDialogs.h"

#include "entry_points.h"
#include "outside/notify.h"
#include "param_base.h"
#include "readout.h"
#include "registry/registry.h"
#include "mfc/resource.h"
#include "ui_style.h"
#include "user/message.h"

namespace {
const COLORREF kDarkBlue = RGB(39, 78, 117);
const COLORREF kLightBorder = RGB(125, 162, 197);
const COLORREF kWhite = RGB(255, 255, 255);
// The colour request of a static control (WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX).
constexpr UINT kCtlColorStatic = 6;

// A binding for one use; null when the parameter cannot be bound.
struct OneUse {
    // The binding lives as long as the object, so a block around it decides when the instrument
    // connection ends.
    explicit OneUse(const char* name) : p(CreateParam(name, "", 3)) {}
    ~OneUse()
    {
        if (!p) return;
        p->Disconnect();
        delete p;
    }
    // A copy would disconnect and delete the same parameter a second time.
    OneUse(const OneUse&) = delete;
    OneUse& operator=(const OneUse&) = delete;
    bool connected() const { return p && p->IsConnected(); }
    CParamBase* p;
};

HBRUSH blueBrush(HBRUSH& brush)
{
    if (!brush) brush = ::CreateSolidBrush(kDarkBlue);
    return brush;
}

// The brush goes back for every kind of control, but text colours are set only for statics. Their
// text background equals the ground, so no differently coloured box shows behind the letters.
HBRUSH staticColours(CDC* dc, UINT kind, COLORREF ground, HBRUSH brush)
{
    if (kind == kCtlColorStatic) {
        dc->SetBkColor(ground);
        dc->SetTextColor(kWhite);
    }
    return brush;
}

// Light top and left edges, black right and bottom ones.
void paintFrame(CWnd& wnd)
{
    CPaintDC dc(&wnd);
    CRect r;
    wnd.GetClientRect(&r);
    const int w = r.Width(), h = r.Height();
    CPen light(PS_SOLID, 1, kLightBorder), dark(PS_SOLID, 1, RGB(0, 0, 0));
    // LineTo leaves out its end point, and the dark lines come second. In a 100 by 50 client area
    // the pixel (99, 0) therefore ends black, while (0, 49) stays light.
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(w, 0);
    dc.LineTo(0, 0);
    dc.LineTo(0, h);
    dc.SelectObject(&dark);
    dc.MoveTo(w - 1, 0);
    dc.LineTo(w - 1, h - 1);
    dc.LineTo(0, h - 1);
    // The old pen must be back in the device context before the two local pens are destroyed.
    dc.SelectObject(old);
}

// Nulling the handle makes a repeated call harmless, as when OnDestroy and then the destructor
// both come here.
void deleteBrush(HBRUSH& brush)
{
    if (brush) ::DeleteObject(brush);
    brush = nullptr;
}

CString registryModel()
{
    char text[64] = {};
    // One byte less than the buffer: the last stays zero, so the text ends even if the stored
    // value has no terminator. A value over 63 bytes fails the query and gives an empty text.
    DWORD size = sizeof text - 1, type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, "Model", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS
            || type != REG_SZ)
            text[0] = '\0';
        RegCloseKey(key);
    }
    return CString(text);
}

// The About box's Enter or Space, wherever the focus is.
HWND s_aboutBox = nullptr;
// Null while no hook is installed.
HHOOK s_aboutKeys = nullptr;
LRESULT aboutKeys(int code, WPARAM key, LPARAM flags)
{
    // Bit 31 of the flags is set when a key is released, so only presses count.
    const bool down = (static_cast<unsigned long>(flags) & 0x80000000u) == 0;
    if (code == HC_ACTION && down && (key == VK_RETURN || key == VK_SPACE) && s_aboutBox) {
        ::PostMessageA(s_aboutBox, WM_COMMAND, IDOK, 0);
        // A non-zero result swallows the key, so the focused control doesn't act on it as well.
        return 1;
    }
    return CallNextHookEx(s_aboutKeys, code, key, flags);
}
}  // namespace

// ---- diagnostics in progress ------------------------------------------------------

BEGIN_MESSAGE_MAP(CDiagInProgressDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CDiagInProgressDlg, CDialog)
ON_EVENT(CDiagInProgressDlg, CDiagInProgressDlg::kAbort, DISPID_CLICK, OnAbort, VTS_NONE)
END_EVENTSINK_MAP()

CDiagInProgressDlg::~CDiagInProgressDlg() { deleteBrush(m_brush); }

BOOL CDiagInProgressDlg::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

HBRUSH CDiagInProgressDlg::OnCtlColor(CDC* dc, CWnd*, UINT kind)
{
    return staticColours(dc, kind, kDarkBlue, blueBrush(m_brush));
}

void CDiagInProgressDlg::OnPaint() { paintFrame(*this); }

void CDiagInProgressDlg::OnAbort()
{
    HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(kAbort));
    // A disabled button means the request has already been made, so a further click sends nothing.
    if (button && !::IsWindowEnabled(button)) return;
    {
        OneUse abort("diag_abort");
        // The read is the request; its value is of no use here.
        short value = 0;
        if (abort.connected()) abort.p->SyncGetValue(value, abort.p->GetCurrentIndex());
    }
    if (button) ::EnableWindow(button, FALSE);
}

// ---- long operation -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLongOperationDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLongOperationDlg::~CLongOperationDlg() { deleteBrush(m_brush); }

BOOL CLongOperationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Started anew with each dialog window; OnTimer ends the dialog if nothing else has closed it
    // by then.
    timerId = SetTimer(kTimer, kTimeoutMs, nullptr);
    ::SetDlgItemTextA(m_hWnd, static_cast<int>(kMessage), m_message);
    return TRUE;
}

HBRUSH CLongOperationDlg::OnCtlColor(CDC* dc, CWnd*, UINT kind)
{
    return staticColours(dc, kind, kDarkBlue, blueBrush(m_brush));
}

void CLongOperationDlg::OnPaint() { paintFrame(*this); }

void CLongOperationDlg::OnTimer(UINT_PTR id)
{
    if (id == kTimer) EndDialog(IDCANCEL);
}

void CLongOperationDlg::OnLButtonDown(UINT, CPoint)
{
    // The notice follows the mouse: the system's move from the caption.
    SendMessage(WM_LBUTTONUP, 0, 0);
    // 0xF012 is SC_MOVE (0xF010) plus HTCAPTION (2). The button release sent first ends the click
    // before the system's move loop takes the mouse.
    SendMessage(WM_SYSCOMMAND, 0xF012, 0);
}

void CLongOperationDlg::OnDestroy()
{
    if (timerId) KillTimer(timerId);
    timerId = 0;
    deleteBrush(m_brush);
}

// ---- about ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CAboutDlg, CDialog)
ON_EVENT(CAboutDlg, CAboutDlg::kOk, DISPID_CLICK, OnOkButton, VTS_NONE)
END_EVENTSINK_MAP()

CAboutDlg::~CAboutDlg() { deleteBrush(m_brush); }

// Firmware "2.5.5" gives "2.5.5" alone, whereas "2.6.0" gives "2.5.5 / 2.6.0".
CString CAboutDlg::VersionText(const CString& firmware)
{
    CString text = kProgramVersion;
    if (firmware.CompareNoCase(kProgramVersion) != 0) text += " / " + firmware;
    return text;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    s_aboutBox = m_hWnd;
    // With no module and the current thread's id, the hook sees this thread's keys only. An
    // existing hook is reused, since it posts to whichever box s_aboutBox names.
    if (!s_aboutKeys) s_aboutKeys = SetWindowsHookExA(WH_KEYBOARD, &aboutKeys, nullptr, GetCurrentThreadId());
    if (HBITMAP picture = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(119)))
        ::SendDlgItemMessageA(m_hWnd, static_cast<int>(kPicture), STM_SETIMAGE, IMAGE_BITMAP,
                              reinterpret_cast<LPARAM>(picture));
    // The reads below wait for the instrument, hence the hourglass until they are done.
    HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    bool read = false;
    {
        OneUse version("hwAccount_Scope_build_version");
        if (version.connected()) {
            CString text;
            // A parameter the instrument lacks answers no read: as if it could not be bound.
            read = version.p->GetValue(text, version.p->GetCurrentIndex(), 25) == 0;
            if (read) firmwareVersion = text;
        }
    }
    // The version read decides for all the fields: if it fails, the serial number isn't asked for
    // and none of the four texts is set.
    if (read) {
        CString serial;
        // The serial text stays empty when its parameter can't be bound.
        if (OneUse s("hwAccount_Scope_serial"); s.connected()) s.p->GetValue(serial, s.p->GetCurrentIndex(), 25);
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(kModel), registryModel());
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(kVersion), VersionText(firmwareVersion));
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(kSerial), serial);
        ::SetDlgItemTextA(m_hWnd, static_cast<int>(kInstrumentId), LocalHostName());
    }
    ::SetCursor(old);
    return read ? TRUE : FALSE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd*, UINT kind)
{
    const COLORREF ground = static_cast<COLORREF>(GetCvxBackgroundColor());
    // Made from the colour in force at the first request and kept for the life of the dialog.
    if (!m_brush) m_brush = ::CreateSolidBrush(ground);
    return staticColours(dc, kind, ground, m_brush);
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    PaintBorder(&dc, r);
}

void CAboutDlg::OnDestroy()
{
    // Only the box the hook currently serves removes it; destroying an earlier one leaves a later
    // box's keys working.
    if (s_aboutBox == m_hWnd) {
        s_aboutBox = nullptr;
        if (s_aboutKeys) UnhookWindowsHookEx(s_aboutKeys);
        s_aboutKeys = nullptr;
    }
}
