// The 500-point surrogate of pixmaps, plain and eye signals, the levels it
// publishes, the return-to-zero levels and the filling of nulls, against means
// and windows computed cell by cell.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_vector_surrogate.h"
#include "measurements/meas_library.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

// These tests read the calls the measurement library was asked for.
[[maybe_unused]] static const bool measurementCallsLogged = (Measurements::logCalls(true), true);

namespace pixeyetest {

constexpr uint32_t kGatingOn = 0x268004;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

// Rows of 0.5 units, row 0 at -50.
class Pixmap {
public:
    // The buffer is sized for the widest count, 8 bytes for each of 100000 cells, and starts out
    // zeroed, so every cell is empty. Narrower formats use its front part. The top row is 49.5,
    // which puts row 0 at 49.5 - 0.5 * 199 = -50.
    explicit Pixmap(ExpFormatType format) : wfm(WFMDATA_PIXMAP, 1), format(format), bytes(500 * 200 * 8)
    {
        wfm.setPixMapBufferSizeValues(format, 200, 500, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        wfm.setImplicitDimensionScale(-0.5, 1, 0);
        wfm.setImplicitDimensionOffset(49.5, 1, 0);
    }
    // The row is a double because expected levels are often means that fall between two rows: row
    // 20.2 gives -39.9.
    static double units(double row) { return -50.0 + 0.5 * row; }
    void set(int column, int row, uint64_t count)
    {
        // Cells run down each column from its top row, and the index counts cells, so it is
        // applied after the cast to the count type. Applied to the bytes it would hit the wrong
        // cell for every width.
        const size_t at = static_cast<size_t>(column) * 200 + (199 - row);
        switch (format) {
        case EXPLICIT_INT16: reinterpret_cast<uint16_t*>(bytes.data())[at] = static_cast<uint16_t>(count); break;
        case EXPLICIT_UINT32: reinterpret_cast<uint32_t*>(bytes.data())[at] = static_cast<uint32_t>(count); break;
        default: reinterpret_cast<uint64_t*>(bytes.data())[at] = count; break;
        }
    }
    Pixmap_Conversions_Strategy* strategy()
    {
        // The strategy is made on first use and then kept, so the pointers handed to the
        // measurements and to the surrogate update in one test name the same object. The pixmap
        // keeps ownership.
        if (!s)
            s.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
        return static_cast<Pixmap_Conversions_Strategy*>(s.get());
    }
    WfmFacade wfm;
    ExpFormatType format;
    std::vector<char> bytes;
    // Declared last and so destroyed first, while the waveform and the buffer it was made for
    // still exist.
    Strategy s;
};

constexpr ExpFormatType kWidths[] = {EXPLICIT_INT16, EXPLICIT_UINT32, EXPLICIT_UINT64};

// Rows 40 and 160 in every column, once each.
void twoLevels(Pixmap& p)
{
    // The rows stand for -30 and 30 units. The plain mean of a column would be row 100, or 0
    // units, so a result of 30 shows that the upper level was taken and not the mean.
    for (int c = 0; c < 500; ++c) {
        p.set(c, 40, 1);
        p.set(c, 160, 1);
    }
}

// One clean trace climbing over the screen; column 250 stays empty.
int traceRow(int c) { return 20 + (c * 3) / 10; }
void trace(Pixmap& p)
{
    // The integer division gives steps of at most one row: column 0 is at row 20, column 249 at
    // 94, column 251 at 95 and column 499 at 169. Every drawn column holds one row, so its mean is
    // exact.
    for (int c = 0; c < 500; ++c)
        if (c != 250)
            p.set(c, traceRow(c), 2);
}

struct Published {
    int32_t name;
    double value;
    Qual qual;
};
std::vector<Published> published()
{
    // Just the stored results are kept, in the order of the calls. The log is shared by all tests,
    // so each test clears it right before the call it looks at.
    std::vector<Published> out;
    for (const MeasurementsCall& call : Measurements::calls())
        if (call.kind == MeasurementsCall::SET)
            out.push_back({call.name, call.value, call.qual});
    return out;
}

TEST(PixmapSurrogate, PlainAndEyeSignals)
{
    struct Case {
        const char* what;
        std::function<void(Pixmap&)> draw;
        uint32_t signalType;
        bool gateOutside;
        // The plain path adds to the incoming codes, so a SC_VALID passed in survives even for an
        // empty grid. The eye path replaces them: SC_VALID | SC_OVER goes in and SC_NULL alone
        // comes out. Callers that collect codes over several calls must allow for this.
        int32_t codesBefore, codesAfter;
        std::function<float(int)> value;   // expected per column
        // An empty list means that nothing may be published. Otherwise name 102 comes first with
        // the upper level, then 103 with the lower one. An empty eye still publishes both, as NaN
        // with the qualifier 39.
        std::vector<Published> levels;
    } cases[] = {
        {"plain: the mean of column 7's hits",
         [](Pixmap& p) {
             // Rows 10 and 12 with one hit each have the mean row 11, which is -50 + 5.5 = -44.5.
             // The other columns stay null, as a plain pixmap is not interpolated.
             p.set(7, 10, 1);
             p.set(7, 12, 1);
         },
         0, false, 0, SC_VALID | SC_NULL, [](int c) { return c == 7 ? -44.5f : kNaN; }, {}},
        {"plain, empty", [](Pixmap&) {}, 0, false, SC_VALID, SC_VALID | SC_NULL, [](int) { return kNaN; }, {}},
        {"eye, empty", [](Pixmap&) {}, 1, false, SC_VALID | SC_OVER, SC_NULL, [](int) { return kNaN; },
         {{102, std::nan(""), 39}, {103, std::nan(""), 39}}},
        {"eye of two levels", twoLevels, 1, false, 0, SC_VALID,
         [](int) { return static_cast<float>(Pixmap::units(160)); },
         {{102, Pixmap::units(160), 1}, {103, Pixmap::units(40), 1}}},
        {"eye of two levels, crossing outside the gate", twoLevels, 1, true, 0, SC_VALID,
         [](int) { return static_cast<float>(Pixmap::units(160)); }, {}},
    };
    for (ExpFormatType width : kWidths)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", format " << width);
            Pixmap p(width);
            c.draw(p);
            MathMeas_Environment env;
            env.setSignalType(c.signalType);
            env.setGating(kGatingOn);
            // Columns 0..250 (the crossing is the first window) or 251..451.
            env.setStartGate(c.gateOutside ? 0.5 : 0.0);
            env.setEndGate(c.gateOutside ? 0.9 : 0.5);
            Measurements meas(p.strategy(), &env, nullptr);
            VectorSurrogate<500> surrogate(&p.wfm, 0);
            surrogate.refresh(nullptr);
            // No case expects 123, so a column the update leaves unwritten fails the comparison,
            // also where NaN is expected.
            std::fill(std::begin(surrogate.values), std::end(surrogate.values), 123.0f);
            Measurements::calls().clear();
            int32_t codes = c.codesBefore;
            p.strategy()->updateVectorSurrogate(&surrogate, &meas, codes);
            EXPECT_EQ(codes, c.codesAfter);
            for (int col = 0; col < 500; ++col) {
                const float want = c.value(col);
                // NaN needs its own check because it equals nothing. The fatal form stops at the
                // first wrong column instead of reporting up to 500 of them.
                if (std::isnan(want))
                    ASSERT_TRUE(std::isnan(surrogate.values[col])) << col;
                else
                    ASSERT_FLOAT_EQ(surrogate.values[col], want) << col;
            }
            const std::vector<Published> got = published();
            // The sizes must agree before the loop, which uses one index for both lists.
            ASSERT_EQ(got.size(), c.levels.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].name, c.levels[i].name);
                EXPECT_EQ(got[i].qual, c.levels[i].qual);
                if (std::isnan(c.levels[i].value))
                    EXPECT_TRUE(std::isnan(got[i].value));
                else
                    EXPECT_DOUBLE_EQ(got[i].value, c.levels[i].value);
            }
        }
}

