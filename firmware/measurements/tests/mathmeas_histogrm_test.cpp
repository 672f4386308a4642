// The 515-bin record histogram: fills of float and integer records against a
// count over the bin edges, peak and mean searches with their qualifiers, the
// sums and the spacing of occupied bins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mathmeas_histogrm.h"
#include "waveform/wfm_facade.h"

namespace histogrmtest {

// Serves two purposes: as a search limit it asks for the under-range or over-range bin as well,
// and as a result it is the value of a bin beyond the code bins.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Lets a unique_ptr own the strategy that the selector hands back as a raw pointer; Record frees
// it when it is destroyed.
struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};

// One waveform over its own sample storage, with the conversion strategy chosen for it. The facade
// and the strategy hold addresses of members, so a Record has to stay where it was built and
// outlive every histogram taken from it.
template <typename T>
class Record {
public:
    Record(ExpFormatType format, std::vector<T> values, double scale = 1.0, double offset = 0.0)
        : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        const auto n = static_cast<uint32_t>(samples.size());
        // Two zero samples follow the n real ones. The resize may reallocate, so it must come
        // before the facade is given the data pointer; n is taken beforehand so that the padding
        // is not part of the record.
        samples.resize(n + 2);
        wfm.setWaveformSizeAndOffsets(format, 0, n, 2, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setExplicitDimensionScale(scale, 0, 0);
        wfm.setExplicitDimensionOffset(offset, 0, 0);
        wfm.setImplicitDimensionScale(1e-6, 0, 0);
        // Chosen last, once format, storage and scales are set on the facade it is selected from.
        s.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    // Takes the two padding samples off again: 700 values give a storage of 702 and a length of
    // 700.
    int32_t length() const { return static_cast<int32_t>(samples.size()) - 2; }
    // Filled between the smallest and largest valid sample, as the library does.
    std::unique_ptr<Mathmeas_Histogram> histogram()
    {
        double lo = 1.0, hi = 0.0;
        int32_t loAt = 0, hiAt = 0;
        // Both ends are inclusive, hence length() - 1. The flags found here go on to the fill, so
        // that it works from the same scan as the limits.
        const int32_t flags = s->dominmax(0, length() - 1, lo, loAt, hi, hiAt);
        auto h = std::make_unique<Mathmeas_Histogram>(s.get());
        // The limits are passed in units, not codes: at a scale of 0.001, code 9000 goes in as
        // 9.0.
        h->makeHistogram(flags, 0, length() - 1, s->samplesToUnits(lo), QUAL_GOOD, s->samplesToUnits(hi),
                         QUAL_GOOD);
        return h;
    }
    WfmFacade wfm;
    std::vector<T> samples;
    std::unique_ptr<Conversions_Strategy, Deleter> s;
};

// The bin a valid code falls into by the edges (b - binOffset) / binScale,
// found by comparison rather than by the fill's arithmetic.
int32_t binByEdges(const Mathmeas_Histogram& h, double code)
{
    int32_t b = 0;
    // Steps up while the next bin's lower edge is not above the code. With scale 1 and offset
    // 0.499, code 100 passes the edge 99.501 but not 100.501, so it stays in bin 100.
    while (b + 1 <= 513 && (b + 1 - h.binOffset) / h.binScale <= code)
        ++b;
    // A valid code belongs to a code bin even when rounding at the extremes would put it outside;
    // the clip bins are for clipped samples alone.
    return std::clamp(b, h.underCodeBin, h.overCodeBin);
}

uint64_t total(const Mathmeas_Histogram& h)
{
    // The 64-bit start value sets the type of the sum; a plain 0 would add up in int.
    return std::accumulate(std::begin(h.counts), std::end(h.counts), uint64_t{0});
}

TEST(RecordHistogram, FloatAndIntegerCountsMatchTheBinEdges)
{
    std::vector<double> fp;
    for (int i = 0; i < 700; ++i)
        fp.push_back(std::sin(i * 0.037) * 3.0 + 0.25 * std::cos(i * 1.3));
    Record<double> f(EXPLICIT_FP64, fp);
    auto hf = f.histogram();

    // 16-bit codes with under-range, over-range and null samples among them.
    std::vector<short> codes;
    // The sine stays within 9000 of zero, so the clipped and null codes are just the six written
    // below: two under, one over, three null.
    for (int i = 0; i < 400; ++i)
        codes.push_back(static_cast<short>(std::lround(9000.0 * std::sin(i * 0.05))));
    codes[3] = -32767;
    codes[10] = -32767;
    codes[20] = 32767;
    codes[30] = -32768;
    codes[31] = -32768;
    codes[32] = -32768;
    Record<short> n(EXPLICIT_INT16, codes, 0.001, 0.0);
    auto hn = n.histogram();

    struct Case {
        const char* what;
        Mathmeas_Histogram* h;
        std::vector<double> values;
        uint64_t under, over, null;
        // Size of one code in units. Float samples are their own codes, hence 1.0; the integer
        // record uses its scale, 0.001.
        double unitsPerCode;
    } cases[] = {
        {"float64", hf.get(), fp, 0, 0, 0, 1.0},
        {"int16 with clipped and null codes", hn.get(), std::vector<double>(codes.begin(), codes.end()), 2, 1, 3,
         0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Mathmeas_Histogram& h = *c.h;
        // The total includes clipped and null samples, so the integer case expects all 400 and not
        // the 394 valid ones.
        EXPECT_EQ(h.sampleTotal, c.values.size());
        EXPECT_EQ(total(h), h.sampleTotal) << "every sample counted once";
        EXPECT_EQ(h.counts[h.underRangeBin], c.under);
        EXPECT_EQ(h.counts[h.overRangeBin], c.over);
        EXPECT_EQ(h.counts[h.nullBin], c.null);
        EXPECT_LE(h.underRangeBin, h.firstBin);
        EXPECT_LE(h.firstBin, h.lastBin);
        EXPECT_LE(h.lastBin, h.overRangeBin);
        EXPECT_DOUBLE_EQ(h.unitsPerBin, c.unitsPerCode / h.binScale);
        // Expected layout: bin 0 under-range, 513 over-range, 514 null. Valid samples are added by
        // the edge search, so the special codes must be kept out of that loop.
        std::vector<uint64_t> want(515, 0);
        want[0] = c.under;
        want[513] = c.over;
        want[514] = c.null;
        for (double v : c.values) {
            if (c.h->strategy->sampleToCode(v) == SC_VALID)
                ++want[binByEdges(h, v)];
        }
        for (int b = 0; b < 515; ++b)
            ASSERT_EQ(h.counts[b], want[b]) << "bin " << b;
        EXPECT_EQ(h.startIndex, 0);
        EXPECT_EQ(h.endIndex, static_cast<int32_t>(c.values.size()) - 1);
    }
}

// 600 samples spread from 1 to 512: bins of one unit, bin b holding the
// values from b - 0.499 on. The counts are then set by the test.
class Searches : public testing::Test {
protected:
    void SetUp() override
    {
        // The record must live as long as the histogram, which keeps using its strategy; that is
        // why the fixture holds both.
        std::vector<double> v;
        for (int i = 0; i < 600; ++i)
            v.push_back(1.0 + 511.0 * i / 599.0);
        rec = std::make_unique<Record<double>>(EXPLICIT_FP64, v);
        h = rec->histogram();
        ASSERT_DOUBLE_EQ(h->binScale, 1.0);
        // Clears just the counts. Scale, offset and limits remain from the fill, so the
        // bin-to-value mapping holds for whatever counts a test sets.
        std::fill(std::begin(h->counts), std::end(h->counts), uint64_t{0});
    }
    std::unique_ptr<Record<double>> rec;
    std::unique_ptr<Mathmeas_Histogram> h;
};

// Ordinary peaks are reported at the bin's lower edge, clipped ones at the fill's limits 1 and
// 512. In the root case 50 - sqrt(50) is about 42.9: bin 103 with 44 still qualifies across the
// empty bin 102, bin 104 with 30 does not.
TEST_F(Searches, PeakTiesPlateausAndRangeEnds)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint64_t>> counts;
        // The root rule applies to a maximum strictly below the criterion. The order of from and
        // to gives the search direction, and so which of two tied bins wins.
        double criterion, from, to;
        double value;   // NaN for none
        Qual qual;
    } cases[] = {
        {"equal highest bins: the one nearer the far end", {{100, 50}, {200, 50}}, 10, 1, 512, 200 - 0.499, 1},
        {"the same searched downward", {{100, 50}, {200, 50}}, 10, 512, 1, 100 - 0.499, 1},
        {"below the criterion, above 10: the farthest bin within the root", {{100, 50}, {101, 45}, {103, 44}, {104, 30}},
         1000, 1, 512, 103 - 0.499, 6},
        {"a maximum of 10 stays", {{100, 10}, {102, 9}}, 1000, 1, 512, 100 - 0.499, 6},
        {"a maximum at the criterion stays", {{100, 50}, {101, 45}}, 50, 1, 512, 100 - 0.499, 1},
        {"minus infinity takes in the under-range bin", {{0, 80}, {50, 10}}, 10, -kInf, 512, 1.0, 12},
        {"a finite limit leaves it out", {{0, 80}, {50, 10}}, 10, 1, 512, 50 - 0.499, 1},
        {"plus infinity takes in the over-range bin", {{513, 80}, {50, 10}}, 10, 1, kInf, 512.0, 11},
        {"an empty range", {}, 10, 1, 512, NAN, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one histogram, so each starts from cleared counts.
        std::fill(std::begin(h->counts), std::end(h->counts), uint64_t{0});
        for (auto [b, n] : c.counts)
            h->counts[b] = n;
        Qual q = 0;
        // Preset to numbers, so that NaN in the empty case shows findPeak wrote both outputs.
        double mean = 0, sigma = 0;
        const double v = h->findPeak(c.criterion, c.from, c.to, q, &mean, &sigma);
        EXPECT_EQ(q, c.qual);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v));
            EXPECT_TRUE(std::isnan(mean));
            EXPECT_TRUE(std::isnan(sigma));
        } else
            EXPECT_NEAR(v, c.value, 1e-9);
    }
}

