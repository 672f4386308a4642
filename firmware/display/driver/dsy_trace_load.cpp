/*
 * Turns samples into 16-bit codes and sends them to the trace engine. A load first activates the
 * engine, which tells it how many words are expected, and then sends them as pairs in pseudo
 * one-times mode, as repeats when writeCounts is 2 or more, by DMA, or through the data port. The
 * 16-bit and float loads run inside loadTwice, which can repeat them after a forced DMA teardown.
 * The clip limits and the DMA buffer are shared by the loaders, so two loads must not overlap.
 */
#include "display/driver/dsy_trace_load.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "display/driver/dsy_dma.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sornel_tables.h"
#include "display/driver/dsy_trace_engine.h"
#include "display/dsy_pai_hooks.h"
#include "platform/hw/device_table_pai.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/inventory/hw_account.h"
#include "platform/sys_assert.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "shellSym.h"

#define DSY_TR_ASSERT(expr, text) \
    ((expr) ? static_cast<void>(0) : __assert("Assertion failed: " text ", file dsyDrTraceCtrl\n"))

int16_t dsyLowClip = 0, dsyHighClip = 0;
int16_t dsyTestORVal = 2;
int32_t dsyEnableDMA = 1;
uint8_t dsyLinkedDMARequired = 0;
int32_t dsyBlockyPixelFixEnabled = 1;
int32_t dsyAfterLoadCheck = 1;
int32_t dsyEnablePaiClip = -1;
int32_t dsyPaiClipLastVal = 0;

