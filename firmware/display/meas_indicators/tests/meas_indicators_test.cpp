// Measurement indicators on the simulated display controller: the selection table
// (which view-0 glyphs a measurement type switches on), when they are switched
// off, and where bars, arrows, labels and histogram bars go.
#include "display/meas_ind_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_caret.h"
#include "display/dsy_cursors.h"
#include "display/dsy_histogram.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_tx.h"
#include "display/meas_ind_place.h"
#include "display/meas_indicators.h"
#include "display/records/dsy_histo_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_meas_anno_record.h"
#include "trace_wfm_fixture.h"

namespace {

using namespace measind;

constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kFullScreen = 0x00A08004;
const float kNaN = std::nanf("");

// Runs the body in a firmware task, then waits until semBlit is available again, so that pixels
// are read after the drawing has finished. A failed ASSERT leaves this helper only, not the
// calling test.
void inTask(std::function<void()> body)
{
    ASSERT_TRUE(fwtest::runInTask(std::move(body), 20000));
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
}

// Counts the lit pixels of text plane 0 in a rectangle whose four edges are included. Coordinates
// are screen ones: the tests add 24 to a graticule column and 42 to a graticule row. A pixel
// counts when its low four bits are not zero.
int countIn(int left, int top, int right, int bottom)
{
    const std::vector<UINT8> px = dsySimPlanePixels(DSY_SIM_TEXT0);
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            n += (px[static_cast<size_t>(y) * 640 + x] & 0x0F) != 0;
    return n;
}
bool planeEmpty() { return countIn(0, 0, 639, 479) == 0; }

// The view-0 selection as "H0 H1 V0 A1 L2 ...".
std::string selection()
{
    std::string s;
    auto add = [&](const DsyGlyph& g, const std::string& name) {
        if (g.state == kOn)
            s += (s.empty() ? "" : " ") + name;
    };
    for (int i = 0; i < 4; ++i)
        add(dglMeasIndHBarGlyphs[0][i].g, "H" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        add(dglMeasIndVBarGlyphs[0][i].g, "V" + std::to_string(i));
    for (int j = 0; j < 2; ++j)
        add(dglMeasIndUpDnGlyphs[0][j].g, "A" + std::to_string(j));
    for (int k = 0; k < 8; ++k)
        add(ptMeasIndTxtGlyphs[0][k].g, "L" + std::to_string(k));
    return s;
}

// Starts each test with empty glyph records, one displayed channel and a simple value-to-row
// mapping, so that expected positions can be worked out by hand.
class MeasInd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        // DsyModesRTLPtr is about to point into this fixture, which dies with the test, so the old
        // pointer is kept for TearDown.
        keptModes_ = DsyModesRTLPtr;
        std::memset(&modes_, 0, sizeof modes_);
        modes_.gratSize = kFullScreen;
        modes_.format = dsyenum::YT_FORMAT;
        DsyModesRTLPtr = &modes_;
        tracetest::resetSettings();
        ExecCGD.gating = dsycursor::MEASgatingOff;
        // Handles are deleted before the records forget them; measIndUpdateReset then makes the
        // next update create new ones. The plane is cleared last, so pixel counts start from zero.
        inTask([] {
            dsyGlyphMgrDeleteAllHandles();
            measIndPlaceReset();
            measIndUpdateReset();
            dsyCaretReset();
            dsyTXClearTextPlane(FORM_DT_TEXT0);
        });
        // Must follow the task above, because measIndUpdateReset clears ExecAD.
        ExecAD.allDisplayState = kOn;
        ExecAD.indicatorDetail = MEASindicStandard;
        // Channel 1 displayed; rows: value v on row 200 - 10 v; columns: time t on column t.
        dsyExecTD()->traceOn[0] = 1;
        // All five views get the same mapping, so one level lands on the same row in the main view
        // and in each zoom view: level 5 on row 150, level -5 on row 250.
        for (int v = 0; v < 5; ++v) {
            DsyTxEntry e = dsyTxGetEntry(0, v);
            e.unitsToRowScale = -10.0;
            e.unitsToRowOffset = 200.0;
            e.secPerColumn = 1.0;
            e.colOffset = 0.0;
            dsyTxPutEntry(0, v, e);
        }
        annotate(0);
    }
    void TearDown() override
    {
        // The values are global and would otherwise carry an annotation into the next test.
        std::memset(fMeasIndVals, 0, sizeof(float) * MEAS_INDICATOR_VALUES);
        inTask([] { dsyGlyphMgrDeleteAllHandles(); });
        DsyModesRTLPtr = keptModes_;
    }
    // The annotation record of a measurement of channel 1: levels 0-5 = 5, 3, 1,
    // -1, -3, -5; times 6-11 = 60, 120, ... 360; reference levels 90, 50, 10, 50 %.
    static void annotate(int32_t type)
    {
        float* v = fMeasIndVals;
        for (int i = 0; i < 6; ++i)
            v[i] = 5.0f - 2.0f * static_cast<float>(i);
        for (int i = 6; i < 12; ++i)
            v[i] = 60.0f * static_cast<float>(i - 5);
        v[12] = 90.0f;
        v[13] = 50.0f;
        v[14] = 10.0f;
        v[15] = 50.0f;
        v[16] = static_cast<float>(type);
        // Anything but 1.0 counts as percent, which the detailed cases need for their extra bars.
        v[17] = 0.0f;
        v[18] = 1.0f;   // channel 1's slot
        // Slot 0 means there is no second source.
        v[19] = 0.0f;
        // Type 0 also clears element 20, so an update shows nothing.
        v[20] = type != 0 ? 1.0f : 0.0f;
        v[21] = 43.0f;
        // The ready flag is set, so updates in these tests do not wait.
        v[22] = 1.0f;
    }
    static void update() { inTask([] { UpdateMeasIndicators(); }); }

