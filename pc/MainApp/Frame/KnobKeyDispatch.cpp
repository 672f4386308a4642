/*
 * Turns front panel knob and key numbers into parameter changes, opened windows and LED states.
 * CMainFrame::OnKnob and OnKey pass the frame's own DispatchState to DispatchKnob and DispatchKey,
 * which act on the program only through the DispatchHost interface. ProgramDispatch implements
 * that interface on the live parameter bindings, the main frame and the active view, and looks
 * these up anew on each call. The fine-mode flags and the trigger level divisor sit in
 * DispatchState, so they last from one message to the next.
 */
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FPMain.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "FrontPanelDispatch.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "OpenByCommand.h"
#include "entry_points.h"
#include "PanelOperations.h"
#include "UpdateTargets.h"
#include "kernel/system.h"
#include "ostrivel.h"
#include "registry/registry.h"
#include "user/geometry.h"
#include "user/message.h"
#include "user/window.h"

namespace {

constexpr int kRelative = ISDBINCREMENT_RELATIVE;
constexpr int kRelativeFine = ISDBINCREMENT_RELATIVEFINE;
constexpr UINT kSetScreenSaveActive = 0x0011;

// Every value other than a leads to a, also the kNoValue of a failed read. With a = normal and b =
// auto, normal becomes auto and anything else becomes normal.
void toggleSetting(DispatchHost& h, const char* name, long index, long a, long b)
{
    h.Set(name, index, h.Value(name, index) == a ? b : a);
}

// The timer takes the readout down again in CMainFrame::OnTimer. Starting it with the same id
// replaces the running one, so the readout stays up while the knob keeps turning.
void panelReadout(DispatchHost& h, long kind)
{
    h.MomentaryReadout(kind);
    h.StartReadoutTimer();
}

void multipurposeKnob(DispatchHost& h, const DispatchState& s, int index, int count)
{
    // Four detents make one step, but a shorter turn still counts: 9 gives 2, 3 gives 1 and -3
    // gives -1.
    const long steps = DividedSteps(count, 4);
    h.KnobStep(index, steps);
    // The last argument means coarse, the inverse of the stored fine flag.
    h.KnobIncrement(index, static_cast<double>(steps), s.fineMode[index] == 0);
}

// The flag flips first, and the LED and the knob mode are then both derived from it, so the three
// agree after each key press.
void fineMode(DispatchHost& h, DispatchState& s, int index, int led)
{
    s.fineMode[index] = s.fineMode[index] ? 0 : 1;
    h.Led(led, s.fineMode[index] != 0);
    h.SetKnobMode(index, s.fineMode[index] ? ENUM_EXTAPPfine : ENUM_EXTAPPcoarse);
}

}  // namespace

// Division truncates toward zero, so a turn shorter than the divisor would be lost; it is raised
// to one step in its own direction instead. With divisor 4, 7 gives 1, -9 gives -2 and 2 gives 1.
long DividedSteps(long count, long divisor)
{
    // A divisor of zero or less counts as 1, which rules out a division by zero.
    if (divisor < 1)
        divisor = 1;
    const long q = count / divisor;
    if (q != 0)
        return q;
    return count > 0 ? 1 : -1;
}

// The sources form a ring. A step back is taken as n - 1 steps forward, which keeps the index from
// going negative: with two channels, channel 1 at index 0 goes back to (0 + 3) % 4 = 3, the line
// source. A source that is not in the ring, such as channel 3 on a two-channel instrument, leads
// to channel 1.
long NextEdgeSource(long source, bool forwards, int channels)
{
    static const long four[] = {ENUM_WFMch1, ENUM_WFMch2,     ENUM_WFMch3,     ENUM_WFMch4,
                                ENUM_AUXtrigSrc, ENUM_LINEtrigSrc};
    static const long two[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_AUXtrigSrc, ENUM_LINEtrigSrc};
    const long* cycle = channels == 2 ? two : four;
    const int n = channels == 2 ? 4 : 6;
    for (int k = 0; k < n; ++k)
        if (cycle[k] == source)
            return cycle[(k + (forwards ? 1 : n - 1)) % n];
    return ENUM_WFMch1;
}

// Same ring walk as for the sources: AC at index 0 goes back to (0 + 4) % 5 = 4, HF reject. A
// coupling outside the ring comes back unchanged, whereas an unknown source falls back to channel
// 1.
long NextEdgeCoupling(long coupling, bool forwards)
{
    static const long cycle[] = {ENUM_TRIGac, ENUM_TRIGdc, ENUM_TRIGnoiseRej, ENUM_TRIGlfRej, ENUM_TRIGhfRej};
    for (int k = 0; k < 5; ++k)
        if (cycle[k] == coupling)
            return cycle[(k + (forwards ? 1 : 4)) % 5];
    return coupling;
}

