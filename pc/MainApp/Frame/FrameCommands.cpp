/*
 * Carries out the main frame's commands: autoset and default setup, closing of transient windows,
 * the button strip and menu bar, recent files, command ids for add-ons and number texts. Most
 * commands act by writing instrument parameters, either shared ones from the front panel bindings
 * or ones bound for a single command. An autoset disables the frame and returns; the static
 * watcher enables it again when the instrument reports the end. Default setup instead waits in
 * place. CloseTransients is the common step that clears the screen first, and it passes on
 * busyWithSetup, so that flag must be set before it is called.
 */
#include "FrameCommands.h"
#include "FrameDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>

#include "ControlWindowSlots.h"
#include "FrontPanelBindings.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "OpenByCommand.h"
#include "PanelOperations.h"
#include "entry_points.h"
#include "kernel/system.h"
#include "kernel/time.h"
#include "mfc/doc.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "outside/save.h"
#include "print/commdlg.h"
#include "registry/registry.h"
#include "taldric.h"
#include "ulvastra.h"
#include "user/input.h"
#include "user/message.h"
#include "user/window.h"

namespace {

constexpr const char* kInternalKey = "Software\\Morvantel\\MvlScope\\Internal";
constexpr UINT kFirstUnique = 32914, kUniqueEnd = 33214;
constexpr short kCloseByProgram = 6008;
constexpr UINT kUndoAutoset[] = {40149, 40212};

UINT s_nextUnique = kFirstUnique;
void (*s_sessionShutdown)() = nullptr;
void (*s_powerOffRequest)() = nullptr;
std::function<bool(const CString&, CString&)> s_textReader;

CParamBase* cmdParam(const char* name)
{
    // These parameters belong to the bindings, so callers must neither disconnect nor delete them;
    // null means the bindings do not exist.
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    return b ? b->Get(name) : nullptr;
}

CWnd* cmdMainWindow()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CMarbleckView* cmdView(CMainFrame& frame) { return dynamic_cast<CMarbleckView*>(frame.GetActiveView()); }

// A parameter bound for one command.
struct CmdBound {
    explicit CmdBound(const char* name) : p(CreateParam(name, "", 3)) {}
    ~CmdBound()
    {
        // The destructor body runs before the members are destroyed, so the parameter is
        // disconnected before it is deleted.
        if (p)
            p->Disconnect();
    }
    bool Read(long& v, bool sync) const
    {
        return p && p->IsConnected() && (sync ? p->SyncGetValue(v, -1) : p->GetValue(v, -1)) == 0;
    }
    std::unique_ptr<CParamBase> p;
};

bool cmdReadDword(const char* path, const char* name, DWORD& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD v = 0, size = sizeof v, type = 0;
    const bool ok = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS
                    && type == REG_DWORD;
    RegCloseKey(key);
    // The caller's value changes only after a successful read of a REG_DWORD, so whatever it held
    // before serves as the default.
    if (ok)
        value = v;
    return ok;
}

void cmdWriteDword(const char* path, const char* name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void cmdUndoItems(CMainFrame& frame, bool enable)
{
    if (!frame.menu.m_hMenu)
        return;
    for (UINT id : kUndoAutoset)
        frame.menu.EnableMenuItem(id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

bool cmdDisplayUndo()
{
    CParamBase* p = cmdParam("preferenceMgr_autosetDisplayUndo");
    long v = 0;
    // Undo counts as wanted unless the preference can be read and is something other than on.
    return !p || p->GetValue(v, -1) != 0 || v == ENUM_ON;
}

void cmdEnableFrame(CMainFrame& frame, bool on)
{
    ::EnableWindow(frame.m_hWnd, on ? TRUE : FALSE);
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->EnableAll(on);
}

// The end of an autoset: the instrument reports it no longer runs.
class AutosetWatcher : public CParamUpdateTarget {
public:
    void Attach(CMainFrame* frame, CParamBase* param)
    {
        // A second autoset first drops the earlier registration, so the watcher hangs on one
        // parameter at most.
        Detach();
        m_frame = frame;
        m_param = param;
        if (m_param)
            m_param->AddUpdateTarget(this);
    }
    void Detach()
    {
        if (m_param)
            m_param->RemoveUpdateTarget(this);
        m_param = nullptr;
    }
    void ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase* param) override
    {
        long v = 0;
        // The change to on, written by OnAutoset itself, is notified too and must not end the
        // wait; only a readable off does.
        if (!param || param->GetValue(v, -1) != 0 || v != ENUM_OFF || !m_frame)
            return;
        CMainFrame& frame = *m_frame;
        cmdEnableFrame(frame, true);
        // Detached before the messages and menu changes, so later changes of the parameter are not
        // taken for another end.
        Detach();
        if (cmdDisplayUndo() && panelops::ExtScreenIndex() != 1)
            ::PostMessageA(frame.m_hWnd, FrameMessages::Get().openAutosetLRCW, 0, 0);
        cmdUndoItems(frame, true);
    }

private:
    CMainFrame* m_frame = nullptr;
    CParamBase* m_param = nullptr;
};

AutosetWatcher s_autosetWatcher;

// Asks number unless it is already on screen (then this press answers it) or
// another notification is; true to go on.
bool cmdConfirmed(CMainFrame& frame, short number)
{
    if (GetVisibleNotificationID() == number) {
        // The first call is still waiting inside Confirmer. Closing its notification with 6 gives
        // it the answer to go on, and this second call stops so that the command does not run
        // twice.
        CloseNotificationWith(6);
        return false;
    }
    if (GetVisibleNotificationID() != -1 || IsNotificationVisible())
        return false;
    return Confirmer(&frame, number) == 6;
}

}  // namespace

void CMainFrame::OnAutoset()
{
    long confirm = ENUM_OFF;
    {
        // The inner block disconnects the preference before a notification can keep this method
        // waiting.
        CmdBound preference("preferenceMgr_autosetConfim");
        preference.Read(confirm, false);
    }
    bool goOn = true;
    if (confirm == ENUM_ON) {
        goOn = cmdConfirmed(*this, 218);
    } else {
        if (IsNotificationVisible())
            CloseNotificationWith(kCloseByProgram);
        CloseInformer();
    }
    // Raised only around the work itself, and cleared at the end on both paths.
    busyWithSetup = goOn ? 1 : 0;
    if (goOn) {
        if (cmdDisplayUndo()) {
            // The snapshot has to begin before CloseTransients closes the windows.
            if (ControlWindowSlots* slots = ControlWindowSlots::Current())
                slots->BeginAutosetSnapshot(true);
            CloseTransients(*this, true, true);
        }
        cmdEnableFrame(*this, false);
        CParamBase* running = cmdParam("autosetMgr_autosetInProgress");
        // The watcher is attached before the autoset starts, so a very quick end is not missed.
        s_autosetWatcher.Attach(this, running);
        // If the autoset cannot be started no end will be reported, and the frame would stay
        // disabled; it is therefore enabled again here.
        if (!running || running->SetValue(static_cast<long>(ENUM_ON), -1) != 0) {
            s_autosetWatcher.Detach();
            cmdEnableFrame(*this, true);
        }
        panelops::ExtRestoreFromMinimized();
    } else if (ControlWindowSlots* slots = ControlWindowSlots::Current()) {
        slots->BeginAutosetSnapshot(false);
    }
    busyWithSetup = 0;
}

void CMainFrame::OnDefaultSetup()
{
    CmdBound preference("preferenceMgr_defaultSetupConfim");
    long confirm = ENUM_OFF;
    preference.Read(confirm, true);
    busyWithSetup = 1;
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->BeginAutosetSnapshot(true);
    // The question is asked only when the preference is on; an unconnected preference leaves
    // confirm at off and the setup runs unasked.
    const bool goOn = confirm != ENUM_ON || cmdConfirmed(*this, 220);
    if (goOn) {
        HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        CloseTransients(*this, true, true);
        if (CMarbleckView* view = cmdView(*this))
            view->ReleaseKnobs(0);
        if (CParamBase* init = cmdParam("setupMgr_factoryInit")) {
            init->SetValue(static_cast<long>(ENUM_START), -1);
            // Waits up to 40 seconds for the instrument. The result is not used: after a timeout
            // the undo items are greyed and the cursor restored just the same.
            WaitForValue(init, ENUM_DONE, 40000);
        }
        cmdUndoItems(*this, false);
        ::SetCursor(previous);
    }
    busyWithSetup = 0;
}

void CloseTransients(CMainFrame& frame, bool closeNotifications, bool fullScreen)
{
    if (closeNotifications) {
        // Read before closing, because closing the notification can change the visible number.
        const bool numbered = GetVisibleNotificationID() != -1;
        if (IsNotificationVisible())
            CloseNotificationWith(kCloseByProgram);
        if (numbered)
            CloseInformer();
    }
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->CloseMarkedSlots(frame.busyWithSetup, fullScreen);
    CloseTaldric();
    EndSaveDlg();
}

void SetSessionShutdown(void (*shutdown)()) { s_sessionShutdown = shutdown; }

void SetPowerOffRequest(void (*request)()) { s_powerOffRequest = request; }
void RequestPowerOff()
{
    if (s_powerOffRequest) s_powerOffRequest();
}

void CloseForEndSession(CMainFrame& frame)
{
    HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    // All that CloseTransients closes among the slots must be marked beforehand. The shutdown
    // function runs last, when the windows have been dealt with.
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->MarkForClose(-1);
    CloseTransients(frame, true, true);
    if (s_sessionShutdown)
        s_sessionShutdown();
    ::SetCursor(previous);
}

void OnClockChanged(CMainFrame& frame)
{
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    // Seconds since 1970 fit a signed 32-bit long only until January 2038, so later years are not
    // written to the instrument.
    if (now.wYear < 2038) {
        FILETIME ft{};
        ::SystemTimeToFileTime(&now, &ft);
        const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // A FILETIME counts 100 ns steps from 1601, and 11644473600 seconds lie between 1601 and
        // 1970. Midnight on 1 January 1970 therefore gives 0.
        const long long seconds = static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
        if (CParamBase* p = cmdParam("realDateTime_currentGMTtime"))
            p->SetValue(static_cast<long>(seconds), -1);
        CUIFeatures features;
        if (!features.IsQrs5model()) {
            TIME_ZONE_INFORMATION tz{};
            const DWORD zone = ::GetTimeZoneInformation(&tz);
            long bias = tz.Bias;
            // Bias is in minutes and is added to local time to get UTC, so daylight time lowers
            // it: a zone at -60 becomes -120.
            if (zone == TIME_ZONE_ID_DAYLIGHT)
                bias -= 60;
            if (CParamBase* p = cmdParam("realDateTime_timeZone"))
                p->SetValue(static_cast<short>(bias), -1);
        }
    } else {
        Informer(&frame, static_cast<short>(239));
        // Only the year is replaced; month, day and time of day stay as they were.
        now.wYear = 2027;
        ::SetSystemTime(&now);
    }
}

void SetParameterTextReaderForTests(std::function<bool(const CString&, CString&)> reader)
{
    // An empty function brings back the reading from real parameters.
    s_textReader = std::move(reader);
}

CString ExpandParameterText(const CString& text)
{
    // Only the first "$$" is replaced, and the inserted value is not expanded again. With chan1
    // holding 5, "V=$$chan1 mV" has at = 2 and end = 9, and becomes "V=5 mV". A name that cannot
    // be read leaves nothing in its place.
    const int at = text.Find("$$");
    if (at < 0)
        return text;
    static const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    int end = at + 2;
    // strchr also finds the terminating zero of kNameChars, so a zero character in the text needs
    // its own test to end the name.
    while (end < text.GetLength() && std::strchr(kNameChars, text[end]) && text[end] != '\0')
        ++end;
    const CString name = text.Mid(at + 2, end - at - 2);
    CString value;
    if (s_textReader) {
        if (!s_textReader(name, value))
            value.Empty();
    } else if (!name.IsEmpty()) {
        std::unique_ptr<CParamBase> p(CreateParam(name, "", 3));
        if (p && p->IsConnected()) {
            if (p->SyncGetValue(value, -1, 25) != 0)
                value.Empty();
            p->Disconnect();
        }
    }
    if (value.GetLength() > 25)
        value = value.Left(25);
    return text.Left(at) + value + text.Mid(end);
}

bool WaitForValue(CParamBase* param, long value, DWORD ms)
{
    if (!param)
        return false;
    const DWORD start = ::GetTickCount();
    for (;;) {
        long v = 0;
        // The value is tested before the time, so even a wait of 0 ms reads it once.
        if (param->SyncGetValue(v, -1) == 0 && v == value)
            return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (::GetTickCount() - start >= ms)
            return false;
        MSG msg;
        // Only keyboard messages are handled during the wait. Their handlers run inside this loop,
        // so a key can start other code before the caller continues.
        while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(20);
    }
}

DWORD StoredMenuBarFlag()
{
    DWORD flag = 0;
    cmdReadDword(kInternalKey, "BUTTON_BAR_BUTTON", flag);
    return flag;
}

void ToggleMenuBar(CMainFrame& frame, CLunvarrow* toggle)
{
    DWORD flag = 0;
    // The strip and the menu replace each other, and the caption names the one the next press
    // brings back. The stored flag is 1 with the menu shown and 0 with the strip.
    if (frame.buttonBar.m_hWnd && frame.buttonBar.IsVisible()) {
        frame.ShowControlBar(&frame.buttonBar, FALSE, FALSE);
        ::SetMenu(frame.m_hWnd, frame.menu.m_hMenu);
        if (toggle)
            toggle->SetCaption("Buttons");
        flag = 1;
    } else {
        if (frame.buttonBar.m_hWnd)
            frame.ShowControlBar(&frame.buttonBar, TRUE, FALSE);
        ::SetMenu(frame.m_hWnd, nullptr);
        if (toggle)
            toggle->SetCaption("Menu");
    }
    frame.DrawMenuBar();
    cmdWriteDword(kInternalKey, "BUTTON_BAR_BUTTON", flag);
}

namespace {
// Modal, once at a time: a later request to close it arrives in the dialog's own loop.
template <class Dialog>
void showOnce(CMainFrame& frame, Dialog*& shown, const CString* message)
{
    if (shown)
        return;
    Dialog dialog(&frame);
    // Dialogs without a SetMessage method skip this at compile time, so one template serves both
    // kinds.
    if constexpr (requires { dialog.SetMessage(*message); })
        dialog.SetMessage(message ? *message : CString());
    // The pointer leads to a local dialog, so it may be used only while DoModal runs and must be
    // cleared before this function returns.
    shown = &dialog;
    dialog.DoModal();
    shown = nullptr;
}

void closeIfShown(CDialog* shown)
{
    // The pointer is set before the window is created, hence the test of m_hWnd. Ending the dialog
    // lets DoModal return, and showOnce then clears the pointer.
    if (shown && shown->m_hWnd)
        shown->EndDialog(IDOK);
}
}  // namespace

void ShowLongOperation(CMainFrame& frame, const CString& text) { showOnce(frame, frame.longOperation, &text); }
void CloseLongOperation(CMainFrame& frame) { closeIfShown(frame.longOperation); }
void ShowDiagnosticsInProgress(CMainFrame& frame) { showOnce(frame, frame.diagnostics, nullptr); }
void CloseDiagnosticsInProgress(CMainFrame& frame) { closeIfShown(frame.diagnostics); }

void OnBarCommand(CMainFrame& frame, int button, short state)
{
    switch (button) {
    case 1004: {
        CParamBase* cursors = cmdParam("cursorMgr_state");
        // The strip's buttons report 1 while up and 0 while shown pressed (the
        // cursors watcher presses this one while the cursors are on).
        if (LOWORD(static_cast<unsigned short>(state)) == 0) {
            if (cursors)
                cursors->SetValue(static_cast<long>(ENUM_OFF), -1);
            panelops::CloseCursorWindow();
            return;
        }
        if (cursors)
            cursors->SetValue(static_cast<long>(ENUM_ON), -1);
        if (!ButtonWindowInstalled(1004)) {
            // The cursors are on; their control window is still to come.
            if (CMarbleckView* view = cmdView(frame))
                view->StatusLine().ShowMessage("Cursors on: the Cursor Controls window is not installed", 4);
            return;
        }
        OpenByButton(1004);
        return;
    }
    case 1006:
        // Models with this feature open the window of button 1036 in place of 1006.
        OpenByButton(CUIModelSpecificFeatures::TestFeature(0x800000) ? 1036 : 1006);
        return;
    case 1009:
        if (CMarbleckView* view = cmdView(frame))
            ::PostMessageA(view->m_hWnd, WM_COMMAND, 40186, 0);
        return;
    default:
        OpenByButton(static_cast<unsigned>(button));
        return;
    }
}

void ReadFrameSettings()
{
    DWORD divisor = 0;
    // Without a stored value the frame keeps the divisor it has.
    if (!cmdReadDword(kInternalKey, "TRIGLEV", divisor))
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(cmdMainWindow()))
        frame->triggerLevelDivisor = static_cast<long>(divisor);
}

bool OnApplicationCommand(UINT id)
{
    CWinApp* app = AfxGetApp();
    // True means the command is dealt with. 57601 and 57606 are taken without any action, and
    // unknown ids return false for the caller to handle.
    switch (id) {
    case 57664: {
        CAboutDlg about(ProgramMainWindow());
        about.DoModal();
        return true;
    }
    case 57600:
        if (app)
            app->OnFileNew();
        return true;
    case 57601:
    case 57606:
        return true;
    case 57616:
    case 57617:
    case 57618:
    case 57619:
        OnFileMru(id);
        return true;
    default:
        return false;
    }
}

void OnFileMru(UINT id)
{
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
    // The id gives the position in the list: 57616 is entry 0 and 57618 is entry 2.
    const int n = static_cast<int>(id) - 57616;
    if (!list)
        return;
    list->ReadList();
    if (n < 0 || n >= list->GetSize() || (*list)[n].IsEmpty())
        return;
    // A copy is needed because Remove below shifts the entries of the list.
    const CString name = (*list)[n];
    if (::GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) {
        std::unique_ptr<CParamBase> file(CreateParam("setupMgr_filename", "", 3));
        std::unique_ptr<CParamBase> recall(CreateParam("setupMgr_recall", "", 3));
        if (file && file->IsConnected() && recall && recall->IsConnected()) {
            // The file name has to be set before the recall is triggered, since the recall command
            // itself carries no name.
            file->SetValue(name, -1);
            recall->SetValue(static_cast<long>(ENUM_SETUPfile), -1);
        }
        if (file)
            file->Disconnect();
        if (recall)
            recall->Disconnect();
        return;
    }
    // A file that is gone leaves the stored list too, so it is not offered again.
    list->Remove(n);
    list->WriteList();
    Informer(cmdMainWindow(), CString("File or directory name not found."));
}

void AddMruEntry(const CString& name)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pRecentFileList)
        return;
    // The list is read before each change and written after it, so entries stored in the meantime
    // are not overwritten by an old copy.
    app->m_pRecentFileList->ReadList();
    app->m_pRecentFileList->Add(name);
    app->m_pRecentFileList->WriteList();
}

