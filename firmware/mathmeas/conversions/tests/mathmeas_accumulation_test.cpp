// Histogram and pixmap accumulation from vector records: the geometry of the
// preparation, once-per-acquisition accumulation with its clearing and skips,
// equivalent-time records, pixmap rows off the grid and the last column, the
// assertions; and measurement histograms of integer and floating records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_screen_adaptor.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "measurements/mathmeas_histogrm.h"
#include "measurements/screen_proxy.h"
#include "memLib.h"
#include "platform/time/sequence_tag.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace accumtest {

const float kNaNf = std::numeric_limits<float>::quiet_NaN();

// Runs body through runInTaskState and returns how often text was logged meanwhile. A failed
// assertion is expected to stop the task, which the state 1 confirms, so statements after it in
// body would not run. The capture is opened first so that it covers the whole run.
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

// A vector record shown at one unit per division around 0: code c lies on row
// c * 25 + 100.
template <typename T>
class Source {
public:
    // The facade gets the address of the sample storage once, here. A test may overwrite the
    // samples but must keep their number: a list assigned later has points + post values, such as
    // 8 + 2 = 10 for a record of eight points.
    Source(ExpFormatType format, uint32_t points, uint32_t post = 2) : wfm(WFMDATA_VECTOR, 1), samples(points + post)
    {
        wfm.setWaveformSizeAndOffsets(format, 0, points, post, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        // With 50 columns a division, this scale and the view below come to points / 500 samples a
        // column: 10 for 5000 points, 0.5, that is two columns a sample, for 250.
        wfm.setImplicitDimensionScale(1e-6, 0, 0);
        // The whole record across the ten divisions.
        wfm.setImplicitDimensionUserViewScale(1e-6 * points / 10, 0, 0);
    }
    Strategy strategy() { return Strategy(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0)); }
    WfmFacade wfm;
    std::vector<T> samples;
};

