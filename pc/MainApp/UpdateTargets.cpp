/*
 * Mirrors the instrument's parameters onto the front panel's LEDs, the frame's menu marks and some
 * settings of the PC. A table ties parameter names to updaters: attaching puts a WatchTarget on
 * each bound parameter, and a change calls the row's updater, which reads the current value again
 * through a WatcherHost and writes the result back through it. The refresh functions run many of
 * the same updaters without waiting for a change. g_watchers carries what one updater must
 * remember for another or for its next run. Targets have to be detached while the parameters they
 * sit on still exist. CCalDiagWatcher works apart from the table, with two parameters of its own.
 */
#include "UpdateTargets.h"

#include <cstring>
#include <memory>
#include <vector>

#include "FPMain.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "entry_points.h"
#include "kernel/global_memory.h"
#include "mfc/frame.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "print/commdlg.h"
#include "print/print.h"
#include "ulvastra.h"
#include "user/geometry.h"
#include "user/message.h"
#include "user/window.h"

// State kept between updater runs: the trigger type that the edge groups test, the last lock
// state, the hardcopy count with its suppress flag, and the waveform last selected when a snapshot
// finished.
WatcherState g_watchers;

namespace {

constexpr unsigned long kWatchCouplingLeds = 8;
constexpr unsigned long kWatchCommMask = 32;
constexpr UINT kSetLowPowerTimeout = 0x0051;

}  // namespace

// ---- the updaters ----

namespace watch {

namespace {
// Only ENUM_ON counts as on; any other value reads as off.
bool isOn(long v) { return v == ENUM_ON; }
}  // namespace

void ChannelLeds(WatcherHost& h)
{
    // Indexed by channel, counting from 0: a change of channel 2's state (k = 1) sets LED 19. All
    // four are written on each run, because the updater isn't told which channel changed.
    static const int leds[4] = {23, 19, 15, 11};
    for (int k = 0; k < 4; ++k)
        h.Led(leds[k], isOn(h.Value("wfmMgr_state", k)));
}

void SingleSequenceLed(WatcherHost& h) { h.Led(56, isOn(h.Value("acqMgr_singleSeqIndicator", -1))); }
void RunStopLed(WatcherHost& h) { h.Led(55, isOn(h.Value("acqMgr_runStopIndicator", -1))); }

void TerminationLeds(WatcherHost& h)
{
    // Without the feature the eight LEDs are left as they are, not darkened.
    if (!h.Feature(kWatchCouplingLeds))
        return;
    static const int pairs[4][2] = {{21, 20}, {17, 16}, {13, 12}, {9, 8}};  // (1 Mohm, 50 ohm)
    for (int k = 0; k < 4; ++k) {
        // Each LED of the pair is set from its own comparison, so a value that is neither of the
        // two darkens both.
        const long v = h.Value("signalPathMgr_termination", k);
        h.Led(pairs[k][1], v == ENUM_VERT50ohm);
        h.Led(pairs[k][0], v == ENUM_VERT1Mohm);
    }
}

void TriggerModeLeds(WatcherHost& h)
{
    // Both LEDs go dark first so that exactly one is lit at the end: 31 for normal, 30 for any
    // other mode.
    h.Led(30, false);
    h.Led(31, false);
    h.Led(h.Value("trigMgr_UImode", -1) == ENUM_TRIGnormal ? 31 : 30, true);
}

void TriggerType(WatcherHost& h)
{
    const long v = h.Value("trigMgr_uiMainType", -1);
    const bool edge = v == ENUM_TRIGedge;
    h.Led(49, edge);
    h.Led(48, !edge);
    // Must be stored before the edge updaters below run, since edgeGroup decides by this copy and
    // not by a fresh read. Left until later, they would light or darken by the previous trigger
    // type.
    g_watchers.mainTriggerType = v;
    static const struct { long value; unsigned id; } marks[] = {
        {ENUM_TRIGedge, 40160}, {ENUM_TRIGglitch, 40161}, {ENUM_TRIGwidth, 40162}, {ENUM_TRIGrunt, 40163},
        {ENUM_TRIGtimeout, 40165}, {ENUM_TRIGtransition, 40166}, {ENUM_TRIGsetupHold, 40167},
        {ENUM_TRIGpattern, 40168}, {ENUM_TRIGstate, 40169}, {ENUM_TRIGvideoType, 40170}, {ENUM_TRIGcomm, 40171},
        {ENUM_TRIGserial, 40172},
    };
    // Stays 0 for a type that isn't in the table, and Radio then clears the whole range. The ids
    // skip 40164, so that item never gets the mark.
    unsigned id = 0;
    for (const auto& m : marks)
        if (m.value == v)
            id = m.id;
    h.Radio(40160, 40172, id);
    // The three groups depend on the type as well as on their own parameters. Leaving edge darkens
    // them, and coming back to edge lights them again from the current values.
    EdgeSlopeLeds(h);
    EdgeCouplingLeds(h);
    EdgeSourceLeds(h);
}

namespace {
// Pairs a parameter value with the LED that shows it.
struct LedOf {
    long value;
    int led;
};
// Darkens from..to, then lights the LED of the value while the trigger type is edge.
template <size_t N>
void edgeGroup(WatcherHost& h, const char* name, int from, int to, const LedOf (&table)[N])
{
    // Clearing the whole range first removes the LED of the previous value, which isn't remembered
    // anywhere.
    for (int n = from; n <= to; ++n)
        h.Led(n, false);
    // Uses the type saved by TriggerType. A source, coupling or slope change that arrives under
    // another trigger type therefore only leaves the group dark.
    if (g_watchers.mainTriggerType != ENUM_TRIGedge)
        return;
    // A value missing from the table lights nothing.
    const long v = h.Value(name, -1);
    for (const auto& e : table)
        if (e.value == v)
            h.Led(e.led, true);
}
}  // namespace

void EdgeSourceLeds(WatcherHost& h)
{
    static const LedOf t[] = {{ENUM_WFMch1, 47}, {ENUM_WFMch2, 46}, {ENUM_WFMch3, 45},
                              {ENUM_WFMch4, 44}, {ENUM_AUXtrigSrc, 43}, {ENUM_LINEtrigSrc, 42}};
    edgeGroup(h, "trigMgr_mainEdgeSource", 42, 47, t);
}

void EdgeCouplingLeds(WatcherHost& h)
{
    static const LedOf t[] = {{ENUM_TRIGac, 40}, {ENUM_TRIGdc, 41}, {ENUM_TRIGhfRej, 39}, {ENUM_TRIGlfRej, 38},
                              {ENUM_TRIGnoiseRej, 37}};
    edgeGroup(h, "trigMgr_mainActualCoupling", 37, 41, t);
}

void EdgeSlopeLeds(WatcherHost& h)
{
    static const LedOf t[] = {{ENUM_TRIGslopeNegative, 35}, {ENUM_TRIGslopePositive, 36}};
    edgeGroup(h, "trigMgr_mainSlope", 35, 36, t);
}

void CursorState(WatcherHost& h)
{
    const bool on = isOn(h.Value("cursorMgr_state", -1));
    h.Check(33257, on);
    h.Led(29, on);
    // The bar button's state runs opposite to the flag: 0 while the cursors are on, 1 while they
    // are off.
    h.PostBarButtonState(1004, on ? 0 : 1);
    h.SyncCursorKnobs();
}

void CursorFunction(WatcherHost& h)
{
    const long f = h.Value("cursorMgr_function", -1);
    // An unlisted function leaves id at 0 and clears the group. Item 33260 lies inside the range
    // but no function selects it.
    unsigned id = 0;
    if (f == ENUM_CURSORhbar) id = 33258;
    else if (f == ENUM_CURSORvbar) id = 33259;
    else if (f == ENUM_CURSORscreen) id = 33261;
    else if (f == ENUM_CURSORsplit) id = 33262;
    h.Radio(33258, 33262, id);
    // The track mode has two items and no empty state: whatever isn't independent marks 33264.
    const bool independent = h.Value("cursorMgr_trackMode", -1) == ENUM_CURSORindependent;
    h.Radio(33263, 33264, independent ? 33263 : 33264);
    h.SyncCursorKnobs();
}

void DelayMode(WatcherHost& h)
{
    // Compares with ENUM_OFF instead of using isOn, because the parameter holds a mode: every
    // value other than off lights the LED and checks the item.
    const bool on = h.Value("tposMgr_mainDelayMode", -1) != ENUM_OFF;
    h.Led(53, on);
    h.Check(32804, on);
}

void ZoomLed(WatcherHost& h) { h.Led(54, isOn(h.Value("zoomMgr_state", -1))); }

namespace {
// Pairs a parameter value with the menu item that stands for it.
struct MarkOf {
    long value;
    unsigned id;
};
// Marks the item whose value equals v within first..last. With no match id stays 0, which Radio
// takes as "clear the group", so an old mark can't survive an unknown value.
template <size_t N>
void radioGroup(WatcherHost& h, long v, unsigned first, unsigned last, const MarkOf (&table)[N])
{
    unsigned id = 0;
    for (const auto& m : table)
        if (m.value == v)
            id = m.id;
    h.Radio(first, last, id);
}
}  // namespace

void DisplayStyle(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_DSYdotStyle, 33229}, {ENUM_DSYvectorStyle, 33230},
                               {ENUM_DSYintensifiedRealStyle, 33231}};
    radioGroup(h, h.Value("dsyMgr_UIstyle", -1), 33229, 33231, t);
}

