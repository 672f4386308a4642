// Mask conversion and hit counting of vector records: limits at the screen's
// edges, columns outside the segment, nulls, records shorter than the screen and
// min/max pairs, equivalent-time bins, the display form with its highlighting,
// the empty pairs of every type and the assertions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "measurements/mask_proxy.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace masktest {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr short kNull = -32768;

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

// A record of one unit per code shown at 10000 units a division about 0: on the
// 200-row screen code c lies on row c / 400 + 100, so the screen ends at codes
// -40200 and 39800, beyond the short over code.
template <typename T>
class Record {
public:
    Record(ExpFormatType format, uint32_t points, T fill, bool minMax = false)
        : wfm(WFMDATA_VECTOR, 1), samples(points + 2, fill)
    {
        wfm.setWaveformSizeAndOffsets(format, 0, points, 2, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(10000.0, 0, 0);
        if (minMax)
            wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
    }
    Strategy strategy() { return Strategy(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0)); }
    WfmFacade wfm;
    std::vector<T> samples;
};

// The rows (bottom, top, counted up from the bottom of the screen) of columns
// first..last, as the envelope holds them (down from the top); the proxy spans
// them.
void segment(MaskEnvelope& env, MaskProxy& proxy, int32_t first, int32_t last, float bottom, float top)
{
    for (int32_t c = first; c <= last; ++c)
        env.column[c] = {.top = 199 - top, .bottom = 199 - bottom};
    proxy.startIndexSet(first);
    proxy.indexCountSet(last - first + 1);
}

// The display form's envelope counts its rows up from the bottom.
void displaySegment(MaskEnvelope& env, MaskProxy& proxy, int32_t first, int32_t last, float bottom, float top)
{
    for (int32_t c = first; c <= last; ++c)
        env.column[c] = {.top = top, .bottom = bottom};
    proxy.startIndexSet(first);
    proxy.indexCountSet(last - first + 1);
}

template <typename T>
std::pair<T, T> limitsOf(const void* limits, int32_t column)
{
    const T* l = static_cast<const T*>(limits);
    return {l[2 * column], l[2 * column + 1]};
}

// Rows 50 to 150 give codes -20000 to 20000 (row 50 - 0.499999 is nearest 50 rows
// below the centre, 150 + 0.499999 nearest 50 above).
TEST(MaskCount, HitsOfAShortRecord)
{
    struct Case {
        const char* what;
        float bottom, top;
        std::vector<std::pair<int32_t, short>> samples;   // column, sample (record of 500)
        int64_t hits;
        short upper, lower;   // of column 100
    } cases[] = {
        {"inside the limits, both ends inclusive",
         50, 150, {{100, 0}, {101, 20000}, {102, -20000}, {103, 20001}, {104, -20001}}, 3, 20000, -20000},
        {"a null inside the limits is no hit", 50, 150, {{100, kNull}, {101, 5}}, 1, 20000, -20000},
        {"a column outside the segment never counts", 50, 150, {{99, 0}, {200, 0}, {100, 1}}, 1, 20000, -20000},
        {"above the top of the screen counts over range", 50, 250, {{100, 32767}, {101, 32766}}, 2, 32767, -20000},
        {"ending inside the screen never reaches over range", 50, 199, {{100, 32767}, {101, 32766}}, 1, 32766,
         -20000},
        {"below the bottom of the screen counts under range", -60, 150, {{100, -32767}, {101, -32766}}, 2, 20000,
         -32767},
        {"ending inside the screen never reaches under range", 0, 150, {{100, -32767}, {101, -32766}}, 1, 20000,
         -32766},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record<short> r(EXPLICIT_INT16, 500, kNull);
        for (auto [column, v] : c.samples)
            r.samples[column] = v;
        Strategy s = r.strategy();
        MaskEnvelope env{};
        MaskProxy proxy;
        segment(env, proxy, 100, 199, c.bottom, c.top);
        const void* limits = s->maskConvert(proxy, &env);
        ASSERT_NE(limits, nullptr);
        EXPECT_EQ(limits, proxy.limitsGet());
        EXPECT_EQ(proxy.cfactorGet(), 1);
        EXPECT_EQ(limitsOf<short>(limits, 100), std::make_pair(c.upper, c.lower));
        EXPECT_EQ(limitsOf<short>(limits, 99), std::make_pair(short{-32767}, short{32767}));
        EXPECT_EQ(limitsOf<short>(limits, 200), std::make_pair(short{-32767}, short{32767}));
        EXPECT_EQ(s->maskCount(proxy), c.hits);
    }
}

