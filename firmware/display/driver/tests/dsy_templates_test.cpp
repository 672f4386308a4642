// Mask templates on the simulated controller: template runs and where they land,
// the contract checks, the hardware clears and template 1's colour, hit marks in
// text plane 1 on a full and a half graticule and their removal, the hit colours
// and the user palette, the polygon fill (a triangle, the seven-vertex test
// polygon, vertices outside the template, a failed edge allocation), and a trace
// crossing a template reported through the interrupt handler.
#include "display/driver/dsy_mask_hits.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/dsy_tmpl_fill.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_global_modes_record.h"
#include "driver_board.h"
#include "masks/mask_display.h"

// The calling thread's nothrow allocations fail once this counts down to 1 (the
// countdown lets the first allocations of a fill succeed); other threads are not
// touched.
static thread_local int failNothrowAfter = 0;

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNothrowAfter > 0 && --failNothrowAfter == 0)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using dsytest::eventually;

constexpr uint32_t kUserPaletteSelection = 0x00F80004;
constexpr uint32_t kNormalPaletteSelection = 0x00560004;

int planeOf(uint16_t templ) { return templ == DSY_TMPL0 ? DSY_SIM_TMPL0 : DSY_SIM_TMPL1; }

// Template rows (0 = bottom, plane row 405 - r) set in a column.
std::vector<int> templateRows(uint16_t templ, int column)
{
    std::vector<int> rows;
    for (int r = 0; r < 405; ++r)
        if (dsySimPixel(planeOf(templ), column, 405 - r))
            rows.push_back(r);
    return rows;
}

std::vector<int> range(int first, int last)   // inclusive
{
    std::vector<int> v;
    for (int k = first; k <= last; ++k)
        v.push_back(k);
    return v;
}

std::vector<int> concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows of a text plane 1 column whose colour-2 bit is set.
std::vector<int> markRows(int x)
{
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        if (dsySimPixel(DSY_SIM_TEXT1, x, y) & 2)
            rows.push_back(y);
    return rows;
}

class Templates : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        settle();
        for (int p : {DSY_SIM_TMPL0, DSY_SIM_TMPL1, DSY_SIM_TEXT1, DSY_SIM_WFM0, DSY_SIM_WFM1})
            dsySimFillPlane(p, 0);
        savedGrat[0] = DsyGratTx[0];
        savedGrat[1] = DsyGratTx[1];
    }
    void TearDown() override
    {
        DsyGratTx[0] = savedGrat[0];
        DsyGratTx[1] = savedGrat[1];
        dsyExecGM()->paletteInUse = kNormalPaletteSelection;
        settle();
    }
    // The display hardware and the block-transfer engine are free again.
    static void settle()
    {
        ASSERT_TRUE(eventually([] { return sem_count(semWfm) == 1 && sem_count(semBlit) == 1; }));
    }

    DsyGratTxRecord savedGrat[2]{};
};

