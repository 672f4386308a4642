// Forced acquisitions from the demultiplexers' diagnostic data sources
// (demux_diag_sim.h). Everything runs under the demux lock: the hooks are called
// with it held, the back doors take it.
#include "demux_diag_sim.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "acqproc_sim.h"
#include "demux_board.h"
#include "shellSym.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr FieldPlace kDiagReg = demuxField("DIAGREG");
constexpr FieldPlace kFacqInt = demuxField("FACQINT");
constexpr FieldPlace kFgo = demuxField("FGO");
constexpr FieldPlace kDataSrc = demuxField("DATASRC");
constexpr FieldPlace kIntReg = demuxField("INT_REG");
constexpr FieldPlace kAgMsb = demuxField("AGMSB");
constexpr FieldPlace kAgLsb = demuxField("AGLSB");
constexpr FieldPlace kAgStartMsb = demuxField("AGSTARTMSB");
constexpr FieldPlace kAgStartLsb = demuxField("AGSTARTLSB");
constexpr FieldPlace kAgStopMsb = demuxField("AGSTOPMSB");
constexpr FieldPlace kAgStopLsb = demuxField("AGSTOPLSB");
constexpr FieldPlace kDeciMode = demuxField("DECIMODE");
constexpr FieldPlace kDfactMsbs = demuxField("DFACTMSBS");
constexpr FieldPlace kDfactLsbs = demuxField("DFACTLSBS");
constexpr FieldPlace kBreg = demuxField("BREG");

constexpr uint32_t kPointAvailable = 1u << 0;
constexpr uint32_t kAcqOff = 1u << 1;
constexpr uint32_t kGo = 1u << 2;
constexpr int kDefaultClocksPerPoll = 1024;
constexpr uint32_t kRandomSeed = 0x1E2;
constexpr int kRandomPipeDelay = 16;
constexpr int kRandomPeriod = 511;
constexpr uint32_t kBregElements = 16;
// A run's gate can be large; a stop fills no more than this many samples, which
// covers every diagnostic read-back.
constexpr uint32_t kMostFilledSamples = 0x10000;
// Sample clocks of a full-speed run: 20 ms at 2.5 GS/s.
constexpr uint64_t kFullSpeedClocks = 50000000;

enum Source { Ecl = 0, IntRamp = 1, PsuRamp = 2, Processor = 3 };
enum DeciMode { SubSample = 0, Peak = 1, HiRes = 2 };

struct Run {
    bool started = false;   // FACQINT seen: clock 0 is set
    bool running = false;   // FGO high
    bool polled = false;
    bool fullSpeed = false;   // stopped after filling its whole queue over and over
    uint32_t counterAtStop = 0;
    uint64_t clocks = 0;    // sample clocks taken
    uint32_t samples = 0;   // samples written
    uint32_t lfsr = kRandomSeed;
    int lfsrIndex = 0;      // index of the code the shift register holds
    // The group being decimated.
    uint64_t groupClocks = 0;
    int groupMin = 0, groupMax = 0, groupLast = 0;
    uint32_t groupSum = 0;
    uint8_t recent[kBregElements] = {};   // the last codes, newest last
};

struct Faults {
    int stuckLevel[2][8];   // [pipe][bit]: -1 free, 0 or 1
    int droppedChip = -1, droppedBit = -1;
    int deadStatusBit = -1;
    int stuckDataBit = -1, stuckDataLevel = 0;
    int shortedBitA = -1, shortedBitB = -1;
    int stuckRegWord = -1, stuckRegBit = 0, stuckRegLevel = 0;   // bit of the register file's word
};

struct Diag {
    Run run[4];
    Faults faults[4];
    int runs[4] = {};
    int clocksPerPoll = kDefaultClocksPerPoll;
    Diag()
    {
        for (Faults& f : faults)
            std::fill(&f.stuckLevel[0][0], &f.stuckLevel[0][0] + 16, -1);
    }
};

Diag& diag()
{
    // Never destroyed: firmware tasks may still reach the board while the process exits.
    static Diag& d = *new Diag;
    return d;
}

