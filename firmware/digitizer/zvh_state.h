// The fast raster state record and the calls through which the horizontal system
// hands it the time/div, acquisition mode, display settings and time interpolator;
// the buffer and sequencer timing tables and their look-ups; the trigger skew of the
// fast raster; leaving the XY raster for normal acquisition.
#pragma once
#include <cstdint>

#include "platform/hw/time_divs.h"   // timeDivs: seconds per division by index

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
static_assert(sizeof(ZvhState) == 22 * 4);
extern ZvhState zvhState;

// Time/div indexes 0 to 8 are the equivalent-time raster range.
constexpr int32_t ZVH_LAST_ET_INDEX = 8;
// Raster kinds of the set-up look-ups.
constexpr int32_t ZVH_SAMPLE_RASTER = 0;
constexpr int32_t ZVH_PKDET_RASTER = 1;
constexpr int32_t ZVH_XY_RASTER = 3;

// Buffer record: maps per bank, buffer bytes, decimation, compression code (the ET
// column spacing at indexes 0 to 8), trigger offset.
struct ZvhBufs {
    int32_t count;
    int32_t size;
    int32_t decimation;
    int32_t compress;
    int32_t trigOffset;
};
// Sequencer timing record (hold-offs and abort in ns, the RASTCTRL2 field, tick ns).
struct ZvhTimes {
    int32_t stdHoldOffTimeNs;
    int32_t mapTimeHoldOffNs;
    int32_t mapTimeAcqAbortNs;
    int32_t rastCtrl2;
    int32_t tickSize;
};

constexpr int ZVH_PKDET_FIRST = 10;   // the peak-detect rows start at index 10
constexpr int ZVH_PKDET_BUF_ROWS = 27;
extern ZvhBufs sampleBufs[TIME_DIV_ROWS];
extern ZvhBufs pkDetBufs[ZVH_PKDET_BUF_ROWS];
extern ZvhBufs pkDetBufsDot[ZVH_PKDET_BUF_ROWS];

// Sequencer timing tables: first index and rows of each.
struct ZvhTimesTable {
    const char* name;
    int32_t first;
    int32_t rows;
    const ZvhTimes* row;
};
extern const ZvhTimesTable vrskSampleTimes, vrskRt2SampleTimes, vrskRt4SampleTimes, vrskRt8SampleTimes;
extern const ZvhTimesTable vrskPkDetTimes, vrskRt2PkDetTimes, vrskRt4PkDetTimes, vrskRt8PkDetTimes;

// The current buffer and timing records of the last set-up; null before any.
extern ZvhBufs* usedBufs;
extern const ZvhTimes* usedTimes;

// Channel maps: a channel's bit within its demux (0 when off), chopped-format
// priority marks.
extern int16_t zvhChanChanIdMap[4];
extern int16_t zvhChanPriMap[4];

// Derives chanCount, bruskBy and demuxCount from the channels and tSetup; returns index.
int32_t determineChanAndBruskGlobals(int32_t index, int32_t chansOn);
// Selects the buffer and timing rows; indexes outside 0..36 and Brusk factors outside
// their timing table are refused (false, the current records kept).
bool findUsedBufsUsedTimes(int32_t index, int32_t mode, int32_t queueLength, int32_t offset, int32_t style);
// The buffer row for index, raster kind and style made current with the queue length
// and offset stored; null when the index is outside the table.
ZvhBufs* findUsedBufs(int32_t index, int32_t mode, int32_t queueLength, int32_t offset, int32_t style);
// The timing row for index, raster kind and the state's bruskBy made current; null
// when no table row covers it.
const ZvhTimes* findUsedTimes(int32_t index, int32_t mode);
// Factor of a compression code, and of the current record's code (1 before any set-up).
int32_t compressFactorOf(int32_t code);
int32_t findCompressFactor();
// Decimation of the buffer row (state's queue length and offset); 0 for a bad index.
int32_t findDrate(int32_t index, int32_t mode, int32_t style);
// n with 2^n = the current tick size (0 below 2).
int32_t zvhCalcTickExponent();
// Participating demux mask (bit k-1 = demux k) for the display format.
int32_t onDMUXS();
int32_t onDMUXSXY();
// Seconds from the first point of a channel to its trigger.
double zvhGetOffsetInTime(int32_t channel);

