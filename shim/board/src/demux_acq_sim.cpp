// The acquisition side of the simulated demultiplexers: frames armed by the trigger
// logic's acquisition init line (GTL word 0x45 bit 0) or run by DSP program 10,
// trigger latching, the STATUS bits, the done interrupt on the PAI, the DMA window
// and the trigger logic's status words. Everything is under the board's demux lock,
// except the making of a frame's words on the board's clock (below); the PAI is told
// only with that lock released.
#include "demux_acq_sim.h"
#include "run_once.h"

#include "cal_osc_sim.h"
#include "front_end_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "acq_trigger_sim.h"
#include "acqboard.h"
#include "acqboard_internal.h"
#include "acqboard_registers.h"
#include "boardsim.h"
#include "demux_board.h"
#include "demux_diag_sim.h"
#include "demux_dsp_sim.h"
#include "pai_sim.h"
#include "demux_step_sim.h"
#include "input_signal_sim.h"
#include <memory>
#include <mutex>
#include "shellSym.h"
#include "step_sim_board.h"
#include "ti_interp_board.h"
#include "tickLib.h"
#include "trigger_board.h"
#include "trigger_sim.h"

using acqboard::btlField;
using acqboard::demuxField;
using acqboard::FieldPlace;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kAcqInitWord = ACQBOARD_GTL_BASE + 4 * 0x45;
constexpr acqboard::FieldPlace kMisc3Fedge = acqboard::btlField("MISC3");
constexpr uint32_t kTiCountWords = ACQBOARD_GTL_BASE + 4 * 0x40;   // MTICOUNTL, H, DTICOUNTL, H
constexpr uint32_t kFreeRunWord = ACQBOARD_GTL_BASE + 4 * 0x84;    // FREERUNR bit 3
constexpr uint32_t kAutoTrigWord = ACQBOARD_GTL_BASE + 4 * 0xF7;   // PKDTFREE bit 7
constexpr uint32_t kAutoEnableWord = ACQBOARD_GTL_BASE + 4 * 0xF5;  // AUTOTRIGEN bit 4
constexpr uint32_t kAutoEnable = 1u << 4;
// The auto timers, 40 bits of 32 ns each, least significant byte first: the short
// one (SHAUTOCNTR) in words 0xA0-0xA4, the long one (LNGAUTOCNTR) in 0xA5-0xA9.
constexpr uint32_t kAutoTimerWords = ACQBOARD_GTL_BASE + 4 * 0xA0;
constexpr int kAutoTimerBytes = 5;
// The main post-trigger counter MPTCNTR: six byte elements, least significant first,
// one GTL word each; its low nibble is the BTL's MPT. Unit 64 ns.
constexpr uint32_t kMainPostCounterWords = ACQBOARD_GTL_BASE + 4 * 0x53;
constexpr int kPostCounterBytes = 6;
constexpr UINT8 kAcqDoneBits = 0xF0;                               // PAI status, active low
constexpr UINT8 kPointAvailBit = 0x02;                             // PAI status, active high
constexpr int kPaiStatusWord = 240;

constexpr FieldPlace kAgStartMsb = demuxField("AGSTARTMSB");
constexpr FieldPlace kAgStartLsb = demuxField("AGSTARTLSB");
constexpr FieldPlace kAgStopMsb = demuxField("AGSTOPMSB");
constexpr FieldPlace kAgStopLsb = demuxField("AGSTOPLSB");
constexpr FieldPlace kAgMsb = demuxField("AGMSB");
constexpr FieldPlace kAgLsb = demuxField("AGLSB");
constexpr FieldPlace kDcntr = demuxField("DCNTR");
constexpr FieldPlace kDstate = demuxField("DSTATE");
constexpr FieldPlace kTimestamp = demuxField("TIMESTAMP");
constexpr FieldPlace kIntReg = demuxField("INT_REG");
constexpr FieldPlace kAcqDoneInt = demuxField("ACQDONE_INT");
constexpr FieldPlace kAcqDoneIntEn = demuxField("ACQDONE_INTEN");
constexpr FieldPlace kSem2Int = demuxField("SEM2_INT");
constexpr FieldPlace kRastEventW = demuxField("RASTEVENTW");
constexpr FieldPlace kRastKill = demuxField("RASTKILL");
constexpr FieldPlace kDmaStartMsbs = demuxField("DMASTARTMSBS");
constexpr FieldPlace kDmaStart = demuxField("DMASTART");
constexpr FieldPlace kDmaCountMsbs = demuxField("DMACOUNTMSBS");
constexpr FieldPlace kDmaCount = demuxField("DMACOUNT");
constexpr FieldPlace kDmaData = demuxField("DMADATA");
constexpr FieldPlace kDmaEmpty = demuxField("DMAEMPTY");
constexpr FieldPlace kWordEn = demuxField("WORDEN");
constexpr FieldPlace kConvEn = demuxField("CONVEN");
constexpr FieldPlace kPms = btlField("PMS");
constexpr FieldPlace kMainBtlBits = btlField("MAINBTLBITS");
constexpr FieldPlace kDelayBtlBits = btlField("DELAYBTLBITS");
constexpr FieldPlace kMainPostNibble = btlField("MPT");
constexpr FieldPlace kDfactLsbs = demuxField("DFACTLSBS");
constexpr FieldPlace kDfactMsbs = demuxField("DFACTMSBS");
constexpr FieldPlace kDeciMode = demuxField("DECIMODE");
constexpr FieldPlace kShiftVal = demuxField("SHFTVAL");
constexpr FieldPlace kSmpInvSt = demuxField("SMPINVST");
constexpr FieldPlace kNtrlvPos = demuxField("NTRLV_POS");
constexpr FieldPlace kDntrlv = demuxField("DNTRLV");

constexpr uint32_t kRastDma = 0x80;     // DMA raster operation
constexpr uint32_t kRastTpos = 0x8000;  // trigger-position raster operation

// STATUS bits the board drives.
constexpr uint32_t kPointAvailable = 1u << 0;
constexpr uint32_t kAcqOff = 1u << 1;
constexpr uint32_t kGo = 1u << 2;
constexpr uint32_t kSequenceDone = 1u << 4;
constexpr uint32_t kNoFrameYet = 1u << 6;

// The trigger timing model (demux_acq_sim.h): base 64 samples, interpolator 800 counts.
constexpr int kTiFullScale = DEMUX_ACQ_SIM_TI_FULL_SCALE;
constexpr double kPi = 3.14159265358979323846;
// The real-time trigger timing (stopLatch), in 0.4 ns units.
constexpr double kDataPathUnits = 85.9 / 0.4;
constexpr double kMainEdgePathUnits = 18.374 / 0.4;
constexpr double kTiClockUnits = 8.0;          // 3.2 ns
constexpr int64_t kBtlCountOneUnits = 152;     // 64 ns - 3.2 ns

// Time on the board's input in units of the fastest sample interval, 0.4 ns: a
// decimation factor D puts sample t at t x D. Channel k's sine has a period of
// (50 + 25 k) samples at D = 50 (20 ns a sample): 1 us for channel 1.
constexpr int64_t kSineReferenceDecimation = 50;
constexpr int64_t kPostCounterUnit = 160;   // 64 ns in 0.4 ns
constexpr uint32_t kDeciPeak = 1;           // DECIMODE PEAK: the factor is twice D
constexpr uint32_t kDeciHiRes = 2;          // DECIMODE HIRES: a word sums the D samples
constexpr uint32_t kWordFormat = 1;         // WORDEN WORD

struct FramePlan {
    int32_t sample = -1;   // -1: the frame's middle
    double fraction = 0.0;
    bool pointSet = false;   // the fraction was given: no random phase for this frame
    DemuxFrameKind kind = DemuxFrameKind::Normal;
    int64_t stamp = -1;   // latched time-stamp counter; -1: the board's running clock
    // Where the trigger model put the trigger after the input's origin (0.4 ns units);
    // the trigger sample is the sample at or before it.
    double triggerTime = 0.0;
};

// A channel's injected samples: base + frameStep x frame + step x t (8 bits,
// two's complement), t samples after the trigger; or a step at the trigger.
struct Pattern {
    bool on = false;
    int32_t base = 0, step = 0, frameStep = 0;
    bool isStep = false;   // low before the trigger, high from the triggering sample on
    uint8_t low = 0, high = 0;
};

struct Program10 {
    int program = -1;   // the program the DSP runs
    bool armed = false;
    int place = 0;
    uint32_t frames = 0;   // frames of the sequence it takes part in (R1 25 + 1)
    uint32_t frameSize = 0, tposArray = 0, firstStart = 0, firstStop = 0, pmsMask = 0;
    bool governs = false;
    uint32_t taken = 0;   // its frames acquired in this sequence
};

struct DmaWindow {
    bool active = false;
    bool bytes = false;   // WORDEN BYTE: one sample per address, in the word's high byte
    // Address interleave: the ratio of the demultiplexers sharing the channel, this
    // one's place among them, and the place of the transfer's first sample.
    uint32_t ratio = 1, place = 0, first = 0;
    uint32_t next = 0;    // sample address: a word's (a byte's in byte mode)
    uint32_t left = 0;    // words
    uint32_t gateFirst = 0, gateLast = 0;   // the queue's first and last sample address: it wraps
    acqboard::CalOscView osc;   // the calibration oscillator as the window opened
};

struct Side {
    std::condition_variable_any cv;
    uint32_t acqCtrl = 1;   // GTL word 0x45; the init line is high at power-up
    bool legacyReports = true;
    bool autoFrames = true;
    std::chrono::microseconds frameTime{2000};
    unsigned generation = 0;   // each arming its own, so a stale timer completes nothing
    // Moves on with every change that takes back a frame whose words are being made
    // (an arming, a freeze, a completion, a sequence's start or end, a reset).
    unsigned epoch = 0;
    bool perSampleFrames = false;   // frames made sample by sample (the reference form)
    Clock::time_point since;   // of the frame being acquired
    bool armed = false;        // a single frame is being acquired
    bool doneLatched = false;
    bool doneWithheld = false;
    int framesDone = 0;
    int framesArmed = 0;
    int frameInCycle = 0;   // of the frame armed now
    std::map<int, FramePlan> plans;
    int withheld = -1;
    int abortLagTicks = 0;
    bool dmaEmptyStuck = false, dmaBusyStuck = false;
    uint32_t status[4] = {};
    DmaWindow dma[4];
    Program10 p10[4];
    bool seqOn = false;     // a program-10 sequence is armed
    bool seqEnded = false;
    int seqFrame = 0;       // next frame of the sequence
    int seqPlaces = 1;
    bool abortPending = false;
    bool abortTaken = false;   // the request bit reads 0 until the next sequence
    ULONG abortTick = 0;
    uint32_t tiCount = 0, btlBits = 0;
    uint32_t tiCountDelayed = 0;   // the delayed interpolator's count (words 0x42, 0x43)
    uint32_t triggerAddress[4] = {};   // the last frame's triggering sample, per demultiplexer
    bool autoTrigLatched = false, freeRunning = false;
    uint32_t latch84 = 0, latchF7 = 0, latchTi[4] = {};
    bool threadStarted = false;
    // Where the board's clock waits: for an arming (idle) or until clockDue. An arming
    // or a freeze wakes it only when it would otherwise act late: a start of
    // acquisition every few microseconds must not cost a thread hand-off each.
    bool clockIdle = true;
    Clock::time_point clockDue{};
    bool paiWanted = false;   // the done line as last decided
    Pattern pattern[4];         // by channel
    int32_t postSamples = -1;   // samples acquired after the trigger; -1: to the frame's end
    // The firmware's main post-trigger counter; used once stored since the reset.
    uint32_t postCounter[kPostCounterBytes] = {};
    bool postCounterStored = false;
    // Channel each demultiplexer digitizes: channel k on demultiplexer k until the
    // converters' multiplexers select anything but channel 1 after the reset.
    bool muxFollowed = false;
    int channelOf[4] = {0, 1, 2, 3};
    // The multiplexer codes of each converter's four track/holds (MUXA..MUXD), as
    // last loaded; the converters' power-up word until then.
    int trackHold[2][4] = {{0, 0, 0, 2}, {0, 0, 0, 2}};
    bool autoCycles = false;    // every frame auto-triggered
    // GTL word 0xF5; the auto trigger is enabled at power-up.
    uint32_t autoControl = kAutoEnable;
    uint32_t autoTimer[2 * kAutoTimerBytes] = {};
    Clock::duration elapsed{};   // of the frame being acquired, as the back door advanced it
    bool randomPhases = false;
    int64_t oscIndex = 0;   // next sample of the calibration oscillator's record
    int64_t transferWord = 0;   // words the current transfer delivered, across its windows
    std::mt19937 phaseRng;
};

