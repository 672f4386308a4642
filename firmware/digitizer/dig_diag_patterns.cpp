// The expected data of the digitizer diagnostics, computed from what the demux's
// diagnostic sources and decimators do, and the names their failure texts use.
#include "digitizer/dig_diag.h"

#include <algorithm>

#include "platform/log/sys_log.h"
#include "shellSym.h"

// Computes the words that a diagnostic acquisition should leave in memory, from a counting ramp or
// from a 511-entry pseudo-random table built at compile time, and turns demux ids and failure
// codes into text. The generators share one array and overwrite it from entry 0, so a pattern
// lasts until the next generator runs. The ramp generators fill 512 entries and the random one
// 1022; entries beyond that keep older data.
int16_t dataPattern[1024] = {};

namespace {

constexpr int kRandomPeriod = 511;
constexpr int kRandomStart = 495;   // the pipe's delay puts entry 495 first

// The demux's 9-bit pseudo-random source in acquisition order.
constexpr PkDataRandomTable makeRandomTable()
{
    PkDataRandomTable t{};
    // Nine-bit shift register with inverted feedback: 0x1E2 gives code 0x62, bits 0 and 5 differ,
    // so 0 enters at the top and the next state 0x0F1 gives 0x71. The seed must not be 0x1FF,
    // which reproduces itself.
    uint32_t x = 0x1E2;
    for (int j = 0; j < kRandomPeriod; ++j) {
        t.v[j] = static_cast<int16_t>((x & 0xFF) ^ 0x80);
        const uint32_t b = ((x & 1) == ((x >> 5) & 1)) ? 1u : 0u;
        x = (x >> 1) | (b << 8);
    }
    return t;
}

constexpr int32_t kIcNumberH[4] = {0x100, 0x200, 0x300, 0x400};
constexpr int32_t kIcNumberL[8] = {0x01, 0x03, 0x04, 0x02, 0x11, 0x13, 0x14, 0x12};

const char* const kA2DMessages[10] = {
    "A(C)DataH stuck hi",  "B(D)DataH stuck hi", "A(C)DataH and B(D)DataH stuck hi", "A(C)DataL stuck hi",
    "A(C)DataH&L shorted", "A(C)DataL and B(D)DataH stuck hi", "A(C)DataH&L and B(D)DataH stuck hi",
    "B(D)DataL stuck hi",  "A(C)DataH and B(D)DataL stuck hi", "B(D)DataH&L shorted",
};

// Guards the generators' loops and remainders against a decimation of zero or less.
int32_t positive(int32_t n) { return n < 1 ? 1 : n; }

}  // namespace

const PkDataRandomTable pkDataRandom = makeRandomTable();

const char* digToString(int32_t id)
{
    switch (id) {
    case 1: return "A";
    case 2: return "B";
    case 4: return "C";
    case 8: return "D";
    case 15: return "s";
    default: return "*";
    }
}

int32_t xlateAcqAddr2ICnumber(int32_t id, int32_t address, int32_t)
{
    int32_t k = 0;
    for (int32_t index = 1; index <= 4; ++index)
        if (id == (1 << (index - 1)))
            k = index;
    // Id 4 with address 6 gives 0x300 + 0x03 = 0x303. An id that is not 1, 2, 4 or 8 leaves k at
    // 0, and the mask then selects the last row, 0x400.
    return kIcNumberH[(k - 1) & 3] + kIcNumberL[(address >> 2) & 7];
}

const char* digA2DConnectMessage(int32_t code)
{
    return code >= 1 && code <= 10 ? kA2DMessages[code - 1] : nullptr;
}

// Subsampling keeps the last of n ramp codes: for n = 4 the codes are 3, 7, 11, and entry 0 is
// 0x0300 with its top bit flipped, 0x8300.
void expectedRampValueForSS(int32_t decimation)
{
    const int32_t n = positive(decimation);
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t v = ((n - 1) + i * n) % 256;
        dataPattern[i] = static_cast<int16_t>((v << 8) ^ 0x8000);
    }
}

void expectedRampValueForHiRes(int32_t factor, int32_t shift)
{
    const int32_t n = positive(factor);
    int32_t counter = 0;
    for (int32_t i = 0; i < 512; ++i) {
        // The sum is kept in 16 signed bits while the ramp runs on across groups: factor 4 with
        // shift 0 gives 6, then 22.
        int16_t sum = 0;
        for (int32_t j = 0; j < n; ++j) {
            sum = static_cast<int16_t>(sum + counter);
            counter = (counter + 1) & 0xFF;
        }
        dataPattern[i] = static_cast<int16_t>(sum >> shift);
    }
}

void expectedRampValueForPeakDetect(int32_t decimation)
{
    const int32_t n = positive(decimation);
    uint16_t ramp = 0x8000;
    for (int32_t g = 0; g < 256; ++g) {
        // The comparison is signed, so 0x8000 is the lowest code. A group in which the ramp wraps
        // from 0x7F00 to 0x8000 yields exactly these two as its pair.
        int16_t lo = static_cast<int16_t>(ramp), hi = lo;
        for (int32_t j = 0; j < n; ++j) {
            lo = std::min(lo, static_cast<int16_t>(ramp));
            hi = std::max(hi, static_cast<int16_t>(ramp));
            ramp = static_cast<uint16_t>(ramp + 0x100);
        }
        dataPattern[2 * g] = lo;
        dataPattern[2 * g + 1] = hi;
    }
}

void expectedRandomValueForPeakDetect(int32_t decimation)
{
    const int32_t n = positive(decimation);
    if (digDiagDbgPrt == 9)
        SYS_logMsg("expectedRandomValueForPeakDetect for decimatedBy %d\n", n);
    int32_t p = kRandomStart;
    for (int32_t g = 0; g < kRandomPeriod; ++g) {
        int16_t lo = 0, hi = 0;
        for (int32_t j = 0; j < n; ++j) {
            const int16_t w = static_cast<int16_t>(static_cast<uint16_t>(pkDataRandom[(p + j) % kRandomPeriod] << 8));
            // The group's first word seeds both extremes; starting from 0 would be wrong for a
            // group with one sign throughout.
            lo = j == 0 ? w : std::min(lo, w);
            hi = j == 0 ? w : std::max(hi, w);
        }
        if (2 * g + 1 < 1024) {
            dataPattern[2 * g] = lo;
            dataPattern[2 * g + 1] = hi;
        }
        if (digDiagDbgPrt == 9)
            SYS_logMsg("i = %03d, min = 0x%02x, max = 0x%02x\n", g, (lo >> 8) & 0xFF, (hi >> 8) & 0xFF);
        // With n = 2 the groups start at entries 495, 497 and so on, and group 8 wraps to entry 0.
        p = (p + n) % kRandomPeriod;
    }
}

SHELL_FUNC(digToString);
SHELL_FUNC(xlateAcqAddr2ICnumber);
SHELL_FUNC(expectedRampValueForSS);
SHELL_FUNC(expectedRampValueForHiRes);
SHELL_FUNC(expectedRampValueForPeakDetect);
SHELL_FUNC(expectedRandomValueForPeakDetect);