TEST_F(Templates, RunsCoverTheirPlaneRowsInTheirTemplateOnly)
{
    struct Case {
        uint16_t templ, column, start, height;
        int firstPlaneRow, lastPlaneRow;
    } cases[] = {
        {DSY_TMPL0, 0, 0, 1, 405, 405},      // the bottom row
        {DSY_TMPL0, 499, 0, 400, 6, 405},    // the whole height
        {DSY_TMPL1, 250, 399, 1, 6, 6},      // the top row
        {DSY_TMPL1, 17, 100, 50, 256, 305},
    };
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_TMPL0, 0);
        dsySimFillPlane(DSY_SIM_TMPL1, 0);
        EXPECT_EQ(1, dsyTmplDrawVLine(c.templ, c.column, c.start, c.height));
        std::vector<int> rows;
        for (int r = 0; r < 406; ++r)
            if (dsySimPixel(planeOf(c.templ), c.column, r))
                rows.push_back(r);
        EXPECT_EQ(range(c.firstPlaneRow, c.lastPlaneRow), rows) << c.column;
        EXPECT_EQ(255, dsySimPixel(planeOf(c.templ), c.column, c.lastPlaneRow));
        int lit = 0;
        for (int p : {DSY_SIM_TMPL0, DSY_SIM_TMPL1, DSY_SIM_WFM0, DSY_SIM_WFM1, DSY_SIM_REF})
            for (UINT8 v : dsySimPlanePixels(p))
                lit += v != 0;
        EXPECT_EQ(c.height, lit) << "nothing beside the run, column " << c.column;
    }
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST_F(Templates, ContractChecksStopTheCallerBeforeAnyWrite)
{
    struct Case {
        const char* text;
        uint16_t templ, column, start, height;
    } cases[] = {
        {"(DSY_TMPL0 == usTemplSelect) || (DSY_TMPL1 == usTemplSelect)", 10, 0, 0, 1},
        {"COLUMNS_IN_PIXMAP > usPixCol", DSY_TMPL0, 500, 0, 1},
        {"MAX_DISPLAY_LINE >= usStartRow", DSY_TMPL0, 0, 400, 1},
        {"(MAX_DISPLAY_LINE + 1) >= usHeight", DSY_TMPL1, 0, 0, 401},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState([&] { dsyTmplDrawVLine(c.templ, c.column, c.start, c.height); }))
            << c.text;
        const std::string text = std::string("Assertion failed: ") + c.text + ", file dsyDrTemplate";
        EXPECT_TRUE(eventually([&] { return log.count(text) == 1; })) << c.text;
    }
    EXPECT_TRUE(dsySimPlanePixels(DSY_SIM_TMPL0) == std::vector<UINT8>(500 * 406, 0));
    EXPECT_TRUE(dsySimPlanePixels(DSY_SIM_TMPL1) == std::vector<UINT8>(500 * 406, 0));
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST_F(Templates, ClearsEmptyTheSelectedTemplatesAndGiveTheHardwareBack)
{
    struct Case {
        uint16_t selector;
        bool clears0, clears1;
    } cases[] = {{DSYCLI_WT0_WT1, true, true}, {DSYCLI_WT0, true, false}, {DSYCLI_WT1, false, true}};
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_TMPL0, 0xFF);
        dsySimFillPlane(DSY_SIM_TMPL1, 0xFF);
        const unsigned done = dsySimCompletedOperations();
        ASSERT_TRUE(fwtest::runInTask([&] { dsyDisClearTemplate(c.selector); }));
        ASSERT_TRUE(eventually([&] { return dsySimCompletedOperations() == done + 1 && sem_count(semWfm) == 1; }))
            << c.selector;
        EXPECT_EQ(c.clears0 ? 0 : 0xFF, dsySimPixel(DSY_SIM_TMPL0, 123, 45)) << c.selector;
        EXPECT_EQ(c.clears1 ? 0 : 0xFF, dsySimPixel(DSY_SIM_TMPL1, 123, 45)) << c.selector;
    }
}

TEST_F(Templates, TemplateOneShowsItsSelectedColourWhileEditing)
{
    dsyChangeTmpl1Color(dsyenum::ON);
    EXPECT_EQ(DSY_TMPL1_SELECTED_PIX, dsySimRegister(0x32) >> 8);
    dsyChangeTmpl1Color(dsyenum::OFF);
    EXPECT_EQ(DSY_TMPL1_PIX, dsySimRegister(0x32) >> 8);
    dsyChangeTmpl1Color(dsyenum::ON);
    dsyChangeTmpl1Color(0);   // anything but ON
    EXPECT_EQ(DSY_TMPL1_PIX, dsySimRegister(0x32) >> 8);
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST_F(Templates, HitMarksScaleWithTheGraticuleAndClearLeavesOtherColours)
{
    struct Case {
        DsyGratTxRecord upper, lower;
        uint16_t column, row, grat;
        int x;
        std::vector<int> rows;
    } cases[] = {
        {{442, 400}, {242, 200}, 10, 100, 0, 34, {142, 143}},   // full graticule: 2 rows
        {{242, 200}, {442, 200}, 10, 100, 0, 34, {142}},        // half: 1 row
        {{242, 200}, {442, 200}, 499, 150, 1, 523, {379}},      // lower: row - 200 + 429
        {{442, 400}, {442, 40}, 0, 0, 1, 24, {389}},            // a tenth of the height rounds to 0: 1 row
    };
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_TEXT1, 0);
        DsyGratTx[0] = c.upper;
        DsyGratTx[1] = c.lower;
        ASSERT_TRUE(fwtest::runInTask([&] { dsyHighlightMaskHit(c.column, c.row, c.grat); }));
        settle();
        EXPECT_EQ(c.rows, markRows(c.x)) << c.column << "," << c.row;
        int lit = 0;
        for (UINT8 v : dsySimPlanePixels(DSY_SIM_TEXT1))
            lit += v != 0;
        EXPECT_EQ(static_cast<int>(c.rows.size()), lit);
    }

    // A block of hits, then the clear: colour 2's bit goes, other bits stay.
    dsySimFillPlane(DSY_SIM_TEXT1, 0);
    DsyGratTx[0] = {442, 400};
    dsySimSetPixel(DSY_SIM_TEXT1, 40, 144, 0x5);
    ASSERT_TRUE(fwtest::runInTask([] { dsyTestHitDisplay(16, 100, 3, 4); }));
    settle();
    for (int x = 40; x < 43; ++x)
        EXPECT_EQ(range(142, 146), markRows(x)) << x;
    EXPECT_EQ(0x7, dsySimPixel(DSY_SIM_TEXT1, 40, 144)) << "set, not copied, over the other bits";
    ASSERT_TRUE(fwtest::runInTask([] { dsyClearMaskHitDisplay(); }));
    settle();
    for (int x = 40; x < 43; ++x)
        EXPECT_TRUE(markRows(x).empty()) << x;
    EXPECT_EQ(0x5, dsySimPixel(DSY_SIM_TEXT1, 40, 144));
}

