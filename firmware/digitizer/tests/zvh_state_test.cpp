// The fast raster state the horizontal system sets: time/div and raster kind, the
// display settings, the trigger skew, and leaving the raster for normal acquisition.
#include "digitizer/zvh_state.h"

#include <gtest/gtest.h>

#include "acquisition/horizontal/acq_setup_records.h"
#include "acqboard_registers.h"
#include "demux_dsp_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace {

// The settings as the setters take them: whole identifiers, not small ordinals. The state reduces
// some to 0 or 1 (style, raster kind) and keeps others whole (format, persistence).
constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kHiRes = 0x000A4004;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kVectors = 0x000D8004;
constexpr uint32_t kDots = 0x000C0004;
constexpr uint32_t kXy = 0x000DC004;
constexpr uint32_t kXyz = 0x0058C004;
constexpr uint32_t kYt = 0x000E0004;

TEST(ZvhState, TimePerDivChannelsAndRasterKind)
{
    // These two values are the ones present at load, so this test has to run before anything else
    // in the process sets the state.
    EXPECT_EQ(18, zvhState.timePerDiv);
    EXPECT_EQ(6336, zvhState.queueLength);
    // chans is the mask handed in and chansOn the one the state must hold: 0 and -2 both become 1,
    // while 3, 8 and 15 pass unchanged.
    struct Case {
        int32_t index;
        uint32_t mode;
        int32_t chans;
        int32_t chansOn, rasterKind;
    };
    // Raster kind 1 needs both a mode other than sample and an index of 10 or more: peak detect
    // gives 0 at 9 and 1 at 10, and sample at 10 still gives 0.
    const Case cases[] = {
        {9, kPeakDetect, 3, 3, 0},  {10, kPeakDetect, 0, 1, 1}, {10, kSample, -2, 1, 0},
        {13, kHiRes, 15, 15, 1},    {2, kHiRes, 8, 8, 0},
    };
    for (const Case& c : cases) {
        // Queue length and offset differ from each other in each case (709 and 9 for the first),
        // so swapped arguments would show.
        zvhTimePerDivAndAcqMode(c.index, c.mode, c.chans, 700 + c.index, c.index);
        EXPECT_EQ(c.index, zvhState.timePerDiv);
        EXPECT_EQ(c.chansOn, zvhState.chansOn) << c.chans;
        EXPECT_EQ(c.rasterKind, zvhState.acqMode) << c.index << " mode " << c.mode;
        EXPECT_EQ(700 + c.index, zvhState.queueLength);
        EXPECT_EQ(c.index, zvhState.offset);
    }
}

TEST(ZvhState, DisplaySettingsAndTriggerSkew)
{
    // The setter hands back the identifier it was given, while the state keeps 1 for dots and 0
    // for vectors.
    EXPECT_EQ(kDots, zvhSetStyle(kDots));
    EXPECT_EQ(1, zvhState.style);
    zvhSetStyle(kVectors);
    EXPECT_EQ(0, zvhState.style);
    // The state holds the setting plus one: interpolator 1 gives timebase mode 2, and 0 gives 1.
    EXPECT_EQ(1, zvhSetTimeInterpolator(1));
    EXPECT_EQ(2, zvhState.timebaseMode);
    zvhSetTimeInterpolator(0);
    EXPECT_EQ(1, zvhState.timebaseMode);
    zvhSetAutoBright(kOff);
    EXPECT_EQ(0, autoBright);
    zvhSetAutoBright(kOn);
    EXPECT_EQ(1, autoBright);
    // One call must reach both globals, and the first argument, 7, must not show up in the result.
    EXPECT_FLOAT_EQ(35.5f, zvhSetBrightness(7, 35.5f));
    EXPECT_FLOAT_EQ(35.5f, brightness);
    EXPECT_FLOAT_EQ(35.5f, standingGamma);
    zvhSetPersistMode(0x000C4004);
    EXPECT_EQ(0x000C4004, zvhState.persistMode);
    EXPECT_EQ(kXy, zvhSetFormat(kXy));
    EXPECT_EQ(static_cast<int32_t>(kXy), zvhState.dsyMode);

    // adjust is in picoseconds and skew in seconds. At index 36 the sample skew of -400 ps plus an
    // adjustment of 400 ps must come out as 0.
    struct Case {
        int32_t index;
        uint32_t mode;
        int32_t adjust;
        double skew;
    };
    // Index and mode both matter: at 11, peak detect expects 68400 ps and high resolution -14900
    // ps, and at 13, sample and peak detect differ by 200 ps.
    const Case cases[] = {
        {0, kSample, 0, -10396e-12},   {13, kSample, 0, 52600e-12},  {13, kPeakDetect, 0, 52400e-12},
        {11, kPeakDetect, 0, 68400e-12}, {11, kHiRes, 0, -14900e-12}, {36, kSample, 0, -400e-12},
        {36, kSample, 400, 0.0},
    };
    for (const Case& c : cases) {
        offsetAdjustInPs = c.adjust;
        // The tolerance is a millionth of a picosecond, so it absorbs only floating-point rounding
        // and no real table difference.
        EXPECT_NEAR(c.skew, zvhSkew(c.index, c.mode), 1e-18) << c.index << " mode " << c.mode;
    }
    // The adjustment is a global that zvhSkew reads, so it is put back to keep it out of later
    // tests.
    offsetAdjustInPs = 0;
}

