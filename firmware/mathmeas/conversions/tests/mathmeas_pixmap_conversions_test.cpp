// Pixmap strategies: selection by count width, the row and unit mapping (also
// after a refresh), rows and bins, grid reads and slice sums, the search for the
// lowest and highest occupied rows against a full scan; the 500-point surrogate
// of a pixmap and the ordering of float min/max pairs.
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "mathmeas/conversions/mathmeas_vector_surrogate.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace pixmaptest {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const float kNaNf = std::numeric_limits<float>::quiet_NaN();

// The capture is opened before the task starts, so whatever the body logs until it stops is
// counted. An end state other than 1 fails the expectation without leaving the function, so the
// caller still gets its count. Matching is by the given text, which lets callers pass just the
// stable front part of an assertion message.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// Deletes through the base pointer. The same deleter serves strategies made without a partition
// and those placed in one, as the selection test does with both.
struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

// A pixmap of 500 columns by 200 rows over its own counts; the vertical
// dimension describes the rows from the top.
template <typename T>
class Pixmap {
public:
    // The dimension with index 1 is the vertical one. Its offset is the value of the top row and
    // its scale the step from one row down to the next, hence negative: with the defaults the top
    // row is 1.0 and the bottom row 1.0 - 199 * 0.01 = -0.99.
    explicit Pixmap(ExpFormatType format, double scale = -0.01, double offset = 1.0,
                    WfmDataType type = WFMDATA_PIXMAP)
        : wfm(type, 1), counts(500 * 200)
    {
        wfm.setPixMapBufferSizeValues(format, 200, 500, 0);
        // The waveform keeps this raw pointer, so the vector must not be resized or reallocated
        // afterwards. Tests may change elements in place at any moment and the strategy sees the
        // new counts.
        wfm.setBegOfCurveStorage(counts.data(), 0, 0);
        wfm.setImplicitDimensionScale(scale, 1, 0);
        wfm.setImplicitDimensionOffset(offset, 1, 0);
    }
    // The count of (column, row), row 0 at the bottom.
    T& at(int column, int row) { return counts[column * 200 + (199 - row)]; }
    // Storage runs column by column, 200 counts each, from the top row down. Column 3 therefore
    // covers elements 600 to 799: (3, 199) is element 600 and (3, 0) is element 799.
    WfmFacade wfm;
    std::vector<T> counts;
};

Strategy select(WfmFacade* w) { return Strategy(MathMeas_Select_Conversion_Strategy(w, 0, 0)); }