    DsyGlobalModesRecord modes_{};
    DsyGlobalModesRecord* keptModes_ = nullptr;
};

// Covers the selection table row by row, including a NaN element 6, both duty edges and a type
// that has no indicators.
TEST_F(MeasInd, EachMeasurementTypeSwitchesOnItsGlyphs)
{
    const struct {
        int32_t type;
        bool detailed;
        bool elem6;       // element 6 is a number
        float edge;       // element 21
        const char* selected;
    } cases[] = {
        {MENIMUM, false, true, 43, "H0 A1"},
        {MEXIMUM, false, true, 43, "H0 A0"},
        {PK2PK, false, true, 43, "H0 H1 A0 A1"},
        {HIGH, false, false, 43, "H0"},
        {HIGH, false, true, 43, "H0 L0 L1"},
        {AMPLITUDE, false, true, 43, "H0 H1 L0 L1 L2 L3"},
        {RISE, false, true, 43, "L0 L1"},
        {RISE, true, true, 43, "H2 H3 L0 L1"},
        {PERIOD, true, true, 43, "H0 H2 L0 L1"},
        {NOVERSHOOT, false, true, 43, "H0 H1 H2 A1"},
        {PDUTY, false, true, 43, "L0 L1 L3"},
        {PDUTY, false, true, 45, "L0 L2 L3"},
        {NDUTY, true, true, 43, "H0 H2 L0 L2 L3"},
        {CMEAN, true, true, 43, "H0 H1 H3 L0 L1"},
        {EYEWIDTH, true, true, 43, "V0 V1 L0 L1"},
        {DISTDUTY62, false, true, 43, "L4 L6 L7"},
        {RMSJITTER, false, true, 43, "H2 H3 V0 V1"},
        {200, true, true, 43, ""},   // no indicators
    };
    for (const auto& c : cases) {
        annotate(c.type);
        // Comes after annotate(), which writes 60 into element 6.
        if (!c.elem6)
            fMeasIndVals[6] = kNaN;
        fMeasIndVals[21] = c.edge;
        ExecAD.indicatorDetail = c.detailed ? MEASindicDetailed : MEASindicStandard;
        // Rows that share type and units count as an unchanged selection, so glyphs lit by the row
        // before would stay on without this.
        inTask([] { TurnIndicatorsOff(0, 5); });   // a fresh selection for each case
        update();
        EXPECT_EQ(c.selected, selection()) << "type " << c.type << (c.detailed ? " detailed" : "");
    }
}

