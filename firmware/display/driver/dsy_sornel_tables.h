// Intensity accumulation (Sornel): the trace engine adds, per pixel, the weight of
// every point or vector it draws (by the vector's slew, from the 256-entry weight
// table) to a 19-bit hit count, and the 15 ascending break points of the map table
// turn each count into one of sixteen intensity steps. This module computes the two
// tables (defaults, custom, by record length, fitted to a trace's counts and
// intensity), loads them under semWfm, and sets the compression ratio, the
// averaging switch and reads the minimum and maximum counts.
#pragma once
#include <array>
#include <cstdint>

struct DsyTraceSetup;

constexpr int DSY_SORNEL_MAP_LENGTH_MAX = 15;
constexpr uint32_t DSY_SORNEL_MAP_WEIGHT_MAX = 0x7FFFF;
constexpr int DSY_SLEW_LENGTH_MAX = 256;
constexpr uint8_t DSY_SLEW_WEIGHT_MAX = 31;
constexpr int DSY_BREAK_PT_LEVELS = 100;

// Largest weight of the weight table computed last.
extern int32_t MaxSlewWeightVal;
// Record length of the last record-length load (0 at start).
extern uint32_t lastWeightTblRecordLength;
// 1 while the compression ratio is below 5.
extern uint16_t pseudo1XSornelActive;
// Ratios of the break points inside a count range, one row per intensity level
// (row 0 is level 1); the brighter the level, the lower the points sit.
using DsyBreakPtRatios = std::array<std::array<float, DSY_SORNEL_MAP_LENGTH_MAX>, DSY_BREAK_PT_LEVELS>;
extern const DsyBreakPtRatios BreakPtRatiosTable;

void dsySornelCalcMapTbl(uint32_t* table, int32_t count, uint32_t parameter);
void dsySornelSetCustomMapTbl(const uint32_t* pulSrcData, int32_t startIndex, int32_t count);
void dsySornelSetMapTbl();
void dsySornelSetMapTblCustom(uint32_t parameter);
// Fits the map to the trace's counts and intensity and loads it, then the weight
// table for the trace's record length.
void dsySornelIntensityToMap(const DsyTraceSetup* setup);

void dsySornelCalcWeightTbl(uint8_t* table, int32_t count, uint32_t ignored);
void dsySornelCalcWeightTblForRL(uint8_t* table, int32_t count, uint32_t recordLength);
void dsySornelSetCustomWeightTbl(const uint8_t* pucSrcData, int32_t startIndex, int32_t count);
void dsySornelSetWeightTbl();
// Loads the weights for the record length unless they were loaded for it last.
void dsySornelSetWeightTblForRL(uint32_t recordLength);

void dsySornelCompRatio(int32_t ratio);
void dsySornelAvgEnable(int32_t flag);
int32_t dsySornelGetMaxCount();
int32_t dsySornelGetMinCount();