// What the bodies hand the strategies: the target's header and its counts.
class Target : public GenericResourceAdaptor {
public:
    // A histogram of 200 or 500 bins.
    explicit Target(ExpStorageType storage, ExpFormatType format = EXPLICIT_UINT64)
        : wfm(WFMDATA_VECTOR, 1), memory(600 * sizeof(uint64_t))
    {
        // The memory holds 600 counts whatever the number of bins, so there are counts past the
        // last bin where an overrun can be seen.
        const uint32_t bins = storage == EXPLICIT_VERT_HIST ? 200 : 500;
        wfm.setWaveformSizeAndOffsets(format, 0, bins, 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionStorageType(storage, 0, 0);
        wfm.setBegOfCurveStorage(memory.data(), 0, 0);
    }
    // A pixmap with a guard of counts after its grid.
    Target(WfmDataType pixmap, ExpFormatType format) : wfm(pixmap, 1), memory((500 * 200 + 400) * 4)
    {
        // Counts are stored column by column: column c, display row r is at c * 200 + r. Four
        // bytes are reserved for each count, enough for both the 16-bit and the 32-bit formats,
        // and 400 more counts form the guard.
        wfm.setPixMapBufferSizeValues(format, 200, 500, 0);
        wfm.setBegOfCurveStorage(memory.data(), 0, 0);
    }
    WfmFacade* pwfWfmFacadeGet() override { return &wfm; }
    void* pvBaseAddressGet() override { return memory.data(); }
    // The vector starts zeroed, so a fresh target has empty counts. The same bytes are read as
    // 64-bit bins or 32-bit counts, and the format given to the facade must agree with the view
    // used.
    uint64_t* bins() { return reinterpret_cast<uint64_t*>(memory.data()); }
    uint32_t* counts32() { return reinterpret_cast<uint32_t*>(memory.data()); }
    // The uint64_t start value fixes the type of the sum; a plain 0 would add in int.
    uint64_t binSum(int n) { return std::accumulate(bins(), bins() + n, uint64_t{0}); }
    WfmFacade wfm;
    std::vector<char> memory;
};

// Limits are fractions of the screen measured from its top and left. Rows of the screen adaptor
// count from the bottom instead, so top 0.2 and bottom 0.6 become rows 159 and 79. The stamp is
// one the geometry test later looks for in the target.
void box(MathMeas_Environment& env, double top, double bottom, double left, double right, uint32_t status = 0)
{
    env.setBoxTop(top);
    env.setBoxBottom(bottom);
    env.setBoxLeft(left);
    env.setBoxRight(right);
    env.setStatusChangeInfo(status, ~0u);
    env.setTransactionStamp(0x1234);
}

TEST(HistogramPreparation, GeometryOfBoxesAndRecords)
{
    // Crossed boxes are expected to collapse to one line and not to be swapped: top 0.6 with
    // bottom 0.2 gives row 79 twice, and left 0.8 with right 0.2 gives column 100 twice with the
    // single sample 50.
    struct Case {
        const char* what;
        uint32_t points;
        bool minMax;
        uint32_t density;
        double top, bottom, left, right;
        WfmSlotIdType slot;
        double focus;
        // ppc is samples a column when positive and columns a sample when negative. Columns map to
        // indices through it: column 150 at -2 is index 75. 4000 points at 10 cover 400 columns
        // centred on the screen, from 50 on, so column 100 is index (100 - 50) * 10 = 500. At
        // focus 30 the start moves by 20 percent of 5000, so column 250 is index 1000 + 2500 =
        // 3500.
        int32_t ppc, first, last, leftColumn, rightColumn, topRow, bottomRow;
    } cases[] = {
        {"250 points", 250, false, 1, 0, 1, 0, 1, 0, 50, -2, 0, 250, 0, 499, 199, 0},
        {"250 points from column 150", 250, false, 1, 0, 1, 0.3, 1, 0, 50, -2, 75, 250, 150, 499, 199, 0},
        {"bottom above top", 250, false, 1, 0.6, 0.2, 0, 1, 0, 50, -2, 0, 250, 0, 499, 79, 79},
        {"left right of right", 250, false, 1, 0, 1, 0.8, 0.2, 0, 50, -2, 50, 51, 100, 100, 199, 0},
        {"5000 at density 10", 5000, false, 10, 0, 1, 0, 1, 0, 50, 10, 0, 5000, 0, 499, 199, 0},
        {"4000 over 400 columns", 4000, false, 10, 0, 1, 0, 1, 0, 50, 10, 0, 4000, 50, 450, 199, 0},
        {"4000 inside the 400", 4000, false, 10, 0, 1, 0.2, 0.6, 0, 50, 10, 500, 2500, 100, 300, 199, 0},
        {"reference at focus 30", 5000, false, 10, 0, 1, 0, 1, 9, 30, 10, 1000, 5000, 0, 499, 199, 0},
        {"reference box at focus 30", 5000, false, 10, 0, 1, 0.5, 0.7, 12, 30, 10, 3500, 4510, 250, 350, 199, 0},
        {"min/max 500", 500, true, 1, 0, 1, 0, 1, 0, 50, -1, 0, 500, 0, 499, 199, 0},
        {"min/max 500 from column 1", 500, true, 1, 0, 1, 0.003, 1, 0, 50, -1, 2, 500, 2, 499, 199, 0},
    };
    for (const Case& c : cases) {
        // Source, strategy, target and environment are made anew for each case, so no stamp,
        // status or count carries over to the next.
        Source<float> src(EXPLICIT_FP32, c.points);
        if (c.minMax)
            src.wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
        src.wfm.setImpDimUserViewPointDensity(c.density, 0, 0);
        src.wfm.setImplicitDimensionUserViewDsyFocusPoint(c.focus, 0, 0);
        src.wfm.setWfmSetSlotID(c.slot);
        Strategy s = src.strategy();
        Target target(EXPLICIT_HOR_HIST);
        MathMeas_Environment env;
        box(env, c.top, c.bottom, c.left, c.right);
        ScreenAdaptor sa;
        // The adaptor passed in is also the return value, which lets later tests nest the
        // preparation in the argument list of the call that uses it.
        EXPECT_EQ(s->prepForHistogram(&target, &env, &sa, 1), &sa);
        EXPECT_EQ(sa.pointsPerColumn, c.ppc) << c.what;
        EXPECT_EQ(sa.firstIndex, c.first) << c.what;
        EXPECT_EQ(sa.lastIndex, c.last) << c.what;
        EXPECT_EQ(sa.leftColumn, c.leftColumn) << c.what;
        EXPECT_EQ(sa.rightColumn, c.rightColumn) << c.what;
        EXPECT_EQ(sa.topRow, c.topRow) << c.what;
        EXPECT_EQ(sa.bottomRow, c.bottomRow) << c.what;
        // Preparation alone must not mark the acquisition as done, so the status stays 0; the
        // environment's stamp must have reached the target.
        EXPECT_EQ(env.getStatusChangeInfo(), 0u) << c.what;
        EXPECT_EQ(target.wfm.getTransactionStamp(), 0x1234u) << c.what;
    }
    // The box narrows the drawn codes: rows 79 to 159 of code c * 25 + 100.
    Source<float> src(EXPLICIT_FP32, 500);
    Strategy s = src.strategy();
    Target target(EXPLICIT_VERT_HIST);
    MathMeas_Environment env;
    box(env, 0.2, 0.6, 0, 1);
    ScreenAdaptor sa;
    s->prepForHistogram(&target, &env, &sa, 1);
    // The outer rows are widened by just under half a row and taken back through row = code * 25 +
    // 100: 159.499999 gives a top code of about 2.38, and 78.500001 a bottom code of about -0.86.
    EXPECT_DOUBLE_EQ(sa.topCode, (159 + 0.499999 - 100) / 25);
    EXPECT_DOUBLE_EQ(sa.bottomCode, (79 - 0.499999 - 100) / 25);
}

TEST(HistogramPreparation, RecordsWithoutSamplesOrDensityAreSkipped)
{
    // The density is 0 in both rounds: the first record has no samples either, the second has 5000
    // that cannot be placed on columns.
    for (uint32_t points : {0u, 5000u}) {
        Source<float> src(EXPLICIT_FP32, points);
        src.wfm.setImpDimUserViewPointDensity(0, 0, 0);
        Strategy s = src.strategy();
        Target target(EXPLICIT_HOR_HIST);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        s->prepForHistogram(&target, &env, &sa, 1);
        // 0x2000 is the bit that marks an acquisition as done. Preparation sets it here, so the
        // add that follows finds nothing to do and raises neither the bins nor the waveform count.
        EXPECT_EQ(env.getStatusChangeInfo(), 0x2000u) << points;
        s->addToHistogram(&target, &env, &sa);
        EXPECT_EQ(target.binSum(500), 0u);
        EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 0u);
    }
}

