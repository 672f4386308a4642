// The histogram display on the simulated display controller: bar lengths and the
// bars in text plane 1 for linear and log counts, the size limits, the zoom split,
// the vertical histogram's rows, the box in the main and zoom windows, the settings
// sync, the histogram step of the work list and the colour numbers of the sources.
#include "display/dsy_histogram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/driver/tests/driver_board.h"
#include "display/dsy_histogram_obj.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_histo_mode_record.h"
#include "display/records/dsy_items.h"
#include "display/tests/trace_wfm_fixture.h"
#include "dsy_sim.h"
#include "up_queues.h"

namespace {

// Shorthand for the two states that the settings records, the box glyph and the zoom mode are
// compared with.
constexpr uint32_t kOn = dsyenum::ON, kOff = dsyenum::OFF;
constexpr uint32_t kLinear = 0x0047C004, kLog = 0x00480004;

// Runs the body in a task, then waits up to ten seconds for the blit semaphore's count to be back
// at 1. The pixel checks that follow a call depend on that wait. A failed ASSERT here returns from
// this helper only, so the calling test carries on.
void inTask(std::function<void()> body)
{
    ASSERT_TRUE(fwtest::runInTask(std::move(body), 20000));
    ASSERT_TRUE(dsytest::eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
}

// Rows of text plane 1 set in one screen column, and columns set in one row.
std::vector<int> setRows(int column)
{
    std::vector<int> rows;
    // The whole column is scanned, not just the graticule, so a stray pixel above or below a bar
    // also breaks the comparison with span.
    for (int y = 0; y < 480; ++y)
        if (dsySimPixel(DSY_SIM_TEXT1, column, y) != 0)
            rows.push_back(y);
    return rows;
}
std::vector<int> setColumns(int row)
{
    std::vector<int> columns;
    for (int x = 0; x < 640; ++x)
        if (dsySimPixel(DSY_SIM_TEXT1, x, row) != 0)
            columns.push_back(x);
    return columns;
}
// The range is half open: span(42, 45) gives 42, 43, 44. With equal ends it is empty, which is
// what a bar of length 0 should show.
std::vector<int> span(int first, int end)
{
    std::vector<int> v;
    for (int k = first; k < end; ++k)
        v.push_back(k);
    return v;
}
bool textPlaneEmpty(int plane)
{
    for (UINT8 p : dsySimPlanePixels(plane))
        if (p != 0)
            return false;
    return true;
}

// Lets a unique_ptr release a histogram inside a task, as the display code expects, rather than on
// the test's own thread. unique_ptr skips the deleter when it holds null.
struct Deleter {
    void operator()(Histogram* h) const
    {
        Histogram* p = h;
        inTask([p] { DeleteHistogram(p); });
    }
};
using Owned = std::unique_ptr<Histogram, Deleter>;

class Histograms : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The quiet queues are installed only when the
    // immediate queue's slot is empty, so queues that are already there stay in use.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            uptest::installQuietUpQueues();
    }
    // Gives each test the single graticule clips and two blank text planes. The tests scan
    // complete columns, rows or planes, so leftover pixels would be counted as theirs.
    void SetUp() override
    {
        tracetest::resetSettings();
        zoomUpperClip = &DsySglGrClipRect;
        zoomLowerClip = &DsyDualGr0ClipRect;
        inTask([] {
            dsyTXClearTextPlane(FORM_DT_TEXT0);
            dsyTXClearTextPlane(FORM_DT_TEXT1);
        });
    }
    void TearDown() override
    {
        zoomUpperClip = &DsySglGrClipRect;
        zoomLowerClip = &DsyDualGr0ClipRect;
    }
    // Switches to the half and half split. Besides the setting, both global clip pointers must
    // move to the dual graticule rectangles. Call it before SetZoomValues or dsyRedrawHistBox,
    // which are then checked against the split; SetUp and TearDown put the clips back.
    static void zoomOn50()
    {
        tracetest::setZoom(true, 50);
        zoomUpperClip = &DsyDualGrUpClipRect;
        zoomLowerClip = &DsyDualGrLwClipRect;
    }
    // Bin b of this histogram is expected in screen column 24 + b, with its first pixel in row 42.
    static Owned horizontal(uint32_t type, float divisions)
    {
        Histogram* h = nullptr;
        inTask([&] { h = GetHorizHistogram(1, type, Point{24, 42}, Point{24, 247}, divisions); });
        return Owned(h);
    }
    // A height of 400 over 200 bins gives each bin two rows: bin 50 starts at row 42 + 100.
    static Owned vertical(uint32_t type, float divisions)
    {
        Histogram* h = nullptr;
        inTask([&] { h = GetVerticalHistogram(1, type, Point{24, 42}, Point{24, 247}, 400, divisions); });
        return Owned(h);
    }
    // Data type 0 selects the 32-bit counts. Only a bare pointer is passed on, so the vector must
    // hold one count per bin: 500 for a horizontal histogram, 200 for a vertical one.
    static void display(Histogram* h, const std::vector<uint32_t>& counts)
    {
        inTask([&] { dsyHistDisplay(h, counts.data(), 0); });
    }
};