TEST_F(MeasInd, DisplayStateOffShowsNoneAndSwitchingItOffClearsThoseShown)
{
    annotate(PK2PK);
    // Set directly, without dsySyncAnnotation, so the first half shows that update() itself
    // selects nothing while the state is off.
    ExecAD.allDisplayState = kOff;
    update();
    EXPECT_EQ("", selection());
    EXPECT_TRUE(planeEmpty());

    ExecAD.allDisplayState = kOn;
    update();
    EXPECT_EQ("H0 H1 A0 A1", selection());
    EXPECT_FALSE(planeEmpty());

    auto* record = static_cast<DsyMeasAnnoRecord*>(dsyWorkingRecord(DSY_MEAS_ANNO_ITEM));
    // The detail level stays as it was, so the put-out can come only from the display state going
    // from ON to OFF.
    record->indicatorDetail = MEASindicStandard;
    record->allDisplayState = kOff;
    inTask([] { dsySyncAnnotation(); });
    EXPECT_EQ("", selection());
    EXPECT_TRUE(planeEmpty());
}

TEST_F(MeasInd, DetailedToStandardRemovesTheDetailGlyphsAtOnce)
{
    annotate(RISE);
    auto* record = static_cast<DsyMeasAnnoRecord*>(dsyWorkingRecord(DSY_MEAS_ANNO_ITEM));
    record->allDisplayState = kOn;
    record->indicatorDetail = MEASindicDetailed;
    // Going from standard to detailed clears nothing; the bars are simply added to the labels.
    inTask([] { dsySyncAnnotation(); });
    EXPECT_EQ("H2 H3 L0 L1", selection());
    record->indicatorDetail = MEASindicStandard;
    inTask([] { dsySyncAnnotation(); });
    EXPECT_EQ("L0 L1", selection());
    // Bar rows 2 and 3 (levels 1 and -1: rows 190 and 210) are clear again.
    EXPECT_EQ(0, countIn(24, 190 + 42, 523, 190 + 42));
    // Level -1 lies on graticule row 200 + 10 = 210, screen row 252; columns 24 to 523 are the 500
    // graticule columns.
    EXPECT_EQ(0, countIn(24, 210 + 42, 523, 210 + 42));
}

TEST_F(MeasInd, XyFormatClearsTheIndicators)
{
    annotate(PK2PK);
    update();
    EXPECT_FALSE(planeEmpty());
    // Only the delivered record changes. The executor's own format still differs from it, and that
    // difference is what makes update() clear the views.
    modes_.format = dsyenum::XY_FORMAT;
    update();
    EXPECT_EQ("", selection());
    EXPECT_TRUE(planeEmpty());
}

TEST_F(MeasInd, LevelBarsSpanTheGateWithGatingAndAllColumnsWithout)
{
    annotate(MEAN);
    update();
    const DsyGlyphLine& bar = dglMeasIndHBarGlyphs[0][0];
    EXPECT_EQ(0, bar.g.x);
    EXPECT_EQ(500, bar.length);
    EXPECT_EQ(150, bar.g.y);   // level 5
    // Graticule row 150 is screen row 192. The count is a lower bound, since the test does not
    // require every pixel of the bar to be lit.
    EXPECT_GT(countIn(24, 192, 523, 192), 200);

    // The gate is given in percent of the 500 columns: it starts at 20 % = 100 and is 40 % = 200
    // columns long.
    ExecCGD.gating = dsycursor::MEASgatingCursor;
    ExecCGD.gateStart = 20.0;
    ExecCGD.gateEnd = 60.0;
    update();
    EXPECT_EQ(100, bar.g.x);
    EXPECT_EQ(200, bar.length);
    // Type and units have not changed, so no clearing ran before this update; the drawing itself
    // must have erased the old bar left of column 100.
    EXPECT_EQ(0, countIn(24, 192, 24 + 99, 192));
    // The gated bar ends near screen column 24 + 100 + 200 = 324, and everything from 325 on must
    // be clear.
    EXPECT_EQ(0, countIn(24 + 301, 192, 523, 192));
}