TEST(HistogramAccumulation, OncePerAcquisitionIntoTheRowsOfTheSamples)
{
    Source<float> src(EXPLICIT_FP32, 8);
    // Rows trunc(c * 25 + 100); -4.5 and 3.99 lie outside the screen, NaN is null.
    // 62 columns a sample leave room for a ninth sample on the screen: the
    // post-charge points after the eighth are not the record's.
    src.samples = {0.0f, 1.0f, 1.01f, -4.5f, 3.99f, kNaNf, -3.9f, 3.9f, 2.0f, 2.0f};
    Strategy s = src.strategy();
    Target target(EXPLICIT_VERT_HIST);
    MathMeas_Environment env;
    box(env, 0, 1, 0, 1);
    ScreenAdaptor sa;
    s->prepForHistogram(&target, &env, &sa, 1);
    // Kept to prove that the add draws a new sequence tag: the target's acquisition counter must
    // afterwards differ from this value and equal the latest tag.
    const uint64_t before = lastSequenceTag(2);
    s->addToHistogram(&target, &env, &sa);
    // Bin 0 is the top row, so row r counts in bin 199 - r. Row 125 is listed twice because 1.0
    // and 1.01 give 125 and 125.25, and bin 74 must hold 2.
    std::vector<uint64_t> want(200, 0);
    for (int row : {100, 125, 125, 2, 197})
        ++want[199 - row];
    for (int b = 0; b < 200; ++b)
        EXPECT_EQ(target.bins()[b], want[b]) << b;
    // Five of the eight samples are counted: two are off the screen and one is null.
    EXPECT_EQ(target.wfm.getGeneralPurposeCounter(0), 5u);
    EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 1u);
    EXPECT_NE(target.wfm.getAcquisitionCounter(), before);
    EXPECT_EQ(target.wfm.getAcquisitionCounter(), lastSequenceTag(2));
    EXPECT_EQ(env.getStatusChangeInfo(), 0x2000u);
    // Done for this acquisition.
    s->addToHistogram(&target, &env, &sa);
    // The status still has 0x2000 from the first add, so a repeated call must change nothing.
    EXPECT_EQ(target.binSum(200), 5u);
    EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 1u);

    // The next acquisition adds to the counts; a clear request starts again.
    env.setStatusChangeInfo(0, ~0u);
    // With the status back at 0 the same samples count once more: 5 + 5 = 10 in the bins and two
    // waveforms.
    s->prepForHistogram(&target, &env, &sa, 0);
    s->addToHistogram(&target, &env, &sa);
    EXPECT_EQ(target.binSum(200), 10u);
    EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 2u);
    env.setStatusChangeInfo(0x100, ~0u);
    s->prepForHistogram(&target, &env, &sa, 0);
    // Preparation consumes the clear request 0x100, so the bit is gone before the add. The add
    // then starts from empty bins and from a waveform count of 0.
    EXPECT_EQ(env.getStatusChangeInfo(), 0u);
    s->addToHistogram(&target, &env, &sa);
    EXPECT_EQ(target.binSum(200), 5u);
    EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 1u);
}

TEST(HistogramAccumulation, KeepingAnAccumulationClearsOneWaveformAndSkipsTwo)
{
    for (uint32_t held : {1u, 2u}) {
        Source<short> src(EXPLICIT_INT16, 4);
        src.samples = {0, 0, 0, 0, 0, 0};
        Strategy s = src.strategy();
        Target target(EXPLICIT_VERT_HIST);
        // A count planted in bin 7 shows whether the target was cleared. The four samples of code
        // 0 lie on row 100, which is bin 199 - 100 = 99.
        target.bins()[7] = 3;
        target.wfm.setAccumulatedWfmCnt(held, 0);
        MathMeas_Environment env;
        // 0x1000 asks for the accumulation to be kept. What happens then depends on the waveforms
        // already held, which is why the loop tries one and two.
        box(env, 0, 1, 0, 1, 0x1000);
        ScreenAdaptor sa;
        s->prepForHistogram(&target, &env, &sa, 1);
        s->addToHistogram(&target, &env, &sa);
        if (held == 1) {
            EXPECT_EQ(target.bins()[7], 0u);
            EXPECT_EQ(target.bins()[99], 4u);
            EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 1u);
        } else {
            EXPECT_EQ(target.bins()[7], 3u);
            EXPECT_EQ(target.binSum(200), 3u);
            EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 2u);
        }
        // 0x1000 stays set and 0x2000 joins it in both rounds, so a skipped add finishes the
        // acquisition just as a performed one does.
        EXPECT_EQ(env.getStatusChangeInfo(), 0x3000u) << held;
    }
}

TEST(HistogramAccumulation, ColumnsOfShortRecordsAndFilledEquivalentTimeBins)
{
    // 250 points: a sample every second column, from the box's left column.
    Source<float> src(EXPLICIT_FP32, 250);
    std::fill(src.samples.begin(), src.samples.end(), 0.5f);
    Strategy s = src.strategy();
    Target target(EXPLICIT_HOR_HIST);
    MathMeas_Environment env;
    box(env, 0, 1, 0.3, 0.5);
    ScreenAdaptor sa;
    // The preparation is an argument of makeHistogram and has therefore run before that call
    // begins.
    s->makeHistogram(&target, &env, s->prepForHistogram(&target, &env, &sa, 1));
    // Columns 150 to 250 come from the box's 0.3 and 0.5 of 500. Both ends are even and included,
    // so 51 columns hold one sample each.
    for (int c = 0; c < 500; ++c)
        EXPECT_EQ(target.bins()[c], (c >= 150 && c <= 250 && c % 2 == 0) ? 1u : 0u) << c;

    // Four bins of which two are filled, on a target that already holds a waveform.
    Source<float> et(EXPLICIT_FP32, 1000);
    std::fill(et.samples.begin(), et.samples.end(), 0.0f);
    // Samples belong to the four bins in turn. With bins 0 and 2 filled, the even indices carry
    // acquired data and the odd ones must be left out although their memory also holds 0.0.
    WfmETBins& bins = et.wfm.createETBinsArray(4, 0);
    bins.binsFilled[0] = 1;
    bins.binsFilled[2] = 1;
    et.wfm.setImpDimUserViewPointDensity(2, 0, 0);
    Strategy e = et.strategy();
    Target columns(EXPLICIT_HOR_HIST);
    // The target starts with one waveform and must end with three: an equivalent-time record adds
    // one for each filled bin, here two.
    columns.wfm.setAccumulatedWfmCnt(1, 0);
    MathMeas_Environment env2;
    box(env2, 0, 1, 0, 1);
    s.reset();
    // sa still holds the geometry of the first record and box, so it has to be prepared again for
    // this strategy before the add.
    e->prepForHistogram(&columns, &env2, &sa, 1);
    e->addToHistogram(&columns, &env2, &sa);
    // Two samples per column, of which the even index counts.
    for (int c = 0; c < 500; ++c)
        EXPECT_EQ(columns.bins()[c], 1u) << c;
    EXPECT_EQ(columns.wfm.getAccumulatedWfmCnt(0), 3u);
}