// Builds n counts, all zero except those listed. Bin numbers are not checked and must be below n;
// if a bin is listed twice, the later count stays.
std::vector<uint32_t> bins(size_t n, std::initializer_list<std::pair<int, uint32_t>> set)
{
    std::vector<uint32_t> c(n, 0);
    for (const auto& [bin, count] : set)
        c[static_cast<size_t>(bin)] = count;
    return c;
}

}  // namespace

TEST(HistogramColours, EachWaveformSourceHasItsTraceNumber)
{
    // The order of the sources carries the expected result: entry k must give k + 1.
    const uint32_t sources[] = {WFMch1,   WFMch2,   WFMch3,  WFMch4,  WFMmath1, WFMmath2,
                                WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3,  WFMref4};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(dsyGetCursorColor(sources[k]), k + 1) << std::hex << sources[k];
}

TEST(HistogramNullEntries, ANullHistogramAnswersItsDefaults)
{
    HistSetDivisions(nullptr, 3.0f);
    HistSetDisplayType(nullptr, kLinear);
    // The data pointer is null as well, so the histogram has to be tested before the counts are
    // read.
    dsyHistDisplay(nullptr, nullptr, 0);
    DeleteHistogram(nullptr);
    EXPECT_EQ(HistGetDisplayType(nullptr), -1);
    EXPECT_EQ(HistGetZoomMode(nullptr), 0);
    EXPECT_EQ(HistGetZoomWinSize(nullptr), 0);
    EXPECT_EQ(HistZoomChanged(nullptr), 0);
    // 2 differs from both real types, horizontal (0) and vertical (1).
    EXPECT_EQ(HistType(nullptr), 2);
}

// Eight divisions are 400 rows, given to the largest count. Linear: 25 of 100 gives 100 rows, and
// 1 of 10000 gives 0.04, raised to 1. Log: 10 against 100 is 1/2, so 200 rows. When the largest
// count is 1 its log is 0 and gives no scale, yet nonzero counts must still show one pixel.
TEST_F(Histograms, BarLengthsScaleTheLargestCountToTheSizeAndKeepSmallCountsVisible)
{
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint32_t> counts;
        std::vector<std::pair<int, int>> lengths;   // bin, length
    } cases[] = {
        {"linear", kLinear, bins(500, {{5, 100}, {6, 25}, {7, 0}}), {{5, 400}, {6, 100}, {7, 0}}},
        {"below half a pixel is 1", kLinear, bins(500, {{5, 10000}, {6, 1}}), {{5, 400}, {6, 1}}},
        {"log: 1 gives log 0, drawn 1", kLog, bins(500, {{5, 100}, {6, 10}, {7, 1}, {8, 0}}),
         {{5, 400}, {6, 200}, {7, 1}, {8, 0}}},
        {"log with a largest count of 1", kLog, bins(500, {{5, 1}, {6, 1}}), {{5, 1}, {6, 1}, {7, 0}}},
    };
    // Every case starts with a new histogram and ends with a blank plane, which the next case's
    // pixel checks rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owned h = horizontal(c.type, 8.0f);
        display(h.get(), c.counts);
        for (const auto& [bin, length] : c.lengths) {
            // The stored length and the drawn pixels are checked separately, because later draws
            // work from the stored length and would go wrong if the two differed.
            EXPECT_EQ(h->Length(static_cast<uint16_t>(bin)), length) << "bin " << bin;
            EXPECT_EQ(setRows(24 + bin), span(42, 42 + length)) << "the bar of bin " << bin;
        }
        Histogram* raw = h.get();
        inTask([raw] { raw->Reset(); });
        EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1)) << "the reset erases every bar";
    }
}