TEST(ZvhState, LeavingTheRasterRestoresNormalAcquisition)
{
    raxInit();
    initSysWaiter();
    acqboardRegistersInstall();
    demuxDspSimInstall();
    // The four registers are preset to values other than those expected after unVrsk (0x0202
    // against 0, 0 against 0x1001, 0 against 0xFF, 5 against 0), so a register left untouched
    // fails the test.
    raxWrite(demuxRegister(DEMUX_INT_REG), 0, 0, 0x0202, nullptr);
    raxWrite(demuxRegister(DEMUX_DMAMODE), 0, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_DEMUXINREG), 0, 0, 0, nullptr);
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 5, nullptr);
    // The simulator's reset counts may not start at zero here, so they are noted first and only an
    // increase is checked.
    int resets[4];
    for (int k = 0; k < 4; ++k)
        resets[k] = demuxDspSimResetCount(k);

    unVrsk();
    // Registers are read with k from 1 to 4 but reset counts are indexed from 0, hence k - 1.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_INT_REG), k, 0)) << k;
        EXPECT_EQ(0x1001, raxRead(demuxRegister(DEMUX_DMAMODE), k, 0)) << k;
        EXPECT_EQ(0xFF, raxRead(demuxRegister(DEMUX_DEMUXINREG), k, 0)) << "default state " << k;
        EXPECT_GT(demuxDspSimResetCount(k - 1), resets[k - 1]) << k;
    }
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_DRAVOCREG), 0, 0));
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_ACQINIT), 0, 0)) << "acquisition frozen";
}

// Channel set-up of the tests below: channel k's digitizers as one-hot identifiers.
void setDemuxIds(std::initializer_list<std::initializer_list<int32_t>> perChannel)
{
    int ch = 0;
    for (const auto& ids : perChannel) {
        int j = 0;
        for (int32_t id : ids)
            tSetup.chanDemuxIds[ch][j++] = id;
        // The rest of the row is zeroed, as a zero ends a channel's list and identifiers of an
        // earlier set-up would otherwise be counted. A list must not exceed TSETUP_DEMUX_IDS
        // entries, and channels not given keep their rows.
        while (j < TSETUP_DEMUX_IDS)
            tSetup.chanDemuxIds[ch][j++] = 0;
        ++ch;
    }
}

