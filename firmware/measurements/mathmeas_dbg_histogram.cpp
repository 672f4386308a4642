// A service entry for the shell: the record histogram of a waveform slot's
// current record, read through a grant of the slot manager. It only reads: no
// record, setting or result changes.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_dbg_slot.h"
#include "measurements/mathmeas_histogrm.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

namespace {

// The strategy and the histogram are owned here, and each return after the strategy is made has to
// free what exists by then.
bool histogramOf(WfmFacade* w, int slot)
{
    Conversions_Strategy* s = MathMeas_Select_Conversion_Strategy(w, 0, 0);
    if (s == nullptr) {
        std::printf("mathmeasDbgHistogram: slot %d holds no vector record\n", slot);
        return false;
    }
    const int32_t n = s->getRecordLength();
    // The limits start inverted and the flags at zero, so an empty record skips the scan and
    // leaves through the check for valid samples.
    double min = 1.0, max = 0.0;
    int32_t minIndex = 0, maxIndex = 0;
    const int32_t flags = n > 0 ? s->dominmax(0, n - 1, min, minIndex, max, maxIndex) : 0;
    if (!(flags & SC_VALID)) {
        std::printf("mathmeasDbgHistogram: slot %d holds no valid sample\n", slot);
        delete s;
        return false;
    }
    // The scan returns raw sample values; the histogram takes its limits in units.
    const double low = s->samplesToUnits(min), high = s->samplesToUnits(max);
    // 4 KB of counts: off the shell task's stack.
    auto* h = new Mathmeas_Histogram(s);
    h->makeHistogram(flags, 0, n - 1, low, QUAL_GOOD, high, QUAL_GOOD);
    std::printf("mathmeasDbgHistogram: slot %d binScale %.17g binOffset %.17g sampleTotal %" PRIu64
                " firstBin %d lastBin %d quantization %d unitsPerBin %.17g unitsAtBinZero %.17g low %.17g high "
                "%.17g\n",
                slot, h->binScale, h->binOffset, h->sampleTotal, h->firstBin, h->lastBin, h->quantitization(),
                h->unitsPerBin, h->unitsAtBinZero, low, high);
    // One printed line covers 64 bins and starts with its first bin number. The inner limit also
    // stops at the bin count, for a last line that is not full.
    for (int32_t b = 0; b < h->numBins(); b += 64) {
        std::printf("mathmeasDbgHistogram: counts %d", b);
        for (int32_t i = b; i < b + 64 && i < h->numBins(); ++i)
            std::printf(" %" PRIu64, h->counts[i]);
        std::printf("\n");
    }
    // The middle of the valid range separates the two means: with 0 and 4 as limits, one is taken
    // from 2 towards 0 and the other from 2 towards 4.
    const double mid = (low + high) / 2;
    Qual qLow = 0, qHigh = 0;
    uint64_t nLow = 0, nHigh = 0;
    const double meanLow = h->findMean(0.0, mid, low, qLow, &nLow);
    const double meanHigh = h->findMean(0.0, mid, high, qHigh, &nHigh);
    std::printf("mathmeasDbgHistogram: mid %.17g lowMean %.17g quality %d count %" PRIu64
                " highMean %.17g quality %d count %" PRIu64 "\n",
                mid, meanLow, static_cast<int>(qLow), nLow, meanHigh, static_cast<int>(qHigh), nHigh);
    // The histogram was built on the strategy, so it goes first.
    delete h;
    delete s;
    return true;
}

}  // namespace

// 0 once the histogram of the slot's record is printed, -1 otherwise.
int mathmeasDbgHistogram(int slot)
{
    if (slot < 0 || slot > WFM_SLOT_ID_LAST) {
        std::printf("usage: mathmeasDbgHistogram slot\n");
        return -1;
    }
    // Stays false if the callback is not run, so a slot whose record cannot be had also returns
    // -1.
    bool done = false;
    mathmeasDbgWithSlotRecord("mathmeasDbgHistogram", slot, [&](WfmFacade* w) { done = histogramOf(w, slot); });
    return done ? 0 : -1;
}

SHELL_FUNC(mathmeasDbgHistogram);
