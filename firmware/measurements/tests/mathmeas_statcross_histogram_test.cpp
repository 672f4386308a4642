// The pixel-map histogram: row and column fills of a drawn map against sums
// taken cell by cell, the empty window, the peak, valley, lobe and spread
// searches on small fixtures, the free helpers and the caller contracts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "meas_record_fixture.h"
#include "measurements/mathmeas_statcross.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace statcrosshisttest {

// Checks histogram fills and searches against maps the tests draw and bins they set by hand, so
// the expected values follow from the fixtures alone. makeHistogram fills from a map; the searches
// then read the counts, bin limits and largest count left by that fill, or by Bins::set in its
// place. Broken preconditions go through this function: it runs a body with runInTaskState,
// expects the result 1, and counts a text in the log captured meanwhile, so a contract is
// recognised by its assertion message.
int assertionsOf(const char* text, std::function<void()> body)
{
    // The capture has to exist before the body runs, or the assertion's message would not be in
    // it.
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// A 500 x 200 map of 64-bit counts drawn by the test, row 0 at the bottom; row
// r shows (r - 99) * 0.01, column c the time c * 1e-9.
using Map = meastest::PixelMap;

// A histogram whose bins the test sets directly (a horizontal fill of an
// empty map gives it its layout first).
struct Bins {
    // Declared before h, since members are initialised in declaration order and h is built from
    // map.s.
    Map map;
    Statware_Histogram h{map.s.get()};
    Bins()
    {
        h.makeHistogram(0, 499, Map::value(199), Map::value(0), 1, HISTmode_horizontal);
        std::fill(std::begin(h.counts), std::end(h.counts), uint64_t{0});
    }
    // Writes only the bins from 'from' on, so two calls can build two lobes. The maximum is taken
    // over the whole array and so still counts what an earlier call wrote. The bin limits are
    // opened to 0..499 rather than trimmed; a test that needs tight limits sets them afterwards.
    void set(int from, std::vector<uint64_t> values)
    {
        for (uint64_t v : values)
            h.counts[from++] = v;
        h.firstBin = 0;
        h.lastBin = 499;
        h.ullMaxHits = *std::max_element(std::begin(h.counts), std::end(h.counts));
    }
};

TEST(PixmapHistogram, RowsAndColumnsAreTheMapsSums)
{
    Map m;
    // About one cell in 17 is hit, with counts from 1 to 5: cell (0, 0) holds 1 and cell (0, 17)
    // holds 3. Neighbouring rows and columns differ, so a window off by one shows in the sums.
    for (int c = 0; c < 500; ++c)
        for (int r = 0; r < 200; ++r)
            m.at(c, r) = static_cast<uint64_t>((c * 7 + r * 13) % 17 == 0 ? (c + r) % 5 + 1 : 0);
    // Both window ends are inclusive, in rows and in columns.
    const int lo = 40, hi = 150, c0 = 120, c1 = 330;
    Statware_Histogram rows(m.s.get());
    rows.makeHistogram(c0, c1, Map::value(hi), Map::value(lo), 1, HISTmode_vertical);
    Statware_Histogram cols(m.s.get());
    cols.makeHistogram(c0, c1, Map::value(hi), Map::value(lo), 1, HISTmode_horizontal);
    uint64_t total = 0;
    for (int r = 0; r < 200; ++r) {
        uint64_t want = 0;
        // The window test sits in the loop condition, so a row outside lo..hi runs no pass and
        // must have a count of 0.
        for (int c = c0; c <= c1 && r >= lo && r <= hi; ++c)
            want += m.at(c, r);
        total += want;
        ASSERT_EQ(rows.counts[r], want) << "row " << r;
    }
    for (int c = 0; c < 500; ++c) {
        uint64_t want = 0;
        for (int r = lo; r <= hi && c >= c0 && c <= c1; ++r)
            want += m.at(c, r);
        ASSERT_EQ(cols.counts[c], want) << "column " << c;
    }
    // Both fills cover the same cells, so the total gathered over the rows holds for the columns
    // too.
    EXPECT_EQ(rows.sampleTotal, total);
    EXPECT_EQ(cols.sampleTotal, total);
    EXPECT_EQ(rows.countOutOfRange, 1);
    EXPECT_EQ(cols.countOutOfRange, 0);
    EXPECT_DOUBLE_EQ(rows.unitsPerBin, 0.01);
    EXPECT_NEAR(rows.unitsAtBinZero, Map::value(0), 1e-12);
    EXPECT_DOUBLE_EQ(cols.unitsPerBin, 1e-9);
    EXPECT_EQ(rows.startIndex, c0);
    EXPECT_EQ(rows.endIndex, c1);
    EXPECT_EQ(rows.overCodeBin, 199);
    EXPECT_EQ(cols.overCodeBin, 499);
    EXPECT_GE(rows.firstBin, lo);
    EXPECT_LE(rows.lastBin, hi);
    EXPECT_NE(rows.counts[rows.firstBin], 0u) << "trimmed to occupied bins";
    EXPECT_NE(rows.counts[rows.lastBin], 0u);

    // Smoothed with width 5: a moving sum of the unsmoothed bins.
    Statware_Histogram smooth(m.s.get());
    smooth.makeHistogram(c0, c1, Map::value(hi), Map::value(lo), 5, HISTmode_vertical);
    EXPECT_EQ(smooth.smoothWidth, 5);
    // Only rows 42 to 148 are compared: there all five summed rows lie inside the window. Nearer
    // its ends the smoothing has to make up for missing neighbours.
    for (int r = lo + 2; r <= hi - 2; ++r) {
        uint64_t want = 0;
        for (int k = -2; k <= 2; ++k)
            want += rows.counts[r + k];
        ASSERT_EQ(smooth.counts[r], want) << "row " << r;
    }
}

TEST(PixmapHistogram, AnEmptyWindowFindsNothing)
{
    Map m;
    // Row 50 is within the rows asked for; it is column 10 that lies outside 100..200.
    m.at(10, 50) = 7;   // outside the window
    Statware_Histogram h(m.s.get());
    EXPECT_EQ(h.makeHistogram(100, 200, Map::value(150), Map::value(20), 1, HISTmode_horizontal), 0u);
    // The empty range is written as a last bin one below the first, so a loop from firstBin to
    // lastBin makes no pass.
    EXPECT_EQ(h.lastBin, h.firstBin - 1);
    EXPECT_EQ(h.sampleTotal, 0u);
    EXPECT_EQ(h.ullMaxHits, 0u);
    EXPECT_EQ(h.lNumOccupied, 0);
    // The -5 marks an output that was never written. All of these are variables because the
    // searches take them by reference.
    int32_t left = 100, right = 200, a = -5, b = -5, next = -5;
    EXPECT_EQ(h.findEyeCross(left, right, a, b), -1);
    EXPECT_EQ(a, -5) << "refused at once";
    EXPECT_EQ(h.force1Peak(100, 200), -1);
    EXPECT_EQ(h.find1Peak(100, 200, 1, 0, 1, next), -1);
}

TEST(PixmapHistogram, RowZeroIsSummedOnce)
{
    Map m;
    // Ten columns of 3 give row 0 a count of 30, and the single 6 makes 36 in all. Counting row 0
    // twice would give 66 and pull the mean below the expected -0.973.
    for (int c = 0; c < 10; ++c)
        m.at(c, 0) = 3;
    m.at(5, 10) = 6;
    Statware_Histogram h(m.s.get());
    h.makeHistogram(0, 499, Map::value(199), Map::value(0), 1, HISTmode_vertical);
    uint64_t n = 0;
    double s = 0, ss = 0;
    h.doSumStuff(2, 0, 199, n, s, ss);
    EXPECT_EQ(n, 36u) << "row 0 is both a value bin and the under-range bin";
    EXPECT_NEAR(s / 36.0, (30 * Map::value(0) + 6 * Map::value(10)) / 36.0, 1e-12);
    // The overload without a range must reach the same sum as the explicit range 0..199.
    double s2 = 0, ss2 = 0;
    h.doSumStuff(2, s2, ss2);
    EXPECT_DOUBLE_EQ(s2, s);
}

TEST(PixmapHistogram, FirstPeak)
{
    // The bins set below are 18 to 26, with the peak of 40 in bin 22. Searching upward, next is
    // 25, the first bin past the peak that is back at the floor of 1. The range 10..22 ends on the
    // peak itself, so its far side is never seen. A failed search leaves next at its starting -7.
    struct Case {
        const char* what;
        int lo, hi, dir;
        uint64_t limit, floor;
        int want, next;
    } cases[] = {
        {"a peak between quiet bins", 10, 40, 1, 5, 1, 22, 25},
        {"searched downward", 10, 40, -1, 5, 1, 22, 21},   // the stop bin 20, plus 1
        {"fewer than five bins", 20, 23, 1, 5, 1, -1, -7},
        {"a peak running into the range end", 10, 22, 1, 5, 1, -1, -7},
        {"a floor of 0 is no peak", 10, 40, 1, 5, 0, -1, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bins b;
        b.set(18, {1, 1, 8, 20, 40, 20, 8, 1, 1});
        int32_t next = -7;
        EXPECT_EQ(b.h.find1Peak(c.lo, c.hi, c.dir, c.limit, c.floor, next), c.want);
        EXPECT_EQ(next, c.next);
    }
}

TEST(PixmapHistogram, ForcedPeakOnAFlatRange)
{
    for (uint64_t c = 0; c <= 6; ++c) {
        Bins b;
        b.set(30, std::vector<uint64_t>(10, c));
        // On equal counts the answer depends on the count itself: of 0 to 6, only 1 and 3 give the
        // range's first bin, and the others give no peak.
        EXPECT_EQ(b.h.force1Peak(30, 39), (c == 1 || c == 3) ? 30 : -1) << "count " << c;
    }
    Bins hill;
    hill.set(30, {0, 2, 10, 50, 90, 50, 10, 2, 0});
    EXPECT_EQ(hill.h.force1Peak(30, 38), 34);
}

TEST(PixmapHistogram, SmoothingSums)
{
    uint64_t src[515] = {}, dst[515] = {};
    src[40] = 9;
    // A range of one bin is passed through as it is: 9, not five times 9.
    EXPECT_EQ(smoothArray(dst, src, 40, 40, 5), 9u);
    EXPECT_EQ(dst[40], 9u);
    for (int i = 0; i < 10; ++i)
        src[100 + i] = static_cast<uint64_t>(i + 1);
    // The 77 shows which bins the call has written.
    std::fill(std::begin(dst), std::end(dst), uint64_t{77});
    smoothArray(dst, src, 100, 109, 5);
    // Bins before the start are replaced by the first bin, and those past the end by the last: 1 +
    // 1 + 1 + 2 + 3 = 8 here, 8 + 9 + 10 + 10 + 10 = 47 at bin 109.
    EXPECT_EQ(dst[100], 3u * 1 + 2 + 3) << "the first bin counts three times";
    EXPECT_EQ(dst[105], 4u + 5 + 6 + 7 + 8);
    EXPECT_EQ(dst[109], 8u + 9 + 3 * 10);
    EXPECT_EQ(dst[99], 77u) << "only start..end is written";
    EXPECT_EQ(dst[110], 77u);
    smoothArray(dst, src, 100, 109, 4);   // even: i - 2 .. i + 1
    EXPECT_EQ(dst[105], 4u + 5 + 6 + 7);
    // Source and target must differ: summing in place would overwrite bins that later sums still
    // need.
    EXPECT_EQ(assertionsOf("Assertion failed: pbaDst != pbaSrc", [&] { smoothArray(src, src, 100, 109, 5); }), 1);
}

TEST(PixmapHistogram, ValleyOnAPlateau)
{
    struct Case {
        char side;
        int want;
    } cases[] = {{'-', 60 - 9}, {'+', 60 + 9}, {'?', 60}};
    // The plateau runs from 50 to 70 with its middle at 60. The side character moves the answer 9
    // bins that way, to 51 or 69, one bin inside the plateau's end.
    for (const Case& c : cases) {
        Bins b;
        // Bin 0 lies outside the searched range and counts only through ullMaxHits, which the
        // second set call takes over the whole array again.
        b.set(0, {100});   // the peak that sets the noise level to 10
        b.set(50, std::vector<uint64_t>(21, 20));
        EXPECT_EQ(b.h.findMinima(50, 70, c.side), c.want) << c.side;
    }
    Bins v;
    v.set(50, {90, 80, 60, 30, 12, 11, 25, 70, 95, 99, 90});
    // The smoothed counts have their valley one bin below the raw one.
    EXPECT_EQ(v.h.findMinima(50, 60, '?'), 54);
}

TEST(PixmapHistogram, SpreadOfARange)
{
    Bins b;
    b.set(200, {4});
    b.h.firstBin = b.h.lastBin = 200;
    double sum = -1, width = -1, sigma = -1;
    EXPECT_EQ(b.h.doJitterNoise(100, 300, sum, width, sigma), 4u);
    EXPECT_EQ(sigma, 0.0);
    // The width counts whole bins, so one occupied bin is one bin wide although its spread is 0.
    EXPECT_DOUBLE_EQ(width, 1e-9);
    EXPECT_DOUBLE_EQ(sum, 4 * 200e-9);
    // With a single hit an n - 1 divisor would be zero; the spread must still come out as 0.
    b.h.counts[200] = 1;
    EXPECT_EQ(b.h.doJitterNoise(100, 300, sum, width, sigma), 1u);
    EXPECT_EQ(sigma, 0.0);
    sum = 5;
    EXPECT_EQ(b.h.doJitterNoise(300, 400, sum, width, sigma), 0u);
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(sigma, 0.0);
    EXPECT_EQ(sum, 5.0) << "left as it was";

    Bins two;
    two.set(10, {1, 0, 1});
    two.h.firstBin = 10;
    two.h.lastBin = 12;
    EXPECT_EQ(two.h.doJitterNoise(0, 499, sum, width, sigma), 2u);
    // One hit each at 10 ns and 12 ns, mean 11 ns: the squared deviations sum to 2, divided by n -
    // 1 = 1. The width runs from bin 10 to bin 12 inclusive, three bins.
    EXPECT_NEAR(sigma, std::sqrt(2.0) * 1e-9, 1e-18);
    EXPECT_NEAR(width, 3e-9, 1e-18);
}

TEST(PixmapHistogram, LobeDistances)
{
    Bins b;
    b.h.startIndex = 0;
    b.h.endIndex = 499;
    b.set(100, {5, 20, 40, 20, 5});
    b.set(180, {5, 20, 40, 20, 5});
    // The template lobe 180..184 matched near 100: 80 bins apart.
    EXPECT_EQ(b.h.convolveEdges(101, 150, 180, 185), 80);
    // A one-bin template has no candidate: the distance of the two starts.
    EXPECT_EQ(b.h.convolveEdges(101, 150, 180, 181), 79);
    EXPECT_EQ(assertionsOf("Assertion failed: (lTag1a < lTag1b) && (lTag1b <= lTag2a) && (lTag2a < lTag2b)",
                           [&] { b.h.convolveEdges(150, 101, 180, 185); }),
              1);
}

TEST(PixmapHistogram, CrossingLobeAndMiddleRegion)
{
    // Two plateaus of 100 with a lobe of 100 between valleys of 0.
    Bins b;
    // Index i lands in bin 100 + i, so the plateaus cover bins 100..139, 230..269 and 360..399,
    // with the lobe in the middle.
    std::vector<uint64_t> v(300, 0);
    for (int i = 0; i < 40; ++i)
        v[i] = 100;
    for (int i = 130; i < 170; ++i)
        v[i] = 100;
    for (int i = 260; i < 300; ++i)
        v[i] = 100;
    b.set(100, v);
    b.h.startIndex = 100;
    b.h.endIndex = 399;
    int32_t left = 100, right = 399, a = 0, e = 0;
    const int32_t centre = b.h.findEyeCross(left, right, a, e);
    EXPECT_EQ(centre, (230 + 269) / 2);
    // The left limit is moved off the first plateau into the valley, bins 140 to 229.
    EXPECT_GE(left, 140);
    EXPECT_LT(left, 230);
    EXPECT_EQ(assertionsOf("Assertion failed: (lLeft <= lRght) && (lLeft <= to) && (lRght >= from)",
                           [&] {
                               int32_t l = 300, r = 200, x = 0, y = 0;
                               b.h.findEyeCross(l, r, x, y);
                           }),
              1);

    Bins mid;
    std::vector<uint64_t> w(100, 0);
    for (int i = 40; i < 60; ++i)
        w[i] = 100;
    mid.set(0, w);
    // Bins::set does not touch ullMinHits, so the test supplies the minimum itself.
    mid.h.ullMinHits = 0;
    int32_t lo = 0, hi = 99;
    EXPECT_TRUE(mid.h.findMid(lo, hi));
    EXPECT_EQ(lo, 40);
    EXPECT_EQ(hi, 59);
}

TEST(PixmapHistogram, ContractsOfTheFill)
{
    Map m;
    Statware_Histogram h(m.s.get());
    // The text stops after the file name, so the check does not depend on the assertion's line.
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas_statcross",
                           [&] { h.makeHistogram(0, 10, 0.5, -0.5, 1, HISTmode_verticalTopDown); }),
              1);
}

