// Pixmap waveforms on the screen: 200 rows by 500 columns of 64-bit hit counts
// (fast raster or waveform-database accumulation). The trace engine cannot draw
// them, so every non-zero count becomes one of the intensity levels 2-15 and the
// levels go, row by row, straight into the destination plane through the pixel
// port; each pixmap row is two display rows, row 0 at the bottom of the plane.
// Runs of hits closer than the burst gap are one read-modify-write of the port.
// Display executor's task only.
#pragma once
#include <cstdint>

class WfmFacade;
struct DsyTraceSetup;
struct DsyTxEntry;

constexpr int DSY_PIXMAP_ROWS = 200;
constexpr int DSY_PIXMAP_COLS = 500;
constexpr int DSY_PIXMAP_LEVELS = 15;   // break points
// Storage type of a pixmap stored row by row (any other: column by column).
constexpr uint32_t DSY_PIXMAP_ROW_MAJOR = 4;

// The pixel-port area of one burst and its space (3 update plane, 4 reference
// and template plane).
struct DsyRefSlice {
    int32_t firstColumn, firstRow;
    int32_t endColumn, endRow;   // exclusive
    uint16_t space;
};

// Combination of a burst's levels (one per column of the burst) with the pixels
// read, over the burst's two display rows: accum holds 2 x width pixels.
typedef void (*DsyPixmapRule)(uint8_t* accum, const uint8_t* levels, int32_t width, uint8_t idBits, int32_t force);

// Horizontal and vertical parameters (no pixel offsets); draws when the record's
// draw enable is 1 and marks what the frame holds.
void dsyCookPixmap(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int32_t zoom);
// Renders the pixmap (200 x 500 counts in the record's storage order).
void dsyTRProcessPixmap(DsyTraceSetup* setup, const uint64_t* pixmap);
void processRowAsPixel(const uint8_t* levels, int32_t displayRow, int32_t force, uint8_t idBits, DsyPixmapRule rule);
void processBurst(int32_t displayRow, int32_t first, int32_t last, int32_t gaps, const uint8_t* levels, uint8_t idBits,
                  int32_t force, DsyPixmapRule rule);
// A live pixel takes the level unless a lower identifier holds it; a reference
// pixel takes it only when empty (or forced), keeping the template bits 6 and 7.
void processUpdateRule(uint8_t* accum, const uint8_t* levels, int32_t width, uint8_t idBits, int32_t force);
void processRefRule(uint8_t* accum, const uint8_t* levels, int32_t width, uint8_t idBits, int32_t force);
// Intensity level (2-15) of a count from the 64-bit or the 32-bit break points.
int32_t brightAdj(uint32_t countHigh, uint32_t countLow);
int32_t brightAdjUL(uint32_t count);
// Alternative row writer through pixel-port DMA (not used by the renderer).
void processRowAsLine(const uint8_t* levels, int32_t displayRow, int32_t force, uint8_t idBits);
// Logs the seconds from time hack 0 to each later one that is set.
extern "C" void dsyDumpTimehacks();

// ---- Module state (shell and tests read it) ----
extern int32_t dsyPMBurstGap;   // empty columns that end a burst (3)
extern uint16_t usRowBins[DSY_PIXMAP_ROWS];
extern uint32_t ulNarrowBPts[DSY_PIXMAP_LEVELS];
extern uint64_t ullBPts[DSY_PIXMAP_LEVELS];
extern uint8_t ucAddIn[DSY_PIXMAP_COLS];
extern DsyRefSlice dsyRefSlice;
extern uint8_t ucAccum[2 * DSY_PIXMAP_COLS];
constexpr int DSY_TIMEHACKS = 6;
extern uint64_t ullDsyTimehacks[DSY_TIMEHACKS];
