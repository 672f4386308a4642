// The view's printing: the hard-copy handshake and the screen capture with the
// overlay merged in, the print settings, the print, page set-up and preview
// commands, the framework's print loop and the capture placed on the page.
#include <algorithm>
#include <cstring>
#include <memory>

#include "MarbleckView.h"

#include "ControlWindowSlots.h"
#include "ControlHosts.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "GraticuleAreaManager.h"
#include "RemoteSnapshot.h"
#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "UpdateTargets.h"
#include "VideoOverlay.h"
#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/event.h"
#include "kernel/global_memory.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "mfc/print.h"
#include "mirrowen.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"
#include "registry/registry.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"

CString g_printType;
int g_capturePassCounter = 0;

namespace {

constexpr char kPrintKey[] = "Software\\Morvantel\\MvlScope\\Print";
constexpr UINT kPageSetupCommand = 33275;
constexpr UINT kPrintCommand = 57607;
constexpr DWORD kHardcopyWaitMs = 15000;

bool isBanner(const CString& type) { return type.CompareNoCase("Banner") == 0; }

// The summary pages a banner print frames itself with.
struct Summary {
    bool begin = false, end = false;
};
Summary readSummary()
{
    const CString s = CMarbleckView::ReadPrintSetting("PrintSummary");
    Summary out;
    out.begin = s.CompareNoCase("Begin") == 0 || s.CompareNoCase("Both") == 0;
    out.end = s.CompareNoCase("End") == 0 || s.CompareNoCase("Both") == 0;
    return out;
}

int sampleChoice(const CString& s)
{
    if (s.CompareNoCase("All") == 0) return 1;
    if (s.CompareNoCase("Bwc") == 0) return 2;
    if (s.CompareNoCase("From2") == 0) return 3;
    return 0;
}

int nextMultipleOf128(int v) { return (v / 128 + 1) * 128; }

CParamBase* hardcopyToggle()
{
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    return b ? b->Get("hardcopyMgr_toggle") : nullptr;
}

// Message 230 is shown once at a time.
bool s_noPrinterShown = false;

CRect graticuleUnion(int layout)
{
    const LayoutRecord& r = g_sharedData.layouts[layout & 7];
    CRect u(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
    const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
    if (!lower.IsRectEmpty()) u.UnionRect(&u, &lower);
    return u;
}

}  // namespace

// ---- settings ----

CString CMarbleckView::ReadPrintSetting(const char* name)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPrintKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return CString();
    char buffer[100] = {};
    if (disposition == REG_OPENED_EXISTING_KEY) {
        DWORD size = sizeof buffer - 1, type = 0;
        if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            buffer[0] = '\0';
        buffer[sizeof buffer - 1] = '\0';
    }
    ::RegCloseKey(key);
    return CString(buffer);
}

bool CMarbleckView::WritePrintSetting(const char* name, const CString& value)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPrintKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                          &key, &disposition) != ERROR_SUCCESS)
        return false;
    const DWORD length = static_cast<DWORD>(std::min<int>(value.GetLength(), 99));
    std::string text(static_cast<LPCSTR>(value), length);
    const bool ok = ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), length) ==
                    ERROR_SUCCESS;
    ::RegCloseKey(key);
    return ok;
}

bool CMarbleckView::DefaultPrinterIsThermal(CString* deviceName)
{
    CWinApp* app = AfxGetApp();
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    if (!app || !app->GetPrinterDeviceDefaults(&pd) || !pd.hDevNames) return false;
    auto* b = static_cast<const BYTE*>(::GlobalLock(pd.hDevNames));
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    const CString driver(reinterpret_cast<const char*>(b + dn.wDriverOffset));
    const CString device(reinterpret_cast<const char*>(b + dn.wDeviceOffset));
    ::GlobalUnlock(pd.hDevNames);
    if (deviceName) *deviceName = device;
    return driver.CompareNoCase("FTP644") == 0 || device.Find("FTP") >= 0 || device.Find("Thermal") >= 0;
}

// ---- the hard-copy handshake and the capture ----