TEST(PixmapSelection, CountWidthsGiveTheirInstances)
{
    Pixmap<unsigned short> p16(EXPLICIT_INT16);
    Pixmap<uint32_t> p32(EXPLICIT_UINT32), pi32(EXPLICIT_INT32);
    Pixmap<unsigned long long> p64(EXPLICIT_UINT64);
    // A second waveform type with 16-bit counts. It must end in the same class as the plain
    // pixmap, which shows that the count format decides the instance for both types.
    Pixmap<unsigned short> db(EXPLICIT_INT16, -0.01, 1.0, WFMDATA_ZIZIR);
    Strategy s16 = select(&p16.wfm), s32 = select(&p32.wfm), si32 = select(&pi32.wfm), s64 = select(&p64.wfm),
             sdb = select(&db.wfm);
    EXPECT_NE(dynamic_cast<Pixmap16_Strategy*>(s16.get()), nullptr);
    EXPECT_NE(dynamic_cast<Pixmap32_Strategy*>(s32.get()), nullptr);
    // Signed and unsigned 32-bit formats share one class, so the signedness of the format makes no
    // difference to the selection.
    EXPECT_NE(dynamic_cast<Pixmap32_Strategy*>(si32.get()), nullptr);
    EXPECT_NE(dynamic_cast<Pixmap64_Strategy*>(s64.get()), nullptr);
    EXPECT_NE(dynamic_cast<Pixmap16_Strategy*>(sdb.get()), nullptr);
    for (Conversions_Strategy* s : {s16.get(), s32.get(), s64.get(), sdb.get()}) {
        EXPECT_EQ(s->possibleFancyPoints(), SC_UNDER | SC_OVER);
        EXPECT_EQ(s->getHorzSize(), 500);
        EXPECT_EQ(static_cast<Pixmap_Conversions_Strategy*>(s)->getVertSize(), 200);
    }
    // The strategy works on the waveform's own storage and holds no copy. That is why the count
    // written next, after the strategy was made, has to show up in binaccumGet.
    EXPECT_EQ(s16->getBaseAdrs(), p16.counts.data());
    p64.at(499, 0) = 7;
    EXPECT_EQ(static_cast<Pixmap_Conversions_Strategy*>(s64.get())->binaccumGet(499, 0), 7u);

    // From a partition of its own: the block holds the whole object and the
    // partition word ahead of it (on this host more than the board's 48 bytes).
    std::vector<char> pool(4096);
    PART_ID part = memPartCreate(pool.data(), static_cast<unsigned>(pool.size()));
    EXPECT_GT(sizeof(Pixmap16_Strategy), 48u);
    for (WfmFacade* w : {&p16.wfm, &p32.wfm, &p64.wfm}) {
        Conversions_Strategy* inPart = MathMeas_Select_Conversion_Strategy(w, part, 0, 0);
        ASSERT_NE(inPart, nullptr);
        unsigned long size = 0;
        BOOL isFree = TRUE;
        // The partition knows the block by its start, which lies one PART_ID ahead of the object.
        // Passing the object's own address to memPartBlockInfoGet would not name a block.
        char* block = reinterpret_cast<char*>(inPart) - sizeof(PART_ID);
        ASSERT_EQ(memPartBlockInfoGet(part, block, &size, &isFree), OK);
        EXPECT_FALSE(isFree);
        // The bound uses the 64-bit class for all three widths, so a block must be large enough
        // for it even when a 16-bit or 32-bit strategy is placed there.
        EXPECT_GE(size, sizeof(Pixmap64_Strategy) + sizeof(PART_ID));
        delete inPart;
    }
    p32.at(3, 199) = 9;
    Strategy again(MathMeas_Select_Conversion_Strategy(&p32.wfm, part, 0, 0));
    EXPECT_EQ(static_cast<Pixmap_Conversions_Strategy*>(again.get())->binaccumGet(3, 199), 9u);
    // The strategy lives inside the partition's pool, so it has to go before the partition is
    // deleted. Left to the end of the scope, its deleter would run on memory of a partition that
    // no longer exists.
    again.reset();
    memPartDelete(part);

    // Floating-point counts have no pixmap strategy. Selection stops the task with an assertion
    // instead of returning null, so a caller gets no chance to handle this format itself.
    Pixmap<float> fp(EXPLICIT_FP32);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_pixmap_conversions",
                           [&] { MathMeas_Select_Conversion_Strategy(&fp.wfm, 0, 0); }),
              1);
}

