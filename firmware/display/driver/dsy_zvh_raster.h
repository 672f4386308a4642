// The display controller's raster engine: it takes the fast raster images by DMA and
// combines them into the waveform plane once per raster, per position (engine
// channel slot 0-3) with a colour identifier, a horizontal offset, a display switch
// and a template test, under one pixel combination rule and decay interval. This is
// its driver layer: per-position set-up, the transfer set-up, one display-image
// transfer, its stop, and the start at the next vertical interval.
#pragma once
#include <cstdint>

#include "display/driver/dsy_plane_ops.h"

constexpr uint16_t DSY_MAX_PRELLUX_RASTERS = 8;
constexpr uint16_t DSY_MAX_ACQ_CHANS = 4;
constexpr uint16_t DSY_CHAN4 = 3;   // highest position
// Words of one raster in a display-image transfer (without channel tags).
constexpr uint32_t DSY_PRELLUX_RASTER_WORDS = 25200;
// Offset that puts a position beyond the 500 columns of the waveform area.
constexpr uint16_t DSY_PRELLUX_OFFSCREEN = 502;

// Pixel combination modes (the engine takes 3 - mode).
constexpr uint16_t DSYPC_NEW = 0, DSYPC_MAX = 1, DSYPC_AVG = 2, DSYPC_SUM = 3;
// Template selections of dsyPrelluxTmplTest (DSY_TMPL0 11 and DSY_TMPL1 12 with the
// plane operations).
constexpr uint16_t DSY_TMPL01 = 13, DSY_NONE = 14;

// Starts delayed because the scan line stood at the start of the vertical interval,
// and the switch that logs the waits.
extern int32_t dsyZVHInVTIStartRegionCnt;
extern int32_t dsyZVHInVTIStartRegionDebug;

// Per-position set-up; each takes semWfm around its write.
void dsyPrelluxChanDisplayEnable(uint16_t position, int32_t flag);
// The colour number of the waveform in slot slotIndex + 1, less one, as the
// position's identifier (with the raster channel set-up, display/dsy_zvh.cpp: the
// colour number comes from the waveform model).
void dsyPrelluxSetChanColor(uint16_t slotIndex, uint16_t position);
void dsyPrelluxSetChanHPosOffset(uint16_t position, uint16_t offset);
void dsyPrelluxAssignColorIDs();
void dsyPrelluxEnabChanTags(int32_t flag);
void dsyPrelluxNumActive(uint16_t count);
void dsyPrelluxNumRasters(uint16_t count);
void dsyPrelluxSetChanPriority(uint16_t position);
void dsyPrelluxSetCustomPixCombRule(uint16_t mode);
void dsyPrelluxSetPixCombRule();
void dsyPrelluxTmplTest(uint16_t position, uint16_t selection);
void dsyPrelluxTmplTestClear();
// Decay interval: 0 (each raster) for a non-zero flag, else 250.
void dsyPrelluxSetupDecayCopyAtRaster(int32_t flag);

// One-time engine set-up before the first raster channel set-up.
void dsyPrelluxSetupInit();
// The display ready for the automatic transfers of the fast raster acquisition.
void dsyPrelluxSetupEnableTx();
// One display-image transfer of count words; the caller locks the display interrupts.
void dsyPrelluxRunDimTx(uint32_t count);
void dsyPrelluxKillDimTx();
// Arms the transfer for the next vertical interval, once the scan line is stable
// and clear of the interval's start.
void dsyZVHStartNextRaster();
