// Histograms of pixmaps: box sums in the three directions against sums taken
// cell by cell, accumulation, the screen histograms of live and static sources
// with their counters, the measurement histogram, jitter and noise slices, for
// the three count widths; and the assertions of modes and arguments off the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_screen_adaptor.h"
#include "measurements/mathmeas_histogrm.h"
#include "memLib.h"
#include "platform/time/sequence_tag.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace pixhisttest {

// The mark that bins are filled with before a call. A bin that still holds it afterwards was not
// written, which a bin set to zero would not show. The value is 43981, far above any pattern sum
// (a full row of 500 columns gives at most 5000), so a real count cannot be mistaken for it.
constexpr uint64_t kUntouched = 0xABCDu;

// Runs the body as a task that has to stop and returns how many times the text stands in the log.
// The capture is set up first so that it is there when the assertion writes. A body that runs
// through to its end fails the expectation on the task state, whatever count is returned.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

// A pixmap whose counts the test sets by column and row (row 0 at the bottom);
// the top row shows 1.0 and each row down 0.01 less.
class Pixmap {
public:
    // The buffer has room for 8-byte counts at every format, so one size serves all widths, and
    // the vector starts it at zero, so cells not set count nothing. The facade is given the
    // address of the bytes, so the vector must not be resized afterwards.
    explicit Pixmap(ExpFormatType format) : wfm(WFMDATA_PIXMAP, 1), format(format), bytes(500 * 200 * 8)
    {
        wfm.setPixMapBufferSizeValues(format, 200, 500, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        // The value of a cell is 1.0 - 0.01 * index, the index counted down from the top row. Row
        // 0 has index 199 and so the value 1.0 - 1.99 = -0.99.
        wfm.setImplicitDimensionScale(-0.01, 1, 0);
        wfm.setImplicitDimensionOffset(1.0, 1, 0);
    }
    void set(int column, int row, uint64_t count)
    {
        // Counts are stored column after column, each from its top row down, while tests name rows
        // from the bottom. Column 7, row 3 is element 7 * 200 + 196 = 1596.
        const size_t at = static_cast<size_t>(column) * 200 + (199 - row);
        // The count is cut to the width of the format, so a test that needs a large count must
        // choose a format that holds it. EXPLICIT_INT16 cells are written as unsigned numbers.
        switch (format) {
        case EXPLICIT_INT16: reinterpret_cast<uint16_t*>(bytes.data())[at] = static_cast<uint16_t>(count); break;
        case EXPLICIT_UINT32: reinterpret_cast<uint32_t*>(bytes.data())[at] = static_cast<uint32_t>(count); break;
        default: reinterpret_cast<uint64_t*>(bytes.data())[at] = count; break;
        }
    }
    // Distinct small counts everywhere.
    void fillPattern()
    {
        for (int c = 0; c < 500; ++c)
            for (int r = 0; r < 200; ++r)
                set(c, r, static_cast<uint64_t>((c * 3 + r * 7) % 11));
    }
    // The same formula as in fillPattern(). The two must change together, as rowSum() and
    // columnSum() take their expected counts from here and not from the buffer. The counts run
    // from 0 to 10: column 1, row 1 gives 10 and column 2, row 1 gives 13 % 11 = 2.
    static uint64_t pattern(int c, int r) { return static_cast<uint64_t>((c * 3 + r * 7) % 11); }
    Pixmap_Conversions_Strategy* strategy()
    {
        // Each call makes a new strategy and deletes the one before, so a pointer got from an
        // earlier call must not be used after it. The cast relies on the waveform being a pixmap.
        s.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
        return static_cast<Pixmap_Conversions_Strategy*>(s.get());
    }
    WfmFacade wfm;
    ExpFormatType format;
    std::vector<char> bytes;
    // Declared last so that it is destroyed first, while the facade and the bytes it was made over
    // still exist.
    Strategy s;
};

constexpr ExpFormatType kWidths[] = {EXPLICIT_INT16, EXPLICIT_UINT32, EXPLICIT_UINT64};

// Both ends of the column range are counted, as in the boxes of the cases. The sum is taken from
// the pattern alone, so it does not depend on the code under test.
uint64_t rowSum(int row, int c0, int c1)
{
    uint64_t s = 0;
    for (int c = c0; c <= c1; ++c)
        s += Pixmap::pattern(c, row);
    return s;
}
uint64_t columnSum(int column, int r0, int r1)
{
    uint64_t s = 0;
    for (int r = r0; r <= r1; ++r)
        s += Pixmap::pattern(column, r);
    return s;
}

TEST(PixmapBoxSum, DirectionsOfTheBox)
{
    // One call and the bins it has to give. Exactly one of binOfRow and binOfColumn is set, and it
    // tells whether the bins stand for rows or for columns.
    struct Case {
        const char* what;
        double rowA, rowB;
        int32_t columnA, columnB;
        HistogramMode mode;
        int binCount;
        // The bin of a row or column of the box, -1 for none.
        std::function<int(int)> binOfRow, binOfColumn;
        // The box that is left after clamping, written out by hand and not derived from the
        // arguments. Rows 250.7 to -3 become 0 to 199. Columns 300 to 100 become column 100 alone,
        // and rowA 10 under rowB 50 becomes row 10 alone.
        int r0, r1, c0, c1;   // the box summed
    } cases[] = {
        {"top-down rows 40 to 60, columns 100 to 199", 60, 40, 100, 199, HISTmode_verticalTopDown, 200,
         [](int r) { return 199 - r; }, nullptr, 40, 60, 100, 199},
        {"bottom-up rows 40 to 60", 60, 40, 100, 199, HISTmode_vertical, 200, [](int r) { return r; }, nullptr, 40,
         60, 100, 199},
        {"horizontal rows 40 to 60, columns 100 to 199", 60, 40, 100, 199, HISTmode_horizontal, 500, nullptr,
         [](int c) { return c; }, 40, 60, 100, 199},
        {"rowA below rowB sums rowA alone", 10, 50, 0, 499, HISTmode_vertical, 200, [](int r) { return r; }, nullptr,
         10, 10, 0, 499},
        {"columns given right first shrink to columnB", 60, 40, 300, 100, HISTmode_horizontal, 500, nullptr,
         [](int c) { return c; }, 40, 60, 100, 100},
        {"rows and columns off the grid are clamped", 250.7, -3, -20, 900, HISTmode_vertical, 200,
         [](int r) { return r; }, nullptr, 0, 199, 0, 499},
    };
    for (ExpFormatType width : kWidths) {
        Pixmap p(width);
        p.fillPattern();
        Pixmap_Conversions_Strategy* s = p.strategy();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", format " << width);
            // There are more bins than either grid direction needs, so a write past bin 199 or bin
            // 499 shows up as a lost mark.
            std::vector<uint64_t> hist(600, kUntouched);
            std::vector<uint64_t> want(600, kUntouched);
            // A call that does not accumulate writes every bin of its direction, so the bins
            // outside the box are expected to be zero and not untouched.
            for (int b = 0; b < c.binCount; ++b)
                want[b] = 0;
            uint64_t total = 0;
            // The inner assignment stores the bin and hands its value on to the total. For the
            // top-down case row 60 goes to bin 139 and row 40 to bin 159.
            if (c.binOfRow)
                for (int r = c.r0; r <= c.r1; ++r)
                    total += want[c.binOfRow(r)] = rowSum(r, c.c0, c.c1);
            else
                for (int col = c.c0; col <= c.c1; ++col)
                    total += want[c.binOfColumn(col)] = columnSum(col, c.r0, c.r1);
            EXPECT_EQ(s->makeHistogram(hist.data(), c.rowA, c.rowB, c.columnA, c.columnB, c.mode, 0), total);
            EXPECT_EQ(hist, want);
        }
    }
}