TEST(PixmapMapping, RowsAreCountedFromTheBottomAlsoAfterARefresh)
{
    Pixmap<uint32_t> p(EXPLICIT_UINT32, -0.01, 1.0);
    Strategy s = select(&p.wfm);
    // Row r maps to offset + (199 - r) * scale, because the dimension counts from the top and the
    // strategy's rows from the bottom. getYScale still returns the dimension's negative step
    // although units rise with the row index, so it can't be multiplied by a row directly.
    // getY_UnitsPerDL gives the magnitude of that step.
    auto check = [&](Conversions_Strategy* c, double scale, double offset) {
        EXPECT_DOUBLE_EQ(c->samplesToUnits(199), offset);
        EXPECT_DOUBLE_EQ(c->samplesToUnits(0), offset + 199 * scale);
        EXPECT_DOUBLE_EQ(c->unitsToSamples(offset), 199);
        EXPECT_DOUBLE_EQ(c->getYScale(), scale);
        EXPECT_DOUBLE_EQ(c->getYOffset(), offset);
        EXPECT_DOUBLE_EQ(c->getY_UnitsPerDL(), std::fabs(scale));
    };
    check(s.get(), -0.01, 1.0);
    EXPECT_DOUBLE_EQ(s->samplesToUnits(0), -0.99);
    // A null argument keeps the current waveform. The mapping must come out unchanged, which would
    // fail if the reversal of the rows were applied a second time on top of the first.
    s->refresh(nullptr);
    check(s.get(), -0.01, 1.0);

    // Another waveform: its mapping and its counts.
    Pixmap<uint32_t> q(EXPLICIT_UINT32, -0.5, 40.0);
    q.at(2, 2) = 5;
    // The same strategy object moves to another waveform, and scale, offset and count storage must
    // all follow. A mapping kept from the first pixmap would still give 1.0 for row 199 where 40.0
    // is expected.
    s->refresh(&q.wfm);
    check(s.get(), -0.5, 40.0);
    EXPECT_EQ(static_cast<Pixmap_Conversions_Strategy*>(s.get())->binaccumGet(2, 2), 5u);
    auto* pm = static_cast<Pixmap_Conversions_Strategy*>(s.get());
    EXPECT_EQ(pm->unitsToBins(40.0), 199);
    // Bins and rows coincide, so bin 0 is the bottom row: 40.0 - 0.5 * 199 = -59.5.
    EXPECT_DOUBLE_EQ(pm->binsToUnits(0), 40.0 - 0.5 * 199);
}

