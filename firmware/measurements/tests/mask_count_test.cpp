// Mask segments scan-converted into per-column rows, the proxies of one mask
// with their shared counters, and the mask-count measurement on a record
// against counts made here from the samples themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mask_proxy.h"
#include "measurements/meas_library.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

struct Pixel {
    int16_t x, y;   // mask pixels: y up from the bottom
};

MathMeas_RTL_MaskBoundaries boundariesOf(const std::vector<Pixel>& vertices)
{
    MathMeas_RTL_MaskBoundaries b{};
    b.ulNumberOfElements = static_cast<uint32_t>(2 * vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        b.boundaries[2 * i] = vertices[i].x;
        b.boundaries[2 * i + 1] = vertices[i].y;
    }
    return b;
}

struct Built {
    bool ok = false;
    int32_t start = -1, count = -1;
    MaskEnvelope env{};
};

Built build(const std::vector<Pixel>& vertices)
{
    Built r;
    r.ok = maskEnvelopeBuild(boundariesOf(vertices), r.env, r.start, r.count);
    return r;
}

// Envelope rows count down from the top: mask y 150 is row 48, y 50 row 148.
TEST(MaskEnvelope, ARectangleCoversItsColumnsEdgesIncludedWhicheverWayItIsListed)
{
    const std::vector<Pixel> clockwise = {{100, 150}, {200, 150}, {200, 50}, {100, 50}, {100, 150}};
    std::vector<Pixel> other(clockwise.rbegin(), clockwise.rend());
    for (const auto& vertices : {clockwise, other}) {
        const Built b = build(vertices);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.start, 100);
        EXPECT_EQ(b.count, 101);
        for (int c = 100; c <= 200; ++c) {
            ASSERT_EQ(b.env.column[c].top, 48.0f) << c;
            ASSERT_EQ(b.env.column[c].bottom, 148.0f) << c;
        }
    }
}

TEST(MaskEnvelope, ATriangleNarrowsToItsApexAndOneColumnKeepsItsSpan)
{
    // A vertical left edge (rows 48 to 148), the apex at column 200, row 98.
    const Built t = build({{100, 150}, {200, 100}, {100, 50}});
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.start, 100);
    EXPECT_EQ(t.count, 101);
    for (int c = 100; c <= 200; ++c) {
        EXPECT_NEAR(t.env.column[c].top, 48 + 0.5 * (c - 100), 1.0) << c;
        EXPECT_NEAR(t.env.column[c].bottom, 148 - 0.5 * (c - 100), 1.0) << c;
    }
    EXPECT_EQ(t.env.column[200].top, 98.0f);
    EXPECT_EQ(t.env.column[200].bottom, 98.0f);

    const Built line = build({{300, 20}, {300, 120}, {300, 60}});
    ASSERT_TRUE(line.ok);
    EXPECT_EQ(line.start, 300);
    EXPECT_EQ(line.count, 1);
    EXPECT_EQ(line.env.column[300].top, 78.0f);
    EXPECT_EQ(line.env.column[300].bottom, 178.0f);
}

TEST(MaskEnvelope, SegmentsWithoutAPolygonAndVerticesOffTheMaskArea)
{
    MathMeas_RTL_MaskBoundaries b = boundariesOf({{10, 10}, {20, 20}, {30, 10}, {40, 0}});
    MaskEnvelope env{};
    int32_t start = 0, count = 0;
    for (uint32_t odd : {0u, 7u}) {
        b.ulNumberOfElements = odd;
        EXPECT_FALSE(maskEnvelopeBuild(b, env, start, count)) << odd;
    }
    // Off the area: clamped onto its columns and onto the outermost rows.
    const Built big = build({{-40, 1000}, {600, 1000}, {600, -5}, {-40, -5}});
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.start, 0);
    EXPECT_EQ(big.count, 500);
    EXPECT_EQ(big.env.column[0].top, 0.0f);
    EXPECT_EQ(big.env.column[499].bottom, 199.0f);
}