void CMarbleckView::WaitHardcopyReady()
{
    CParamBase* toggle = hardcopyToggle();
    if (!toggle) return;
    auto ready = [toggle] {
        long v = 0;
        return toggle->SyncGetValue(v, -1) == 0 && v == ENUM_HARDCOPYready;
    };
    if (ready()) return;
    // The ready display that answers our own start is no hardcopy request of the
    // instrument's: the watcher must not run a second print or export on it.
    g_watchers.suppressHardcopy = true;
    toggle->SetValue(static_cast<long>(ENUM_START), -1);
    CWaitCursor wait;
    const DWORD start = ::GetTickCount();
    while (!ready() && ::GetTickCount() - start < kHardcopyWaitMs) {
        // Only the keyboard: a menu or a mouse press cannot start a second print.
        MSG m;
        while (::PeekMessageA(&m, nullptr, WM_KEYDOWN, 0x108, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
        ::Sleep(20);
    }
}

void CMarbleckView::HardcopyCapture()
{
    WaitHardcopyReady();
    CaptureScreen();
    SetHardcopyDone();
}

void CMarbleckView::CaptureScreen()
{
    CFrameWnd* frame = GetParentFrame();
    const bool forCopy = captureForCopy;
    captureForCopy = false;
    if (frame && frame->m_hWnd)
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    captureForCopy = forCopy;
    captureDone = false;
    const int W = ScaleX(640), H = ScaleY(480);
    if (!m_captureBitmap || !m_captureDC.m_hDC) {
        HDC screen = ::GetDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), W, H, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        m_captureBitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_captureDC.Attach(::CreateCompatibleDC(screen));
        ::ReleaseDC(nullptr, screen);
        if (!m_captureBitmap || !m_captureDC.m_hDC) return;
        m_captureReplaced = ::SelectObject(m_captureDC.m_hDC, m_captureBitmap);
    }
    HWND desktop = ::GetDesktopWindow();
    HDC source = ::GetDC(desktop);
    if (frame && ::IsIconic(frame->m_hWnd)) {
        RECT all{};
        ::GetWindowRect(desktop, &all);
        ::BitBlt(m_captureDC.m_hDC, 0, 0, all.right - all.left, all.bottom - all.top, source, 0, 0, SRCCOPY);
    } else {
        ::BitBlt(m_captureDC.m_hDC, 0, 0, W, H, source, 0, 0, SRCCOPY);
        // The key colours show the overlay on screen; on paper they are black,
        // and the overlay's own picture is OR-ed in over them.
        m_remapper.SetCapture(m_captureDC.m_hDC);
        if (m_remapper.Load()) {
            m_remapper.ReplaceColours(CRect(0, ScaleY(26) + ScaleY(14), W, H),
                                      {RGB(15, 15, 15), RGB(16, 16, 16), RGB(47, 32, 15)}, RGB(0, 0, 0));
            m_remapper.Store();
        }
        if (LPDIRECTDRAWSURFACE surface = VideoOverlaySurface()) {
            HDC overlay = nullptr;
            if (SUCCEEDED(surface->GetDC(&overlay)) && overlay) {
                const CRect u = graticuleUnion(m_graticule->Layout());
                ::BitBlt(m_captureDC.m_hDC, 0, 39, u.right, u.Height(), overlay, 0, 0, SRCPAINT);
                surface->ReleaseDC(overlay);
            }
        }
    }
    ::ReleaseDC(desktop, source);
    m_captureRendered = false;
    ++m_captureCount;
}

// ---- commands ----

CBannerPrinterCode& CMarbleckView::Banner()
{
    if (!m_banner) {
        m_banner = new CBannerPrinterCode;
        m_banner->m_pSharedData = &g_sharedData;
        if (!m_bannerSamples.empty()) m_banner->SetSamples(m_bannerSamples);
    }
    return *m_banner;
}

void CMarbleckView::ShowNoPrinter()
{
    if (s_noPrinterShown) return;
    s_noPrinterShown = true;
    NotifyMessage(this, 2, 230, 1);
    s_noPrinterShown = false;
}

bool CMarbleckView::FloatingBarOnScreen() const
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots && slots->AnyFloatingBarOnScreen() != 0;
}

