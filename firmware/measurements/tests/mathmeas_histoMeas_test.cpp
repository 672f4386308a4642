// The histogram record's measurements: against numpy on random vertical and
// horizontal histograms, the edge cases of one hit, tied peaks, a top-row-only
// histogram, an empty one and the whole-bin sigma shares, and the source's
// display trace the bins are converted through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/traces/dsy_tx.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "measurements/mathmeas_histoMeas.h"
#include "measurements/meas_library.h"
#include "platform/tasks/tests/run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// The transform of trace 0: rows per volt (rows count from the top) and the row of 0 V, seconds per
// column and the column of time 0.
constexpr double kRowsPerVolt = -80.0, kZeroRow = 190.0, kSecPerColumn = 2e-9, kZeroColumn = 37.5;

// A histogram record of channel 1 (or another source slot) with its counts.
class Histo {
public:
    explicit Histo(bool vertical, WfmSlotIdType source = 1) : counts(vertical ? 200 : 500, 0)
    {
        wfm.setExplicitDimensionStorageType(vertical ? EXPLICIT_VERT_HIST : EXPLICIT_HOR_HIST, 0, 0);
        wfm.setBegOfCurveStorage(counts.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(17, 0);
        wfm.setWaveformSourceSlot(source);
    }
    WfmFacade wfm{WFMDATA_VECTOR, 1};
    std::vector<unsigned long long> counts;
};

class HistogramMeasurements : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsyInitDsyTxFields();
        for (int trace = 0; trace < DSY_TX_WAVEFORMS; ++trace) {
            // Each trace its own scale, so that the wrong trace shows.
            DsyTxEntry e = dsyTxGetEntry(trace, 0);
            e.unitsToRowScale = kRowsPerVolt * (trace + 1);
            e.unitsToRowOffset = kZeroRow;
            e.secPerColumn = kSecPerColumn * (trace + 1);
            e.colOffset = kZeroColumn;
            dsyTxPutEntry(trace, 0, e);
        }
    }
    void TearDown() override { dsyInitDsyTxFields(); }

    // The value of a (fractional) bin through trace's transform, as the record's
    // orientation reads it: a fraction of the 400-row graticule from the top,
    // or a column.
    static double value(bool vertical, double bin, int trace = 0)
    {
        return vertical ? (400.0 * (bin + 1.0) / 200.0 - kZeroRow) / (kRowsPerVolt * (trace + 1))
                        : (bin - kZeroColumn) * kSecPerColumn * (trace + 1);
    }

    // A library on h in a new pass.
    std::unique_ptr<Histogram_Measurements> library(Histo& h)
    {
        MathMeas_Environment* env = manager.fetchCurrentEnvironment();
        env->qmlSrcGet(0).init();
        return std::unique_ptr<Histogram_Measurements>(
            new (static_cast<PART_ID>(nullptr)) Histogram_Measurements(&h.wfm, nullptr, env, &manager, nullptr));
    }
    static double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    MathMeas_Environment_Manager manager;
};