TEST(ZvhLookups, BufferRowsAndCompressionFactors)
{
    tSetup.chop = 0;
    // mode is 1 for the peak-detect rows and 0 for the sample rows. style picks the compression:
    // at index 19 in mode 1, style 0 gives code 73 and factor 100, style 1 code 129 and factor
    // 200.
    struct Case {
        int32_t index, mode, style;
        int32_t count, decimation, code, factor;
    };
    const Case cases[] = {
        {0, 0, 1, 255, 2, 400, 17000000},   // an ET row: the code is the column spacing
        {9, 1, 1, 128, 2, 0, 1},            // no peak-detect rows below 10: the sample row
        {13, 0, 0, 4, 5, 64, 10},           {16, 0, 0, 1, 20, 24, 25},
        {19, 1, 0, 1, 50, 73, 100},         {19, 1, 1, 1, 50, 129, 200},
        {25, 1, 1, 1, 500, 193, 2000},      {36, 1, 0, 1, 2000000, 137, 1000},
        {36, 0, 0, 1, 1000000, 193, 2000},
    };
    for (const Case& c : cases) {
        // Size and trigger offset are derived from the index, so values left over from the
        // previous case cannot pass.
        const ZvhBufs* b = findUsedBufs(c.index, c.mode, 4000 + c.index, 300 + c.index, c.style);
        ASSERT_NE(nullptr, b) << c.index;
        EXPECT_EQ(usedBufs, b);
        EXPECT_EQ(c.count, b->count) << c.index << " mode " << c.mode;
        EXPECT_EQ(c.decimation, b->decimation) << c.index << " mode " << c.mode;
        EXPECT_EQ(c.code, b->compress) << c.index << " mode " << c.mode << " style " << c.style;
        EXPECT_EQ(4000 + c.index, b->size);
        EXPECT_EQ(300 + c.index, b->trigOffset);
        // findCompressFactor takes no arguments and works on the current record, so it has to
        // follow the findUsedBufs call of the same case.
        EXPECT_EQ(c.factor, findCompressFactor()) << c.index;
    }

    // The chopped format halves the current record's count, not the table's.
    tSetup.chop = 2;
    EXPECT_EQ(2, findUsedBufs(12, 0, 100, 0, 0)->count);
    EXPECT_EQ(4, sampleBufs[12].count);
    tSetup.chop = 0;

    // Decimation with the state's queue length and offset.
    zvhState.queueLength = 6336;
    zvhState.offset = 5000;
    // findDrate takes no size or offset. It makes the row current as a side effect, and the next
    // two checks see the state's values in it.
    EXPECT_EQ(100, findDrate(22, 1, 0));
    EXPECT_EQ(6336, usedBufs->size);
    EXPECT_EQ(5000, usedBufs->trigOffset);
}

TEST(ZvhLookups, IndexesOutsideTheTablesAreRefused)
{
    findUsedBufs(14, 0, 1000, 1000, 0);
    // A copy by value, so that the checks below compare contents and would notice a refused call
    // that wrote into the current record.
    const ZvhBufs kept = *usedBufs;
    // The tables run from 0 to 36, so -1 and 37 are the nearest indexes outside them. Refusal is a
    // null pointer from findUsedBufs and 0 from findDrate.
    for (int32_t index : {-1, 37, 1000}) {
        EXPECT_EQ(nullptr, findUsedBufs(index, 0, 5, 5, 0)) << index;
        EXPECT_EQ(0, findDrate(index, 1, 1)) << index;
        EXPECT_EQ(kept.decimation, usedBufs->decimation) << "current record kept";
        EXPECT_EQ(kept.size, usedBufs->size);
    }

    // The time/div index typed at the shell never reaches the record.
    zvhTimePerDivAndAcqMode(20, kSample, 1, 6336, 5000);
    // A refused call returns -1 and changes nothing: index 20 and queue length 6336 from the call
    // above must survive both entry points.
    for (int32_t index : {-1, 37, 0x7FFFFFFF}) {
        EXPECT_EQ(-1, timePerDivSet(index, kPeakDetect)) << index;
        EXPECT_EQ(-1, zvhTimePerDivAndAcqMode(index, kSample, 3, 1, 1)) << index;
        EXPECT_EQ(20, zvhState.timePerDiv);
        EXPECT_EQ(6336, zvhState.queueLength);
    }
    // The last valid index is accepted and returned. timePerDivSet brings its own queue length,
    // 1000 replacing 6336, and peak detect at 36 selects raster kind 1.
    EXPECT_EQ(36, timePerDivSet(36, kPeakDetect));
    EXPECT_EQ(1000, zvhState.queueLength);
    EXPECT_EQ(1, zvhState.acqMode);
}