Side& side()
{
    static auto* s = new Side;   // outlives the board thread
    return *s;
}

using Hold = std::lock_guard<std::recursive_mutex>;
std::recursive_mutex& lock() { return acqboard::demuxLock(); }

bool released(const Side& s) { return (s.acqCtrl & 1) == 0; }

uint32_t fieldValue(int demux, FieldPlace f, uint32_t member = 0) { return acqboard::demuxFieldGet(demux, f, member); }

// ---- the done line on the PAI --------------------------------------------------

bool anyDoneEnable()
{
    for (int k = 0; k < 4; ++k)
        if (fieldValue(k, kAcqDoneIntEn))
            return true;
    return false;
}

bool doneWanted(const Side& s)
{
    return s.doneLatched && !s.doneWithheld && (s.legacyReports || anyDoneEnable());
}

// Tells the PAI what the board decided; never with the demux lock held.
void syncDoneLine()
{
    static auto* applying = new std::mutex;   // decision and telling in one order; outlives exit
    std::lock_guard<std::mutex> serial(*applying);
    bool want, point;
    {
        Hold hold(lock());
        want = doneWanted(side());
        point = acqboard::rollPointAvailWanted();
        side().paiWanted = want;
    }
    auto status = static_cast<UINT8>(paiSimRegister(kPaiStatusWord) & 0xFF);
    status = want ? static_cast<UINT8>(status & ~kAcqDoneBits) : static_cast<UINT8>(status | kAcqDoneBits);
    status = point ? static_cast<UINT8>(status | kPointAvailBit) : static_cast<UINT8>(status & ~kPointAvailBit);
    paiSimSetAcqBoardStatus(status);
    paiSimSetAcqBoardInterrupt(want || point);
}

// ---- the board's input and trigger latching ------------------------------------

// The decimation factor demultiplexer k samples with (0 while none is programmed).
int64_t decimationOf(int k)
{
    const int64_t d = static_cast<int64_t>(fieldValue(k, kDfactMsbs)) << 16 | fieldValue(k, kDfactLsbs);
    if (fieldValue(k, kDeciMode) == kDeciPeak)
        return std::max<int64_t>(d / 2, 1);
    return d;
}

// The period of channel ch's input in full-rate samples: its sine's (50 + 25 ch) x
// 50, or its signal model's.
int64_t channelPeriod(int ch)
{
    return acqboard::inputSignalPeriodUnits(ch & 3, kSineReferenceDecimation * (50 + 25 * (ch & 3)));
}

// Channel ch's input (the sine's units) at a phase in periods.
double inputAt(int ch, double phase) { return acqboard::inputSignalValue(ch & 3, phase); }

// One period of channel ch's input at the full rate: sample x of channelPeriod(ch),
// made again when a signal model changes.
std::shared_ptr<const std::vector<double>> sinePeriod(int ch)
{
    // Never destroyed: the board's threads may still fill frames while the program ends.
    struct Cache {
        std::mutex lock;
        std::shared_ptr<const std::vector<double>> periods[4];
        uint32_t made[4] = {0, 0, 0, 0};
    };
    static Cache* cache = new Cache;
    auto& periods = cache->periods;
    auto& made = cache->made;
    const int c = ch & 3;
    const uint32_t generation = acqboard::inputSignalGeneration();
    std::lock_guard<std::mutex> hold(cache->lock);
    if (!periods[c] || made[c] != generation) {
        const int64_t period = channelPeriod(c);
        auto p = std::make_shared<std::vector<double>>(static_cast<size_t>(period));
        for (int64_t x = 0; x < period; ++x)
            (*p)[static_cast<size_t>(x)] = inputAt(c, static_cast<double>(x) / static_cast<double>(period));
        periods[c] = std::move(p);
        made[c] = generation;
    }
    return periods[c];
}

// Channel ch of the input, sample t after the trigger at decimation d, taken `lag`
// sample intervals late (0 <= lag < 1: an interleaved demultiplexer's place): a sine
// of its own period in time (without a decimation factor, of (50 + 25 ch) samples)
// through the channel's front end: the level the converters digitise, noise included.
double inputSample(acqboard::FrontEndView& input, int ch, int64_t t, int64_t d, double lag = 0.0)
{
    const int64_t period = channelPeriod(ch);
    if (d == 0)
        return input.level(inputAt(ch, (static_cast<double>(t) + lag) * kSineReferenceDecimation / static_cast<double>(period)));
    int64_t x = (t % period) * (d % period) % period;   // t x d in one period, exactly
    if (x < 0)
        x += period;
    if (lag == 0.0)
        return input.level((*sinePeriod(ch))[static_cast<size_t>(x)]);
    const double at = static_cast<double>(x) + lag * static_cast<double>(d);
    return input.level(inputAt(ch, at / static_cast<double>(period)));
}

// The extremes of channel ch's sine over the full-rate samples [from, from + n)
// (d != 0): a sine takes its peak where its phase passes a quarter period, else at
// an end of the span.
std::pair<double, double> sineExtremes(int ch, int64_t from, int64_t n)
{
    const int64_t period = channelPeriod(ch);
    if (acqboard::inputSignalOn(ch & 3)) {
        // A model's extremes from its table over the span (the whole period at most).
        const auto table = sinePeriod(ch);
        const int64_t count = std::min(n, period);
        const int64_t a = ((from % period) + period) % period;
        double low = (*table)[static_cast<size_t>(a)], high = low;
        for (int64_t i = 0; i < count; ++i) {
            const double v = (*table)[static_cast<size_t>((a + i) % period)];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return {low, high};
    }
    if (n >= period)
        return {-1.0, 1.0};
    const double p = static_cast<double>(period);
    const double a = static_cast<double>(((from % period) + period) % period);
    const double b = a + static_cast<double>(n - 1);
    auto passes = [&](double at) { return std::floor((b - at) / p) >= std::ceil((a - at) / p); };
    const double ends[2] = {std::sin(2.0 * kPi * a / p), std::sin(2.0 * kPi * b / p)};
    const double low = passes(0.75 * p) ? -1.0 : std::min(ends[0], ends[1]);
    const double high = passes(0.25 * p) ? 1.0 : std::max(ends[0], ends[1]);
    return {low, high};
}

// The sampling interval at decimation d in 0.4 ns units (without a factor, the
// interval that makes channel k's period 50 + 25 k samples).
double sampleUnits(int64_t d) { return d == 0 ? static_cast<double>(kSineReferenceDecimation) : static_cast<double>(d); }

// The front end of the channel a demultiplexer digitises, taken when a frame first
// needs it and held for the rest of the frame.
using FrameFrontEnd = std::optional<acqboard::FrontEndView>;

// Sample t of frame `frame` of channel ch with pattern p, sampled at decimation d;
// the input's origin lies `shift` samples before the trigger sample; a level in codes
// for the converters (a pattern's is its code).
double sampleAt(const Pattern& p, int ch, FrameFrontEnd& input, int64_t d, int frame, int64_t t, int64_t shift,
                double lag = 0.0)
{
    if (!p.on) {
        if (!input)
            input.emplace(ch);
        return inputSample(*input, ch, t + shift, d, lag);
    }
    if (p.isStep)
        return t < 0 ? p.low : p.high;
    const int64_t v = p.base + static_cast<int64_t>(p.frameStep) * frame + p.step * t;
    return static_cast<uint8_t>(v & 0xFF);
}

// Where full-rate sample (t + shift) x d lies in a period of `period` samples, worked
// out without the product (which a long post-trigger time at a large factor would
// overflow).
int64_t phaseOf(int64_t t, int64_t shift, int64_t d, int64_t period)
{
    const int64_t u = ((t % period) + (shift % period) + 2 * period) % period;
    return u * (d % period) % period;
}

// Hi-res word samples: the frame's addresses stay byte addresses, each sample two of
// them (the DMA counts words).
bool hiResWords(int k) { return fieldValue(k, kDeciMode) == kDeciHiRes && fieldValue(k, kWordEn) == kWordFormat; }

// Address interleave: the demultiplexers that share a channel (SMPINVST ratio 2, 4
// or 8) sample it in turn, each at its own decimation; the one at place p (NTRLV_POS)
// p / ratio of its sample interval after place 0. Sample n of the interleaved record
// is the sample at address n / ratio of the place n mod ratio.
// Combined with a demux interleave (DNTRLV) the places are not modelled: ratio 1.
uint32_t interleaveRatio(int k)
{
    if (fieldValue(k, kDntrlv) != 0)
        return 1;
    return 1u << std::min<uint32_t>(fieldValue(k, kSmpInvSt), 3);
}
uint32_t interleavePlace(int k) { return fieldValue(k, kNtrlvPos) % interleaveRatio(k); }
double interleaveLag(int k) { return static_cast<double>(interleavePlace(k)) / interleaveRatio(k); }
// The data path's extra delay in each address-interleave mode (ratio 1, 2, 4, 8), in
// 0.4 ns units, as the timebase's interleave skews take it off.
double interleavePathSkewUnits(int k)
{
    constexpr double kSkewNs[4] = {0.583, 0.688, 0.735, 0.0};
    return kSkewNs[std::min<uint32_t>(fieldValue(k, kSmpInvSt), 3)] / 0.4;
}

// One period of a channel's sine at the full rate (0.4 ns a sample) as the
// demultiplexer's converters give it, summed: prefix[x] is the sum of samples 0 to
// x - 1, sample x taken by converter x & 1 (the period is even, so the converters
// keep their samples from one period to the next).
struct PeriodSums {
    int64_t period = 0;
    std::vector<int64_t> prefix;

    PeriodSums(int ch, const acqboard::ConverterView& converters, FrameFrontEnd& input)
        : period(channelPeriod(ch)), prefix(static_cast<size_t>(period) + 1, 0)
    {
        if (!input)
            input.emplace(ch);
        for (int64_t x = 0; x < period; ++x)
            prefix[x + 1] = prefix[x] + converters.sample(static_cast<int>(x & 1), inputSample(*input, ch, x, 1));
    }

    // The sum of the full-rate samples at times [from, from + count).
    int64_t sum(int64_t from, int64_t count) const
    {
        const int64_t a = (from % period + period) % period;
        const int64_t rest = count % period;
        int64_t total = count / period * prefix[period];
        if (a + rest <= period)
            total += prefix[a + rest] - prefix[a];
        else
            total += prefix[period] - prefix[a] + prefix[a + rest - period];
        return total;
    }
};

// Hi-res sample t: the sum of the D full-rate samples of its interval (the two
// converters alternating), shifted right by SHFTVAL so that it fits 16 bits. A
// pattern (and any sample while no factor is set) holds its value over the interval.
uint16_t hiResWord(const Pattern& p, int ch, FrameFrontEnd& input, int64_t d, int frame, int64_t t, int64_t shift,
                   uint32_t shiftBits, const acqboard::ConverterView& converters, const std::optional<PeriodSums>& sine)
{
    const int64_t D = std::max<int64_t>(d, 1);
    int64_t total;
    if (sine && d != 0) {
        total = sine->sum(phaseOf(t, shift, D, sine->period), D);
    } else {
        const double held = sampleAt(p, ch, input, d, frame, t, shift);
        // The interval's first full-rate sample, (t + shift) x D, is even unless both are odd.
        const bool evenFirst = ((t + shift) & 1) == 0 || (D & 1) == 0;
        const int64_t evens = (D + (evenFirst ? 1 : 0)) / 2;
        total = evens * converters.sample(0, held) + (D - evens) * converters.sample(1, held);
    }
    const int64_t word = total >> std::min<uint32_t>(shiftBits, 62);
    return static_cast<uint16_t>(std::min<int64_t>(word, 0xFFFF));
}

// Samples demultiplexer k acquires after the trigger: the back door's number, else
// what the main post-trigger counter (count + 1 units of 64 ns) spans at its
// decimation, else -1 (to the frame's end).
int64_t postSamplesOf(const Side& s, int k)
{
    if (s.postSamples >= 0)
        return s.postSamples;
    const int64_t d = decimationOf(k);
    if (!s.postCounterStored || d == 0)
        return -1;
    uint64_t high = 0;
    for (int m = kPostCounterBytes - 1; m >= 0; --m)
        high = high << 8 | (s.postCounter[m] & 0xFF);
    const uint64_t units = (high << 4 | acqboard::btlFieldGet(kMainPostNibble)) + 1;
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) / kPostCounterUnit;
    if (units > limit)
        return -1;
    return static_cast<int64_t>((units * kPostCounterUnit + d - 1) / d);
}