// The bin statistics in numpy, one histogram a line: hits, peak count, peak
// bin, mean and sample sigma of the bin positions, median bin by cumulative
// count from the first occupied bin, first and last occupied bins, and the
// hits within 1, 2 and 3 sigma by whole bins (bounds truncated toward zero).
const char* const kOracle = R"PY(
import sys
import numpy as np
for line in open(sys.argv[1]):
    c = np.array([int(v) for v in line.split()], dtype=np.uint64)
    occupied = np.nonzero(c)[0]
    first, last = int(occupied[0]), int(occupied[-1])
    n = int(c.sum())
    bins = np.arange(len(c), dtype=np.float64)
    w = c.astype(np.float64)
    mean = float((w * bins).sum() / n)
    sigma = float(np.sqrt((w * (bins - mean) ** 2).sum() / (n - 1))) if n > 1 else 0.0
    median = first + int(np.argmax(np.cumsum(c[first:]) >= n // 2))
    shares = []
    for k in (1, 2, 3):
        lo = max(int(np.trunc(mean - k * sigma)), first)
        hi = min(int(np.trunc(mean + k * sigma)), last)
        shares.append(int(c[lo:hi + 1].sum()) if lo <= hi else 0)
    print(n, int(c.max()), int(np.argmax(c)), repr(mean), repr(sigma), median, first, last, *shares)
)PY";

struct OracleRow {
    unsigned long long n, peak;
    int peakBin;
    double mean, sigma;
    int median, first, last;
    unsigned long long within[3];
};

std::vector<OracleRow> numpyOracle(const std::vector<std::vector<unsigned long long>>& histograms)
{
    char path[] = "/tmp/meas_histo_oracle_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        for (const auto& h : histograms) {
            for (unsigned long long c : h)
                out << c << " ";
            out << "\n";
        }
    }
    const std::string script = std::string(path) + ".py";
    std::ofstream(script) << kOracle;
    // The Debian interpreter, which has the numpy package.
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + path).c_str(), "r");
    std::vector<OracleRow> rows;
    EXPECT_NE(pipe, nullptr);
    OracleRow r{};
    while (pipe != nullptr && std::fscanf(pipe, "%llu %llu %d %lf %lf %d %d %d %llu %llu %llu", &r.n, &r.peak,
                                          &r.peakBin, &r.mean, &r.sigma, &r.median, &r.first, &r.last,
                                          &r.within[0], &r.within[1], &r.within[2]) == 11)
        rows.push_back(r);
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << "numpy oracle failed";
    std::remove(path);
    std::remove(script.c_str());
    return rows;
}

void expectRelative(double got, double want, double tolerance, const char* what)
{
    EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want) + 1e-300) << what << ": " << got << " vs " << want;
}

