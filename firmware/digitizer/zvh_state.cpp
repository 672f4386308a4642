/*
 * Holds the fast raster's tables, its current settings and the rows in use, and derives from them
 * what the set-up steps need. The setters store into zvhState and a few globals;
 * determineChanAndBruskGlobals turns channels and interleave into channel, demux and Brusk counts;
 * findUsedTimes picks its timing table by that Brusk count, so it has to run afterwards. The
 * lookups leave their results in usedBufs and usedTimes, which later helpers read. No demux
 * register is written here, so a changed setting shows once the set-up code reads it again.
 */
#include "digitizer/zvh_state.h"

#include <cmath>
#include <cstdio>

#include "acquisition/horizontal/acq_setup_records.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"

namespace {

// Setting codes as callers pass them. Some setters store them unchanged, as for the display mode;
// others reduce them to 0 or 1, as zvhSetStyle does with kVectors.
constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kXy = 0x000DC004;
constexpr uint32_t kXyz = 0x0058C004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kVectors = 0x000D8004;

constexpr int kTimeDivs = TIME_DIV_ROWS;

}  // namespace

// Picoseconds by time/div index; 18 and above are 0.
const int32_t zvhSkewTable[kTimeDivs] = {-9996,  -9998,  -10000, -10001, -9993,  -10000,
                                             -10050, -10080, -10300, -11200, -11600, -14500,
                                             -16500, 53000,  172000, 392800, 412800, 400000};
// Equal to zvhSkewTable for indexes 0 to 9 and again from 15 on; the two differ for 10 to 14.
const int32_t zvhSkewTablePkDet[kTimeDivs] = {-9996,  -9998,  -10000, -10001, -9993,  -10000,
                                                  -10050, -10080, -10300, -11200, -11000, 68800,
                                                  69600,  52800,  192800, 392800, 412800, 400000};

// Indexed directly by time/div. The tables are writable because findUsedBufs stores the queue
// length and offset of the current request in the chosen row.
ZvhBufs sampleBufs[TIME_DIV_ROWS] = {
    {255, 0, 2, 400, 0},
    {255, 0, 2, 320, 0},
    {255, 0, 2, 160, 0},
    {255, 0, 2, 80, 0},
    {255, 0, 2, 64, 0},
    {255, 0, 2, 40, 0},
    {255, 0, 2, 16, 0},
    {255, 0, 2, 8, 0},
    {255, 0, 2, 4, 0},
    {128, 0, 2, 0, 0},
    {31, 0, 2, 1, 0},
    {16, 0, 2, 4, 0},
    {4, 0, 2, 64, 0},
    {4, 0, 5, 64, 0},
    {2, 0, 10, 64, 0},
    {1, 0, 20, 64, 0},
    {1, 0, 20, 24, 0},
    {1, 0, 20, 68, 0},
    {1, 0, 20, 128, 0},
    {1, 0, 20, 88, 0},
    {1, 0, 20, 132, 0},
    {1, 0, 20, 192, 0},
    {1, 0, 50, 192, 0},
    {1, 0, 50, 193, 0},
    {1, 0, 100, 193, 0},
    {1, 0, 250, 193, 0},
    {1, 0, 500, 193, 0},
    {1, 0, 1000, 193, 0},
    {1, 0, 2500, 193, 0},
    {1, 0, 5000, 193, 0},
    {1, 0, 10000, 193, 0},
    {1, 0, 25000, 193, 0},
    {1, 0, 50000, 193, 0},
    {1, 0, 100000, 193, 0},
    {1, 0, 250000, 193, 0},
    {1, 0, 500000, 193, 0},
    {1, 0, 1000000, 193, 0},
};