TEST(PixmapAccumulation, RowsOffTheGridCountOnlyInTheCounter)
{
    Source<float> src(EXPLICIT_FP32, 500);
    std::fill(src.samples.begin(), src.samples.end(), 0.0f);
    // Display rows count from the top: code 0 lies on row 99, code 1 on row 74. The two bad rows
    // sit just off the grid, where an unchecked index would land in a neighbouring column: 3 * 200
    // + 200 is row 0 of column 4, and 4 * 200 - 1 is row 199 of column 3.
    src.samples[3] = -4.06f;   // display row 200
    src.samples[4] = 4.02f;    // display row -1
    src.samples[5] = kNaNf;
    src.samples[6] = 1.0f;     // display row 74
    Strategy s = src.strategy();
    Target target(WFMDATA_PIXMAP, EXPLICIT_UINT32);
    // The maximum starts at 0 so that the values 1 and 2 checked later can come from the two adds
    // alone.
    target.wfm.setPixMapMaxValue(0, 0);
    MathMeas_Environment env;
    box(env, 0, 1, 0, 1);
    ScreenAdaptor sa;
    s->prepForPixmap(&target, &env, &sa, 1);
    EXPECT_EQ(sa.pointsPerColumn, 1);
    s->addToPixmap(&target, &env, &sa);
    uint32_t* counts = target.counts32();
    EXPECT_EQ(counts[0 * 200 + 99], 1u);
    EXPECT_EQ(counts[6 * 200 + 74], 1u);
    // 500 samples less one null and two off the grid leave 497 in the cells. The counter below
    // leaves out just the null and stands at 499.
    EXPECT_EQ(std::accumulate(counts, counts + 500 * 200, uint64_t{0}), 497u);
    EXPECT_EQ(target.wfm.getGeneralPurposeCounter(0), 499u);
    EXPECT_EQ(target.wfm.getAccumulatedWfmCnt(0), 1u);
    EXPECT_EQ(target.wfm.getPixMapMaxValue(0), 1u);
    EXPECT_EQ(target.wfm.getAcquisitionCounter(), lastSequenceTag(2));
    // A second add without a new acquisition must leave the counter at 499.
    s->addToPixmap(&target, &env, &sa);
    EXPECT_EQ(target.wfm.getGeneralPurposeCounter(0), 499u);
    // The next acquisition raises the maximum.
    env.setStatusChangeInfo(0, ~0u);
    s->prepForPixmap(&target, &env, &sa, 0);
    s->addToPixmap(&target, &env, &sa);
    EXPECT_EQ(target.wfm.getPixMapMaxValue(0), 2u);
    EXPECT_EQ(counts[6 * 200 + 74], 2u);
}

TEST(PixmapAccumulation, TheLastIndexNeverWritesPastTheGrid)
{
    // 250 points (two columns a sample) and 1000 (two samples a column): the
    // inclusive range ends on the record's last sample, in column 499.
    for (uint32_t points : {250u, 1000u}) {
        Source<short> src(EXPLICIT_INT16, points);
        std::fill(src.samples.begin(), src.samples.end(), short{0});
        Strategy s = src.strategy();
        Target target(WFMDATA_PIXMAP, EXPLICIT_INT16);
        // This target has 16-bit counts, so the grid takes up the first half of the memory set
        // aside for it and the guard checked below follows directly after those 100000 counts.
        auto* counts = reinterpret_cast<uint16_t*>(target.memory.data());
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        s->prepForPixmap(&target, &env, &sa, 1);
        // For a pixmap the last index is the last sample itself, 249 for 250 points. The histogram
        // preparation above gives 250 for the same record, one past it.
        EXPECT_EQ(sa.lastIndex, static_cast<int32_t>(points) - 1);
        s->addToPixmap(&target, &env, &sa);
        // A sample counts once even where it spans two columns, so the sum for 250 points is 250
        // and not 500.
        EXPECT_EQ(std::accumulate(counts, counts + 500 * 200, uint64_t{0}), points) << points;
        // A write to column 500 would fall into these 400 counts: with code 0 on row 99 it would
        // hit guard count 99.
        EXPECT_EQ(std::accumulate(counts + 500 * 200, counts + 500 * 200 + 400, uint64_t{0}), 0u) << points;
        EXPECT_EQ(target.wfm.getGeneralPurposeCounter(0), points);
    }
}

TEST(Accumulation, BrokenTargetsAndOrdersStop)
{
    Source<float> src(EXPLICIT_FP32, 500);
    Strategy s = src.strategy();
    // Appended to the short assertion texts so that the same wording from another source file is
    // not counted.
    const char* file = ", file mathmeas/mathmeas_conversions";
    {
        Target target(EXPLICIT_VERT_HIST);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        // The temporary string lives until the whole expression ends, so its c_str() stays valid
        // while the body runs and the log is searched.
        EXPECT_EQ(assertionsOf((std::string("Assertion failed: psaAdaptor != (ScreenAdaptor *)NULL") + file).c_str(),
                               [&] { s->prepForHistogram(&target, &env, nullptr, 1); }),
                  1);
    }
    {
        // Histogram bins are 64 bits wide here. A target with 32-bit counts has to stop in the
        // preparation, before any count is written.
        Target target(EXPLICIT_VERT_HIST, EXPLICIT_UINT32);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        EXPECT_EQ(assertionsOf("Assertion failed: pwfTarget->getExplicitDimensionFormat() == (sizeof(Binaccum) == 4 ? "
                               "EXPLICIT_UINT32 : EXPLICIT_UINT64)",
                               [&] { s->prepForHistogram(&target, &env, &sa, 1); }),
                  1);
    }
    {
        Target target(EXPLICIT_SAMPLE);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        // This storage type is neither a row nor a column histogram, yet the preparation is
        // expected to pass: it runs outside the captured body, and the add is what stops.
        s->prepForHistogram(&target, &env, &sa, 1);
        EXPECT_EQ(assertionsOf((std::string("Assertion failed: 0") + file).c_str(),
                               [&] { s->addToHistogram(&target, &env, &sa); }),
                  1);
    }
    {
        // 64-bit counts suit a histogram but not a pixmap, where the tests use 16 and 32 bits.
        // Again the preparation passes and the add stops.
        Target target(WFMDATA_PIXMAP, EXPLICIT_UINT64);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        s->prepForPixmap(&target, &env, &sa, 1);
        EXPECT_EQ(assertionsOf("Assertion failed: pwfTarget->getExplicitDimensionFormat() == EXPLICIT_INT16",
                               [&] { s->addToPixmap(&target, &env, &sa); }),
                  1);
    }
    {
        // A null code inside the range of the codes.
        Source<int32_t> ints(EXPLICIT_INT32, 4);
        // The assertion demands a null code outside the range from undersample to oversample. This
        // strategy is built by hand with codes that break the rule. The adaptor needs no
        // preparation because the add is expected to stop.
        IntConversions_WithFancyPoints<int32_t> odd(&ints.wfm, 0, 0, static_cast<int32_t>(0x80000000u), 1000);
        Target target(EXPLICIT_VERT_HIST);
        MathMeas_Environment env;
        box(env, 0, 1, 0, 1);
        ScreenAdaptor sa;
        EXPECT_EQ(assertionsOf("Assertion failed: !((oversample() >= nullsample()) && (nullsample() >= "
                               "undersample()))",
                               [&] { odd.addToHistogram(&target, &env, &sa); }),
                  1);
    }
}