// The Brusk rows: each factor its own table and range; a row past a table's end is
// refused and the current record kept.
TEST(ZvhLookups, TimingRowsByBruskFactorAndRasterKind)
{
    // row is compared only when found is true; the refused cases leave it empty.
    struct Case {
        int32_t brusk, index, mode;
        bool found;
        ZvhTimes row;
    };
    // The refused cases sit just past each end: factor 2 stops at 18 in mode 0 and at 17 in mode
    // 1, factors 4 and 8 are refused at 17, and factor 1 reaches 36.
    const Case cases[] = {
        {1, 0, 0, true, {8000, 4096, 10000, 11, 64}},    {1, 13, 1, true, {39040, 38988, 100000, 13, 64}},
        {1, 36, 0, true, {4992, 4992, 0, 0, 64}},        {1, 25, 1, true, {6144, 4992, 0, 0, 64}},
        {2, 9, 0, true, {3264, 5280, 20000, 12, 64}},    {2, 18, 0, true, {1, 0, 0, 0, 64}},
        {2, 12, 1, true, {15040, 16560, 80000, 13, 64}}, {2, 17, 1, true, {1, 0, 0, 0, 64}},
        {4, 8, 0, true, {1856, 2640, 10000, 11, 64}},    {4, 11, 1, true, {3264, 3250, 50000, 12, 64}},
        {8, 9, 1, true, {512, 1512, 20000, 12, 64}},     // peak detect starts at 10
        {8, 16, 0, true, {4000, 33120, 200000, 14, 64}}, {8, 10, 1, true, {3648, 3625, 50000, 12, 64}},
        {2, 19, 0, false, {}},                            {2, 18, 1, false, {}},
        {4, 17, 0, false, {}},                            {8, 17, 1, false, {}},
        {1, -1, 0, false, {}},                            {1, 37, 0, false, {}},
    };
    for (const Case& c : cases) {
        zvhState.bruskBy = 1;
        // Each case starts from row 0 of the factor 1 table, so a refused lookup has a known row
        // that must still be current afterwards.
        const ZvhTimes* before = findUsedTimes(0, 0);
        zvhState.bruskBy = c.brusk;
        const ZvhTimes* t = findUsedTimes(c.index, c.mode);
        if (!c.found) {
            EXPECT_EQ(nullptr, t) << "Brusk " << c.brusk << " index " << c.index;
            EXPECT_EQ(before, usedTimes);
            // At factor 2 and index 19 a buffer row exists, as the test above shows, so the
            // missing timing row alone must make the combined lookup fail.
            EXPECT_FALSE(findUsedBufsUsedTimes(c.index, c.mode, 10, 10, 0));
            continue;
        }
        ASSERT_NE(nullptr, t) << "Brusk " << c.brusk << " index " << c.index;
        EXPECT_EQ(usedTimes, t);
        const auto& r = c.row;
        EXPECT_EQ(std::vector<int32_t>({r.stdHoldOffTimeNs, r.mapTimeHoldOffNs, r.mapTimeAcqAbortNs, r.rastCtrl2,
                                        r.tickSize}),
                  std::vector<int32_t>({t->stdHoldOffTimeNs, t->mapTimeHoldOffNs, t->mapTimeAcqAbortNs,
                                        t->rastCtrl2, t->tickSize}))
            << "Brusk " << c.brusk << " index " << c.index << " mode " << c.mode;
        // The exponent is the power of two of the tick size, and 64 = 2^6 in each row that is
        // found.
        EXPECT_EQ(6, zvhCalcTickExponent());
    }
    zvhState.bruskBy = 1;
}

