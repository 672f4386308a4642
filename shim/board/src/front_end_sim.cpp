// The channels' analog front end (front_end_sim.h).
#include "front_end_sim.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <mutex>

#include "acqproc_sim.h"
#include "cal_source_sim.h"
#include "probe_comp_sim.h"
#include "shellSym.h"

namespace {

constexpr unsigned kRelayPort = 202;
constexpr unsigned kPreampPort = 203;
constexpr unsigned kDacPort = 204;
constexpr unsigned kPreampPairStrobe[2] = {1u << 1, 1u << 2};
constexpr unsigned kRelayStrobe = 1u << 5;
constexpr unsigned kDacStrobe = 1u << 6;

constexpr uint8_t kPowerOnCoils = 0x81;      // DC, 10X, 1 MOhm
constexpr uint8_t kPowerOnGainBandwidth = 0x16;   // 50 mV, full bandwidth
constexpr uint16_t kDacMidScale = 0x800;   // the chain's power-on value
constexpr double kCodesPerDivision = 25.0;
constexpr double kPlainAmplitude = 96.0;

// Relay coil bytes by attenuation (100X, 10X, 1X), termination (1 MOhm, 50 Ohm) and
// coupling (ground, AC, DC, CAL).
constexpr uint8_t kCoils[3][2][4] = {
    {{0x04, 0x54, 0x14, 0x04}, {0x04, 0x74, 0x34, 0x04}},
    {{0x04, 0xC1, 0x81, 0x01}, {0x04, 0xE1, 0xA1, 0x01}},
    {{0x04, 0x4A, 0x0A, 0x08}, {0x04, 0x6A, 0x2A, 0x08}},
};
constexpr double kAttenuation[3] = {0.01, 0.1, 1.0};
// Step sensitivity (volts per division) by preamplifier gain code; 5 is not wired.
constexpr double kSensitivity[8] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.05, 0.05};

// DAC chain value index (chip x 16 + chip channel) of each channel's DACs.
constexpr int kFineIndex[4] = {61, 57, 53, 49};
constexpr int kBalanceIndex[4] = {60, 56, 52, 48};
constexpr int kVarigainIndex[4] = {63, 59, 55, 51};
constexpr int kCoarseAcvs = 1;   // + channel

constexpr double kCoarseVolts = 1.58;
constexpr double kFineVolts = 0.086;
constexpr double kBalanceVolts = 0.107;

// Input noise in codes RMS. Triangular noise of half-width rms x sqrt(6) dithers the
// converter's rounding so that a mean follows the level smoothly.
constexpr double kDefaultNoiseRms = 0.5;
constexpr double kTriangleHalfWidthPerRms = 2.449489742783178;   // sqrt(6)
constexpr uint64_t kNoiseSeed = 0x5DEECE66DA3B9F21ull;

struct Port {
    uint64_t bits = 0;          // the last 64 bits shifted, the latest in bit 0
    uint64_t count = 0;         // bits ever shifted
    uint64_t countAtLoad = 0;   // at the last load taken from it
};

struct Channel {
    bool coilsLoaded = false;
    uint8_t coils = kPowerOnCoils;
    bool gainBandwidthLoaded = false;
    uint8_t gainBandwidth = kPowerOnGainBandwidth;
    double gainError = 0.0, offsetError = 0.0, varigainError = 0.0;
    double attenGainError[3] = {}, attenOffsetError[3] = {};
    double stepGainError[8] = {}, stepOffsetError[8] = {};
    double coarseScale = 1.0, fineScale = 1.0, balanceScale = 1.0;
    double varigainBend = 0.0;
    bool varigainFlat = false;
    uint64_t noiseState = 0;
};