TEST(PixmapBoxSum, AccumulatingAddsToTheWrittenBinsOnly)
{
    Pixmap p(EXPLICIT_UINT32);
    p.fillPattern();
    Pixmap_Conversions_Strategy* s = p.strategy();
    std::vector<uint64_t> hist(600, kUntouched);
    // The first call does not accumulate and so clears the marks from bins 0 to 199. The second
    // can then add to known numbers.
    const uint64_t once = s->makeHistogram(hist.data(), 60, 40, 100, 199, HISTmode_verticalTopDown, 0);
    const std::vector<uint64_t> first = hist;
    // The returned total is that of the bins after adding, not of the counts just added, hence
    // twice the first result.
    EXPECT_EQ(s->makeHistogram(hist.data(), 60, 40, 100, 199, HISTmode_verticalTopDown, 1), 2 * once);
    // Rows 60 to 40 counted top-down are bins 199 - 60 = 139 to 199 - 40 = 159. The other bins
    // must keep what the first call left: zero up to bin 199 and the mark from there on.
    for (int b = 0; b < 600; ++b)
        EXPECT_EQ(hist[b], (b >= 139 && b <= 159) ? 2 * first[b] : first[b]) << b;
}

TEST(PixmapBoxSum, SixtyFourBitCountsAreNotCutShort)
{
    Pixmap p(EXPLICIT_UINT64);
    // The low 32 bits of this count are all zero. A sum held in 32 bits anywhere on the way would
    // give 0 for bin 7 and 5 for the total.
    p.set(7, 3, 0x100000000ull);
    p.set(8, 3, 5);
    std::vector<uint64_t> hist(500);
    EXPECT_EQ(p.strategy()->makeHistogram(hist.data(), 3, 3, 0, 499, HISTmode_horizontal, 0), 0x100000005ull);
    EXPECT_EQ(hist[7], 0x100000000ull);
}