TEST_F(Searches, OneSampleInThePeakHasNoSpread)
{
    h->counts[100] = 1;
    Qual q = 0;
    double mean = 0, sigma = 0;
    // A criterion of 0.5 lets a peak of one sample pass. The sample deviation then divides zero by
    // n - 1 = 0, which gives NaN while the mean stays defined.
    h->findPeak(0.5, 1, 512, q, &mean, &sigma);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(mean, 100 * h->unitsPerBin + h->unitsAtBinZero, 1e-9);
    EXPECT_TRUE(std::isnan(sigma)) << "0 / 0";
}

TEST_F(Searches, MeanFromTheMiddleCountsTheStartBinInBothHalves)
{
    h->counts[50] = 4;
    h->counts[256] = 6;   // the middle
    h->counts[400] = 10;
    uint64_t below = 0, above = 0;
    Qual ql = 0, qh = 0;
    // Both searches start at bin 256 and include it: 4 + 6 = 10 samples below and 6 + 10 = 16
    // above, so its 6 are counted twice in the sum of 26.
    const double lo = h->findMean(0, 256, 1, ql, &below);
    const double hi = h->findMean(0, 256, 512, qh, &above);
    EXPECT_EQ(below + above, 20u + 6);
    EXPECT_EQ(ql, QUAL_GOOD);
    EXPECT_EQ(qh, QUAL_GOOD);
    // Reported as the lower edge of the mean's bin.
    const double wantLo = (4 * (50 - 0.499) + 6 * (256 - 0.499)) / 10;
    const double wantHi = (6 * (256 - 0.499) + 10 * (400 - 0.499)) / 16;
    // For the lower half the mean bin is (200 + 1536) / 10 = 173.6, cut to bin 173, whose lower
    // edge is 172.501.
    EXPECT_NEAR(lo, std::trunc(wantLo + 0.499) - 0.499, 1e-9);
    EXPECT_NEAR(hi, std::trunc(wantHi + 0.499) - 0.499, 1e-9);
    std::fill(std::begin(h->counts), std::end(h->counts), uint64_t{0});
    // Starts at a nonzero value so that the zero checked below must have been written by findMean.
    uint64_t none = 9;
    EXPECT_TRUE(std::isnan(h->findMean(0, 1, 512, ql, &none)));
    EXPECT_EQ(ql, QUAL_NO_WAVEFORM);
    EXPECT_EQ(none, 0u);
}

