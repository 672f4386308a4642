// Service routines kept with the waveform memory (kernel shell): page write
// protection, processor resets, text dumps of pixel-map curves and the platform
// enumeration translation.
#pragma once
#include <cstdint>

#include "vxWorks.h"

// A pixel-map curve: 500 rows of 200 entries of 8 bytes.
#define PIXMAP_CURVE_ROWS 500
#define PIXMAP_CURVE_COLS 200

// Address of the board's hard-reset register (a byte).
extern UINT32 ppc740HwResetAddress;

// Write-protects the whole pages of [start, start + size); start must be page aligned.
void writeProtectMemory(char* start, long size);
void sw740Reset();
void hw740Reset();
// Writes the lower 32 bits of every entry of the curve, a row per line; without a
// file name nothing is written.
void wfmDumpCalvixPixMapCurveBuffer(const uint64_t* buffer, const char* fileName);
// The same from the curve of a waveform file (big-endian entries after its 820
// bytes of headers), when dump is non-zero and both files opened.
void wfmDumpPixMapCurveDataFromFile(const char* inName, int dump, const char* outName);
// The identifier of a platform enumeration code, or -1.
int translateCalvix2Qrs(int32_t code);