void DisplayFormat(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_DSYytFormat, 33234}, {ENUM_DSYxyFormat, 33235}, {ENUM_DSYxyzFormat, 33236}};
    radioGroup(h, h.Value("dsyMgr_format", -1), 33234, 33236, t);
}

void Palette(WatcherHost& h)
{
    // The order must match the order of the menu items, as the id is computed from the position.
    static const long order[6] = {ENUM_DSYpalNormal, ENUM_DSYpalGray, ENUM_DSYpalGreen,
                                  ENUM_DSYpalTemperature, ENUM_DSYpalSpectral, ENUM_DSYpalUser};
    // Palettes come in two elements with a menu group each, starting at 33241 and 40225. Green is
    // at position 2, so for element 1 it marks 40225 + 2 = 40227.
    for (int element = 0; element < 2; ++element) {
        const unsigned first = element == 0 ? 33241 : 40225;
        const long v = h.Value("dsyMgr_palette", element);
        unsigned id = 0;
        for (unsigned k = 0; k < 6; ++k)
            if (order[k] == v)
                id = first + k;
        h.Radio(first, first + 5, id);
    }
}

void Graticule(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_GRATfull, 40141},  {ENUM_GRATgrid, 40142}, {ENUM_GRATcrossHair, 40143},
                               {ENUM_GRATframe, 40144}, {ENUM_GRATntsc, 40145}, {ENUM_GRATpal, 40146}};
    radioGroup(h, h.Value("dsyMgr_gratType", -1), 40141, 40146, t);
}

void Interpolation(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_DSYsincFilter, 33253}, {ENUM_DSYlinearFilter, 33254}};
    radioGroup(h, h.Value("dsyMgr_interpolationFilter", -1), 33253, 33254, t);
}

void TriggerT(WatcherHost& h) { h.Check(33226, isOn(h.Value("dsyMgr_trigTState", -1))); }

void LcdSaver(WatcherHost& h)
{
    const bool on = isOn(h.Value("utilityMgr_screenSaver", -1));
    h.Check(33227, on);
    // The PC's own screen saver setting follows the instrument's, and the change is announced to
    // other windows.
    h.LowPowerActive(on, true);
}