// For each column the rows of the polygon's edges there, from the vertices
// alone: the envelope is their span, to within a row.
struct Span {
    double top = 1e9, bottom = -1e9;
};
std::vector<Span> edgeSpans(const std::vector<std::array<int, 2>>& pts)   // column, row
{
    std::vector<Span> s(500);
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        auto a = pts[i], b = pts[(i + 1) % n];
        if (a[0] > b[0])
            std::swap(a, b);
        for (int x = a[0]; x <= b[0]; ++x) {
            const double r = a[0] == b[0] ? a[1] : a[1] + double(b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]);
            const double lo = a[0] == b[0] ? std::min(a[1], b[1]) : r;
            const double hi = a[0] == b[0] ? std::max(a[1], b[1]) : r;
            s[x].top = std::min(s[x].top, lo);
            s[x].bottom = std::max(s[x].bottom, hi);
        }
    }
    return s;
}

TEST(MaskEnvelope, RandomColumnMonotonePolygonsAgreeWithTheirEdges)
{
    std::mt19937 rng(198);
    for (int trial = 0; trial < 200; ++trial) {
        std::uniform_int_distribution<int> columns(3, 12);
        const int k = columns(rng);
        std::vector<int> xs;
        std::uniform_int_distribution<int> anyColumn(0, 499);
        while (static_cast<int>(xs.size()) < k) {
            const int x = anyColumn(rng);
            if (std::find(xs.begin(), xs.end(), x) == xs.end())
                xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        // Upper chain left to right, lower chain back: rows 2..196 (mask y 2..196).
        std::uniform_int_distribution<int> row(2, 196);
        std::vector<std::array<int, 2>> upper, lower;
        for (int i = 0; i < k; ++i) {
            int a = row(rng), b = row(rng);
            if (a > b)
                std::swap(a, b);
            const bool endColumn = i == 0 || i == k - 1;
            if (endColumn && (rng() & 1))
                b = a;   // a pointed end
            upper.push_back({xs[i], a});
            if (!endColumn || b != a)
                lower.push_back({xs[i], b});
        }
        std::vector<std::array<int, 2>> poly(upper);
        poly.insert(poly.end(), lower.rbegin(), lower.rend());
        if (rng() & 1)
            std::reverse(poly.begin(), poly.end());
        std::rotate(poly.begin(), poly.begin() + rng() % poly.size(), poly.end());
        std::vector<Pixel> vertices;
        for (const auto& p : poly)
            vertices.push_back({static_cast<int16_t>(p[0]), static_cast<int16_t>(198 - p[1])});
        const Built b = build(vertices);
        ASSERT_TRUE(b.ok);
        ASSERT_EQ(b.start, xs.front()) << trial;
        ASSERT_EQ(b.count, xs.back() - xs.front() + 1) << trial;
        const std::vector<Span> want = edgeSpans(poly);
        for (int x = xs.front(); x <= xs.back(); ++x) {
            ASSERT_NEAR(b.env.column[x].top, std::floor(want[x].top), 1.0) << "trial " << trial << " column " << x;
            ASSERT_NEAR(b.env.column[x].bottom, std::floor(want[x].bottom), 1.0)
                << "trial " << trial << " column " << x;
        }
    }
}

TEST(MaskProxyList, SegmentsAreFoundInNameOrderAndShareTheirCounters)
{
    unsigned long long waveforms = 3, samples = 7;
    {
        MaskProxy head(waveforms, samples);
        EXPECT_EQ(head.nameGet(), MEAS_MASKCOUNT1);
        EXPECT_EQ(head.getMaskInfo(MEAS_MASKCOUNT1, 0), &head);
        EXPECT_EQ(head.getMaskInfo(MEAS_MASKCOUNT5, 0), nullptr);
        MaskProxy* five = head.getMaskInfo(MEAS_MASKCOUNT5, 1);
        MaskProxy* three = head.getMaskInfo(MEAS_MASKCOUNT3, 1);
        MaskProxy* sixteen = five->getMaskInfo(MEAS_MASKCOUNT16, 1);
        ASSERT_NE(five, nullptr);
        ASSERT_NE(three, nullptr);
        // Found from any member of the list.
        EXPECT_EQ(sixteen->getMaskInfo(MEAS_MASKCOUNT3, 0), three);
        EXPECT_EQ(three->getMaskInfo(MEAS_MASKCOUNT5, 1), five);
        std::vector<MathMeas_MeasName> order;
        for (MaskProxy* p = &head; p != nullptr; p = p->nextGet())
            order.push_back(p->nameGet());
        EXPECT_EQ(order, (std::vector<MathMeas_MeasName>{MEAS_MASKCOUNT1, MEAS_MASKCOUNT3, MEAS_MASKCOUNT5,
                                                        MEAS_MASKCOUNT16}));
        EXPECT_EQ(sixteen->prevGet(), five);
        ++three->waveforms();
        sixteen->samples() += 2;
        EXPECT_EQ(&five->waveforms(), &waveforms);
        five->hitsSet(9);
        five->cfactorSet(2);
        five->startIndexSet(4);
        five->indexCountSet(6);
        five->markMaskAsEmpty();
        EXPECT_EQ(five->hitsGet(), 0u);
        EXPECT_EQ(five->indexCountGet(), 0);
        EXPECT_EQ(five->startIndexGet(), 0);
        EXPECT_EQ(five->cfactorGet(), 0);
    }   // the head takes its list with it
    EXPECT_EQ(waveforms, 4u);
    EXPECT_EQ(samples, 9u);
    MaskProxy own;
    EXPECT_EQ(own.waveforms(), 0u);
    EXPECT_EQ(own.sourceBias(nullptr), 0.0);
}

// A name outside segments 2 to 16 stops the task that made it.
TEST(MaskProxyList, ASegmentNameOutOfRangeStopsTheTask)
{
    for (const MathMeas_MeasName name : {MEAS_MASKCOUNT1, MEAS_MASKTOTALS, static_cast<MathMeas_MeasName>(126)}) {
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState([name] {
                      MaskProxy head;
                      MaskProxy stray(name, head);
                  }))
            << name;
        EXPECT_EQ(log.count("Assertion failed: (mnName > MEAS_MASKCOUNT1) && (Ulong(mnName) < (Ulong(MEAS_MASKCOUNT1) "
                            "+ MASKS_MAX_NUM_MASKS)), file mathmeas/mathmeas_screenproxy"),
                  1)
            << name;
    }
}