// Row 0 belongs to index ZVH_PKDET_FIRST, so a lookup subtracts that first. This set serves style
// 0, which zvhSetStyle selects for vectors.
ZvhBufs pkDetBufs[ZVH_PKDET_BUF_ROWS] = {
    {31, 0, 4, 0, 0},
    {31, 0, 10, 0, 0},
    {8, 0, 10, 1, 0},
    {2, 0, 10, 4, 0},
    {1, 0, 20, 4, 0},
    {1, 0, 40, 4, 0},
    {1, 0, 50, 9, 0},
    {1, 0, 50, 19, 0},
    {1, 0, 50, 39, 0},
    {1, 0, 50, 73, 0},
    {1, 0, 50, 129, 0},
    {1, 0, 50, 131, 0},
    {1, 0, 100, 132, 0},
    {1, 0, 100, 137, 0},
    {1, 0, 200, 137, 0},
    {1, 0, 500, 137, 0},
    {1, 0, 1000, 137, 0},
    {1, 0, 2000, 137, 0},
    {1, 0, 5000, 137, 0},
    {1, 0, 10000, 137, 0},
    {1, 0, 20000, 137, 0},
    {1, 0, 50000, 137, 0},
    {1, 0, 100000, 137, 0},
    {1, 0, 200000, 137, 0},
    {1, 0, 500000, 137, 0},
    {1, 0, 1000000, 137, 0},
    {1, 0, 2000000, 137, 0},
};

// The peak-detect rows for style 1, laid out like pkDetBufs; the two must keep the same number of
// rows because they share one index calculation.
ZvhBufs pkDetBufsDot[ZVH_PKDET_BUF_ROWS] = {
    {31, 0, 4, 1, 0},
    {31, 0, 10, 1, 0},
    {8, 0, 10, 3, 0},
    {2, 0, 10, 9, 0},
    {1, 0, 20, 9, 0},
    {1, 0, 40, 9, 0},
    {1, 0, 50, 19, 0},
    {1, 0, 50, 39, 0},
    {1, 0, 50, 71, 0},
    {1, 0, 50, 129, 0},
    {1, 0, 50, 131, 0},
    {1, 0, 50, 135, 0},
    {1, 0, 100, 137, 0},
    {1, 0, 100, 193, 0},
    {1, 0, 200, 193, 0},
    {1, 0, 500, 193, 0},
    {1, 0, 1000, 193, 0},
    {1, 0, 2000, 193, 0},
    {1, 0, 5000, 193, 0},
    {1, 0, 10000, 193, 0},
    {1, 0, 20000, 193, 0},
    {1, 0, 50000, 193, 0},
    {1, 0, 100000, 193, 0},
    {1, 0, 200000, 193, 0},
    {1, 0, 500000, 193, 0},
    {1, 0, 1000000, 193, 0},
    {1, 0, 2000000, 193, 0},
};