// The window means of a climbing trace, cell by cell.
void traceWindowMeans(double& largest, double& smallest)
{
    largest = -1e9;
    smallest = 1e9;
    // Each window has five columns and ends at column 4 up to 499. The empty column is skipped, so
    // at least four columns remain and n is never zero. The first window holds rows 20, 20, 20, 20
    // and 21 with the mean 20.2; the last one gives 168.6.
    for (int end = 4; end < 500; ++end) {
        double n = 0, s = 0;
        for (int c = end - 4; c <= end; ++c)
            if (c != 250) {
                n += 2;
                s += 2.0 * traceRow(c);
            }
        largest = std::max(largest, s / n);
        smallest = std::min(smallest, s / n);
    }
}

TEST(PixmapSurrogate, ClimbingTraceHasNoCrossing)
{
    double largest, smallest;
    traceWindowMeans(largest, smallest);
    for (ExpFormatType width : kWidths) {
        SCOPED_TRACE(testing::Message() << "format " << width);
        Pixmap p(width);
        trace(p);
        MathMeas_Environment env;
        env.setSignalType(1);
        Measurements meas(p.strategy(), &env, nullptr);
        VectorSurrogate<500> surrogate(&p.wfm, 0);
        surrogate.refresh(nullptr);
        Measurements::calls().clear();
        int32_t codes = 0;
        p.strategy()->updateVectorSurrogate(&surrogate, &meas, codes);
        EXPECT_EQ(codes, SC_VALID);
        for (int col = 0; col < 500; ++col) {
            // With no crossing each column keeps its own mean. The empty column 250 is filled on a
            // line between its neighbours: rows 94 and 95 give 94.5, or -2.75 units.
            const double want = col == 250 ? (Pixmap::units(traceRow(249)) + Pixmap::units(traceRow(251))) / 2
                                           : Pixmap::units(traceRow(col));
            ASSERT_FLOAT_EQ(surrogate.values[col], static_cast<float>(want)) << col;
        }
        const std::vector<Published> got = published();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].name, 102);
        // The levels are published even though no crossing was found, with the qualifier 14
        // instead of 1. They are the extreme window means, about 34.3 and -39.9 units.
        EXPECT_EQ(got[0].qual, 14);
        EXPECT_NEAR(got[0].value, Pixmap::units(largest), 1e-9);
        EXPECT_EQ(got[1].name, 103);
        EXPECT_EQ(got[1].qual, 14);
        EXPECT_NEAR(got[1].value, Pixmap::units(smallest), 1e-9);
    }
}