namespace {

constexpr int32_t kClipRevision = 0x40020;
constexpr uint32_t kDmaSelNone = 0;

bool boardClips() { return hwAccount.PAI_ASICRevision > kClipRevision; }

void paiWrite(PaiBaseRegisterIndex reg, uint32_t value)
{
    raxWrite(paiBaseRegister(reg), 0, 0, static_cast<int32_t>(value), nullptr);
}

// The cast to unsigned stops sign extension: -2 goes out as 0xFFFE, not 0xFFFFFFFE.
void portWrite(int16_t word) { dsyRegWrite(DSY_TRTraceData, static_cast<uint16_t>(word)); }

// Samples beyond the record (a word count raised to even, or a compressed record
// rounded up to whole columns) are sent as nulls rather than read past the caller's
// data.
template <typename T>
struct Source {
    const T* data;
    uint32_t length;
    bool has(uint32_t i) const { return i < length; }
};

int16_t clipped(const Source<int16_t>& s, uint32_t i)
{
    return s.has(i) ? dsyClipSample(s.data[i]) : DSY_NULL_SAMPLE;
}

int16_t clipped(const Source<float>& s, uint32_t i, double scale, double offset)
{
    return s.has(i) ? dsyFloatToSample(s.data[i], scale, offset) : DSY_NULL_SAMPLE;
}

// Clipping yields exactly a limit, so equality is enough. Such codes are kept out of midpoints
// because they no longer show the signal's real level.
bool atLimit(int16_t v) { return v == dsyLowClip || v == dsyHighClip; }

// Pseudo one-times mode: two words per sample, the first the midpoint to the
// previous sample for vectors (no blocky steps), else the sample twice.
template <typename Code>
void writePairs(const DsyTraceSetup* setup, uint32_t words, Code code)
{
    // The pairs go through the data port, so DMA is switched off first.
    dsyRegWrite(DSY_PTADMAEnable, 0);
    dsyRegWrite(DSY_DMASel, kDmaSelNone);
    const bool equal = dsyLowClip == dsyHighClip;
    const bool midpoints = setup->usFormat == 0 && setup->curveStorageType == 0 && dsyBlockyPixelFixEnabled;
    int16_t previous = 0;
    for (uint32_t i = 0; i < words / 2; ++i) {
        if (equal) {
            portWrite(DSY_NULL_SAMPLE);
            portWrite(DSY_NULL_SAMPLE);
            continue;
        }
        const int16_t current = code(i);
        if (i == 0)
            previous = current;
        int16_t first = current;
        // Codes 102 then 202 send 152 and 202. Next to a null or clipped code the current code is
        // sent twice instead, so that no false point appears between the two. The sum is formed in
        // int and cannot overflow 16 bits.
        if (midpoints && current != DSY_NULL_SAMPLE && previous != DSY_NULL_SAMPLE && !atLimit(current) &&
            !atLimit(previous))
            first = static_cast<int16_t>((previous + current) / 2.0 + 0.5);
        portWrite(first);
        portWrite(current);
        previous = current;
    }
}

// Each code writeCounts times.
template <typename Code>
void writeRepeated(uint32_t words, Code code)
{
    const bool equal = dsyLowClip == dsyHighClip;
    const int64_t repeat = writeCounts < 1 ? 1 : writeCounts;
    // Sample i / repeat supplies each group: 6 words with a repeat of 2 use samples 0, 1 and 2.
    // The signed 64-bit bound may fall to 0 or below when there are fewer words than repeats, and
    // nothing is sent.
    for (int64_t i = 0; i < static_cast<int64_t>(words) - repeat + 1; i += repeat) {
        const int16_t v = equal ? DSY_NULL_SAMPLE : code(static_cast<uint32_t>(i / repeat));
        for (int64_t k = 0; k < repeat; ++k)
            portWrite(v);
    }
    if (dsyCompressDbg == 1)
        std::printf("dsyMultipleWritesData: ulI=%ld, ulLengthTested=%ld,writeCounts=%d \n",
                    static_cast<long>(words / repeat), static_cast<long>(words), static_cast<int>(repeat));
}

void sendBlock(uint32_t count, bool linked)
{
    if (linked)
        paiDmaToDsyLinked(dsyDMABuffer, static_cast<int>(count), 1);
    else
        paiDmaToDsyLinear(dsyDMABuffer, static_cast<int>(count), 1);
}

// The words through the 5000-word buffer, block by block.
template <typename Code>
void sendBuffered(uint32_t words, bool linked, Code code)
{
    for (uint32_t done = 0; done < words;) {
        // 12000 words go out as blocks of 5000, 5000 and 2000. Each pass refills the same buffer,
        // so the send must be done with it before the loop goes on.
        const uint32_t n = words - done < DSY_DMA_BUFFER_WORDS ? words - done : DSY_DMA_BUFFER_WORDS;
        for (uint32_t k = 0; k < n; ++k)
            dsyDMABuffer[k] = static_cast<uint16_t>(code(done + k));
        sendBlock(n, linked);
        done += n;
    }
}

bool linkedRequired() { return wfmMemVirtualEnabled() && dsyLinkedDMARequired; }

// Activation and clip limits shared by the 16-bit and float loaders; the words to send.
uint32_t startLoad(const DsyTraceSetup* setup)
{
    // Needs a finished mode set-up, whose size registers supply the count.
    uint32_t words = dsyTRActivate();
    dsyRegWrite(DSY_DGEcho, dsyRegRead(DSY_TRTraceID));
    // An odd count is raised to even, 2005 to 2006; the loaders fill the extra word.
    if (words & 1)
        ++words;
    dsyLowClip = setup->lowClip;
    dsyHighClip = setup->highClip;
    return words;
}

void endLoad(bool bridge)
{
    if (dsyAfterLoadCheck)
        dsyDmaForceTeardown();
    // Switches the bridge's clipping off again and records that, so that the next dsyPaiClip sees
    // a difference and writes the enable registers anew.
    if (bridge && boardClips()) {
        paiWrite(PAIBASE_DsyClipEnableReg, 0);
        paiWrite(PAIBASE_DsyORFixEnableReg, 0);
        dsyPaiClipLastVal = 0;
    }
}

template <typename F>
void loadTwice(F load)
{
    // The counter is compared across the load: a change means a teardown was forced during it, and
    // with DsyUnwedgeEnable set the whole load, activation included, runs once more. A second
    // forced teardown is not retried.
    const uint32_t forced = dsyTeardownForced;
    load();
    if (dsyTeardownForced != forced && DsyUnwedgeEnable)
        load();
}

}  // namespace

