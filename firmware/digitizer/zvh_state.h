// The fast raster state record and the calls through which the horizontal system
// hands it the time/div, acquisition mode, display settings and time interpolator;
// the trigger skew of the fast raster; leaving the XY raster for normal acquisition.
#pragma once
#include <cstdint>

struct ZvhState {
    int32_t chanCount;        // channels taking part
    int32_t chansOn;          // channel mask, bit 0 = channel 1
    int32_t acqMode;          // 1 peak-detect raster, 0 sample raster
    int32_t dsyMode;          // display format enumerator (YT, XY, XYZ)
    int32_t persistMode;      // persistence enumerator as received
    int32_t timePerDiv;       // time/div index 0 to 36
    int32_t style;            // 1 unless the display style is vectors
    int32_t timebaseMode;     // 2 when the trigger's time interpolator reads 1, else 1
    int32_t stopAfterCount;
    int32_t stopAfterMode;
    int32_t demuxCount;
    int32_t maxAcqCount;
    int32_t numXys;
    int32_t inputPending;
    int32_t bruskBy;
    int32_t tagMasks[4];
    int32_t queueLength;
    int32_t offset;
    int32_t spare;
};
extern ZvhState zvhState;

// Module switches: automatic brightness (1 for ON), brightness and gamma in percent,
// the skew adjustment in picoseconds, print switches.
extern int32_t autoBright;
extern float brightness;
extern float standingGamma;
extern int32_t offsetAdjustInPs;
extern int32_t zvhSkewDebug;
extern int32_t zvhTimeDivDebug;

// Trigger skew in seconds of the fast raster at a time/div index (0 to 36); the
// peak-detect table for PEAKdetect.
double zvhSkew(int32_t timePerDiv, uint32_t acqMode);
// Stores the time/div index, the channels (0 or less: channel 1), queue length and
// offset; the raster kind is peak detect above index 9 unless the mode is SAMple.
void zvhTimePerDivAndAcqMode(int32_t timePerDiv, uint32_t acqMode, int32_t chansOn,
                             int32_t queueLength, int32_t offset);
// The accessors return their argument.
int32_t zvhSetTimeInterpolator(int32_t interpolator);
uint32_t zvhSetAutoBright(uint32_t onOff);
float zvhSetBrightness(int32_t unused, float percent);
uint32_t zvhSetStyle(uint32_t style);
uint32_t zvhSetPersistMode(uint32_t persist);
uint32_t zvhSetFormat(uint32_t format);
// Sets the fast raster up for the display format (stored as the format).
void setupZvh(uint32_t format);
// Set-ups asked of setupZvh since load.
int32_t zvhSetupCount();
// Leaves the fast raster kind: rasters stopped, acquisition frozen, compensation off,
// DSPs reset, the raster words cleared and the digitizers back in their default state.
void unVrsk();
