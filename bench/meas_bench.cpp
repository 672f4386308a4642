// Measurements of one pass over a 10,000-point noisy square wave (int16 and
// float64, without and with 1 % null samples): the results list started afresh,
// then period, frequency, rise, fall, amplitude, mean, RMS and positive width
// through the library's cache, against one min/max scan of the same record.
// The NRZ eye's crossing search over a dense 500-column pixel map, against one
// sum over the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kPoints = 10000;
// The edge positions in the wave formula and the expected period in the check are tied to this
// value.
constexpr int kPeriod = 1000;   // samples: ten cycles with 20-sample edges

// A noisy square wave of 1 V between -0.5 V and 0.5 V, 1 mV a code for int16;
// every hundredth sample null when asked.
struct Record {
    // Computes the wave in double first, then stores it either as int16 codes or as float64, so
    // both formats carry the same signal. Only the vector of the chosen format is filled, and the
    // facade is pointed at that one.
    Record(bool integer, bool nulls) : wfm(WFMDATA_VECTOR, 1)
    {
        // A fixed seed gives the benchmark and its baseline the same noise.
        std::mt19937 random(201);
        std::normal_distribution<double> noise(0.0, 0.01);
        std::vector<double> volts(kPoints);
        for (uint32_t i = 0; i < kPoints; ++i) {
            const int t = static_cast<int>(i % kPeriod);
            // Within a cycle the wave rises over samples 0 to 19, is high to 499, falls over 500
            // to 519 and is low to 999. Sample 10 gives 10 / 20 = 0.5 and sample 510 gives 1 - 10
            // / 20 = 0.5, both 0 V once 0.5 is subtracted.
            const double y = t < 20 ? t / 20.0 : (t < 500 ? 1.0 : (t < 520 ? 1.0 - (t - 500) / 20.0 : 0.0));
            volts[i] = y - 0.5 + noise(random);
        }
        // Samples 37, 137, 237 and so on: 100 of the 10,000. None falls on an edge, since the
        // edges take up samples 0 to 19 and 500 to 519 of a cycle.
        const auto isNull = [nulls](uint32_t i) { return nulls && i % 100 == 37; };
        if (integer) {
            // 0.5 V becomes code 500, and the scale of 1e-3 set below turns it back into volts.
            // The lowest code, -32768, stands for a null sample and is far outside the wave's own
            // range.
            codes.resize(kPoints);
            for (uint32_t i = 0; i < kPoints; ++i)
                codes[i] = isNull(i) ? static_cast<short>(-32768) : static_cast<short>(std::lround(volts[i] * 1000));
            wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, kPoints, 0, 0, 0, 0, 0);
            wfm.setBegOfCurveStorage(codes.data(), 0, 0);
            wfm.setExplicitDimensionScale(1e-3, 0, 0);
        } else {
            // Already in volts, so the scale is 1; a null sample is a NaN here.
            doubles = volts;
            for (uint32_t i = 0; i < kPoints; ++i)
                if (isNull(i))
                    doubles[i] = std::nan("");
            wfm.setWaveformSizeAndOffsets(EXPLICIT_FP64, 0, kPoints, 0, 0, 0, 0, 0);
            wfm.setBegOfCurveStorage(doubles.data(), 0, 0);
            wfm.setExplicitDimensionScale(1.0, 0, 0);
        }
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setExplicitDimensionResolution(1e-3, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        // One sample is 1 ns, which makes the period 1000 x 1e-9 = 1e-6 s.
        wfm.setImplicitDimensionScale(1e-9, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        // Selected last, when the facade already has its format, storage and scales.
        conversion.reset(Conversions_Strategy::Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm;
    std::vector<short> codes;
    std::vector<double> doubles;
    // Declared after the facade and the buffers, so it is destroyed before them.
    std::unique_ptr<Conversions_Strategy> conversion;
};

// Reads the two benchmark arguments: the first chooses int16 or float64, the second adds the
// nulls.
std::string kindOf(const benchmark::State& state)
{
    return std::string(state.range(0) ? "int16" : "float64") + (state.range(1) ? ", 1 % nulls" : "");
}

void countSamples(benchmark::State& state)
{
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
}

void MeasTimingPass(benchmark::State& state)
{
    Record r(state.range(0) != 0, state.range(1) != 0);
    if (!r.conversion) {
        state.SkipWithError("no strategy");
        return;
    }
    MathMeas_Environment env;
    env.setHysteresis(0.1f);
    // The library takes raw pointers to the conversion and the environment; both are declared
    // earlier and outlive it.
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    const MathMeas_MeasName names[] = {MEAS_PERIOD,    MEAS_FREQUENCY, MEAS_RISE, MEAS_FALL,
                                       MEAS_AMPLITUDE, MEAS_MEAN,      MEAS_RMS,  MEAS_PWIDTH};
    double period = 0.0;
    // The check after the loop wants a quality from QUAL_GOOD to QUAL_CLIP_BOTH and a period
    // within 1 ns, one sample, of 1e-6 s. The start value is there to show that nothing was
    // measured.
    Qual periodQual = QUAL_NOTYETCOMPUTED;
    for (auto _ : state) {
        // Inside the timed loop on purpose: without a fresh list, later iterations could be
        // answered from the results of the first. Within one pass the eight measurements may still
        // share what they have in common.
        env.qmlSrcGet(0).init();
        for (MathMeas_MeasName name : names) {
            Qual q = QUAL_NOTYETCOMPUTED;
            const double v = lib.calcMeasurement(name, &q, nullptr);
            benchmark::DoNotOptimize(v);
            // Only the period is kept for the check, and the last pass overwrites the earlier
            // ones.
            if (name == MEAS_PERIOD) {
                period = v;
                periodQual = q;
            }
        }
    }
    // What the pass measured must be the wave's period.
    if (periodQual < QUAL_GOOD || periodQual > QUAL_CLIP_BOTH || std::fabs(period - kPeriod * 1e-9) > 1e-9)
        state.SkipWithError("the period of the square wave came out wrong");
    state.SetLabel(kindOf(state));
    countSamples(state);
}
// Four runs, each format with and without nulls. The baseline needs the same product, because rows
// are paired by their argument string.
BENCHMARK(MeasTimingPass)->ArgsProduct({{0, 1}, {0, 1}});

void MeasTimingPassBaseline(benchmark::State& state)
{
    Record r(state.range(0) != 0, state.range(1) != 0);
    if (!r.conversion) {
        state.SkipWithError("no strategy");
        return;
    }
    for (auto _ : state) {
        double lo = 0, hi = 0;
        int32_t loAt = 0, hiAt = 0;
        // Scans through the same kind of conversion strategy as the measurements, so nulls and the
        // sample format affect both sides.
        benchmark::DoNotOptimize(r.conversion->dominmax(0, static_cast<int32_t>(kPoints) - 1, lo, loAt, hi, hiAt));
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetLabel("one min/max scan of the record (" + kindOf(state) + ")");
    countSamples(state);
}
BENCHMARK(MeasTimingPassBaseline)->ArgsProduct({{0, 1}, {0, 1}});

// A dense NRZ eye of 2000 traces: two crossings 250 columns apart with jitter
// and noise, 500 columns by 200 rows of 64-bit counts.
struct EyeMap {
    // Draws the traces one by one and counts, per column, the row each trace passes through. Cells
    // are stored column by column, 200 to a column, with the highest level first.
    EyeMap() : wfm(WFMDATA_PIXMAP, 1), cells(500 * 200, 0)
    {
        std::mt19937 random(203);
        std::normal_distribution<double> unit(0.0, 1.0);
        std::bernoulli_distribution one(0.5);
        for (int t = 0; t < 2000; ++t) {
            // Three random bits give two transitions, at about columns 125 and 375; equal
            // neighbours give a flat trace there.
            const int bits[3] = {one(random), one(random), one(random)};
            const double at[2] = {125 + 3 * unit(random), 375 + 3 * unit(random)};
            for (int c = 0; c < 500; ++c) {
                double level = bits[0] ? 150 : 50;
                for (int k = 0; k < 2; ++k) {
                    // The ramp is 40 columns wide and centred on the crossing. With the crossing
                    // at 125, column 115 gives (115 - 105) / 40 = 0.25, so a change from 0 to 1
                    // stands at 50 + 100 x 0.25 = 75.
                    const double f = std::clamp((c - (at[k] - 20)) / 40.0, 0.0, 1.0);
                    // Once the second ramp has begun it replaces the level of the first; until
                    // then the first one's final level holds.
                    if (c >= at[k] - 20)
                        level = (bits[k] ? 150 : 50) + ((bits[k + 1] ? 150 : 50) - (bits[k] ? 150 : 50)) * f;
                }
                const int r = static_cast<int>(std::lround(level + 2 * unit(random)));
                // Noise could carry a level off the map; such a point is dropped, not counted in a
                // neighbouring column.
                if (r >= 0 && r < 200)
                    ++cells[static_cast<size_t>(c) * 200 + (199 - r)];
            }
        }
        wfm.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
        wfm.setBegOfCurveStorage(cells.data(), 0, 0);
        // Row index 0 is the top at 1.0 V, and each row down is 0.01 V less. Level 100, midway
        // between 50 and 150, is stored at index 199 - 100 = 99, which reads 1.0 - 0.99 = 0.01 V.
        wfm.setImplicitDimensionScale(-0.01, 1, 0);
        wfm.setImplicitDimensionOffset(1.0, 1, 0);
        wfm.setImplicitDimensionScale(1e-9, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm;
    std::vector<uint64_t> cells;
    std::unique_ptr<Conversions_Strategy> conversion;
};

void countColumns(benchmark::State& state)
{
    state.counters["columns/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 500, benchmark::Counter::kIsRate);
}

void MeasNrzEyeCross(benchmark::State& state)
{
    EyeMap m;
    if (!m.conversion) {
        state.SkipWithError("no strategy");
        return;
    }
    MathMeas_Environment env;
    env.setSignalType(1);
    // Done once, outside the loop, unlike in the timing pass: the levels measured below have to
    // remain available to the search.
    env.qmlSrcGet(0).init();
    MathMeas_Environment_Manager manager;
    PixmapNRZ_Measurements lib(m.conversion.get(), &env, &manager, nullptr);
    // The levels the search starts from, once: they belong to the pass, not the search.
    Qual q = QUAL_NOTYETCOMPUTED;
    lib.calcMeasurement(MEAS_HISTHIGHPEAKMEAN, &q, nullptr);
    lib.calcMeasurement(MEAS_MAXVALID, &q, nullptr);
    // Overwritten by each search. The check after the loop allows the mean 0.01 V, one row, to
    // either side of the expected level.
    double mean = 0.0, sigma = 0.0;
    for (auto _ : state) {
        // Called directly, not by measurement name, over columns 0 to 499, the whole map.
        q = lib.findEyeCross(0, 499, mean, sigma);
        benchmark::DoNotOptimize(mean);
    }
    // The eye crosses at row 100, 0.01 V.
    if (q < QUAL_GOOD || q > QUAL_CLIP_BOTH || std::fabs(mean - 0.01) > 0.01)
        state.SkipWithError("the eye's crossing level came out wrong");
    state.SetLabel("dense 500-column eye");
    countColumns(state);
}
BENCHMARK(MeasNrzEyeCross);

void MeasNrzEyeCrossBaseline(benchmark::State& state)
{
    // Seeded like the benchmark's map, so the sum runs over identical cells.
    EyeMap m;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint64_t c : m.cells)
            sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel("one sum over the map");
    countColumns(state);
}
BENCHMARK(MeasNrzEyeCrossBaseline);

}  // namespace

MVL_BENCHMARK_MAIN()