void LcdSaverDelay(WatcherHost& h, bool broadcast)
{
    const long v = h.Value("utilityMgr_screenSaverDelay", -1);
    // After a failed read the PC's timeout stays as it was; otherwise kNoValue itself would be set
    // as a number of seconds.
    if (v != kNoValue)
        h.LowPowerTimeout(v, broadcast);
}

void DateTimeDisplay(WatcherHost& h)
{
    h.Check(33228, isOn(h.Value("dsyMgr_dateTimeState", -1)));
    // The check mark alone wouldn't change the picture, so the view is invalidated to be drawn
    // again.
    h.RepaintView();
}

void FastAcquisition(WatcherHost& h)
{
    const bool on = h.Value("acqMgr_zvhState", -1) != ENUM_OFF;
    h.Check(33401, on);
    h.Led(57, on);
}

void FastAcquisitionMode(WatcherHost& h) { h.Check(33403, h.Value("acqMgr_zvhMode", -1) != ENUM_OFF); }
void RollMode(WatcherHost& h) { h.Check(32805, h.Value("acqMgr_rollMode", -1) != ENUM_OFF); }

void Repetition(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_ACQrt, 40255}, {ENUM_ACQit, 40256}, {ENUM_ACQet, 40257}};
    radioGroup(h, h.Value("acqMgr_UIrepet", -1), 40255, 40257, t);
}

void Persistence(WatcherHost& h)
{
    static const MarkOf t[] = {{ENUM_OFF, 33237}, {ENUM_DSYinfinite, 33238}, {ENUM_DSYvariable, 33239}};
    radioGroup(h, h.Value("dsyMgr_persistence", -1), 33237, 33239, t);
}

// changeIsOwn tells a real change of the acquisition mode from a plain refresh. Only a change to
// ENUM_DIGwfmDB posts request 4; a refresh passes false and so just sets the menu mark again.
void AcquisitionMode(WatcherHost& h, bool changeIsOwn)
{
    const long v = h.Value("horzCmdr_acqMode", -1);
    if (changeIsOwn && v == ENUM_DIGwfmDB)
        h.PostRequest(4, nullptr);
    static const MarkOf t[] = {{ENUM_DIGsample, 40232}, {ENUM_DIGpkDetect, 40233}, {ENUM_DIGhiRes, 40234},
                               {ENUM_DIGaverage, 40235}, {ENUM_DIGenvelope, 40236}, {ENUM_DIGwfmDB, 40237}};
    radioGroup(h, v, 40232, 40237, t);
}

void TriggerStatusLeds(WatcherHost& h)
{
    // The three LEDs show one status as a pattern, so all are cleared before the new pattern is
    // lit. Going from "all" to "ready" must leave only 33 on, and an unlisted status leaves all
    // three dark.
    for (int n = 32; n <= 34; ++n)
        h.Led(n, false);
    const long v = h.Value("trigMgr_uiStatus", -1);
    if (v == ENUM_TRIGall) {
        h.Led(32, true);
        h.Led(33, true);
        h.Led(34, true);
    } else if (v == ENUM_TRIGarmed) {
        h.Led(34, true);
    } else if (v == ENUM_TRIGtriggered) {
        h.Led(32, true);
    } else if (v == ENUM_TRIGpartial) {
        h.Led(32, true);
        h.Led(33, true);
    } else if (v == ENUM_TRIGready) {
        h.Led(33, true);
    }
}

void MeasurementAnnotation(WatcherHost& h)
{
    // Values outside off and the eight measurements clear the group. The item ids run on from
    // 40245, so measurement 3 marks 40248.
    static const MarkOf t[] = {{ENUM_OFF, 40245},   {ENUM_MEAS1, 40246}, {ENUM_MEAS2, 40247},
                               {ENUM_MEAS3, 40248}, {ENUM_MEAS4, 40249}, {ENUM_MEAS5, 40250},
                               {ENUM_MEAS6, 40251}, {ENUM_MEAS7, 40252}, {ENUM_MEAS8, 40253}};
    radioGroup(h, h.Value("measMgr_UImeasIdxToAnnotate", -1), 40245, 40253, t);
    const bool standard = h.Value("measMgr_indicatorDetail", -1) == ENUM_MEASindicStandard;
    h.Radio(40243, 40244, standard ? 40243 : 40244);
}

void Statistics(WatcherHost& h)
{
    const long v = h.Value("measMgr_statisticMode", -1);
    // Falls back to 32884 for any mode other than all or value-and-mean, so one of the items is
    // marked on every run.
    h.Radio(32884, 32886, v == ENUM_MEASall ? 32886 : v == ENUM_MEASvalueMean ? 32885 : 32884);
}

void Gating(WatcherHost& h)
{
    // Read at index 0, unlike the single values elsewhere that use -1.
    const long v = h.Value("measMgr_gating", 0);
    // 40263 is the fallback mark: any gating that isn't the cursor or one of the four zooms ends
    // there.
    unsigned id = 40263;
    if (v == ENUM_MEASgatingCursor) id = 40258;
    else if (v == ENUM_ZOOM1) id = 40259;
    else if (v == ENUM_ZOOM2) id = 40260;
    else if (v == ENUM_ZOOM3) id = 40261;
    else if (v == ENUM_ZOOM4) id = 40262;
    h.Radio(40258, 40263, id);
    h.RedrawMenuBar();
}