int16_t dsyClipSample(int16_t sample)
{
    // Tested before the OR, which with the default value 2 would turn 0x8000 into 0x8002 and lose
    // the null.
    if (sample == DSY_NULL_SAMPLE)
        return sample;
    int16_t v = static_cast<int16_t>(sample | dsyTestORVal);
    // Clipping follows the OR, so a clipped code equals its limit exactly, as atLimit expects.
    if (v >= dsyHighClip)
        v = dsyHighClip;
    if (v <= dsyLowClip)
        v = dsyLowClip;
    return v;
}

int32_t dsyClipLongSample(int32_t sample)
{
    if (sample == DSY_NULL_SAMPLE)
        return sample;
    // Works in 32 bits so that large values are clipped before they are narrowed: with a high
    // limit of 25000, 40000 becomes 25000, whereas a plain cast to 16 bits would give -25536.
    int32_t v = sample | dsyTestORVal;
    if (v >= dsyHighClip)
        v = dsyHighClip;
    if (v <= dsyLowClip)
        v = dsyLowClip;
    return v;
}

int dbl2SampleCode(double value)
{
    // Zero and subnormal values count as ordinary numbers; infinities are split by sign.
    switch (std::fpclassify(value)) {
    case FP_NAN: return 8;
    case FP_INFINITE: return value < 0 ? 1 : 4;
    case FP_NORMAL: case FP_ZERO: case FP_SUBNORMAL: return 2;
    default: DSY_TR_ASSERT(0, "scRval = 0"); return 0;
    }
}

int16_t dsyFloatToSample(double value, double scale, double offset)
{
    switch (dbl2SampleCode(value)) {
    case 4: return dsyHighClip;
    case 1: return dsyLowClip;
    case 8: return DSY_NULL_SAMPLE;
    default: break;
    }
    // Outside the 32-bit range the clip limits decide anyway.
    double v = std::trunc(value * scale + offset);
    // Written as a negated test so that a NaN, from a NaN scale or offset, is caught as well;
    // converting a NaN or an out-of-range double to int32_t would be undefined.
    if (!(v > INT32_MIN))
        v = INT32_MIN;
    if (v > INT32_MAX)
        v = INT32_MAX;
    // Example: value 1.5 with scale 6400 and offset 0 gives 9600, and the default OR makes it 9602
    // if the limits allow.
    return static_cast<int16_t>(dsyClipLongSample(static_cast<int32_t>(v)));
}

void dsyMultipleWritesData(const DsyTraceSetup* setup, const int16_t* samples, uint32_t words)
{
    const Source<int16_t> source{samples, setup->ulRecordLength};
    writeRepeated(words, [&](uint32_t i) { return clipped(source, i); });
}

int dsyPaiClip()
{
    if (!boardClips()) {
        if (dsyEnablePaiClip == -1)
            dsyEnablePaiClip = 0;
    } else {
        if (dsyEnablePaiClip == -1)
            dsyEnablePaiClip = 1;
        // The enable registers are written only when the setting differs from the last one
        // written. A setting of -1 has been resolved to 0 or 1 by now and stays so for later
        // loads.
        if (dsyEnablePaiClip != dsyPaiClipLastVal) {
            paiWrite(PAIBASE_DsyClipEnableReg, dsyEnablePaiClip ? 1 : 0);
            paiWrite(PAIBASE_DsyORFixEnableReg, dsyEnablePaiClip ? 1 : 0);
            dsyPaiClipLastVal = dsyEnablePaiClip;
        }
    }
    return dsyEnablePaiClip ? 1 : 0;
}

