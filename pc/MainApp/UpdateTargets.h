// The parameter watchers that keep the front-panel LEDs, the menu marks and a few
// program states in step with the instrument, whoever changes it. Each watcher is
// an update target on a parameter object of the front-panel bindings; its
// updaters read the current values and act through a WatcherHost, which the
// program gives the real LEDs, menu and frame and a test a recording of its own.
#pragma once

#include <cstdint>
#include <ctime>

#include "kernel/time.h"
#include "listeners.h"
#include "mfc/string.h"

class CFrontPanelBindings;

inline constexpr const char* kCalRunningText =
    "Signal Path Compensation (SPC) is in progress.\nThis may take 10 minutes.";

// Values read by a watcher that cannot read its parameter.
constexpr long kNoValue = -0x7FFFFFFF;

class WatcherHost {
public:
    virtual ~WatcherHost() = default;
    // The value of a bound parameter's element (-1: a scalar); kNoValue when it cannot be read.
    virtual long Value(const char* name, long index) = 0;
    // Read at the instrument, not from the cache.
    virtual long SyncValue(const char* name, long index) = 0;
    // A parameter bound for the one call (not one of the bindings).
    virtual long TransientValue(const char* name, long index) = 0;
    virtual bool Feature(unsigned long code) = 0;
    virtual bool SmallSeries() = 0;

    virtual void Led(int n, bool on) = 0;
    virtual bool LedLit(int n) = 0;
    virtual void WriteDevice(const char* bytes) = 0;
    virtual void Check(unsigned id, bool on) = 0;
    // A radio mark over first..last on id; 0 marks nothing in the range.
    virtual void Radio(unsigned first, unsigned last, unsigned id) = 0;
    virtual void RedrawMenuBar() = 0;

    // "MvlScopeDifferentThread" to the frame; text: a heap copy for the frame, or none.
    virtual void PostRequest(unsigned code, const CString* text) = 0;
    virtual void PostBarButtonState(int button, int state) = 0;
    virtual void PostViewCommand(unsigned id) = 0;

    virtual void SyncCursorKnobs() = 0;
    virtual void RepaintView() = 0;
    virtual void UpdateRemoteDisplay() = 0;
    virtual bool ViewBusy() = 0;
    virtual void SetViewBusy() = 0;
    virtual void LowPowerActive(bool on, bool broadcast) = 0;
    virtual void LowPowerTimeout(long seconds, bool broadcast) = 0;
    virtual void LockUserInput(bool locked) = 0;
    virtual void SetPcClock(const SYSTEMTIME& utc) = 0;
    virtual void ShowNotification(short number) = 0;
    virtual void PrinterPortrait(bool portrait) = 0;
    virtual void CheckPowerUpDiagnostics() = 0;
};

// What the watchers keep for the rest of the program.
struct WatcherState {
    long mainTriggerType = 0;
    long lastSelectedWaveform = 0;
    int hardcopyRequests = 0;
    // Set by the print commands: the next ready hardcopy request is not taken.
    bool suppressHardcopy = false;
    // A hardcopy or export runs; cleared when the frame has done it.
    bool hardcopyBusy = false;
    // The front-panel lock has disabled the user's input (and only it enables it again).
    bool inputLocked = false;
};
extern WatcherState g_watchers;

// The updaters, one per watched group.
namespace watch {
void ChannelLeds(WatcherHost& h);
void SingleSequenceLed(WatcherHost& h);
void RunStopLed(WatcherHost& h);
void TerminationLeds(WatcherHost& h);
void TriggerModeLeds(WatcherHost& h);
void TriggerType(WatcherHost& h);
void EdgeSourceLeds(WatcherHost& h);
void EdgeCouplingLeds(WatcherHost& h);
void EdgeSlopeLeds(WatcherHost& h);
void CursorState(WatcherHost& h);
void CursorFunction(WatcherHost& h);
void DelayMode(WatcherHost& h);
void ZoomLed(WatcherHost& h);
void DisplayStyle(WatcherHost& h);
void DisplayFormat(WatcherHost& h);
void Palette(WatcherHost& h);
void Graticule(WatcherHost& h);
void Interpolation(WatcherHost& h);
void TriggerT(WatcherHost& h);
void LcdSaver(WatcherHost& h);
void LcdSaverDelay(WatcherHost& h, bool broadcast);
void DateTimeDisplay(WatcherHost& h);
void FastAcquisition(WatcherHost& h);
void FastAcquisitionMode(WatcherHost& h);
void RollMode(WatcherHost& h);
void Repetition(WatcherHost& h);
void Persistence(WatcherHost& h);
// changeIsOwn: the change is for the acquisition mode itself (not a refresh).
void AcquisitionMode(WatcherHost& h, bool changeIsOwn);
void TriggerStatusLeds(WatcherHost& h);
void MeasurementAnnotation(WatcherHost& h);
void Statistics(WatcherHost& h);
void Gating(WatcherHost& h);
void PcClock(WatcherHost& h);
void FrontPanelLock(WatcherHost& h);
void Snapshot(WatcherHost& h);
void Hardcopy(WatcherHost& h);
void PrinterLayout(WatcherHost& h);
void MaskDisplay(WatcherHost& h);
// The group marks of the file output and export choices: kind "Image", "Waveform" or another.
void OutputGroupMarks(WatcherHost& h, const CString& fileKind, bool fileFullScreen, const CString& exportKind,
                      bool exportFullScreen);
// The UTC time the PC clock is set to for an instrument time: years after 2037 become 2027.
SYSTEMTIME ClockFromInstrument(std::int64_t secondsSince1970, bool& yearReplaced);
}  // namespace watch

// The LED updaters in their fixed order (channel display ... trigger status).
void RefreshFrontPanelLeds();
// The view's first refresh of every mark and LED group.
void RefreshIndicators();
void AttachFrontPanelTargets(CFrontPanelBindings& bindings);
void DetachFrontPanelTargets(CFrontPanelBindings& bindings);
void AttachMaskDisplayTarget(CFrontPanelBindings& bindings);
void DetachMaskDisplayTarget(CFrontPanelBindings& bindings);

// The program's host (real LEDs, the frame's menu and windows); tests put their own in its place.
WatcherHost& ProgramWatcherHost();
void SetWatcherHostForTests(WatcherHost* host);
// What the power-up diagnostics watcher runs (the application's check).
void SetPowerUpDiagnosticsCheck(void (*check)());

// Watches calibration and diagnostics: posts the long-operation and
// diagnostics-in-progress dialogs to the frame and offers the diagnostics.
class CCalDiagWatcher : public CParamUpdateTarget {
public:
    // bind: the two parameters are bound (a test of the decisions alone binds none).
    explicit CCalDiagWatcher(bool bind = true);
    ~CCalDiagWatcher();
    CCalDiagWatcher(const CCalDiagWatcher&) = delete;
    CCalDiagWatcher& operator=(const CCalDiagWatcher&) = delete;
    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;
    // The decisions on a new value, also for tests.
    void CalStatusChanged(WatcherHost& h, long status);
    void DiagRequestChanged(WatcherHost& h, long request);
    const CString& Text() const { return m_text; }

private:
    CParamBase* m_calStatus = nullptr;
    CParamBase* m_diagRequest = nullptr;
    CString m_text;
    long m_lastRequest = kNoValue;
};