// What demultiplexer k's part of a frame is made from, read from the side and the
// registers when the frame completes. The words follow from it and the channel's
// front end alone, so that they can be made without the board's lock.
struct FillJob {
    int k = 0, ch = 0, frame = 0;
    uint32_t start = 0, bytes = 0;
    int32_t triggerSample = 0;   // in the frame
    int64_t shift = 0;           // the input's origin, in samples before the trigger sample
    Pattern pattern;
    int64_t d = 0;       // decimation
    int64_t post = -1;   // samples after the trigger; -1: to the frame's end
    bool hiRes = false, peak = false;
    uint32_t shiftBits = 0;   // SHFTVAL
    double lag = 0.0;         // the address-interleave place's delay, in sample intervals
    acqboard::ConverterView converters;
    bool perSample = false;   // made sample by sample (the reference form)
};

FillJob fillJobOf(const Side& s, int k, int frame, uint32_t start, uint32_t bytes, int32_t triggerSample,
                  double triggerTime)
{
    FillJob j;
    j.k = k;
    j.ch = s.channelOf[k];
    j.frame = frame;
    j.start = start;
    j.bytes = bytes;
    j.triggerSample = triggerSample;
    j.pattern = s.pattern[j.ch];
    j.d = decimationOf(k);
    j.shift = static_cast<int64_t>(std::floor(triggerTime / sampleUnits(j.d)));
    j.post = postSamplesOf(s, k);
    j.hiRes = hiResWords(k);
    // SHFTVAL's word is one the DSP side latches.
    if (j.hiRes)
        j.shiftBits = (acqboard::dspLatchedWord(k, kShiftVal.word) & kShiftVal.mask()) >> kShiftVal.bit;
    j.peak = fieldValue(k, kDeciMode) == kDeciPeak && j.d != 0 && !j.pattern.on;
    j.lag = interleaveLag(k);
    j.converters = acqboard::converterViewOf(k);
    j.perSample = s.perSampleFrames;
    return j;
}

// The frame is circular memory and the acquisition runs until the post-trigger
// samples are in: each place holds the latest sample written there, so post-trigger
// samples beyond the frame's end wrap to its start over the oldest ones. Without a
// post-trigger number the acquisition ends at the frame's last place, and the samples
// before the trigger that do not fit below it lie at the frame's end. The time of
// the sample at place x, e = (x - trigger) mod length places after the trigger's:
// e + length x ((latest - e) div length) when e <= latest, else e - length.
struct FrameTimes {
    int64_t length, trigger, latest;
    int64_t of(int64_t x) const
    {
        const int64_t e = ((x - trigger) % length + length) % length;
        return e <= latest ? e + length * ((latest - e) / length) : e - length;
    }
};

// The same times place by place from place 0 on, without a division each: the
// quotient is latest div length up to e = latest mod length and one less beyond.
class FrameTimeWalk {
public:
    explicit FrameTimeWalk(const FrameTimes& f)
        : length_(f.length), e_(((0 - f.trigger) % f.length + f.length) % f.length),
          top_(f.latest >= 0 ? f.length * (f.latest / f.length) : 0), edge_(f.latest >= 0 ? f.latest % f.length : -1)
    {
    }
    int64_t next()
    {
        const int64_t t = e_ + (e_ <= edge_ ? top_ : top_ - length_);
        if (++e_ == length_)
            e_ = 0;
        return t;
    }

private:
    int64_t length_, e_, top_, edge_;
};

// Hi-res words, in both forms: word x at byte address start + 2x, the trigger's byte
// address its word's.
std::vector<uint16_t> hiResFrameWords(const FillJob& j)
{
    const int64_t words = static_cast<int64_t>(j.bytes) / 2;
    std::vector<uint16_t> out(static_cast<size_t>(std::max<int64_t>(words, 0)));
    if (words == 0)
        return out;
    const int64_t trigger = j.triggerSample / 2;
    const FrameTimes times{words, trigger, j.post >= 0 ? j.post : words - 1 - trigger};
    FrameFrontEnd input;
    std::optional<PeriodSums> sine;
    if (!j.pattern.on && j.d != 0)
        sine.emplace(j.ch, j.converters, input);
    for (int64_t x = 0; x < words; ++x)
        out[static_cast<size_t>(x)] = hiResWord(j.pattern, j.ch, input, j.d, j.frame, times.of(x), j.shift,
                                                j.shiftBits, j.converters, sine);
    return out;
}

// The reference form: every sample on its own, as the model reads.
std::vector<uint16_t> frameWordsPerSample(const FillJob& j)
{
    if (j.hiRes)
        return hiResFrameWords(j);
    const int64_t length = j.bytes;
    std::vector<uint16_t> out(j.bytes / 2);
    if (length == 0)
        return out;
    const FrameTimes times{length, j.triggerSample, j.post >= 0 ? j.post : length - 1 - j.triggerSample};
    FrameFrontEnd input;
    if (j.peak) {
        // Peak detect: each word holds the least and the greatest sample of the two
        // sample intervals it covers, taken at the full rate.
        input.emplace(j.ch);
        const int64_t period = channelPeriod(j.ch);
        for (uint32_t b = 0; b + 1 < j.bytes; b += 2) {
            const auto [low, high] = sineExtremes(j.ch, phaseOf(times.of(b), j.shift, j.d, period), 2 * j.d);
            const uint8_t lo = acqboard::storedSample(j.converters.sample(0, input->level(low)));
            const uint8_t hi = acqboard::storedSample(j.converters.sample(1, input->level(high)));
            out[b / 2] = static_cast<uint16_t>(lo << 8 | hi);
        }
        return out;
    }
    for (uint32_t b = 0; b + 1 < j.bytes; b += 2) {
        const double first = sampleAt(j.pattern, j.ch, input, j.d, j.frame, times.of(b), j.shift, j.lag);
        const uint8_t hi = acqboard::storedSample(j.converters.sample(0, first));
        const double second = sampleAt(j.pattern, j.ch, input, j.d, j.frame, times.of(b + 1), j.shift, j.lag);
        const uint8_t lo = acqboard::storedSample(j.converters.sample(1, second));
        out[b / 2] = static_cast<uint16_t>(hi << 8 | lo);
    }
    return out;
}

// The bulk form: the frame a block of places at a time, each stage over the whole
// block: the quiet levels of the input (each distinct value of a period worked out
// once), the front end's noise in sample order, the converters' codes; every value as
// the reference form gives it.
std::vector<uint16_t> frameWordsBulk(const FillJob& j)
{
    if (j.hiRes)
        return hiResFrameWords(j);
    const int64_t length = j.bytes;
    std::vector<uint16_t> out(j.bytes / 2);
    if (length < 2)
        return out;
    const int64_t usable = length & ~int64_t{1};
    FrameTimeWalk walk({length, j.triggerSample, j.post >= 0 ? j.post : length - 1 - j.triggerSample});
    const int64_t period = channelPeriod(j.ch);
    const int64_t dInPeriod = j.d % period;
    FrameFrontEnd input;
    if (!j.pattern.on)
        input.emplace(j.ch);
    // Quiet levels by phase: of the sine's samples (late by the interleave place's
    // lag), or of peak detect's least and greatest values of a word's two intervals.
    // Every sample's phase, (t + shift) x d mod period, is a multiple of
    // gcd(d, period): a frame with more samples than such phases has them in tables.
    const auto sineTable = sinePeriod(j.ch);
    const std::vector<double>& sine = *sineTable;
    auto quietOfPhase = [&](int64_t a) {
        if (j.lag == 0.0)
            return input->quiet(sine[static_cast<size_t>(a)]);
        const double at = static_cast<double>(a) + j.lag * static_cast<double>(j.d);
        return input->quiet(inputAt(j.ch, at / static_cast<double>(period)));
    };
    const int64_t step = std::gcd(dInPeriod, period);
    const bool tabled = input && j.d != 0 && usable / (j.peak ? 2 : 1) > period / step;
    std::vector<double> low, high;   // by phase
    if (tabled) {
        low.resize(static_cast<size_t>(period));
        high.resize(j.peak ? static_cast<size_t>(period) : 0);
        for (int64_t a = 0; a < period; a += step) {
            if (j.peak) {
                const auto [least, greatest] = sineExtremes(j.ch, a, 2 * j.d);
                low[static_cast<size_t>(a)] = input->quiet(least);
                high[static_cast<size_t>(a)] = input->quiet(greatest);
            } else {
                low[static_cast<size_t>(a)] = quietOfPhase(a);
            }
        }
    }

    constexpr int64_t kBlock = 4096;   // places: even, and few enough to stay in the cache
    std::vector<double> level(static_cast<size_t>(kBlock));
    // The phase of the sample at time t follows t: one step of dInPeriod a sample.
    int64_t lastT = 0, x = 0;
    bool havePhase = false;
    auto phaseAt = [&](int64_t t) {
        if (havePhase && t == lastT + 1) {
            x += dInPeriod;
            if (x >= period)
                x -= period;
        } else {
            x = phaseOf(t, j.shift, j.d, period);
            havePhase = true;
        }
        lastT = t;
        return x;
    };
    for (int64_t from = 0; from < usable; from += kBlock) {
        const int64_t n = std::min(kBlock, usable - from);
        if (j.peak) {
            // A word a pair of levels: its two intervals' least and greatest value.
            for (int64_t i = 0; i < n; i += 2) {
                const int64_t p = phaseOf(walk.next(), j.shift, j.d, period);
                walk.next();
                if (tabled) {
                    level[i] = low[static_cast<size_t>(p)];
                    level[i + 1] = high[static_cast<size_t>(p)];
                } else {
                    const auto [least, greatest] = sineExtremes(j.ch, p, 2 * j.d);
                    level[i] = input->quiet(least);
                    level[i + 1] = input->quiet(greatest);
                }
            }
        } else if (!input) {
            // A pattern's codes go to the converters as they are.
            for (int64_t i = 0; i < n; ++i)
                level[i] = sampleAt(j.pattern, j.ch, input, j.d, j.frame, walk.next(), j.shift);
        } else if (j.d == 0) {
            for (int64_t i = 0; i < n; ++i) {
                const double t = static_cast<double>(walk.next() + j.shift);
                level[i] = input->quiet(inputAt(j.ch, (t + j.lag) * kSineReferenceDecimation / static_cast<double>(period)));
            }
        } else if (tabled) {
            const double* byPhase = low.data();
            for (int64_t i = 0; i < n; ++i)
                level[i] = byPhase[phaseAt(walk.next())];
        } else {
            for (int64_t i = 0; i < n; ++i)
                level[i] = quietOfPhase(phaseAt(walk.next()));
        }
        if (input)
            input->addNoise(level.data(), static_cast<size_t>(n));
        for (int64_t i = 0; i < n; i += 2) {
            const uint8_t hi = acqboard::storedSample(j.converters.sample(0, level[i]));
            const uint8_t lo = acqboard::storedSample(j.converters.sample(1, level[i + 1]));
            out[static_cast<size_t>((from + i) / 2)] = static_cast<uint16_t>(hi << 8 | lo);
        }
    }
    return out;
}