// The sign of count is the direction of the turn. A knob number without a case changes no setting,
// though it still wakes the screen saver.
void DispatchKnob(DispatchHost& h, DispatchState& s, int knob, int count)
{
    h.WakeScreenSaver();
    switch (knob) {
    case 1: {
        long element = 0;
        // Either condition moves the knob to the second intensity element; otherwise it works on
        // element 0.
        if (h.Value("acqMgr_zvhState", -1) == ENUM_ON || h.Value("horzCmdr_acqMode", -1) == ENUM_DIGwfmDB)
            element = 1;
        h.Increment("dsyMgr_traceIntensity", element, count, kRelative);
        panelReadout(h, 1);
        break;
    }
    case 2:
        // With a divisor of 5, a turn of 12 detents moves the level 2 steps and a turn of 3 still
        // moves it by 1.
        h.Increment("trigMgr_UImainTriggerLevel", -1, DividedSteps(count, s.triggerLevelDivisor), kRelativeFine);
        break;
    case 3:
        // The sign is turned round: a count of 2 asks for an increment of -2 in time per division.
        h.Increment("horzCmdr_mainTimePerDiv", -1, -count, kRelative);
        break;
    case 4:
        h.Increment("horzCmdr_mainRecLength", -1, count, kRelative);
        panelReadout(h, 4);
        break;
    case 5:
        // With the delay off the knob moves the horizontal reference. Any other reading, a failed
        // one included, moves the delayed trigger position, with the sign reversed.
        if (h.Value("tposMgr_mainDelayMode", -1) == ENUM_OFF)
            h.Increment("tposMgr_mainHRef", -1, count, kRelative);
        else
            h.Increment("horzCmdr_mainDTrigPosition", -1, -count, kRelative);
        break;
    case 6:
        multipurposeKnob(h, s, 1, count);
        break;
    case 7:
        multipurposeKnob(h, s, 0, count);
        break;
    case 8:
    case 10:
    case 12:
    case 14:
        // Knob numbers run against the element order: 14, 12, 10 and 8 give elements 0, 1, 2 and
        // 3, for example (14 - 10) / 2 = 2.
        h.Increment("signalPathMgr_UIposition", (14 - knob) / 2, count, kRelative);
        break;
    case 9:
    case 11:
    case 13:
    case 15:
        // The direction is expressed by the choice of call, so the amount passed is not negative:
        // 3 becomes a decrement by 3 and -3 an increment by 3. Knobs 15, 13, 11 and 9 are elements
        // 0 to 3.
        if (count >= 0)
            h.Decrement("signalPathMgr_gainReq", (15 - knob) / 2, count, kRelative);
        else
            h.Increment("signalPathMgr_gainReq", (15 - knob) / 2, -count, kRelative);
        break;
    default:
        break;
    }
}

