// Pixmap rendering on the simulated display controller: what the update and
// reference planes hold after a pixmap draw (pixels and plane CRCs), the screen as
// a PNG read back with libpng, the level range, bursts and the two combination
// rules, and the draw job of the trace pipeline.
#include "display/dsy_pixmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/driver/tests/driver_board.h"
#include "display/driver/tests/png_pixels.h"
#include "display/dsy_draw.h"
#include "display/dsy_planes.h"
#include "display/dsy_trace_pipeline.h"
#include "display/dsy_trace_sup.h"
#include "display/dsy_work_list.h"
#include "display/tests/trace_wfm_fixture.h"
#include "dsy_sim.h"
#include "up_queues.h"

namespace {

constexpr int kRows = DSY_PIXMAP_ROWS, kCols = DSY_PIXMAP_COLS;
constexpr int kPlaneRows = 405;

bool inTask(std::function<void()> fn) { return fwtest::runInTask(std::move(fn), 20000); }

int updatePlane() { return dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0; }

// A pixmap in either storage order.
struct Pixmap {
    bool rowMajor = true;
    std::vector<uint64_t> cells = std::vector<uint64_t>(kRows * kCols, 0);
    void hit(int row, int column, uint64_t count)
    {
        cells[rowMajor ? row * kCols + column : row + column * kRows] = count;
    }
};

// Plane row of the upper of the two display rows of pixmap row r.
int planeRow(int r) { return kPlaneRows - 2 - 2 * r; }

// A filler that marks every pixel with a value of its own (identifier group 15,
// so that any live trace may draw over it, and never empty).
uint8_t filler(int column, int row) { return static_cast<uint8_t>(0xF0 | (1 + (column + row) % 15)); }

void fillPattern(int plane)
{
    for (int r = 0; r < kPlaneRows; ++r)
        for (int c = 0; c < kCols; ++c)
            dsySimSetPixel(plane, c, r, filler(c, r));
}

uint16_t crcOfRows(int plane, int first, int end)
{
    const std::vector<UINT8> px = dsySimPlanePixels(plane);
    return dsyCRCmem(px.data() + first * kCols, static_cast<uint32_t>((end - first) * kCols));
}

class Pixmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(dsytest::startDriverOnBoard()); }

    void SetUp() override
    {
        ASSERT_TRUE(inTask([] { dsyWaitForHW(); }));
        dsyPMBurstGap = 3;
        setup_ = NominalSampleTrace;
        setup_.usTraceID = 0;
        setup_.usPriority = 0;
        setup_.intensity = 50;
        setup_.autoBright = 0;
        setup_.accumulatedCount = 1;
        setup_.curveStorageType = DSY_PIXMAP_ROW_MAJOR;
        setup_.drawEnable = 1;
    }

    void render(const Pixmap& p)
    {
        setup_.curveStorageType = p.rowMajor ? DSY_PIXMAP_ROW_MAJOR : 0;
        DsyTraceSetup* s = &setup_;
        const uint64_t* cells = p.cells.data();
        ASSERT_TRUE(inTask([s, cells] {
            dsyTRProcessPixmap(s, cells);
            dsyWaitForHW();
        }));
    }

    DsyTraceSetup setup_{};
};

}  // namespace

TEST_F(Pixmaps, ASingleHitDrawsOneColumnOverTwoDisplayRowsAndTouchesNothingElse)
{
    for (const bool rowMajor : {true, false}) {
        SCOPED_TRACE(rowMajor ? "row by row" : "column by column");
        const int plane = updatePlane();
        fillPattern(plane);
        const std::vector<UINT8> before = dsySimPlanePixels(plane);
        Pixmap p;
        p.rowMajor = rowMajor;
        p.hit(37, 123, 1);
        render(p);
        const std::vector<UINT8> after = dsySimPlanePixels(plane);
        int changed = 0;
        for (int r = 0; r < kPlaneRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const size_t k = static_cast<size_t>(r * kCols + c);
                const bool drawn = c == 123 && (r == planeRow(37) || r == planeRow(37) + 1);
                if (drawn) {
                    EXPECT_GE(after[k] & 0x0F, 2) << "row " << r;
                    EXPECT_EQ(after[k] >> 4, 0) << "trace 0's identifier group";
                } else if (after[k] != before[k]) {
                    ++changed;
                }
            }
        EXPECT_EQ(changed, 0) << "pixels other than the hit's two changed";
        EXPECT_EQ(usRowBins[37], 1);
        EXPECT_EQ(usRowBins[36], 0);
    }
}