// Splits a count of seconds since 1970 into UTC fields and reports through yearReplaced whether
// the year had to be changed. A count of 0 gives 1 January 1970, day of week 4 (Thursday), with
// yearReplaced false.
SYSTEMTIME ClockFromInstrument(std::int64_t seconds, bool& yearReplaced)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    SYSTEMTIME st{};
    // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    st.wYear = static_cast<WORD>(parts.tm_year + 1900);
    st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    st.wDay = static_cast<WORD>(parts.tm_mday);
    st.wHour = static_cast<WORD>(parts.tm_hour);
    st.wMinute = static_cast<WORD>(parts.tm_min);
    st.wSecond = static_cast<WORD>(parts.tm_sec);
    // The PC's clock cannot go past 2037.
    yearReplaced = st.wYear > 2037;
    // Only the year is exchanged. The count 4102444800 is 1 January 2100, 00:00:00, and comes back
    // as 1 January 2027, 00:00:00, with yearReplaced true.
    if (yearReplaced)
        st.wYear = 2027;
    return st;
}

void PcClock(WatcherHost& h)
{
    // Uses SyncValue, which goes through SyncGetValue, where the other updaters read with
    // GetValue.
    const long v = h.SyncValue("realDateTime_currentGMTtime", -1);
    // The PC's clock is left alone when no time could be read.
    if (v == kNoValue)
        return;
    // The cast to 32 unsigned bits comes before the widening, so a count above 2147483647 that
    // arrives as a negative long keeps its meaning: -192522496 becomes 4102444800. Widened
    // directly it would stay negative and give a date before 1970.
    bool replaced = false;
    // The instrument's count is unsigned seconds since 1970.
    const SYSTEMTIME st = ClockFromInstrument(static_cast<std::int64_t>(static_cast<std::uint32_t>(v)), replaced);
    if (replaced)
        h.ShowNotification(239);
    h.SetPcClock(st);
}

void FrontPanelLock(WatcherHost& h)
{
    const bool locked = h.Value("utilityMgr_frontPanelAccess", -1) == ENUM_LOCK;
    // Only a change of the lock touches the window: a repeated "unlocked" report must
    // not enable a frame that an autoset keeps disabled.
    if (locked != g_watchers.inputLocked) {
        // Saved before the window is touched, so that the next report is compared with this state.
        g_watchers.inputLocked = locked;
        h.LockUserInput(locked);
    }
    // LED 61 is handled apart from the saved lock state: its own lit state decides. "Q" goes to
    // the device only when the LED has to change, so repeated reports write nothing.
    if (locked && !h.LedLit(61)) {
        h.Led(61, true);
        h.WriteDevice("Q");
    } else if (!locked && h.LedLit(61)) {
        h.Led(61, false);
        h.WriteDevice("Q");
    }
}

void Snapshot(WatcherHost& h)
{
    // Other snapshot states are ignored, and the remembered waveform stays as it was.
    if (h.Value("measMgr_snapshot", -1) != ENUM_DONE)
        return;
    // Reads through a parameter object made for this one read, so the name doesn't have to be
    // among the bound ones.
    const long v = h.TransientValue("wfmMgr_lastSelectedWFM", -1);
    if (v != kNoValue)
        g_watchers.lastSelectedWaveform = v;
}

// Follows the hardcopy toggle through its states and posts at most one print request per run of
// ready reports. With the view free and no suppression, ready followed by maskReady counts 1 and
// 2, and only the first posts request 3. Done, an export start or any other state sets the count
// back to 0; only done also lifts the suppression.
void Hardcopy(WatcherHost& h)
{
    const long v = h.Value("hardcopyMgr_toggle", -1);
    if (v == ENUM_DONE) {
        g_watchers.hardcopyRequests = 0;
        g_watchers.suppressHardcopy = false;
    } else if (v == ENUM_HARDCOPYready || v == ENUM_HARDCOPYmaskReady) {
        // Counts even when the view is busy or the hardcopy is suppressed, so such a report still
        // uses up the first place.
        ++g_watchers.hardcopyRequests;
        if (!h.ViewBusy() && !g_watchers.suppressHardcopy && g_watchers.hardcopyRequests == 1)
            h.PostRequest(3, nullptr);
    } else if (v == ENUM_HARDCOPYexportStart) {
        g_watchers.hardcopyRequests = 0;
        // The view is marked busy before the request is posted, so a ready report that comes in
        // before the request is handled finds it busy and doesn't start a print.
        h.SetViewBusy();
        h.PostRequest(16, nullptr);
    } else {
        // ENUM_START, ENUM_HARDCOPYmaskStart and anything else start the count again.
        g_watchers.hardcopyRequests = 0;
    }
}

void PrinterLayout(WatcherHost& h) { h.PrinterPortrait(h.Value("hardcopyMgr_layout", -1) == ENUM_HARDCOPYportrait); }

void MaskDisplay(WatcherHost& h)
{
    // The menu item is touched only on models with this feature.
    if (h.Feature(kWatchCommMask))
        h.Check(33500, isOn(h.Value("mask_displayMask", -1)));
}

// Marks one of four items in each of two groups: full-screen image, other image, waveform, and a
// last item for any other kind. With first = 33438, "Image" not full gives 33439, "Waveform" gives
// 33440 whatever the flag says, and an unknown kind gives 33441.
void OutputGroupMarks(WatcherHost& h, const CString& fileKind, bool fileFull, const CString& exportKind,
                      bool exportFull)
{
    auto mark = [&](unsigned first, const CString& kind, bool full) {
        unsigned id = first + 3;
        if (kind == "Image") id = full ? first : first + 1;
        else if (kind == "Waveform") id = first + 2;
        h.Radio(first, first + 3, id);
    };
    mark(33438, fileKind, fileFull);
    mark(33444, exportKind, exportFull);
}

}  // namespace watch

// ---- the program's host ----