TEST(RecordHistogram, SumsEqualTheSamplesMeanAndSampleDeviation)
{
    std::vector<double> v;
    for (int i = 0; i < 900; ++i)
        v.push_back(2.0 + std::sin(i * 0.71) * 0.8 + (i % 7) * 0.05);
    Record<double> r(EXPLICIT_FP64, v);
    auto h = r.histogram();
    uint64_t n = 0;
    double s = 0, ss = 0;
    // The first argument selects the kinds of bins to sum, 2 being the value bins, and the return
    // tells which kinds contributed. s is the sum and ss the sum of squares, both in units.
    EXPECT_EQ(h->doSumStuff(2, h->firstBin, h->lastBin, n, s, ss), 2);
    ASSERT_EQ(n, v.size());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    double dev = 0;
    for (double x : v)
        dev += (x - mean) * (x - mean);
    const double sd = std::sqrt(dev / (v.size() - 1));
    const double dn = static_cast<double>(n);
    // Each sample enters the sums at its bin's value instead of its own, so agreement is expected
    // to one bin width and no closer.
    EXPECT_NEAR(s / dn, mean, h->unitsPerBin);
    EXPECT_NEAR(std::sqrt((ss - s * s / dn) / (dn - 1)), sd, h->unitsPerBin);
    // No value bins asked: nothing summed.
    EXPECT_EQ(h->doSumStuff(0, h->firstBin, h->lastBin, n, s, ss), 0);
    EXPECT_EQ(n, 0u);
}