TEST(PixmapBoxSum, AssertionsStopTheTask)
{
    Pixmap p(EXPLICIT_INT16);
    std::vector<uint64_t> hist(600);
    // Matches on the file name alone, because the asserted conditions differ from call to call.
    const char* grid = "file mathmeas/mathmeas_pixmap_conversions";
    struct Case {
        const char* what;
        std::function<void(Pixmap_Conversions_Strategy*)> call;
    } cases[] = {
        {"Assertion failed: 0, file mathmeas/mathmeas_pixmap_conversions",
         [&](Pixmap_Conversions_Strategy* s) {
             EXPECT_EQ(s->makeHistogram(hist.data(), 60, 40, 0, 10, static_cast<HistogramMode>(3), 0), 0u);
         }},
        {grid, [&](Pixmap_Conversions_Strategy* s) { s->doVertHistogram(hist.data(), 0, 190, 10, 20, 0); }},
        {grid, [&](Pixmap_Conversions_Strategy* s) { s->doVertHistogram(hist.data(), 0, 5, 10, -7, 0); }},
        {grid, [&](Pixmap_Conversions_Strategy* s) { s->doVertHistogram(hist.data(), 495, 0, 10, 1, 0); }},
        {grid, [&](Pixmap_Conversions_Strategy* s) { s->doHorzHistogram(hist.data(), -1, 0, 10, 1, 0); }},
        {grid, [&](Pixmap_Conversions_Strategy* s) { s->doHorzHistogram(hist.data(), 0, 150, 10, 60, 0); }},
        {grid, [&](Pixmap_Conversions_Strategy* s) {
             // The last column is part of the slice, so 499 is the highest one allowed and 500 is
             // the first to fail.
             JitterSlice js{};
             s->computeJitterSlice(js, 0, 500, 10);
         }},
        {grid, [&](Pixmap_Conversions_Strategy* s) {
             JitterSlice js{};
             s->computeJitterSlice(js, 0, 10, 200);
         }},
        {grid, [&](Pixmap_Conversions_Strategy* s) {
             // A noise slice takes its upper row, its lower row and then its column, so row 200
             // fails here and column -1 in the next case.
             JitterSlice js{};
             s->computeNoiseSlice(js, 200, 0, 10, 0);
         }},
        {grid, [&](Pixmap_Conversions_Strategy* s) {
             JitterSlice js{};
             s->computeNoiseSlice(js, 10, 0, -1, 0);
         }},
    };
    // The strategy is made inside the task, a fresh one for each case, so nothing that a stopped
    // call left behind reaches the next.
    for (const Case& c : cases)
        EXPECT_EQ(assertionsOf(c.what, [&] { c.call(p.strategy()); }), 1) << c.what;
    // The same calls inside the grid run.
    Pixmap_Conversions_Strategy* s = p.strategy();
    // No count was set, so the sums are zero. What matters is that boxes which touch the edges of
    // the grid, such as rows 180 to 199, raise no assertion.
    EXPECT_EQ(s->doVertHistogram(hist.data(), 0, 180, 500, 20, 0), 0u);
    EXPECT_EQ(s->doVertHistogram(hist.data(), 0, 6, 10, -7, 0), 0u);
    EXPECT_EQ(s->doHorzHistogram(hist.data(), 490, 140, 10, 60, 0), 0u);
}