TEST(PixmapRows, BinsBoundsAndTheRowOfAnElement)
{
    Pixmap<unsigned short> p(EXPLICIT_INT16);
    Strategy s = select(&p.wfm);
    auto* pm = static_cast<Pixmap_Conversions_Strategy*>(s.get());
    // samplesToBins drops the fraction and clamps to 0..199, while boundedVert clamps but keeps
    // the fraction: 17.9 gives bin 17 and stays 17.9. NaN goes to row 0 in both, a case that needs
    // care because ordinary comparisons with NaN are false and a plain clamp could let it through.
    const struct {
        double row;
        int32_t bin;
        double bounded;
    } cases[] = {{-3.5, 0, 0.0}, {kNaN, 0, 0.0}, {0.7, 0, 0.0},   {1.0, 1, 1.0},
                 {17.9, 17, 17.9}, {198.9, 198, 198.9}, {199.0, 199, 199.0}, {250, 199, 199.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(pm->samplesToBins(c.row), c.bin) << c.row;
        EXPECT_EQ(pm->boundedVert(c.row), c.bounded) << c.row;
    }
    EXPECT_EQ(pm->binsToSamples(-4), 0.0);
    EXPECT_EQ(pm->binsToSamples(250), 199.0);
    EXPECT_EQ(pm->binsToSamples(42), 42.0);
    EXPECT_EQ(pm->boundedHorz(-1), 0);
    EXPECT_EQ(pm->boundedHorz(500), 499);
    EXPECT_EQ(pm->boundedHorz(321), 321);
    // The start value -1 is outside the valid range, so a limit that is not written shows up in
    // the checks. Both limits are inclusive: 0 and 499 for columns, 0 and 199 for rows.
    int32_t first = -1, last = -1;
    pm->horzLimits(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 499);
    pm->vertLimits(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 199);
    // No row is set aside for nulls or for out-of-range samples. Rows 0 and 199 hold ordinary
    // counts, unlike a scheme where the outermost codes carry a special meaning.
    EXPECT_FALSE(pm->is_NullBin(0) || pm->is_OverBin(199) || pm->is_UnderBin(0));
    // Elements run down each column from its top row.
    EXPECT_EQ(pm->getBinAt(0), 199);
    EXPECT_EQ(pm->getBinAt(199), 0);
    // Element 205 is the sixth of column 1, five rows below the top, so its row is 199 - 205 % 200
    // = 194.
    EXPECT_EQ(pm->getBinAt(205), 194);
}

template <typename T>
void gridReads(ExpFormatType format)
{
    // The fill gives values from 1 to 97, which fit every width and are never zero. Since 200 % 97
    // is 6, the pattern shifts from column to column, so reading a neighbouring column or a row
    // counted from the wrong end gives a different number.
    Pixmap<T> p(format);
    for (size_t k = 0; k < p.counts.size(); ++k)
        p.counts[k] = static_cast<T>(k % 97 + 1);
    Strategy s = select(&p.wfm);
    auto* pm = static_cast<Pixmap_Conversions_Strategy*>(s.get());
    EXPECT_EQ(pm->binaccumGet(3, 199), p.counts[600]);
    EXPECT_EQ(pm->binaccumGet(3, 0), p.counts[799]);
    for (int h : {0, 3, 499}) {
        uint64_t total = 0;
        for (int v = 0; v < 200; ++v)
            total += p.at(h, v);
        // The last argument is a number of cells and not an end index: 200 from row 0 covers the
        // whole column, and 1 from row 10 is the single cell checked next.
        EXPECT_EQ(pm->sumVertSlice(h, 0, 200), total) << h;
        EXPECT_EQ(pm->sumVertSlice(h, 10, 1), p.at(h, 10));
    }
    for (int v : {0, 77, 199}) {
        uint64_t total = 0;
        for (int h = 0; h < 500; ++h)
            total += p.at(h, v);
        EXPECT_EQ(pm->sumHorzSlice(0, v, 500), total) << v;
    }
    // A count of zero or less is an empty slice with the sum 0. It must not wrap round to a huge
    // unsigned length.
    EXPECT_EQ(pm->sumHorzSlice(5, 5, 0), 0u);
    EXPECT_EQ(pm->sumVertSlice(5, 5, -3), 0u);
}

TEST(PixmapGrid, ReadsAndSliceSumsOfEveryWidth)
{
    gridReads<unsigned short>(EXPLICIT_INT16);
    gridReads<uint32_t>(EXPLICIT_UINT32);
    gridReads<unsigned long long>(EXPLICIT_UINT64);
    // Counts are zero-extended and summed in 64 bits.
    Pixmap<unsigned short> p(EXPLICIT_INT16);
    // The expected sum is 500 * 65535 = 32767500. Sign extension would turn each count into -1,
    // and a 16-bit total would overflow at the second column.
    for (int h = 0; h < 500; ++h)
        p.at(h, 1) = 0xFFFF;
    Strategy s = select(&p.wfm);
    EXPECT_EQ(static_cast<Pixmap_Conversions_Strategy*>(s.get())->sumHorzSlice(0, 1, 500), 500ull * 0xFFFF);
}

// The lowest and highest occupied rows of columns first..last by a full scan,
// with the leftmost column holding a count in each.
struct Extremes {
    // A value of -1 means that nothing was found. One occupied cell sets both ends, so low and
    // high are either both found or both -1, and the caller needs to test just one of them.
    int low = -1, lowColumn = -1, high = -1, highColumn = -1;
};
template <typename T>
Extremes scan(Pixmap<T>& p, int first, int last)
{
    // Rows are the outer loop and columns run from left to right, so the first hit is the leftmost
    // one of the extreme row. The break leaves just the column loop; the row loop ends through its
    // own condition once the result is no longer negative.
    Extremes e;
    for (int v = 0; v < 200 && e.low < 0; ++v)
        for (int h = first; h <= last; ++h)
            if (p.at(h, v) != 0) {
                e.low = v;
                e.lowColumn = h;
                break;
            }
    for (int v = 199; v >= 0 && e.high < 0; --v)
        for (int h = first; h <= last; ++h)
            if (p.at(h, v) != 0) {
                e.high = v;
                e.highColumn = h;
                break;
            }
    return e;
}

TEST(PixmapMinMax, OccupiedRowsMatchAFullScan)
{
    Pixmap<uint32_t> p(EXPLICIT_UINT32);
    Strategy s = select(&p.wfm);
    double minRow = 0, maxRow = 0;
    // The value -7 can't be a column. On an empty grid dominmax writes NaN to both rows but leaves
    // both column arguments as they were, so callers must look at the returned code before they
    // use the columns.
    int32_t minColumn = -7, maxColumn = -7;
    EXPECT_EQ(s->dominmax(0, 499, minRow, minColumn, maxRow, maxColumn), SC_NULL);
    EXPECT_TRUE(std::isnan(minRow) && std::isnan(maxRow));
    EXPECT_EQ(minColumn, -7);
    EXPECT_EQ(maxColumn, -7);

    // With a single occupied row, lowest and highest are the same. Column 10 wins over column 20
    // although its count is smaller: ties go to the leftmost column, and the size of a count plays
    // no part.
    p.at(10, 50) = 1;
    p.at(20, 50) = 3;
    EXPECT_EQ(s->dominmax(0, 499, minRow, minColumn, maxRow, maxColumn), SC_VALID);
    EXPECT_EQ(minRow, 50);
    EXPECT_EQ(maxRow, 50);
    EXPECT_EQ(minColumn, 10);
    EXPECT_EQ(maxColumn, 10);

    // Sparse pictures, the grid's edges and sub-ranges against the scan.
    std::mt19937 rng(174);
    for (int round = 0; round < 60; ++round) {
        std::fill(p.counts.begin(), p.counts.end(), 0u);
        const int hits = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < hits; ++k)
            p.at(static_cast<int>(rng() % 500), static_cast<int>(rng() % 200)) = 1 + rng() % 5;
        // Random hits seldom fall on the outer rows, so some rounds force a hit into the top row
        // and others into the bottom row. Round 0 does both.
        if (round % 7 == 0)
            p.at(static_cast<int>(rng() % 500), 199) = 1;
        if (round % 5 == 0)
            p.at(static_cast<int>(rng() % 500), 0) = 1;
        const int first = round % 3 == 0 ? 0 : static_cast<int>(rng() % 250);
        // Both ends are inclusive and last is never below first: with first = 249 the added part
        // is at most 250, which ends at column 499.
        const int last = round % 4 == 0 ? 499 : first + static_cast<int>(rng() % (500 - first));
        const Extremes e = scan(p, first, last);
        const int32_t code = s->dominmax(first, last, minRow, minColumn, maxRow, maxColumn);
        // The hits may all lie outside the chosen columns. Then the code alone is compared, as the
        // scan has no row or column to offer.
        if (e.high < 0) {
            EXPECT_EQ(code, SC_NULL);
            continue;
        }
        EXPECT_EQ(code, SC_VALID) << round;
        EXPECT_EQ(minRow, e.low) << round;
        EXPECT_EQ(maxRow, e.high) << round;
        EXPECT_EQ(minColumn, e.lowColumn) << round;
        EXPECT_EQ(maxColumn, e.highColumn) << round;
    }
}

