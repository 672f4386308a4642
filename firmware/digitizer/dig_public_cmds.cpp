#include "digitizer/dig_public_cmds.h"

#include <algorithm>
#include <cmath>

#include "digitizer/demux_numbering.h"
#include "digitizer/dig_queue.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_assert.h"
#include "trigger/trigger_logic.h"
#include "shellSym.h"

// Out arguments may be null (a shell call without an address): the value is dropped.

namespace {

constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kHiRes = 0x000A4004;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kExternal = 0x00D18004;
constexpr int32_t kFormatWord = 5111;
constexpr int32_t kFormatByte = 5112;

constexpr int kSampleIntervals = 67;

// Decimation factor of each sample-interval index: interval = 0.4 ns x D.
constexpr uint32_t decimRegSampValues[kSampleIntervals] = {
    1,         2,         4,         5,         8,         10,        16,         20,
    25,        32,        40,        50,        80,        100,       160,        200,
    250,       320,       400,       500,       640,       800,       1000,       1250,
    1280,      2000,      2500,      3200,      4000,      5000,      5120,       6250,
    6400,      10000,     12500,     12800,     20000,     25000,     25600,      31250,
    40000,     50000,     62500,     64000,     100000,    125000,    128000,     200000,
    250000,    400000,    500000,    1000000,   2000000,   2500000,   4000000,    5000000,
    10000000,  20000000,  25000000,  40000000,  50000000,  100000000, 200000000,  250000000,
    500000000, 1000000000, 2000000000};

// Close to 2^(24 + shift) / D: what a hi-res sum is multiplied by to a 16.16 mean.
constexpr int32_t hiResScaleFactors[kSampleIntervals] = {
    16777216, 8388608, 4194304, 3355443, 2097152, 1677721, 1048576, 838860, 671088, 524288,
    419430,   335544,  209715,  167772,  104857,  83886,   67109,   104857, 83886,  67109,
    104857,   83886,   67109,   107373,  104857,  67109,   107373,  83886,  67109,  107373,
    104857,   85898,   83886,   107373,  85898,   83886,   107373,  85898,  83886,  68719,
    107373,   85898,   68719,   67109,   85898,   68719,   67109,   85898,  68719,  85898,
    68719,    68719,   68719,   109950,  68719,   109950,  109950,  109950, 87961,  109950,
    87961,    87961,   87961,   70368,   70368,   70368,   70368};

// Peak detect counts a minimum and a maximum per interval: twice the factor, unsigned.
constexpr uint32_t decimRegPeakValue(int index) { return 2u * decimRegSampValues[index]; }

// Bits of D above 256 (ceil(log2 D) - 8), which the hi-res sum is shifted right by.
constexpr int32_t decimHiResShiftValue(int index)
{
    const uint32_t d = decimRegSampValues[index];
    int32_t bits = 0;
    for (uint32_t v = d - 1; v != 0; v >>= 1)
        ++bits;
    return bits > 8 ? bits - 8 : 0;
}

int16_t decimHiResBitResolution(int index)
{
    const double bits = std::floor(8.0 + std::log2(static_cast<double>(decimRegSampValues[index])) / 2.0);
    return static_cast<int16_t>(bits < 16.0 ? bits : 16.0);
}

struct IlvAddrRow {
    int32_t setId;
    int32_t posGroup[4];
    int32_t addrDecode[4];
    int32_t smpInvSt;
    int32_t ratio;
};

constexpr int kIlvModes = 6;
constexpr IlvAddrRow ilvAddrTbl[kIlvModes] = {
    {0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1},
    {1, {1, 5, 5, 1}, {0, 0, 0, 0}, 0, 2},
    {2, {0, 0, 0, 0}, {0x0301, 0x0300, 0x0301, 0x0300}, 1, 1},
    {3, {6, 14, 2, 10}, {0, 0, 0, 0}, 0, 4},
    {4, {1, 5, 5, 1}, {0x0301, 0x0300, 0x0301, 0x0300}, 1, 2},
    {5, {0, 0, 0, 0}, {0x0302, 0x0300, 0x0303, 0x0301}, 2, 1},
};

// Rows: no decimation, by 2, by 4 or more; columns: interleave ratio 1, 2, 4 (and up).
constexpr int32_t IlvModeTbl[3][3] = {{0, 2, 5}, {0, 1, 4}, {0, 1, 3}};

constexpr double kPostTrigUnit = 64e-9;
constexpr double kPreTrigUnit = 12.8e-9;
constexpr double kPreTrigLatency = 464e-9;
constexpr double kSkewStep = 12.8e-9;
constexpr double kSkewHalfStep = 6.4e-9;
constexpr int32_t kNominalDelay = 3;
constexpr int32_t kMaxDelay = 7;

// Counts are whole numbers of a clock: a quotient that misses an integer by rounding
// alone (128 ns / 0.4 ns) must not round up to the next one. The margin stays far
// below one count up to the counters' 48 bits. The interval comes in single
// precision, off by up to 2^-24 of itself (82 x 64 ns over 2 ns is 2624.00007): up
// to a thousandth of a count, twice that share of the quotient is rounding too.
double ceilCount(double x)
{
    const double margin = 1e-9 + std::fabs(x) * 1e-15 + std::min(std::fabs(x) * 1.2e-7, 1e-3);
    return std::ceil(x - margin);
}

void writeDemux(DemuxRegisterIndex reg, int32_t instance, int32_t value)
{
    raxWrite(demuxRegister(reg), instance, 0, value, nullptr);
}

template <typename F>
void forEachSelected(int32_t mask, F f)
{
    for (int32_t k = getBeginLoop(mask); k <= getEndLoop(mask); ++k)
        if (mask & demuxBits[k])
            f(k);
}

template <typename F>
void forFirstToLast(int32_t mask, F f)
{
    for (int32_t k = getBeginLoop(mask); k <= getEndLoop(mask); ++k)
        f(k);
}

// The 64-bit unsigned integer part of a count as two 32-bit words; a negative count
// keeps its two's-complement low word (-1 gives 0xFFFFFFFF and 0).
uint32_t wordPattern(double w)
{
    if (w >= 2147483648.0)
        return static_cast<uint32_t>(w);
    if (w < -2147483648.0)
        return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(w));
}

