// The acquisition engine's parameters as the timebase sets them before each cycle,
// and how the frames of a segmented acquisition are dealt among the demultiplexers
// (one-splat engine with more than one frame group). Per-demultiplexer arrays are
// indexed by demultiplexer index 1 to 4 (entry 0 unused). Written by the executor's
// task (the timebase runs in its consumer pass) before it starts a cycle.
#pragma once
#include <cstdint>

constexpr int ACQ_ENG_DEMUX_SLOTS = 5;
constexpr int32_t ACQ_ENG_MAX_FRAMES = 7900;
constexpr int32_t ACQ_ENG_FRAMES_START = 1024;   // byte address of frame 0
constexpr int32_t ACQ_ENG_TRIG_POS_ELEMENT_BYTES = 20;

extern int32_t use_acq_engine;   // 0 none, 1 per-frame, 2 one-splat (2 at load)
extern int32_t acqEngMaxTotalFrameCount[ACQ_ENG_DEMUX_SLOTS];
extern int32_t acqEngCurTotalFrameCount[ACQ_ENG_DEMUX_SLOTS];
extern int32_t acqEngFrameSize[ACQ_ENG_DEMUX_SLOTS];
extern int32_t acqEngAcceptMetaStables[ACQ_ENG_DEMUX_SLOTS];
extern int32_t acqEngNumberOfBanks;
extern int16_t acqEngActiveBank;
extern int32_t acqEngDemuxControllingAcquisitions;   // demultiplexer id
extern int32_t acqEngWhichTI;                        // 0 main interpolator, else delayed
extern int32_t acqEngTimeout;                        // ON or OFF
extern int32_t acqEngLongTimeoutTickCount;
extern int32_t acqEngShortTimeoutTickCount;

// Store the value for every demultiplexer whose id bit is in the mask.
void acqEngSetMaxTotalFrameCount(int32_t mask, int32_t count);
void acqEngSetCurTotalFrameCount(int32_t mask, int32_t count);
void acqEngSetFrameSize(int32_t mask, int32_t bytes);
void acqEngAcceptMetaStableAcqs(int32_t mask, int32_t flag);
void acqEngDefineBankCount(int32_t banks);
void acqEngSetActiveBank(int32_t bank);
void acqEngSelectTI(int32_t which);
void acqEngSetTimeout(int32_t onOff, int32_t longTicks, int32_t shortTicks);
// The demultiplexer whose status governs the cycle: the given id without dealing,
// else the one that acquires the last of frameCount frames.
void acqEngSetControllingDemux(int32_t id, int32_t frameCount);
// Parameters at their power-on values (start-up script).
void acqEngInit();

int32_t acqEngSizeOfTrigPosElement();
int32_t getAvailableStartAddress();
int32_t acqEngAcqMemStartOffset();
int32_t acqEngReservedAcqMemory();

// Frame dealing: index of the demultiplexer holding frame f's trigger information,
// f's number within it, frames per demultiplexer, the id acquiring the last of n
// frames, and the four demultiplexer ids of a channel in frame f.
int32_t digHasTrigInfo(int32_t frame);
int32_t digFrameNumber(int32_t frame);
int32_t framesInEachDemux(int32_t frames);
int32_t demuxWhichAcquiresTheLastFrame(int32_t frames);
const int32_t* digMapForFrame(int32_t frame, int32_t channel);
