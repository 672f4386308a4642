/*
 * Runs the main window: it builds the button strip and the menu, and routes menu commands, timers
 * and the registered messages of the instrument software. WindowProc looks at the registered
 * messages ahead of the framework's message map. Other threads post differentThread with a request
 * code and sometimes a heap-allocated text; WindowProc takes over that text and OnRequest carries
 * the request out on the frame's own thread. Hardcopy and ExportToFile share one chain, from file
 * name through folder check to the view's export, and both clear g_watchers.hardcopyBusy when they
 * end.
 */
#include "MainFrame.h"

#include <ctime>
#include <memory>

#include "ControlWindowSlots.h"
#include "ExportNaming.h"
#include "FPMain.h"
#include "FileApps.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "KnobCoalescing.h"
#include "MainMenu.h"
#include "MarbleckView.h"
#include "MkBars.h"
#include "OpenByCommand.h"
#include "StatusLine.h"
#include "UpdateTargets.h"
#include "entry_points.h"
#include "files/directory.h"
#include "mfc/wnd.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "registry/registry.h"
#include "ulvastra.h"
#include "user/geometry.h"
#include "user/input.h"
#include "user/message.h"
#include "user/window.h"

// PreCreateWindow puts this class name on the window, so the class has to be registered before the
// frame is created.
const char* const kMainFrameClass = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";

namespace {

constexpr UINT kPowerBroadcast = 0x0218;
constexpr unsigned long kFrameCommMask = 32;
// Both ends belong to the range: OnCommand runs 32914 and 33214 as add-ons, while 33215 takes the
// normal route.
constexpr UINT kFirstAddOn = 32914, kLastAddOn = 33214;

// The order is that of the strip's controls: entry k labels control 1000 + k, so "Trig" is 1002
// and "Cursors" 1004. The loop in SetButtonCaptions counts to 11 and has to match this list.
const char* const kButtonCaptions[] = {"Vert", "Horiz", "Trig", "Disp",  "Cursors", "Meas",
                                       "Math", "Setups", "Refs", "Help", "Masks"};

// Set by the constructor and cleared by the destructor; MainFrameMenu reads it, so it can be null.
CMainFrame* s_frame = nullptr;

// A parameter bound for the one call.
struct Transient {
    explicit Transient(const char* name) : p(CreateParam(name, "", 3)) {}
    ~Transient()
    {
        if (p) {
            p->Disconnect();
            delete p;
        }
    }
    // The fallback covers a parameter that could not be created, one that is not connected and a
    // failed read alike.
    long Value(long fallback) const
    {
        long v = 0;
        return p && p->IsConnected() && p->GetValue(v, -1) == 0 ? v : fallback;
    }
    // Owned here and deleted by the destructor, so a Transient must not be copied.
    CParamBase* p;
};

// The parameter stays the property of the bindings: callers must not delete it, and must expect
// null.
CParamBase* bound(const char* name)
{
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    return b ? b->Get(name) : nullptr;
}

// The caller decides through the fallback what silence means: Hardcopy takes an unreadable path as
// file, WindowProc an unreadable screen saver setting as off.
long boundValue(const char* name, long fallback)
{
    CParamBase* p = bound(name);
    long v = 0;
    return p && p->GetValue(v, -1) == 0 ? v : fallback;
}

// The whole file name the instrument holds (its setting keeps 127 characters): the
// instrument puts its image folder in front of a bare name, and a shorter cut
// would lose the name's end and its extension.
constexpr int kHardcopyNameChars = 127;

// Gives an empty text when the parameter is not bound. The cut at the end holds the limit whatever
// length GetValue delivers.
CString boundText(const char* name, int limit)
{
    CString text;
    if (CParamBase* p = bound(name))
        p->GetValue(text, -1, limit);
    if (text.GetLength() > limit)
        text = text.Left(limit);
    return text;
}

// Reports the end of a hardcopy or export on the same toggle that Hardcopy reads at its start to
// tell a real request from a late notice.
void setDone()
{
    if (CParamBase* p = bound("hardcopyMgr_toggle"))
        p->SetValue(static_cast<long>(ENUM_DONE), -1);
}

// The DirPaths folders; exports go to the first one (the images).
std::vector<CString> dataFolders()
{
    // The list keeps the order of the names below, and entries that are missing, empty or not
    // plain strings are skipped. It is empty when the key cannot be opened; placeInFolder then
    // leaves names as they are.
    std::vector<CString> folders;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\DirPaths", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return folders;
    for (const char* name :
         {"ImagePath", "WaveformDataPath", "MeasurementPath", "SetupPath", "RefPath", "UserMaskPath"}) {
        char value[512] = {};
        // One byte less than the zeroed buffer, because the registry may hold a string without its
        // terminating zero; the last byte then still ends the text. An entry over 511 bytes fails
        // the query and is skipped.
        DWORD size = sizeof value - 1, type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS
            && type == REG_SZ && value[0])
            folders.emplace_back(value);
    }
    RegCloseKey(key);
    return folders;
}