std::vector<uint16_t> frameWords(const FillJob& j) { return j.perSample ? frameWordsPerSample(j) : frameWordsBulk(j); }

FramePlan planOf(Side& s, int frame)
{
    auto it = s.plans.find(frame);
    return it == s.plans.end() ? FramePlan{} : it->second;
}

uint64_t clockCounts(const Side&) { return acqboard::demuxClockNow(); }

// What the frame that triggers now is: its phase drawn once for all demultiplexers,
// its counter, auto-triggered when the cycles are.
FramePlan framePlan(Side& s, int frame)
{
    FramePlan plan = planOf(s, frame);
    if (s.randomPhases && !plan.pointSet)
        plan.fraction = std::uniform_real_distribution<double>(0.0, 1.0)(s.phaseRng);
    if (plan.stamp < 0)
        plan.stamp = static_cast<int64_t>(clockCounts(s));
    if (s.autoCycles)
        plan.kind = DemuxFrameKind::Auto;
    return plan;
}

// The trigger model's say on the frame (trigger_sim.h): its trigger time and the
// fraction that follows from it, or an auto trigger when it found no trigger. A
// trigger point or random phase set through the back door keeps the frame's data
// and fraction as they were.
unsigned patternedChannels(const Side& s)
{
    unsigned patterned = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (s.pattern[ch].on)
            patterned |= 1u << ch;
    return patterned;
}

void applyTriggerModel(Side& s, FramePlan& plan, uint32_t bytes)
{
    const unsigned patterned = patternedChannels(s);
    const double unit = sampleUnits(decimationOf(0));
    const acqboard::TriggerPlacement placed = acqboard::triggerPlaceFrame(unit, bytes, patterned);
    if (!placed.modelled)
        return;
    if (placed.autoTriggered) {
        if (plan.kind == DemuxFrameKind::Normal)
            plan.kind = DemuxFrameKind::Auto;
        return;
    }
    if (plan.pointSet || s.randomPhases)
        return;
    plan.triggerTime = placed.time;
    plan.fraction = placed.time / unit - std::floor(placed.time / unit);
}

// The trigger point as the latched registers give it back (demux_acq_sim.h): the
// address is the trigger sample, the BTL count 1 and the interpolator count
// 800 x (1 - fraction) make up the fraction (at least one count either side).
struct Latch {
    uint32_t address;
    uint32_t btl, ti;
    uint32_t tiDelayed;
    uint16_t decimationCount[2];   // DCNTR elements 0 (high) and 1
    uint16_t stamp[3];
};

Latch latchFor(uint32_t start, uint32_t bytes, const FramePlan& plan)
{
    int32_t sample = plan.sample < 0 ? static_cast<int32_t>(bytes / 2) : plan.sample;
    if (sample >= static_cast<int32_t>(bytes))
        sample = static_cast<int32_t>(bytes) - 1;
    long counts = std::lround((1.0 - plan.fraction) * kTiFullScale);
    counts = std::min<long>(std::max<long>(counts, 1), kTiFullScale - 1);
    Latch l{};
    l.address = start + static_cast<uint32_t>(sample);
    l.btl = 1;
    l.ti = l.tiDelayed = static_cast<uint32_t>(counts);
    // Element 0 the least significant 16 bits of the 48-bit counter.
    const uint64_t stamp = static_cast<uint64_t>(plan.stamp) & 0xFFFFFFFFFFFFull;
    l.stamp[0] = static_cast<uint16_t>(stamp);
    l.stamp[1] = static_cast<uint16_t>(stamp >> 16);
    l.stamp[2] = static_cast<uint16_t>(stamp >> 32);
    return l;
}

void latchTrigger(Side& s, int k, const Latch& l, DemuxFrameKind kind)
{
    acqboard::diagFrameLatched(k);
    acqboard::demuxFieldSet(k, kAgMsb, l.address >> 16);
    acqboard::demuxFieldSet(k, kAgLsb, l.address & 0xFFFF);
    acqboard::demuxFieldSet(k, kDcntr, l.decimationCount[0], 0);
    acqboard::demuxFieldSet(k, kDcntr, l.decimationCount[1], 1);
    acqboard::demuxFieldSet(k, kDstate, 0);
    for (uint32_t m = 0; m < 3; ++m)
        acqboard::demuxFieldSet(k, kTimestamp, l.stamp[m], m);
    acqboard::btlFieldSet(kMainBtlBits, l.btl);
    acqboard::btlFieldSet(kDelayBtlBits, l.btl);
    // With MISC3 FEDGE the interpolators measure the fast edge (ti_interp_sim.h), not
    // the frame's trigger: their counts and metastability bits stay.
    if (acqboard::btlFieldGet(kMisc3Fedge) == 0) {
        acqboard::btlFieldSet(kPms, acqboard::triggerStatusPms(kind == DemuxFrameKind::Metastable ? 3 : 0));
        s.tiCount = l.ti;
        s.tiCountDelayed = l.tiDelayed;
    }
    s.btlBits = l.btl;
    s.autoTrigLatched = kind == DemuxFrameKind::Auto;
    s.freeRunning = kind == DemuxFrameKind::Auto;
}

uint32_t gateStart(int k) { return (fieldValue(k, kAgStartMsb) << 16 | fieldValue(k, kAgStartLsb)) * 32; }
uint32_t gateStop(int k) { return (fieldValue(k, kAgStopMsb) << 16 | fieldValue(k, kAgStopLsb)) * 32; }

// Frame of the cycle a per-frame arming acquires, from where its gate lies: frame n
// of the engine's layout starts at 1024 + n x frame size.
int frameOfGate()
{
    const uint32_t start = gateStart(0), stop = gateStop(0);
    if (stop < start || start < 1024)
        return 0;
    return static_cast<int>((start - 1024) / (stop - start + 32));
}

// ---- per-frame acquisition --------------------------------------------------

// Tells the board's clock of an arming or a freeze when it waits for one, or for a
// time later than the frame now acquired needs; else it looks again at its time.
void wakeClock(Side& s)
{
    if (s.clockIdle || s.clockDue > s.since + s.frameTime)
        s.cv.notify_all();
}

void arm(Side& s)
{
    s.armed = true;
    s.since = Clock::now();
    s.elapsed = {};
    ++s.generation;
    ++s.epoch;
    ++s.framesArmed;
    s.frameInCycle = frameOfGate();
    for (int k = 0; k < 4; ++k)
        if (!acqboard::diagIgnoresFrames(k))
            s.status[k] = (s.status[k] & ~(kPointAvailable | kAcqOff)) | kGo;
    wakeClock(s);
}

// With a decimation factor set the board runs on its real clock (one sample every
// D x 0.4 ns) and latches where the acquisition stopped. The edge is in the samples
// 85.9 ns (the data path, plus the address-interleave mode's skew) after it reaches
// the input, the trigger reaches the latch the main edge comparator path's 18.374 ns
// after it: the timebase takes the trigger type's skew off the data path's delay.
// The acquisition stops 64 ns - 3.2 ns (BTL count 1) and the post-trigger samples
// after the edge of the 3.2 ns clock at or before the trigger; the interpolator
// counts from the trigger to that clock's next edge. The address latched is the
// address pipeline's 64 bytes, less a point, before the last point acquired, and the
// decimation counter holds the clocks from the stop to the next sample.
Latch stopLatch(const Side& s, int k, const Latch& trigger, const FramePlan& plan, uint32_t start, uint32_t bytes)
{
    const int64_t d = decimationOf(k);
    if (d == 0 || bytes == 0)
        return trigger;
    const int64_t post = std::max<int64_t>(postSamplesOf(s, k), 0);
    // In hi-res words a point is two bytes.
    const int64_t width = hiResWords(k) ? 2 : 1;
    const int64_t triggerPoint = static_cast<int64_t>(trigger.address) / width;
    const double latchAt = (static_cast<double>(triggerPoint) + plan.fraction) * static_cast<double>(d) +
                           (kDataPathUnits + interleavePathSkewUnits(k) - kMainEdgePathUnits);
    const double edge = std::floor(latchAt / kTiClockUnits) * kTiClockUnits;
    const auto stop = static_cast<int64_t>(edge) + kBtlCountOneUnits + post * d;
    const int64_t last = stop / d;   // the last point acquired (point x at x D units)
    const int64_t length = bytes;
    const int64_t at = last * width - start + width - 64;
    Latch l = trigger;
    l.address = start + static_cast<uint32_t>((at % length + length) % length);
    l.btl = 1;
    const auto toNextSample = static_cast<uint32_t>((d - stop % d) % d);
    l.decimationCount[0] = static_cast<uint16_t>(toNextSample >> 16);
    l.decimationCount[1] = static_cast<uint16_t>(toNextSample & 0xFFFF);
    const double toNextEdge = 1.0 - (latchAt - edge) / kTiClockUnits;   // (0, 1] of a clock
    l.ti = acqboard::tiInterpCountFor(0, toNextEdge);
    l.tiDelayed = acqboard::tiInterpCountFor(1, toNextEdge);
    return l;
}

// The step generator's frame: its memories, the latched trigger point, the done
// report; the interpolator's done bit is set once the lock is released.
bool completeStepFrame(Side& s)
{
    if (!s.armed)
        return false;
    const uint32_t start = gateStart(0);
    const uint32_t bytes = gateStop(0) >= start ? gateStop(0) + 32 - start : 0;
    const acqboard::StepFramePlan p = acqboard::stepPlanFrame(start, bytes);
    Latch l{};
    l.address = p.address;
    l.btl = p.btlBits;
    l.ti = l.tiDelayed = p.tiCount;
    const uint64_t stamp = clockCounts(s) & 0xFFFFFFFFFFFFull;
    for (uint32_t m = 0; m < 3; ++m)
        l.stamp[m] = static_cast<uint16_t>(stamp >> (16 * m));
    for (int k = 0; k < 4; ++k) {
        if (acqboard::diagIgnoresFrames(k))
            continue;
        const uint32_t kStart = gateStart(k);
        const uint32_t kBytes = gateStop(k) >= kStart ? gateStop(k) + 32 - kStart : p.length;
        for (uint32_t b = 0; b + 1 < kBytes; b += 2) {
            const uint8_t hi = acqboard::stepSample(p, k, kStart + b);
            const uint8_t lo = acqboard::stepSample(p, k, kStart + b + 1);
            acqboard::dspMemWrite(k, kStart + b, static_cast<uint16_t>(hi << 8 | lo));
        }
        latchTrigger(s, k, l, DemuxFrameKind::Normal);
        s.triggerAddress[k] = l.address;
        s.status[k] = (s.status[k] & ~kGo) | kPointAvailable | kAcqOff;
    }
    s.armed = false;
    s.doneLatched = true;
    s.doneWithheld = false;
    ++s.framesDone;
    return true;
}