void DispatchKey(DispatchHost& h, DispatchState& s, int key)
{
    h.WakeScreenSaver();
    // Read once ahead of the switch; the source, coupling and slope keys (9 to 13) do nothing
    // while the main trigger is of another type.
    const bool edge = h.MainTriggerType() == ENUM_TRIGedge;
    switch (key) {
    case 1: {
        // The mode is read before anything changes, because SwapDelayKnobs is given the old mode
        // and the new setting is worked out from the same reading.
        const long mode = h.Value("tposMgr_mainDelayMode", -1);
        h.SwapDelayKnobs(mode);
        h.Set("tposMgr_mainDelayMode", -1, mode == ENUM_ON ? ENUM_OFF : ENUM_ON);
        break;
    }
    case 3:
        // When the button parameter cannot be bound, no start was sent, so the windows are left
        // alone too.
        if (!h.SetTransient("zoomMgr_UIstateButton", ENUM_START))
            break;
        if (h.Value("zoomMgr_state", -1) == ENUM_ON) {
            h.CloseMultiZoomWindow();
            h.SyncCursorKnobs();
        } else {
            h.OpenByCommand(40307);
            h.RestoreExternalApp();
        }
        break;
    case 4:
        if (h.SetTransient("zoomMgr_UIhorzButton", ENUM_START))
            h.OpenByCommand(40241);
        break;
    case 5:
        if (h.SetTransient("zoomMgr_UIvertButton", ENUM_START)) {
            h.OpenByCommand(40242);
            h.RestoreExternalApp();
        }
        break;
    case 6:
        h.Set("trigMgr_uiMainType", -1, ENUM_TRIGedge);
        break;
    case 7:
        h.Set("trigMgr_uiMainAdvanced", -1, ENUM_START);
        h.OpenByButton(1002);
        h.RestoreExternalApp();
        break;
    case 8:
        h.Led(56, true);
        h.Set("acqMgr_doSingleSequence", -1, ENUM_ON);
        break;
    case 9:
    case 10:
        // Key 10 steps forwards through the sources and key 9 backwards.
        if (edge)
            h.Set("trigMgr_mainEdgeSource", -1,
                  NextEdgeSource(h.Value("trigMgr_mainEdgeSource", -1), key == 10, h.ChannelCount()));
        break;
    case 11:
    case 12:
        // The direction is the other way round from the source keys: 11 steps forwards and 12
        // backwards.
        if (edge)
            h.Set("trigMgr_mainActualCoupling", -1,
                  NextEdgeCoupling(h.Value("trigMgr_mainActualCoupling", -1), key == 11));
        break;
    case 13:
        if (edge)
            toggleSetting(h, "trigMgr_mainSlope", -1, ENUM_TRIGslopeNegative, ENUM_TRIGslopePositive);
        break;
    case 14:
        toggleSetting(h, "trigMgr_UImode", -1, ENUM_TRIGnormal, ENUM_TRIGauto);
        break;
    case 17:
    case 18:
    case 19:
    case 20:
        toggleSetting(h, "wfmMgr_state", key - 17, ENUM_ON, ENUM_OFF);
        break;
    case 21:
    case 22:
    case 23:
    case 24: {
        const long element = key - 21;
        // The present state is read from one parameter and the wish written to another. Anything
        // but 1 Mohm, a failed read included, asks for 1 Mohm.
        const bool oneMeg = h.Value("signalPathMgr_termination", element) == ENUM_VERT1Mohm;
        h.Set("signalPathMgr_terminationReq", element, oneMeg ? ENUM_VERT50ohm : ENUM_VERT1Mohm);
        break;
    }
    case 26:
        h.Set("trigMgr_mainTriggerInit50", -1, ENUM_START);
        break;
    case 27:
        if (h.Value("cursorMgr_state", -1) == ENUM_ON) {
            h.Set("cursorMgr_state", -1, ENUM_OFF);
            h.CloseCursorWindow();
        } else {
            h.Set("cursorMgr_state", -1, ENUM_ON);
            h.OpenByButton(1004);
            h.RestoreExternalApp();
        }
        break;
    case 57:
        fineMode(h, s, 0, 63);
        break;
    case 58:
        fineMode(h, s, 1, 62);
        break;
    case 59:
        // The lamp is its own memory: the new state comes from reading it back, with no flag kept
        // beside it.
        h.Led(61, !h.LedLit(61));
        h.WriteDevice("Q");
        break;
    case 60:
        h.Autoset();
        break;
    case 61:
        h.DefaultSetup();
        break;
    case 62:
        // Only a registry value of exactly 1 exports; 0, any other number or an unreadable key
        // prints.
        if (h.ExportCheckRemap() == 1)
            h.FrontPanelExport();
        else
            h.FrontPanelDirectPrint();
        break;
    case 63:
        h.Set("acqMgr_zvhState", -1, h.Value("acqMgr_zvhState", -1) == ENUM_OFF ? ENUM_ON : ENUM_OFF);
        break;
    case 64:
        h.Set("acqMgr_FPrunStop", -1, ENUM_ON);
        break;
    case 128:
        h.PowerOff();
        break;
    default:
        break;
    }
}