// A plain name lands in the image folder; a checked path stays as it is.
CString placeInFolder(const CString& name, const std::vector<CString>& folders)
{
    // Any backslash, slash or colon marks a path, so "C:a.bmp" is left alone as well. A plain
    // "a.bmp" is joined to the first folder, with a backslash added only if the folder does not
    // end in one.
    if (name.Find('\\') >= 0 || name.Find('/') >= 0 || name.Find(':') >= 0 || folders.empty())
        return name;
    CString folder = folders.front();
    if (folder.Right(1) != "\\")
        folder += "\\";
    return folder + name;
}

// A property of a strip button; a control that refuses it changes nothing.
template <typename T>
void setButtonProperty(CWnd* button, LONG dispid, USHORT vt, T value)
{
    // SetProperty reports a refusal by throwing. Uncaught, that would end SetButtonCaptions at the
    // first such button and leave the rest without captions.
    try {
        button->SetProperty(dispid, vt, value);
    } catch (...) {
    }
}

// Null when no view is active yet or the active one is of another class; callers test for it.
CMarbleckView* activeView(CFrameWnd* frame) { return dynamic_cast<CMarbleckView*>(frame->GetActiveView()); }

// Runs an export of the screen to a file the instrument named, unless the name
// leaves the data folders; the user sees why on the status line.
void exportChecked(CMarbleckView* view, const CString& name, int kind, bool fullScreen)
{
    // One reading of the folders serves both the check and the placement, so a registry change in
    // between cannot make the two disagree.
    const std::vector<CString> folders = dataFolders();
    if (!ExportNameAllowed(name, folders)) {
        if (view)
            view->StatusLine().ShowMessage("Screen export refused: \"" + name + "\" is outside the data folders", 4);
        return;
    }
    if (!view)
        return;
    // Set just for the length of the ExportScreen call; the early returns above leave it
    // untouched.
    view->busy = true;
    view->ExportScreen(placeInFolder(name, folders), kind, fullScreen);
    view->busy = false;
}

}  // namespace

const FrameMessages& FrameMessages::Get()
{
    // Registered once, at the first call. The order of the strings has to follow the order of the
    // fields in FrameMessages, since they are assigned by position. The numbers are handed out by
    // Windows at run time, which is why WindowProc compares with if and not with a switch.
    static const FrameMessages m{
        RegisterWindowMessageA("MvlScopePFrontPanelKnob"),   RegisterWindowMessageA("MvlScopeOpenAutosetLRCW"),
        RegisterWindowMessageA("MvlScopePFrontPanelEvent"),  RegisterWindowMessageA("MvlScopePaintGraticuleObjects"),
        RegisterWindowMessageA("MvlScopeDifferentThread"),   RegisterWindowMessageA("MvlScopeHelpRestore"),
        RegisterWindowMessageA("MkMESSAGE_SCOPE_SHUTTING_DOWN"), RegisterWindowMessageA("MvlScopePSetBarButtonState"),
        RegisterWindowMessageA("MvlScopePerformAutoset"),    RegisterWindowMessageA("MvlScopeReadoutBKModeChanged"),
        RegisterWindowMessageA("LunvarrowPressMessage"),
    };
    return m;
}