struct FrontEnd {
    std::mutex m;
    Port relays, preamps, dacs;
    Channel ch[4];
    uint16_t dac[64];
    double noiseRms = kDefaultNoiseRms;
    FrontEnd()
    {
        resetDacs();
        seedNoise();
    }
    void resetDacs()
    {
        for (uint16_t& v : dac)
            v = kDacMidScale;
    }
    unsigned seeding = 0;   // counts reseeds: a view's generator copy is stale after one
    void seedNoise()
    {
        ++seeding;
        for (int k = 0; k < 4; ++k)
            ch[k].noiseState = kNoiseSeed + static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
    }
} fe;

// splitmix64: cheap, and good enough for a dither.
uint64_t nextRandom(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double uniform(uint64_t& state) { return static_cast<double>(nextRandom(state) >> 11) * 0x1.0p-53; }

// The next noise draw in codes from a channel's generator state.
double noiseOf(uint64_t& state, double rms)
{
    if (rms <= 0.0)
        return 0.0;
    const double first = uniform(state);
    const double u = first - uniform(state);
    return u * rms * kTriangleHalfWidthPerRms;
}

Port* portOf(unsigned word)
{
    switch (word) {
    case kRelayPort: return &fe.relays;
    case kPreampPort: return &fe.preamps;
    case kDacPort: return &fe.dacs;
    default: return nullptr;
    }
}

double fraction(uint32_t code) { return (static_cast<double>(code & 0xFFF) - 2048.0) / 2048.0; }

// The chip code of a DAC value: v for v >= 0x800, else 0x800 - v.
uint16_t valueOfChipCode(uint32_t code)
{
    code &= 0xFFF;
    return static_cast<uint16_t>(code >= 0x800 ? code : 0x800 - code);
}

void loadDacChain()
{
    for (int chip = 0; chip < 4; ++chip) {
        const auto word = static_cast<uint32_t>(fe.dacs.bits >> (16 * (3 - chip)) & 0xFFFF);
        fe.dac[chip * 16 + (word >> 12)] = valueOfChipCode(word);
    }
}

bool programmed(int ch)
{
    const Channel& c = fe.ch[ch];
    return (c.coilsLoaded && c.coils != kPowerOnCoils) ||
           (c.gainBandwidthLoaded && c.gainBandwidth != kPowerOnGainBandwidth) ||
           fe.dac[kVarigainIndex[ch]] != kDacMidScale;
}

constexpr int kCalCoupling = 3;

// Attenuation index and coupling of a coil byte; false for ground or no path.
bool signalPath(uint8_t coils, int* attenuation, int* coupling)
{
    // The 100X attenuator with the input relays open: CAL at 100X, and ground at any
    // attenuation. The calibrator feeds in behind the input relays, so it reaches
    // the attenuator in both (it is at 0 V whenever no calibration runs).
    if (coils == kCoils[0][0][kCalCoupling]) {
        *attenuation = 0;
        *coupling = kCalCoupling;
        return true;
    }
    for (int a = 0; a < 3; ++a)
        for (int t = 0; t < 2; ++t)
            for (int c = 1; c < 4; ++c)
                if (kCoils[a][t][c] == coils && coils != kCoils[a][t][0]) {
                    *attenuation = a;
                    *coupling = c;
                    return true;
                }
    return false;
}

// The varigain's gain for its straight-line gain x: straight over the range its
// table uses (0.25 to 1.07), then bending smoothly (same slope at the joins) towards
// no gain below it and towards the full-on gain of 1.12 above it.
double varigainGain(double x)
{
    constexpr double kLowJoin = 0.25, kHighJoin = 1.07, kFullOn = 1.12;
    if (x < kLowJoin)
        return kLowJoin * std::exp((x - kLowJoin) / kLowJoin);
    if (x > kHighJoin)
        return kHighJoin + (kFullOn - kHighJoin) * (1.0 - std::exp(-(x - kHighJoin) / (kFullOn - kHighJoin)));
    return x;
}

// What the channel takes from the co-processor: its coarse offset code and, in CAL
// coupling, the calibrator's volts. Asked only of a programmed channel (asking
// installs the co-processor), and outside our lock: the co-processor has its own.
struct CoprocInputs {
    int coarse = 0x800;
    double cvr = 0.0;
    double probe = 1.0;
};
CoprocInputs coprocInputs(int ch)
{
    bool isProgrammed = false;
    bool calCoupled = false;
    {
        std::lock_guard<std::mutex> hold(fe.m);
        isProgrammed = programmed(ch);
        int attenuation = 0, coupling = 0;
        calCoupled = signalPath(fe.ch[ch].coils, &attenuation, &coupling) && coupling == kCalCoupling;
    }
    CoprocInputs in;
    in.probe = acqprocSimProbeAttenuation(ch);
    if (!isProgrammed)
        return in;
    const int v = acqprocSimDacValue(kCoarseAcvs + ch);
    in.coarse = v < 0 ? 0x800 : v;
    if (calCoupled)
        in.cvr = cvrSimVolts();
    return in;
}

}  // namespace