// On a sampled record the fill is the record's own histogram, trimmed to its
// occupied bins; only an unsmoothed vertical fill is one.
TEST(PixmapHistogram, ASampledRecordIsBinnedByItsStrategy)
{
    WfmFacade wfm(WFMDATA_VECTOR, 1);
    std::vector<double> samples;
    for (int i = 0; i < 600; ++i)
        samples.push_back(1.0 + 511.0 * i / 599.0);
    // The two zeros added here lie past the filled range 0..599, so the total stays at 600.
    samples.resize(602);
    wfm.setWaveformSizeAndOffsets(EXPLICIT_FP64, 0, 600, 2, 0, 0, 0, 0);
    wfm.setBegOfCurveStorage(samples.data(), 0, 0);
    wfm.setExplicitDimensionScale(1.0, 0, 0);
    wfm.setImplicitDimensionScale(1e-6, 0, 0);
    std::unique_ptr<Conversions_Strategy> s(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    Statware_Histogram h(s.get());
    // The samples are 511 / 599, about 0.85, apart. Three of them span 1.7 units, so a unit bin
    // holds at most two, and 600 samples in 512 bins force some to hold two.
    EXPECT_EQ(h.makeHistogram(0, 599, 512.0, 1.0, 1, HISTmode_vertical), 2u);
    EXPECT_EQ(h.sampleTotal, 600u);
    EXPECT_EQ(h.firstBin, 1);
    EXPECT_EQ(h.lastBin, 512);
    EXPECT_EQ(h.lNumOccupied, 512);
    // Binning is to the nearest unit: the second sample, 1.85, goes to bin 2, which leaves one
    // sample in each end bin.
    EXPECT_EQ(h.counts[1] + h.counts[512], 2u);
    EXPECT_EQ(assertionsOf("Assertion failed: (mode == HISTmode_vertical) && (lSmoothN == 1)",
                           [&] { h.makeHistogram(0, 599, 512.0, 1.0, 5, HISTmode_vertical); }),
              1);
}

}  // namespace statcrosshisttest