uint32_t field(int k, FieldPlace f) { return acqboard::demuxFieldGet(k, f); }

uint32_t decimation(int k)
{
    const uint32_t d = field(k, kDfactMsbs) << 16 | field(k, kDfactLsbs);
    return d == 0 ? 1 : d;
}

uint32_t gateStartByte(int k) { return (field(k, kAgStartMsb) << 16 | field(k, kAgStartLsb)) * 32; }
uint32_t gateEndByte(int k) { return ((field(k, kAgStopMsb) << 16 | field(k, kAgStopLsb)) + 1) * 32; }

void writeByte(int k, uint32_t byteAddress, uint8_t value)
{
    const uint32_t even = byteAddress & ~1u;
    uint16_t w = acqboard::dspMemRead(k, even);
    w = (byteAddress & 1) ? static_cast<uint16_t>((w & 0xFF00) | value)
                          : static_cast<uint16_t>((w & 0x00FF) | (value << 8));
    acqboard::dspMemWrite(k, even, w);
}

// What a run's clocks read of the registers: none of them changes while the lock
// is held, so one reading serves a whole advance.
struct Setup {
    int source = Ecl;
    int mode = SubSample;
    uint32_t decimation = 1;
    uint32_t gateStart = 0, gateEnd = 0;
    uint8_t processorCode = 0;   // uP: the high byte of the last word stored to DSPPD
    uint8_t inputCode = 0;       // ECL: the channel's level
};

Setup setupOf(int k)
{
    Setup u;
    u.source = static_cast<int>(field(k, kDataSrc));
    u.mode = static_cast<int>(field(k, kDeciMode));
    u.decimation = decimation(k);
    u.gateStart = gateStartByte(k);
    u.gateEnd = gateEndByte(k);
    if (u.source == Processor)
        u.processorCode = static_cast<uint8_t>(acqboard::dspLatchedWord(k, 0x11) >> 8);
    if (u.source == Ecl) {
        const int dac = acqprocSimDacValue(1 + acqboard::acqChannelOf(k));
        const int v = dac < 0 ? 2047 : std::clamp(dac, 0, 4095);
        u.inputCode = static_cast<uint8_t>(std::lround(v * 255.0 / 4095.0));
    }
    return u;
}

// The code the source gives at the run's present clock.
uint8_t sourceCode(const Setup& u, Run& r)
{
    switch (u.source) {
    case IntRamp:
        return static_cast<uint8_t>(r.clocks & 0xFF);
    case PsuRamp: {
        // The register runs ahead of the memory by the pipe's delay: clock t stores
        // the code of index t - 16 (mod 511).
        const int want = static_cast<int>(((static_cast<int64_t>(r.clocks) - kRandomPipeDelay) % kRandomPeriod +
                                           kRandomPeriod) % kRandomPeriod);
        if (want < r.lfsrIndex) {
            r.lfsr = kRandomSeed;
            r.lfsrIndex = 0;
        }
        while (r.lfsrIndex < want) {
            const uint32_t b = ((r.lfsr & 1) == ((r.lfsr >> 5) & 1)) ? 1u : 0u;
            r.lfsr = (r.lfsr >> 1) | (b << 8);
            ++r.lfsrIndex;
        }
        return static_cast<uint8_t>(r.lfsr & 0xFF);
    }
    case Processor:
        return u.processorCode;
    default:
        return u.inputCode;
    }
}

uint8_t pipeCode(const Faults& f, int pipe, uint8_t code)
{
    for (int b = 0; b < 8; ++b) {
        if (f.stuckLevel[pipe][b] == 1)
            code = static_cast<uint8_t>(code | (1u << b));
        else if (f.stuckLevel[pipe][b] == 0)
            code = static_cast<uint8_t>(code & ~(1u << b));
    }
    return code;
}

bool roomFor(const Setup& u, const Run& r, uint32_t bytes)
{
    return u.gateStart + r.samples + bytes <= u.gateEnd && r.samples < kMostFilledSamples;
}

