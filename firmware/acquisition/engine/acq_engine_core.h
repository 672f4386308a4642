// The acquisition engine: runs one acquisition cycle of the real-time acquisition
// executors and reports its end to the running executor through the signal bridge
// (inputAvailable, acqHwShutDown). use_acq_engine picks how: 0 no engine (the start
// enables the acquisition and reports at once), 1 the per-frame task "acqEngine"
// (one frame at a time, each ended by the acquisition-done interrupt), 2 the
// one-splat task "acqEngineOneSplat" (the demultiplexer DSPs take every frame).
//
// The state, the stop request, the counts and the trigger flags are shared by the
// executor's task, the engine's tasks and the done interrupt, on several cores:
// they are atomic words, and the start, the stops and the end of a cycle change
// state and stop request together under one lock, so that a stop racing the end of
// a cycle still gives exactly one of the three endings.
#pragma once
#include <atomic>
#include <cstdint>

#include "acquisition/acq_trig_pos.h"

constexpr int32_t ACQ_ENG_IDLE = 0;
constexpr int32_t ACQ_ENG_RUNNING = 1;
constexpr int32_t ACQ_ENG_DONE = 2;
constexpr int32_t ACQ_ENG_STOP_NOW = 1;
constexpr int32_t ACQ_ENG_STOP_KEEP_FRAMES = 2;   // segmented: keep the frames so far
constexpr int32_t ACQ_ENG_BANKS = 2;
constexpr int32_t ACQ_ENG_PRIORITY = 150;
constexpr int32_t ACQ_ENG_STACK = 75000;
constexpr int32_t ACQ_ENG_CACHE_WINDOW = 1000;

// Enumerators of the time-out switch (acqEngSetTimeout).
constexpr int32_t ACQ_ENG_ON = 0x00268004;
constexpr int32_t ACQ_ENG_OFF = 0x00264004;

extern std::atomic<int32_t> acqEngineState;
extern std::atomic<int32_t> acqEngineStopFlag;
extern std::atomic<int32_t> acqEngineInitialized;
extern std::atomic<int32_t> curAutoTriged;
// Frames acquired in the last cycle, per demultiplexer index and bank.
extern std::atomic<int32_t> acqEngAcquiredFrameCount[5][ACQ_ENG_BANKS];
// Byte addresses in each demultiplexer's acquisition memory, per bank.
extern int32_t acqEngPointerToTrigPosArray[5][ACQ_ENG_BANKS];
extern int32_t acqEngPointerToBaseOfFrames[5][ACQ_ENG_BANKS];
// Non-zero (1 at load): trigger positions are fetched by programmed reads.
extern int32_t aepseudo_acq_dma;

// One frame's trigger-position element as the DSP writes it: ten 16-bit words,
// word 5 reserved (high byte) and BTL bits (low), word 6 interpolator count high
// and low bytes.
struct AcqEngTrigPosElement {
    uint16_t w[10];
};
static_assert(sizeof(AcqEngTrigPosElement) == 20);

// ---- Preparation and cycle ----
void acqEngPrepareForStart(int32_t mask);
void acqEngStart(int32_t mask);
void startAcqEngine();
void startAcqEnable();
int32_t isAcqEngineDone();
int32_t acqEngineCheckIfDone();
void sdtAcqEngStopNow();
void sdtAcqEngTrevanishStop();
void acqEngStopNow(int32_t mask);
void acqEngTrevanishStop(int32_t mask);
int32_t acqEngGetAcquiredFrameCount(int32_t bank);
// The executor takes the frames of the last cycle (its frame checks): also the
// frames a segmented stop kept, until which the executor's starts wait.
int32_t acqEngTakeKeptFrames();
// The executors' starts (startAcqEngine) and stops (sdtAcqEngStopNow,
// sdtAcqEngTrevanishStop) so far.
int32_t acqEngineStartCount();
int32_t acqEngineStopCount();

// ---- Trigger flags ----
void setForceTrigFlag(int32_t flag);
int32_t getForceTrigFlag();
int32_t readAutoTrigFlag();
int32_t readCurAutoTrig();
void forceAutoTrigState(int32_t state);

// ---- Hardware access ----
void enableAcqDoneInterrupt(int32_t index);
int32_t checkDemuxAcquisitionDone(int32_t index, int32_t retries);
int32_t checkDemuxForAcqDn(int32_t index);
int32_t digInterrupt(int32_t index, int32_t mask);
int32_t checkAcqDnInterrupt();
int32_t isAcqDone();
int32_t checkMetastable();
void acqDoneInterrupt();
void disableAcqInitDravoc();
void putChannelOnPAbus(int32_t value);
void acqEngGtlTrigMode(int32_t mode);
void acqEngSetStartAndStop(int32_t mask, int32_t start, int32_t stop);
void acqEngSaveFrameInfo(int32_t id, int32_t frame);
// The demultiplexer STATUS word of an index (1 to 4).
int32_t acqEngDemuxStatus(int32_t index);

// ---- Trigger positions ----
void acqEngGetTrigPosInfo(int32_t frame, AcqTrigPosRecord* record);
void acqEngDumpTPosLowInfo(int32_t frame);
AcqEngTrigPosElement trigPosInfo(int32_t index, int32_t frame);
void acqEngVerifyTrigInfo(int32_t index, int32_t frame, const AcqTrigPosRecord* record);
// One-splat end of cycle: the frames per demultiplexer and every window stale.
void finishedAcq(int32_t count);
// The cache window of a demultiplexer index: first and last frame, stale flag.
void acqEngCacheWindow(int32_t index, int32_t* first, int32_t* last, int32_t* stale);

// ---- Diagnostics ----
void whyDontAcqGo();
int32_t acqEngStat(int32_t id);

// ---- Internal between the engine's files ----
namespace acqeng {
// Element store of the per-frame engine (7900 elements) and its frame bound.
AcqEngTrigPosElement* frameArray();
// The end of a cycle: under the lock, state done, the stop request taken and
// cleared, and the cycle's signals posted; returns the request it ended with.
int32_t endCycle();
void spawnFrameTask();
void spawnSplatTask();
bool frameTaskReady();
bool splatTaskReady();
void giveFrameStart();
void giveSplatStart();
void giveFrameDone();
void prepareSplat(int32_t mask);
}  // namespace acqeng