// Six byte elements, least significant first: the low word, then two bytes of the high.
void writeCounterBytes(GtlRegisterIndex reg, uint32_t high, uint32_t low)
{
    for (int e = 0; e < 4; ++e)
        raxWrite(gtlRegister(reg), 0, e, static_cast<int32_t>((low >> (8 * e)) & 0xFF), nullptr);
    raxWrite(gtlRegister(reg), 0, 4, static_cast<int32_t>(high & 0xFF), nullptr);
    raxWrite(gtlRegister(reg), 0, 5, static_cast<int32_t>((high >> 8) & 0xFF), nullptr);
}

bool validSampleInterval(int32_t siIndex) { return siIndex >= 0 && siIndex < kSampleIntervals; }

}  // namespace

void crackDouble_To_2Longs(uint32_t* high, uint32_t* low, double value)
{
    if (high == nullptr || low == nullptr)
        return;
    const double h = std::trunc(value / 4294967296.0);
    *high = wordPattern(h);
    *low = wordPattern(std::trunc(value - h * 4294967296.0));
}

void shiftRightULLW(uint32_t* high, uint32_t* low, int32_t n)
{
    if (high == nullptr || low == nullptr)
        return;
    const uint64_t v = (static_cast<uint64_t>(*high) << 32 | *low) >> (n & 31);
    *high = static_cast<uint32_t>(v >> 32);
    *low = static_cast<uint32_t>(v);
}

void setPreTrigCntValue(double count)
{
    uint32_t high = 0;
    uint32_t low = 0;
    crackDouble_To_2Longs(&high, &low, count);
    writeCounterBytes(GTL_PRECNTR, high, low);
}

// A post-trigger count is 4 + 48 bits: the low nibble in the BTL, the rest in the GTL.
namespace {

void setPostTrigCntValue(BtlRegisterIndex nibble, GtlRegisterIndex counter, double count)
{
    uint32_t high = 0;
    uint32_t low = 0;
    crackDouble_To_2Longs(&high, &low, count);
    raxWrite(btlRegister(nibble), 0, 0, static_cast<int32_t>(low & 0xF), nullptr);
    shiftRightULLW(&high, &low, 4);
    writeCounterBytes(counter, high, low);
}

}  // namespace

void setMPostTrigCntValue(double count) { setPostTrigCntValue(BTL_MPT, GTL_MPTCNTR, count); }

void setDPostTrigCntValue(double count) { setPostTrigCntValue(BTL_DPT, GTL_DPTCNTR, count); }

void digDataFormat(int32_t mask, int32_t code)
{
    forEachSelected(mask, [&](int32_t k) { writeDemux(DEMUX_WORDEN, k, code == kFormatWord ? 1 : 0); });
}

void digClipDataConversion(int32_t mask, uint32_t onOff)
{
    forEachSelected(mask, [&](int32_t k) { writeDemux(DEMUX_CONVEN, k, onOff == kOn ? 1 : 0); });
}