void CMarbleckView::OnPageSetup()
{
    if (!HasDefaultPrinter()) {
        ShowNoPrinter();
        return;
    }
    if (m_pageSetup && m_pageSetup->m_hWnd) m_pageSetup->EndDialog(IDCANCEL);
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    AfxGetApp()->GetPrinterDeviceDefaults(&pd);
    std::unique_ptr<CPageSetupDialog> dialog(CreateNewPageSetupOCW());
    m_pageSetup = dialog.get();
    DisplayPageSetupDlg(pd, dialog.get());
    m_pageSetup = nullptr;
}

void CMarbleckView::OnPrintCommand()
{
    if (FloatingBarOnScreen()) {
        Informer(this, CString("Can't print while HSCW is docked within graticule area"));
        return;
    }
    CString device;
    if (DefaultPrinterIsThermal(&device))
        Banner().GetPrinterDevice(this, device, isBanner(ReadPrintSetting("PrintType")));
    CView::OnFilePrint();
}

void CMarbleckView::OnPrintFromMenu()
{
    CFrameWnd* frame = GetParentFrame();
    if (frame && ::IsIconic(frame->m_hWnd)) return;
    if (!HasDefaultPrinter()) {
        ShowNoPrinter();
        return;
    }
    m_printFromMenu = true;
    OnPrintCommand();
    // A job the dialog or a refusal ended before it began leaves nothing behind.
    m_printFromMenu = false;
}

void CMarbleckView::OnPrintPreview()
{
    if (!HasDefaultPrinter()) {
        ShowNoPrinter();
        return;
    }
    CWaitCursor wait;
    m_previewFirstSkipped = false;
    HardcopyCapture();
    if (FloatingBarOnScreen()) {
        Informer(this, CString("Can't preview while HSCW is docked within graticule area"));
        return;
    }
    auto* state = new CPrintPreviewState;
    if (!DoPrintPreVu(this, state, kPageSetupCommand)) {
        AfxMessageBox(61705u);
        delete state;
    }
}

void CMarbleckView::FrontPanelPrint()
{
    if (!HasDefaultPrinter()) {
        SetHardcopyDone();
        if (m_printWait) SetEvent(m_printWait);
        ShowNoPrinter();
        return;
    }
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_hWnd)
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CaptureScreen();
    SetHardcopyDone();
    OnPrintCommand();
    if (m_printWait) SetEvent(m_printWait);
}

void CMarbleckView::FrontPanelExport()
{
    OnFileExport();
    if (m_printWait) SetEvent(m_printWait);
}

// ---- the print loop ----

BOOL CMarbleckView::OnPreparePrinting(CPrintInfo* info)
{
    delete info->m_pPD;
    info->m_pPD = CreateNewCvxPrintOCW(FALSE, PD_NOSELECTION | PD_NOPAGENUMS, kPageSetupCommand, nullptr);
    m_printDialog = info->m_pPD;
    const CString printType = ReadPrintSetting("PrintType");
    const bool banner = isBanner(printType);
    CString device;
    const bool thermal = DefaultPrinterIsThermal(&device);
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    if (AfxGetApp() && AfxGetApp()->GetPrinterDeviceDefaults(&pd) && banner && pd.hDevMode) {
        auto* dm = static_cast<DEVMODEA*>(::GlobalLock(pd.hDevMode));
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        dm->dmFields |= DM_ORIENTATION;
        ::GlobalUnlock(pd.hDevMode);
    }
    if (thermal && banner) {
        const CString orientation = ReadPrintSetting("Orientation");
        if (!Banner().BannerPrepareForPrinting(this, printType, pd, orientation)) {
            m_printDialog = nullptr;
            return FALSE;
        }
    }
    if (directPrint) info->m_bDirect = TRUE;
    info->SetMinPage(1);
    // One page unless the banner sets its pages when the job begins.
    info->SetMaxPage(1);
    const BOOL ok = DoPreparePrinting(info);
    if (info->m_bPreview) info->m_nNumPreviewPages = 1;
    m_printDialog = nullptr;
    if (!ok) return FALSE;
    const CString chosen = info->m_pPD->GetDeviceName();
    m_printerThermal = chosen.Find("FTP") >= 0 || chosen.Find("Thermal") >= 0;
    if (!m_printerThermal && banner) {
        NotifyMessage(this, 2, 241, 1);
        return FALSE;
    }
    return TRUE;
}