TEST_F(Pixmaps, RowsWithoutHitsKeepTheirPixelsByPlaneCrc)
{
    const int plane = updatePlane();
    fillPattern(plane);
    const uint16_t below = crcOfRows(plane, planeRow(50) + 2, kPlaneRows);
    const uint16_t above = crcOfRows(plane, 0, planeRow(50));
    const uint16_t hitRows = crcOfRows(plane, planeRow(50), planeRow(50) + 2);
    Pixmap p;
    for (int c = 0; c < kCols; c += 7)
        p.hit(50, c, 3);
    render(p);
    EXPECT_EQ(crcOfRows(plane, planeRow(50) + 2, kPlaneRows), below);
    EXPECT_EQ(crcOfRows(plane, 0, planeRow(50)), above);
    EXPECT_NE(crcOfRows(plane, planeRow(50), planeRow(50) + 2), hitRows);
}

TEST_F(Pixmaps, CountsMapOntoTheLevelRange)
{
    // Intensity 50 (ratio row 50) over the range 1 to 15: break points 1 (nine
    // times), 2, 3, 5, 7 and 11; a count's level is the highest whose lower break
    // point it reaches.
    struct Case {
        const char* what;
        uint8_t autoBright;
        std::vector<uint64_t> counts;   // in columns 0, 10, 20, ...
        std::vector<int> levels;
        bool wide;   // the 64-bit break points are in use
    } cases[] = {
        {"one waveform: 15 is the top of the range", 0, {15, 11, 10, 5, 4, 1}, {15, 15, 14, 13, 12, 10}, false},
        {"counts beyond the range stay at the top", 0, {1000}, {15}, false},
        {"automatic: the range is the smallest to the largest count", 1, {101, 115, 105}, {10, 15, 13}, false},
        {"automatic beyond 32 bits: 1 is below every point", 1, {1, 1ull << 40}, {2, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int plane = updatePlane();
        dsySimFillPlane(plane, 0);
        setup_.autoBright = c.autoBright;
        Pixmap p;
        for (size_t i = 0; i < c.counts.size(); ++i)
            p.hit(5, static_cast<int>(10 * i), c.counts[i]);
        render(p);
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(dsySimPixel(plane, static_cast<int>(10 * i), planeRow(5)) & 0x0F, c.levels[i])
                << "count " << c.counts[i];
        }
        if (c.wide) {
            // s = 2^40 / (2^32 - 1) = 256: the 32-bit points scaled up.
            for (int i = 0; i < DSY_PIXMAP_LEVELS; ++i)
                EXPECT_EQ(ullBPts[i], static_cast<uint64_t>(ulNarrowBPts[i]) * 256) << i;
        }
    }
}

TEST_F(Pixmaps, BurstsEndAfterTheBurstGapAndBridgedColumnsKeepTheirPixels)
{
    struct Case {
        int second;              // the first hit is in column 10
        int firstColumnOfLast;   // the last burst's slice
        int endColumnOfLast;
    } cases[] = {
        {14, 14, 15},   // 3 empty columns: two bursts
        {13, 10, 14},   // 2 empty columns: one burst bridging them
        {11, 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        const int plane = updatePlane();
        fillPattern(plane);
        Pixmap p;
        p.hit(80, 10, 15);
        p.hit(80, c.second, 15);
        render(p);
        EXPECT_EQ(dsyRefSlice.firstColumn, c.firstColumnOfLast);
        EXPECT_EQ(dsyRefSlice.endColumn, c.endColumnOfLast);
        EXPECT_EQ(dsyRefSlice.firstRow, planeRow(80));
        EXPECT_EQ(dsyRefSlice.endRow, planeRow(80) + 2);
        EXPECT_EQ(dsyRefSlice.space, DSYPI_WU);
        for (int col = 11; col < c.second; ++col)
            for (int row : {planeRow(80), planeRow(80) + 1})
                EXPECT_EQ(dsySimPixel(plane, col, row), filler(col, row)) << "bridged column " << col;
        EXPECT_EQ(dsySimPixel(plane, c.second, planeRow(80)), 15);
    }
}

TEST_F(Pixmaps, TheUpdateRuleLetsALowerIdentifierKeepItsPixelUnlessPriorityIsOver)
{
    struct Case {
        uint16_t trace;
        uint16_t priority;
        uint8_t before;
        uint8_t after;   // level 15 of the pixmap
    } cases[] = {
        {2, 0, 0x00, 0x2F},   // empty: taken
        {2, 0, 0x35, 0x2F},   // a higher identifier: taken
        {2, 0, 0x25, 0x2F},   // the same identifier: taken
        {2, 0, 0x15, 0x15},   // a lower identifier keeps it
        {2, 3, 0x15, 0x2F},   // over: taken all the same
        {0, 0, 0x10, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trace " << c.trace << " priority " << c.priority << " over 0x" << std::hex
                                        << int(c.before));
        const int plane = updatePlane();
        dsySimFillPlane(plane, 0);
        dsySimSetPixel(plane, 200, planeRow(100), c.before);
        dsySimSetPixel(plane, 200, planeRow(100) + 1, c.before);
        setup_.usTraceID = c.trace;
        setup_.usPriority = c.priority;
        Pixmap p;
        p.hit(100, 200, 15);
        render(p);
        EXPECT_EQ(dsySimPixel(plane, 200, planeRow(100)), c.after);
        EXPECT_EQ(dsySimPixel(plane, 200, planeRow(100) + 1), c.after);
    }
}

TEST_F(Pixmaps, AReferencePixmapKeepsTheTemplateBitsOfItsPlane)
{
    struct Case {
        uint16_t trace;
        uint16_t priority;
        uint8_t before;
        uint8_t after;
    } cases[] = {
        {8, 0, 0xC0, 0xCF},    // template bits 6 and 7 stay, reference 1 is group 0
        {9, 0, 0x40, 0x5F},    // reference 2: group 1 (0x10), template bit 6 stays
        {9, 0, 0x83, 0x83},    // not empty: kept
        {10, 3, 0xA3, 0xAF},   // over: replaced, bit 7 kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trace " << c.trace << " over 0x" << std::hex << int(c.before));
        dsySimFillPlane(DSY_SIM_REF, 0xC0);
        dsySimSetPixel(DSY_SIM_REF, 300, planeRow(150), c.before);
        dsySimSetPixel(DSY_SIM_REF, 300, planeRow(150) + 1, c.before);
        const std::vector<UINT8> update = dsySimPlanePixels(updatePlane());
        setup_.usTraceID = c.trace;
        setup_.usPriority = c.priority;
        Pixmap p;
        p.hit(150, 300, 15);
        render(p);
        EXPECT_EQ(dsyRefSlice.space, DSYPI_REF);
        EXPECT_EQ(dsySimPixel(DSY_SIM_REF, 300, planeRow(150)), c.after);
        EXPECT_EQ(dsySimPixel(DSY_SIM_REF, 300, planeRow(150) + 1), c.after);
        EXPECT_EQ(dsySimPixel(DSY_SIM_REF, 301, planeRow(150)), 0xC0);
        EXPECT_EQ(dsySimPlanePixels(updatePlane()), update) << "a reference draws into its own plane only";
    }
}

// The screen shows the pixmap once the drawn plane is swapped in: the PNG, read
// back with libpng, has the hit's palette colour at its two screen pixels only.
TEST_F(Pixmaps, TheHitShowsOnTheScreenPictureAtItsTwoPixels)
{
    const int plane = updatePlane();
    dsySimFillPlane(plane, 0);
    dsySimFillPlane(DSY_SIM_TEXT0, 0);
    dsySimFillPlane(DSY_SIM_TEXT1, 0);
    setup_.usTraceID = 1;
    Pixmap p;
    p.hit(120, 250, 15);
    render(p);
    const UINT8 value = dsySimPixel(plane, 250, planeRow(120));
    ASSERT_EQ(value, 0x1F);
    // The start-up's palette loads may still run: a picture taken halfway shows new
    // reds with old greens and blues. Wait until the palette RAM holds the table.
    ASSERT_TRUE(dsytest::eventually([] {
        for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k) {
            const DsyRgb& c = allRgbValues[k];
            if (dsySimPaletteEntry(k) != (c.red >> 2) || dsySimPaletteEntry(k + 256) != (c.green >> 2) ||
                dsySimPaletteEntry(k + 512) != (c.blue >> 2))
                return false;
        }
        return true;
    }));
    auto rgb = [](int index) {
        UINT8 r, g, b;
        dsySimPaletteRgb(index, &r, &g, &b);
        return dsytest::Rgb{r, g, b};
    };
    ASSERT_TRUE(inTask([] {
        dsyFlipVisible();
        dsyWaitForHW();
    }));
    ASSERT_TRUE(dsytest::eventually([plane] { return dsySimDisplayedPlane() == plane; }));

    const std::string dir = std::getenv("MVL_TEST_TMP") ? std::getenv("MVL_TEST_TMP") : "/tmp";
    const std::string png = dir + "/dsy_pixmap_screen_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(0, dsySimScreenPng(png.c_str()));
    int width = 0, height = 0;
    const std::vector<dsytest::Rgb> px = dsytest::readPngPixels(png, &width, &height);
    std::remove(png.c_str());
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    const dsytest::Rgb hitColour = rgb(value);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * width + x)]; };
    const int x = 24 + 250, y = 42 + planeRow(120);
    const dsytest::Rgb background = at(x + 20, y);
    ASSERT_NE(hitColour, background);
    EXPECT_EQ(at(x, y), hitColour);
    EXPECT_EQ(at(x, y + 1), hitColour);
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 0}, {0, -1}, {0, 2}, {1, 1}})
        EXPECT_EQ(at(x + dx, y + dy), background) << dx << ", " << dy;
}

