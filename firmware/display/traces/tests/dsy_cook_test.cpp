// Trace cooking: which samples land in which columns, how codes map to rows and
// where the engine clips, by the graticule layout in force.
#include <gtest/gtest.h>

#include <cmath>

#include "acquisition/interp/interp_lib.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/dsy_cook.h"
#include "display/dsy_tx.h"
#include "display/tests/trace_wfm_fixture.h"

using tracetest::makeWaveform;
using tracetest::Waveform;

namespace {

class DsyCookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracetest::resetSettings();
        initInterp(&interpArgs);
        setup = DsyTraceSetup{};
        setup.drawEnable = 1;
        setup.position = &position;
        position = {};
        entry = dsyTxGetEntry(0, 0);
    }
    DsyTraceSetup setup{};
    DsyTracePosition position{};
    DsyTxEntry entry{};
};

struct HorzCase {
    const char* what;
    uint32_t samples;
    double samplesPerColumn;
    double focus;          // screen position of the focus, percent (100 - focus point)
    int16_t pixelOffset;
    uint16_t startColumn;  // visible start column
    uint32_t firstSample;
    uint32_t points;
    uint16_t drawEnable;
};

TEST_F(DsyCookTest, HorizontalParametersPlaceTheVisibleSamples)
{
    const HorzCase cases[] = {
        {"one per column, centred", 500, 1.0, 50.0, 0, 0, 0, 500, 1},
        {"start column -100 at 2 a column", 1400, 2.0, 50.0, 0, 0, 200, 1000, 1},
        {"record start right of centre", 500, 1.0, 0.0, 100, 350, 0, 150, 1},
        {"start column 500 still draws", 500, 1.0, 0.0, 250, 500, 0, 0, 1},
        {"start column 501 draws nothing", 500, 1.0, 0.0, 251, 0, 0, 500, 0},
    };
    for (const HorzCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Waveform w = makeWaveform(1, c.samples, EXPLICIT_INT16, 1, 1e-9, c.samplesPerColumn * 50e-9);
        wfmSetImplicitDimensionUserViewDsyFocusPoint(w.get(), 100.0 - c.focus, 0, 0);
        dsySetupHorzTraceParams(w.get(), &setup, &entry, 0, c.pixelOffset);
        EXPECT_EQ(position.columnStart, c.startColumn);
        EXPECT_EQ(setup.firstPoint, c.firstSample);
        EXPECT_EQ(setup.ulRecordLength, c.points);
        EXPECT_EQ(setup.drawEnable, c.drawEnable);
        EXPECT_DOUBLE_EQ(setup.dCompRatio, c.samplesPerColumn);
        EXPECT_EQ(setup.wordsPerPoint, 1u);
        EXPECT_EQ(setup.usType, 1);
        EXPECT_EQ(entry.visibleStartColumn, c.startColumn);
        EXPECT_EQ(entry.firstSample, c.firstSample);
    }
}

TEST_F(DsyCookTest, CompressionBelowAHundredthIsRaisedAndInterpolationFillsTheColumns)
{
    Waveform w = makeWaveform(1, 500, EXPLICIT_INT16, 1, 1e-9, 0.001 * 50e-9);
    dsySetupHorzTraceParams(w.get(), &setup, &entry, 0, 0);
    EXPECT_DOUBLE_EQ(setup.dCompRatio, 0.01);
    EXPECT_EQ(interpArgs.isInterp, 1);
    // 500 samples at 100 columns each: the 500 columns from the start.
    EXPECT_EQ(setup.ulRecordLength, 500u);

    Waveform plain = makeWaveform(1, 500);
    dsySetupHorzTraceParams(plain.get(), &setup, &entry, 0, 0);
    EXPECT_EQ(interpArgs.isInterp, 0);
}