void CMarbleckView::OnBeginPrinting(CDC*, CPrintInfo* info)
{
    m_printingActive = true;
    m_captureRendered = false;
    g_printType = ReadPrintSetting("PrintType");
    const bool banner = isBanner(g_printType);
    Summary summary;
    if (banner) {
        CBannerPrinterCode& b = Banner();
        b.m_pView = this;
        const CString scaleLength = ReadPrintSetting("PrintScaleLengthValue");
        const CString sample = ReadPrintSetting("PrintSample");
        const CString summaryText = ReadPrintSetting("PrintSummary");
        summary = readSummary();
        static const UINT paintObjects = RegisterWindowMessageA("MvlScopePaintGraticuleObjects");
        b.BeginBannerPrinting(this, g_printType, info, paintObjects, nullptr, m_graticule, scaleLength, sample,
                              summaryText);
    }
    if (m_printFromMenu && !info->m_bPreview && !(banner && !summary.begin && !summary.end)) HardcopyCapture();
}

void CMarbleckView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (info->m_bPreview && !m_previewFirstSkipped) {
        m_previewFirstSkipped = true;
        return;
    }
    if (!isBanner(g_printType)) {
        m_drawingPage = true;
        OnDraw(dc);
        m_drawingPage = false;
        return;
    }
    const Summary summary = readSummary();
    const UINT page = info->m_nCurPage, last = info->GetMaxPage();
    if ((page == 1 && summary.begin) || (page == last && summary.end)) {
        m_drawingPage = true;
        OnDraw(dc);
        m_drawingPage = false;
        PlaceCaptureOnPage(dc, true, 0, 0, 0, 0);
        return;
    }
    if (!m_printerThermal) return;
    const long start = std::atol(ReadPrintSetting("PrintSampleStart"));
    const long stop = std::atol(ReadPrintSetting("PrintSampleStop"));
    const int choice = sampleChoice(ReadPrintSetting("PrintSample"));
    const CString scaleLength = ReadPrintSetting("PrintScaleLengthValue");
    const CString scale = ReadPrintSetting("PrintScale");
    CBannerPrinterCode& b = Banner();
    b.m_bNoSummary = !summary.begin && !summary.end ? 1 : 0;
    const int divisions = CBannerPrinterCode::DivisionsForScaleLength(std::atol(scaleLength));
    // Banner pages count from the first page after the beginning summary.
    const int number = static_cast<int>(page) - (summary.begin ? 1 : 0);
    const int count = static_cast<int>(last) - (summary.begin ? 1 : 0) - (summary.end ? 1 : 0);
    const int end = b.GetSamplesForBannerprint(dc, 0, scaleLength, scale, start, stop, choice, divisions, number,
                                               count);
    // The roll is cut at the page's end, marked in the printer's grey.
    if (page == last - (summary.end ? 1 : 0)) ::SetPixel(dc->m_hDC, nextMultipleOf128(end), 0, RGB(125, 125, 125));
}

void CMarbleckView::OnEndPrinting(CDC*, CPrintInfo*)
{
    if (isBanner(g_printType) && m_printingActive && m_banner) {
        m_banner->DeleteBannerSampleFiles();
        m_banner->DisConnectFromGratAndPandrel();
    }
    delete m_banner;
    m_banner = nullptr;
    m_printingActive = false;
    m_printFromMenu = false;
}

// ---- the page ----

