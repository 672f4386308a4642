// Digitizer set-up operations the timebase calls: acquisition mode, data format,
// queue, sample interval, trigger position, coarse skew, bit resolution, hi-res
// factor, interleave modes, the waveform DMA, the default state and the PLL
// reference. A mask selects demultiplexers by id bit (1, 2, 4, 8); 15 is all four.
#pragma once
#include <cstdint>

#include "vxWorks.h"

void digAcqMode(int32_t mask, uint32_t mode);
void digDataFormat(int32_t mask, int32_t code);
void digClipDataConversion(int32_t mask, uint32_t onOff);
void digQueueStartAndQueueStop(int32_t mask, uint32_t start, uint32_t stop);
void digSampleInterval(int32_t mask, int32_t siIndex, uint32_t mode, int32_t ilvRatio);
// RUNSELECT := SEL_RUNM and BREGROLL := DISABLE on each selected demultiplexer.
void digTrigSel(int32_t mask);
// The acquisition-done signal needs no masking: both give their argument back.
int32_t digMaskAcqDn(int32_t arg);
int32_t digUnMaskAcqDn(int32_t arg);
// Pulses the trigger logic's acquisition-init strobe.
void startAcq();
// Returns the realised post-trigger length in samples.
double digPostTrig(int32_t mask, double lengthSamples, double interval);
double digPreTrigIRSdb34346(int32_t mask, int32_t flag, double lengthSamples, double interval);
double digPreTrig(int32_t mask, double lengthSamples, double interval);
// Counter writes: the pre-trigger counter takes 48 bits, a post-trigger counter 4
// bits in the BTL and 48 in the GTL, least significant byte first.
void setPreTrigCntValue(double count);
void setMPostTrigCntValue(double count);
void setDPostTrigCntValue(double count);
// The 64-bit unsigned integer part of a count as two 32-bit words; a negative count
// keeps its two's-complement low word (-1 gives 0xFFFFFFFF and 0).
void crackDouble_To_2Longs(uint32_t* high, uint32_t* low, double value);
// Logical right shift of the 64-bit pair by n (0 to 31).
void shiftRightULLW(uint32_t* high, uint32_t* low, int32_t n);
void digSkewAdjust(const int32_t* digIdMap, double* residual, double skew);
void returnBitResolution(int32_t siIndex, uint32_t mode, int16_t* bits);
void returnHiResScaleFactor(int32_t siIndex, int32_t* factor);
void returnDeciInterleaveModes(int32_t deciIndex, int32_t ilvRatio, int32_t k,
                               int32_t* addrMode, int32_t* connMode);
void digInterleaveAndAddressing(int32_t mode);
void returnDeciInterleaveRatio(int32_t mode, int32_t* ratio);
// Sets up and starts the waveform DMA of each listed demultiplexer (up to four ids,
// a 0 ends the list) for count samples from sample address start, with the
// interleave corrections and the circular queue. ERROR (logged) when a DMA still
// reads empty after 30 reads of DMAEMPTY: its data port has no words to give.
STATUS digDmaSetup(const int32_t* digIdMap, int32_t count, int32_t start);
// Reads count words of the all-demux DMA data port into the buffer; returns count.
int32_t acqDmaXXX(uint16_t* buffer, int32_t count);
// SampleClockTweak of the PLL := 0.
void initPllLock();
// setupDigSupervisor with the phase-calibration flag set while it runs.
void setupDigSupervisorForPhaseCal();
void horzSetDefault();
extern int32_t doingPhaseCal;
void setPllRef(uint32_t ref);
int32_t getPllRef();
// DIAGREG bit 7 (the acquisition-memory ramp) set or cleared on demux 1 to 4.
void acqDemuxRamp();
void acqDemuxNormal();
// Whether x lies between table[i] and a neighbour, and which of the two is nearer
// (direction -1, 0 or +1, with the difference to it); the table has n + 2 entries.
int32_t closeToFloatTableValue(const float* table, int32_t n, int32_t i, float* difference,
                               int32_t* direction, float x);
int32_t imawind();