// A target already stamped with its source's transaction is current; one
// without a stamp always takes the source's screen.
TEST(ScreenGeometry, ATargetStampedLikeItsSourceIsLeftAsItIs)
{
    Source<short> src(EXPLICIT_INT16, 1000);
    src.wfm.setExplicitDimensionUserViewScale(2.0, 0, 0);
    Target pixmap(WFMDATA_PIXMAP, EXPLICIT_UINT32);
    const double before = pixmap.wfm.getImplicitDimensionScale(1, 0);
    // Makes the test meaningful: if the scale already were the one an update sets, an untouched
    // target could not be told from an updated one.
    ASSERT_NE(before, -2.0 / 25);
    src.wfm.setTransactionStamp(41);
    pixmap.wfm.setTransactionStamp(41);
    // Equal stamps other than 0 mean that the target is current. The result 0 reports that nothing
    // was set, and the old scale must still be there.
    EXPECT_EQ(ScreenProxy::updateTargetDimensionInfo(&pixmap.wfm, &src.wfm), 0);
    EXPECT_EQ(pixmap.wfm.getImplicitDimensionScale(1, 0), before);
    pixmap.wfm.setTransactionStamp(0);
    EXPECT_EQ(ScreenProxy::updateTargetDimensionInfo(&pixmap.wfm, &src.wfm), 1);
    // One division of 2 units covers 25 rows, 0.08 units a row, negative because the pixmap's rows
    // run downwards.
    EXPECT_DOUBLE_EQ(pixmap.wfm.getImplicitDimensionScale(1, 0), -2.0 / 25);
    // Unstamped, every request sets the geometry again.
    src.wfm.setTransactionStamp(0);
    // Both stamps are now 0 and therefore equal, but 0 counts as no stamp, so the result is 1
    // again.
    EXPECT_EQ(ScreenProxy::updateTargetDimensionInfo(&pixmap.wfm, &src.wfm), 1);
}

// 0.5 units a code at 1 unit; 2 units a division, the view one division up
// (offset -1): the screen shows 10 units at its top, -6 at its bottom, 2 at
// its centre, that is codes 18, -14 and 2.
void viewedSource(WfmFacade& w)
{
    // Units are code * 0.5 + 1, which gives the codes named above: (10 - 1) / 0.5 = 18, (-6 - 1) /
    // 0.5 = -14 and (2 - 1) / 0.5 = 2. The screen spans four divisions of 2 units on either side
    // of its centre.
    w.setExplicitDimensionScale(0.5, 0, 0);
    w.setExplicitDimensionOffset(1.0, 0, 0);
    w.setExplicitDimensionUserViewScale(2.0, 0, 0);
    w.setExplicitDimensionUserViewOffset(-1.0, 0, 0);
    w.setImplicitDimensionUserViewScale(1.25e-4, 0, 0);
    w.setImplicitDimensionUserViewOffset(3e-6, 0, 0);
    w.setImplicitDimensionOffset(-5e-4, 0, 0);
}

TEST(ScreenGeometry, RowsOfCodesOnTheMeasurementScreenAndTheDisplay)
{
    Source<short> src(EXPLICIT_INT16, 1000);
    viewedSource(src.wfm);
    Strategy s = src.strategy();
    double top = 0, bottom = 0, rowsPerCode = 0, rowOffset = 0;
    ScreenProxy::columnAdaptor(s.get(), top, bottom, rowsPerCode, rowOffset);
    // A division of 2 units is 4 codes and 25 rows, so a code is 6.25 rows high. Code 2 sits on
    // the centre row 100, which puts code 0 at 100 - 12.5 = 87.5.
    EXPECT_DOUBLE_EQ(rowsPerCode, 0.5 / (2.0 / 25));
    EXPECT_DOUBLE_EQ(rowOffset, 87.5);
    EXPECT_DOUBLE_EQ(rowOffset + 2 * rowsPerCode, 100.0);
    // Both limits move down by 0.4999 of a row, which is about 0.08 of a code at 6.25 rows a code,
    // so the top limit is about 17.92 and the bottom one about -14.08.
    EXPECT_NEAR(top, 18 - 0.4999 / 6.25, 1e-12);
    EXPECT_NEAR(bottom, -14 - 0.4999 / 6.25, 1e-12);

    // 400 rows of 50: twice the rows a code, its centre at row 200, half a
    // row lower.
    int32_t perDivision = 50, rows = 400;
    ScreenProxy::columnAdaptor(s.get(), perDivision, rows, top, bottom, rowsPerCode, rowOffset);
    // 50 rows for 4 codes make 12.5 rows a code. With code 2 at row 200, code 0 lies at 200 - 25 =
    // 175, less the 0.4999 of a row that this overload takes off the offset.
    EXPECT_DOUBLE_EQ(rowsPerCode, 12.5);
    EXPECT_NEAR(rowOffset, 175 - 0.4999, 1e-12);
    EXPECT_NEAR(top, 18 - 0.4999 / 12.5, 1e-12);
    // No rows a division given: eight divisions of the display.
    perDivision = 0;
    ScreenProxy::columnAdaptor(s.get(), perDivision, rows, top, bottom, rowsPerCode, rowOffset);
    // perDivision is read and written back: the 0 passed in is replaced by 400 / 8 = 50, so the
    // caller's variable has changed after the call.
    EXPECT_EQ(perDivision, 50);
    // No vertical view: one unit a division.
    src.wfm.setExplicitDimensionUserViewScale(0.0, 0, 0);
    ScreenProxy::columnAdaptor(s.get(), top, bottom, rowsPerCode, rowOffset);
    // A view scale of 0 cannot be divided by, so 1 unit a division takes its place: 25 rows a unit
    // times 0.5 units a code.
    EXPECT_DOUBLE_EQ(rowsPerCode, 0.5 * 25);
}