// A float record of one sample a column (500 points), one unit a division
// about the centre: value v lies on grid row 100 + 25 v up from the bottom.
class Record {
public:
    explicit Record(std::vector<float> values) : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImplicitDimensionScale(1e-3, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm;
    std::vector<float> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

constexpr uint32_t kRebuild = 0x1;   // one of the settings-changed bits

class MaskCountMeasurement : public ::testing::Test {
protected:
    MaskCountMeasurement() : record(randomSamples()), lib(record.conversion.get(), &env, nullptr, nullptr, 1) {}

    static std::vector<float> randomSamples()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> v(-4.5f, 4.5f);
        std::vector<float> s(500);
        for (float& x : s)
            x = v(rng);
        return s;
    }
    // Samples of columns first..last whose row (100 + 25 v) lies in rows
    // lowRow..highRow, counted directly.
    int countInside(int first, int last, double lowRow, double highRow) const
    {
        int n = 0;
        for (int c = first; c <= last; ++c) {
            const double row = 100.0 + 25.0 * record.samples[static_cast<size_t>(c)];
            n += row >= lowRow && row <= highRow;
        }
        return n;
    }
    void segment(int index, const std::vector<Pixel>& vertices) { env.setMaskBoundary(boundariesOf(vertices), index); }
    void pass(uint32_t state)
    {
        env.setStatusChangeInfo(state, ~0u);
        env.qmlSrcGet(0).init();
    }

    MathMeas_Environment env;
    Record record;
    Measurements lib;
};

// Mask y 50..150 are envelope rows 148..48, grid rows 51..151: with the
// strategy's half-row margins, values -1.96 to 2.04.
const std::vector<Pixel> kBox = {{100, 150}, {200, 150}, {200, 50}, {100, 50}};
const std::vector<Pixel> kHigh = {{300, 190}, {420, 190}, {420, 120}, {300, 120}};   // grid rows 121..191

TEST_F(MaskCountMeasurement, CountsEachSegmentLikeTheSamplesThemselvesAndTotalsThem)
{
    segment(0, kBox);
    segment(4, kHigh);
    pass(kRebuild);
    Qual q = 0;
    const double total = lib.meas_maskcount(&q);
    const int box = countInside(100, 200, 51, 151);
    const int high = countInside(300, 420, 121, 191);
    ASSERT_GT(box, 10);
    ASSERT_GT(high, 5);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT1), box);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MASKCOUNT1), QUAL_GOOD);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT5), high);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT3), 0.0);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MASKCOUNT3), QUAL_NO_WAVEFORM);
    EXPECT_EQ(total, box + high);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 1.0);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_HITS), 500.0);
}