// One sample clock: the decimator takes the code and writes what completes a group.
void clockOnce(int k, const Setup& u, Run& r)
{
    const uint8_t code = sourceCode(u, r);
    std::copy(r.recent + 1, r.recent + kBregElements, r.recent);
    r.recent[kBregElements - 1] = code;
    const uint32_t d = u.decimation;
    const int mode = u.mode;
    const int s = static_cast<int8_t>(code ^ 0x80);
    if (r.groupClocks == 0) {
        r.groupMin = r.groupMax = s;
        r.groupSum = 0;
    }
    r.groupMin = std::min(r.groupMin, s);
    r.groupMax = std::max(r.groupMax, s);
    r.groupSum += code;
    r.groupLast = code;
    ++r.clocks;
    if (++r.groupClocks < d)
        return;
    r.groupClocks = 0;
    const uint32_t at = u.gateStart + r.samples;
    if (mode == Peak) {
        if (roomFor(u, r, 2)) {
            writeByte(k, at, static_cast<uint8_t>(r.groupMin));
            writeByte(k, at + 1, static_cast<uint8_t>(r.groupMax));
            r.samples += 2;
        }
    } else if (mode == HiRes) {
        if (roomFor(u, r, 2)) {
            writeByte(k, at, static_cast<uint8_t>(r.groupSum >> 8));
            writeByte(k, at + 1, static_cast<uint8_t>(r.groupSum));
            r.samples += 2;
        }
    } else if (roomFor(u, r, 1)) {
        writeByte(k, at, static_cast<uint8_t>(r.groupLast ^ 0x80));
        r.samples += 1;
    }
}

void advance(int k, Run& r, uint64_t clocks)
{
    const Setup u = setupOf(k);
    const uint32_t need = u.mode == SubSample ? 1 : 2;
    for (uint64_t n = 0; n < clocks && roomFor(u, r, need); ++n)
        clockOnce(k, u, r);
}

// Samples counted by the address counter: words in hi-res, else bytes.
uint32_t counterValue(int k, const Run& r)
{
    return field(k, kDeciMode) == HiRes ? r.samples / 2 : r.samples;
}

// The code of the pseudo-random source's shift register at index i (mod 511).
uint32_t randomState(uint64_t i)
{
    static const auto* states = [] {
        auto* t = new uint16_t[kRandomPeriod];
        uint32_t x = kRandomSeed;
        for (int n = 0; n < kRandomPeriod; ++n) {
            t[n] = static_cast<uint16_t>(x);
            const uint32_t b = ((x & 1) == ((x >> 5) & 1)) ? 1u : 0u;
            x = (x >> 1) | (b << 8);
        }
        return t;
    }();
    return states[i % kRandomPeriod];
}

// A pseudo-random run never polled on a queue larger than a read-back fills the
// queue at full speed, over and over, for as long as the 20 ms it is left would
// take: the queue's sample at clock c (of the last queue's worth) lies at
// gate start + c mod queue, with the code of index c - 16. The address counter then
// reads one queue unit (32 samples) behind the next sample's place; BREG element 0
// holds the register's present code (index of the clock count) and element 1 the
// next one, whose top bit is the register's bit 8.
void fillAtFullSpeed(int k, Run& r)
{
    const uint32_t first = gateStartByte(k);
    const uint32_t queue = gateEndByte(k) - first;
    const uint64_t clocks = std::max<uint64_t>(kFullSpeedClocks, 2ull * queue);
    const uint64_t from = clocks - queue;
    auto code = [](uint64_t c) { return static_cast<uint8_t>(randomState(c + kRandomPeriod - kRandomPipeDelay)); };
    for (uint32_t a = 0; a < queue; a += 2) {
        // The clock whose sample landed at queue offset a last.
        const uint64_t c = from + (a + queue - from % queue) % queue;
        const uint8_t hi = code(c) ^ 0x80;
        const uint8_t lo = code(c + 1 == clocks ? c + 1 - queue : c + 1) ^ 0x80;
        acqboard::dspMemWrite(k, first + a, static_cast<uint16_t>(hi << 8 | lo));
    }
    const uint32_t next = static_cast<uint32_t>(clocks % queue);
    r.counterAtStop = (next + queue - 32) % queue;
    r.samples = queue;
    r.fullSpeed = true;
    acqboard::demuxFieldSet(k, kBreg, static_cast<uint32_t>((randomState(clocks) & 0xFF) ^ 0x80) << 8, 0);
    acqboard::demuxFieldSet(k, kBreg, static_cast<uint32_t>((randomState(clocks + 1) & 0xFF) ^ 0x80) << 8, 1);
}

