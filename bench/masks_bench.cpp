// Mask hit counting: the 16 segments of a mask counted over a 10,000-point record
// against one min/max scan of the same record, and the sum of a 500 x 200 pixel
// map's cells by the test engine against a plain sum of the same cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "bench_support.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_pass_fail.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/mask_proxy.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kPoints = 10000;

// A float sine of 1.5 V over the screen, 1 V a division.
struct Record {
    // Two elements more than the loop below fills; they stay 0.
    Record() : wfm(WFMDATA_VECTOR, 1), volts(kPoints + 2)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, kPoints, 2, 0, 0, 0, 0);
        // The facade gets the address before the samples are written, so the vector must keep its
        // size from here on.
        wfm.setBegOfCurveStorage(volts.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        for (uint32_t i = 0; i < kPoints; ++i)
            volts[i] = static_cast<float>(1.5 * std::sin(2 * M_PI * 3.0 * i / kPoints));
    }
    WfmFacade wfm;
    std::vector<float> volts;
};

// Builds and converts the mask segments once, then times only the counting. The limits that
// dsyMaskConvert leaves in a slot are what maskCount reads in the loop.
void MaskCount16Segments(benchmark::State& state)
{
    Record r;
    Conversions_Strategy* s = Conversions_Strategy::Select_Conversion_Strategy(&r.wfm, 0, 0);
    if (s == nullptr) {
        state.SkipWithError("no strategy");
        return;
    }
    // Sixteen bands of 30 columns side by side, alternately over and under 0 V
    // (row 200 of 400). The display's rows count up from the bottom: top >= bottom.
    static MaskDataSlot slots[kMaskCountSegments];
    // This variable and the height of 400 go to both the conversion and the count, which have to
    // agree on them.
    int32_t rowBand = 50;
    for (int32_t seg = 0; seg < kMaskCountSegments; ++seg) {
        MaskEnvelope env;
        // Columns outside the segment's band stay 0.
        std::memset(&env, 0, sizeof env);
        // Segment 0 covers columns 0 to 29 and segment 15 covers 450 to 479. Even segments span
        // rows 200 to 280, odd ones 120 to 199, so the bands do not share a row.
        const int32_t first = seg * 30;
        for (int32_t c = first; c < first + 30; ++c)
            env.column[c] = seg % 2 ? MaskEnvelopeColumn{.top = 199.0f, .bottom = 120.0f}
                                   : MaskEnvelopeColumn{.top = 280.0f, .bottom = 200.0f};
        // The proxy names the same 30 columns that were filled in the envelope and is set before
        // the conversion, which takes it as an argument.
        slots[seg].proxy.startIndexSet(first);
        slots[seg].proxy.indexCountSet(30);
        int32_t bytes = 0;
        s->dsyMaskConvert(slots[seg].limits, slots[seg].proxy, &env, bytes, 400, rowBand);
    }
    uint64_t hits = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the value tested after the loop is that of one complete
        // pass.
        hits = 0;
        for (MaskDataSlot& slot : slots)
            hits += static_cast<uint64_t>(s->maskCount(slot.proxy, slot.limits, 400, rowBand, nullptr, 0));
        benchmark::DoNotOptimize(hits);
    }
    // A count that touched nothing would give a time that says little about counting, so zero hits
    // is reported as an error.
    if (hits == 0)
        state.SkipWithError("the sine missed every segment");
    // The selected strategy belongs to the caller. The record it was made from is still alive
    // here.
    delete s;
    // The record's points are counted once per iteration although 16 segments go over them, which
    // keeps the rate comparable with the single scan of the baseline.
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(MaskCount16Segments);

void MaskCount16SegmentsBaseline(benchmark::State& state)
{
    Record r;
    Conversions_Strategy* s = Conversions_Strategy::Select_Conversion_Strategy(&r.wfm, 0, 0);
    for (auto _ : state) {
        double lo = 0, hi = 0;
        int32_t loAt = 0, hiAt = 0;
        // The range is given by its first and last index, 0 and 9999. The extremes come back
        // through the reference arguments and are handed to DoNotOptimize too, so that finding
        // them cannot be dropped.
        benchmark::DoNotOptimize(s->dominmax(0, static_cast<int32_t>(kPoints) - 1, lo, loAt, hi, hiAt));
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    delete s;
    state.SetLabel("one min/max scan of the record");
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPoints, benchmark::Counter::kIsRate);
}
BENCHMARK(MaskCount16SegmentsBaseline);

constexpr size_t kCells = 500 * 200;

void MaskPixmapSum(benchmark::State& state)
{
    WfmFacade wfm(WFMDATA_PIXMAP, 1);
    std::vector<uint64_t> cells(kCells);
    // Values 0 to 6 in turn: 14,285 full rounds of 21 and a rest of 0 + 1 + 2 + 3 + 4 make a sum
    // of 299,995.
    for (size_t i = 0; i < kCells; ++i)
        cells[i] = i % 7;
    // The 200 and 500 multiply to kCells, the size of the buffer handed over next; change them
    // together.
    wfm.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
    wfm.setBegOfCurveStorage(cells.data(), 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(countHitsInPixmap(&wfm));
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCells, benchmark::Counter::kIsRate);
}
BENCHMARK(MaskPixmapSum);

void MaskPixmapSumBaseline(benchmark::State& state)
{
    std::vector<uint64_t> cells(kCells);
    for (size_t i = 0; i < kCells; ++i)
        cells[i] = i % 7;
    for (auto _ : state) {
        // The type of the start value is the type of the sum: a plain 0 would add the 64-bit cells
        // up in an int.
        benchmark::DoNotOptimize(std::accumulate(cells.begin(), cells.end(), uint64_t{0}));
        benchmark::ClobberMemory();
    }
    state.SetLabel("plain sum of the map's cells");
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCells, benchmark::Counter::kIsRate);
}
BENCHMARK(MaskPixmapSumBaseline);

}  // namespace

MVL_BENCHMARK_MAIN()