namespace {

// Null means that there are no bindings yet or that the parameter is not available. The callers
// then skip the change or report kNoValue.
CParamBase* panelParam(const char* name)
{
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    if (!b)
        return nullptr;
    // The channel scales have an object of their own beside the list.
    if (std::strcmp(name, "signalPathMgr_gainReq") == 0)
        return b->gainRequest.IsConnected() ? &b->gainRequest : nullptr;
    return b->Get(name);
}

// Null while there is no application object or main window, and also when the main window is of
// another class, so each user has to test the result.
CMainFrame* panelFrame()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

CMarbleckView* panelView()
{
    CMainFrame* f = panelFrame();
    return f ? dynamic_cast<CMarbleckView*>(f->GetActiveView()) : nullptr;
}

class ProgramDispatch : public DispatchHost {
public:
    long Value(const char* name, long index) override
    {
        CParamBase* p = panelParam(name);
        long v = 0;
        // GetValue returns 0 for success; v counts only then.
        return p && p->GetValue(v, index) == 0 ? v : kNoValue;
    }
    void Set(const char* name, long index, long value) override
    {
        if (CParamBase* p = panelParam(name))
            p->SetValue(value, index);
    }
    void Increment(const char* name, long index, long amount, int type) override
    {
        if (CParamBase* p = panelParam(name))
            p->Increment(index, amount, static_cast<tagINCREMENT_TYPES>(type));
    }
    void Decrement(const char* name, long index, long amount, int type) override
    {
        if (CParamBase* p = panelParam(name))
            p->Decrement(index, amount, static_cast<tagINCREMENT_TYPES>(type));
    }
    bool SetTransient(const char* name, long value) override
    {
        // The parameter belongs to this call alone: it is bound, written, disconnected and then
        // deleted by the unique_ptr, outside the shared bindings that panelParam uses.
        std::unique_ptr<CParamBase> p(CreateParam(name, "", 3));
        if (!p || !p->IsConnected())
            return false;
        p->SetValue(value, -1);
        p->Disconnect();
        return true;
    }
    int ChannelCount() override
    {
        CMainFrame* f = panelFrame();
        // Four channels are assumed until there is a frame to ask.
        return f ? f->channelCount : 4;
    }
    long MainTriggerType() override { return g_watchers.mainTriggerType; }
    void WakeScreenSaver() override
    {
        // Without this test each knob turn or key press would post WM_CLOSE to whatever window is
        // in front, which can be the program's own.
        if (!::FindWindowA("WindowsScreenSaverClass", nullptr))
            return;
        ::PostMessageA(::GetForegroundWindow(), WM_CLOSE, 0, 0);
        ::SystemParametersInfoA(kSetScreenSaveActive, 1, nullptr, 0);
    }
    void Led(int n, bool on) override { ProgramWatcherHost().Led(n, on); }
    bool LedLit(int n) override { return ProgramWatcherHost().LedLit(n); }
    void WriteDevice(const char* bytes) override { ProgramWatcherHost().WriteDevice(bytes); }
    void MomentaryReadout(long kind) override { panelops::SetKnobActivity(kind); }
    void StartReadoutTimer() override
    {
        // The returned id is kept because OnTimer compares against it; a failed SetTimer leaves 0,
        // which OnTimer takes as no timer.
        if (CMainFrame* f = panelFrame())
            f->readoutTimer = f->SetTimer(kReadoutTimerId, 5000, nullptr);
    }
    void KnobStep(int index, long steps) override { panelops::ExtKnobStep(index, steps); }
    void KnobIncrement(int index, double steps, bool coarse) override
    {
        panelops::KnobIncrement(index, steps, coarse);
    }
    void SetKnobMode(int index, long mode) override { panelops::ExtSetKnobMode(index, mode); }
    void SwapDelayKnobs(long mode) override
    {
        panelops::SwapDelayKnobs(mode);
        if (CMarbleckView* v = panelView())
            v->SwapDelayKnobs(mode);
    }
    void CloseMultiZoomWindow() override { panelops::CloseMultiZoomWindow(); }
    void SyncCursorKnobs() override
    {
        if (CMarbleckView* v = panelView())
            v->SyncCursorKnobs();
    }
    void CloseCursorWindow() override { panelops::CloseCursorWindow(); }
    void OpenByCommand(unsigned command) override { ::OpenByCommand(command); }
    void OpenByButton(unsigned button) override { ::OpenByButton(button); }
    void RestoreExternalApp() override { panelops::ExtRestoreFromMinimized(); }
    void Autoset() override
    {
        if (CMainFrame* f = panelFrame())
            f->OnAutoset();
    }
    void DefaultSetup() override
    {
        if (CMainFrame* f = panelFrame())
            f->OnDefaultSetup();
    }
    long ExportCheckRemap() override
    {
        // The key is created when it is missing. Failure to open it gives 0, which makes the
        // hardcopy key print.
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\File", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return 0;
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExA(key, "ExportCheckRemap", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size)
                != ERROR_SUCCESS
            || type != REG_DWORD) {
            // The query may have left bytes of another type in value, so it is cleared before it
            // is stored as the default and returned.
            value = 0;
            RegSetValueExA(key, "ExportCheckRemap", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof value);
        }
        RegCloseKey(key);
        return static_cast<long>(value);
    }
    void FrontPanelExport() override
    {
        if (CMarbleckView* v = panelView())
            v->FrontPanelExport();
    }
    void FrontPanelDirectPrint() override
    {
        if (CMarbleckView* v = panelView()) {
            // The flag covers both the wait and the print, and is taken back afterwards so that it
            // does not carry over to a later print.
            v->directPrint = true;
            v->WaitHardcopyReady();
            v->FrontPanelPrint();
            v->directPrint = false;
        }
    }
    void PowerOff() override { ::ExitWindowsEx(EWX_POWEROFF, 0); }
};

ProgramDispatch s_dispatch;

}  // namespace

DispatchHost& ProgramDispatchHost() { return s_dispatch; }

void CMainFrame::OnKnob(int knob, int count)
{
    // Copied at each knob message, so a change of the frame's divisor takes effect with the next
    // turn.
    dispatch.triggerLevelDivisor = triggerLevelDivisor;
    DispatchKnob(ProgramDispatchHost(), dispatch, knob, count);
}

void CMainFrame::OnKey(int key) { DispatchKey(ProgramDispatchHost(), dispatch, key); }