namespace {

// Set by the attach functions and not owned. The bindings must stay alive as long as an updater
// can read through them.
CFrontPanelBindings* s_bindings = nullptr;

CWnd* mainFrame()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

// Declared ahead because ProgramHost calls it before its definition.
CMenu* frameMenu();

// Connects the updaters to the running program. Reads without bindings return kNoValue, and LED,
// menu and view calls do nothing, or report false, while their object is absent. Updaters can
// therefore run before the frame and the view are up.
class ProgramHost : public WatcherHost {
public:
    long Value(const char* name, long index) override
    {
        CParamBase* p = s_bindings ? s_bindings->Get(name) : nullptr;
        long v = 0;
        // A name that isn't bound and a read that fails give the same answer, kNoValue.
        if (!p || p->GetValue(v, index) != 0)
            return kNoValue;
        return v;
    }
    long SyncValue(const char* name, long index) override
    {
        CParamBase* p = s_bindings ? s_bindings->Get(name) : nullptr;
        long v = 0;
        if (!p || p->SyncGetValue(v, index) != 0)
            return kNoValue;
        return v;
    }
    long TransientValue(const char* name, long index) override
    {
        // The object belongs to this call. It is disconnected and then deleted on every path past
        // the null check, whether or not the read succeeded.
        CParamBase* p = CreateParam(name, "", 3);
        if (!p)
            return kNoValue;
        long v = 0;
        const bool ok = p->IsConnected() && p->GetValue(v, index) == 0;
        p->Disconnect();
        delete p;
        return ok ? v : kNoValue;
    }
    bool Feature(unsigned long code) override { return CUIModelSpecificFeatures::TestFeature(code) != FALSE; }
    bool SmallSeries() override
    {
        CUIFeatures f;
        return f.IsQrs5model() != FALSE;
    }
    void Led(int n, bool on) override
    {
        if (!g_frontPanel)
            return;
        if (on)
            g_frontPanel->leds.Set(n);
        else
            g_frontPanel->leds.Clear(n);
    }
    bool LedLit(int n) override { return g_frontPanel && g_frontPanel->leds.Test(n); }
    void WriteDevice(const char* bytes) override
    {
        // The length comes from strlen, so the bytes have to end in a zero and can't contain one.
        if (g_frontPanel && g_frontPanel->CommandHandle())
            g_frontPanel->Write(bytes, static_cast<DWORD>(std::strlen(bytes)));
    }
    void Check(unsigned id, bool on) override
    {
        if (CMenu* m = frameMenu())
            m->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    }
    void Radio(unsigned first, unsigned last, unsigned id) override
    {
        CMenu* m = frameMenu();
        if (!m)
            return;
        // Id 0 means "none". CheckMenuRadioItem is for marking one item of a range, so clearing a
        // group is done item by item.
        if (id == 0) {
            for (unsigned k = first; k <= last; ++k)
                m->CheckMenuItem(k, MF_BYCOMMAND | MF_UNCHECKED);
            return;
        }
        m->CheckMenuRadioItem(first, last, id, MF_BYCOMMAND);
    }
    void RedrawMenuBar() override
    {
        if (CWnd* f = mainFrame())
            ::DrawMenuBar(f->m_hWnd);
    }
    // The code travels in wParam and a heap copy of the text in lParam. A copy is needed because
    // the message is handled after this call has returned, when the caller's string may have
    // changed or gone.
    void PostRequest(unsigned code, const CString* text) override
    {
        CWnd* f = mainFrame();
        const UINT msg = ::RegisterWindowMessageA("MvlScopeDifferentThread");
        std::unique_ptr<CString> owned(text ? new CString(*text) : nullptr);
        // Ownership passes to the receiver only once the message is in the queue; it then has to
        // delete the string. If there is no frame or posting fails, the unique_ptr frees the copy
        // here.
        if (f && ::PostMessageA(f->m_hWnd, msg, code, reinterpret_cast<LPARAM>(owned.get())))
            owned.release();
    }
    void PostBarButtonState(int button, int state) override
    {
        if (CWnd* f = mainFrame())
            ::PostMessageA(f->m_hWnd, ::RegisterWindowMessageA("MvlScopePSetBarButtonState"),
                           static_cast<WPARAM>(button), state);
    }
    // Posted, not sent: the command runs later from the message loop and not inside the
    // parameter's notification.
    void PostViewCommand(unsigned id) override
    {
        if (CMarbleckView* v = view())
            ::PostMessageA(v->m_hWnd, WM_COMMAND, id, 0);
    }
    void SyncCursorKnobs() override
    {
        if (CMarbleckView* v = view())
            v->SyncCursorKnobs();
    }
    void RepaintView() override
    {
        if (CMarbleckView* v = view())
            v->Invalidate();
    }
    void UpdateRemoteDisplay() override
    {
        if (CMarbleckView* v = view())
            v->UpdateRemoteDisplayState();
    }
    bool ViewBusy() override
    {
        CMarbleckView* v = view();
        return v && v->busy;
    }
    void SetViewBusy() override
    {
        if (CMarbleckView* v = view())
            v->busy = true;
    }
    void LowPowerActive(bool on, bool broadcast) override
    {
        ::SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, on ? 1 : 0, nullptr, broadcast ? SPIF_SENDCHANGE : 0);
    }
    void LowPowerTimeout(long seconds, bool broadcast) override
    {
        ::SystemParametersInfoA(kSetLowPowerTimeout, static_cast<UINT>(seconds), nullptr,
                                broadcast ? SPIF_SENDCHANGE : 0);
    }
    void LockUserInput(bool locked) override
    {
        // GetLastActivePopup returns the frame itself when it has no popup, so the call reaches an
        // open dialog first and otherwise the frame.
        if (CWnd* f = mainFrame())
            ::EnableWindow(::GetLastActivePopup(f->m_hWnd), locked ? FALSE : TRUE);
    }
    // SetSystemTime expects UTC, which is what ClockFromInstrument delivers.
    void SetPcClock(const SYSTEMTIME& utc) override { ::SetSystemTime(&utc); }
    void ShowNotification(short number) override { Informer(mainFrame(), number); }
    void PrinterPortrait(bool portrait) override;
    void CheckPowerUpDiagnostics() override
    {
        if (s_powerUpCheck)
            s_powerUpCheck();
    }

