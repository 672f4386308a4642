// What the front-panel knobs and keys do. The dispatch decides; a DispatchHost
// reads and changes the instrument's settings and reaches the view, the LEDs and
// the other windows, so that the program gives it the real ones and a test a
// recording of its own.
#pragma once

#include "base/types.h"

class DispatchHost {
public:
    virtual ~DispatchHost() = default;
    // A bound parameter's element (-1: the current one); kNoValue when it cannot be read.
    virtual long Value(const char* name, long index) = 0;
    virtual void Set(const char* name, long index, long value) = 0;
    // A relative step (type 1) or fine step (type 2) up or down by amount.
    virtual void Increment(const char* name, long index, long amount, int type) = 0;
    virtual void Decrement(const char* name, long index, long amount, int type) = 0;
    // Binds name for the call and sets it; false when it cannot be connected.
    virtual bool SetTransient(const char* name, long value) = 0;
    virtual int ChannelCount() = 0;
    virtual long MainTriggerType() = 0;

    virtual void WakeScreenSaver() = 0;
    virtual void Led(int n, bool on) = 0;
    virtual bool LedLit(int n) = 0;
    virtual void WriteDevice(const char* bytes) = 0;

    virtual void MomentaryReadout(long kind) = 0;
    virtual void StartReadoutTimer() = 0;
    // The multipurpose knobs (index 0: the first, knob 7; 1: the second, knob 6).
    virtual void KnobStep(int index, long steps) = 0;
    virtual void KnobIncrement(int index, double steps, bool coarse) = 0;
    virtual void SetKnobMode(int index, long mode) = 0;
    virtual void SwapDelayKnobs(long delayMode) = 0;
    virtual void CloseMultiZoomWindow() = 0;
    virtual void SyncCursorKnobs() = 0;
    virtual void CloseCursorWindow() = 0;
    virtual void OpenByCommand(unsigned command) = 0;
    virtual void OpenByButton(unsigned button) = 0;
    virtual void RestoreExternalApp() = 0;
    virtual void Autoset() = 0;
    virtual void DefaultSetup() = 0;
    // "ExportCheckRemap" of the export settings (made 0 when missing).
    virtual long ExportCheckRemap() = 0;
    virtual void FrontPanelExport() = 0;
    virtual void FrontPanelDirectPrint() = 0;
    virtual void PowerOff() = 0;
};

// The dispatch's own state: the fine-mode flags of the first and second
// multipurpose knob and the trigger-level divisor.
struct DispatchState {
    long fineMode[2] = {0, 0};
    long triggerLevelDivisor = 1;
};

// A count in steps of divisor: truncated towards zero, never 0 (then +1 for a
// positive count, -1 otherwise). A divisor below 1 counts as 1.
long DividedSteps(long count, long divisor);

void DispatchKnob(DispatchHost& h, DispatchState& s, int knob, int count);
void DispatchKey(DispatchHost& h, DispatchState& s, int key);

// The edge-trigger source after a forwards or backwards press; a source outside
// the cycle becomes channel 1.
long NextEdgeSource(long source, bool forwards, int channels);
// The edge coupling after a press; outside the cycle it stays.
long NextEdgeCoupling(long coupling, bool forwards);

// The program's host: the front-panel bindings, the view and the front panel.
DispatchHost& ProgramDispatchHost();