void frontEndSimReset()
{
    std::lock_guard<std::mutex> hold(fe.m);
    fe.relays = fe.preamps = fe.dacs = Port{};
    for (Channel& c : fe.ch)
        c = Channel{};
    fe.resetDacs();
    fe.noiseRms = kDefaultNoiseRms;
    fe.seedNoise();
}

void frontEndSimSetNoise(double rmsCodes)
{
    std::lock_guard<std::mutex> hold(fe.m);
    fe.noiseRms = rmsCodes > 0.0 ? rmsCodes : 0.0;
}

void frontEndSimSetErrors(int ch, double gainError, double offsetError, double varigainError)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Channel& c = fe.ch[ch & 3];
    c.gainError = gainError;
    c.offsetError = offsetError;
    c.varigainError = varigainError;
}

void frontEndSimSetAttenuatorError(int ch, int attenuation, double gainError, double offsetError)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Channel& c = fe.ch[ch & 3];
    const int a = attenuation < 0 ? 0 : attenuation > 2 ? 2 : attenuation;
    c.attenGainError[a] = gainError;
    c.attenOffsetError[a] = offsetError;
}

void frontEndSimSetStepError(int ch, int step, double gainError, double offsetError)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Channel& c = fe.ch[ch & 3];
    c.stepGainError[step & 7] = gainError;
    c.stepOffsetError[step & 7] = offsetError;
}

void frontEndSimSetDacScalingErrors(int ch, double coarse, double fine, double balance)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Channel& c = fe.ch[ch & 3];
    c.coarseScale = 1.0 + coarse;
    c.fineScale = 1.0 + fine;
    c.balanceScale = 1.0 + balance;
}

void frontEndSimSetVarigainCurve(int ch, double bend, int flat)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Channel& c = fe.ch[ch & 3];
    c.varigainBend = bend;
    c.varigainFlat = flat != 0;
}

int frontEndSimProgrammed(int ch)
{
    std::lock_guard<std::mutex> hold(fe.m);
    return programmed(ch & 3) ? 1 : 0;
}

double frontEndSimDivisions(int ch, double s)
{
    return acqboard::FrontEndView(ch).divisions(s);
}

// Prints what channel ch is set to and what it makes of no input: for the shell.
int frontEndSimShow(int ch)
{
    const CoprocInputs in = coprocInputs(ch & 3);
    const acqboard::FrontEndView view(ch);
    const bool plain = view.plain();
    const double d = view.divisions(0.0);
    std::lock_guard<std::mutex> hold(fe.m);
    const Channel& c = fe.ch[ch & 3];
    std::printf("ch %d coils 0x%02x gain/bandwidth 0x%02x coarse 0x%03x fine 0x%03x balance 0x%03x varigain 0x%03x "
                "cvr %.4f V: %.4f divisions%s\n",
                ch & 3, c.coils, c.gainBandwidth, in.coarse, fe.dac[kFineIndex[ch & 3]], fe.dac[kBalanceIndex[ch & 3]],
                fe.dac[kVarigainIndex[ch & 3]], in.cvr, d, plain ? " (plain)" : "");
    return 0;
}