// A surrogate of fewer points than the screen has columns.
class ShortSurrogate : public VectorSurrogate<500> {
public:
    using VectorSurrogate<500>::VectorSurrogate;
    // Just the reported size shrinks; the array behind it still has 500 values. The update must
    // therefore rely on this virtual call and stop before it fills anything.
    int32_t getHorzSize() override { return 499; }
};

TEST(PixmapSurrogate, ShortSurrogateStops)
{
    Pixmap p(EXPLICIT_UINT32);
    twoLevels(p);
    MathMeas_Environment env;
    Measurements meas(p.strategy(), &env, nullptr);
    ShortSurrogate surrogate(&p.wfm, 0);
    surrogate.refresh(nullptr);
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState([&] {
                  int32_t codes = 0;
                  p.strategy()->updateVectorSurrogate(&surrogate, &meas, codes);
              }));
    EXPECT_EQ(log.count("Assertion failed: (surrogate->getHorzSize() >= COLUMNS_IN_PIXMAP_GRID)"), 1);
}

TEST(PixmapRZLevels, WindowsInsideTheRange)
{
    // The limits are in units and span the whole grid, 49.5 down to -50, so they exclude no row
    // and the column range alone decides which hits count.
    const double top = Pixmap::units(199), bottom = Pixmap::units(0);
    double largest, smallest;
    traceWindowMeans(largest, smallest);
    struct Case {
        const char* what;
        std::function<void(Pixmap&)> draw;
        // Both ends are inclusive. A range of -20 to 700 is cut to the 500 columns, while a
        // reversed range and one without hits both end in NaN levels and the qualifier 39.
        int32_t first, last;
        Qual qual;
        double high, low, ratio;   // NaN: not written
    } cases[] = {
        // A five-column window would take in the hits of columns 13 and 14.
        {"three columns, three-column window",
         [](Pixmap& p) {
             // Over columns 10 to 12, row 160 collects 2 + 1 + 1 = 4 hits and row 40 collects 1 +
             // 1 + 3 = 5, so the ratio is 4 / 5. Columns 13 and 14 would raise the upper sum to
             // 14.
             p.set(10, 160, 2);
             p.set(10, 40, 1);
             p.set(11, 160, 1);
             p.set(11, 40, 1);
             p.set(12, 160, 1);
             p.set(12, 40, 3);
             p.set(13, 160, 5);
             p.set(14, 160, 5);
         },
         10, 12, 1, Pixmap::units(160), Pixmap::units(40), 4.0 / 5.0},
        {"eye over the grid; the range is clamped", twoLevels, -20, 700, 1, Pixmap::units(160), Pixmap::units(40),
         1.0},
        {"reversed range", twoLevels, 30, 20, 39, std::nan(""), std::nan(""), std::nan("")},
        {"empty columns", [](Pixmap& p) { p.set(100, 50, 3); }, 0, 90, 39, std::nan(""), std::nan(""),
         std::nan("")},
        {"climbing trace: levels in units", trace, 0, 499, 14, Pixmap::units(largest), Pixmap::units(smallest),
         std::nan("")},
    };
    for (ExpFormatType width : kWidths)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", format " << width);
            Pixmap p(width);
            c.draw(p);
            // The levels start at 0 so that an expected NaN must really have been written. The
            // ratio starts at -7.5, which no case expects, and has to keep this value when no
            // ratio is formed, including the climbing trace that does get levels.
            double high = 0, low = 0, ratio = -7.5;
            EXPECT_EQ(p.strategy()->findRZRefLevels(c.first, c.last, top, bottom, high, low, ratio), c.qual);
            if (std::isnan(c.high)) {
                EXPECT_TRUE(std::isnan(high));
                EXPECT_TRUE(std::isnan(low));
            } else {
                EXPECT_NEAR(high, c.high, 1e-9);
                EXPECT_NEAR(low, c.low, 1e-9);
            }
            if (std::isnan(c.ratio))
                EXPECT_EQ(ratio, -7.5);
            else
                EXPECT_DOUBLE_EQ(ratio, c.ratio);
        }
}

