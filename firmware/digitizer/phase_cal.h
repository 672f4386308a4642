// Demultiplexer phase calibration: with channel 1 on all four digitizers, an
// internal step is acquired; where it lands in each demux's memory, against the
// trigger position and the time interpolator, gives each demux's offset from demux 1
// in whole samples and picoseconds. Each demux's clock phase is then moved (PHASE
// half cycles and TOGGLEBMP two-sample bumps) until all four line up, and a second
// acquisition verifies it. Up to five attempts; the set-up is restored afterwards.
// Runs in the caller's task with the acquisition hardware to itself.
#pragma once
#include <cstdint>

// Any value but 1 bypasses the calibration (1 at load).
extern int32_t enablePhaseCal;
// Debug bits: 1 step search and adjustment, 2 interpolator, 4 all 700 samples, 8
// phase arithmetic, 0x10 (with 8) per-demux summaries, 0x100 one pass only. The
// shell's digPhaseDebug, when non-zero, becomes the flag in force at the start.
extern int32_t digPhaseDebug;
extern int32_t digPhaseDebugFlag;
extern int32_t digPhaseCalMode;
// Error bits of the last run (0 pass).
constexpr uint16_t PHS_ERR_NOT_ALIGNED = 0x1;
constexpr uint16_t PHS_ERR_NO_TRIGGER = 0x2;
constexpr uint16_t PHS_ERR_CLIP_START = 0x4;
constexpr uint16_t PHS_ERR_CLIP_END = 0x8;
constexpr uint16_t PHS_ERR_UNKNOWN = 0x10;
constexpr uint16_t PHS_ERR_STEP_SMALL = 0x20;
constexpr uint16_t PHS_ERR_NO_MID = 0x40;
constexpr uint16_t PHS_ERR_NEGATIVE = 0x80;
extern uint16_t digPhaseCalErrorFlag;
// Picoseconds: the trigger position's sub-sample part, the step's 50 % crossing
// within its sample, the interpolator's contribution, demux 1's phase.
extern int32_t digTTOFF;
extern int32_t DD;
extern int32_t tiData;
extern int32_t phaseOffset_Frac;
extern int32_t xer[4];      // residual errors in samples after verification
extern int32_t xer_ps[4];   // picoseconds
extern int32_t sysDelay;    // samples (356)
extern int32_t sysOffset;   // samples (127)
extern int32_t phaseFudge;  // samples (0)
extern int32_t tiScale, tiOffset, tiRange;
extern double phaseCalTrigLevel;
extern int32_t offsetTry, gainTry;
// Work buffers of 1000 samples (wfmBuffer and one per demux), from waveform memory.
extern int16_t* wfmBuffer;
extern int16_t* chBuffer[4];

constexpr int32_t PHS_RECORD = 1000;
constexpr int32_t PHS_STEP_AT = 300;

// The whole calibration; returns the error word (0 pass).
int32_t doDigPhaseCal(int32_t mode);
void setupAcqHwForPhaseCal(int32_t decimation);
int32_t calibratePhaseCal();
int32_t calibrateOneDemux(int32_t demux);
void adjustPhase(int32_t demux, int32_t samples, int32_t fraction);
void verifyPhaseCal();
void verifyOneDemux(int32_t demux);
int32_t acquireAveragedStep();
int32_t acquireGoodStep();
// The sample before the step's 50 % crossing in a record of PHS_RECORD samples, its
// edge width (samples from 10 % to 90 %) in width; null when no rising step lies in
// the record (a level never exceeded, or above the middle from the first sample on).
int16_t* searchForStepPtr(int16_t* samples, int32_t* width);
int32_t digPhsFindTrigPos(int32_t debug, int32_t tiPs, int32_t* ttoff);
int32_t digPhsGetTIcontribution(int32_t scale, int32_t offset, int32_t range, int32_t debug);
int32_t digPhsGetBTLcontribution();
double digPhsFindHighLevelForPhaseCal();
double setLevelTo50PercentForPhaseCal();
double setupStepTrigger(int32_t mode, int32_t verbose);
double digPhsAcqHw(int32_t mode, int32_t decimation, int32_t fineOffset, int32_t varigain, int32_t verbose);
void digPhsSetupStepThroughPreamp();
void digPhsHwSupervisors();
void restoreSetupAfterPhaseCal();
void digPhsCalSourceOFF();
void digPhsStepGen();
void digPhsStartAcqAndStep();
int32_t digPhsReadDemuxStatus(int32_t demux);
int32_t isAcqDn();
void digPhsWritePhase(int32_t demux, int32_t value);
void digPhsBumpIt(int32_t demux, int32_t n);
void digPhsAdjustVertOffset(int32_t channel, int32_t value);
// Raw DMA of count samples of one demux (1-4) from sample address start.
void dmaWfmFromDemux(int16_t* buffer, int32_t demux, int32_t start, int32_t count);
// 0 when the five buffers are held (allocated now or before), -1 when waveform
// memory could not give them (the message printed, none held).
int32_t allocateWfmMemory();
void freeWfmMemory();
void acqinit();
// Service functions.
int32_t dumpAcqMem(int32_t demux, int32_t start, int32_t count);
int32_t dumpAcqMemRaw(int32_t demux, int32_t start, int32_t count);
void testHFstep();
double comp_edge(const int16_t* first, const int16_t* last, int32_t ref, double dt);
// The calibration manager's step.
int32_t runPhaseCal();