// Bin 3 keeps the largest count at 100 throughout, so the scale stays at 4 rows per count and only
// the other bars change.
TEST_F(Histograms, ShrinkingAndGrowingBarsLeaveExactlyTheNewLength)
{
    Owned h = horizontal(kLinear, 8.0f);
    display(h.get(), bins(500, {{3, 100}, {4, 50}}));
    // Bin 4 grows from 200 to 320 rows and bin 9 appears with 30 x 4 = 120.
    display(h.get(), bins(500, {{3, 100}, {4, 80}, {9, 30}}));
    EXPECT_EQ(setRows(24 + 4), span(42, 42 + 320));
    EXPECT_EQ(setRows(24 + 9), span(42, 42 + 120));
    // Bin 4 shrinks to 40 rows and bin 9 goes to zero, so pixels have to be erased while bin 3
    // stays whole.
    display(h.get(), bins(500, {{3, 100}, {4, 10}}));
    EXPECT_EQ(setRows(24 + 4), span(42, 42 + 40));
    EXPECT_EQ(setRows(24 + 9), std::vector<int>{});
    EXPECT_EQ(setRows(24 + 3), span(42, 442));
}

TEST_F(Histograms, AllCountsZeroResetTheBarsAndDrawNone)
{
    Owned h = horizontal(kLinear, 8.0f);
    display(h.get(), bins(500, {{10, 7}, {400, 3}}));
    // Proves that bars were there, since otherwise the empty plane below would show nothing.
    ASSERT_FALSE(textPlaneEmpty(DSY_SIM_TEXT1));
    display(h.get(), std::vector<uint32_t>(500, 0));
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1));
    for (uint16_t b = 0; b < 500; ++b)
        ASSERT_EQ(h->Length(b), 0) << b;
}

// At 50 pixels a division, 8 divisions fill the 400 rows and 10 fill the 500 columns. A request
// for 9 is therefore cut for the horizontal histogram but kept for the vertical one.
TEST_F(Histograms, TheSizeIsLimitedToEightDivisionsHorizontallyAndTenVertically)
{
    struct Case {
        float requested, horizontal, vertical;
    } cases[] = {{12.0f, 8.0f, 10.0f}, {9.0f, 8.0f, 9.0f}, {5.0f, 5.0f, 5.0f}, {0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        // Both start at 1 division, within the limits, so the values read back come from
        // HistSetDivisions and not from the constructor.
        Owned h = horizontal(kLinear, 1.0f);
        Owned v = vertical(kLinear, 1.0f);
        inTask([&] {
            HistSetDivisions(h.get(), c.requested);
            HistSetDivisions(v.get(), c.requested);
        });
        EXPECT_EQ(h->Divisions(), c.horizontal) << c.requested;
        EXPECT_EQ(v->Divisions(), c.vertical) << c.requested;
    }
}

TEST_F(Histograms, WithTheHalfZoomSplitMainWindowBarsAreHalfAsLongAndTheZoomShowsThemToo)
{
    zoomOn50();
    // The entry index 1 is the same number that is stored in zoomWindow below; keep the two
    // together when changing the test.
    DsyTxEntry z = dsyTxGetEntry(0, 1);
    z.horzZoom = 2.0;
    z.horzPos = 50.0;   // zoom shows bins 125 to 374, each two columns wide
    dsyTxPutEntry(0, 1, z);
    dsyExecHM()->zoomWindow = 1;
    Owned h = horizontal(kLinear, 8.0f);
    Histogram* raw = h.get();
    // The histogram draws with copies of the transforms, so the entry and zoomWindow have to be
    // set before this call.
    inTask([raw] { raw->SetZoomValues(0); });
    EXPECT_EQ(raw->GetZoomDispMode(), kOn);
    EXPECT_EQ(raw->GetZoomWinSize(), 50);
    display(raw, bins(500, {{200, 100}}));
    // The stored length stays at the unsplit 400; only the drawn bar is halved to 200 rows.
    EXPECT_EQ(raw->Length(200), 400);
    // Main window: 200 rows from its top at 42; zoom window: 200 rows from 246 in
    // columns (200 - 125) x 2 and the next.
    EXPECT_EQ(setRows(24 + 200), span(42, 242));
    const std::vector<int> zoomRows = span(246, 446);
    EXPECT_EQ(setRows(24 + 150), zoomRows);
    EXPECT_EQ(setRows(24 + 151), zoomRows);
    EXPECT_EQ(setRows(24 + 152), std::vector<int>{});
}

// Four divisions are 200 columns for the largest count. A count of 50 against 100 gives 100
// columns, 24 to 123, and after the second draw 20 gives 40 columns, 24 to 63.
TEST_F(Histograms, VerticalBarsGrowToTheRightOnTheTwoRowsOfTheirBin)
{
    Owned v = vertical(kLinear, 4.0f);
    display(v.get(), bins(200, {{50, 100}, {51, 50}}));
    EXPECT_EQ(setColumns(42 + 100), span(24, 224));
    EXPECT_EQ(setColumns(42 + 101), span(24, 224));
    EXPECT_EQ(setColumns(42 + 102), span(24, 124));
    display(v.get(), bins(200, {{50, 100}, {51, 20}}));
    EXPECT_EQ(setColumns(42 + 102), span(24, 64));
    // Row 104 of the graticule is the first row of bin 52, which has no counts.
    EXPECT_EQ(setColumns(42 + 104), std::vector<int>{});
    Histogram* raw = v.get();
    inTask([raw] { raw->Reset(); });
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1));
}