// What the histogram assignment hands the strategy: the target histogram.
class Target : public GenericResourceAdaptor {
public:
    explicit Target(ExpStorageType storage) : wfm(WFMDATA_VECTOR, 1), bins(600, kUntouched)
    {
        // The waveform is told 200 or 500 bins while the vector has 600, so the marks behind the
        // last bin show whether the size is kept.
        const uint32_t n = storage == EXPLICIT_VERT_HIST ? 200 : 500;
        wfm.setWaveformSizeAndOffsets(EXPLICIT_UINT64, 0, n, 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionStorageType(storage, 0, 0);
        wfm.setBegOfCurveStorage(bins.data(), 0, 0);
    }
    WfmFacade* pwfWfmFacadeGet() override { return &wfm; }
    void* pvBaseAddressGet() override { return bins.data(); }
    WfmFacade wfm;
    std::vector<uint64_t> bins;
};

// The box of rows 40..60 (fractions of the screen from the top) and columns
// 100..199 of the pixmap.
void box(MathMeas_Environment& env)
{
    // The half places the edge in the middle of a row, so rounding in the fraction cannot tip it
    // into a neighbour. 1 - 60.5 / 200 is 0.6975, which times 200 is 139.5, inside the 139th row
    // from the top, which is row 60.
    env.setBoxTop(1.0 - 60.5 / 200);
    env.setBoxBottom(1.0 - 40.5 / 200);
    env.setBoxLeft(100.5 / 500);
    env.setBoxRight(199.5 / 500);
    env.setStatusChangeInfo(0, ~0u);
}

TEST(PixmapScreenHistogram, LiveSourcesAccumulateStaticOnesAreRebuilt)
{
    struct Case {
        const char* what;
        int setKind;   // 0 live, 1 static, 2 live-persistent
        ExpStorageType storage;
        bool viaAdd;
    } cases[] = {
        {"live, added", 0, EXPLICIT_VERT_HIST, true},
        {"live, made", 0, EXPLICIT_VERT_HIST, false},
        {"live, horizontal", 0, EXPLICIT_HOR_HIST, true},
        {"static, added", 1, EXPLICIT_VERT_HIST, true},
        {"static, made", 1, EXPLICIT_HOR_HIST, false},
        {"live-persistent, made", 2, EXPLICIT_VERT_HIST, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixmap p(EXPLICIT_UINT32);
        p.fillPattern();
        if (c.setKind == 1)
            p.wfm.makeWfmSetStatic();
        else if (c.setKind == 2)
            p.wfm.makeWfmSetLivePersistent();
        // Three waveforms stand in the source. A live source adds them at each call, 3 and then 6,
        // and the other kinds leave 3 however often the call is made.
        p.wfm.setAccumulatedWfmCnt(3, 0);
        Pixmap_Conversions_Strategy* s = p.strategy();
        Target target(c.storage);
        const bool vertical = c.storage == EXPLICIT_VERT_HIST;
        // A live source adds to what the bins hold, so they must start at zero. The bins behind
        // the grid keep their mark.
        std::fill(target.bins.begin(), target.bins.begin() + (vertical ? 200 : 500), 0);   // cleared
        MathMeas_Environment env;
        box(env);
        std::vector<uint64_t> once(600, kUntouched);
        for (int b = 0; b < (vertical ? 200 : 500); ++b)
            once[b] = 0;
        if (vertical)
            for (int r = 40; r <= 60; ++r)
                once[199 - r] = rowSum(r, 100, 199);
        else
            for (int col = 100; col <= 199; ++col)
                once[col] = columnSum(col, 40, 60);
        const uint64_t total = std::accumulate(once.begin(), once.begin() + (vertical ? 200 : 500), uint64_t{0});
        // A live-persistent source counts as static here: its histogram is rebuilt at each call.
        const bool accumulates = c.setKind == 0;
        for (int call = 1; call <= 2; ++call) {
            // Zeroed before each call, so that a nonzero counter afterwards shows that this call
            // stamped the target.
            target.wfm.setAcquisitionCounter(0);
            ScreenAdaptor sa;
            ScreenAdaptor* given = nullptr;
            // The first call passes no adaptor and the second a prepared one. Both have to lead to
            // the same bins.
            if (call == 2) {
                // Prepared by the assignment's first pass, as in a run.
                s->prepForHistogram(&target, &env, &sa, 1);
                given = &sa;
            }
            if (c.viaAdd)
                s->addToHistogram(&target, &env, given);
            else
                s->makeHistogram(&target, &env, given);
            const uint64_t times = accumulates ? call : 1;
            // Marks are compared as they are and only real counts are multiplied.
            for (int b = 0; b < 600; ++b)
                ASSERT_EQ(target.bins[b], once[b] == kUntouched ? kUntouched : once[b] * times) << call << " bin " << b;
            EXPECT_EQ(target.wfm.getGeneralPurposeCounter(0), total * times);
            EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), accumulates ? 3u * call : 3u);
            EXPECT_NE(target.wfm.getAcquisitionCounter(), 0u);
            EXPECT_EQ(target.wfm.getAcquisitionCounter(), lastSequenceTag(2));
            EXPECT_EQ(env.getStatusChangeInfo(), 0x2000u);
        }
    }
}