TEST(RecordHistogram, ClippedSamplesJoinTheSumsAtTheClipBins)
{
    std::vector<short> codes = {-32767, -32767, 100, 200, 300, 32767};
    Record<short> r(EXPLICIT_INT16, codes, 0.01, 0.0);
    auto h = r.histogram();
    uint64_t n = 0;
    double s = 0, ss = 0;
    // The range names code bins only, yet the clipped samples join at its ends: 2 under, 3 valid
    // and 1 over make 6, and all three kinds are reported.
    EXPECT_EQ(h->doSumStuff(2, h->underCodeBin, h->overCodeBin, n, s, ss), 1 | 2 | 4);
    EXPECT_EQ(n, 6u);
    // With this switch off the same call leaves the clipped samples out, and just the 3 valid ones
    // remain.
    h->countOutOfRange = 0;
    EXPECT_EQ(h->doSumStuff(2, h->underCodeBin, h->overCodeBin, n, s, ss), 2);
    EXPECT_EQ(n, 3u);
}

TEST(RecordHistogram, SpacingOfOccupiedBins)
{
    // 258 samples: bins 1 to 129 of one unit over the values 1 to 129.
    std::vector<double> every4;
    // Yields 33 levels, 1, 5, ... 129, so with one-unit bins every fourth bin is occupied.
    for (int i = 0; i < 258; ++i)
        every4.push_back(1.0 + 4 * (i % 33));
    Record<double> r4(EXPLICIT_FP64, every4);
    auto h4 = r4.histogram();
    ASSERT_EQ(h4->lastBin - h4->firstBin, 128);
    EXPECT_EQ(h4->quantitization(), 4);
    // Counts both end bins, so a span of 128 gives 129; numBins is the whole array with the clip
    // and null bins.
    EXPECT_EQ(h4->pk2pkInBins(), 129);
    EXPECT_EQ(h4->numBins(), 515);
    EXPECT_EQ(h4->totalCount(), 258.0);

    // 256 samples: an odd span, always 1.
    std::vector<double> odd(every4.begin(), every4.begin() + 256);
    // The values still run from 1 to 129; the smaller sample count is what changes the binning and
    // makes the span odd.
    odd.back() = 129.0;
    Record<double> ro(EXPLICIT_FP64, odd);
    auto ho = ro.histogram();
    ASSERT_EQ((ho->lastBin - ho->firstBin) % 2, 1);
    EXPECT_EQ(ho->quantitization(), 1);
}

TEST(RecordHistogram, BinsAndUnits)
{
    std::vector<double> v;
    for (int i = 0; i < 600; ++i)
        v.push_back(1.0 + 511.0 * i / 599.0);
    Record<double> r(EXPLICIT_FP64, v);
    auto h = r.histogram();
    Qual q = QUAL_GOOD;
    EXPECT_TRUE(std::isnan(h->binsToUnits(h->nullBin, q)));
    EXPECT_NEAR(h->binsToUnits(100, q), 100 - 0.499, 1e-9);
    // The limit's qualifier replaces q only at the bin that stands for the limit, so q has to be
    // good when the call is made.
    h->highLimitQual = QUAL_UPPER_BOUND;
    EXPECT_EQ(h->binsToUnits(h->overCodeBin, q), 512.0);
    EXPECT_EQ(q, QUAL_UPPER_BOUND) << "a good qualifier takes the limit's";
    // One step past the code bins there is no finite value left, so the result is infinite; the
    // reverse conversion below maps infinities to the range bins.
    EXPECT_EQ(h->binsToUnits(h->overCodeBin + 1, q), kInf);
    EXPECT_EQ(h->binsToUnits(h->underCodeBin - 1, q), -kInf);
    EXPECT_EQ(h->unitsToBins(-kInf), h->underRangeBin);
    EXPECT_EQ(h->unitsToBins(kInf), h->overRangeBin);
    EXPECT_EQ(h->unitsToBins(1e9), h->overCodeBin) << "valid values are clamped";
    EXPECT_EQ(h->unitsToBins(NAN), h->nullBin);
    EXPECT_TRUE(std::isnan(h->binsToSamples(h->nullBin)));
    // The last bin gives the upper limit itself, not its lower edge of 511.501; an inner bin such
    // as 200 gives its edge, 199.501.
    EXPECT_DOUBLE_EQ(h->binsToSamples(h->lastBin), 512.0);
    EXPECT_DOUBLE_EQ(h->binsToSamples(200), 200 - 0.499);
}

}  // namespace histogrmtest