// ---- program 10 ------------------------------------------------------------

uint32_t framesOfPlace(const Program10& p, int places)
{
    return p.frames > static_cast<uint32_t>(p.place) ? (p.frames - p.place + places - 1) / places : 0;
}

bool governed(const Side& s, int k)
{
    bool anyGoverns = false;
    for (const Program10& p : s.p10)
        anyGoverns |= p.armed && p.governs;
    return s.p10[k].armed && (s.p10[k].governs || !anyGoverns);
}

void endSequence(Side& s)
{
    s.seqEnded = true;
    ++s.epoch;
    for (int k = 0; k < 4; ++k) {
        if (governed(s, k))
            s.status[k] |= kSequenceDone;
        acqboard::demuxFieldSet(k, kSem2Int, 0);   // the DSP took the abort request
    }
    s.abortPending = false;
    s.abortTaken = true;
    s.cv.notify_all();
}

// The abort is answered once its lag has passed on the kernel clock.
void answerAbort(Side& s)
{
    if (s.seqOn && !s.seqEnded && s.abortPending &&
        static_cast<long>(tickGet() - s.abortTick) >= s.abortLagTicks)
        endSequence(s);
}

bool sequenceRuns(Side& s)
{
    answerAbort(s);
    return s.seqOn && !s.seqEnded && released(s);
}

void writeElement(int k, uint32_t address, const Latch& l)
{
    const uint16_t words[10] = {static_cast<uint16_t>(l.address >> 16),
                                static_cast<uint16_t>(l.address & 0xFFFF),
                                l.decimationCount[0],
                                l.decimationCount[1],
                                0,
                                static_cast<uint16_t>(l.btl & 0xFF),   // reserved byte 0, BTL bits
                                static_cast<uint16_t>(l.ti & 0x1FFF),  // count high, low
                                l.stamp[0],
                                l.stamp[1],
                                l.stamp[2]};
    for (int w = 0; w < 10; ++w)
        acqboard::dspMemWrite(k, address + 2 * w, words[w]);
}

// A frame that completes, as it was taken: what each demultiplexer gets and latches.
// Its words are made from the jobs alone (makeFrameWords); the commit writes them and
// latches, unless the frame was taken back meanwhile (the side's epoch moved on).
struct FramePart {
    bool on = false;
    FillJob job;
    Latch latched{};              // what the demultiplexer latches (stopLatch)
    uint32_t triggerAddress = 0;  // the frame's triggering sample
    uint32_t element = 0;         // program 10: the trigger-position element's address
    std::vector<uint16_t> words;
};
struct FrameWork {
    unsigned epoch = 0;
    bool sequence = false;   // program 10's next frame, else the armed frame
    bool rejected = false;   // program 10 arms a rejected metastable frame again
    int frame = 0;
    DemuxFrameKind kind = DemuxFrameKind::Normal;
    FramePart part[4];
};

// Lets the board's lock go between the pieces of a commit (the frame clock), or
// keeps it (the back doors, whose callers hold it).
using Yield = std::function<void()>;

// Words written under the lock at a time: a piece the processor, an interrupt routine
// or another task waiting for the lock never waits long for.
constexpr size_t kCommitWords = 1u << 15;

// Takes the armed frame of that generation (any when 0).
std::optional<FrameWork> takeArmedFrame(Side& s, unsigned generation)
{
    if (!s.armed || (generation != 0 && generation != s.generation))
        return std::nullopt;
    FrameWork w;
    w.frame = s.frameInCycle;
    FramePlan plan = framePlan(s, w.frame);
    const uint32_t start = gateStart(0);
    const uint32_t bytes = gateStop(0) >= start ? gateStop(0) + 32 - start : 0;
    applyTriggerModel(s, plan, bytes);
    const Latch l = latchFor(start, bytes, plan);
    for (int k = 0; k < 4; ++k) {
        if (acqboard::diagIgnoresFrames(k))
            continue;
        FramePart& p = w.part[k];
        const uint32_t kStart = gateStart(k);
        const uint32_t kBytes = gateStop(k) >= kStart ? gateStop(k) + 32 - kStart : 0;
        p.on = true;
        p.job = fillJobOf(s, k, w.frame, kStart, kBytes, static_cast<int32_t>(l.address - start), plan.triggerTime);
        p.latched = stopLatch(s, k, l, plan, start, bytes);
        p.triggerAddress = l.address;
    }
    if (plan.kind == DemuxFrameKind::Metastable)
        s.plans[w.frame].kind = DemuxFrameKind::Normal;   // once
    w.kind = plan.kind;
    w.epoch = s.epoch;
    return w;
}

// Takes the next frame of the sequence on the DSPs whose place it is; none when the
// sequence does not run or has no frame left (which ends it).
std::optional<FrameWork> takeSequenceFrame(Side& s)
{
    if (!sequenceRuns(s))
        return std::nullopt;
    const int f = s.seqFrame;
    FramePlan plan = framePlan(s, f);
    bool rejected = false;
    bool any = false;
    uint32_t frameBytes = 0;
    for (const Program10& p : s.p10) {
        if (p.armed && p.place == f % s.seqPlaces && static_cast<uint32_t>(f) < p.frames) {
            any = true;
            rejected |= plan.kind == DemuxFrameKind::Metastable && p.pmsMask != 0;
            frameBytes = p.firstStop + 32 - p.firstStart;
        }
    }
    if (plan.kind == DemuxFrameKind::Metastable)
        s.plans[f].kind = DemuxFrameKind::Normal;   // once
    if (!any) {
        endSequence(s);
        return std::nullopt;
    }
    FrameWork w;
    w.sequence = true;
    w.frame = f;
    w.epoch = s.epoch;
    if (rejected) {
        w.rejected = true;   // the DSP arms the same frame again
        return w;
    }
    applyTriggerModel(s, plan, frameBytes);
    for (int k = 0; k < 4; ++k) {
        const Program10& p = s.p10[k];
        if (!p.armed || p.place != f % s.seqPlaces || static_cast<uint32_t>(f) >= p.frames)
            continue;
        FramePart& part = w.part[k];
        const uint32_t j = static_cast<uint32_t>(f / s.seqPlaces);
        const uint32_t start = p.firstStart + j * p.frameSize;
        const uint32_t bytes = p.firstStop + 32 - p.firstStart;
        const Latch l = latchFor(start, bytes, plan);
        part.on = true;
        part.job = fillJobOf(s, k, f, start, bytes, static_cast<int32_t>(l.address - start), plan.triggerTime);
        part.latched = stopLatch(s, k, l, plan, start, bytes);
        part.triggerAddress = l.address;
        part.element = p.tposArray + j * 20;
    }
    w.kind = plan.kind;
    return w;
}

// The frame's samples, from its jobs only: the frame clock makes them without the lock.
void makeFrameWords(FrameWork& w)
{
    for (FramePart& p : w.part)
        if (p.on)
            p.words = frameWords(p.job);
}

// Writes a part's words into its memory a piece at a time; false once the frame was
// taken back (the memory keeps what was written until then, as after a freeze).
bool writeFrameWords(Side& s, const FrameWork& w, int k, const Yield& yield)
{
    const FramePart& p = w.part[k];
    for (size_t at = 0; at < p.words.size(); at += kCommitWords) {
        if (at > 0)
            yield();
        if (s.epoch != w.epoch)
            return false;
        if (!w.sequence && acqboard::diagIgnoresFrames(k))
            return true;   // it left the frames meanwhile
        acqboard::dspMemWriteWords(k, p.job.start + 2 * static_cast<uint32_t>(at), p.words.data() + at,
                                   std::min(kCommitWords, p.words.size() - at));
    }
    return s.epoch == w.epoch;
}

// Ends the armed frame; true when it completed (the done line must be told). A
// demultiplexer that left the frames meanwhile (a diagnostic's forced acquisition
// owns its memory now) keeps its memory and registers.
bool commitArmedFrame(Side& s, const FrameWork& w, const Yield& yield)
{
    for (int k = 0; k < 4; ++k) {
        if (!w.part[k].on || acqboard::diagIgnoresFrames(k))
            continue;
        if (!writeFrameWords(s, w, k, yield))
            return false;
    }
    if (s.epoch != w.epoch || !s.armed)
        return false;
    for (int k = 0; k < 4; ++k) {
        const FramePart& p = w.part[k];
        if (!p.on || acqboard::diagIgnoresFrames(k))
            continue;
        latchTrigger(s, k, p.latched, w.kind);
        s.triggerAddress[k] = p.triggerAddress;
        s.status[k] = (s.status[k] & ~kGo) | kPointAvailable | kAcqOff;
    }
    s.armed = false;
    s.doneLatched = true;
    s.doneWithheld = w.frame == s.withheld;
    ++s.framesDone;
    ++s.epoch;
    return true;
}

// Ends the sequence's frame; true when the DSPs took it (or arm a rejected one again).
bool commitSequenceFrame(Side& s, const FrameWork& w, const Yield& yield)
{
    if (w.rejected)
        return s.epoch == w.epoch;
    for (int k = 0; k < 4; ++k)
        if (w.part[k].on && !writeFrameWords(s, w, k, yield))
            return false;
    if (s.epoch != w.epoch)
        return false;
    for (int k = 0; k < 4; ++k) {
        const FramePart& p = w.part[k];
        if (!p.on)
            continue;
        latchTrigger(s, k, p.latched, w.kind);
        writeElement(k, p.element, p.latched);
        s.triggerAddress[k] = p.triggerAddress;
        ++s.p10[k].taken;
    }
    // Every DSP of the sequence sees every trigger: each counts the sequence's frames,
    // the one that acquires the last frame tells the engine how many there were.
    for (int k = 0; k < 4; ++k)
        if (s.p10[k].armed)
            acqboard::dspSetR1(k, 35, acqboard::dspR1Value(k, 35) + 1);
    ++s.framesDone;
    ++s.seqFrame;
    ++s.epoch;
    for (int k = 0; k < 4; ++k)
        if (s.p10[k].armed)
            s.status[k] &= ~kNoFrameYet;
    bool done = true;
    for (int k = 0; k < 4; ++k)
        if (governed(s, k) && s.p10[k].taken < framesOfPlace(s.p10[k], s.seqPlaces))
            done = false;
    if (done)
        endSequence(s);
    return true;
}

// The back doors' forms, all under the caller's lock.
bool completeFrame(Side& s, unsigned generation)
{
    std::optional<FrameWork> w = takeArmedFrame(s, generation);
    if (!w)
        return false;
    makeFrameWords(*w);
    return commitArmedFrame(s, *w, [] {});
}

bool sequenceFrame(Side& s)
{
    std::optional<FrameWork> w = takeSequenceFrame(s);
    if (!w)
        return false;
    makeFrameWords(*w);
    return commitSequenceFrame(s, *w, [] {});
}

int32_t signed24(uint32_t v) { return static_cast<int32_t>(v << 8) >> 8; }