TEST(ScreenGeometry, SamplesOfTheColumnsFollowTheHorizontalView)
{
    struct Case {
        const char* what;
        double samplesPerColumn;
        bool minMax;
        // The step is positive for samples a column, negative for columns a sample, and cut to a
        // whole number: 2.5 gives 2, and 0.4 gives -2 from 1 / 0.4 = 2.5. It is 0 where no step
        // fits, as without a view or for min/max pairs that would straddle columns.
        int32_t step;
    } cases[] = {
        {"2.5 samples a column", 2.5, false, 2},
        {"0.5: two columns a sample", 0.5, false, -2},
        {"one sample a column", 1.0, false, 1},
        {"0.4: 2.5 columns a sample", 0.4, false, -2},
        {"min/max pairs at 2", 2.0, true, 2},
        {"min/max at 1.5 shares no column", 1.5, true, 0},
        {"1.5 samples", 1.5, false, 1},
        {"no horizontal view", 0.0, false, 0},
    };
    for (const Case& c : cases) {
        Source<short> src(EXPLICIT_INT16, 1000);
        // Runs the calculation under test backwards: 2.5 samples a column times 50 columns a
        // division times 1e-6 a sample is a view of 1.25e-4 a division.
        src.wfm.setImplicitDimensionUserViewScale(c.samplesPerColumn * 50 * 1e-6, 0, 0);
        if (c.minMax)
            src.wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
        Strategy s = src.strategy();
        // first, last and columnOffset start with values other than those expected, so an output
        // that rowAdaptor leaves unwritten is noticed.
        int32_t first = -1, last = -1;
        double perColumn = 0, columnOffset = 1;
        EXPECT_EQ(ScreenProxy::rowAdaptor(s.get(), first, last, perColumn, columnOffset), c.step) << c.what;
        // perColumn keeps the exact ratio even where the step was cut: 2.5 is returned beside a
        // step of 2.
        EXPECT_NEAR(perColumn, c.samplesPerColumn, 1e-12) << c.what;
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 999);
        EXPECT_EQ(columnOffset, 0.0);
    }
}

TEST(ScreenGeometry, TargetsTakeTheSourcesScreen)
{
    Source<short> src(EXPLICIT_INT16, 1000);
    viewedSource(src.wfm);
    // Set to something specific so that the check below can tell a copied base type from a default
    // one.
    src.wfm.setBaseType(BASE_SPECTRAL_MAG, 0, 0);
    Target rows(EXPLICIT_VERT_HIST), columns(EXPLICIT_HOR_HIST), pixmap(WFMDATA_PIXMAP, EXPLICIT_UINT32);
    // None of the targets or the source has a stamp yet, so each update must do its work and
    // return 1.
    for (Target* t : {&rows, &columns, &pixmap})
        EXPECT_EQ(ScreenProxy::updateTargetDimensionInfo(&t->wfm, &src.wfm), 1);
    struct View {
        double viewScale, viewOffset, scale, offset;
    };
    // Rows from the top (10 units) down, 2/25 units a row; columns of 1/50
    // of a division from the record's start.
    const View vertical{2.0, -1.0, -0.08, 10.0}, horizontal{1.25e-4, 3e-6, 2.5e-6, -5e-4};
    auto check = [](WfmFacade& w, unsigned short d, const View& v, const char* what) {
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionUserViewScale(d, 0), v.viewScale) << what;
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionUserViewOffset(d, 0), v.viewOffset) << what;
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionScale(d, 0), v.scale) << what;
        EXPECT_DOUBLE_EQ(w.getImplicitDimensionOffset(d, 0), v.offset) << what;
        // The dimension is the second argument here, whereas the accessors above take it first.
        EXPECT_EQ(w.getBaseType(0, d), BASE_SPECTRAL_MAG) << what;
    };
    check(rows.wfm, 0, vertical, "row histogram");
    check(columns.wfm, 0, horizontal, "column histogram");
    // A pixmap has its columns in dimension 0 and its rows in dimension 1; either histogram has a
    // single dimension, 0, with the view of its own direction.
    check(pixmap.wfm, 0, horizontal, "pixmap columns");
    check(pixmap.wfm, 1, vertical, "pixmap rows");

    // A histogram of another storage type has no screen.
    Target other(EXPLICIT_MIN_MAX);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_screenproxy",
                           [&] { ScreenProxy::updateTargetDimensionInfo(&other.wfm, &src.wfm); }),
              1);
}