void digAcqMode(int32_t mask, uint32_t mode)
{
    int32_t decimode = 0;
    uint32_t clip = kOn;
    int32_t format = kFormatByte;
    switch (mode) {
    case kSample:
        break;
    case kPeakDetect:
        decimode = 1;
        break;
    case kHiRes:
        decimode = 2;
        clip = kOff;
        format = kFormatWord;
        break;
    default:
        SYS_ASSERT(0);
    }
    forEachSelected(mask, [&](int32_t k) { writeDemux(DEMUX_DECIMODE, k, decimode); });
    digClipDataConversion(mask, clip);
    digDataFormat(mask, format);
}

// The same operation as digQueueStartStopRegisters: only the selected demultiplexers
// take the queue.
void digQueueStartAndQueueStop(int32_t mask, uint32_t start, uint32_t stop)
{
    digQueueStartStopRegisters(mask, start, stop);
}

void digInterleaveAndAddressing(int32_t mode)
{
    SYS_ASSERT(mode >= 0 && mode < kIlvModes && mode == ilvAddrTbl[mode].setId);
    const IlvAddrRow& row = ilvAddrTbl[mode];
    for (int32_t k = 1; k <= 4; ++k) {
        writeDemux(DEMUX_DNTRLV_POS_GRP, k, row.posGroup[k - 1]);
        writeDemux(DEMUX_ACQADDRDECODE, k, row.addrDecode[k - 1]);
        writeDemux(DEMUX_SMPINVST, k, row.smpInvSt);
    }
}

void returnDeciInterleaveRatio(int32_t mode, int32_t* ratio)
{
    SYS_ASSERT(mode >= 0 && mode < kIlvModes && mode == ilvAddrTbl[mode].setId);
    if (ratio)
        *ratio = ilvAddrTbl[mode].ratio;
}

void returnDeciInterleaveModes(int32_t deciIndex, int32_t ilvRatio, int32_t k, int32_t* addrMode,
                               int32_t* connMode)
{
    auto clamp = [](int32_t v) { return v < 0 ? 0 : (v > 2 ? 2 : v); };
    int32_t r = clamp(deciIndex);
    int32_t c = 0;
    for (int32_t ratio = ilvRatio; ratio > 1; ratio /= 2)
        ++c;
    c = clamp(c);
    const int32_t addressing = IlvModeTbl[r][c];
    while (k > 1) {
        k /= 2;
        ++r;
        ++c;
    }
    if (addrMode)
        *addrMode = addressing;
    if (connMode)
        *connMode = IlvModeTbl[clamp(r)][clamp(c)];
}

void digSampleInterval(int32_t mask, int32_t siIndex, uint32_t mode, int32_t ilvRatio)
{
    SYS_ASSERT(validSampleInterval(siIndex));
    int32_t shift = 0;
    if (mode == kHiRes) {
        shift = decimHiResShiftValue(siIndex);
        SYS_ASSERT(ilvRatio == 1);
    }
    SYS_ASSERT(ilvRatio > 0);
    uint32_t v = mode == kPeakDetect ? decimRegPeakValue(siIndex) : decimRegSampValues[siIndex];
    v /= static_cast<uint32_t>(ilvRatio);
    if (v == 0)
        v = 1;
    forFirstToLast(mask, [&](int32_t k) {
        writeDemux(DEMUX_DFACTLSBS, k, static_cast<int32_t>(v & 0xFFFF));
        writeDemux(DEMUX_DFACTMSBS, k, static_cast<int32_t>(v >> 16));
        writeDemux(DEMUX_SHFTVAL, k, shift);
    });
}

double digPostTrig(int32_t, double lengthSamples, double interval)
{
    SYS_ASSERT(interval > 0.0);
    const double n = ceilCount(lengthSamples * interval / kPostTrigUnit);
    setMPostTrigCntValue(n - 1);
    setDPostTrigCntValue(n - 1);
    return ceilCount(n * kPostTrigUnit / interval);
}

double digPreTrigIRSdb34346(int32_t, int32_t, double lengthSamples, double interval)
{
    SYS_ASSERT(interval > 0.0);
    const double c = ceilCount((lengthSamples * interval + kPreTrigLatency) / kPreTrigUnit);
    setPreTrigCntValue(c);
    return c * kPreTrigUnit / interval + 0.5;
}

double digPreTrig(int32_t mask, double lengthSamples, double interval)
{
    return digPreTrigIRSdb34346(mask, 0, lengthSamples, interval);
}