bool fullSpeedRun(int k, const Run& r)
{
    return !r.polled && field(k, kDataSrc) == PsuRamp && field(k, kDeciMode) == SubSample && decimation(k) == 1 &&
           gateEndByte(k) - gateStartByte(k) > kMostFilledSamples;
}

void stop(int k, Run& r)
{
    Diag& g = diag();
    if (fullSpeedRun(k, r)) {
        fillAtFullSpeed(k, r);
        r.running = false;
        ++g.runs[k];
        acqboard::setDemuxStatusBits(k, kPointAvailable | kAcqOff, kGo);
        return;
    }
    if (!r.polled)
        advance(k, r, UINT64_MAX);
    r.running = false;
    ++g.runs[k];
    const Faults& f = g.faults[k];
    // BREG holds the newest 16 codes as they came through each pipe.
    for (uint32_t e = 0; e < kBregElements; ++e) {
        const int pipe = (e & 1) ? 0 : 1;   // odd elements the A pipe
        const uint8_t code = pipeCode(f, pipe, r.recent[e]);
        acqboard::demuxFieldSet(k, kBreg, static_cast<uint32_t>(code ^ 0x80) << 8, e);
    }
    uint32_t rise = kPointAvailable | kAcqOff;
    if (f.deadStatusBit >= 0)
        rise &= ~(1u << f.deadStatusBit);
    acqboard::setDemuxStatusBits(k, rise, kGo);
}

template <typename F>
auto locked(F f)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return f();
}

}  // namespace

namespace acqboard {

void diagStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    Run& r = diag().run[k & 3];
    if (word == kIntReg.word && (after & 3u) == 3u) {
        setDemuxStatusBits(k, 0, kPointAvailable | kAcqOff);
        return;
    }
    if (word != kDiagReg.word)
        return;
    auto rose = [&](FieldPlace f) { return (after & f.mask()) && !(before & f.mask()); };
    auto fell = [&](FieldPlace f) { return !(after & f.mask()) && (before & f.mask()); };
    if (rose(kFacqInt)) {
        r = Run{};
        r.started = true;
        setDemuxStatusBits(k, 0, kPointAvailable | kAcqOff);
    }
    if (rose(kFgo) && r.started) {
        r.running = true;
        setDemuxStatusBits(k, kGo, 0);
    }
    if (fell(kFgo) && r.running)
        stop(k, r);
}

bool diagLoad(int k, uint32_t word, uint32_t* value)
{
    if (word != kAgLsb.word && word != kAgMsb.word)
        return false;
    Run& r = diag().run[k & 3];
    if (!r.started)
        return false;
    // A poll reads the high half, then the low one: the low half's load is the poll.
    if (r.running && word == kAgLsb.word) {
        r.polled = true;
        advance(k, r, static_cast<uint64_t>(diag().clocksPerPoll));
    }
    const uint32_t count = r.fullSpeed ? r.counterAtStop : counterValue(k, r);
    const FieldPlace f = word == kAgLsb.word ? kAgLsb : kAgMsb;
    const uint32_t part = word == kAgLsb.word ? count & 0xFFFF : (count >> 16) & 0xFF;
    *value = (demuxWordRead(k, word) & ~f.mask()) | (part << f.bit);
    return true;
}

uint32_t diagRegisterRead(int k, uint32_t word, uint32_t value)
{
    const Faults& f = diag().faults[k & 3];
    if (f.stuckRegWord < 0 || word != static_cast<uint32_t>(f.stuckRegWord))
        return value;
    const uint32_t bit = 1u << f.stuckRegBit;
    return f.stuckRegLevel ? value | bit : value & ~bit;
}