TEST(WfmInterpNulls, EndsTakeTheNearestValueRunsALine)
{
    struct Case {
        const char* what;
        // An inner run is filled in equal steps between the values on either side: from 1 to 4
        // over three steps gives 2 and 3, and from 10 to 2 over four steps gives 8, 6 and 4. Runs
        // at the ends have one neighbour and repeat it. Without a single value there is nothing to
        // spread, and the array stays null.
        std::vector<float> in, out;
    } cases[] = {
        {"both ends and an inner run", {kNaN, 1, kNaN, kNaN, 4, kNaN}, {1, 1, 2, 3, 4, 4}},
        {"no nulls", {3, -1, 2}, {3, -1, 2}},
        {"one value", {kNaN, kNaN, 5, kNaN}, {5, 5, 5, 5}},
        {"a falling run", {10, kNaN, kNaN, kNaN, 2}, {10, 8, 6, 4, 2}},
        {"all null", {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The nulls are filled in place, so the call works on a copy and the table entry stays as
        // written.
        std::vector<float> v = c.in;
        wfmInterpNulls(v.data(), static_cast<int32_t>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) {
            if (std::isnan(c.out[i]))
                EXPECT_TRUE(std::isnan(v[i])) << i;
            else
                EXPECT_FLOAT_EQ(v[i], c.out[i]) << i;
        }
    }
}

}  // namespace pixeyetest