TEST_F(Histograms, TheBoxFollowsItsPercentagesInTheMainAndZoomWindows)
{
    inTask([] { dsyRedrawHistBox(0, 20.0, 60.0, 10.0, 50.0); });
    EXPECT_EQ(dsyHistBoxState(), kOn);
    // Percentages are taken of 500 columns and 400 rows: left 20 % is 100, top 10 % is 40, width
    // 40 % is 200 and height 40 % is 160.
    EXPECT_EQ(dgZBoxHist.g.x, 100);
    EXPECT_EQ(dgZBoxHist.g.y, 40);
    EXPECT_EQ(dgZBoxHist.width, 200);
    EXPECT_EQ(dgZBoxHist.height, 160);
    EXPECT_EQ(dgZBoxHistZoom.g.state, DSY_GL_OFF) << "no zoom graticule, no zoom box";
    // The outline in text plane 0 from screen (124, 82): the top and bottom edges.
    EXPECT_NE(dsySimPixel(DSY_SIM_TEXT0, 124, 82), 0);
    EXPECT_NE(dsySimPixel(DSY_SIM_TEXT0, 323, 82), 0);
    EXPECT_NE(dsySimPixel(DSY_SIM_TEXT0, 124, 242), 0);
    EXPECT_EQ(dsySimPixel(DSY_SIM_TEXT0, 200, 150), 0) << "a box, not a fill";

    zoomOn50();
    DsyTxEntry z = dsyTxGetEntry(0, 2);
    z.horzZoom = 2.0;
    z.horzPos = 50.0;
    dsyTxPutEntry(0, 2, z);
    dsyExecHM()->zoomWindow = 2;
    inTask([] { dsyRedrawHistBox(0, 25.0, 75.0, 10.0, 50.0); });
    // Main: the upper half (200 rows); zoom 2 shows 25 % to 75 % of the record over
    // its 500 columns; its rows are the zoom's (units = rows with unit transforms).
    EXPECT_EQ(dgZBoxHist.g.x, 125);
    EXPECT_EQ(dgZBoxHist.width, 250);
    EXPECT_EQ(dgZBoxHist.g.y, 20);
    EXPECT_EQ(dgZBoxHist.height, 80);
    EXPECT_EQ(dgZBoxHist.g.clip, &DsyDualGrUpClipRect);
    EXPECT_EQ(dgZBoxHistZoom.g.state, DSY_GL_ON);
    EXPECT_EQ(dgZBoxHistZoom.g.x, 0);
    EXPECT_EQ(dgZBoxHistZoom.width, 500);
    EXPECT_EQ(dgZBoxHistZoom.g.y, 20);
    EXPECT_EQ(dgZBoxHistZoom.height, 80);
    EXPECT_EQ(dgZBoxHistZoom.g.offY, DsyDualGrLwClipRect.top);
    EXPECT_NE(dsySimPixel(DSY_SIM_TEXT0, 24 + 0, 246 + 20), 0);
    EXPECT_NE(dsySimPixel(DSY_SIM_TEXT0, 24 + 125, 42 + 20), 0);
    // This was the old box's bottom left corner. Neither new outline crosses it: the main one
    // starts at column 149 and the zoom one at row 266.
    EXPECT_EQ(dsySimPixel(DSY_SIM_TEXT0, 124, 242), 0) << "the old outline is gone";

    inTask([] { dsyTurnOffHistBox(); });
    EXPECT_EQ(dsyHistBoxState(), kOff);
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT0));
}