bool diagIgnoresFrames(int k)
{
    return (demuxWordRead(k & 3, kDiagReg.word) & demuxField("ACQINTIGN").mask()) != 0;
}

void diagFrameLatched(int k)
{
    Run& r = diag().run[k & 3];
    // A forced run still going keeps the counter; a finished one hands it back.
    if (!r.running)
        r.started = false;
}

uint16_t diagDmaWord(int k, uint32_t byteAddress, uint16_t w)
{
    const Faults& f = diag().faults[k & 3];
    if (f.droppedChip >= 0 && static_cast<int>((byteAddress >> 2) & 7) == f.droppedChip)
        w = static_cast<uint16_t>(w & ~(1u << f.droppedBit));
    if (f.stuckDataBit >= 0)
        w = f.stuckDataLevel ? static_cast<uint16_t>(w | (1u << f.stuckDataBit))
                             : static_cast<uint16_t>(w & ~(1u << f.stuckDataBit));
    if (f.shortedBitA >= 0) {
        // Two shorted lines: a low driver wins, both read low.
        const uint16_t pair = static_cast<uint16_t>((1u << f.shortedBitA) | (1u << f.shortedBitB));
        if ((w & pair) != pair)
            w = static_cast<uint16_t>(w & ~pair);
    }
    return w;
}

}  // namespace acqboard

void demuxDiagSimSetClocksPerPoll(int clocks)
{
    locked([&] { diag().clocksPerPoll = std::max(1, clocks); });
}

void demuxDiagSimSetStuckPin(int demux, int pipe, int bit, int level)
{
    locked([&] { diag().faults[demux & 3].stuckLevel[pipe & 1][bit & 7] = level < 0 ? -1 : (level ? 1 : 0); });
}

void demuxDiagSimSetDroppedBit(int demux, int chip, int bit)
{
    locked([&] {
        Faults& f = diag().faults[demux & 3];
        f.droppedChip = chip < 0 ? -1 : (chip & 7);
        f.droppedBit = bit & 15;
    });
}

void demuxDiagSimSetStuckDataBit(int demux, int bit, int level)
{
    locked([&] {
        Faults& f = diag().faults[demux & 3];
        f.stuckDataBit = bit < 0 ? -1 : (bit & 15);
        f.stuckDataLevel = level ? 1 : 0;
    });
}

void demuxDiagSimSetShortedDataBits(int demux, int bitA, int bitB)
{
    locked([&] {
        Faults& f = diag().faults[demux & 3];
        const bool none = bitA < 0 || bitB < 0;
        f.shortedBitA = none ? -1 : (bitA & 15);
        f.shortedBitB = none ? -1 : (bitB & 15);
    });
}

void demuxDiagSimSetDeadInterrupt(int demux, int bit)
{
    locked([&] { diag().faults[demux & 3].deadStatusBit = bit < 0 ? -1 : (bit & 1); });
}

int demuxDiagSimSetStuckRegisterBit(int demux, const char* reg, int bit, int level)
{
    const std::string_view name = reg != nullptr ? reg : "";
    for (const acqboard::rows::Named& row : acqboard::rows::demux) {
        if (row.name != name)
            continue;
        if (level >= 0 && (bit < 0 || static_cast<uint32_t>(bit) >= row.place.width))
            return -1;
        locked([&] {
            Faults& f = diag().faults[demux & 3];
            f.stuckRegWord = level < 0 ? -1 : static_cast<int>(row.place.word);
            f.stuckRegBit = level < 0 ? 0 : static_cast<int>(row.place.bit) + bit;
            f.stuckRegLevel = level ? 1 : 0;
        });
        return 0;
    }
    return -1;
}

int demuxDiagSimRuns(int demux)
{
    return locked([&] { return diag().runs[demux & 3]; });
}

void demuxDiagSimReset()
{
    locked([] { diag() = Diag{}; });
}

SHELL_FUNC(demuxDiagSimSetStuckRegisterBit);