namespace acqboard {

void frontEndPortBit(unsigned word, unsigned bit)
{
    std::lock_guard<std::mutex> hold(fe.m);
    Port* p = portOf(word);
    if (p == nullptr)
        return;
    p->bits = p->bits << 1 | (bit & 1);
    ++p->count;
}

void frontEndStrobeStore(unsigned oldValue, unsigned newValue)
{
    std::lock_guard<std::mutex> hold(fe.m);
    const unsigned rising = newValue & ~oldValue;
    for (int pair = 0; pair < 2; ++pair) {
        Port& p = fe.preamps;
        if ((rising & kPreampPairStrobe[pair]) && p.count >= 16) {
            // Channels 1/3 on the first strobe, 2/4 on the second; the higher one first.
            Channel& first = fe.ch[pair + 2];
            Channel& second = fe.ch[pair];
            first.gainBandwidth = static_cast<uint8_t>(p.bits >> 8);
            second.gainBandwidth = static_cast<uint8_t>(p.bits);
            first.gainBandwidthLoaded = second.gainBandwidthLoaded = true;
        }
    }
    if ((rising & kDacStrobe) && fe.dacs.count - fe.dacs.countAtLoad >= 64) {
        loadDacChain();
        fe.dacs.countAtLoad = fe.dacs.count;
    }
    if (!(newValue & kRelayStrobe) && fe.relays.count >= 32 && fe.relays.count != fe.relays.countAtLoad) {
        for (int k = 0; k < 4; ++k) {
            fe.ch[k].coils = static_cast<uint8_t>(fe.relays.bits >> (8 * (3 - k)));
            fe.ch[k].coilsLoaded = true;
        }
        fe.relays.countAtLoad = fe.relays.count;
    }
}

FrontEndView::FrontEndView(int ch) : ch_(ch & 3)
{
    const CoprocInputs in = coprocInputs(ch_);
    cvr_ = in.cvr;
    probe_ = in.probe;
    int attenuation = 0;
    int coupling = 0;
    uint8_t coils = 0;
    {
        std::lock_guard<std::mutex> hold(fe.m);
        const Channel& c = fe.ch[ch_];
        plain_ = !programmed(ch_);
        noiseRms_ = fe.noiseRms;
        noise_ = c.noiseState;
        seeding_ = fe.seeding;
        if (plain_)
            return;
        coils = c.coils;
        path_ = signalPath(c.coils, &attenuation, &coupling);
        cal_ = coupling == kCalCoupling;
        atten_ = kAttenuation[attenuation];
        attenGain_ = 1.0 + c.attenGainError[attenuation];
        attenOffset_ = c.attenOffsetError[attenuation];
        bias_ = fraction(static_cast<uint32_t>(in.coarse)) * kCoarseVolts * c.coarseScale +
                fraction(fe.dac[kFineIndex[ch_]]) * kFineVolts * c.fineScale +
                fraction(fe.dac[kBalanceIndex[ch_]]) * kBalanceVolts * c.balanceScale;
        double f = fraction(fe.dac[kVarigainIndex[ch_]]);
        f += c.varigainBend * (f * f - 1.0) * 0.5;
        if (c.varigainFlat && f > 0.0)
            f = 0.0;
        varigain_ = varigainGain((f + 0.67) / 1.2) + c.varigainError;
        const unsigned outputs = static_cast<unsigned>(fe.preamps.bits & 0xFFFF);
        invert_ = (outputs >> (4 * ch_ + 3) & 1) ? -1.0 : 1.0;
        const int step = c.gainBandwidth & 7;
        sensitivity_ = kSensitivity[step];
        gain_ = 1.0 + c.gainError;
        stepGain_ = 1.0 + c.stepGainError[step];
        stepOffset_ = c.stepOffsetError[step];
        offset_ = c.offsetError;
    }
    // Outside our lock: the probe takes the co-processor's.
    const ProbeCompInputs comp = probeCompSimInputs(ch_, coupling, coils);
    compHooked_ = comp.hooked;
    compHigh_ = comp.high;
    compLow_ = comp.low;
}

FrontEndView::~FrontEndView()
{
    if (!drew_)
        return;
    std::lock_guard<std::mutex> hold(fe.m);
    if (fe.seeding == seeding_)
        fe.ch[ch_].noiseState = noise_;
}

// Divisions for input value s; the plain sine's while the channel is not programmed.
inline double FrontEndView::divisionsOf(double s) const
{
    if (plain_)
        return s * kPlainAmplitude / kCodesPerDivision;
    double input = 0.0;
    // The signal at the probe tip reaches the input divided by the probe; the
    // calibrator is inside, behind it.
    if (path_)
        input = cal_ ? cvr_ : FRONT_END_SIM_INPUT_VOLTS * s / probe_;
    if (compHooked_)
        input = s > 0.0 ? compHigh_ : compLow_;
    const double v = input * 1.0 * atten_ * attenGain_ + attenOffset_ - bias_;
    return v * varigain_ * invert_ / sensitivity_ * gain_ * stepGain_ + stepOffset_ + offset_;
}

// A level is its quiet part (the input through the stages) plus the noise, clipped;
// the plain sine has neither noise nor clipping.
double FrontEndView::quiet(double s) const
{
    if (plain_)
        return 128.0 + kPlainAmplitude * s;
    return 128.0 + kCodesPerDivision * divisionsOf(s);
}

inline double FrontEndView::noisyOf(double quietLevel)
{
    if (plain_)
        return quietLevel;
    drew_ = true;
    const double level = quietLevel + noiseOf(noise_, noiseRms_);
    return level < 0.0 ? 0.0 : level > 255.0 ? 255.0 : level;
}

double FrontEndView::divisions(double s) const { return divisionsOf(s); }

double FrontEndView::level(double s) { return noisyOf(quiet(s)); }

void FrontEndView::addNoise(double* quietLevels, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        quietLevels[i] = noisyOf(quietLevels[i]);
}

unsigned char FrontEndView::sample(double s) const
{
    const double d = divisions(s);
    if (plain_)
        return static_cast<unsigned char>(std::lround(128.0 + kPlainAmplitude * s));
    const double code = std::round(128.0 + kCodesPerDivision * d);
    return static_cast<unsigned char>(code < 0.0 ? 0.0 : code > 255.0 ? 255.0 : code);
}

unsigned char frontEndSample(int ch, double s) { return FrontEndView(ch).sample(s); }

double frontEndLevel(int ch, double s) { return FrontEndView(ch).level(s); }

unsigned short frontEndDacValue(int index)
{
    std::lock_guard<std::mutex> hold(fe.m);
    return fe.dac[index & 63];
}

bool frontEndCalCoupled(int ch)
{
    std::lock_guard<std::mutex> hold(fe.m);
    int attenuation = 0, coupling = 0;
    return signalPath(fe.ch[ch & 3].coils, &attenuation, &coupling) && coupling == kCalCoupling;
}

int frontEndPreampBandwidth(int ch)
{
    std::lock_guard<std::mutex> hold(fe.m);
    const Channel& c = fe.ch[ch & 3];
    return c.gainBandwidthLoaded ? (c.gainBandwidth >> 3) & 3 : -1;
}

}  // namespace acqboard

SHELL_FUNC(frontEndSimSetErrors);
SHELL_FUNC(frontEndSimProgrammed);
SHELL_FUNC(frontEndSimShow);
SHELL_FUNC(frontEndSimSetAttenuatorError);
SHELL_FUNC(frontEndSimSetStepError);
SHELL_FUNC(frontEndSimSetDacScalingErrors);
SHELL_FUNC(frontEndSimSetVarigainCurve);
SHELL_FUNC(frontEndSimSetNoise);