void digSkewAdjust(const int32_t* digIdMap, double* residual, double skew)
{
    int32_t n = kNominalDelay;
    if (skew < 0) {
        while (skew < -kSkewHalfStep && n > 0) {
            skew += kSkewStep;
            --n;
        }
    } else {
        while (skew > kSkewHalfStep && n < kMaxDelay) {
            skew -= kSkewStep;
            ++n;
        }
    }
    for (int i = 0; digIdMap && i < 4 && digIdMap[i] != 0; ++i) {
        const int32_t k = xlateDigIdToIndex(digIdMap[i]);
        writeDemux(DEMUX_DELAYA, k, n);
        writeDemux(DEMUX_DELAYB, k, n);
    }
    if (residual)
        *residual = skew;
}

void returnBitResolution(int32_t siIndex, uint32_t mode, int16_t* bits)
{
    int16_t b = 8;
    if (mode == kHiRes) {
        SYS_ASSERT(validSampleInterval(siIndex));
        b = decimHiResBitResolution(siIndex);
    }
    if (bits)
        *bits = b;
}

void returnHiResScaleFactor(int32_t siIndex, int32_t* factor)
{
    SYS_ASSERT(validSampleInterval(siIndex));
    if (factor)
        *factor = hiResScaleFactors[siIndex];
}

void digTrigSel(int32_t mask)
{
    forEachSelected(mask, [](int32_t k) {
        writeDemux(DEMUX_RUNSELECT, k, 0);
        writeDemux(DEMUX_BREGROLL, k, 0);
    });
}

int32_t digMaskAcqDn(int32_t arg) { return arg; }

int32_t digUnMaskAcqDn(int32_t arg) { return arg; }

void startAcq() { strobeAcqInit(); }

void acqDemuxRamp()
{
    for (int32_t k = 1; k <= 4; ++k)
        writeDemux(DEMUX_DIAGREG, k, (raxRead(demuxRegister(DEMUX_DIAGREG), k, 0) | 0x80) & 0xFFFF);
}

void acqDemuxNormal()
{
    for (int32_t k = 1; k <= 4; ++k)
        writeDemux(DEMUX_DIAGREG, k, raxRead(demuxRegister(DEMUX_DIAGREG), k, 0) & 0xFF7F);
}

int32_t closeToFloatTableValue(const float* table, int32_t n, int32_t i, float* difference,
                               int32_t* direction, float x)
{
    float d = x - table[i];
    int32_t dir = 0;
    int32_t result = 0;
    if (d < 0) {
        if (i > 0 && d > table[i - 1] - table[i]) {
            result = 1;
            if (x - table[i - 1] < -d) {
                dir = -1;
                d = x - table[i - 1];
            }
        }
    } else if (i <= n && d < table[i + 1] - table[i]) {
        result = 1;
        if (x - table[i + 1] > -d) {
            dir = 1;
            d = x - table[i + 1];
        }
    }
    if (difference)
        *difference = d;
    if (direction)
        *direction = dir;
    return result;
}

int32_t imawind() { return 1; }

void setPllRef(uint32_t ref)
{
    raxWrite(gtlRegister(GTL_PLLClockRef), 0, 0, ref == kExternal ? 0 : 1, nullptr);
}

int32_t getPllRef() { return raxRead(gtlRegister(GTL_PLLClockRef), 0, 0); }

SHELL_FUNC(digAcqMode);
SHELL_FUNC(digDataFormat);
SHELL_FUNC(digClipDataConversion);
SHELL_FUNC(digQueueStartAndQueueStop);
SHELL_FUNC(digSampleInterval);
SHELL_FUNC(digPostTrig);
SHELL_FUNC(digPreTrigIRSdb34346);
SHELL_FUNC(digPreTrig);
SHELL_FUNC(digSkewAdjust);
SHELL_FUNC(returnBitResolution);
SHELL_FUNC(returnHiResScaleFactor);
SHELL_FUNC(returnDeciInterleaveModes);
SHELL_FUNC(digInterleaveAndAddressing);
SHELL_FUNC(returnDeciInterleaveRatio);
SHELL_FUNC(digTrigSel);
SHELL_FUNC(digMaskAcqDn);
SHELL_FUNC(digUnMaskAcqDn);
SHELL_FUNC(startAcq);
SHELL_FUNC(setPreTrigCntValue);
SHELL_FUNC(setMPostTrigCntValue);
SHELL_FUNC(setDPostTrigCntValue);
SHELL_FUNC(crackDouble_To_2Longs);
SHELL_FUNC(shiftRightULLW);
SHELL_FUNC(acqDemuxRamp);
SHELL_FUNC(acqDemuxNormal);
SHELL_FUNC(closeToFloatTableValue);
SHELL_FUNC(imawind);
SHELL_FUNC(setPllRef);
SHELL_FUNC(getPllRef);
