// The fast raster mode as the display side sees it: whether the rasters run (the
// acquisition executor enables and disables the mode), how many raster streams a map
// brings, and where the display-image transfer puts the next map. The fast raster
// module (digitizer) registers the last two; the display reaches them here so that
// neither includes the other.
#pragma once
#include <cstdint>

// Kept for tests of the display executor: a run that delivers nothing.
extern int32_t zvhSimNoRequest;

void zvhHwStartRasters();
void zvhHwKillRasters();
bool zvhHwRastersRunning();
bool zvhHwServiceRequested();

struct ZvhHwHooks {
    int32_t (*rasterCount)();   // raster streams of one map
    int32_t (*mapWords)();      // 16-bit words one map transfer brings
    void* (*bitmapBuffer)();    // the bitmap buffer the next map fills
    int32_t bitmapBytes;        // its size
    // Probes the first row of the buffer just filled: blank streams, -1 on a bad header.
    int32_t (*probe)(const void* firstRow, int32_t streams);
    int32_t (*chanCount)();     // channels taking part (1 to 4)
};
void zvhHwRegister(const ZvhHwHooks& hooks);
// 0 / null until the fast raster module registered.
int32_t zvhHwRasterCount();
int32_t zvhHwMapWords();
void* zvhHwBitmapBuffer();
int32_t zvhHwBitmapBytes();
int32_t zvhHwProbe(const void* firstRow, int32_t streams);
int32_t zvhHwChanCount();