TEST(PixmapStubs, IntegrationStops)
{
    Pixmap<uint32_t> p(EXPLICIT_UINT32);
    Strategy s = select(&p.wfm);
    auto* pm = static_cast<Pixmap_Conversions_Strategy*>(s.get());
    const char* text = "Assertion failed: 0, file mathmeas/mathmeas_pixmap_conversions";
    double a = 0;
    int32_t n = 0;
    // The arguments a and n are there just to bind the output references. The call is expected to
    // stop in the assertion, so their values are not looked at.
    EXPECT_EQ(assertionsOf(text, [&] { pm->integrateX(0, 1, 1, a, n); }), 1);
}

// ---- The surrogate ----

TEST(VectorSurrogate, APixmapGetsFiveHundredValuesOfItsOwn)
{
    Pixmap<uint32_t> p(EXPLICIT_UINT32);
    // Until its first refresh the surrogate points at the pixmap's counts and reads them as
    // floats. This bit pattern makes the first sample 1.0, which proves where the value came from.
    p.counts[0] = 0x3F800000u;   // 1.0f
    p.wfm.setImplicitDimensionScale(1e-3, 0, 0);
    p.wfm.setImplicitDimensionOffset(-0.25, 0, 0);
    p.wfm.setAcquisitionCounter(11);
    Strategy s(Conversions_Strategy::Select_Conversion_Strategy(&p.wfm, nullptr, 0, 0));
    auto* v = dynamic_cast<VectorSurrogate<500>*>(s.get());
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->isPersistent());
    EXPECT_EQ(v->getBaseAdrs(), p.counts.data());
    EXPECT_EQ(v->getSampleAt(0u), 1.0);

    // The refresh switches the base address to the surrogate's own array. Values must be written
    // after it: a write through getBaseAdrs before it would land in the pixmap's counts.
    v->refresh(nullptr);
    EXPECT_EQ(v->getBaseAdrs(), v->values);
    auto* values = static_cast<float*>(v->getBaseAdrs());
    for (int i = 0; i < 500; ++i)
        values[i] = 0.5f * i - 3.0f;
    EXPECT_EQ(v->getUnitsAt(0u), -3.0);
    EXPECT_EQ(v->getUnitsAt(499u), 246.5);
    EXPECT_EQ(v->getRecordLength(), 500);
    EXPECT_EQ(v->getHorzSize(), 500);
    // The values are already in units, so scale 1 and offset 0 apply and not the pixmap's vertical
    // -0.01 and 1.0. For point 499 the value 0.5 * 499 - 3 = 246.5 comes back unchanged.
    EXPECT_EQ(v->getYScale(), 1.0);
    EXPECT_EQ(v->getYOffset(), 0.0);
    // The surrogate carries an acquisition counter of its own. Setting it to 4 leaves the 11 of
    // the waveform alone.
    v->setAcquisitionCounter(4);
    EXPECT_EQ(v->getAcquisitionCounter(), 4u);
    EXPECT_EQ(p.wfm.getAcquisitionCounter(), 11u);

    // The horizontal conversions with and without a point density.
    p.wfm.setImpDimUserViewPointDensity(1, 0, 0);
    // Time 0 lies (0 + 0.25) / 1e-3 = 250 columns from the start.
    EXPECT_DOUBLE_EQ(v->getXIndexAtTime(0.0), 250.0);
    EXPECT_NEAR(v->getTimeAtXIndex(250.0), 0.0, 1e-12);
    // With 400 points, time -0.25 moves to column 50 and time 0 to column 300. The step stays 1e-3
    // and everything shifts by 50, half of 500 - 400. The change is made on the waveform after the
    // refresh, so the surrogate has to look the density up at the time of the call.
    p.wfm.setImpDimUserViewPointDensity(400, 0, 0);
    EXPECT_DOUBLE_EQ(v->getXIndexAtTime(0.0), 300.0);
    EXPECT_NEAR(v->getTimeAtXIndex(300.0), 0.0, 1e-12);
    EXPECT_NEAR(v->getTimeAtXIndex(50.0), -0.25, 1e-12);

    Pixmap<unsigned short> db(EXPLICIT_INT16, -0.01, 1.0, WFMDATA_ZIZIR);
    Strategy persistent(Conversions_Strategy::Select_Conversion_Strategy(&db.wfm, conversionsSystemAllocator(), 3, 9));
    ASSERT_NE(dynamic_cast<VectorSurrogate<500>*>(persistent.get()), nullptr);
    EXPECT_TRUE(persistent->isPersistent());

    WfmFacade narrow(WFMDATA_PIXMAP, 1);
    // The surrogate has a fixed 500 points, so a pixmap of 400 columns is refused by an assertion
    // during selection.
    narrow.setPixMapBufferSizeValues(EXPLICIT_UINT32, 200, 400, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: pwWfm->getImplicitDimensionSize(X_OF_XY_SELECTOR) == "
                           "COLUMNS_IN_PIXMAP, file mathmeas/mathmeas_conversions",
                           [&] { Conversions_Strategy::Select_Conversion_Strategy(&narrow, 0, 0); }),
              1);
}