TEST_F(DsyCookTest, TransformEntryConvertsSecondsToColumnsAroundTheFocus)
{
    Waveform w = makeWaveform(1, 1000, EXPLICIT_INT16, 1, 1e-9, 100e-9);   // 2 a column
    dsySetupHorzTraceParams(w.get(), &setup, &entry, 0, 0);
    EXPECT_DOUBLE_EQ(entry.secPerColumn, 2e-9);
    EXPECT_DOUBLE_EQ(entry.colOffset, 250.0);
    // The focus 20 % right of centre moves the time origin 100 columns right.
    wfmSetImplicitDimensionUserViewDsyFocusPoint(w.get(), 30.0, 0, 0);
    dsySetupHorzTraceParams(w.get(), &setup, &entry, 0, 0);
    EXPECT_DOUBLE_EQ(entry.shownPos, 70.0);
    EXPECT_DOUBLE_EQ(entry.colOffset, 150.0);
}

struct VertCase {
    const char* what;
    ExpFormatType format;
    bool zoomOn;
    int32_t size;
    int16_t zoomed;
    double requested;     // V/div
    uint16_t mantissa;
    int16_t exponent;
    double scale;         // resulting scale
    uint16_t topClip, bottomClip;
    int16_t rowOffset;    // Sornel layout
};

TEST_F(DsyCookTest, VerticalScaleAndClipRowsFollowTheGraticuleLayout)
{
    const VertCase cases[] = {
        {"zoom off, 1 V/div", EXPLICIT_INT16, false, 80, 0, 1.0, 0x4000, 1, 1.0, 405, 5, 5},
        {"zoom off, 2 V/div", EXPLICIT_INT16, false, 80, 0, 2.0, 0x4000, 0, 0.5, 405, 5, 5},
        {"80 % zoom, main", EXPLICIT_INT16, true, 80, 0, 1.0, 0x1999, 0, 0.2, 405, 325, 165},
        {"80 % zoom, zoomed", EXPLICIT_INT16, true, 80, 1, 1.0, 0x6666, 0, 0.8, 320, 0, -40},
        {"50 % zoom, main", EXPLICIT_INT16, true, 50, 0, 1.0, 0x4000, 0, 0.5, 405, 205, 105},
        {"float at any scale", EXPLICIT_FP32, false, 80, 0, 0.37, 0x4000, 1, 1.0 / 0.37, 405, 5, 5},
    };
    for (const VertCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        tracetest::setZoom(c.zoomOn, c.size);
        Waveform w = makeWaveform(1, 500, c.format);
        wfmSetExplicitDimensionUserViewScale(w.get(), c.requested, 0, 0);
        setup.usType = 1;
        dsySetupVertTraceParams(w.get(), &setup, &entry, c.zoomed, 0.0);
        EXPECT_NEAR(setup.vertScale, c.scale, 1e-6);
        EXPECT_EQ(setup.vertMantissa, c.mantissa);
        EXPECT_EQ(setup.vertExponent, c.exponent);
        EXPECT_EQ(setup.topClipRow, c.topClip);
        EXPECT_EQ(setup.bottomClipRow, c.bottomClip);
        EXPECT_EQ(position.rowOffset, c.rowOffset);
        if (c.format == EXPLICIT_FP32) {
            EXPECT_EQ(setup.vertOffsetWord, 0);
        }
    }
}

TEST_F(DsyCookTest, AWaveformWithoutScalesGivesNoOffset)
{
    // A waveform nobody gave a scale yet (a constant math program): with no
    // acquired and no requested scale the resulting scale is not a number; the
    // offset word is 0 rather than the result of an out-of-range shift.
    for (double offset : {0.0, 0.25}) {
        SetUp();
        Waveform w = makeWaveform(1, 500);
        wfmSetExplicitDimensionScale(w.get(), 0.0, 0, 0);
        wfmSetExplicitDimensionUserViewScale(w.get(), 0.0, 0, 0);
        wfmSetExplicitDimensionUserViewOffset(w.get(), offset, 0, 0);
        setup.usType = 1;
        dsySetupVertTraceParams(w.get(), &setup, &entry, 0, 0.0);
        EXPECT_EQ(setup.vertExponent, 128) << offset;
        EXPECT_EQ(setup.vertOffsetWord, 0) << offset;
    }
}