TEST_F(MeasInd, LabelsSitBesideTheirPointFlipNearTheEdgesAndVanishOutsideTheirRange)
{
    annotate(PERIOD);   // labels 0 and 1 at times 100 and 200, level 3 (row 170)
    // Label 0 normally sits left of its point and label 1 right of it; the second row flips both,
    // and the third puts both points off the graticule.
    const struct {
        float time0, time1;
        const char *text0, *text1;
        bool on0, on1;
    } cases[] = {
        {100, 200, "[50%>", "<50%]", true, true},
        {3, 496, "<50%]", "[50%>", true, true},   // even label near the left, odd near the right
        {-60, 600, "<50%]", "[50%>", false, false},
    };
    for (const auto& c : cases) {
        fMeasIndVals[6] = c.time0;
        fMeasIndVals[7] = c.time1;
        // Each pass selects labels 0 and 1 again, so an off state in the third row comes from the
        // placement, not from the selection.
        update();
        const DsyGlyphText& l0 = ptMeasIndTxtGlyphs[0][0];
        const DsyGlyphText& l1 = ptMeasIndTxtGlyphs[0][1];
        EXPECT_STREQ(c.text0, l0.text) << c.time0;
        EXPECT_STREQ(c.text1, l1.text) << c.time1;
        EXPECT_EQ(c.on0 ? kOn : kOff, l0.g.state) << c.time0;
        EXPECT_EQ(c.on1 ? kOn : kOff, l1.g.state) << c.time1;
        EXPECT_EQ(170, l0.g.y);
        // A label left of its point ends on it; right of it, starts on it.
        const int32_t width0 = dsyTxtGlyphLength(&l0);
        const int32_t t0 = static_cast<int32_t>(c.time0);
        // A left-side label's last column is the point: at time 100 a label 30 pixels wide would
        // start at 100 + 1 - 30 = 71. The position is checked even where the label is off, which
        // gives -60 in the third row.
        EXPECT_EQ(c.text0[0] == '[' ? t0 + 1 - width0 : t0, l0.g.x);
        // The shadow follows, one column left of a left-side label.
        const DsyGlyphText& s0 = ptMeasIndTxt2Glyphs[0][0];
        EXPECT_EQ(l0.g.state, s0.g.state);
        EXPECT_EQ(l0.g.x - (c.text0[0] == '[' ? 1 : 0), s0.g.x);
    }
}

// Checks that the edge variant replaces the ordinary arrow, and that it disappears once the
// maximum moves inwards.
TEST_F(MeasInd, AMaximumNearTheLeftEdgeShowsTheArrowsLeftVariant)
{
    annotate(PK2PK);
    fMeasIndVals[6] = 2.0f;   // the maximum 2 columns from the left edge
    update();
    EXPECT_EQ(kOn, dglMeasIndUpDnLGlyphs[0].g.state);
    EXPECT_EQ(kOff, dglMeasIndUpDnRGlyphs[0].g.state);
    EXPECT_EQ(150, dglMeasIndUpDnLGlyphs[0].g.y);
    // Screen columns 25-30, its bottom row on the maximum's row (hot spot row 6).
    EXPECT_GT(countIn(25, 150 + 42 - 6, 30, 150 + 42 - 1), 0);
    // These columns stay empty, so nothing of an ordinary arrow is drawn beside the variant.
    EXPECT_EQ(0, countIn(31, 150 + 42 - 6, 40, 150 + 42 - 1));

    // Moves the maximum to mid-graticule under an unchanged selection, so the drawing path has to
    // take the left variant away.
    fMeasIndVals[6] = 250.0f;
    update();
    EXPECT_EQ(kOff, dglMeasIndUpDnLGlyphs[0].g.state);
    EXPECT_EQ(0, countIn(25, 150 + 42 - 6, 30, 150 + 42 - 1));
}