// The trigger-position raster operation arms the program on that DSP.
void armProgram10(Side& s, int k)
{
    Program10& p = s.p10[k];
    if (p.program != 10)
        return;
    if (!s.seqOn || s.seqEnded) {
        s.seqOn = true;
        s.seqEnded = false;
        s.seqFrame = 0;
        s.abortPending = false;
        for (Program10& q : s.p10)
            q.armed = false;
    }
    s.seqPlaces = static_cast<int>(acqboard::dspRegisterValue(k, 0x21) & 0xFFFFFF) + 1;
    p.armed = true;
    p.place = s.seqPlaces - 1 - signed24(acqboard::dspRegisterValue(k, 0x22) & 0xFFFFFF);
    if (p.place < 0 || p.place >= s.seqPlaces)
        p.armed = false;   // no place in this sequence
    p.frames = acqboard::dspR1Value(k, 25) + 1;
    p.frameSize = acqboard::dspR1Value(k, 20);
    p.tposArray = acqboard::dspR1Value(k, 22);
    p.firstStart = acqboard::dspR1Value(k, 23);
    p.firstStop = acqboard::dspR1Value(k, 24);
    p.pmsMask = acqboard::dspR1Value(k, 26);
    p.governs = acqboard::dspR1Value(k, 30) == 1;
    p.taken = 0;
    ++s.epoch;
    s.abortTaken = false;
    s.status[k] = (s.status[k] & ~kSequenceDone) | kNoFrameYet;
    acqboard::demuxFieldSet(k, kSem2Int, 0);
    s.since = Clock::now();
    s.elapsed = {};
    s.cv.notify_all();
}

// ---- the board's clock --------------------------------------------------------

// ---- the auto trigger ----------------------------------------------------------

// The auto timer that runs for a frame: the short one while the trigger runs free
// (the last frame was auto-triggered), the long one otherwise.
Clock::duration autoTime(const Side& s)
{
    const uint32_t* bytes = s.autoTimer + (s.freeRunning ? 0 : kAutoTimerBytes);
    uint64_t units = 0;
    for (int i = kAutoTimerBytes - 1; i >= 0; --i)
        units = units << 8 | (bytes[i] & 0xFF);
    return std::chrono::nanoseconds(units * 32);
}

// How long after its arming (or the sequence's previous frame) the next frame
// completes: one frame time when it finds a trigger (or the board places it); without
// one, when the auto timer runs out, and never with the auto trigger disabled.
std::optional<Clock::duration> frameNeeds(const Side& s)
{
    const Clock::duration frame = s.frameTime;
    // A quiet step path with the auto trigger off: only the step's edge or a forced
    // trigger triggers (demux_step_sim.h); the calibrations that balance the channels
    // on that path force their frames.
    if (acqboard::stepHoldsFrames() && !(s.autoControl & kAutoEnable) && !acqboard::triggerForcePending())
        return std::nullopt;
    if (s.autoCycles || !acqboard::triggerFrameFindsNoTrigger(patternedChannels(s)))
        return frame;
    if (!(s.autoControl & kAutoEnable))
        return std::nullopt;
    return std::max(frame, autoTime(s));
}

// Completes the frame acquired now: the armed one or the sequence's next. Its words
// are made with the lock let go, and written a piece at a time, so that a frame of
// any length keeps the lock no longer than a piece. True when the done line must be told.
bool acquireNext(Side& s, unsigned generation, std::unique_lock<std::recursive_mutex>& lk)
{
    const bool single = s.armed;
    std::optional<FrameWork> w = single ? takeArmedFrame(s, generation) : takeSequenceFrame(s);
    if (!w)
        return false;
    lk.unlock();
    makeFrameWords(*w);
    lk.lock();
    const Yield yield = [&] {
        lk.unlock();
        std::this_thread::yield();
        lk.lock();
    };
    if (single)
        return commitArmedFrame(s, *w, yield);
    if (commitSequenceFrame(s, *w, yield)) {
        s.since = Clock::now();
        s.elapsed = {};
    }
    return false;
}

// Frames that trigger by themselves: one frame time after arming (or after the
// sequence's previous frame), a frame without a trigger when the auto timer runs out.
// A frame that waits is looked at again every frame time: an edge, a force or the
// auto trigger enabled ends its wait.
void frameClock()
{
    Side& s = side();
    std::unique_lock<std::recursive_mutex> lk(lock());
    for (;;) {
        s.clockIdle = true;
        s.cv.wait(lk, [&] { return s.autoFrames && (s.armed || sequenceRuns(s)); });
        s.clockIdle = false;
        const unsigned generation = s.generation;
        auto due = s.since + s.frameTime;
        bool changed = false;
        for (;;) {
            s.clockDue = due;
            changed = s.cv.wait_until(lk, due, [&] { return !s.autoFrames || s.generation != generation; });
            if (changed)
                break;
            if (!s.armed && !sequenceRuns(s)) {
                changed = true;   // completed through the back door meanwhile
                break;
            }
            const auto needs = frameNeeds(s);
            const auto now = Clock::now();
            if (needs && s.since + *needs <= now)
                break;
            due = needs ? std::min(s.since + *needs, now + s.frameTime) : now + s.frameTime;
        }
        if (changed)
            continue;
        const bool tell = acquireNext(s, generation, lk);
        if (tell) {
            lk.unlock();
            syncDoneLine();
            lk.lock();
        }
    }
}

void startClock(Side& s)
{
    if (!s.threadStarted && s.autoFrames) {
        s.threadStarted = true;
        std::thread(frameClock).detach();
    }
}

// ---- the acquisition init line ----------------------------------------------

// A store into GTL word 0x45; true when the done line must be told.
bool storeAcqCtrl(uint32_t value)
{
    Side& s = side();
    Hold hold(lock());
    const uint32_t old = s.acqCtrl;
    s.acqCtrl = value;
    if (value & 1) {
        if (!(old & 1)) {
            acqboard::rollReevaluate();
            // The freeze stops a frame in progress and clears its report.
            for (uint32_t& st : s.status)
                st = (st & ~kGo) | (s.armed ? kAcqOff : 0u);
            s.armed = false;
            ++s.generation;
            ++s.epoch;
            s.doneLatched = false;
            wakeClock(s);
            return true;
        }
        return false;
    }
    if (old & 1) {
        if (acqboard::rollWanted()) {
            // The demultiplexers roll instead of acquiring a frame.
            acqboard::rollReevaluate();
            return false;
        }
        if (s.seqOn && !s.seqEnded) {
            s.since = Clock::now();
            s.elapsed = {};
            ++s.generation;
            ++s.epoch;
            for (int k = 0; k < 4; ++k)
                if (s.p10[k].armed)
                    s.status[k] |= kGo;
        } else {
            arm(s);
        }
        startClock(s);
        wakeClock(s);
    }
    return false;
}