TEST(PixmapMeasurementHistogram, RowsAreBinsAndTheEndsHoldTheClippedRows)
{
    for (ExpFormatType width : kWidths) {
        SCOPED_TRACE(testing::Message() << "format " << width);
        Pixmap p(width);
        p.set(10, 0, 4);     // the under-range row
        p.set(11, 199, 6);   // the over-range row
        p.set(12, 50, 2);
        p.set(13, 50, 3);
        p.set(30, 60, 9);    // outside the columns
        Pixmap_Conversions_Strategy* s = p.strategy();
        auto h = std::make_unique<Mathmeas_Histogram>(s);
        std::fill(std::begin(h->counts), std::end(h->counts), kUntouched);
        // The last four arguments are the first and last column and the lowest and highest row.
        // The flags for under and over ask for the clipped rows as well.
        s->makeHistogram(*h, SC_UNDER | SC_VALID | SC_OVER, 10, 20, 0, 199);
        EXPECT_EQ(h->startIndex, 10);
        EXPECT_EQ(h->endIndex, 20);
        EXPECT_EQ(h->binScale, 1.0);
        EXPECT_EQ(h->binOffset, 0.0);
        EXPECT_EQ(h->overCodeBin, 199);
        EXPECT_DOUBLE_EQ(h->unitsPerBin, 0.01);
        EXPECT_DOUBLE_EQ(h->unitsAtBinZero, -0.99);   // the value of row 0
        EXPECT_EQ(h->firstBin, 0);
        EXPECT_EQ(h->lastBin, 199);
        EXPECT_EQ(h->counts[50], 5u);
        EXPECT_EQ(h->counts[60], 0u);
        EXPECT_EQ(h->counts[h->underRangeBin], 4u);
        EXPECT_EQ(h->counts[h->overRangeBin], 6u);
        EXPECT_EQ(h->counts[199], 6u);
        EXPECT_EQ(h->counts[300], kUntouched);
        // Rows 0 and 199 are counted in the box and again as clipped.
        EXPECT_EQ(h->sampleTotal, 15u + 4 + 6);

        std::fill(std::begin(h->counts), std::end(h->counts), kUntouched);
        // Without the under and over flags the clipped bins are not filled. The under-range bin
        // lies among those the box sum clears, the over-range bin does not and keeps its mark.
        s->makeHistogram(*h, SC_VALID, 12, 13, 50, 50);
        EXPECT_EQ(h->sampleTotal, 5u);
        EXPECT_EQ(h->counts[50], 5u);
        EXPECT_EQ(h->counts[h->underRangeBin], 0u);   // zeroed by the box sum
        EXPECT_EQ(h->counts[h->overRangeBin], kUntouched);
    }
}