    // Hook set through SetPowerUpDiagnosticsCheck; while it is null, a power-up change does
    // nothing.
    static void (*s_powerUpCheck)();

private:
    // Looked up on each call, since the frame's active view can change or be absent. An active
    // view of another class gives null.
    static CMarbleckView* view()
    {
        auto* frame = dynamic_cast<CFrameWnd*>(mainFrame());
        return frame ? dynamic_cast<CMarbleckView*>(frame->GetActiveView()) : nullptr;
    }
};

void (*ProgramHost::s_powerUpCheck)() = nullptr;

ProgramHost s_programHost;
// The host in use. WatchTarget reads this pointer at each change, so replacing the host also takes
// effect for targets that are already attached.
WatcherHost* s_host = &s_programHost;

}  // namespace

// Changes the orientation in the application's own printer settings, which later print jobs can
// pick up.
void ProgramHost::PrinterPortrait(bool portrait)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    // Asking for the defaults also makes the application load its printer settings, so m_hDevMode
    // is tested only after the call. Without a printer nothing is changed.
    if (!app->GetPrinterDeviceDefaults(&pd) || !app->m_hDevMode)
        return;
    if (auto* mode = static_cast<DEVMODEA*>(::GlobalLock(app->m_hDevMode))) {
        // A DEVMODE field counts only when its bit is set in dmFields; without it the orientation
        // below could be ignored.
        mode->dmFields |= DM_ORIENTATION;
        mode->dmOrientation = portrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        ::GlobalUnlock(app->m_hDevMode);
    }
}

namespace {

CMenu* frameMenu() { return MainFrameMenu(); }

// One update target per watched group: the change runs the group's updater.
class WatchTarget : public CParamUpdateTarget {
public:
    using Updater = void (*)(WatcherHost&, long paramId);
    // The updater is a plain function pointer, so a target holds no state beyond it and one target
    // can serve several parameters.
    explicit WatchTarget(Updater updater) : m_updater(updater) {}
    void ParamChanged(long, long paramId, long, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        // The updater gets only the id and reads the value itself. The id lets it tell apart
        // parameters that share a row.
        m_updater(*s_host, paramId);
    }

private:
    Updater m_updater;
};

// Names that share one updater. Unused slots are null and end the list early; the measurement row
// fills all 11 and has no null at its end, so a reader must also stop at the array's size.
struct Row {
    const char* names[11];
    WatchTarget::Updater updater;
};

// Fits an updater that takes only the host to the Updater signature by dropping the id. The
// function is a template argument, so each use is a separate function whose address can stand in
// the table.
template <void (*F)(WatcherHost&)>
void plain(WatcherHost& h, long) { F(h); }

void acqModeChanged(WatcherHost& h, long paramId)
{
    // Compares ids to find out whether the change came from the acquisition mode itself, the case
    // in which AcquisitionMode may post its request.
    CParamBase* own = s_bindings ? s_bindings->Get("horzCmdr_acqMode") : nullptr;
    watch::AcquisitionMode(h, own && own->GetID() == paramId);
}
// A change from the instrument sets the timeout without announcing it; RefreshIndicators passes
// true instead.
void lcdDelayChanged(WatcherHost& h, long) { watch::LcdSaverDelay(h, false); }
void powerUpChanged(WatcherHost& h, long) { h.CheckPowerUpDiagnostics(); }
void nothing(WatcherHost&, long) {}
void remoteChanged(WatcherHost& h, long) { h.UpdateRemoteDisplay(); }

// The watched parameters, in attach order; rows 30 and 33 are special (see attach).
const Row kRows[] = {
    {{"wfmMgr_state"}, plain<watch::ChannelLeds>},
    {{"acqMgr_singleSeqIndicator"}, plain<watch::SingleSequenceLed>},
    {{"acqMgr_runStopIndicator"}, plain<watch::RunStopLed>},
    {{"signalPathMgr_termination"}, plain<watch::TerminationLeds>},
    {{"trigMgr_UImode"}, plain<watch::TriggerModeLeds>},
    {{"trigMgr_uiMainType"}, plain<watch::TriggerType>},
    {{"trigMgr_mainEdgeSource"}, plain<watch::EdgeSourceLeds>},
    {{"trigMgr_mainActualCoupling"}, plain<watch::EdgeCouplingLeds>},
    {{"trigMgr_mainSlope"}, plain<watch::EdgeSlopeLeds>},
    {{"cursorMgr_state"}, plain<watch::CursorState>},
    {{"cursorMgr_function", "cursorMgr_UISrcSelectorActive", "cursorMgr_trackMode"}, plain<watch::CursorFunction>},
    {{"tposMgr_mainDelayMode"}, plain<watch::DelayMode>},
    {{"zoomMgr_state"}, plain<watch::ZoomLed>},
    {{"dsyMgr_UIstyle"}, plain<watch::DisplayStyle>},
    {{"dsyMgr_format"}, plain<watch::DisplayFormat>},
    {{"dsyMgr_palette"}, plain<watch::Palette>},
    {{"dsyMgr_gratType"}, plain<watch::Graticule>},
    {{"dsyMgr_interpolationFilter"}, plain<watch::Interpolation>},
    {{"dsyMgr_trigTState"}, plain<watch::TriggerT>},
    {{"utilityMgr_screenSaver"}, plain<watch::LcdSaver>},
    {{"utilityMgr_screenSaverDelay"}, lcdDelayChanged},
    {{"dsyMgr_dateTimeState"}, plain<watch::DateTimeDisplay>},
    {{"acqMgr_zvhState"}, plain<watch::FastAcquisition>},
    {{"acqMgr_zvhMode"}, plain<watch::FastAcquisitionMode>},
    {{"acqMgr_rollMode"}, plain<watch::RollMode>},
    {{"acqMgr_UIrepet"}, plain<watch::Repetition>},
    {{"dsyMgr_persistence"}, plain<watch::Persistence>},
    {{"horzCmdr_acqMode"}, acqModeChanged},
    {{"trigMgr_uiStatus"}, plain<watch::TriggerStatusLeds>},
    {{"measMgr_displayState", "measMgr_UItype", "measMgr_UIsource1", "measMgr_allDisplayState",
      "measMgr_UImeasIdxToAnnotate", "measMgr_indicatorDetail", "measMgr_value", "measMgr_mean", "measMgr_min",
      "measMgr_max", "measMgr_stdDev"},
     plain<watch::MeasurementAnnotation>},
    {{"measMgr_statisticMode"}, plain<watch::Statistics>},
    {{"measMgr_gating"}, plain<watch::Gating>},
    {{"realDateTime_currentGMTtime", "realDateTime_timeZone"}, plain<watch::PcClock>},
    {{"utilityMgr_frontPanelAccess"}, plain<watch::FrontPanelLock>},
    {{"measMgr_snapshot"}, plain<watch::Snapshot>},
    {{"hardcopyMgr_toggle"}, plain<watch::Hardcopy>},
    {{"diag_puMode", "diag_puStatus"}, powerUpChanged},
    {{"acqMgr_trevanishMode"}, nothing},
    {{"dsyMgr_showRemote"}, remoteChanged},
    {{"hardcopyMgr_layout"}, plain<watch::PrinterLayout>},
};
constexpr int kRowCount = sizeof kRows / sizeof kRows[0];
// Positions in kRows, counted from 0: the clock row and the snapshot row. Adding, removing or
// moving a row above them means changing these two numbers as well.
constexpr int kClockRow = 32;
constexpr int kSnapshotRow = 34;

// Owns the target but only points at the parameters, which belong to the bindings. The target is
// held by pointer so that its address, which the parameters keep, stays the same when s_attached
// grows and moves its entries.
struct Attached {
    std::unique_ptr<WatchTarget> target;
    std::vector<CParamBase*> params;
};
std::vector<Attached> s_attached;
std::unique_ptr<WatchTarget> s_maskTarget;
CParamBase* s_maskParam = nullptr;

// The snapshot's watcher goes on the second object of that name.
CParamBase* secondSnapshot(CFrontPanelBindings& b)
{
    // Walks the fixed names and returns the object at the position of the second match, because a
    // lookup by name couldn't tell the two apart. Fewer than two matches give null, and the row
    // then stays without a parameter.
    int seen = 0;
    for (int k = 0; k < CFrontPanelBindings::kFixedCount; ++k)
        if (std::strcmp(CFrontPanelBindings::kFixedNames[k], "measMgr_snapshot") == 0 && ++seen == 2)
            return b.Fixed(k);
    return nullptr;
}

void detachRows()
{
    // Last attached first.
    for (auto it = s_attached.rbegin(); it != s_attached.rend(); ++it)
        for (CParamBase* p : it->params)
            p->RemoveUpdateTarget(it->target.get());
    // Destroys the targets only after they have been taken off every parameter; the other way
    // round, parameters would still point at freed targets.
    s_attached.clear();
}

}  // namespace