BoardsimDevice acqCtrlDevice()
{
    return {[](uint32_t offset, int size) {
                Hold hold(lock());
                return acqboard::laneRead(side().acqCtrl, offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                uint32_t word, old;
                {
                    Hold hold(lock());
                    old = side().acqCtrl;
                    word = acqboard::laneWrite(side().acqCtrl, offset, size, value);
                }
                if (storeAcqCtrl(word))
                    syncDoneLine();
                if (!(old & 1) && (word & 1) && !acqboard::triggerTestMode())
                    acqboard::triggerStatusInitRaised();
                if ((old & 1) && !(word & 1)) {
                    if (acqboard::triggerTestMode()) {
                        acqboard::triggerTestModeRearm();
                    } else {
                        acqboard::triggerStatusAcqInit();
                        acqboard::tiInterpAcqInit(word);
                    }
                }
            }};
}

// Interpolator counts (words 0x40-0x43), the free-running bit (0x84 bit 3) and the
// latched auto trigger (0xF7 bit 7); the other bits keep what is stored.
BoardsimDevice tiCountDevice()
{
    return {[](uint32_t offset, int size) {
                Hold hold(lock());
                const Side& s = side();
                const uint32_t word = offset / 4;
                // The high words carry 5 count bits; bits 5-7 (MMETADET, DMETADET in
                // bit 7) read as stored.
                const uint32_t bits = (word & 1) ? 0x1Fu : 0xFFu;
                const uint32_t ti = word < 2 ? s.tiCount : s.tiCountDelayed;
                const uint32_t count = (word & 1) ? (ti >> 8) & 0x1F : ti & 0xFF;
                return acqboard::laneRead((s.latchTi[word] & ~bits) | count, offset & 3, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                Hold hold(lock());
                uint32_t& w = side().latchTi[offset / 4];
                w = acqboard::laneWrite(w, offset & 3, size, value);
            }};
}

BoardsimDevice bitDevice(uint32_t Side::*latch, uint32_t bit, bool Side::*flag)
{
    return {[=](uint32_t offset, int size) {
                Hold hold(lock());
                const Side& s = side();
                return acqboard::laneRead(((s.*latch) & ~bit) | ((s.*flag) ? bit : 0u), offset, size);
            },
            [=](uint32_t offset, int size, uint32_t value) {
                Hold hold(lock());
                side().*latch = acqboard::laneWrite(side().*latch, offset, size, value);
            }};
}

// Words of the side that decide when a frame without a trigger completes: the
// auto-trigger enable (GTL 0xF5) and the auto timers' bytes (0xA0-0xA9).
BoardsimDevice autoWordsDevice(uint32_t* (*words)(Side&))
{
    return {[=](uint32_t offset, int size) {
                Hold hold(lock());
                return acqboard::laneRead(words(side())[offset / 4], offset & 3, size);
            },
            [=](uint32_t offset, int size, uint32_t value) {
                Hold hold(lock());
                Side& s = side();
                uint32_t& w = words(s)[offset / 4];
                w = acqboard::laneWrite(w, offset & 3, size, value);
                s.cv.notify_all();
            }};
}

// The main post-trigger counter's bytes (GTL words 0x53-0x58, bits 0-7).
BoardsimDevice postCounterDevice()
{
    return {[](uint32_t offset, int size) {
                Hold hold(lock());
                return acqboard::laneRead(side().postCounter[offset / 4], offset & 3, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                Hold hold(lock());
                Side& s = side();
                uint32_t& w = s.postCounter[offset / 4];
                w = acqboard::laneWrite(w, offset & 3, size, value);
                s.postCounterStored = true;
            }};
}

// ---- the DMA window -------------------------------------------------------------

void showDmaEmpty(Side& s, int k)
{
    const bool empty = s.dmaEmptyStuck || !(s.dma[k].active && s.dma[k].left > 0);
    acqboard::demuxFieldSet(k, kDmaEmpty, empty ? 1 : 0);
}

void openDma(Side& s, int k)
{
    DmaWindow& d = s.dma[k];
    // While the calibration oscillator runs, the channel's record is its sine as
    // the pipes sample it in turn, numbered from the transfer's first word (the
    // first window opened while none has words left) on, whichever demultiplexers
    // deliver it.
    bool transferring = false;
    for (const DmaWindow& w : s.dma)
        transferring |= w.active && w.left > 0;
    if (!transferring)
        s.oscIndex = s.transferWord = 0;
    d.osc = acqboard::calOscViewOf(s.channelOf, s.channelOf[k]);
    d.osc.on = d.osc.on && !s.pattern[s.channelOf[k]].on;
    d.active = true;
    d.bytes = fieldValue(k, kWordEn) == 0;
    d.gateFirst = gateStart(k);
    d.gateLast = gateStop(k) + 31;
    if (hiResWords(k)) {
        // The queue's edges are byte addresses, the window's word addresses.
        d.gateFirst /= 2;
        d.gateLast /= 2;
    }
    // With an address interleave the start is the interleaved record's sample: this
    // demultiplexer's address is its quotient by the ratio.
    const uint32_t start = fieldValue(k, kDmaStartMsbs) << 16 | fieldValue(k, kDmaStart);
    d.ratio = hiResWords(k) ? 1 : interleaveRatio(k);
    d.place = interleavePlace(k);
    d.first = start % d.ratio;
    d.next = start / d.ratio;
    d.left = fieldValue(k, kDmaCountMsbs) << 16 | fieldValue(k, kDmaCount);
    showDmaEmpty(s, k);
}

// A run of words channel A takes under the lock: no store can come between them,
// so each window's conversion bit is read once and its empty bit set after the run,
// to what it would have read after the window's last word.
struct FeedRun {
    int convert[4] = {-1, -1, -1, -1};
    unsigned fed = 0;   // windows that gave words
};

uint16_t nextDmaWord(Side& s, int k, FeedRun* run = nullptr)
{
    DmaWindow& d = s.dma[k];
    uint16_t w;
    if (d.osc.on) {
        const int64_t n = s.oscIndex++;
        w = static_cast<uint16_t>(acqboard::storedSample(d.osc.sample(static_cast<unsigned>(n), n)) << 8);
        d.next = d.next == d.gateLast && d.gateLast > d.gateFirst ? d.gateFirst : d.next + 1;
    } else if (d.bytes) {
        const uint16_t pair = acqboard::dspMemRead(k, d.next & ~1u);
        // Words the DSP wrote hold their even address's sample in the low byte. The
        // conversion clips the extremes of every byte: the converter's lowest code
        // (0x80 stored) reads as the under-range level, not as the null sample.
        const bool lowFirst = acqboard::dspWordFromPort(k, d.next & ~1u);
        if (run && run->convert[k] < 0)
            run->convert[k] = fieldValue(k, kConvEn) != 0 ? 1 : 0;
        const bool convert = run ? run->convert[k] == 1 : fieldValue(k, kConvEn) != 0;
        const uint32_t byte = ((d.next & 1) != lowFirst) ? pair & 0xFF : pair >> 8;
        w = static_cast<uint16_t>(byte << 8);
        if (convert && byte == 0x80)
            w = 0x8001;
        else if (convert && byte == 0x7F)
            w = 0x7FFF;
        w = acqboard::diagDmaWord(k, d.next, w);
        d.next = d.next == d.gateLast && d.gateLast > d.gateFirst ? d.gateFirst : d.next + 1;
    } else {
        // A word is a sample: the queue's sample addresses are word addresses.
        w = acqboard::diagDmaWord(k, 2 * d.next, acqboard::dspMemRead(k, 2 * d.next));
        d.next = d.next == d.gateLast && d.gateLast > d.gateFirst ? d.gateFirst : d.next + 1;
    }
    --d.left;
    ++s.transferWord;
    if (run)
        run->fed |= 1u << k;
    else
        showDmaEmpty(s, k);
    return w;
}

// The window that delivers the transfer's next word: the first with words left; with
// an address interleave the windows of the ratio take turns by place, from the
// place of the first sample on, so that the record comes in time order.
int windowFeeding(const Side& s)
{
    for (int k = 0; k < 4; ++k) {
        const DmaWindow& d = s.dma[k];
        if (!d.active || d.left == 0)
            continue;
        if (d.ratio <= 1)
            return k;
        const auto place = static_cast<uint32_t>((d.first + s.transferWord) % d.ratio);
        for (int j = 0; j < 4; ++j) {
            const DmaWindow& w = s.dma[j];
            if (w.active && w.left > 0 && w.ratio == d.ratio && w.place == place)
                return j;
        }
        return k;
    }
    return -1;
}

void feedChannelA(std::vector<UINT8>& bytes, size_t most)
{
    Side& s = side();
    Hold hold(lock());
    const int k = windowFeeding(s);
    if (k < 0 && !s.dmaBusyStuck) {
        acqboard::rasterFeed(bytes, most);   // no acquisition window: a fast raster map, if any
        return;
    }
    if (k < 0 || s.dmaBusyStuck)
        return;
    FeedRun run;
    for (size_t n = most / 2; n > 0; --n) {
        // Interleaved windows take turns word by word.
        const int from = windowFeeding(s);
        if (from < 0)
            break;
        // Words as the processor reads them, in its own byte order.
        const uint16_t w = nextDmaWord(s, from, &run);
        UINT8 b[2];
        std::memcpy(b, &w, 2);
        bytes.push_back(b[0]);
        bytes.push_back(b[1]);
    }
    for (int j = 0; j < 4; ++j)
        if (run.fed & (1u << j))
            showDmaEmpty(s, j);
}

bool wakePai = false;   // a window opened under the lock; told after it

}  // namespace

// ---- hooks ------------------------------------------------------------------------

namespace acqboard {

void demuxStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    Side& s = side();
    demuxClockStored(k, word, before, after);
    diagStored(k, word, before, after);
    stepDemuxStored(k, word, before, after);
    rollStored(k, word, before, after);
    auto rose = [&](FieldPlace f, uint32_t bits) {
        return word == f.word && (after & (bits << f.bit)) && !(before & (bits << f.bit));
    };
    rasterStored(k, word, before, after);
    // Raster operations are events: every store of RASTEVENTW with the bit is one.
    const bool operation = word == kRastEventW.word;
    if (operation && (after & (kRastTpos << kRastEventW.bit)) && s.p10[k].program == 10)
        armProgram10(s, k);
    if (operation && (after & (kRastDma << kRastEventW.bit))) {
        openDma(s, k);
        wakePai = true;
    }
    if (rose(kRastKill, 1)) {
        s.dma[k].active = false;
        showDmaEmpty(s, k);
    }
    // Writing the done bit 1, or the whole interrupt register 0, takes the report back.
    if (word == kAcqDoneInt.word && (after & kAcqDoneInt.mask())) {
        s.doneLatched = false;
        demuxFieldSet(k, kAcqDoneInt, 0);
    }
    if (word == kIntReg.word && (after & kIntReg.mask()) == 0)
        s.doneLatched = false;
    if (rose(kSem2Int, 1) && s.seqOn && !s.seqEnded && !s.abortPending) {
        s.abortPending = true;
        s.abortTick = tickGet();
        answerAbort(s);
    }
    // A store reaching the other demultiplexers after the DSPs took the request
    // (the broadcast window) does not set it again.
    if (word == kSem2Int.word && s.abortTaken && (after & kSem2Int.mask()))
        demuxFieldSet(k, kSem2Int, 0);
}

bool demuxLoad(int demux, uint32_t word, uint32_t* value)
{
    Side& s = side();
    if (demux >= 0 && rollLoad(demux, word, value))
        return true;
    if (rasterLoad(demux, word, value))
        return true;
    if (demux >= 0 && diagLoad(demux, word, value))
        return true;
    if (word != kDmaData.word)
        return false;
    const int k = demux >= 0 ? demux : windowFeeding(s);
    if (k < 0 || !s.dma[k].active || s.dma[k].left == 0)
        return false;
    *value = (demuxWordRead(k, word) & ~kDmaData.mask()) | (nextDmaWord(s, k) << kDmaData.bit);
    return true;
}

void afterDemuxStore()
{
    bool wake;
    {
        Hold hold(lock());
        wake = wakePai;
        wakePai = false;
    }
    if (wake)
        paiWake();
    syncDoneLine();
}

void setDemuxStatusBits(int demux, uint32_t set, uint32_t clear)
{
    Hold hold(lock());
    uint32_t& st = side().status[demux & 3];
    st = (st & ~clear) | set;
}

int acqChannelOf(int demux)
{
    Hold hold(lock());
    return side().channelOf[demux & 3];
}

uint32_t demuxStatus(int demux)
{
    Side& s = side();
    Hold hold(lock());
    answerAbort(s);
    return s.status[demux & 3];
}

void dspProgramStarted(int demux, int program)
{
    Hold hold(lock());
    Program10& p = side().p10[demux & 3];
    p.program = program;
    p.armed = false;
    ++side().epoch;
    rasterDspProgram(demux & 3, program);
}

void dspWasReset(int demux)
{
    Side& s = side();
    Hold hold(lock());
    s.p10[demux & 3].armed = false;
    ++s.epoch;
    rasterDspProgram(demux & 3, -1);
    bool any = false;
    for (const Program10& p : s.p10)
        any |= p.armed;
    if (!any)
        s.seqOn = false;
}

void converterWordsLoaded(uint32_t element0, uint32_t element1)
{
    // MUXA bits 13-14, MUXB 15-16, MUXC 17-18, MUXD 19-20: code c selects channel c + 1.
    // Demultiplexer A takes element 0's MUXC, B its MUXA, C element 1's MUXC, D its MUXA
    // (each with the neighbour of the same channel). The converters' power-up word
    // 0x100000 has MUXD 2 and the others 0, which no connection writes.
    constexpr uint32_t kMuxBits = 0xFFu << 13;
    constexpr uint32_t kPowerUpMux = 0x100000u & kMuxBits;
    auto code = [](uint32_t word, int bit) { return static_cast<int>((word >> bit) & 3); };
    Hold hold(lock());
    Side& s = side();
    for (int m = 0; m < 4; ++m) {
        s.trackHold[0][m] = code(element0, 13 + 2 * m);
        s.trackHold[1][m] = code(element1, 13 + 2 * m);
    }
    if (!s.muxFollowed && (element0 & kMuxBits) == kPowerUpMux && (element1 & kMuxBits) == kPowerUpMux)
        return;
    s.muxFollowed = true;
    s.channelOf[0] = code(element0, 17);
    s.channelOf[1] = code(element0, 13);
    s.channelOf[2] = code(element1, 17);
    s.channelOf[3] = code(element1, 13);
}

uint32_t gtlStatusMask(uint32_t busAddress)
{
    switch (busAddress) {
    case kTiCountWords:
    case kTiCountWords + 8:
        return 0xFF;
    case kTiCountWords + 4:
    case kTiCountWords + 12:
        return 0x1F;
    case kFreeRunWord:
        return 1u << 3;
    case kAutoTrigWord:
        return 1u << 7;
    default:
        return 0;
    }
}

bool acqSideStepFrame()
{
    bool done = false;
    {
        Hold hold(lock());
        done = completeStepFrame(side());
        side().cv.notify_all();
    }
    if (!done)
        return false;
    syncDoneLine();
    triggerSimSetStatus(1u << 3);   // MTIDONE
    return true;
}

void acqSideSetTiCounts(uint32_t main, uint32_t delayed, bool mainMetastable, bool delayedMetastable)
{
    Hold hold(lock());
    Side& s = side();
    s.tiCount = main & 0x1FFF;
    s.tiCountDelayed = delayed & 0x1FFF;
    // MMETADET and DMETADET: bit 7 of the high words.
    s.latchTi[1] = mainMetastable ? (s.latchTi[1] | 0x80u) : (s.latchTi[1] & ~0x80u);
    s.latchTi[3] = delayedMetastable ? (s.latchTi[3] | 0x80u) : (s.latchTi[3] & ~0x80u);
}

void acqSideInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(kAcqInitWord, 4, acqCtrlDevice());
        acqboard::stepGenInstall();
        boardsimAttachDevice(kTiCountWords, 16, tiCountDevice());
        boardsimAttachDevice(kFreeRunWord, 4, bitDevice(&Side::latch84, 1u << 3, &Side::freeRunning));
        boardsimAttachDevice(kAutoTrigWord, 4, bitDevice(&Side::latchF7, 1u << 7, &Side::autoTrigLatched));
        boardsimAttachDevice(kMainPostCounterWords, 4 * kPostCounterBytes, postCounterDevice());
        boardsimAttachDevice(kAutoEnableWord, 4, autoWordsDevice([](Side& s) { return &s.autoControl; }));
        boardsimAttachDevice(kAutoTimerWords, 4 * 2 * kAutoTimerBytes,
                             autoWordsDevice([](Side& s) { return s.autoTimer; }));
        paiSetChannelASource(feedChannelA);
    });
}

}  // namespace acqboard