// Module switches: automatic brightness (1 for ON), brightness and gamma in percent,
// the skew adjustment in picoseconds, print switches.
extern int32_t flatWeight;
extern int32_t allowRollingBrusk;
extern int32_t zvhDebugEnableTags;
extern int32_t startAll;
extern int32_t extraGssStandardHoldoff;
extern int32_t NORTholdOffInNsForAutoBrightOFF;
extern int32_t ditherFrac;
extern int32_t scaling;
extern int32_t timeScaleDebug;
extern int32_t trigPosDebug;
extern int32_t zvhTrigPosDebug;
extern int32_t offsetBufsize;
extern int32_t offsetBufCount;
extern int32_t resetBufsize;
extern int32_t oldBufsize;
extern int32_t oldBufCounts;
// Demuxes 3 and 4 absent for XY.
extern int32_t prellux2Plus2Present;
extern int32_t autoBright;
extern float brightness;
extern float standingGamma;
extern int32_t offsetAdjustInPs;
extern int32_t zvhSkewDebug;
extern int32_t zvhTimeDivDebug;

// Trigger skew in seconds of the fast raster at a time/div index (0 to 36); the
// peak-detect table for PEAKdetect. Skew tables in picoseconds.
extern const int32_t zvhSkewTable[TIME_DIV_ROWS];
extern const int32_t zvhSkewTablePkDet[TIME_DIV_ROWS];
double zvhSkew(int32_t timePerDiv, uint32_t acqMode);
// Stores the time/div index, the channels (0 or less: channel 1), queue length and
// offset; the raster kind is peak detect above index 9 unless the mode is SAMple.
// An index outside 0..36 is refused with a message and changes nothing (-1).
int32_t zvhTimePerDivAndAcqMode(int32_t timePerDiv, uint32_t acqMode, int32_t chansOn,
                                int32_t queueLength, int32_t offset);
// Shell: the same with the state's channels, 1000 and 1000.
int32_t timePerDivSet(int32_t timePerDiv, uint32_t acqMode);
// The accessors store or return one word of the record and return their argument.
int32_t zvhSetChansOn(int32_t chansOn);
int32_t zvhSetAcqMode(int32_t acqMode);
uint32_t zvhSetDsyMode(uint32_t dsyMode);
uint32_t zvhGetDsyMode();
int32_t zvhSetTimePerDiv(int32_t timePerDiv);
int32_t zvhGetTimePerDiv();
int32_t zvhSetTimebaseMode(int32_t mode);
int32_t zvhSetChanCount(int32_t count);
int32_t zvhGetChanCount();
int32_t zvhSetDemuxCount(int32_t count);
int32_t zvhSetBruskBy(int32_t bruskBy);
int32_t zvhSetTimeInterpolator(int32_t interpolator);
uint32_t zvhSetAutoBright(uint32_t onOff);
float zvhSetBrightness(int32_t unused, float percent);
uint32_t zvhSetStyle(uint32_t style);
uint32_t zvhSetPersistMode(uint32_t persist);
uint32_t zvhSetFormat(uint32_t format);
void dumpPrelluxGlobals();
// Sets the fast raster up for the display format (stored as the format).
void setupZvh(uint32_t format);
// Set-ups asked of setupZvh since load.
int32_t zvhSetupCount();
// Leaves the fast raster kind: rasters stopped, acquisition frozen, compensation off,
// DSPs reset, the raster words cleared and the digitizers back in their default state.
void unVrsk();