// A bin's value: the test's transform and the display's round differently.
::testing::AssertionResult closeValue(const char* gotText, const char*, double got, double want)
{
    if (std::fabs(got - want) <= 1e-14 * std::fabs(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << gotText << " is " << got << ", not " << want;
}
#define EXPECT_VALUE(got, want) EXPECT_PRED_FORMAT2(closeValue, got, want)

// Random histograms of both orientations: a Gaussian lump, a spread of a few
// bins, and two lumps, with large counts; every result against numpy.
TEST_F(HistogramMeasurements, AgreesWithNumpyOnRandomHistograms)
{
    std::mt19937_64 random(205);
    struct Made {
        bool vertical;
        std::vector<unsigned long long> counts;
    };
    std::vector<Made> made;
    for (int round = 0; round < 24; ++round) {
        const bool vertical = round % 2 == 0;
        const int bins = vertical ? 200 : 500;
        std::vector<unsigned long long> c(static_cast<size_t>(bins), 0);
        std::normal_distribution<double> lump(std::uniform_real_distribution<double>(20, bins - 20.0)(random),
                                              std::uniform_real_distribution<double>(0.3, bins / 8.0)(random));
        const int hits = std::uniform_int_distribution<int>(2, 20000)(random);
        for (int k = 0; k < hits; ++k) {
            const int b = static_cast<int>(std::lround(lump(random)));
            if (b >= 0 && b < bins)
                c[static_cast<size_t>(b)] += (round % 3 == 0) ? 1000003 : 1;
        }
        if (round % 4 == 1)
            c[static_cast<size_t>(bins - 1)] += 5;   // a far outlier at the last bin
        if (std::count(c.begin(), c.end(), 0ULL) == bins)
            c[7] = 1;
        made.push_back({vertical, c});
    }
    std::vector<std::vector<unsigned long long>> all;
    for (const Made& m : made)
        all.push_back(m.counts);
    const std::vector<OracleRow> rows = numpyOracle(all);
    ASSERT_EQ(rows.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("histogram " + std::to_string(i));
        const bool v = made[i].vertical;
        const OracleRow& o = rows[i];
        Histo h(v);
        h.counts = made[i].counts;
        h.wfm.setBegOfCurveStorage(h.counts.data(), 0, 0);
        auto lib = library(h);
        Qual q;
        EXPECT_EQ(run(*lib, MEAS_HITS, q), static_cast<double>(o.n));
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(*lib, MEAS_PEAKHITS, q), static_cast<double>(o.peak));
        EXPECT_EQ(run(*lib, MEAS_WAVEFORMS, q), 17.0);
        EXPECT_VALUE(lib->fetchMeasValues(MEAS_HIGH), value(v, o.peakBin));
        expectRelative(run(*lib, MEAS_MEAN, q), value(v, o.mean), 1e-12, "mean");
        expectRelative(run(*lib, MEAS_STDDEV, q), std::fabs(value(v, o.sigma) - value(v, 0.0)), 1e-12, "sigma");
        EXPECT_VALUE(run(*lib, MEAS_MEDIAN, q), value(v, o.median));
        const double top = value(v, v ? o.first : o.last), bottom = value(v, v ? o.last : o.first);
        EXPECT_VALUE(run(*lib, MEAS_MAX, q), top);
        EXPECT_VALUE(run(*lib, MEAS_MIN, q), bottom);
        EXPECT_NEAR(run(*lib, MEAS_PEAKTOPEAK, q), top - bottom, 1e-14 * std::fabs(top) + 1e-14 * std::fabs(bottom));
        const MathMeas_MeasName shares[] = {MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(run(*lib, shares[k], q), static_cast<double>(o.within[k]) * 100.0 / static_cast<double>(o.n))
                << "sigma " << k + 1;
            EXPECT_EQ(q, QUAL_GOOD);
        }
    }
}

// One pass answers every request; the first request of any name runs it.
TEST_F(HistogramMeasurements, OnePassStoresEveryResult)
{
    Histo h(true);
    h.counts[50] = 3;
    h.counts[60] = 1;
    auto lib = library(h);
    Qual q;
    EXPECT_VALUE(run(*lib, MEAS_MEDIAN, q), value(true, 50));
    for (MathMeas_MeasName n : {MEAS_HITS, MEAS_WAVEFORMS, MEAS_PEAKHITS, MEAS_HIGH, MEAS_MIN, MEAS_MAX,
                                MEAS_PEAKTOPEAK, MEAS_MEAN, MEAS_MEDIAN, MEAS_STDDEV, MEAS_SIGMA1, MEAS_SIGMA2,
                                MEAS_SIGMA3})
        EXPECT_EQ(lib->fetchMeasQuals(n), QUAL_GOOD) << n;
    // A name outside the class's set is refused.
    EXPECT_TRUE(std::isnan(run(*lib, MEAS_RISE, q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
}

TEST_F(HistogramMeasurements, EdgeCases)
{
    Qual q;
    {
        SCOPED_TRACE("a single hit");
        Histo h(false);
        h.counts[321] = 1;
        auto lib = library(h);
        EXPECT_EQ(run(*lib, MEAS_HITS, q), 1.0);
        EXPECT_EQ(run(*lib, MEAS_PEAKHITS, q), 1.0);
        EXPECT_EQ(run(*lib, MEAS_STDDEV, q), 0.0);
        for (MathMeas_MeasName n : {MEAS_MEDIAN, MEAS_MEAN, MEAS_MIN, MEAS_MAX})
            EXPECT_VALUE(run(*lib, n, q), value(false, 321)) << n;
        // HIGH is stored for the annotations but is no name of the class.
        EXPECT_VALUE(lib->fetchMeasValues(MEAS_HIGH), value(false, 321));
        for (MathMeas_MeasName n : {MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3})
            EXPECT_EQ(run(*lib, n, q), 100.0) << n;
    }
    {
        SCOPED_TRACE("two equal largest bins");
        Histo h(true);
        h.counts[40] = 2;
        h.counts[90] = 9;
        h.counts[120] = 9;
        auto lib = library(h);
        EXPECT_EQ(run(*lib, MEAS_PEAKHITS, q), 9.0);
        EXPECT_VALUE(lib->fetchMeasValues(MEAS_HIGH), value(true, 90));
    }
    {
        SCOPED_TRACE("a vertical histogram with hits only in the top row");
        Histo h(true);
        h.counts[0] = 12;
        auto lib = library(h);
        EXPECT_VALUE(run(*lib, MEAS_MAX, q), value(true, 0));
        EXPECT_EQ(run(*lib, MEAS_MIN, q), lib->fetchMeasValues(MEAS_MAX));
        EXPECT_EQ(run(*lib, MEAS_PEAKTOPEAK, q), 0.0);
        // The top row is the highest value.
        Histo below(true);
        below.counts[0] = 1;
        below.counts[199] = 1;
        auto both = library(below);
        EXPECT_LT(run(*both, MEAS_MIN, q), run(*both, MEAS_MAX, q));
    }
    {
        SCOPED_TRACE("an empty histogram");
        Histo h(false);
        auto lib = library(h);
        EXPECT_EQ(run(*lib, MEAS_WAVEFORMS, q), 17.0);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(*lib, MEAS_HITS, q), 0.0);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(*lib, MEAS_PEAKHITS, q), 0.0);
        for (MathMeas_MeasName n : {MEAS_HIGH, MEAS_MEAN, MEAS_MAX, MEAS_MIN, MEAS_PEAKTOPEAK, MEAS_MEDIAN,
                                    MEAS_SIGMA1, MEAS_SIGMA2, MEAS_SIGMA3, MEAS_STDDEV}) {
            EXPECT_TRUE(std::isnan(lib->fetchMeasValues(n))) << n;
            EXPECT_EQ(lib->fetchMeasQuals(n), QUAL_NO_WAVEFORM) << n;
        }
    }
}

// The bounds are truncated toward zero to whole bins: a bin straddling a bound
// counts only when its number lies inside.
TEST(CountHitsWithinNstddev, CountsWholeBinsInsideTheTruncatedBounds)
{
    std::vector<unsigned long long> c(20, 0);
    for (int b = 2; b <= 12; ++b)
        c[static_cast<size_t>(b)] = static_cast<unsigned long long>(b);
    struct Case {
        int n;
        double mean, sigma;
        unsigned long long want;
    } cases[] = {
        {1, 7.0, 2.9, 4 + 5 + 6 + 7 + 8 + 9},   // 4.1 .. 9.9: bins 4 to 9
        {1, 7.5, 0.0, 7},                   // 7.5 .. 7.5: bin 7 alone
        {2, 7.0, 10.0, 77},                 // beyond both ends: first to last
        {1, 0.4, 0.8, 0},                   // -0.4 .. 1.2 become 0 .. 1, raised to 2: nothing
        {1, 1.5, 1.0, 2},                   // 0.5 .. 2.5: bins 2 alone
    };
    for (const Case& k : cases)
        EXPECT_EQ(countHitsWithinNstddev(k.n, 2, 12, k.mean, k.sigma, c.data()), k.want)
            << k.n << " " << k.mean << " " << k.sigma;
}

// The bins go through the source's display trace: a math waveform's at number
// + 3, a reference's at number + 7; other sources and orientations assert.
TEST_F(HistogramMeasurements, SourceTraceAndItsFaults)
{
    Qual q;
    for (auto [slot, trace] : {std::pair{3, 2}, std::pair{6, 5}, std::pair{9, 8}, std::pair{12, 11}}) {
        Histo h(true, slot);
        h.counts[30] = 1;
        auto lib = library(h);
        EXPECT_VALUE(run(*lib, MEAS_MEAN, q), value(true, 30, trace)) << slot;
        Histo across(false, slot);
        across.counts[30] = 1;
        auto lib2 = library(across);
        EXPECT_VALUE(run(*lib2, MEAS_MEAN, q), value(false, 30, trace)) << slot;
    }
    struct Fault {
        ExpStorageType storage;
        WfmSlotIdType source;
        const char* text;
    } faults[] = {
        {EXPLICIT_SAMPLE, 1, "Assertion failed: 0, file mathmeas_histoMeas, line 253\n"},
        {EXPLICIT_VERT_HIST, 14, "Assertion failed: 0, file mathmeas_histoMeas, line 274\n"},
    };
    for (const Fault& f : faults) {
        Histo h(true, f.source);
        h.wfm.setExplicitDimensionStorageType(f.storage, 0, 0);
        h.counts[1] = 1;
        auto lib = library(h);
        fwtest::LogCapture log;
        EXPECT_EQ(fwtest::runInTaskState([&] {
                      Qual qq;
                      run(*lib, MEAS_HITS, qq);
                  }),
                  1);
        EXPECT_EQ(log.count(f.text), 1) << f.text;
    }
}

}  // namespace