// ---- Min/max pairs ----

class MinMaxSet {
public:
    // Each frame gets two floats more than its record length, 12 against 10 for five pairs, so a
    // write past the end stays inside the allocation and can be checked. The waveform holds raw
    // pointers into the vectors, which therefore must keep their size.
    explicit MinMaxSet(uint32_t frames, uint32_t pairs = 5) : wfm(frames), storage(frames, std::vector<float>(2 + 2 * pairs))
    {
        for (uint32_t f = 0; f < frames; ++f) {
            // A sentinel after the pairs.
            wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, 2 * pairs, 0, 0, 0, f, 0);
            wfm.setBegOfCurveStorage(storage[f].data(), f, 0);
        }
        wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
    }
    WfmFacade wfm;
    std::vector<std::vector<float>> storage;
};

// NaN compares unequal to itself, so expected nulls need a test of their own.
bool same(float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b; }

TEST(MinMaxReorder, PairsBecomeLargerThenSmallerAndNullsSpread)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The larger value goes first, and a pair already in that order stays. A NaN on either side
    // makes both NaN, so no half-valid pair is left. Infinity is an ordinary value here: (-inf, 5)
    // becomes (5, -inf).
    const struct {
        float a, b, wantA, wantB;
    } pairs[] = {{1, 3, 3, 1}, {3, 1, 3, 1}, {kNaNf, 2, kNaNf, kNaNf}, {2, kNaNf, kNaNf, kNaNf}, {-inf, 5, 5, -inf}};
    MinMaxSet set(2);
    for (uint32_t f = 0; f < 2; ++f) {
        // Five pairs end at index 9. The extra values 1 and 42 are in ascending order on purpose:
        // a loop running one pair too far would swap them.
        set.storage[f][10] = 1;
        set.storage[f][11] = 42;   // beyond the record: stays
        for (size_t k = 0; k < 5; ++k) {
            set.storage[f][2 * k] = pairs[k].a;
            set.storage[f][1 + 2 * k] = pairs[k].b;
        }
    }
    mathEnvReorder(&set.wfm, 2);
    for (uint32_t f = 0; f < 2; ++f) {
        EXPECT_EQ(set.storage[f][10], 1);
        EXPECT_EQ(set.storage[f][11], 42);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_TRUE(same(set.storage[f][2 * k], pairs[k].wantA)) << f << " " << k;
            EXPECT_TRUE(same(set.storage[f][1 + 2 * k], pairs[k].wantB)) << f << " " << k;
        }
    }
}

