// Raster operations of the demultiplexers and the grey-scale sequencer's control:
// one 16-bit operation word written to RASTEVENTW starts or stops one activity of
// the raster, map, sequencer or DMA machines. Masks: bit k-1 selects demux k, 15 all
// (one broadcast write on instance 0). Identifiers are one-hot digitizer ids.
#pragma once
#include <cstdint>

constexpr int32_t RAST_OP_START_RAST = 0x0001;
constexpr int32_t RAST_OP_CLEAR = 0x0003;
constexpr int32_t RAST_OP_DECAY = 0x0005;
constexpr int32_t RAST_OP_START_MAP = 0x0008;
constexpr int32_t RAST_OP_DMA = 0x0080;
constexpr int32_t RAST_OP_START_GSS = 0x0100;
constexpr int32_t RAST_OP_STOP_GSS = 0x0400;
constexpr int32_t RAST_OP_MAP_POINTS = 0x1000;
constexpr int32_t RAST_OP_BANK_SWITCH = 0x2000;
constexpr int32_t RAST_OP_EAT_NIBS = 0x4000;
constexpr int32_t RAST_OP_TPOS = 0x8000;

// Direct little-endian stores for the operations on a subset and the kill pulse [0];
// the start-up kick sequence of startZvh [1]; flush switches; event recording; the
// port wait is pdWait (dsp_port.h).
extern int32_t fastZvhOpWrites;
extern int32_t powerKill;
extern int32_t zvhFlushDebug;
extern int32_t zvhFlushUsingHwDma;
extern int32_t zvhFlushWords;
extern int32_t zvhFlushPrint;
extern int32_t flushCnt;
extern int32_t zvhBlankDebugIt;
extern int32_t checkRecording;
// Bounds of the hardware polls that have none of their own: passes of the flush
// and reads of a synchronised machine state.
extern int32_t zvhFlushMaxPasses;
extern int32_t zvhSyncdMaxReads;

// Busy-waits the port wait (pdWait microseconds); kernel task delay; forced trigger.
void zvhWait();
void zvhTaskDelay(int32_t ticks);
void zvhForceTrigger();

// One operation word on the demuxes of the mask.
void rastOp(int32_t mask, int32_t code);
void startRast(int32_t mask);
void clearRast(int32_t mask);
void decayRast(int32_t mask);
void startMap(int32_t mask);
void startDma(int32_t mask);
void stopGss(int32_t mask);
void callMapPoints(int32_t mask);
void callBankSwitch(int32_t mask);
void callEatNibs(int32_t mask);
void callTpos(int32_t mask);
// Kills the demuxes outside the mask, loads maxAcqCount into the DSP acquisition
// counters, then starts the sequencer with one broadcast.
void startGss(int32_t mask);
void loadMaxCountToAcqCounter(int32_t count);
// A kill pulse (RASTKILL 1, port wait, 0) on each selected demux.
void rastKill(int32_t mask);

// RMSTATE / AMSTATE of one demux read until two reads agree (-1 when they never
// agree within zvhSyncdMaxReads reads; reported once).
int32_t syncdRastMachState(int32_t id);
int32_t syncdAcqMachState(int32_t id);
int32_t etGssActive(int32_t id);
int32_t etStillRunning();
int32_t orOfGssActives();
// Orderly stop of a running sequencer: 0 (nothing touched) when none is active.
int32_t runningStopGss();
void runningStartGss();
void setupStopAfter(uint32_t mode, int32_t count);
// Sets the address generator's start and stop for the fast raster at a time/div index.
void zvhSetAgStartStop(int32_t index);
uint32_t getMsbsTimeStamp(int32_t id);

// Event recording ring: 100 entries of six 16-bit values.
struct ZvhEventRecord {
    uint16_t whoChecked;
    uint16_t whenChecked;
    uint16_t rastEvCheck;
    uint16_t gssOtherCheck;
    uint16_t rastMapCheck;
    uint16_t acqCheck;
};
constexpr int ZVH_EVENT_RING = 100;
extern ZvhEventRecord zvhEventRing[ZVH_EVENT_RING];
extern int32_t circleCheck;
void recordEvents(int32_t id);

int32_t checkDmaEmpty(int32_t mask);
int32_t checkForADemuxRequesting(int32_t mask);
// Drains a stuck bitmap DMA; returns the words flushed (-1 when the pass bound was
// reached with the DMA still going).
int32_t zvhFlushDmaBuffer();
int32_t zvhGetDMABufferFullCount(int32_t mask);
int32_t zvhNumberOfBlankMaps(int32_t mask);
void rastAtHalf(int32_t id);
void rastAtFull(int32_t id);
void setupAcqDravoc();
// Starts a fast raster run after the set-up; logs and starts nothing without one.
void startZvh(uint32_t format, int32_t numXys);
void startZvhUsingMode();
void singleTrigTrack();
