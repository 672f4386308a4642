// The diagnostic time-interpolator histogram of the equivalent-time mover: while it
// is switched on, the slot's curve buffer holds 16-bit bins of the interpolator
// counts (or of the trigger fractions) of every acquired frame instead of a record.
#include <cmath>
#include <cstdio>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "acquisition/move_et_acq.h"
#include "acquisition/start_sample.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

namespace {

// A bin past it halves the whole histogram, so it never saturates.
constexpr uint32_t TI_BIN_LIMIT = 25600;

}  // namespace

int32_t generateTIhistogram = 0;
int32_t tiIncrement = 256;

void doTIhistogram(int32_t mode)
{
    generateTIhistogram = mode;
    acqSetup.accumResetRequest = 1;
}

void moveTIreset(uint16_t* first, uint16_t* last)
{
    tiIncrement = 256;
    for (uint16_t* bin = first; bin < last; ++bin)
        *bin = 0;
    acqSetup.accumResetRequest = 0;
    acqStats.acqCount = 0;
    for (int c = 0; c < 4; ++c)
        acqStats.trigTimeOffset[c] = 0.0f;
}

void moveTIacqToSlot(int32_t /*channel*/, WfmFacade* waveform)
{
    uint16_t* bins = static_cast<uint16_t*>(wfmGetCurveBufferStartPtr(waveform));
    uint16_t* end = static_cast<uint16_t*>(wfmGetCurveBufferEndPtr(waveform));
    if (acqSetup.accumResetRequest != 0)
        moveTIreset(bins, end);
    const int32_t binCount = static_cast<int32_t>(end - bins);
    const int32_t frames = use_acq_engine != 0 ? acqEngGetAcquiredFrameCount(0) : 1;
    for (int32_t f = 0; f < frames; ++f) {
        AcqTrigPosRecord record{};
        acqEngTrigHwRead(f, &record);
        int32_t index = ((record.tiCountHigh << 8) & 0x1F00) | record.tiCountLow;
        if (generateTIhistogram == 2) {
            double fraction = 0.0;
            relativeStartSampleFind(&record, f, &fraction, 1, 0.0);
            if (fraction < 0.0 || fraction > 1.0)
                std::printf("trigPosFrac= %e\n", fraction);
            else
                index = static_cast<int32_t>(std::trunc(100.0 * fraction)) + 100;
        }
        if (index < 0 || index >= binCount)
            continue;
        bins[index] = static_cast<uint16_t>(bins[index] + (tiIncrement & 0xFFFF));
        ++acqStats.acqCount;
        if (bins[index] > TI_BIN_LIMIT) {
            for (uint16_t* bin = bins; bin < end; ++bin)
                *bin = static_cast<uint16_t>(*bin / 2);
            if (tiIncrement > 1)
                tiIncrement /= 2;
        }
    }
}

SHELL_FUNC(doTIhistogram);
SHELL_VAR(generateTIhistogram);
SHELL_VAR(tiIncrement);