// How samples meet columns when the record is not 500 samples long.
TEST(MaskCount, DecimationOfShortLongAndMinMaxRecords)
{
    struct Case {
        const char* what;
        uint32_t points;
        bool minMax;
        int32_t first;        // the segment spans first..199
        int32_t cfactor;
        int64_t hits;
    } cases[] = {
        // Every sample 0 is inside the limits of the even columns only.
        {"250 points: each sample tested once, against its first column", 250, false, 100, -2, 50},
        {"250 points from an odd column: the first sample meets the column before", 250, false, 101, -2, 49},
        {"1000 points: two samples a column", 1000, false, 100, 2, 100},   // in each of 50 even columns
        {"500 min/max points: a pair against its even column", 500, true, 100, -1, 100},
        {"500 points: one a column", 500, false, 100, 1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record<short> r(EXPLICIT_INT16, c.points, 0, c.minMax);
        Strategy s = r.strategy();
        MaskEnvelope env{};
        MaskProxy proxy;
        segment(env, proxy, c.first, 199, 50, 150);
        // Odd columns far above the samples, so that a sample tested against
        // one misses.
        for (int32_t col = c.first | 1; col <= 199; col += 2)
            env.column[col] = {.top = 199 - 190, .bottom = 199 - 160};
        s->maskConvert(proxy, &env);
        EXPECT_EQ(proxy.cfactorGet(), c.cfactor);
        EXPECT_EQ(s->maskCount(proxy), c.hits);
    }
}

TEST(MaskCount, EquivalentTimeCountsFilledBinsOnly)
{
    Record<short> r(EXPLICIT_INT16, 500, 0);
    uint8_t filled[4] = {1, 0, 0, 1};
    WfmETBins& et = r.wfm.createETBinsArray(4, 0);
    std::memcpy(et.binsFilled, filled, sizeof filled);
    Strategy s = r.strategy();
    MaskEnvelope env{};
    MaskProxy proxy;
    segment(env, proxy, 0, 99, 50, 150);
    s->maskConvert(proxy, &env);
    EXPECT_EQ(s->maskCount(proxy), 50);   // samples 0, 3, 4, 7, ... of 0..99
}

TEST(MaskCount, NoColumnsNoHits)
{
    Record<short> r(EXPLICIT_INT16, 500, 0);
    Strategy s = r.strategy();
    MaskProxy proxy;
    EXPECT_EQ(s->maskCount(proxy), 0);
    MaskEnvelope env{};
    segment(env, proxy, 0, 499, 50, 150);
    s->maskConvert(proxy, &env);
    EXPECT_EQ(s->maskCount(proxy), 500);
    proxy.indexCountSet(0);
    EXPECT_EQ(s->maskCount(proxy), 0);
}

// The empty pair and the limits past the screen's edges in each sample type.
TEST(MaskConvert, LimitValuesOfEachType)
{
    MaskEnvelope env{};
    {
        Record<int32_t> r(EXPLICIT_INT32, 500, 0);
        Strategy s = r.strategy();
        MaskProxy proxy;
        segment(env, proxy, 10, 10, -60, 250);
        const void* l = s->maskConvert(proxy, &env);
        EXPECT_EQ(limitsOf<int32_t>(l, 0), std::make_pair(-2147483647, 2147483647));
        EXPECT_EQ(limitsOf<int32_t>(l, 10), std::make_pair(2147483647, -2147483647));
    }
    {
        Record<float> r(EXPLICIT_FP32, 500, 0);
        Strategy s = r.strategy();
        MaskProxy proxy;
        segment(env, proxy, 10, 10, -60, 250);
        const void* l = s->maskConvert(proxy, &env);
        EXPECT_EQ(limitsOf<float>(l, 0), std::make_pair(-static_cast<float>(kInf), static_cast<float>(kInf)));
        EXPECT_EQ(limitsOf<float>(l, 10), std::make_pair(static_cast<float>(kInf), -static_cast<float>(kInf)));
        r.samples[10] = static_cast<float>(kInf);
        r.samples[11] = static_cast<float>(kInf);   // column 11 lies outside
        EXPECT_EQ(s->maskCount(proxy), 1);
    }
    {
        Record<double> r(EXPLICIT_FP64, 500, 0);
        Strategy s = r.strategy();
        MaskProxy proxy;
        segment(env, proxy, 10, 10, 50, 150);
        const void* l = s->maskConvert(proxy, &env);
        EXPECT_EQ(limitsOf<double>(l, 499), std::make_pair(-kInf, kInf));
        EXPECT_EQ(limitsOf<double>(l, 10), std::make_pair(20000.0, -20000.0));
        r.samples[10] = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(s->maskCount(proxy), 0);
    }
}

// The display form: 400 rows of 50 a division, half a row lower (code c on
// display row c / 200 + 199.5001, so the codes of row 300 reach 20200), limits
// into the caller's buffer, hits highlighted where they were tested.
std::vector<std::pair<int, int>> highlighted;
void mark(unsigned short column, unsigned short row) { highlighted.emplace_back(column, row); }

TEST(MaskCount, DisplayFormHighlightsEachHitAtItsColumn)
{
    Record<short> r(EXPLICIT_INT16, 250, 30000);
    r.samples[60] = 0;      // column 120, display row 199 (200 from the top)
    r.samples[61] = 4000;   // column 122, display row 219
    r.samples[62] = kNull;
    Strategy s = r.strategy();
    MaskEnvelope env{};
    MaskProxy proxy;
    // Envelope rows 100..300 of the 400: codes -20000 .. 20200.
    displaySegment(env, proxy, 100, 199, 99, 300);
    std::vector<short> limits(1000, 7);
    int32_t bytes = 0, band = 50;
    EXPECT_EQ(s->dsyMaskConvert(limits.data(), proxy, &env, bytes, 400, band), limits.data());
    EXPECT_EQ(bytes, 2000);
    EXPECT_EQ(proxy.cfactorGet(), -2);
    EXPECT_EQ(limitsOf<short>(limits.data(), 120), std::make_pair(short{20200}, short{-20000}));
    EXPECT_EQ(limitsOf<short>(limits.data(), 99), std::make_pair(short{-32767}, short{32767}));
    highlighted.clear();
    EXPECT_EQ(s->maskCount(proxy, limits.data(), 400, band, mark, 1), 2);
    EXPECT_EQ(highlighted, (std::vector<std::pair<int, int>>{{120, 200}, {122, 180}}));
    highlighted.clear();
    EXPECT_EQ(s->maskCount(proxy, limits.data(), 400, band, mark, 0), 2);
    EXPECT_TRUE(highlighted.empty());
}

TEST(MaskConvert, DisplayLimitsStayInsideTheCodes)
{
    Record<short> r(EXPLICIT_INT16, 500, 0);
    Strategy s = r.strategy();
    MaskEnvelope env{};
    MaskProxy proxy;
    displaySegment(env, proxy, 0, 3, -50, 500);   // past both edges: clamped inside the codes
    env.column[1] = {.top = 480, .bottom = 450};            // wholly above the display
    env.column[2] = {.top = -10, .bottom = -30};            // wholly below it
    std::vector<double> limits(1000);
    int32_t bytes = 0, band = 0;   // 0: the rows' eighth
    s->dsyMaskConvert(limits.data(), proxy, &env, bytes, 400, band);
    EXPECT_EQ(band, 50);
    EXPECT_EQ(limitsOf<short>(limits.data(), 0), std::make_pair(short{32766}, short{-32766}));
    EXPECT_EQ(limitsOf<short>(limits.data(), 1), std::make_pair(short{-32767}, short{32767}));
    EXPECT_EQ(limitsOf<short>(limits.data(), 2), std::make_pair(short{-32767}, short{32767}));

    Record<double> d(EXPLICIT_FP64, 500, 0);
    Strategy sd = d.strategy();
    sd->dsyMaskConvert(limits.data(), proxy, &env, bytes, 400, band);
    EXPECT_EQ(bytes, 8000);
    EXPECT_EQ(limitsOf<double>(limits.data(), 0), std::make_pair(32767.0, -32767.0));
}

TEST(MaskConvert, AssertionsStopTheTask)
{
    Record<short> r(EXPLICIT_INT16, 500, 0);
    MaskEnvelope env{};
    EXPECT_EQ(assertionsOf("Assertion failed: FancyPoints::frint(2.7) == FancyPoints::frint(3.2), file "
                           "mathmeas/mathmeas_conversions",
                           [&] {
                               Strategy s = r.strategy();
                               MaskProxy proxy;
                               std::fesetround(FE_TOWARDZERO);
                               s->maskConvert(proxy, &env);
                           }),
              1);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(assertionsOf("Assertion failed: dst != 0, file mathmeas/mathmeas_conversions",
                           [&] {
                               Strategy s = r.strategy();
                               MaskProxy proxy;
                               int32_t bytes = 0, band = 50;
                               s->dsyMaskConvert(nullptr, proxy, &env, bytes, 400, band);
                           }),
              1);
    Record<unsigned long long> counts(EXPLICIT_UINT64, 500, 0);
    for (int form = 0; form < 2; ++form)
        EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                               [&] {
                                   Strategy s = counts.strategy();
                                   MaskProxy proxy;
                                   std::vector<double> limits(1000);
                                   int32_t bytes = 0, band = 50;
                                   if (form == 0)
                                       s->maskConvert(proxy, &env);
                                   else
                                       s->dsyMaskConvert(limits.data(), proxy, &env, bytes, 400, band);
                               }),
                  1)
            << form;
    WfmFacade empty(WFMDATA_VECTOR, 1);
    empty.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: (lngth > 0) && (howmany > 0) && (pmlDst != (MaskLimits *) NULL)",
                           [&] {
                               Strategy s(MathMeas_Select_Conversion_Strategy(&empty, 0, 0));
                               MaskProxy proxy;
                               s->maskConvert(proxy, &env);
                           }),
              1);
}

}  // namespace masktest
