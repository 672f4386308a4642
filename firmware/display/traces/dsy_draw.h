// What the display executor and the display net manager call of the display code:
// the start and exit, the trace-on and list-changed flags, the trace pipeline that
// draws each granted set through the trace engine, the pass hooks and the timer
// work. Every set drawn is also recorded (slot ids, stamps, samples), and the entries
// record their calls in the display's call log, which the shell and tests read.
#pragma once
#include <cstdint>
#include <vector>

class WfmFacade;

// ---- Start, exit, phases (dsyInitialization: dsy_trace_sup.h) ----
void dsyTraceInit();

// ---- Traces (the trace-on questions and change flags: dsy_trace_sup.h) ----
// Static redraw: the settings syncs request one when a change affects the reference
// traces; the end of a batch of settings commits it, sending the display executor a
// redraw request when one was requested and a reference trace is on, or when a
// reference trace was switched on or off since the last commit.
void dsyReqStaticWfmRedraw();
void dsyCommitStaticWfmRedraw();
// A reference trace was switched on or off: the next commit redraws the static set.
void dsyRefTraceSwitched();
// 0 channel, 1 math, 2 reference, 3 histogram, -1 other (by the set's slot id).
int32_t dsyGroupOfGrant(const WfmFacade* waveform);

// ---- Drawing ----
// Draws one granted set; returns 0. The frame around it (plane preparation, begin
// and end hooks, dsyPrepRefPlane, dsyLiveFrameEndHook) is in dsy_planes.h.
int32_t dsyProcessWfmSet(int32_t count, WfmFacade* const* waveforms);
void dsyPrepRefPlane();
void dsyLiveFrameEndHook();
// Forgets the cached acquisition counter of one waveform index: its next draw is
// new data.
void dsyResetWfmState(int32_t waveformIndex);
// Both words of the frame's settings CRC := 0: the next frame redraws everything.
void dsyClearFrameCRC();
// The settings CRC of the last frame (first word).
uint16_t dsyFrameCRC();
// The 16-bit CRC of one trace's drawing settings (0 without a waveform).
uint16_t dsyTraceSettingsCRC(const WfmFacade* waveform);
void dsyHandleWfmHdrDump();
void dsyHandleVertDump();
// The fast-raster frame entries (dsyZVHActive among them) are in dsy_zvh.h.

// ---- What the display recorded ----
struct DsyDrawnWaveform {
    int32_t slotId;
    uint64_t transactionId;
    uint64_t acquisitionCounter;
    int32_t samples;       // samples the set's first waveform holds (0: none)
    int16_t firstSample;   // its first sample, 0 when it holds none
};
struct DsyDrawnSet {
    std::vector<DsyDrawnWaveform> waveforms;
};
struct DsyCall {
    const char* entry;    // the entry's name
    int32_t identifier;   // the data id of a sync entry, else 0
};
// The sets drawn, oldest first (the last DSY_DRAWN_SETS_KEPT of them), and the
// calls (the last DSY_CALLS_KEPT); the counts cover every one since the start.
constexpr int DSY_DRAWN_SETS_KEPT = 256;
constexpr int DSY_CALLS_KEPT = 1024;
std::vector<DsyDrawnSet> dsyDrawnSets();
std::vector<DsyCall> dsyCalls();
int32_t dsyCallCount(const char* entry);
void dsyClearRecords();
void dsyRecordDrawnSet(int32_t count, WfmFacade* const* waveforms);
void dsyRecordCall(const char* entry, int32_t identifier = 0);
// Waveforms among the kept drawn sets whose slot and stamps an earlier kept set
// drew already (0: every acquisition drawn once).
int32_t dsyShowRepeatedDraws();
// The samples of the newest kept drawn waveform of a slot (-1: none kept).
int32_t dsyDrawnSamplesOfSlot(int32_t slotId);
// The acquisition counter (its low 31 bits) of the newest kept drawn waveform of a
// slot (-1: none kept): a test sees which record the display took last.
int32_t dsyDrawnAcqCounterOfSlot(int32_t slotId);
extern volatile int32_t dsyWfmSetsDrawn;
extern volatile int32_t dsyFrameEndCount;
extern volatile int32_t dsyStaticWfmsReqd;
// Redraw requests sent to the display executor.
extern volatile int32_t dsyStaticRedrawsSent;