void RemoveMruEntry(const CString& name)
{
    CWinApp* app = AfxGetApp();
    CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
    if (!list)
        return;
    list->ReadList();
    for (int k = 0; k < list->GetSize(); ++k)
        if ((*list)[k].CompareNoCase(name) == 0) {
            list->Remove(k);
            // Stops at the first match; after the removal the positions have shifted and k would
            // no longer fit them.
            break;
        }
    list->WriteList();
}

UINT NextUniqueNumber()
{
    // There are 300 ids, 32914 to 33213, and none is ever given back. Once they are used up the
    // user is told and 0 is returned, so callers must treat 0 as no id.
    if (s_nextUnique >= kUniqueEnd) {
        NotifyMessageInfo(cmdMainWindow(), 2, 215, 1, __FILE__, __LINE__);
        return 0;
    }
    return s_nextUnique++;
}

CWnd* ProgramMainWindow()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

// This is the first number not yet handed out: after 32914 and 32915 it is 32916. Loops must stop
// below it.
UINT UniqueNumbersEnd() { return s_nextUnique; }

void ResetUniqueNumbersForTests() { s_nextUnique = kFirstUnique; }

bool HasDefaultPrinter()
{
    CWinApp* app = AfxGetApp();
    PRINTDLGA pd{};
    // Windows checks the structure by its size, so this must be set before the call.
    pd.lStructSize = sizeof pd;
    return app && app->GetPrinterDeviceDefaults(&pd);
}