namespace {

// Timing rows for a Brusk count of 0 or 1. The tables for higher ratios are shorter, which is why
// a time/div that works here can be refused with Brusk on.
const ZvhTimes vrskSampleTimesRows[] = {
    {8000, 4096, 10000, 11, 64},
    {8000, 4096, 10000, 11, 64},
    {8000, 4096, 10000, 11, 64},
    {5632, 4096, 10000, 11, 64},
    {5632, 4096, 10000, 11, 64},
    {5632, 4096, 10000, 11, 64},
    {5632, 4096, 10000, 11, 64},
    {4352, 4352, 10000, 11, 64},
    {8700, 8700, 10000, 11, 64},
    {8000, 8000, 20000, 12, 64},
    {16000, 16000, 50000, 12, 64},
    {16000, 16000, 50000, 12, 64},
    {40000, 40000, 100000, 13, 64},
    {38988, 38988, 100000, 13, 64},
    {27488, 27488, 100000, 13, 64},
    {44992, 44992, 200000, 14, 64},
    {4992, 4992, 200000, 14, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
};
const ZvhTimes vrskRt2SampleTimesRows[] = {
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {4032, 2640, 10000, 11, 64},
    {3264, 5280, 20000, 12, 64},
    {3264, 8288, 50000, 12, 64},
    {6016, 8288, 50000, 12, 64},
    {15104, 16560, 80000, 13, 64},
    {8768, 16560, 100000, 13, 64},
    {4000, 16560, 100000, 13, 64},
    {4000, 33120, 200000, 14, 64},
    {4000, 33120, 200000, 14, 64},
    {1, 0, 0, 0, 64},
    {1, 0, 0, 0, 64},
};
const ZvhTimes vrskRt4SampleTimesRows[] = {
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {1856, 2640, 10000, 11, 64},
    {1856, 2640, 10000, 11, 64},
    {1536, 1512, 20000, 12, 64},
    {3648, 3625, 50000, 12, 64},
    {3248, 3250, 50000, 12, 64},
    {8128, 8125, 80000, 13, 64},
    {6272, 6250, 100000, 13, 64},
    {4000, 16560, 100000, 13, 64},
    {4000, 33120, 200000, 14, 64},
    {4000, 33120, 200000, 14, 64},
};
const ZvhTimes vrskRt8SampleTimesRows[] = {
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {4000, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {2048, 2640, 10000, 11, 64},
    {512, 1512, 20000, 12, 64},
    {1800, 3625, 50000, 12, 64},
    {1800, 3250, 50000, 12, 64},
    {4000, 8125, 80000, 13, 64},
    {3100, 6250, 100000, 13, 64},
    {2000, 16560, 100000, 13, 64},
    {4000, 33120, 200000, 14, 64},
    {4000, 33120, 200000, 14, 64},
};
// Starts at time/div index 10, as its descriptor below says; a row inserted at the top would shift
// the timing of each index after it.
const ZvhTimes vrskPkDetTimesRows[] = {
    {9216, 9216, 50000, 12, 64},
    {9216, 9216, 50000, 12, 64},
    {9216, 9216, 50000, 12, 64},
    {39040, 38988, 100000, 13, 64},
    {27520, 27488, 100000, 13, 64},
    {34816, 34816, 200000, 14, 64},
    {4992, 4992, 200000, 14, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {5120, 4992, 0, 0, 64},
    {5120, 4992, 0, 0, 64},
    {6144, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
    {4992, 4992, 0, 0, 64},
};
const ZvhTimes vrskRt2PkDetTimesRows[] = {
    {3264, 8288, 50000, 12, 64},
    {6016, 8288, 50000, 12, 64},
    {15040, 16560, 80000, 13, 64},
    {8768, 16560, 100000, 13, 64},
    {4032, 16560, 100000, 13, 64},
    {4032, 33120, 200000, 14, 64},
    {4032, 33120, 200000, 14, 64},
    {1, 0, 0, 0, 64},
};
const ZvhTimes vrskRt4PkDetTimesRows[] = {
    {3648, 3625, 50000, 12, 64},
    {3264, 3250, 50000, 12, 64},
    {8128, 8125, 80000, 13, 64},
    {6272, 6250, 100000, 13, 64},
    {4032, 16560, 100000, 13, 64},
    {4032, 33120, 200000, 14, 64},
    {4032, 33120, 200000, 14, 64},
};
const ZvhTimes vrskRt8PkDetTimesRows[] = {
    {3648, 3625, 50000, 12, 64},
    {3264, 3250, 50000, 12, 64},
    {8128, 8125, 80000, 13, 64},
    {6272, 6250, 100000, 13, 64},
    {4032, 16560, 100000, 13, 64},
    {4032, 33120, 200000, 14, 64},
    {4032, 33120, 200000, 14, 64},
};

}  // namespace


// A descriptor gives the name used in messages, the first time/div index, the row count and the
// rows. The count is written by hand and is the bound findUsedTimes checks against, so it has to
// change whenever rows are added or removed.
const ZvhTimesTable vrskSampleTimes = {"vrskSampleTimes", 0, 37, vrskSampleTimesRows};

const ZvhTimesTable vrskRt2SampleTimes = {"vrskRt2SampleTimes", 0, 19, vrskRt2SampleTimesRows};

const ZvhTimesTable vrskRt4SampleTimes = {"vrskRt4SampleTimes", 0, 17, vrskRt4SampleTimesRows};

const ZvhTimesTable vrskRt8SampleTimes = {"vrskRt8SampleTimes", 0, 17, vrskRt8SampleTimesRows};

// First index 10: a lookup for index 12 reads row 2.
const ZvhTimesTable vrskPkDetTimes = {"vrskPkDetTimes", 10, 28, vrskPkDetTimesRows};

// Covers indexes 10 to 17; index 18 is refused.
const ZvhTimesTable vrskRt2PkDetTimes = {"vrskRt2PkDetTimes", 10, 8, vrskRt2PkDetTimesRows};

// Covers indexes 10 to 16, one fewer than the table for a ratio of 2.
const ZvhTimesTable vrskRt4PkDetTimes = {"vrskRt4PkDetTimes", 10, 7, vrskRt4PkDetTimesRows};

const ZvhTimesTable vrskRt8PkDetTimes = {"vrskRt8PkDetTimes", 10, 7, vrskRt8PkDetTimesRows};

namespace {

// Working copy of the chosen row. Halving the count or applying the debug offsets here leaves the
// tables as they are, so the next lookup starts from the original count.
ZvhBufs usedBufsRecord{};

bool validIndex(int32_t index) { return index >= 0 && index < kTimeDivs; }

}  // namespace

// Null until the first successful lookup; afterwards it points at the working copy, whose contents
// change with each lookup. Do not keep the pointer to remember an earlier row.
ZvhBufs* usedBufs = nullptr;
// Points straight into the constant tables, and is null until a timing lookup has succeeded.
const ZvhTimes* usedTimes = nullptr;
// The enable bit each channel was given by zvhSetupGssAndDmaMode when Brusk is 0 or 1; 0 means the
// channel is off or has no demux.
int16_t zvhChanChanIdMap[4] = {0, 0, 0, 0};
// An entry of 1 makes the set-up write priority bits for that channel, and this applies when Brusk
// is 0.
int16_t zvhChanPriMap[4] = {0, 0, 0, 0};

// Initialised by position, so adding or moving a field of ZvhState means changing this list to
// match.
ZvhState zvhState = {1, 1, 0, static_cast<int32_t>(kYt), static_cast<int32_t>(kOff), 18, 0, 1, 0,
                     static_cast<int32_t>(kOff), 1, 80000, 0, 0, 1, {0, 0, 0, 0}, 6336, 5000, 0};

// Non-zero fills the weight RAM with 1 throughout; 0 selects the falling curve of
// setAllDemuxWeightRam.
int32_t flatWeight = 1;
// At 0 the Brusk count is held at 1 whatever interleave ratio tSetup asks for.
int32_t allowRollingBrusk = 1;
int32_t zvhDebugEnableTags = 1;
int32_t startAll = 1;
int32_t extraGssStandardHoldoff = 0;
// Added to the standard hold-off on ET indexes while autoBright is 0.
int32_t NORTholdOffInNsForAutoBrightOFF = 1120;
int32_t ditherFrac = 0;
int32_t scaling = 0;
int32_t timeScaleDebug = 0;
int32_t trigPosDebug = 0;
int32_t zvhTrigPosDebug = 0;
// These five are read by setupDemuxForZvh when trigPosDebug is 1: the offsets are added to the
// current size and count, or, with resetBufsize at 1, the old values replace both.
int32_t offsetBufsize = 0;
int32_t offsetBufCount = 0;
int32_t resetBufsize = 0;
int32_t oldBufsize = 0;
int32_t oldBufCounts = 0;
int32_t prellux2Plus2Present = 0;
// Chooses between the MAX_PIX and TIME_SCALE DSP programs, so a change needs a full set-up and not
// just new parameters.
int32_t autoBright = 1;
float brightness = 60.0f;
float standingGamma = 60.0f;
int32_t offsetAdjustInPs = 0;
int32_t zvhSkewDebug = 0;
int32_t zvhTimeDivDebug = 0;

// Returns the skew in seconds. acqMode is the setting code here, not the raster kind used by the
// row lookups. For index 0 and no adjustment: (-9996 - 400) * 1e-12, or -10.396 ns; from index 18
// on the table part is 0, leaving -400 ps.
double zvhSkew(int32_t timePerDiv, uint32_t acqMode)
{
    if (zvhSkewDebug)
        std::printf("timePerDiv = %ld  acqMode = %ld\n", static_cast<long>(timePerDiv), static_cast<long>(acqMode));
    SYS_ASSERT(validIndex(timePerDiv));
    // Repeats the asserted condition so that the tables are not read out of range if the assertion
    // returns.
    if (!validIndex(timePerDiv))
        return 0.0;
    const int32_t ps = acqMode == kPeakDetect ? zvhSkewTablePkDet[timePerDiv] : zvhSkewTable[timePerDiv];
    return (ps - 400 + offsetAdjustInPs) * 1e-12;
}

// Records a request in zvhState without touching the hardware. An index out of range returns -1
// before anything is stored, so the earlier request stays whole.
int32_t zvhTimePerDivAndAcqMode(int32_t timePerDiv, uint32_t acqMode, int32_t chansOn, int32_t queueLength,
                                int32_t offset)
{
    if (!validIndex(timePerDiv)) {
        std::printf("time/div index %ld refused: 0 to %d\n", static_cast<long>(timePerDiv), kTimeDivs - 1);
        return -1;
    }
    zvhState.timePerDiv = timePerDiv;
    // With no channels given, channel bit 0 is taken, so the recorded mask is not left empty.
    zvhState.chansOn = chansOn > 0 ? chansOn : 1;
    zvhState.queueLength = queueLength;
    zvhState.offset = offset;
    if (zvhTimeDivDebug)
        std::printf("queueLength = %ld  offset = %ld  tpd = %ld\n", static_cast<long>(queueLength),
                    static_cast<long>(offset), static_cast<long>(timePerDiv));
    // Peak detect is kept from index 10 on; at index 9 or below the mode is stored as 0 even when
    // peak detect was asked for.
    zvhState.acqMode = timePerDiv > 9 && acqMode != kSample ? 1 : 0;
    return timePerDiv;
}

// Changes the time/div while keeping the recorded channels, and resets queue length and offset to
// 1000.
int32_t timePerDivSet(int32_t timePerDiv, uint32_t acqMode)
{
    return zvhTimePerDivAndAcqMode(timePerDiv, acqMode, zvhState.chansOn, 1000, 1000);
}

// Counts the low four channel bits and derives how the channels spread over the demuxes. The
// chansOn argument is used for the count but is not stored in zvhState. The index is passed back
// unchanged.
int32_t determineChanAndBruskGlobals(int32_t index, int32_t chansOn)
{
    int32_t count = 0;
    for (int bit = 0; bit < 4; ++bit)
        count += (chansOn >> bit) & 1;
    zvhState.chanCount = count;
    if (tSetup.chop == 2) {
        zvhState.bruskBy = 0;
        // With chop at 2 two channels share a demux, so the count is halved and rounded up: three
        // channels need two demuxes. Brusk 0 marks this case for the set-up steps.
        zvhState.demuxCount = (count + 1) / 2;
    } else {
        // Brusk needs an interleave ratio above 1, the switch on and the YT display mode. Two
        // channels at a ratio of 4 then give a demux count of 8; without Brusk each channel counts
        // once.
        const bool brusk = tSetup.ilvRatio > 1 && allowRollingBrusk && zvhState.dsyMode == static_cast<int32_t>(kYt);
        zvhState.bruskBy = brusk ? tSetup.ilvRatio : 1;
        zvhState.demuxCount = zvhState.bruskBy * count;
    }
    return index;
}

// Picks the buffer row, completes it with this request's size and offset, and makes a copy current
// through usedBufs. Style matters just for peak detect from ZVH_PKDET_FIRST on; a refused index
// returns null and leaves the current row in place.
ZvhBufs* findUsedBufs(int32_t index, int32_t mode, int32_t queueLength, int32_t offset, int32_t style)
{
    if (!validIndex(index)) {
        std::printf("zvh buffers: time/div index %ld refused\n", static_cast<long>(index));
        return nullptr;
    }
    ZvhBufs* row = &sampleBufs[index];
    if (mode == ZVH_PKDET_RASTER && index >= ZVH_PKDET_FIRST)
        row = style == 1 ? &pkDetBufsDot[index - ZVH_PKDET_FIRST] : &pkDetBufs[index - ZVH_PKDET_FIRST];
    // Written into the table row itself, so the row keeps the last size and offset used with it.
    row->size = queueLength;
    row->trigOffset = offset;
    usedBufsRecord = *row;
    if (tSetup.chop == 2)
        usedBufsRecord.count = row->count / 2;
    usedBufs = &usedBufsRecord;
    return usedBufs;
}

// Chooses the table from zvhState.bruskBy, so the result is wrong for the request unless
// determineChanAndBruskGlobals has run for it. Success also changes usedTimes; a refusal leaves
// the earlier row current.
const ZvhTimes* findUsedTimes(int32_t index, int32_t mode)
{
    const bool pkDet = mode == ZVH_PKDET_RASTER && index >= ZVH_PKDET_FIRST;
    const ZvhTimesTable* table = nullptr;
    switch (zvhState.bruskBy) {
    case 2: table = pkDet ? &vrskRt2PkDetTimes : &vrskRt2SampleTimes; break;
    case 4: table = pkDet ? &vrskRt4PkDetTimes : &vrskRt4SampleTimes; break;
    case 8: table = pkDet ? &vrskRt8PkDetTimes : &vrskRt8SampleTimes; break;
    // Takes both 1 and 0, the shared-demux case, as well as ratios without a table of their own.
    default: table = pkDet ? &vrskPkDetTimes : &vrskSampleTimes; break;
    }
    // The Brusk tables end early: a set-up outside them is refused, never read past.
    if (index < table->first || index >= table->first + table->rows) {
        std::printf("zvh timing: no %s row for time/div index %ld\n", table->name, static_cast<long>(index));
        return nullptr;
    }
    usedTimes = &table->row[index - table->first];
    return usedTimes;
}

bool findUsedBufsUsedTimes(int32_t index, int32_t mode, int32_t queueLength, int32_t offset, int32_t style)
{
    // Check both before either becomes current, so a refusal leaves a consistent pair.
    const ZvhBufs* keptBufs = usedBufs;
    const ZvhBufs keptRecord = usedBufsRecord;
    // The timing check comes first because the Brusk tables can refuse an index that the buffer
    // tables accept; at this point the buffer row has not been touched.
    if (!findUsedTimes(index, mode))
        return false;
    if (!findUsedBufs(index, mode, queueLength, offset, style)) {
        usedBufs = const_cast<ZvhBufs*>(keptBufs);
        usedBufsRecord = keptRecord;
        return false;
    }
    return true;
}

// Decodes a factor stored as a mantissa less one in the low six bits and a power of ten in the
// three bits above. Code 193 is 1 + 1 = 2 with exponent 3, so 2000; code 137 is 10 with exponent
// 2, so 1000; code 0 is 1. The largest result, 64 * 10^7, still fits 32 bits.
int32_t compressFactorOf(int32_t code)
{
    int32_t factor = (code & 0x3F) + 1;
    for (int32_t e = (code >> 6) & 7; e > 0; --e)
        factor *= 10;
    return factor;
}

// Decodes whichever row is current, so it belongs after findUsedBufs or findDrate. On ET rows the
// field is a bin count and not a code, so the caller leaves this out for them.
int32_t findCompressFactor() { return usedBufs ? compressFactorOf(usedBufs->compress) : 1; }

// More than a getter: it selects the row again and so replaces the contents of usedBufs, including
// size and offset, with those recorded in zvhState. A refused index gives 0, which the caller must
// not divide by.
int32_t findDrate(int32_t index, int32_t mode, int32_t style)
{
    const ZvhBufs* bufs = findUsedBufs(index, mode, zvhState.queueLength, zvhState.offset, style);
    if (!bufs)
        return 0;
    if (trigPosDebug == 1)
        std::printf("timePerDivArg = %ld  deciRate = %ld usedBufs2 = %ld \n", static_cast<long>(index),
                    static_cast<long>(bufs->decimation), static_cast<long>(bufs->decimation));
    return bufs->decimation;
}

// Log2 of the tick size, rounded down, for turning nanoseconds into ticks by a shift. 64 gives 6,
// which is also the answer before a timing row is chosen.
int32_t zvhCalcTickExponent()
{
    const int32_t tick = usedTimes ? usedTimes->tickSize : 64;
    int32_t n = 0;
    for (int32_t t = tick; t >= 2; t >>= 1)
        ++n;
    return n;
}

// In the XY modes channel bits 0 and 1 both lead to the first demux of channel 0. Bit 3 adds the
// first demux of channel 3 in kXy but not in kXyz.
int32_t onDMUXSXY()
{
    int32_t mask = 0;
    if (zvhState.chansOn & 3)
        mask |= tSetup.chanDemuxIds[0][0];
    if (zvhState.dsyMode == static_cast<int32_t>(kXy) && (zvhState.chansOn & 8))
        mask |= tSetup.chanDemuxIds[3][0];
    return mask & 15;
}

// Combines the demux ids of the channels that are on into one mask, as the DSP port calls expect.
// It depends on both zvhState.chansOn and the lists in tSetup, so it changes as soon as either
// does.
int32_t onDMUXS()
{
    if (zvhState.dsyMode == static_cast<int32_t>(kXy) || zvhState.dsyMode == static_cast<int32_t>(kXyz))
        return onDMUXSXY();
    int32_t mask = 0;
    for (int ch = 0; ch < TSETUP_CHANNELS; ++ch) {
        if (!(zvhState.chansOn & (1 << ch)))
            continue;
        // A zero ends a channel's list early, so ids stored after a gap would not be seen.
        for (int j = 0; j < TSETUP_DEMUX_IDS && tSetup.chanDemuxIds[ch][j] != 0; ++j)
            mask |= tSetup.chanDemuxIds[ch][j];
    }
    return mask & 15;
}

// The pre-trigger time is cut to whole sample intervals before the other parts are added. With a 2
// ns interval, 7 ns before the trigger counts as 6; adding 0.5 ns post-trigger time and no skew
// gives 6.5 ns. A bad channel or a zero interval gives 0.
double zvhGetOffsetInTime(int32_t channel)
{
    if (channel < 0 || channel >= TSETUP_CHANNELS || tSetup.siVal == 0.0f)
        return 0.0;
    const double si = tSetup.siVal;
    return std::trunc(tSetup.preTTime / si) * si + tSetup.postTTime + tSetup.chanSkew[channel];
}

// The plain setters store what they are given without a check; a mask of 0 stays 0 here, unlike in
// zvhTimePerDivAndAcqMode.
int32_t zvhSetChansOn(int32_t chansOn) { return zvhState.chansOn = chansOn; }
int32_t zvhSetAcqMode(int32_t acqMode) { return zvhState.acqMode = acqMode; }
uint32_t zvhSetDsyMode(uint32_t dsyMode)
{
    zvhState.dsyMode = static_cast<int32_t>(dsyMode);
    return dsyMode;
}
uint32_t zvhGetDsyMode() { return static_cast<uint32_t>(zvhState.dsyMode); }
// No range check here; the row lookups and setupDemuxForZvh check the index they are passed.
int32_t zvhSetTimePerDiv(int32_t timePerDiv) { return zvhState.timePerDiv = timePerDiv; }
int32_t zvhGetTimePerDiv() { return zvhState.timePerDiv; }
int32_t zvhSetTimebaseMode(int32_t mode) { return zvhState.timebaseMode = mode; }
// The channel, demux and Brusk counts set by hand last until determineChanAndBruskGlobals runs
// again, which each full set-up does first.
int32_t zvhSetChanCount(int32_t count) { return zvhState.chanCount = count; }
int32_t zvhGetChanCount() { return zvhState.chanCount; }
int32_t zvhSetDemuxCount(int32_t count) { return zvhState.demuxCount = count; }
int32_t zvhSetBruskBy(int32_t bruskBy) { return zvhState.bruskBy = bruskBy; }

void dumpPrelluxGlobals()
{
    // The participants are worked out at the time of the call, so the line reflects the current
    // tSetup as well as the record.
    std::printf("participants = 0x%lx\n", static_cast<unsigned long>(onDMUXS()));
    std::printf("chanson = 0x%lx\n", static_cast<unsigned long>(zvhState.chansOn));
    std::printf("acqMode = %ld\n", static_cast<long>(zvhState.acqMode));
    std::printf("bruskBy = %ld\n", static_cast<long>(zvhState.bruskBy));
    std::printf("chanCount = %ld\n", static_cast<long>(zvhState.chanCount));
    std::printf("demuxCount = %ld\n", static_cast<long>(zvhState.demuxCount));
    std::printf("timePerDiv = %ld\n", static_cast<long>(zvhState.timePerDiv));
    std::printf("dsyMode = %ld\n", static_cast<long>(zvhState.dsyMode));
    std::printf("numXys = %ld\n\n", static_cast<long>(zvhState.numXys));
}

// Stores 2 for an interpolator of 1 and 1 for other values, but returns the argument and not what
// was stored.
int32_t zvhSetTimeInterpolator(int32_t interpolator)
{
    zvhState.timebaseMode = interpolator == 1 ? 2 : 1;
    return interpolator;
}

uint32_t zvhSetAutoBright(uint32_t onOff)
{
    // Any code other than kOn counts as off.
    autoBright = onOff == kOn ? 1 : 0;
    return onOff;
}

// Records the percentage without sending it. The break points change when setAllDemuxBkPtFracs
// next runs, either in a set-up or through zvhSetDefaultBkPtFracs.
float zvhSetBrightness(int32_t, float percent)
{
    brightness = percent;
    standingGamma = percent;
    return percent;
}

uint32_t zvhSetStyle(uint32_t style)
{
    // Any style other than vectors becomes 1, which selects the pkDetBufsDot rows for peak detect
    // and sets a flag in the raster mode word.
    zvhState.style = style != kVectors ? 1 : 0;
    return style;
}

uint32_t zvhSetPersistMode(uint32_t persist)
{
    zvhState.persistMode = static_cast<int32_t>(persist);
    return persist;
}

// Writes the same field as zvhSetDsyMode. The format decides whether Brusk is allowed and how
// onDMUXS finds its demuxes, so the counts have to be derived again afterwards.
uint32_t zvhSetFormat(uint32_t format)
{
    zvhState.dsyMode = static_cast<int32_t>(format);
    return format;
}

// Shell calls to the lookups have the same side effects as program calls: findUsedBufs,
// findUsedTimes and findDrate change the current rows.
SHELL_FUNC(zvhSkew);
SHELL_FUNC(timePerDivSet);
SHELL_FUNC(determineChanAndBruskGlobals);
SHELL_FUNC(findUsedBufsUsedTimes);
SHELL_FUNC(findUsedBufs);
SHELL_FUNC(findUsedTimes);
SHELL_FUNC(findCompressFactor);
SHELL_FUNC(findDrate);
SHELL_FUNC(zvhCalcTickExponent);
SHELL_FUNC(onDMUXS);
SHELL_FUNC(onDMUXSXY);
SHELL_FUNC(zvhGetOffsetInTime);
SHELL_FUNC(zvhSetChansOn);
SHELL_FUNC(zvhSetAcqMode);
SHELL_FUNC(zvhSetDsyMode);
SHELL_FUNC(zvhGetDsyMode);
SHELL_FUNC(zvhSetTimePerDiv);
SHELL_FUNC(zvhGetTimePerDiv);
SHELL_FUNC(zvhSetTimebaseMode);
SHELL_FUNC(zvhSetChanCount);
SHELL_FUNC(zvhGetChanCount);
SHELL_FUNC(zvhSetDemuxCount);
SHELL_FUNC(zvhSetBruskBy);
SHELL_FUNC(dumpPrelluxGlobals);
// Published as variables and read afresh each time the code needs them, so a value set from the
// shell applies from the next set-up or call that reads it.
SHELL_VAR(flatWeight);
SHELL_VAR(allowRollingBrusk);
SHELL_VAR(zvhDebugEnableTags);
SHELL_VAR(startAll);
SHELL_VAR(extraGssStandardHoldoff);
SHELL_VAR(NORTholdOffInNsForAutoBrightOFF);
SHELL_VAR(ditherFrac);
SHELL_VAR(scaling);
SHELL_VAR(timeScaleDebug);
SHELL_VAR(trigPosDebug);
SHELL_VAR(zvhTrigPosDebug);
SHELL_VAR(offsetBufsize);
SHELL_VAR(offsetBufCount);
SHELL_VAR(resetBufsize);
SHELL_VAR(oldBufsize);
SHELL_VAR(oldBufCounts);
SHELL_VAR(prellux2Plus2Present);
SHELL_FUNC(zvhTimePerDivAndAcqMode);
SHELL_FUNC(zvhSetTimeInterpolator);
SHELL_FUNC(zvhSetAutoBright);
SHELL_FUNC(zvhSetBrightness);
SHELL_FUNC(zvhSetStyle);
SHELL_FUNC(zvhSetPersistMode);
SHELL_FUNC(zvhSetFormat);
SHELL_VAR(autoBright);
SHELL_VAR(brightness);
SHELL_VAR(standingGamma);
SHELL_VAR(offsetAdjustInPs);
SHELL_VAR(zvhSkewDebug);
SHELL_VAR(zvhTimeDivDebug);