TEST(ScreenGeometry, ClearingEmptiesTheCountsOnceAndRestartsTheAccumulation)
{
    Target pixmap(WFMDATA_PIXMAP, EXPLICIT_UINT32), rows(EXPLICIT_VERT_HIST);
    // All bits are set in the guard as well, so the checks can show both that the grid was emptied
    // and that clearing stopped at its end.
    std::memset(pixmap.memory.data(), 0xFF, pixmap.memory.size());
    pixmap.wfm.setAccumulatedWfmCnt(3, 0);
    pixmap.wfm.setGeneralPurposeCounter(7, 0);
    pixmap.wfm.setPixMapMaxValue(9, 0);
    // A stamp other than 0 matters for the second clear below: together with a waveform count of 0
    // it makes that clear do nothing.
    pixmap.wfm.setTransactionStamp(5);
    ScreenProxy::clearPixmap(&pixmap.wfm);
    EXPECT_EQ(std::accumulate(pixmap.counts32(), pixmap.counts32() + 500 * 200, uint64_t{0}), 0u);
    EXPECT_EQ(pixmap.counts32()[500 * 200], 0xFFFFFFFFu);
    EXPECT_EQ(pixmap.wfm.getAccumulatedWfmCnt(0), 0u);
    EXPECT_EQ(pixmap.wfm.getGeneralPurposeCounter(0), 0u);
    EXPECT_EQ(pixmap.wfm.getPixMapMaxValue(0), 0u);
    // Clearing also marks the curve buffer as null and gives the target a new sequence tag,
    // besides putting the three counters back to 0.
    EXPECT_TRUE(pixmap.wfm.isCurveBufferNull(0));
    EXPECT_EQ(pixmap.wfm.getAcquisitionCounter(), lastSequenceTag(2));
    // Nothing accumulated since: a second clear leaves the memory alone.
    pixmap.counts32()[7] = 1;
    ScreenProxy::clearPixmap(&pixmap.wfm);
    EXPECT_EQ(pixmap.counts32()[7], 1u);
    // Never stamped, it is cleared again.
    pixmap.wfm.setTransactionStamp(0);
    ScreenProxy::clearPixmap(&pixmap.wfm);
    EXPECT_EQ(pixmap.counts32()[7], 0u);

    std::memset(rows.memory.data(), 0xFF, rows.memory.size());
    rows.wfm.setGeneralPurposeCounter(5, 0);
    // rows was never stamped, so it is cleared although its waveform count is already 0. Bin 200,
    // the first one past the end, must keep its set bits.
    ScreenProxy::clearHistogram(&rows.wfm);
    EXPECT_EQ(rows.binSum(200), 0u);
    EXPECT_EQ(rows.bins()[200], ~uint64_t{0});
    EXPECT_EQ(rows.wfm.getGeneralPurposeCounter(0), 0u);

    // A column histogram needs its 500 bins; unknown count widths stop.
    const char* file = ", file mathmeas/mathmeas_screenproxy";
    // Built as a row histogram of 200 bins and then relabelled as a column histogram, so its size
    // no longer reaches the 500 that type needs. The memory would hold 600, so the stop has to
    // come from the facade's size.
    Target short200(EXPLICIT_VERT_HIST);
    short200.wfm.setExplicitDimensionStorageType(EXPLICIT_HOR_HIST, 0, 0);
    EXPECT_EQ(assertionsOf((std::string("Assertion failed: (Long)(pwfTarget->getImplicitDimensionSize()) >= count") +
                            file).c_str(),
                           [&] { ScreenProxy::clearHistogram(&short200.wfm); }),
              1);
    Target floats(EXPLICIT_VERT_HIST, EXPLICIT_FP32), floatMap(WFMDATA_PIXMAP, EXPLICIT_FP32);
    EXPECT_EQ(assertionsOf((std::string("Assertion failed: 0") + file).c_str(),
                           [&] { ScreenProxy::clearHistogram(&floats.wfm); }),
              1);
    EXPECT_EQ(assertionsOf((std::string("Assertion failed: 0") + file).c_str(),
                           [&] { ScreenProxy::clearPixmap(&floatMap.wfm); }),
              1);
}

// The run's own adaptors of the targets, from its pool.
TEST(Accumulation, TheRunsAdaptorsReachHistogramAndPixmapTargets)
{
    std::vector<char> pool(16384);
    SnipletContext context(nullptr, nullptr, nullptr);
    // The partition is laid out inside the local vector, so pool has to outlive whatever is
    // allocated from it; the adaptors are deleted at the end, before the vector goes.
    context.pmpEnvironmentPool = memPartCreate(pool.data(), static_cast<unsigned>(pool.size()));
    Source<float> src(EXPLICIT_FP32, 500);
    std::fill(src.samples.begin(), src.samples.end(), 1.0f);
    Strategy s = src.strategy();

    Target histogram(EXPLICIT_VERT_HIST);
    GenericResourceAdaptor* h = Mathmeas_Create_Adaptor(context, &histogram.wfm, 0);
    // The cast gives null unless the factory made this class or one derived from it. ASSERT ends
    // the test there, so h is not used after a failure.
    ASSERT_NE(dynamic_cast<VectorSourceAdaptor*>(h), nullptr);
    EXPECT_EQ(h->pvBaseAddressGet(), histogram.memory.data());
    MathMeas_Environment env;
    box(env, 0, 1, 0, 1);
    ScreenAdaptor sa;
    s->addToHistogram(h, &env, s->prepForHistogram(h, &env, &sa, 1));
    // Code 1.0 lies on row 125, so all 500 samples meet in bin 74.
    EXPECT_EQ(histogram.bins()[199 - 125], 500u);

    Target pixmap(WFMDATA_ZIZIR, EXPLICIT_INT16);
    GenericResourceAdaptor* p = Mathmeas_Create_Adaptor(context, &pixmap.wfm, 0);
    ASSERT_NE(dynamic_cast<Pixmap_Conversions_Strategy*>(p->pconvConversionGet()), nullptr);
    EXPECT_EQ(p->pvBaseAddressGet(), pixmap.memory.data());
    // The histogram's add left the done bit in this shared environment; unless it is cleared, the
    // pixmap's add would be skipped.
    env.setStatusChangeInfo(0, ~0u);
    // No preparation precedes this call and no screen adaptor is passed, yet the add must fill the
    // grid from column 0 to column 499.
    s->addToPixmap(p, &env, nullptr);
    auto* counts = reinterpret_cast<uint16_t*>(pixmap.memory.data());
    EXPECT_EQ(counts[0 * 200 + 74], 1u);
    EXPECT_EQ(counts[499 * 200 + 74], 1u);
    delete h;
    delete p;
}