TEST_F(Templates, HitColoursFollowTheWaveformUnlessTheUserPaletteIsCurrent)
{
    struct Case {
        int32_t waveform;
        DsyHls colour;
    } cases[] = {
        {1, {180, 80, 100}}, {2, {300, 80, 100}}, {3, {60, 80, 100}}, {4, {240, 80, 100}},
        {5, {120, 80, 100}}, {7, {120, 80, 100}}, {9, {0, 100, 0}},   {12, {0, 100, 0}},
    };
    DsyRgb* hitEntry = &allRgbValues[DSY_RGB_TEXT1 + 2];
    dsyExecGM()->paletteInUse = kNormalPaletteSelection;
    for (const Case& c : cases) {
        *hitEntry = DsyRgb{1, 2, 3};
        const int32_t updates = iDsyNeedPalupdate;
        dsyAssignMaskHitColor(c.waveform);
        DsyRgb want{};
        dsyConvertHLStoRGB(&c.colour, &want);
        EXPECT_EQ(want.red, hitEntry->red) << c.waveform;
        EXPECT_EQ(want.green, hitEntry->green) << c.waveform;
        EXPECT_EQ(want.blue, hitEntry->blue) << c.waveform;
        EXPECT_GT(iDsyNeedPalupdate, updates) << "a palette load is asked for";
    }
    // Waveform 7 is a math: (120, 80, 100).
    DsyHls math{};
    dsySlotIdHitColor(&math, 7);
    EXPECT_EQ(120, math.hue);
    EXPECT_EQ(80, math.lightness);
    EXPECT_EQ(100, math.saturation);

    dsyExecGM()->paletteInUse = kUserPaletteSelection;
    *hitEntry = DsyRgb{1, 2, 3};
    dsyAssignMaskHitColor(2);
    EXPECT_EQ(1, hitEntry->red);
    EXPECT_EQ(2, hitEntry->green);
    EXPECT_EQ(3, hitEntry->blue);

    // A waveform outside 1-12 is a contract failure.
    fwtest::LogCapture log;
    DsyHls out{};
    EXPECT_EQ(1, fwtest::runInTaskState([&] { dsySlotIdHitColor(&out, 13); }));
    EXPECT_TRUE(eventually([&] { return log.count("Assertion failed: 0, file dsyDrTemplate") == 1; }));
    EXPECT_EQ(180, out.hue) << "the channel-1 colour";
}

TEST_F(Templates, TriangleFillsEachColumnBetweenItsEdgesOnce)
{
    const uint32_t triangle[] = {dsyTmplVertex(10, 10), dsyTmplVertex(20, 30), dsyTmplVertex(30, 10)};
    int32_t result = 0;
    ASSERT_TRUE(fwtest::runInTask([&] { result = templatePolygonFill(DSY_TMPL0, 3, triangle); }));
    EXPECT_EQ(1, result);
    for (int c = 0; c < 500; ++c) {
        std::vector<int> want;
        if (c >= 10 && c <= 20)
            want = range(10, 10 + 2 * (c - 10));
        else if (c > 20 && c <= 30)
            want = range(10, 30 - 2 * (c - 20));
        EXPECT_EQ(want, templateRows(DSY_TMPL0, c)) << "column " << c;
    }
    EXPECT_TRUE(templateRows(DSY_TMPL1, 20).empty());
}

TEST_F(Templates, TestPolygonFillsTemplateOneWithItsConcaveGapAndShowsIt)
{
    sDisplayTempl1 = 0;
    ASSERT_TRUE(fwtest::runInTask([] { testEdges(); }, 20000));
    EXPECT_EQ(1, sDisplayTempl1);
    // Column 50 crosses four edges (rows 83.6, 149.5, 250.5 and 300): two runs
    // around the notch at (100, 200), each trunc(lower) + trunc(upper - lower) + 1.
    EXPECT_EQ(concat(range(83, 148), range(250, 299)), templateRows(DSY_TMPL1, 50));
    // Column 300 holds two vertices between edges of one direction: each counted
    // once, the column is filled from the lower to the upper boundary.
    EXPECT_EQ(range(100, 300), templateRows(DSY_TMPL1, 300));
    EXPECT_EQ(range(150, 250), templateRows(DSY_TMPL1, 350));
    EXPECT_EQ(std::vector<int>{200}, templateRows(DSY_TMPL1, 400));
    EXPECT_TRUE(templateRows(DSY_TMPL1, 0).empty());
    EXPECT_TRUE(templateRows(DSY_TMPL1, 401).empty());
    EXPECT_TRUE(templateRows(DSY_TMPL0, 300).empty());
}

