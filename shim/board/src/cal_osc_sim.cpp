// The internal calibration oscillator of the simulated board (cal_osc_sim.h).
#include "cal_osc_sim.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "acqboard.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "sysLib.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOsconWord = ACQBOARD_GTL_BASE + 4 * 0xFB;   // OSCON bit 5
constexpr uint32_t kOsconBit = 1u << 5;
constexpr int kSlots = 8;
constexpr int kDacMiddle = 0x800;
// DAC chain index (chip x 16 + chip channel) of DigPhase element 0-7.
constexpr int kDigPhaseChainIndex[kSlots] = {24, 25, 27, 26, 8, 9, 11, 10};
// Phase DAC slot of pipe j of the i-th channel, by pipes per channel.
constexpr int kSlotOf2[8] = {1, 0, 5, 4, 3, 2, 7, 6};
constexpr int kSlotOf4[8] = {1, 3, 0, 2, 5, 7, 4, 6};
constexpr int kSlotOf8[8] = {1, 5, 3, 7, 0, 4, 2, 6};
constexpr double kDefaultErrors[kSlots] = {6.0, -4.0, 3.5, -7.0, 5.0, -2.5, 8.0, -5.5};
constexpr double kMiddleCode = 128.0;

std::atomic<double> hiddenError[kSlots] = {6.0, -4.0, 3.5, -7.0, 5.0, -2.5, 8.0, -5.5};

// A fixed dither in [-0.5, 0.5) codes from the sample's address and time.
double dither(unsigned address, long long t)
{
    uint64_t x = (static_cast<uint64_t>(address) << 32) ^ static_cast<uint64_t>(t) ^ 0x9E3779B97F4A7C15ull;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5;
}

}  // namespace

void calOscSimSetTimingError(int slot, double ps)
{
    for (int i = 0; i < kSlots; ++i)
        if (slot == -1 || slot == i)
            hiddenError[i] = ps;
}

double calOscSimHiddenError(int slot) { return slot >= 0 && slot < kSlots ? hiddenError[slot].load() : 0.0; }

double calOscSimPipeDelay(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return 0.0;
    const int dac = acqboard::frontEndDacValue(kDigPhaseChainIndex[slot]);
    return hiddenError[slot].load() - (dac - kDacMiddle) / CAL_OSC_SIM_COUNTS_PER_PS;
}

void calOscSimReset()
{
    for (int i = 0; i < kSlots; ++i)
        hiddenError[i] = kDefaultErrors[i];
}

int calOscSimOn()
{
    // Read as the trigger model reads its words: no bus lock (frames fill under
    // the demultiplexers' lock); the window keeps the processor's big-endian word.
    return (__builtin_bswap32(sysBusRead32(kOsconWord)) & kOsconBit) != 0 ? 1 : 0;
}

namespace acqboard {

CalOscView calOscViewOf(const int channelOf[4], int ch)
{
    CalOscView v;
    v.on = calOscSimOn() != 0;
    if (!v.on)
        return v;
    int demuxes = 0;
    bool digitized[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) {
        if (channelOf[k] >= 0 && channelOf[k] < 4)
            digitized[channelOf[k]] = true;
        if (channelOf[k] == ch)
            ++demuxes;
    }
    int index = 0;
    for (int c = 0; c < ch; ++c)
        if (digitized[c])
            ++index;
    v.pipes = demuxes >= 4 ? 8 : demuxes >= 2 ? 4 : 2;
    v.samplePs = 800.0 / v.pipes;
    const int* slots = v.pipes == 8 ? kSlotOf8 : v.pipes == 4 ? kSlotOf4 : kSlotOf2;
    for (int j = 0; j < v.pipes; ++j) {
        const int at = v.pipes * index + j;
        v.delayPs[j] = at < 8 ? calOscSimPipeDelay(slots[at]) : 0.0;
    }
    return v;
}

unsigned char CalOscView::sample(unsigned index, long long t) const
{
    const double ps = static_cast<double>(t) * samplePs + delayPs[index % static_cast<unsigned>(pipes)];
    const double value = kMiddleCode + CAL_OSC_SIM_CODES * std::sin(2 * kPi * CAL_OSC_SIM_HZ * ps * 1e-12) +
                         dither(index, t);
    const long code = std::lround(value);
    return static_cast<unsigned char>(code < 0 ? 0 : code > 255 ? 255 : code);
}

}  // namespace acqboard

SHELL_FUNC(calOscSimSetTimingError);
SHELL_FUNC(calOscSimHiddenError);
SHELL_FUNC(calOscSimPipeDelay);
SHELL_FUNC(calOscSimReset);
SHELL_FUNC(calOscSimOn);