// ---- Measurement histograms ----

// A fill adds to the counts it is given: they start cleared, as the
// histogram's own fill leaves them.
std::unique_ptr<Mathmeas_Histogram> clearedHistogram(Conversions_Strategy* s)
{
    auto h = std::make_unique<Mathmeas_Histogram>(s);
    std::fill(std::begin(h->counts), std::end(h->counts), uint64_t{0});
    h->sampleTotal = 0;
    return h;
}

TEST(MeasurementHistogram, FlatNullAndClippedRecords)
{
    // A flat integer record: k = 2, bins of 8 codes, all in one bin.
    Source<short> flat(EXPLICIT_INT16, 200);
    std::fill(flat.samples.begin(), flat.samples.end(), short{100});
    flat.wfm.setExplicitDimensionScale(0.5, 0, 0);
    Strategy s = flat.strategy();
    double min = 0, max = 0;
    int32_t minIndex = 0, maxIndex = 0;
    // dominmax has to come first: its flags and limits are inputs of makeHistogram. Both take an
    // inclusive range, so 199 is the last of 200 samples.
    int32_t flags = s->dominmax(0, 199, min, minIndex, max, maxIndex);
    auto h = clearedHistogram(&*s);
    s->makeHistogram(*h, flags, 0, 199, min, max);
    EXPECT_DOUBLE_EQ(h->binScale, 1.0 / 8);
    EXPECT_DOUBLE_EQ(h->unitsPerBin, 8 * 0.5);
    EXPECT_EQ(h->sampleTotal, 200u);
    const int32_t bin = h->samplesToBins(100);
    EXPECT_EQ(h->counts[bin], 200u);
    EXPECT_EQ(h->firstBin, bin);
    EXPECT_EQ(h->lastBin, bin);
    // Eight codes a bin centred on the limits' middle: round(513 - 200 / 8) / 2
    // = 244, the bin of 100 being codes 96 to 103.
    EXPECT_EQ(h->binOffset, 244.0);
    // floor keeps the bins even on both sides of 96: code 95 gives -1 and code 104 gives 1, where
    // truncation would put 95 into the bin of 96 to 103.
    for (int code = 84; code < 124; ++code)
        EXPECT_EQ(h->samplesToBins(code), bin + static_cast<int>(std::floor((code - 96) / 8.0))) << code;

    // A float record of nulls only.
    Source<float> nulls(EXPLICIT_FP32, 50);
    std::fill(nulls.samples.begin(), nulls.samples.end(), kNaNf);
    Strategy n = nulls.strategy();
    flags = n->dominmax(0, 49, min, minIndex, max, maxIndex);
    EXPECT_EQ(flags, SC_NULL);
    auto hn = clearedHistogram(&*n);
    n->makeHistogram(*hn, flags, 0, 49, min, max);
    EXPECT_EQ(hn->counts[hn->nullBin], 50u);
    // The null bin is among the MATHMEAS_HISTO_SIZE bins summed here, so an equal total proves
    // that no other bin received anything.
    EXPECT_EQ(std::accumulate(hn->counts, hn->counts + MATHMEAS_HISTO_SIZE, uint64_t{0}), 50u);

    // A short record with under- and over-range samples fills the two end bins.
    Source<short> clipped(EXPLICIT_INT16, 6);
    // The values at either end of the short range, -32767 and 32767, are the under-range and
    // over-range codes. The last two zeros are post-charge points outside the range 0 to 5.
    clipped.samples = {-32767, 5, 10, 32767, 32767, 7, 0, 0};
    Strategy c = clipped.strategy();
    flags = c->dominmax(0, 5, min, minIndex, max, maxIndex);
    auto hc = clearedHistogram(&*c);
    c->makeHistogram(*hc, flags, 0, 5, min, max);
    EXPECT_EQ(hc->counts[hc->underRangeBin], 1u);
    EXPECT_EQ(hc->counts[hc->overRangeBin], 2u);
    // One sample under, two over and the three in range, 5, 10 and 7, make up all six; a counted
    // post-charge point would raise the sum.
    EXPECT_EQ(std::accumulate(hc->counts, hc->counts + MATHMEAS_HISTO_SIZE, uint64_t{0}), 6u);

    // A float ramp spreads over the in-range bins it is given.
    Source<float> ramp(EXPLICIT_FP32, 200);
    for (int i = 0; i < 200; ++i)
        ramp.samples[i] = static_cast<float>(i);
    Strategy r = ramp.strategy();
    flags = r->dominmax(0, 199, min, minIndex, max, maxIndex);
    auto hr = clearedHistogram(&*r);
    r->makeHistogram(*hr, flags, 0, 199, min, max);
    EXPECT_EQ(hr->firstBin, 1);
    EXPECT_EQ(hr->lastBin, 100);
    // Sample i goes to bin trunc(i * 99 / 199 + 1.499): samples 0 and 1 give 1.499 and 1.996 and
    // share bin 1, while sample 2 gives 2.494.
    EXPECT_EQ(hr->counts[1], 2u);
    EXPECT_EQ(hr->counts[100], 2u);   // 198 * 99 / 199 + 1.499 is just over 100
    // The sum over bins 1 to 100 reaches all 200 samples, so none fell into bin 0 or beyond bin
    // 100.
    EXPECT_EQ(std::accumulate(hr->counts + 1, hr->counts + 101, uint64_t{0}), 200u);
}

}  // namespace accumtest