TEST_F(Templates, VerticesOutsideTheTemplateAreClippedToIt)
{
    // Columns -20 and 600, rows -5 (0xFFFB) and 500: clipped to 0..499 and 0..399.
    const uint32_t outside[] = {dsyTmplVertex(-20, -5), dsyTmplVertex(600, -5), dsyTmplVertex(600, 500),
                                dsyTmplVertex(-20, 500)};
    int32_t result = 0;
    EXPECT_EQ(0, fwtest::runInTaskState([&] { result = templatePolygonFill(DSY_TMPL0, 4, outside); }, 20000));
    EXPECT_EQ(1, result);
    for (int c : {0, 1, 250, 498, 499})
        EXPECT_EQ(range(0, 399), templateRows(DSY_TMPL0, c)) << c;
    // Plane rows 0-5 above the template stay clear.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(0, dsySimPixel(DSY_SIM_TMPL0, 250, r)) << r;
}

TEST_F(Templates, FailedEdgeAllocationIsReportedAndDrawsNothing)
{
    const uint32_t square[] = {dsyTmplVertex(100, 100), dsyTmplVertex(100, 200), dsyTmplVertex(200, 200),
                               dsyTmplVertex(200, 100)};
    // The 1st allocation is the lists, the 2nd the first edge, the 3rd the second
    // (the first is then freed again).
    for (int failing : {1, 2, 3}) {
        dsySimFillPlane(DSY_SIM_TMPL0, 0);
        fwtest::LogCapture log;
        int32_t result = -1;
        ASSERT_TRUE(fwtest::runInTask([&] {
            failNothrowAfter = failing;
            result = templatePolygonFill(DSY_TMPL0, 4, square);
            failNothrowAfter = 0;
        }));
        EXPECT_EQ(0, result) << failing;
        EXPECT_TRUE(eventually([&] { return log.count("templatePolygonFill: no memory") == 1; })) << failing;
        EXPECT_TRUE(dsySimPlanePixels(DSY_SIM_TMPL0) == std::vector<UINT8>(500 * 406, 0)) << failing;
    }
    // And with memory, the same square fills.
    int32_t result = 0;
    ASSERT_TRUE(fwtest::runInTask([&] { result = templatePolygonFill(DSY_TMPL0, 4, square); }));
    EXPECT_EQ(1, result);
    EXPECT_EQ(range(100, 200), templateRows(DSY_TMPL0, 150));
}

TEST_F(Templates, TraceCrossingATemplateIsReportedWithItsLimitRowAndColumn)
{
    // Where the trace lands, seen in a waveform plane first.
    std::vector<int16_t> samples(500, 0);
    for (int k = 250; k < 500; ++k)
        samples[k] = 3000;
    ASSERT_TRUE(fwtest::runInTask([&] { dsyTracePut(samples.data()); }, 10000));
    int rowAt300 = -1;
    for (int p : {DSY_SIM_WFM0, DSY_SIM_WFM1})
        for (int r = 0; r < 405; ++r)
            if (dsySimPixel(p, 300, r))
                rowAt300 = r;
    ASSERT_GE(rowAt300, 6);
    // A template run across that row at column 300 only; the trace into check
    // plane 0 crosses it there.
    EXPECT_EQ(1, dsyTmplDrawVLine(DSY_TMPL0, 300, static_cast<uint16_t>(405 - rowAt300 - 2), 5));
    usTmpl0HitDetected = 0;
    usTmpl0LimitRow = 0;
    usTmpl0LimitCol = 0;
    DsyTraceSetup check = NominalSampleTrace;
    check.wordsPerPoint = 1;
    check.xyRepeat = 1;
    check.lowClip = -0x7FFF;
    check.highClip = 0x7FFF;
    check.usDestSpace = 10;   // template check 0
    check.usTraceID = 1;      // channel 2
    ASSERT_TRUE(fwtest::runInTask([&] { dsyTRProcess(samples.data(), &check, nullptr); }, 10000));
    ASSERT_TRUE(eventually([] { return usTmpl0HitDetected == 1; }));
    EXPECT_EQ(300, usTmpl0LimitCol);
    EXPECT_EQ(rowAt300, usTmpl0LimitRow & 0x1FF);
    EXPECT_EQ(1u << 10, dsySimRegister(0x37) & (0xFu << 9)) << "channel 2's fail bit";
    EXPECT_EQ(0, usTmpl1HitDetected);
}

}  // namespace