// Null before a frame exists and until OnCreate has built the menu.
CMenu* MainFrameMenu() { return s_frame && s_frame->menu.m_hMenu ? &s_frame->menu : nullptr; }

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_UPDATE_COMMAND_UI(33330, OnUpdateRestoreHelp)
ON_WM_TIMER()
ON_MESSAGE(WM_TIMECHANGE, OnTimeChange)
ON_MESSAGE(WM_USER + 5, OnBarClose)
ON_MESSAGE(WM_USER + 100, OnSelectPrinter)
ON_MESSAGE(kPowerBroadcast, OnPowerBroadcast)
END_MESSAGE_MAP()

// Registered at construction so that other threads can post to the frame.
CMainFrame::CMainFrame()
{
    s_frame = this;
    // The program's dock bars and floating frames, not the framework's.
    m_pDockBarClass = RUNTIME_CLASS(CMkDockBar);
    m_pFloatingFrameClass = RUNTIME_CLASS(CMkDockFrameWnd);
}

CMainFrame::~CMainFrame()
{
    // A frame constructed later may have taken the place already; its pointer must survive the end
    // of this one.
    if (s_frame == this)
        s_frame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The instrument's 640 x 480 screen, scaled to the screen there is.
    cs.x = 0;
    cs.y = 0;
    // The factors cancel out to the full screen size: 640 * 1024 / 640 = 1024.
    cs.cx = 640 * GetSystemMetrics(SM_CXSCREEN) / 640;
    cs.cy = 480 * GetSystemMetrics(SM_CYSCREEN) / 480;
    // A popup without caption or border, so the client area can take up the whole screen.
    cs.style = WS_POPUP | WS_VISIBLE;
    cs.dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    cs.lpszClass = kMainFrameClass;
    // The menu stays off the window (it is built in OnCreate).
    cs.hMenu = nullptr;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base call has to come first: it makes the frame's client, the view that is looked up
    // further down. Returning -1 from here or from a later step makes Windows give up the window.
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    const MenuModel model = ProgramMenuModel();
    const bool commMask = model.feature && model.feature(kFrameCommMask);
    // The same number serves as the dialog template and as the id of the bar. A model without a
    // feature function gets 134.
    const UINT strip = commMask ? 163 : 134;
    if (!buttonBar.Create(this, strip, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, strip))
        return -1;
    SetButtonCaptions();
    EnableDocking(CBRS_ALIGN_ANY);
    if (!BuildMainMenu(menu, menuBitmap, model, channelCount))
        return -1;
    // The view exists (made with the frame's client), though it is not active yet.
    if (FileApps* apps = ProgramFileApps())
        if (auto* view = dynamic_cast<CMarbleckView*>(
                CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
            apps->BuildMenu(menu, view->actionList);
    // The frame shows the strip, never a menu bar.
    ::SetMenu(m_hWnd, nullptr);
    // The template's menu is not the model's: it goes.
    if (m_hMenuDefault) {
        ::DestroyMenu(m_hMenuDefault);
        // Cleared along with the menu so that the framework does not go on using a destroyed
        // handle.
        m_hMenuDefault = nullptr;
    }
    DrawMenuBar();
    // The strip takes its room above the view.
    RecalcLayout();
    return 0;
}

void CMainFrame::SetButtonCaptions()
{
    // A button that the strip does not have is passed over.
    for (int k = 0; k < 11; ++k)
        if (CWnd* button = buttonBar.GetDlgItem(1000 + k))
            setButtonProperty(button, -518, VT_BSTR, kButtonCaptions[k]);
}

BOOL CMainFrame::DestroyWindow()
{
    // Control windows and transients are dealt with while the frame still exists; the base call
    // destroys its child windows with it.
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->MarkForClose(-1);
    CloseTransients(*this, true, true);
    return CFrameWnd::DestroyWindow();
}

void CMainFrame::RecalcLayout(BOOL bNotify)
{
    // The slots hear of the new layout before the framework arranges the bars. OnCreate also comes
    // through here, so there may be no slots yet.
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->OnRecalcLayout();
    CFrameWnd::RecalcLayout(bNotify);
}

// The first taker ends the search: add-on ids, then application commands, then the framework's
// routing through view and frame, and last the control-window rows.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id >= kFirstAddOn && id <= kLastAddOn) {
        if (ControlWindowSlots* slots = ControlWindowSlots::Current())
            slots->MarkForClose(-1);
        CloseTransients(*this, true, true);
        ExecuteByCommand(id);
        return TRUE;
    }
    if (OnApplicationCommand(id))
        return TRUE;
    // The view's commands first; a menu command of a control-window row that no
    // handler takes opens that row's window.
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // lParam is zero for menu and accelerator commands. A notification from a control carries its
    // window handle and so cannot open a window here.
    return lParam == 0 && OpenByCommand(id);
}

