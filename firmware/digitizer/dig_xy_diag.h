// The fast raster XY diagnostic (table entry 73): demux B, driven as the X-Y raster
// engine from the demuxes' own ramp or pseudo-random source, must hand the processor
// its raster points on the expected diagonal. One retry after the demux phase
// calibration. Also the restore of the demux and GTL registers afterwards and three
// shell routines for XY bring-up.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

// DATASRC bits ORed into DIAGREG (0x100 pseudo-random, 0x80 internal ramp).
extern int32_t diag_data_ramp_or_random;
// Bring-up history of xyQb.
extern uint16_t qbRastEvC[5];
extern uint16_t qbRastEvB[5];
extern uint32_t qbTimeTrack[5];

// The name of a demux set (bit 0 demux A to bit 3 demux D): "", "A", "B", "A-B", ...
const char* xyDemuxSetName(int32_t mask);
// Where demux B's points must lie: 483 + 2 x ((PHASEREG B & 7) - (PHASEREG A & 7)).
int32_t xyExpectedPosition(int32_t phaseB, int32_t phaseA);

int32_t vrskXYdiag(int32_t ignored, TestParams_s* params, char* result);
int32_t vrskXYdiagSetup(int32_t xyz, int32_t pass, TestParams_s* params, char* result);
int32_t vrskXYdiagCheck(int32_t xyz, int32_t ignored, TestParams_s* params, char* result);
int32_t minSetForXY(int32_t twoDemux, int32_t dataSource, int32_t nibbleSelector);
void unVrskForDiag();
void shutDownPrelluxHw();
void putRegistersToNormalMode();
int32_t digPrelluxXYConf(TestParams_s* params, char* result);

// Shell service routines.
void testXY(int32_t twoDemux, int32_t dataSource, int32_t nibbleSelector);
int32_t xyQb(int32_t twoDemux, int32_t nibbleSelector);
void qbCheckHistory();