TEST_F(MaskCountMeasurement, WithoutAnyUsableSegmentTheTotalIsMissingButTheTestedCountsAreNot)
{
    MathMeas_RTL_MaskBoundaries odd = boundariesOf(kBox);
    odd.ulNumberOfElements = 7;
    env.setMaskBoundary(odd, 0);
    pass(kRebuild);
    Qual q = 0;
    EXPECT_EQ(lib.meas_maskcount(&q), 0.0);
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MASKCOUNT1), QUAL_NO_WAVEFORM);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 1.0);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_HITS), QUAL_GOOD);
}

// A request without a changed-settings bit builds no proxies on its own head.
TEST_F(MaskCountMeasurement, ARequestCountsOnlyWhatItsOwnHeadFinds)
{
    segment(0, kBox);
    pass(0);
    Qual q = 0;
    EXPECT_EQ(lib.meas_maskcount(&q), 0.0);
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
}

TEST_F(MaskCountMeasurement, AKeptHeadAccumulatesAcrossPassesUntilARebuild)
{
    segment(0, kBox);
    segment(1, kHigh);
    const int box = countInside(100, 200, 51, 151);
    const int high = countInside(300, 420, 121, 191);
    MaskProxy head;
    pass(kRebuild);
    EXPECT_EQ(lib.meas_maskcount(head), box + high);
    MaskProxy* first = head.getMaskInfo(MEAS_MASKCOUNT1, 0);
    MaskProxy* second = head.getMaskInfo(MEAS_MASKCOUNT2, 0);
    ASSERT_EQ(first, &head);
    ASSERT_NE(second, nullptr);
    pass(0);
    EXPECT_EQ(lib.meas_maskcount(head), 2 * (box + high));
    EXPECT_EQ(head.getMaskInfo(MEAS_MASKCOUNT2, 0), second);   // built once
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT2), 2 * high);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 2.0);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_HITS), 1000.0);

    // A restart request with two waveforms counted holds the pass.
    pass(0x1000);
    EXPECT_EQ(lib.meas_maskcount(head), 2 * (box + high));
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 2.0);

    // A source without data holds too.
    record.wfm.setAccumulatedWfmCnt(0, 0);
    pass(0);
    EXPECT_EQ(lib.meas_maskcount(head), 2 * (box + high));
    record.wfm.setAccumulatedWfmCnt(1, 0);

    // A changed mask rebuilds the proxies in place and restarts the counts.
    segment(1, {});
    pass(kRebuild);
    EXPECT_EQ(lib.meas_maskcount(head), box);
    EXPECT_EQ(head.getMaskInfo(MEAS_MASKCOUNT2, 0), second);
    EXPECT_EQ(second->indexCountGet(), 0);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MASKCOUNT2), QUAL_NO_WAVEFORM);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 1.0);

    // A restart request with fewer than two waveforms restarts the counts.
    pass(0x1000);
    EXPECT_EQ(lib.meas_maskcount(head), box);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 1.0);
}