TEST(MinMaxReorder, OtherRecordsAreLeftAloneOrStop)
{
    WfmFacade scalar(WFMDATA_SCALAR_CONST, 0);
    Pixmap<uint32_t> p(EXPLICIT_UINT32);
    // The counts 1 and 3 would come out as 3 and 1 if they were taken for a pair. The end state 0
    // shows that both calls return normally.
    p.counts[0] = 1;
    p.counts[1] = 3;
    EXPECT_EQ(fwtest::runInTaskState([&] {
                  mathEnvReorder(&scalar, 1);
                  mathEnvReorder(&p.wfm, 1);
              }),
              0);
    EXPECT_EQ(p.counts[0], 1u);
    EXPECT_EQ(p.counts[1], 3u);

    MinMaxSet doubles(1);
    doubles.wfm.setWaveformSizeAndOffsets(EXPLICIT_FP64, 0, 4, 0, 0, 0, 0, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: pwWfm->getExplicitDimensionFormat() == EXPLICIT_FP32",
                           [&] { mathEnvReorder(&doubles.wfm, 1); }),
              1);
    MinMaxSet plain(1);
    plain.wfm.setExplicitDimensionStorageType(EXPLICIT_SAMPLE, 0, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: pwWfm->getExplicitDimensionStorageType() == EXPLICIT_MIN_MAX",
                           [&] { mathEnvReorder(&plain.wfm, 1); }),
              1);
    MinMaxSet unequal(2);
    // Frame 1 now has 4 points against 10 in frame 0. All frames handed over in one call must be
    // equally long.
    unequal.wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, 4, 0, 0, 0, 1, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: frameBytes == bytes", [&] { mathEnvReorder(&unequal.wfm, 2); }), 1);
}

}  // namespace pixmaptest