// The views share one mapping, so the mean's bar falls on the same row in both; the first view
// keeps it and the second view's glyph is switched off.
TEST_F(MeasInd, TwoZoomViewsWithABarOnOneRowDrawItOnce)
{
    tracetest::setZoom(true, 80);
    dsyExecMultiZGD(0)->state = kOn;
    dsyExecMultiZGD(1)->state = kOn;
    annotate(MEAN);
    update();
    EXPECT_EQ(kOn, dglMeasIndHBarGlyphs[1][0].g.state);
    EXPECT_EQ(kOff, dglMeasIndHBarGlyphs[2][0].g.state);
    EXPECT_EQ(zoomLowerClip, dglMeasIndHBarGlyphs[1][0].g.clip);
}

// The histogram takes the place of the waveform source, so the bars are lit by
// turnOnHistoIndicators and not by select().
TEST_F(MeasInd, HistogramSigma2DrawsThreeBarsAsLongAsTheHistogramPlusFive)
{
    DsyHistoModeRecord* hm = dsyExecHM();
    hm->state = kOn;
    hm->source = WFMch1;
    hm->size = 4.0;
    annotate(SIGMA2);
    // Overrides the slot that annotate() has just set to channel 1, so the order matters.
    fMeasIndVals[18] = 22.0f;   // the histogram
    fMeasIndVals[0] = 2.0f;     // mean
    fMeasIndVals[1] = 1.5f;     // sigma
    update();
    EXPECT_EQ("H0 H1 H2", selection());
    // With mean 2 and sigma 1.5, two sigma is 3: levels 2, -1 and 5 give rows 200 - 20, 200 + 10
    // and 200 - 50.
    const int32_t rows[3] = {180, 210, 150};   // mean, mean - 2 sigma, mean + 2 sigma
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i], dglMeasIndHBarGlyphs[0][i].g.y) << i;
        EXPECT_EQ(205, dglMeasIndHBarGlyphs[0][i].length) << i;
        EXPECT_GT(countIn(24, rows[i] + 42, 24 + 204, rows[i] + 42), 80) << i;
        // A bar of 205 columns starting at 24 ends at 228, so from 230 on the row must be empty.
        EXPECT_EQ(0, countIn(24 + 206, rows[i] + 42, 523, rows[i] + 42)) << i;
    }
}

// Covers the edges of the scaling: exactly 1000 already becomes 1 k, the sign is kept, and zero
// and 1e-15 come back unscaled with '~'.
TEST(FormatTextGlyph, ScalesToAnEngineeringPrefix)
{
    const struct {
        float value, scaled;
        char suffix;
    } cases[] = {
        {2.5e6f, 2.5f, 'M'}, {1500.0f, 1.5f, 'k'}, {1000.0f, 1.0f, 'k'}, {3.0f, 3.0f, '~'},  {-0.02f, -20.0f, 'm'},
        {4e-6f, 4.0f, 'u'},  {7e-9f, 7.0f, 'n'},   {2e-12f, 2.0f, 'p'},  {1e-15f, 1e-15f, '~'}, {0.0f, 0.0f, '~'},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a suffix left unwritten makes the check fail.
        char suffix = 0;
        EXPECT_FLOAT_EQ(c.scaled, formatTextGlyph(c.value, &suffix)) << c.value;
        EXPECT_EQ(c.suffix, suffix) << c.value;
    }
}

}  // namespace