void dsyPushClipPAI(int16_t low, int16_t high)
{
    if (!boardClips())
        return;
    paiWrite(PAIBASE_DsyClipLowReg, static_cast<uint16_t>(low));
    paiWrite(PAIBASE_DsyClipHighReg, static_cast<uint16_t>(high));
}

void dsyTRLoadData2(const int16_t* samples, const DsyTraceSetup* setup)
{
    const uint32_t words = startLoad(setup);
    const bool bridge = dsyPaiClip() == 1;
    // The limits must already be those of this record, so this comes after startLoad.
    if (bridge)
        dsyPushClipPAI(dsyLowClip, dsyHighClip);
    const Source<int16_t> source{samples, setup->ulRecordLength};
    const bool equal = dsyLowClip == dsyHighClip;
    auto code = [&](uint32_t i) { return equal ? DSY_NULL_SAMPLE : clipped(source, i); };
    // The order matters: pseudo mode and repeats send more than one word per sample, so they are
    // tested before the plain one-word paths.
    if (pseudo1XSornelActive) {
        writePairs(setup, words, code);
    } else if (writeCounts >= 2) {
        dsyMultipleWritesData(setup, samples, words);
    } else if (dsyEnableDMA) {
        dsyDMASetup(words);
        // With the bridge clipping, the DMA reads the caller's samples directly and no code is
        // computed here. Equal limits call for nulls in every word, so they take the buffered
        // path.
        if (!equal && bridge)
            paiDmaToDsyLinked(const_cast<int16_t*>(samples), static_cast<int>(words), 1);
        else
            sendBuffered(words, !equal && linkedRequired(), code);
        dsyDMATeardown();
    } else {
        // Without DMA the words go through the data port, as the float loader's do.
        for (uint32_t i = 0; i < words; ++i)
            portWrite(code(i));
    }
    endLoad(bridge);
}

void dsyTRLoadDataFloat2(const float* samples, const DsyTraceSetup* setup)
{
    const uint32_t words = startLoad(setup);
    const Source<float> source{samples, setup->ulRecordLength};
    // Scale and offset take the same factor, so the conversion amounts to (value * vertScale +
    // vertOffset) * 6400. It is done here for each sample, so the bridge's clipping is not used.
    const double scale = setup->vertScale * 6400.0, offset = setup->vertOffset * 6400.0;
    const bool equal = dsyLowClip == dsyHighClip;
    auto code = [&](uint32_t i) { return equal ? DSY_NULL_SAMPLE : clipped(source, i, scale, offset); };
    if (pseudo1XSornelActive) {
        writePairs(setup, words, code);
    } else if (writeCounts >= 2) {
        writeRepeated(words, code);
    } else if (dsyEnableDMA) {
        dsyDMASetup(words);
        sendBuffered(words, linkedRequired(), code);
        dsyDMATeardown();
    } else {
        for (uint32_t i = 0; i < words; ++i)
            portWrite(code(i));
    }
    endLoad(false);
}

