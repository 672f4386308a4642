// The fast-raster (Zvh) node of each time/div row: one node per row, built from
// the sample or peak-detect table rather than stored.
#pragma once
#include <cstdint>

#include "constraints/horizontal/horz_cons_utility.h"

struct ZvhConstraintEntry {
    int32_t length;   // record length
    int32_t si;       // index into validSampleIntervals
    int32_t etr;      // equivalent-time factor
    int32_t word4;    // not read here
};

extern const ZvhConstraintEntry zvhConstraintTableSample[HC_MAX_TDIV_SETTINGS];
extern const ZvhConstraintEntry zvhConstraintTablePkDetect[HC_MAX_TDIV_SETTINGS];

uint8_t zvhHorzKey(int32_t chanComb, int32_t row);   // 0x02 to row 8, 0x40 above
// Peak-detect table when mask has 0x10.
int32_t zvhHorzLengthWithAcqMode(int32_t chanComb, int32_t row, int32_t node, uint32_t mask);
// By the working horzCmdr_acqMode.
int32_t zvhHorzLength(int32_t chanComb, int32_t row, int32_t node);
// lengths[0] the row's length, the rest 0, first = last = 0; returns the length.
int32_t zvhHorzLengthList(int32_t chanComb, int32_t row, int32_t reqNode, int32_t maxLength,
                          int32_t mask, int32_t lengths[HC_MAX_RLEN_SETTINGS], int32_t* first,
                          int32_t* last);
// Checks its indices, then node 0 of the row; result 0.
int32_t zvhHorzFindNode(uint32_t chanComb, uint32_t row, uint32_t reqNode, int32_t maxLength,
                        int32_t options, uint32_t* outRow, int32_t* outNode);
// Peak-detect table when acqMode is DIGpkDetect and the row is above 9.
void zvhHorzNodeWithAcqMode(HorzNode* out, int32_t chanComb, int32_t row, int32_t node,
                            uint32_t acqMode);
// By the committed horzCmdr_acqMode.
void zvhHorzNode(HorzNode* out, int32_t chanComb, int32_t row, int32_t node, int32_t zvh);

// Segmented acquisition (Trevanish): frame numbers and acquisition memory.
struct dbmsRWLongType;
struct dbmsInOutAllArrayDataType;

int32_t* trevanishFrameAdjust(int32_t* a, int32_t* b, int32_t* c, int32_t delta);
int32_t* trevanishMultipleAdjust(int32_t* a, int32_t* b, int32_t delta);

// Keeps the selected frames in range and, when tracked together, moves them
// together. Limit arrays hold the 12 waveforms' records (channels 1-4, math 1-4,
// references 1-4); only their minimum and maximum are written.
void trevanishTrackAdjust(int32_t* selFrame, int32_t* liveFrame, int32_t* refFrame,
                          dbmsInOutAllArrayDataType* selLimits, dbmsRWLongType* selRecord,
                          const uint32_t* source, const uint32_t* trackMode,
                          const uint32_t* acqType, const int16_t* onStates,
                          const int32_t* mathCounts, const int32_t* refCounts,
                          const int32_t* liveCount, dbmsInOutAllArrayDataType* pairBLimits,
                          int32_t* pairBLive, int32_t* pairBRef,
                          dbmsInOutAllArrayDataType* pairALimits, int32_t* pairALive,
                          int32_t* pairARef);

// Points of acquisition memory one record takes.
int32_t determineTotalAcqMemPerRecord(int16_t pipeOverhead, int16_t pipes, int32_t recordLength,
                                      int16_t extraA, int16_t extraB, int32_t burden,
                                      int16_t sampleWidth, int16_t pipeHeader);

// The largest frame count at that record length on the block's node (node -1:
// byte 7); writes the pipe multiplier and the rolling factor.
int32_t calculateMaxAcqPossibleTrevanishcount(const int32_t* recordLength, const int16_t* extraA,
                                              const int16_t* extraB, const int64_t* nodeBlock,
                                              const uint32_t* acqMode, const int32_t* memory,
                                              const int16_t* pipeHeader,
                                              const int16_t* pipeOverhead, double queueDuration,
                                              uint32_t zvhState, uint32_t* pipeMultiplier,
                                              int16_t* rollingFactor, int32_t node);
// The longest record length for the frame count, 0 when none fits.
int32_t calculateMaxAcqPossibleRLenForTrevanishcount(const int32_t* frames, const int16_t* extraA,
                                                     const int16_t* extraB,
                                                     const int64_t* nodeBlock,
                                                     const uint32_t* acqMode,
                                                     const int32_t* memory,
                                                     const int16_t* pipeHeader,
                                                     const int16_t* pipeOverhead,
                                                     double queueDuration);