// Regions moved over each other by a margin are still counted each on its own.
TEST_F(MaskCountMeasurement, OverlappingSegmentsCountEachTheirOwnHits)
{
    segment(0, kBox);
    segment(1, {{150, 190}, {250, 190}, {250, 100}, {150, 100}});   // grid rows 101..191
    pass(kRebuild);
    Qual q = 0;
    const double total = lib.meas_maskcount(&q);
    const int box = countInside(100, 200, 51, 151);
    const int other = countInside(150, 250, 101, 191);
    ASSERT_GT(countInside(150, 200, 101, 151), 0);   // samples in both
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT1), box);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT2), other);
    EXPECT_EQ(total, box + other);
}

// A pixel map of 32-bit counts, column by column from the top row down.
class PixelMap {
public:
    PixelMap() : wfm(WFMDATA_PIXMAP, 1), counts(500 * 200)
    {
        wfm.setPixMapBufferSizeValues(EXPLICIT_UINT32, 200, 500, 0);
        wfm.setBegOfCurveStorage(counts.data(), 0, 0);
        wfm.setImplicitDimensionScale(-0.04, 1, 0);
        wfm.setImplicitDimensionOffset(4.0, 1, 0);
        wfm.setAccumulatedWfmCnt(7, 0);
        wfm.setGeneralPurposeCounter(900, 0);
        fill(1);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    // Cell (column, row up from the bottom) holds k times a pattern.
    void fill(uint32_t k)
    {
        for (int c = 0; c < 500; ++c)
            for (int r = 0; r < 200; ++r)
                counts[static_cast<size_t>(c) * 200 + (199 - r)] = k * static_cast<uint32_t>((3 * c + 5 * r) % 11);
    }
    // The hits in columns first..last, grid rows low..high, summed cell by cell.
    unsigned long long sum(int first, int last, int low, int high) const
    {
        unsigned long long n = 0;
        for (int c = first; c <= last; ++c)
            for (int r = low; r <= high; ++r)
                n += counts[static_cast<size_t>(c) * 200 + (199 - r)];
        return n;
    }
    WfmFacade wfm;
    std::vector<uint32_t> counts;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// Mask y 50..150 are grid rows 51..151 of the map.
TEST(PixelMapMaskCount, ALiveMapAccumulatesAStaticOneIsCountedWhole)
{
    for (const bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "live");
        PixelMap map;
        if (isStatic)
            map.wfm.makeWfmSetStatic();
        // The pixel-map library owns an environment no manager lent it.
        auto* env = new (nullptr) MathMeas_Environment();
        env->setMaskBoundary(boundariesOf(kBox), 0);
        PixmapYT_Measurements lib(map.conversion.get(), env, nullptr, nullptr);
        auto pass = [&](uint32_t state) {
            env->setStatusChangeInfo(state, ~0u);
            env->qmlSrcGet(0).init();
        };
        const unsigned long long once = map.sum(100, 200, 51, 151);
        ASSERT_GT(once, 0u);
        MaskProxy head;
        pass(kRebuild);
        EXPECT_EQ(lib.meas_maskcount(head), static_cast<int64_t>(once));
        EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), isStatic ? 7.0 : 1.0);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_HITS), 900.0);
        // The map grows to twice its counts.
        map.fill(2);
        pass(0);
        if (isStatic) {
            // Already counted: the pass holds and reports the count again.
            EXPECT_EQ(lib.meas_maskcount(head), static_cast<int64_t>(once));
            EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 7.0);
            // A request of its own counts the whole map as it is now.
            pass(kRebuild);
            Qual q = 0;
            EXPECT_EQ(lib.meas_maskcount(&q), static_cast<double>(2 * once));
            EXPECT_EQ(lib.meas_maskcount(&q), static_cast<double>(2 * once));
        } else {
            EXPECT_EQ(lib.meas_maskcount(head), static_cast<int64_t>(3 * once));
            EXPECT_EQ(lib.fetchMeasValues(MEAS_MASKCOUNT1), static_cast<double>(3 * once));
            EXPECT_EQ(lib.fetchMeasValues(MEAS_WAVEFORMS), 2.0);
            EXPECT_EQ(lib.fetchMeasValues(MEAS_HITS), 1800.0);
        }
    }
}

}  // namespace
