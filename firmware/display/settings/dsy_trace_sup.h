// The display's copy of the trace-data record (ExecTD), the change flags that the
// settings syncs raise and the display executor consumes, its questions (which
// traces count as on, what changed) and the display's start-up. The display
// executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;

constexpr int DSY_EXEC_TRACES = 12;
constexpr int DSY_EXEC_ACTIVATIONS = 13;   // the thirteenth: the histogram waveform

struct DsyExecTraceData {
    int32_t traceOn[DSY_EXEC_TRACES];          // 1 on, 0 off, by trace index
    int16_t activation[DSY_EXEC_ACTIVATIONS];  // the waveforms' activation states
};
extern DsyExecTraceData ExecTD;

// Change flags (0 at load; LockedMath -1, nothing writes it).
extern int32_t settingsChanged;
extern int32_t chanStateChanged;
extern int32_t mathStateChanged;
extern int32_t refStateChanged;
extern int32_t histoStateChanged;
extern uint8_t bStyleChanged;
extern int32_t LockedMath;
// The reference activation states dsyRefStateChanged saw last.
extern int16_t prevRefState[4];
extern int32_t prevRefStateInitialized;

// Start-up of the display state: floating-point modes 0, the global modes marked
// unknown, trace 0 on, the source slots cleared, the preview watchdog created.
void dsyInitialization();
// Every field of ExecGM := -1 but the persistence reset count (kept) and the
// automatic brightness (0): the first global-modes record changes every field.
void dsyInitGM();

// Whether a trace counts as on when the sets to grant are formed: channels and
// maths (0-7) by their activation state, the histogram (21) by the thirteenth;
// a reference (8-11) only once every reference's on flag agrees with the received
// trace-data record. Any other index fails an assertion.
int32_t dsyTraceIsOn(int32_t index, int32_t unused);
// Test and clear of the change flags.
int32_t redrawIsNeeded();
int32_t changesInChanList();
int32_t changesInMathList();
int32_t changesInRefList();
int32_t changesInHistoList();
int32_t mathIsLocked();

void dsyReqLiveWfmRedraw();
// 1 for a channel or math waveform (slot id 1-8).
int32_t dsyIsWfmLive(const WfmFacade* waveform);
int32_t dsyAnyLiveOn();
// Any reference trace on: the reference plane is copied under the live traces.
bool dsyRefPlaneActive();
// 1 when a reference's activation state differs from the last call; the first
// call only records them.
int32_t dsyRefStateChanged();
// The averaged counts of the main and zoom-1 transforms of every trace are stale.
void dsyInvalidateTxfmHistory();

// What a trace-data record switching trace index (0-11, or 21) on or off leaves
// behind: the on flag, the activation state, the received record's state and the
// change flag of its group. For the kernel shell and tests, which have no mapper.
void dsySetTraceOn(int32_t index, bool on);