// ---- back doors ---------------------------------------------------------------------

namespace {

void resetSide(bool legacyReports)
{
    acqboardRegistersInstall();
    demuxDspSimInstall();
    {
        Side& s = side();
        Hold hold(lock());
        s.acqCtrl = 1;
        s.legacyReports = legacyReports;
        s.autoFrames = true;
        s.frameTime = std::chrono::microseconds(2000);
        ++s.generation;
        ++s.epoch;
        s.armed = false;
        s.doneLatched = false;
        s.doneWithheld = false;
        s.framesDone = s.framesArmed = 0;
        s.frameInCycle = 0;
        s.plans.clear();
        s.withheld = -1;
        s.abortLagTicks = 0;
        s.dmaEmptyStuck = s.dmaBusyStuck = false;
        for (int k = 0; k < 4; ++k) {
            s.status[k] = 0;
            s.dma[k] = DmaWindow{};
            s.p10[k] = Program10{};
            showDmaEmpty(s, k);
        }
        s.seqOn = s.seqEnded = s.abortPending = s.abortTaken = false;
        s.seqFrame = 0;
        s.seqPlaces = 1;
        s.tiCount = s.tiCountDelayed = s.btlBits = 0;
        s.autoTrigLatched = s.freeRunning = false;
        acqboard::demuxClockReset();
        for (Pattern& p : s.pattern)
            p = Pattern{};
        s.postSamples = -1;
        std::fill(std::begin(s.postCounter), std::end(s.postCounter), 0u);
        s.postCounterStored = false;
        s.muxFollowed = false;
        for (int k = 0; k < 4; ++k)
            s.channelOf[k] = k;
        s.autoCycles = s.randomPhases = false;
        s.perSampleFrames = false;
        s.autoControl = kAutoEnable;
        std::fill(std::begin(s.autoTimer), std::end(s.autoTimer), 0u);
        s.elapsed = {};
        acqboard::rollReset();
        acqboard::rasterReset();
        s.cv.notify_all();
    }
    syncDoneLine();
}

template <typename F>
auto withSide(F f)
{
    acqboardRegistersInstall();
    demuxDspSimInstall();
    Hold hold(lock());
    return f(side());
}

}  // namespace

void demuxAcqSimReset()
{
    demuxDspSimInstall();
    demuxDspSimReset();   // the acquisition memories and the DSPs too
    resetSide(false);
    acqboard::calSimReset();
    demuxStepSimReset();
    demuxDiagSimReset();
}

void demuxAcqSimSetAutoFrames(bool on, int frameMicroseconds)
{
    withSide([&](Side& s) {
        s.autoFrames = on;
        s.frameTime = std::chrono::microseconds(frameMicroseconds);
        if (s.armed || s.seqOn)
            startClock(s);
        s.cv.notify_all();
    });
}

bool demuxAcqSimTrigger()
{
    const bool done = withSide([](Side& s) {
        if (!s.armed && !sequenceRuns(s))
            return false;
        if (!frameNeeds(s))
            return false;   // no trigger and the auto trigger off
        if (s.armed)
            return completeFrame(s, 0);
        return sequenceFrame(s);
    });
    syncDoneLine();
    return done;
}

bool demuxAcqSimElapse(int microseconds)
{
    const bool done = withSide([&](Side& s) {
        if (!s.armed && !sequenceRuns(s))
            return false;
        s.elapsed += std::chrono::microseconds(microseconds);
        const auto needs = frameNeeds(s);
        if (!needs || s.elapsed < *needs)
            return false;
        if (s.armed)
            return completeFrame(s, 0);
        s.elapsed = {};
        return sequenceFrame(s);
    });
    syncDoneLine();
    return done;
}

void demuxAcqSimSetTriggerPoint(int frame, int32_t sample, double fraction)
{
    withSide([&](Side& s) {
        s.plans[frame].sample = sample;
        s.plans[frame].fraction = fraction;
        s.plans[frame].pointSet = true;
    });
}

void demuxAcqSimSetFrameKind(int frame, DemuxFrameKind kind)
{
    withSide([&](Side& s) { s.plans[frame].kind = kind; });
}

void demuxAcqSimWithholdDoneInterrupt(int frame)
{
    withSide([&](Side& s) { s.withheld = frame; });
}

void demuxAcqSimSetAbortLagTicks(int ticks)
{
    withSide([&](Side& s) { s.abortLagTicks = ticks; });
}

void demuxAcqSimSetDmaEmptyStuck(bool stuck)
{
    withSide([&](Side& s) {
        s.dmaEmptyStuck = stuck;
        for (int k = 0; k < 4; ++k)
            showDmaEmpty(s, k);
    });
}

void demuxAcqSimSetDmaBusyStuck(bool stuck)
{
    withSide([&](Side& s) { s.dmaBusyStuck = stuck; });
    acqboard::paiWake();
}

uint16_t demuxAcqSimPeek(int demux, uint32_t byteAddress)
{
    demuxDspSimInstall();
    return acqboard::dspMemRead(demux, byteAddress);
}

void demuxAcqSimPoke(int demux, uint32_t byteAddress, uint16_t value)
{
    demuxDspSimInstall();
    acqboard::dspMemWrite(demux, byteAddress, value);
}

int demuxAcqSimFramesAcquired()
{
    return withSide([](Side& s) { return s.framesDone; });
}

void demuxAcqSimSetPattern(int channel, int32_t base, int32_t step, int32_t frameStep)
{
    withSide([&](Side& s) {
        for (int k = 0; k < 4; ++k)
            if (channel < 0 || channel == k)
                s.pattern[k] = Pattern{true, base, step, frameStep};
    });
}

void demuxAcqSimSetStep(int channel, int low, int high)
{
    withSide([&](Side& s) {
        for (int k = 0; k < 4; ++k) {
            if (channel < 0 || channel == k) {
                s.pattern[k] = Pattern{};
                s.pattern[k].on = s.pattern[k].isStep = true;
                s.pattern[k].low = static_cast<uint8_t>(low);
                s.pattern[k].high = static_cast<uint8_t>(high);
            }
        }
    });
}

int demuxAcqSimChannelOf(int demux)
{
    return withSide([&](Side& s) { return s.channelOf[demux & 3]; });
}

int demuxAcqSimTrackHoldChannel(int converter, int trackHold)
{
    return withSide([&](Side& s) { return s.trackHold[converter & 1][trackHold & 3]; });
}

int32_t demuxAcqSimPostTriggerSamples(int demux)
{
    return withSide([&](Side& s) {
        return static_cast<int32_t>(std::min<int64_t>(postSamplesOf(s, demux & 3), INT32_MAX));
    });
}

uint32_t demuxAcqSimTriggerAddress(int demux)
{
    return withSide([&](Side& s) { return s.triggerAddress[demux & 3]; });
}

uint32_t demuxAcqSimDecimation(int demux)
{
    return withSide([&](Side&) { return static_cast<uint32_t>(decimationOf(demux & 3)); });
}

void demuxAcqSimClearPatterns()
{
    withSide([](Side& s) {
        for (Pattern& p : s.pattern)
            p = Pattern{};
    });
}

void demuxAcqSimSetPostTriggerSamples(int32_t samples)
{
    withSide([&](Side& s) { s.postSamples = samples < 0 ? -1 : samples; });
}

void demuxAcqSimSetFrameTimeStamp(int frame, int64_t counts)
{
    withSide([&](Side& s) { s.plans[frame].stamp = counts < 0 ? -1 : counts & 0xFFFFFFFFFFFFll; });
}

void demuxAcqSimSetAutoTriggeredCycles(bool on)
{
    withSide([&](Side& s) { s.autoCycles = on; });
}

void demuxAcqSimSetRandomPhases(bool on, uint32_t seed)
{
    withSide([&](Side& s) {
        s.randomPhases = on;
        s.phaseRng.seed(seed);
    });
}

// ---- for the earlier trigger-sequencing back door ----------------------------------

namespace acqboard {

void acqSideReset(bool legacyReports) { resetSide(legacyReports); }

bool acqInitReleased() { return released(side()); }

int64_t demuxDecimation(int k) { return decimationOf(k & 3); }

uint8_t rollInputSample(int k, int64_t t, int64_t d)
{
    FrameFrontEnd input;
    const Side& s = side();
    const int ch = s.channelOf[k & 3];
    const long code = std::lround(sampleAt(s.pattern[ch], ch, input, d, 0, t, 0));
    return static_cast<uint8_t>(code < 0 ? 0 : code > 255 ? 255 : code);
}

void syncAcqBoardLines() { syncDoneLine(); }

bool acqSideArmed()
{
    return withSide([](Side& s) { return s.armed; });
}

int acqSideFramesArmed()
{
    return withSide([](Side& s) { return s.framesArmed; });
}

void demuxFramesPerSample(bool on)
{
    withSide([&](Side& s) { s.perSampleFrames = on; });
}

bool acqSideCompleteFrame()
{
    const bool done = withSide([](Side& s) { return completeFrame(s, 0); });
    syncDoneLine();
    return done;
}

}  // namespace acqboard

namespace {
// Shell forms: whole-number arguments only.
void demuxAcqSimSetFrameKindOf(int frame, int kind)
{
    demuxAcqSimSetFrameKind(frame, static_cast<DemuxFrameKind>(kind & 3));
}
void demuxAcqSimSetTriggerPointOf(int frame, int sample, int fractionOf800)
{
    demuxAcqSimSetTriggerPoint(frame, sample, fractionOf800 / 800.0);
}
}  // namespace

SHELL_FUNC(demuxAcqSimReset);
SHELL_FUNC(demuxAcqSimSetAutoFrames);
SHELL_FUNC(demuxAcqSimTrigger);
SHELL_FUNC_AS("demuxAcqSimSetFrameKind", &demuxAcqSimSetFrameKindOf);
SHELL_FUNC_AS("demuxAcqSimSetTriggerPoint", &demuxAcqSimSetTriggerPointOf);
SHELL_FUNC(demuxAcqSimWithholdDoneInterrupt);
SHELL_FUNC(demuxAcqSimSetAbortLagTicks);
SHELL_FUNC(demuxAcqSimSetDmaEmptyStuck);
SHELL_FUNC(demuxAcqSimSetDmaBusyStuck);
SHELL_FUNC(demuxAcqSimPeek);
SHELL_FUNC(demuxAcqSimPoke);
SHELL_FUNC(demuxAcqSimFramesAcquired);
SHELL_FUNC(demuxAcqSimSetPattern);
SHELL_FUNC(demuxAcqSimClearPatterns);
SHELL_FUNC(demuxAcqSimSetStep);
SHELL_FUNC(demuxAcqSimChannelOf);
SHELL_FUNC(demuxAcqSimTrackHoldChannel);
SHELL_FUNC(demuxAcqSimPostTriggerSamples);
SHELL_FUNC(demuxAcqSimDecimation);
SHELL_FUNC(demuxAcqSimTriggerAddress);
SHELL_FUNC(demuxAcqSimSetPostTriggerSamples);
SHELL_FUNC(demuxAcqSimSetFrameTimeStamp);
SHELL_FUNC(demuxAcqSimSetAutoTriggeredCycles);
SHELL_FUNC(demuxAcqSimElapse);
SHELL_FUNC(demuxAcqSimSetRandomPhases);