TEST(ZvhLookups, ChannelsBruskAndParticipatingDemuxes)
{
    setDemuxIds({{1, 2}, {4}, {8}, {0}});
    tSetup.chop = 0;
    // With a ratio of 2, mask 0x5 in YT gives 2 channels x 2 = 4 demultiplexers. With rolling
    // Brusk not allowed the factor is 1 and the count 2.
    tSetup.ilvRatio = 2;
    struct Case {
        uint32_t format;
        int32_t chansOn, allow, chop;
        int32_t chanCount, bruskBy, demuxCount;
    };
    // Mask 0x30 has bits only above the four channels, so the channel and demultiplexer counts are
    // 0 while the factor still comes out as 2.
    const Case brusk[] = {
        {kYt, 0x5, 1, 0, 2, 2, 4}, {kYt, 0x5, 0, 0, 2, 1, 2}, {kXy, 0x5, 1, 0, 2, 1, 2},
        {kYt, 0x7, 1, 2, 3, 0, 2}, {kYt, 0x30, 1, 0, 0, 2, 0},
    };
    for (const Case& c : brusk) {
        zvhState.dsyMode = static_cast<int32_t>(c.format);
        allowRollingBrusk = c.allow;
        tSetup.chop = static_cast<int16_t>(c.chop);
        // The first argument is passed through as the return value; the results are left in
        // zvhState.
        EXPECT_EQ(17, determineChanAndBruskGlobals(17, c.chansOn));
        EXPECT_EQ(c.chanCount, zvhState.chanCount) << c.chansOn;
        EXPECT_EQ(c.bruskBy, zvhState.bruskBy) << c.chansOn << " allow " << c.allow << " chop " << c.chop;
        EXPECT_EQ(c.demuxCount, zvhState.demuxCount) << c.chansOn;
    }
    allowRollingBrusk = 1;
    tSetup.chop = 0;
    tSetup.ilvRatio = 1;

    // Channel 4 sits on the second digitizer of channel 1 for these cases.
    setDemuxIds({{1, 2}, {4}, {8}, {2}});
    struct Demuxes {
        uint32_t format;
        int32_t chansOn, mask;
    };
    // In YT the mask is the or of the identifiers of the channels that are on: 0x6 gives 4 | 8 =
    // 0xC, and in 0xF the shared identifier 2 counts once. In XY channel 2 alone gives 0x1, not
    // its own 4, and channel 3 alone gives 0.
    const Demuxes demuxes[] = {
        {kYt, 0x1, 0x3}, {kYt, 0x6, 0xC}, {kYt, 0xF, 0xF}, {kYt, 0x0, 0x0},
        {kXy, 0x2, 0x1}, {kXy, 0x8, 0x2}, {kXy, 0x9, 0x3}, {kXy, 0x4, 0x0},
        {kXyz, 0x3, 0x1}, {kXyz, 0x8, 0x0}, {kXyz, 0xF, 0x1},
    };
    for (const Demuxes& d : demuxes) {
        zvhState.dsyMode = static_cast<int32_t>(d.format);
        zvhState.chansOn = d.chansOn;
        EXPECT_EQ(d.mask, onDMUXS()) << std::hex << d.format << " chans " << d.chansOn;
    }
    // Format, channels and a one-to-one identifier map are put back, since later tests share these
    // globals.
    zvhState.dsyMode = static_cast<int32_t>(kYt);
    zvhState.chansOn = 1;
    setDemuxIds({{1}, {2}, {4}, {8}});
}

TEST(ZvhLookups, OffsetInTimeAndTheStateDump)
{
    // 1.05 ns holds 2.625 sample intervals of 0.4 ns, of which 2 whole ones count: 0.8 + 1.0 + 0.1
    // = 1.9 ns.
    tSetup.preTTime = 1.05e-9;
    tSetup.siVal = 0.4e-9f;
    tSetup.postTTime = 1e-9;
    tSetup.chanSkew[1] = 0.1e-9;
    // siVal is a float, and its rounding error can reach about 1e-17, more than the tolerance, so
    // the expected value uses the stored number.
    const double si = tSetup.siVal;
    EXPECT_NEAR(2 * si + 1e-9 + 0.1e-9, zvhGetOffsetInTime(1), 1e-18);
    tSetup.preTTime = -1.05e-9;   // truncated toward zero, not down
    EXPECT_NEAR(-2 * si + 1e-9 + 0.1e-9, zvhGetOffsetInTime(1), 1e-18);
    // Channels count from 0 here, so 4 is the first one outside and yields exactly zero.
    EXPECT_EQ(0.0, zvhGetOffsetInTime(4));
    tSetup.chanSkew[1] = 0;

    // With one identifier per channel, mask 0x5 makes participants 1 | 4 = 0x5, the first line of
    // the dump.
    setDemuxIds({{1}, {2}, {4}, {8}});
    zvhSetChansOn(0x5);
    zvhSetAcqMode(1);
    zvhSetBruskBy(2);
    zvhSetChanCount(2);
    zvhSetDemuxCount(4);
    zvhSetTimePerDiv(11);
    zvhSetDsyMode(kYt);
    zvhState.numXys = 0;
    testing::internal::CaptureStdout();
    dumpPrelluxGlobals();
    // The format is printed in decimal: 917508 is 0x000E0004, the YT identifier.
    EXPECT_EQ("participants = 0x5\nchanson = 0x5\nacqMode = 1\nbruskBy = 2\nchanCount = 2\n"
              "demuxCount = 4\ntimePerDiv = 11\ndsyMode = 917508\nnumXys = 0\n\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ(11, zvhGetTimePerDiv());
    EXPECT_EQ(2, zvhGetChanCount());
    EXPECT_EQ(kYt, zvhGetDsyMode());
}

}  // namespace
