#include "digitizer/ebits_acq.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "digitizer/acq_frames_report.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/ebits.h"
#include "digitizer/track_hold.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "shellSym.h"

const char* const ilvhwNames[8] = {"U700c . U100", "U700d . U100", "U700a . U200", "U700b . U200",
                                   "U800c . U300", "U800d . U300", "U800a . U400", "U800b . U400"};

namespace {

int32_t residualRequest = 0;   // 0 none, else the residual mode to apply
int32_t printMaskOnce = 0;

int32_t demuxBit0(DemuxRegisterIndex reg, int32_t index)
{
    return raxRead(demuxRegister(reg), index, 0) & 1;
}

// The four work buffers of L floats each from waveform memory; false (none kept)
// when one cannot be had.
bool allocateBuffers(int32_t points)
{
    float** slots[4] = {&input_data, &fft_real, &fft_comp, &error_data};
    const auto bytes = static_cast<UINT32>(points) * sizeof(float);
    for (int i = 0; i < 4; ++i) {
        void* block = nullptr;
        if (points <= 0 || wfmMemAlloc(bytes, &block) != 0 || block == nullptr) {
            std::printf("ebit buffers: waveform memory cannot supply %lu bytes\n", static_cast<unsigned long>(bytes));
            for (int j = 0; j < i; ++j) {
                wfmMemFree(*slots[j]);
                *slots[j] = nullptr;
            }
            return false;
        }
        *slots[i] = static_cast<float*>(block);
    }
    ebitsBufferPoints = points;
    return true;
}

void freeBuffers()
{
    for (float** slot : {&input_data, &fft_real, &fft_comp, &error_data}) {
        if (*slot != nullptr)
            wfmMemFree(*slot);
        *slot = nullptr;
    }
    ebitsBufferPoints = 0;
}

}  // namespace

void nameHardwareUsed(int32_t channel, const char* names[8])
{
    for (int i = 0; i < 8; ++i)
        names[i] = nullptr;
    int32_t ids[4] = {0, 0, 0, 0};
    genDigMapping(returnConnectionMode(), channel, ids);
    int32_t q[4] = {0, 0, 0, 0};
    int32_t position = 0;
    for (int i = 0; i < 4 && ids[i] != 0; ++i) {
        const int32_t k = xlateDigIdToIndex(ids[i]);
        if (k < 1 || k > 4)
            continue;
        q[i] = demuxBit0(DEMUX_INPUTCONFIG, k) ^ demuxBit0(DEMUX_PHASE, k);
        names[position++] = ilvhwNames[2 * (k - 1) + q[i]];
    }
    for (int i = 0; i < 4 && ids[i] != 0; ++i) {
        const int32_t k = xlateDigIdToIndex(ids[i]);
        if (k >= 1 && k <= 4)
            names[position++] = ilvhwNames[2 * (k - 1) + (1 - q[i])];
    }
}

void printMaskedPipe(int32_t mask, const char* const* names)
{
    if (mask == 0)
        return;
    std::printf("Pipe(s) with output masked\n");
    for (int i = 0; i < 8; ++i)
        if (mask & (1 << i))
            std::printf("   %s\n", names != nullptr && names[i] != nullptr ? names[i] : "");
}

void showEbitsError(int32_t mode, int32_t maskedPipes)
{
    printMaskOnce = 1;
    if (mode != 0) {
        residualRequest = mode >= 1 && mode <= 6 ? mode : EBITS_RESID_RECORD;
        ebitsDebug = 2;
        bits_data.maskedPipes = maskedPipes;
    } else {
        ebitsDebug = 0;
        residualRequest = 0;
        bits_data.maskedPipes = 0;
    }
}

int32_t ebitsResidualRequest() { return residualRequest; }

void ebitsOfNormalAcq(int32_t channel, int16_t* record, int32_t points, int32_t pipes, int32_t start,
                      int32_t samplePeriodPs)
{
    const int32_t savedDebug = interleaveDebug;
    interleaveDebug = 1;
    const char* names[8];
    nameHardwareUsed(channel, names);
    if (residualRequest != 0) {
        interleaveDebug = 0;
        if (printMaskOnce != 0) {
            printMaskedPipe(bits_data.maskedPipes, names);
            printMaskOnce = 0;
        }
        ebitsDebug = 2;
        bits_data.residualMode = residualRequest;
    }

    // Buffers another analysis holds are its own: used only when they take this
    // record, and never freed here.
    bool owned = false;
    if (input_data == nullptr && fft_real == nullptr && fft_comp == nullptr && error_data == nullptr) {
        owned = allocateBuffers(points);
        if (!owned) {
            bits_data.residualMode = EBITS_RESID_NONE;
            interleaveDebug = savedDebug;
            return;
        }
    } else {
        std::printf("ebit buffers already allocated\n");
        if (input_data == nullptr || fft_real == nullptr || fft_comp == nullptr || error_data == nullptr ||
            ebitsBufferPoints < points) {
            std::printf("ebit buffers hold %d points, the record %d: not analysed\n", static_cast<int>(ebitsBufferPoints),
                        static_cast<int>(points));
            bits_data.residualMode = EBITS_RESID_NONE;
            interleaveDebug = savedDebug;
            return;
        }
    }

    const int32_t first = pipes > 0 ? pipes - start % pipes : 0;
    // Signed 16-bit samples, the record's own levels.
    for (int32_t n = 0; n < points - pipes && first + n < points; ++n)
        input_data[n] = record[first + n];
    const int32_t count = std::min(points, EBITS_MAX_POINTS) - pipes;
    bits_data.count = count;
    bits_data.pipes = pipes;
    double delays[EBITS_MAXPIPES] = {};
    for (int32_t i = 0; i < pipes && i < EBITS_MAXPIPES; ++i)
        delays[i] = static_cast<double>(samplePeriodPs) * i;
    // The per-pipe outputs hold EBITS_MAXPIPES entries; more pipes go unreported.
    float errors[EBITS_MAXPIPES];
    double errorsIlv[EBITS_MAXPIPES];
    float* errorsOut = pipes <= EBITS_MAXPIPES ? errors : nullptr;
    bits_data.names = names;

    if (interleaveDebug != 0)
        std::printf("RUN ORIGINAL PACKAGE\n");
    const int32_t status = computeBits(errorsOut, static_cast<int16_t>(samplePeriodPs));
    bits_data.names = names;
    if (interleaveDebug != 0)
        std::printf("RUN NEW PACKAGE\n");
    const int32_t statusIlv = computeBitsIlv(static_cast<double>(samplePeriodPs) * pipes, 0, errorsIlv, delays);
    if (interleaveDebug != 0)
        std::printf("status %d\n", static_cast<int>(statusIlv));
    bits_data.names = nullptr;   // they live in this frame

    if (bits_data.residualMode != EBITS_RESID_NONE) {
        // Only a successful analysis has a residual to show.
        if (status == 0)
            for (int32_t n = 0; n < count && first + n < points; ++n)
                record[first + n] = static_cast<int16_t>(static_cast<int32_t>(std::trunc(error_data[n])));
        if (residualRequest == 0)
            ebitsDebug = 0;
        bits_data.residualMode = EBITS_RESID_NONE;
    }
    if (owned)
        freeBuffers();
    interleaveDebug = savedDebug;
}

SHELL_FUNC(showEbitsError);
SHELL_FUNC(printMaskedPipe);
SHELL_FUNC(nameHardwareUsed);
SHELL_FUNC(ebitsOfNormalAcq);