// The settings sync creates the histograms, follows the record and draws the box;
// the histogram step draws nothing on its first call, then the bars; a full glyph
// redraw resets them; state OFF takes the box away.
TEST_F(Histograms, SyncAndHistogramStepDrawTheBoxAndBarsAndOffRemovesThem)
{
    DsyHistoModeRecord* kept = DsyHistoModeRTLPtr;
    DsyHistoModeRecord rec{};
    rec.display = kOn;   // the database's ON: the linear histogram
    rec.state = kOn;
    rec.displayState = kOn;
    rec.size = 2.0;
    rec.boxX1Pcnt = 10.0;
    rec.boxX2Pcnt = 90.0;
    rec.boxY1Pcnt = 20.0;
    rec.boxY2Pcnt = 80.0;
    rec.source = WFMch1;
    rec.zoomWindow = 1;
    DsyHistoModeRTLPtr = &rec;
    // Cleared first, so that the change reported below comes from this sync.
    histoStateChanged = 0;
    inTask([] { dsySyncHistoMode(DSY_HISTO_MODE_ITEM, DsyHistoModeRTLPtr); });
    // These two stop the test on failure because the pointers are dereferenced further down.
    ASSERT_NE(pHHistogram, nullptr);
    ASSERT_NE(pVHistogram, nullptr);
    EXPECT_EQ(changesInHistoList(), 1) << "shown and changed: the histogram waveform is wanted";
    EXPECT_EQ(dsyHistBoxState(), kOn);
    EXPECT_EQ(dgZBoxHist.g.x, 50);
    EXPECT_EQ(pHHistogram->Divisions(), 2.0f);

    tracetest::Waveform histo = tracetest::makeWaveform(22, 500, EXPLICIT_UINT32);
    auto* counts = histo.samples<uint32_t>();
    counts[250] = 40;
    counts[251] = 10;
    // Makes the next histogram step count as the first call, whatever ran before.
    dsyHistoCount = 0;
    const WfmFacade* w = histo.get();
    inTask([w] { dsyUpdateHistoDispBox(w); });
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1)) << "the first call draws nothing";
    inTask([w] { dsyUpdateHistoDispBox(w); });
    EXPECT_EQ(HistGetDisplayType(pHHistogram), static_cast<int32_t>(kLinear));
    // Two divisions are 100 rows for the count of 40, and 10 of 40 gives 25 rows, 42 to 66.
    EXPECT_EQ(setRows(24 + 250), span(42, 142));
    EXPECT_EQ(setRows(24 + 251), span(42, 67));

    inTask([] { dsyGlyphMgrUpdateAll(); });
    // Draws change only the bars whose length differs. If the lengths survived the redraw that
    // clears the plane, the next step would see no change and leave the bars missing.
    EXPECT_EQ(pHHistogram->Length(250), 0) << "a full glyph redraw resets the bars";
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1));
    inTask([w] { dsyUpdateHistoDispBox(w); });
    EXPECT_EQ(setRows(24 + 250), span(42, 142)) << "the next step draws them again";

    rec.state = kOff;
    inTask([] { dsySyncHistoMode(DSY_HISTO_MODE_ITEM, DsyHistoModeRTLPtr); });
    EXPECT_EQ(dsyHistBoxState(), kOff);
    EXPECT_EQ(HistGetDisplayType(pHHistogram), static_cast<int32_t>(kOff));
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1));
    // The waveform still holds its counts, so the blank plane is due to the state alone.
    inTask([w] { dsyUpdateHistoDispBox(w); });
    EXPECT_TRUE(textPlaneEmpty(DSY_SIM_TEXT1)) << "state OFF: the step draws nothing";
    DsyHistoModeRTLPtr = kept;
}