CDocument* CMainFrame::GetActiveDocument() { return CFrameWnd::GetActiveDocument(); }

void CMainFrame::RestoreFullSize()
{
    if (!resizeFlag)
        return;
    // SWP_NOMOVE makes Windows ignore the two zeros, so only the size changes.
    SetWindowPos(nullptr, 0, 0, 640 * GetSystemMetrics(SM_CXSCREEN) / 640, 480 * GetSystemMetrics(SM_CYSCREEN) / 480,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    resizeFlag = false;
}

// Some branches answer a message for good, others do their work and still pass it to the base
// class. A branch that destroys the window must not go on to the base call.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const FrameMessages& m = FrameMessages::Get();
    if (message == m.openAutosetLRCW) {
        OpenByProgId("ORLISSEN.OrlissenCtrl.1", 1);
        return TRUE;
    }
    // The windows are closed at the query already, and TRUE lets Windows carry on ending the
    // session.
    if (message == WM_QUERYENDSESSION) {
        CloseForEndSession(*this);
        return TRUE;
    }
    if (message == m.knob) {
        // Knob 5 arrives as wParam -5 and is negated back. The count of this message starts the
        // sum, and knob messages still in the queue are taken in before OnKnob runs, once per run
        // of the same knob.
        CoalesceKnobMessages(m_hWnd, m.knob, static_cast<int>(-static_cast<LPARAM>(wParam)),
                             static_cast<int>(lParam), [this](int knob, int count) { OnKnob(knob, count); });
        return TRUE;
    }
    if (message == m.key) {
        OnKey(static_cast<int>(wParam));
        if (boundValue("utilityMgr_screenSaver", ENUM_OFF) == ENUM_ON) {
            // Off and on again: the monitor's idle time starts over.
            SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, 0, nullptr, 0);
            SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, 1, nullptr, 0);
        }
        return 0;
    }
    if (message == m.differentThread) {
        const UINT code = static_cast<UINT>(wParam);
        // The codes that carry text form one unbroken range. For a code inside it lParam is taken
        // as a CString pointer and deleted, so a new code without text has to be numbered outside.
        const bool carriesText = code >= kRequestStatusText && code <= kRequestCloseDiagnostics;
        if (carriesText && win32::messageIsForeign()) {
            // Another process's number is no text of ours: the request is dropped.
            return 0;
        }
        // The receiver owns the text: the sender allocates it with new and must not touch it after
        // posting. It is freed on each way out, and lives until the base call below has returned.
        // A null lParam is allowed.
        std::unique_ptr<CString> text(carriesText ? reinterpret_cast<CString*>(lParam) : nullptr);
        if (code == kRequestDestroy) {
            SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            // A CFrameWnd by default deletes itself once its window is gone, so no member is used
            // after this call and the base WindowProc is not reached.
            DestroyWindow();
            PostQuitMessage(0);
            return TRUE;
        }
        OnRequest(code, text.get());
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    if (message == m.shuttingDown) {
        CloseForEndSession(*this);
        PostQuitMessage(0);
        return TRUE;
    }
    if (message == m.helpRestore) {
        // Only a wParam of 1 enables the Restore Help command; any other value greys it.
        helpRestoreAvailable = wParam == 1 ? 1 : 0;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    if (message == m.paintGraticuleObjects)
        return 0;
    if (message == m.setBarButtonState) {
        // The message can arrive before OnCreate has made the strip, hence the test of its handle.
        // wParam is the control id, lParam the new value.
        if (CWnd* button = buttonBar.m_hWnd ? buttonBar.GetDlgItem(static_cast<int>(wParam)) : nullptr)
            setButtonProperty(button, 3, VT_I4, static_cast<LONG>(lParam));
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    if (message == m.performAutoset) {
        OnAutoset();
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    if (message == m.readoutBKModeChanged) {
        if (CMarbleckView* view = activeView(this))
            view->ReadoutBackgroundChanged();
        Invalidate();
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    if (message == m.barButtonPress) {
        // The strip's pushes come as its ButtonPush events (CButtonStrip).
        return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnRequest(UINT code, CString* text)
{
    // Expanded in place once, so the cases below work with the finished text. It is null for
    // requests that carry none: the notices are then left out, while the long operation display is
    // shown with an empty text.
    if (text)
        *text = ExpandParameterText(*text);
    CMarbleckView* view = activeView(this);
    switch (code) {
    case kRequestClockChanged:
        OnClockChanged(*this);
        break;
    case kRequestHardcopy:
        Hardcopy();
        break;
    case kRequestReleaseKnobs:
        if (view)
            view->ReleaseKnobs(0);
        break;
    case kRequestForeground:
        ::SetFocus(m_hWnd);
        ::SetForegroundWindow(m_hWnd);
        break;
    case kRequestStatusText:
        if (text && view)
            view->StatusLine().ShowMessage(*text, 4);
        break;
    // errorShown is released at once if there was no text or the timer could not be started, since
    // OnTimer would then never release it. Otherwise it stays set until kErrorNoticeTimerId fires.
    case kRequestTimedNotice:
        if (text)
            TimedDisplayNotification(view, *text);
        // The next type-2 notice waits until this one has closed itself.
        if (!text || !SetTimer(kErrorNoticeTimerId, kTimedNoticeMs, nullptr))
            errorShown = 0;
        break;
    case kRequestFatalNotice:
        if (text)
            FatalErrorNotification(view, *text);
        break;
    case kRequestShowLongOperation:
        ShowLongOperation(*this, text ? *text : CString());
        break;
    case kRequestCloseLongOperation:
        CloseLongOperation(*this);
        break;
    case kRequestShowDiagnostics:
        ShowDiagnosticsInProgress(*this);
        break;
    case kRequestCloseDiagnostics:
        CloseDiagnosticsInProgress(*this);
        break;
    case kRequestExport:
        ExportToFile();
        break;
    default:
        break;
    }
}

// Prints or exports the screen, depending on the instrument's hardcopy path; a path that cannot be
// read counts as file. The print branch leaves the toggle alone, the file branch ends with
// setDone.
void CMainFrame::Hardcopy()
{
    // The change notices of the program's own print or copy can come after it has
    // ended: the ready display that answered its start then looks like a request
    // of the instrument's. A request is one only while the instrument still waits
    // on it (the toggle reads ready); another one would print or write a file
    // nobody asked for.
    if (CParamBase* toggle = bound("hardcopyMgr_toggle")) {
        long v = 0;
        // Only a successful read that shows neither ready state drops the request; if the toggle
        // cannot be read, the hardcopy goes ahead.
        if (toggle->SyncGetValue(v, -1) == 0 && v != ENUM_HARDCOPYready && v != ENUM_HARDCOPYmaskReady) {
            g_watchers.hardcopyBusy = false;
            return;
        }
    }
    CMarbleckView* view = activeView(this);
    if (boundValue("hardcopyMgr_path", ENUM_HARDCOPYfile) == ENUM_HARDCOPYprinter) {
        if (view) {
            view->directPrint = true;
            view->WaitHardcopyReady();
            view->FrontPanelPrint();
            view->directPrint = false;
        }
    } else {
        // Without a view the format is BMP. Any text other than "BMP" and "JPG" gives kind 6 and
        // ".png".
        const CString format = view ? view->exportFormatText : CString("BMP");
        const int kind = format == "BMP" ? 0 : format == "JPG" ? 1 : 6;
        const char* extension = kind == 0 ? ".bmp" : kind == 1 ? ".jpg" : ".png";
        // The callback tells whether a candidate name is already taken. It places the name in the
        // folder first, so the test looks where the export would write.
        const CString name = MakeExportFileName(boundText("hardcopyMgr_filename", kHardcopyNameChars), extension, std::time(nullptr),
                                                [](const CString& n) {
                                                    return GetFileAttributesA(placeInFolder(n, dataFolders()))
                                                        != INVALID_FILE_ATTRIBUTES;
                                                });
        exportChecked(view, name, kind, view ? view->exportFullScreen : true);
        // Reached after a refused export as well, so the instrument is not left waiting.
        setDone();
    }
    g_watchers.hardcopyBusy = false;
}

void CMainFrame::ExportToFile()
{
    CMarbleckView* view = activeView(this);
    int kind = 0;
    const char* extension = ".bmp";
    // The temporary is disconnected and deleted at the end of this statement. A format that cannot
    // be read counts as BMP, like any format other than JPEG and PNG.
    const long format = Transient("exportMgr_format").Value(ENUM_HARDCOPYbmp);
    if (format == ENUM_HARDCOPYjpeg) {
        kind = 1;
        extension = ".jpg";
    } else if (format == ENUM_HARDCOPYpng) {
        kind = 6;
        extension = ".png";
    }
    const std::vector<CString> folders = dataFolders();
    const CString name =
        MakeExportFileName(boundText("hardcopyMgr_filename", kHardcopyNameChars), extension, std::time(nullptr),
                           [&folders](const CString& n) {
                               return GetFileAttributesA(placeInFolder(n, folders)) != INVALID_FILE_ATTRIBUTES;
                           });
    // A setting that cannot be read exports the full screen.
    const bool fullScreen = Transient("exportMgr_view").Value(ENUM_HARDCOPYfullScreen) == ENUM_HARDCOPYfullScreen;
    exportChecked(view, name, kind, fullScreen);
    if (view)
        view->busy2 = false;
    setDone();
    g_watchers.hardcopyBusy = false;
}

// TRUE tells Windows that the erasing is done, so the background is not filled before each
// repaint, which would show as flicker.
BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CMainFrame::OnUpdateRestoreHelp(CCmdUI* ui) { ui->Enable(helpRestoreAvailable != 0); }

void CMainFrame::OnTimer(UINT_PTR id)
{
    // Windows timers repeat until they are killed, so each of the two is stopped at its first
    // tick.
    if (id == kErrorNoticeTimerId) {
        KillTimer(kErrorNoticeTimerId);
        errorShown = 0;
        return;
    }
    // Ticks of any other timer end here, as does a readout tick still in the queue after
    // readoutTimer was set back to 0.
    if (id != readoutTimer || readoutTimer == 0)
        return;
    if (CMarbleckView* view = activeView(this))
        view->ShowNoMomentaryReadout();
    KillTimer(readoutTimer);
    readoutTimer = 0;
}

LRESULT CMainFrame::OnTimeChange(WPARAM wParam, LPARAM lParam)
{
    // The default handling finishes first. The clock work is posted and not called, so it runs
    // from the message loop after this broadcast has been answered.
    const LRESULT r = ::DefWindowProcA(m_hWnd, WM_TIMECHANGE, wParam, lParam);
    ::PostMessageA(m_hWnd, FrameMessages::Get().differentThread, kRequestClockChanged, 0);
    return r;
}

LRESULT CMainFrame::OnBarClose(WPARAM wParam, LPARAM lParam)
{
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->OnBarCloseEvent(wParam, lParam);
    if (CMarbleckView* view = activeView(this))
        view->ControlBarClosed();
    return 0;
}

LRESULT CMainFrame::OnSelectPrinter(WPARAM wParam, LPARAM lParam)
{
    // The two parameters are global memory handles that the application keeps as its printer
    // setup, so they must stay valid after this message. FALSE keeps SelectPrinter from freeing
    // the previous ones.
    if (CWinApp* app = AfxGetApp())
        app->SelectPrinter(reinterpret_cast<HGLOBAL>(wParam), reinterpret_cast<HGLOBAL>(lParam), FALSE);
    return 0;
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM wParam, LPARAM lParam)
{
    // The suspend query: the session ends here as it would at a shutdown.
    if (LOWORD(wParam) == 0) {
        CloseForEndSession(*this);
        // TRUE grants the suspend. Other power events go to the default handling below.
        return TRUE;
    }
    return ::DefWindowProcA(m_hWnd, kPowerBroadcast, wParam, lParam);
}