TEST_F(Pixmaps, ThePipelinesPixmapJobDrawsTheRecordAndMarksTheLiveFrame)
{
    if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
        uptest::installQuietUpQueues();
    tracetest::resetSettings();
    for (int t = 0; t < 12; ++t)
        dsySetTraceOn(t, false);
    ASSERT_TRUE(inTask([] { dsyTraceInit(); }));
    dsyExecGM()->persistence = dsyenum::OFF;
    dsyExecGM()->intensity[1] = 50.0f;
    dsySetTraceOn(1, true);

    struct Deleter {
        void operator()(WfmFacade* f) const { wfmHdrDelete(f); }
    };
    std::unique_ptr<WfmFacade, Deleter> set(wfmCreateWaveformSet(WFMSET_SINGLE, WFMDATA_PIXMAP, 1, 0));
    WfmFacade* w = set.get();
    setPixMapBufferSizeValues(w, EXPLICIT_UINT64, kRows, kCols, 0);
    std::vector<uint8_t> block(wfmGetSizeOfCurveBufferToAllocateInBytes(w), 0);
    wfmSetAllCurveBufferPtrs(w, block.data(), static_cast<uint32_t>(block.size()));
    wfmSetSlotID(w, 2);
    wfmSetAccumulatedWfmCnt(w, 0, 1);
    const WfmCurveStateFlags acquired(2, 2, 0, 1);
    wfmSetCurveStateFlags(w, &acquired, 0, 0);
    wfmSetAcquisitionCounter(w, 7);
    auto* cells = reinterpret_cast<uint64_t*>(block.data() + wfmGetCurveDataOffsetInBytes(w));
    const bool rowMajor = static_cast<uint32_t>(wfmGetCurveStorageType(w)) == DSY_PIXMAP_ROW_MAJOR;
    cells[rowMajor ? 60 * kCols + 400 : 60 + 400 * kRows] = 15;

    const int plane = updatePlane();
    dsySimFillPlane(plane, 0);
    dsyVAInLive = 0;
    ASSERT_TRUE(inTask([w] {
        const int16_t flags[2] = {1, 1};
        dsySetupWfm(w, flags);
        while (dsyProcessTrace(w, nullptr) == 0) {
        }
        dsyWaitForHW();
    }));
    EXPECT_EQ(dsyVAInLive, 1);
    EXPECT_EQ(dsySimPixel(plane, 400, planeRow(60)), 0x1F) << "channel 2's group, level 15";
    EXPECT_EQ(dsySimPixel(plane, 400, planeRow(60) + 1), 0x1F);
}

// Auto-bright over counts of 2^31 and more: the low count wrapped to a negative
// int and the break-point range overflowed. Every count here is the same, so the
// range is empty and the hits still draw.
TEST_F(Pixmaps, AutoBrightOverCountsOfThirtyOneBitsDrawsTheHits)
{
    const int plane = updatePlane();
    fillPattern(plane);
    setup_.autoBright = 1;
    Pixmap p;
    constexpr uint64_t kHuge = 0x80000000ull;
    p.hit(20, 40, kHuge);
    p.hit(21, 41, kHuge);
    render(p);
    const std::vector<UINT8> after = dsySimPlanePixels(plane);
    for (const auto& [r, c] : {std::pair{20, 40}, std::pair{21, 41}}) {
        const size_t k = static_cast<size_t>(planeRow(r) * kCols + c);
        EXPECT_EQ(after[k] >> 4, 0) << "row " << r << ": trace 0 drew its hit";
        EXPECT_GE(after[k] & 0x0F, 1) << "row " << r;
    }
}