TEST(PixmapMeasurementHistogram, AnEmptyPixmapWritesNoBins)
{
    Pixmap p(EXPLICIT_INT16);
    Pixmap_Conversions_Strategy* s = p.strategy();
    double minRow, maxRow;
    int32_t minColumn = -1, maxColumn = -1;
    const int32_t flags = s->dominmax(0, 499, minRow, minColumn, maxRow, maxColumn);
    ASSERT_EQ(flags, SC_NULL);
    auto h = std::make_unique<Mathmeas_Histogram>(s);
    // A wrong total to begin with, so that the zero expected below has to be written by the call.
    h->sampleTotal = 77;
    std::fill(std::begin(h->counts), std::end(h->counts), kUntouched);
    // Columns 5 to 2 shrink to the first one given, column 5, whereas the box sums above shrink to
    // the second.
    s->makeHistogram(*h, flags, 5, 2, minRow, maxRow);   // a reversed range is one column
    EXPECT_EQ(h->sampleTotal, 0u);
    EXPECT_EQ(h->firstBin, 0);
    EXPECT_EQ(h->lastBin, 0);
    EXPECT_EQ(h->startIndex, 5);
    EXPECT_EQ(h->endIndex, 5);
    // With SC_NULL the bins are not even cleared, unlike a range that holds data but misses some
    // bins.
    for (uint64_t b : h->counts)
        ASSERT_EQ(b, kUntouched);
}

TEST(PixmapSlices, JitterAndNoiseStatistics)
{
    for (ExpFormatType width : kWidths) {
        SCOPED_TRACE(testing::Message() << "format " << width);
        Pixmap p(width);
        p.set(30, 100, 3);
        p.set(40, 100, 3);
        p.set(45, 20, 2);
        p.set(45, 30, 5);
        p.set(45, 33, 1);
        Pixmap_Conversions_Strategy* s = p.strategy();

        JitterSlice js{};
        js.maxHits = 99;
        // A jitter slice runs along one row and weighs column numbers by their counts: 3 * 30 + 3
        // * 40 = 210, and 3 * 900 + 3 * 1600 = 7500 for the squares.
        s->computeJitterSlice(js, 0, 499, 100);
        EXPECT_EQ(js.totalHits, 6u);
        EXPECT_EQ(js.lowIndex, 30);
        EXPECT_EQ(js.highIndex, 40);
        EXPECT_EQ(js.sumX, 210.0);
        EXPECT_EQ(js.sumX2, 7500.0);
        EXPECT_EQ(js.maxHits, 99u);   // not a jitter slice's

        JitterSlice empty{};
        s->computeJitterSlice(empty, 0, 499, 101);
        EXPECT_EQ(empty.totalHits, 0u);
        EXPECT_EQ(empty.sumX, 0.0);
        EXPECT_EQ(empty.sumX2, 0.0);
        // A slice without hits is told by its low index lying above its high one, so the indices
        // must not be used before totalHits or their order is checked.
        EXPECT_GT(empty.lowIndex, empty.highIndex);

        JitterSlice noise{};
        // A noise slice runs along one column and weighs row numbers. Its maxHits is the largest
        // single cell, 5 at row 30, not a sum.
        s->computeNoiseSlice(noise, 199, 0, 45, 0);
        EXPECT_EQ(noise.totalHits, 8u);
        EXPECT_EQ(noise.maxHits, 5u);
        EXPECT_EQ(noise.lowIndex, 20);
        EXPECT_EQ(noise.highIndex, 33);
        EXPECT_EQ(noise.sumX, 2 * 20 + 5 * 30 + 33.0);
        EXPECT_EQ(noise.sumX2, 2 * 400 + 5 * 900 + 1089.0);

        JitterSlice units{};
        // The last argument turns row numbers into values of the vertical scale: rows 20, 30 and
        // 33 count as -0.79, -0.69 and -0.66. These are not exact in binary, hence the tolerance.
        s->computeNoiseSlice(units, 199, 0, 45, 1);
        const auto v = [](int row) { return 1.0 - (199 - row) * 0.01; };
        EXPECT_EQ(units.totalHits, 8u);
        EXPECT_NEAR(units.sumX, 2 * v(20) + 5 * v(30) + v(33), 1e-9);
        EXPECT_NEAR(units.sumX2, 2 * v(20) * v(20) + 5 * v(30) * v(30) + v(33) * v(33), 1e-9);

        JitterSlice none{};
        // A noise slice sets maxHits to zero even when it finds nothing, while the jitter slice
        // above left its 99 alone.
        none.maxHits = 99;
        s->computeNoiseSlice(none, 199, 0, 46, 1);
        EXPECT_EQ(none.totalHits, 0u);
        EXPECT_EQ(none.maxHits, 0u);
        EXPECT_GT(none.lowIndex, none.highIndex);
    }
}

}  // namespace pixhisttest