void CMarbleckView::DrawForPrinter(CDC* dc)
{
    long top = 0, bottom = 0, left = 0, right = 0;
    ReadPrintMargins(top, bottom, left, right);
    CFrameWnd* frame = GetParentFrame();
    if (frame && ::IsIconic(frame->m_hWnd)) {
        PlaceCaptureOnPage(dc, true, top, left, right, bottom);
        return;
    }
    int fullScreen = IsPrintFullScreen();
    int enhanced = 0;
    int inkSaver = ReadPrintImageMode(enhanced);
    int palette = ReadPrintPalette();
    if (m_printerThermal) palette = 2;
    const bool banner = isBanner(g_printType);
    if (banner) {
        fullScreen = 1;
        inkSaver = 1;
        palette = 2;
    }
    if (!m_captureRendered && m_captureDC.m_hDC) {
        CWaitCursor wait;
        CBannerPrinterCode& b = Banner();
        b.m_nPrinterColors = ::GetDeviceCaps(dc->m_hDC, NUMCOLORS);
        m_remapper.SetCapture(m_captureDC.m_hDC);
        m_remapper.SetLayout(m_graticule->Layout());
        m_remapper.SetLowerWindowShown(lowerRight && lowerRight->m_hWnd && ::IsWindowVisible(lowerRight->m_hWnd));
        m_remapper.SetColourMap(&m_colourMap);
        std::unique_ptr<CParamBase> dsyPalette(CreateParam("dsyMgr_palette", "", 3));
        long value = ENUM_DSYpalNormal;
        if (dsyPalette && dsyPalette->GetValue(value, 0) != 0) value = -1;
        m_remapper.SetPaletteNormal(value == ENUM_DSYpalNormal);
        m_remapper.RemapCapture(inkSaver, fullScreen, palette, g_capturePassCounter, enhanced);
        b.m_nPrinterColors = 0;
        b.m_bNoSummary = 0;
        m_captureRendered = true;
    }
    if (!banner) PlaceCaptureOnPage(dc, fullScreen != 0, top, left, right, bottom);
}

int CMarbleckView::PlaceCaptureOnPage(CDC* dc, bool fullScreen, long top, long left, long right, long bottom)
{
    if (!m_captureDC.m_hDC) return 0;
    const int dpiX = ::GetDeviceCaps(dc->m_hDC, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc->m_hDC, LOGPIXELSY);
    const double W = (::GetDeviceCaps(dc->m_hDC, HORZSIZE) * 0.03937007874015748 - (left + right) * 0.001) * dpiX;
    const double H = (::GetDeviceCaps(dc->m_hDC, VERTSIZE) * 0.03937007874015748 - (top + bottom) * 0.001) * dpiY;
    int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0;
    if (fullScreen) {
        sw = ScaleX(640);
        sh = ScaleY(480);
        if (H * 4.0 / 3.0 > W) {
            dw = static_cast<int>(W);
            dh = static_cast<int>(W * 3.0 / 4.0);
        } else {
            dw = static_cast<int>(H * 4.0 / 3.0);
            dh = static_cast<int>(H);
        }
    } else {
        sy = ScaleX(25);
        sw = ScaleX(524);
        const int layout = m_graticule->Layout();
        sh = (layout & 1) ? graticuleUnion(layout).Height() + ScaleY(14) + 1 : ScaleY(480) - ScaleY(26) - 2;
        const double D = static_cast<double>(ScaleY(480)) / sh;
        const double E = D * H;
        if (E > W) {
            dw = static_cast<int>(W);
            dh = static_cast<int>(W / D);
        } else {
            dw = static_cast<int>(E);
            dh = static_cast<int>(H);
        }
    }
    const int x = static_cast<int>(left * 0.001 * dpiX), y = static_cast<int>(top * 0.001 * dpiY);
    ::StretchBlt(dc->m_hDC, x, y, dw, dh, m_captureDC.m_hDC, sx, sy, sw, sh, SRCCOPY);
    m_lastPlacement = CRect(x, y, x + dw, y + dh);
    if (m_printerThermal) {
        if (ReadPrintSetting("Orientation") != "Portrait")
            ::SetPixel(dc->m_hDC, nextMultipleOf128(dw), 0, RGB(125, 125, 125));
        else
            ::SetPixel(dc->m_hDC, 0, nextMultipleOf128(dh), RGB(125, 125, 125));
    }
    return x + dw;
}