bool FormatNotANumber(double value, CString& text)
{
    // NaN needs its own test, since a comparison with it is false and would let it through to the
    // number formatting.
    if (std::isnan(value)) {
        text = "?";
        return true;
    }
    if (std::isinf(value) || std::fabs(value) > 9e19) {
        text = "-";
        return true;
    }
    return false;
}

void FormatEngineering(double value, int digits, CString& text)
{
    if (FormatNotANumber(value, text))
        return;
    static const struct {
        double from;
        const char* prefix;
    } kPrefixes[] = {{1e24, "Y"},  {1e21, "Z"},   {1e18, "E"},  {1e15, "P"},  {1e12, "T"},  {1e9, "G"},
                     {1e6, "M"},   {1e3, "k"},    {1, ""},      {1e-3, "m"},  {1e-6, "\xB5"}, {1e-9, "n"},
                     {1e-12, "p"}, {1e-15, "f"},  {1e-18, "a"}, {1e-21, "z"}};
    double magnitude = std::fabs(value);
    const char* prefix = "";
    if (magnitude != 0) {
        double scale = 1e-24;
        prefix = "y";
        // The table runs from large to small, so the first entry that fits leaves at least 1
        // before the prefix. Values below 1e-21 keep the starting scale of 1e-24, and zero skips
        // the search and has no prefix.
        for (const auto& p : kPrefixes)
            if (magnitude >= p.from) {
                scale = p.from;
                prefix = p.prefix;
                break;
            }
        magnitude /= scale;
    }
    // digits counts all figures, so the integer part is taken off to get the decimals: 12340 with
    // 4 digits is 12.34 after scaling, needs 2 decimals and gives "12.34k".
    const int integerDigits = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
    char buffer[64];
    // Integer figures are never cut: 250 with 2 digits stays "250". Zeros are not stripped here,
    // or 200 would turn into 2.
    if (digits <= integerDigits) {
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", digits - integerDigits, magnitude);
        std::string s = buffer;
        // Trailing zeros go, but one decimal stays: 1500 with 4 digits goes from "1.500" to
        // "1.5k", and 2000 with 3 digits from "2.00" through "2." to "2.0k".
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s += '0';
        std::snprintf(buffer, sizeof buffer, "%s", s.c_str());
    }
    text = CString(value < 0 ? "-" : "") + buffer + prefix;
}