void dsyTRLoadDataXY(const int16_t* ySamples, const DsyTraceSetup* setup, const int16_t* xSamples)
{
    dsyLowClip = 0;
    dsyHighClip = 1;
    uint32_t words = dsyTRActivate();
    dsyRegWrite(DSY_DGEcho, dsyRegRead(DSY_TRTraceID));
    // A repeat other than 4 is treated as 1.
    const uint32_t repeat = setup->xyRepeat == 4 ? 4 : 1;
    const uint32_t points = setup->ulRecordLength;
    // Exponents up to 1 shift by 0, and each further one halves the step: exponent 3 gives 126 >>
    // 2 = 31, and from 8 on the step is 0.
    auto shiftOf = [](int16_t exponent) { return exponent < 1 ? 0 : exponent > 15 ? 15 : exponent - 1; };
    const int16_t yStep = static_cast<int16_t>(0x7E >> shiftOf(setup->vertExponent));
    const int16_t xStep = static_cast<int16_t>(0x7E >> shiftOf(setup->xExponent));
    // Word i of the load: X, Y pairs, four per point with a repeat of 4.
    auto word = [&](uint32_t i) -> int16_t {
        // With a repeat of 4 a point takes eight words, its four pairs forming a small square: (x,
        // y), (x, y + step), (x + step, y), (x + step, y + step). Word 13 is point 1, pair 2, odd
        // and so Y, sent without a step.
        const uint32_t point = i / (2 * repeat);
        if (point >= points)
            return DSY_NULL_SAMPLE;
        const uint32_t pair = (i / 2) % repeat;
        const bool isX = (i & 1) == 0;
        int16_t v = isX ? xSamples[point] : ySamples[point];
        if (repeat == 4 && ((isX && pair >= 2) || (!isX && (pair & 1))))
            v = static_cast<int16_t>(v + (isX ? xStep : yStep));
        return static_cast<int16_t>(v | dsyTestORVal);
    };
    if (words & 1)
        ++words;
    if (dsyEnableDMA) {
        dsyDMASetup(words);
        int16_t* end = reinterpret_cast<int16_t*>(dsyDMABuffer) + DSY_DMA_BUFFER_WORDS;
        for (uint32_t done = 0; done < words;) {
            const uint32_t n = words - done < DSY_DMA_BUFFER_WORDS ? words - done : DSY_DMA_BUFFER_WORDS;
            int16_t* psBuffer = reinterpret_cast<int16_t*>(dsyDMABuffer);
            for (uint32_t k = 0; k < n; ++k)
                *psBuffer++ = word(done + k);
            DSY_TR_ASSERT(psBuffer <= end, "psBuffer <= psBufEnd");
            sendBlock(n, true);
            done += n;
        }
        dsyDMATeardown();
    } else {
        // The same words as with DMA, so that a repeat of 4 fills the engine's count.
        for (uint32_t i = 0; i < words; ++i)
            portWrite(word(i));
    }
    // XY loads do not go through loadTwice, so a forced teardown here does not repeat the load.
    if (dsyAfterLoadCheck)
        dsyDmaForceTeardown();
}

void dsyTRLoadData(const int16_t* samples, const DsyTraceSetup* setup)
{
    loadTwice([&] { dsyTRLoadData2(samples, setup); });
}

void dsyTRLoadDataFloat(const float* samples, const DsyTraceSetup* setup)
{
    loadTwice([&] { dsyTRLoadDataFloat2(samples, setup); });
}

// Used by the bridge's linked DMA when its data starts on a page or in a page's
// last word: the first samples go by hand and the DMA is re-armed for the rest.
int dsyTRHandleShortPage(void* samples, int count)
{
    // Two samples go by hand when the address is not a multiple of 4, otherwise four, but no more
    // than count.
    int points = (reinterpret_cast<uintptr_t>(samples) & 3) ? 2 : 4;
    if (count < points)
        points = count < 0 ? 0 : count;
    const auto* sample = static_cast<const int16_t*>(samples);
    for (int k = 0; k < points; ++k)
        portWrite(sample[k]);
    // The DMA is set up for the remainder only: 100 samples with 4 sent leaves 96. The caller must
    // move its pointer on by the returned number.
    dsyDMASetup(static_cast<uint32_t>(count - points));
    return points;
}

SHELL_VAR(dsyLowClip);
SHELL_VAR(dsyHighClip);
SHELL_VAR(dsyTestORVal);
SHELL_VAR(dsyEnableDMA);
SHELL_VAR(dsyLinkedDMARequired);
SHELL_VAR(dsyBlockyPixelFixEnabled);
SHELL_VAR(dsyAfterLoadCheck);
SHELL_VAR(dsyEnablePaiClip);
SHELL_VAR(dsyPaiClipLastVal);
SHELL_FUNC(dsyPaiClip);