// Puts a target on every bound parameter of the table. It may be called again, but the parameters
// of the earlier call must still exist then, as their targets are removed first.
void AttachFrontPanelTargets(CFrontPanelBindings& bindings)
{
    s_bindings = &bindings;
    // Attached twice, a change would run its updater twice.
    detachRows();
    const bool smallSeries = s_host->SmallSeries();
    for (int r = 0; r < kRowCount; ++r) {
        // On the small series the instrument's time is not watched, so its changes don't set the
        // PC's clock.
        if (r == kClockRow && smallSeries)
            continue;
        Attached a;
        a.target = std::make_unique<WatchTarget>(kRows[r].updater);
        for (const char* name : kRows[r].names) {
            if (!name)
                break;
            CParamBase* p = r == kSnapshotRow ? secondSnapshot(bindings) : bindings.Get(name);
            // Only bound objects take targets ("measMgr_UItype" may be missing).
            if (!p)
                continue;
            p->AddUpdateTarget(a.target.get());
            a.params.push_back(p);
        }
        // A row is kept even if none of its names was bound. With the clock row skipped, positions
        // in s_attached no longer equal the row numbers.
        s_attached.push_back(std::move(a));
    }
}

void DetachFrontPanelTargets(CFrontPanelBindings& bindings)
{
    detachRows();
    DetachMaskDisplayTarget(bindings);
}

// The mask parameter is attached on its own, outside the table. A second call while it is attached
// changes only s_bindings, so the target isn't added twice.
void AttachMaskDisplayTarget(CFrontPanelBindings& bindings)
{
    s_bindings = &bindings;
    CParamBase* p = bindings.Get("mask_displayMask");
    if (!p || s_maskTarget)
        return;
    s_maskTarget = std::make_unique<WatchTarget>(plain<watch::MaskDisplay>);
    p->AddUpdateTarget(s_maskTarget.get());
    s_maskParam = p;
}

void DetachMaskDisplayTarget(CFrontPanelBindings&)
{
    // The target comes off the parameter before it is destroyed. Calling this with nothing
    // attached is harmless, as both pointers are then null.
    if (s_maskParam && s_maskTarget)
        s_maskParam->RemoveUpdateTarget(s_maskTarget.get());
    s_maskParam = nullptr;
    s_maskTarget.reset();
}