TEST_F(DsyCookTest, HardwareScaleWordsStandForTheResultingScale)
{
    // mantissa / 0x4000 x 2^exponent = 2R
    for (double r : {1.0, 0.5, 0.2, 0.8, 3.0, 0.01}) {
        uint16_t m = 0;
        int16_t e = 0;
        dsyScaleToHw(r, &m, &e);
        // A scale below 0.5 shifts the mantissa right and loses its low bits.
        EXPECT_NEAR(m / 16384.0 * std::ldexp(1.0, e), 2 * r, std::ldexp(1.0, e) / 8192.0) << r;
    }
    // 1.0 = 2^30; negative offsets negated.
    EXPECT_EQ(dsyOffsetToHw(1.0), 1 << 30);
    EXPECT_EQ(dsyOffsetToHw(0.5), 1 << 29);
    EXPECT_EQ(dsyOffsetToHw(-0.25), -(1 << 28));
    EXPECT_EQ(dsyOffsetToHw(0.0), 0);
}

TEST_F(DsyCookTest, ClipCodesAreTheRowsFiveOutsideTheGraticule)
{
    Waveform w = makeWaveform(1, 500);
    dsySetupVertTraceParams(w.get(), &setup, &entry, 0, 0.0);
    dsyClipVertTrace(w.get(), &setup, &entry, 5, 0);
    // 4.1 divisions above and below the centre, 6400 codes a division (truncated).
    EXPECT_NEAR(setup.highClip, 26240, 1);
    EXPECT_NEAR(setup.lowClip, -26240, 1);

    // A position of 2 divisions moves both by 2 divisions' codes.
    wfmSetExplicitDimensionUserViewOffset(w.get(), 2.0, 0, 0);
    dsySetupVertTraceParams(w.get(), &setup, &entry, 0, 0.0);
    dsyClipVertTrace(w.get(), &setup, &entry, 5, 0);
    EXPECT_NEAR(setup.highClip, 26240 - 12800, 1);
    // Beyond the code range the clip stops at -0x7FFF.
    EXPECT_EQ(setup.lowClip, -0x7FFF);

    wfmSetExplicitDimensionUserViewOffset(w.get(), -6.0, 0, 0);
    dsySetupVertTraceParams(w.get(), &setup, &entry, 0, 0.0);
    dsyClipVertTrace(w.get(), &setup, &entry, 5, 0);
    EXPECT_EQ(setup.highClip, 0x7FFF);
}

TEST_F(DsyCookTest, XYDrawsEvenPairsAndRepeatsEightBitPointsFourTimes)
{
    Waveform y = makeWaveform(2, 501);
    Waveform x = makeWaveform(1, 600);
    for (int k = 0; k < 501; ++k) {
        y.samples<int16_t>()[k] = static_cast<int16_t>((k % 50) << 8);   // 8-bit data
        x.samples<int16_t>()[k] = static_cast<int16_t>((k % 40) << 8);
    }
    dsySetupHorzTraceParamsXY(y.get(), &setup, &entry, 0, 0, x.get());
    EXPECT_EQ(setup.ulWfmLen, 501u);
    EXPECT_EQ(setup.ulRecordLength, 500u);
    EXPECT_EQ(setup.wordsPerPoint, 2u);
    EXPECT_EQ(setup.xyRepeat, 4u);
    EXPECT_EQ(setup.usType, 0);
    EXPECT_EQ(setup.xRowOffset, -6);

    y.samples<int16_t>()[0] = 0x0101;   // a sample using the low byte
    dsySetupHorzTraceParamsXY(y.get(), &setup, &entry, 0, 0, x.get());
    EXPECT_EQ(setup.xyRepeat, 1u);
}

}  // namespace