// Sets the LEDs again from the current values. Slope, coupling and source are not called here
// because TriggerType runs them itself; some of these updaters set menu marks too.
void RefreshFrontPanelLeds()
{
    WatcherHost& h = *s_host;
    watch::ChannelLeds(h);
    watch::SingleSequenceLed(h);
    watch::RunStopLed(h);
    watch::TerminationLeds(h);
    watch::TriggerModeLeds(h);
    watch::TriggerType(h);
    watch::CursorState(h);
    watch::DelayMode(h);
    watch::ZoomLed(h);
    watch::FastAcquisition(h);
    watch::TriggerStatusLeds(h);
}

void RefreshIndicators()
{
    WatcherHost& h = *s_host;
    watch::FastAcquisition(h);
    watch::Graticule(h);
    watch::DisplayFormat(h);
    watch::Palette(h);
    watch::Interpolation(h);
    watch::TriggerT(h);
    watch::CursorState(h);
    watch::CursorFunction(h);
    watch::RollMode(h);
    watch::Repetition(h);
    watch::Persistence(h);
    watch::DisplayStyle(h);
    watch::LcdSaver(h);
    // True announces the timeout change to other windows, unlike the watcher's own call.
    watch::LcdSaverDelay(h, true);
    watch::DateTimeDisplay(h);
    watch::Statistics(h);
    // Without an active view of the expected class both groups show the full-screen image item.
    CString fileKind = "Image", exportKind = "Image";
    bool fileFull = true, exportFull = true;
    if (auto* frame = dynamic_cast<CFrameWnd*>(mainFrame()))
        if (auto* view = dynamic_cast<CMarbleckView*>(frame->GetActiveView())) {
            fileKind = view->fileOutputKind;
            fileFull = view->fileOutputFullScreen;
            exportKind = view->exportKind;
            exportFull = view->exportFullScreen;
        }
    watch::OutputGroupMarks(h, fileKind, fileFull, exportKind, exportFull);
    // False, so a refresh while the waveform database mode is active doesn't post request 4 again.
    watch::AcquisitionMode(h, false);
    watch::MeasurementAnnotation(h);
    watch::Gating(h);
    ReadFrameSettings();
    watch::MaskDisplay(h);
}

WatcherHost& ProgramWatcherHost() { return s_programHost; }
// Null brings back the program's own host. The given host isn't owned and must outlive its use
// here.
void SetWatcherHostForTests(WatcherHost* host) { s_host = host ? host : &s_programHost; }
void SetPowerUpDiagnosticsCheck(void (*check)()) { ProgramHost::s_powerUpCheck = check; }

// ---- calibration and diagnostics ----

CCalDiagWatcher::CCalDiagWatcher(bool bind)
{
    // With bind false no parameters are created, and the two change handlers can be called
    // directly with a host and a value.
    if (!bind)
        return;
    m_calStatus = CreateParam("calMgr_internalCalStatus", "", 3);
    m_diagRequest = CreateParam("diag_calDiagRequest", "", 3);
    // The current values are taken before the targets are added: a calibration already running has
    // its text ready, and a request already standing is remembered, so that it isn't posted as new
    // when it is reported again.
    long v = 0;
    if (m_calStatus && m_calStatus->IsConnected() && m_calStatus->GetValue(v, -1) == 0 && v == ENUM_CALrunning)
        m_text = kCalRunningText;
    if (m_diagRequest && m_diagRequest->IsConnected() && m_diagRequest->GetValue(v, -1) == 0)
        m_lastRequest = v;
    if (m_calStatus)
        m_calStatus->AddUpdateTarget(this);
    if (m_diagRequest)
        m_diagRequest->AddUpdateTarget(this);
}

CCalDiagWatcher::~CCalDiagWatcher()
{
    // Both objects were created by this watcher and are deleted here. The target is removed first,
    // so neither parameter can call a watcher that is being destroyed.
    for (CParamBase* p : {m_calStatus, m_diagRequest}) {
        if (!p)
            continue;
        p->RemoveUpdateTarget(this);
        p->Disconnect();
        delete p;
    }
}

void CCalDiagWatcher::ParamChanged(long, long paramId, long, CComPtr<IChgNotifyData>, CParamBase*)
{
    long v = 0;
    // One target serves both parameters, so the id decides which of them changed. A failed read
    // drops the change.
    if (m_calStatus && paramId == m_calStatus->GetID()) {
        if (m_calStatus->GetValue(v, -1) == 0)
            CalStatusChanged(*s_host, v);
    } else if (m_diagRequest && paramId == m_diagRequest->GetID()) {
        if (m_diagRequest->GetValue(v, -1) == 0)
            DiagRequestChanged(*s_host, v);
    }
}

void CCalDiagWatcher::CalStatusChanged(WatcherHost& h, long status)
{
    // The text is updated before anything is posted, since request 12 carries it and a later
    // diagnostics request sends it as well. Pass and fail both post 13; any other status only
    // empties the text.
    m_text = status == ENUM_CALrunning ? kCalRunningText : "";
    if (status == ENUM_CALfail || status == ENUM_CALpass)
        h.PostRequest(13, nullptr);
    else if (status == ENUM_CALrunning)
        h.PostRequest(12, &m_text);
}

void CCalDiagWatcher::DiagRequestChanged(WatcherHost& h, long request)
{
    // Only a different value counts as a request. The same kind can be posted again only after
    // another value, such as ENUM_DIAGnoRequest, has come between.
    if (request == m_lastRequest)
        return;
    m_lastRequest = request;
    if (request == ENUM_DIAGcalRequest || request == ENUM_DIAGrequest || request == ENUM_DIAGtestRequest
        || request == ENUM_DIAGrequestFromUI) {
        // Sends the calibration text as it stands now: the running text during a calibration,
        // otherwise whatever the last status left.
        h.PostRequest(14, &m_text);
    } else if (request == ENUM_DIAGnoRequest) {
        h.PostRequest(15, nullptr);
        h.PostViewCommand(33344);
    }
}
