// Roll mode of the simulated demultiplexers (demux_roll_sim.h): the address
// generators running round the acquisition ring at the decimated rate, the
// B-register banks, the programmed read of the ring and the point-available
// interrupt. Samples are not stored: the word at a ring address is computed from
// the input at the newest sample written there. Everything is under the board's
// demux lock; the PAI is told only with it released.
#include "demux_roll_sim.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "acqboard_registers.h"
#include "demux_board.h"
#include "demux_dsp_sim.h"
#include "shellSym.h"

using acqboard::demuxField;
using acqboard::FieldPlace;

namespace {

using Clock = std::chrono::steady_clock;

constexpr FieldPlace kBregRoll = demuxField("BREGROLL");
constexpr FieldPlace kFgo = demuxField("FGO");
constexpr FieldPlace kSynchLock = demuxField("SYNCHLOCK");
constexpr FieldPlace kRastEventW = demuxField("RASTEVENTW");
constexpr FieldPlace kPtAvailInt = demuxField("PTAVAIL_INT");
constexpr FieldPlace kPtAvailIntEn = demuxField("PTAVAIL_INTEN");
constexpr FieldPlace kAgMsb = demuxField("AGMSB");
constexpr FieldPlace kAgLsb = demuxField("AGLSB");
constexpr FieldPlace kAgStartMsb = demuxField("AGSTARTMSB");
constexpr FieldPlace kAgStartLsb = demuxField("AGSTARTLSB");
constexpr FieldPlace kAgStopMsb = demuxField("AGSTOPMSB");
constexpr FieldPlace kAgStopLsb = demuxField("AGSTOPLSB");
constexpr FieldPlace kBreg = demuxField("BREG");
constexpr FieldPlace kDmaStartMsbs = demuxField("DMASTARTMSBS");
constexpr FieldPlace kDmaStart = demuxField("DMASTART");
constexpr FieldPlace kDmaCountMsbs = demuxField("DMACOUNTMSBS");
constexpr FieldPlace kDmaCount = demuxField("DMACOUNT");
constexpr FieldPlace kDmaData = demuxField("DMADATA");

constexpr uint32_t kBankSize = 16;
constexpr uint32_t kRastEventDma = 0x80;
constexpr int64_t kNoDecimationUnits = 50;   // 20 ns without a factor
// Floor for the clock thread's sleep. At 20 ns a sample it would otherwise wake almost without
// pause, so samples are taken in batches instead.
constexpr auto kLeastWait = std::chrono::microseconds(200);

// Samples are numbered from 0 at the start of rolling, so the newest is written - 1. Under host
// time, written is base plus the whole sample periods elapsed after `since`.
struct Ring {
    bool active = false;
    bool everRolled = false;
    int64_t written = 0;   // samples since rolling started
    int64_t base = 0;      // samples at `since`
    Clock::time_point since;
    bool pointLatched = false;
    bool reading = false;   // a programmed read is open
    uint32_t next = 0, left = 0;
};

struct Roll {
    Ring ring[4];
    bool autoAdvance = true;
    uint32_t decimation = 0;   // back door; 0: the registers
    // The board lock is a recursive_mutex, which a plain std::condition_variable cannot wait on.
    std::condition_variable_any cv;
    bool threadStarted = false;
    // Raising it together with a notify ends the clock thread's timed wait early, so that the
    // thread works out a new one.
    unsigned generation = 0;
};

Roll& roll()
{
    static auto* r = new Roll;   // outlives the board thread
    return *r;
}

std::recursive_mutex& lock() { return acqboard::demuxLock(); }
using Hold = std::lock_guard<std::recursive_mutex>;

uint32_t field(int k, FieldPlace f, uint32_t member = 0) { return acqboard::demuxFieldGet(k, f, member); }

int64_t decimationOf(int k)
{
    const Roll& r = roll();
    return r.decimation != 0 ? r.decimation : acqboard::demuxDecimation(k);
}

// Nanoseconds between two samples of demultiplexer k.
double sampleNanoseconds(int k)
{
    const int64_t d = decimationOf(k);
    return 0.4 * static_cast<double>(d != 0 ? d : kNoDecimationUnits);
}

// The ring: its first sample address and its length in samples.
uint32_t ringStart(int k) { return (field(k, kAgStartMsb) << 16 | field(k, kAgStartLsb)) * 32; }

// The registers count in units of 32 samples and the stop unit is included: start 0 and stop 1
// give 64 samples. A stop below the start gives 0x80000.
uint32_t ringLength(int k)
{
    const uint32_t first = field(k, kAgStartMsb) << 16 | field(k, kAgStartLsb);
    const uint32_t last = field(k, kAgStopMsb) << 16 | field(k, kAgStopLsb);
    return last >= first ? (last - first + 1) * 32 : 0x80000;
}

// With t equal to written this is the address the next sample will go to. Start 0x100, length 0x40
// and t 0x45 give 0x105.
uint32_t addressOf(int k, int64_t t) { return ringStart(k) + static_cast<uint32_t>(t % ringLength(k)); }

uint16_t wordOf(int k, int64_t t)
{
    // The B-register bank asks for negative sample numbers until 16 samples have been taken.
    if (t < 0)
        return 0;
    return static_cast<uint16_t>(acqboard::storedSample(acqboard::rollInputSample(k, t, decimationOf(k))) << 8);
}

// The word at ring address a: the newest sample written there, 0 where none was.
uint16_t wordAt(int k, uint32_t a)
{
    const Ring& g = roll().ring[k];
    const int64_t length = ringLength(k);
    // The remainder is taken twice because an address below the ring's start makes the first one
    // negative.
    const int64_t rel = ((static_cast<int64_t>(a) - ringStart(k)) % length + length) % length;
    if (rel > g.written - 1)
        return 0;
    // The newest sample number that falls on this address: with length 64 and written 150, offset
    // 10 gives 10 + 64 * 2 = 138, while offset 30 gives 94, as 158 is not yet taken.
    return wordOf(k, rel + length * ((g.written - 1 - rel) / length));
}

bool wantsRoll(int k) { return field(k, kBregRoll) == 1 && field(k, kFgo) == 1; }

void setWritten(Ring& g, int64_t written)
{
    // The count does not go back here, and the point is latched only by a real advance. Many
    // samples taken at once latch a single point.
    if (written > g.written) {
        g.written = written;
        g.pointLatched = true;
    }
}

// Brings every rolling demultiplexer up to host time; the wait until the next sample.
Clock::duration catchUp()
{
    Roll& r = roll();
    Clock::duration wait = std::chrono::hours(1);
    // With host time off the counts stand still, and demuxRollSimAdvance moves them.
    if (!r.autoAdvance)
        return wait;
    const auto now = Clock::now();
    for (int k = 0; k < 4; ++k) {
        Ring& g = r.ring[k];
        if (!g.active)
            continue;
        const double ns = sampleNanoseconds(k);
        const double elapsed = std::chrono::duration<double, std::nano>(now - g.since).count();
        // Counted afresh from `since` each time, so the fraction cut off here is not lost. Base
        // 100, 20 ns a sample and 50 ns elapsed give 102 written and the next sample due at 60 ns.
        const auto taken = static_cast<int64_t>(elapsed / ns);
        setWritten(g, g.base + taken);
        const auto due = g.since + std::chrono::nanoseconds(static_cast<int64_t>(ns * static_cast<double>(taken + 1)));
        wait = std::min<Clock::duration>(wait, due - now);
    }
    return std::max<Clock::duration>(wait, kLeastWait);
}

bool anyActive()
{
    for (const Ring& g : roll().ring)
        if (g.active)
            return true;
    return false;
}

void rollClock()
{
    Roll& r = roll();
    std::unique_lock<std::recursive_mutex> lk(lock());
    for (;;) {
        r.cv.wait(lk, [&] { return r.autoAdvance && anyActive(); });
        // Noted before the lock is let go below. A change made while the lines are being brought
        // up to date then differs from it, and the timed wait returns at once instead of sleeping
        // on an old period.
        const unsigned generation = r.generation;
        const Clock::duration wait = catchUp();
        const bool point = acqboard::rollPointAvailWanted();
        if (point) {
            lk.unlock();
            acqboard::syncAcqBoardLines();
            lk.lock();
        }
        r.cv.wait_for(lk, wait, [&] { return r.generation != generation; });
    }
}

void startClock()
{
    Roll& r = roll();
    // The thread is started on first need and runs for the life of the process. The flag and the
    // generation are plain fields, so the caller must hold the board lock.
    if (!r.threadStarted) {
        r.threadStarted = true;
        std::thread(rollClock).detach();
    }
    ++r.generation;
    r.cv.notify_all();
}

// Keeps the count and starts a new time origin. Without it, time already passed would be counted
// again at a new rate, or time spent stopped would turn into samples.
void rebase(Ring& g)
{
    g.base = g.written;
    g.since = Clock::now();
}

}  // namespace

namespace acqboard {

// The registers are left alone, so a ring whose bits still ask for rolling stays stopped until
// rollReevaluate runs again.
void rollReset()
{
    Roll& r = roll();
    for (Ring& g : r.ring)
        g = Ring{};
    r.autoAdvance = true;
    r.decimation = 0;
    ++r.generation;
    r.cv.notify_all();
}

bool rollWanted()
{
    for (int k = 0; k < 4; ++k)
        if (wantsRoll(k))
            return true;
    return false;
}

void rollReevaluate()
{
    Roll& r = roll();
    const bool released = acqInitReleased();
    for (int k = 0; k < 4; ++k) {
        Ring& g = r.ring[k];
        const bool on = released && wantsRoll(k);
        if (on && !g.active) {
            catchUp();   // the others are brought up to now first
            // A fresh start numbers samples from 0 again and drops an open read and a latched
            // point.
            g = Ring{};
            // everRolled outlives active, so a stopped ring can still be read.
            g.active = g.everRolled = true;
            rebase(g);
        } else if (!on && g.active) {
            // catchUp skips inactive rings, so the last samples must be counted before the flag is
            // cleared.
            catchUp();
            g.active = false;
            g.reading = false;
        }
    }
    if (anyActive())
        startClock();
}

void rollStored(int k, uint32_t word, uint32_t before, uint32_t after)
{
    Ring& g = roll().ring[k];
    auto rose = [&](FieldPlace f, uint32_t bits) {
        return word == f.word && (after & (bits << f.bit)) && !(before & (bits << f.bit));
    };
    if (word == kBregRoll.word || word == kFgo.word)
        rollReevaluate();
    // SYNCHLOCK opens a read on its rise from 0 to 1, whereas the DMA bit of RASTEVENTW acts on
    // each store that has it set, without looking at the old value.
    if (g.everRolled && (rose(kSynchLock, 1) || (word == kRastEventW.word && (after & (kRastEventDma << kRastEventW.bit))))) {
        catchUp();
        g.reading = true;
        g.next = (field(k, kDmaStartMsbs) << 16 | field(k, kDmaStart)) % 0x80000;
        // The count registers hold one less than the number of words: 0 reads one word.
        g.left = (field(k, kDmaCountMsbs) << 16 | field(k, kDmaCount)) + 1;
    }
    // Storing a 1 acknowledges the point: the latch is dropped and the bit is put back to 0, so it
    // does not read back as set.
    if (word == kPtAvailInt.word && (after & kPtAvailInt.mask())) {
        g.pointLatched = false;
        demuxFieldSet(k, kPtAvailInt, 0);
    }
}

// True means *value holds the answer; false leaves it untouched. Bits outside the simulated field
// are taken from demuxWordRead.
bool rollLoad(int k, uint32_t word, uint32_t* value)
{
    Ring& g = roll().ring[k];
    if (!g.everRolled || field(k, kBregRoll) != 1)
        return false;
    if (word == kDmaData.word) {
        if (!g.reading || g.left == 0)
            return false;
        const uint16_t w = wordAt(k, g.next);
        const uint32_t end = ringStart(k) + ringLength(k);
        // The read goes round the ring as the samples do: with start 0 and length 64, address 63
        // is followed by 0.
        g.next = g.next + 1 >= end ? ringStart(k) : g.next + 1;
        --g.left;
        *value = (demuxWordRead(k, word) & ~kDmaData.mask()) | (static_cast<uint32_t>(w) << kDmaData.bit);
        return true;
    }
    const bool ag = word == kAgMsb.word || word == kAgLsb.word;
    const bool bank = word >= kBreg.word && word < kBreg.word + kBankSize;
    if (!ag && !bank)
        return false;
    // Counts are brought up to host time first, so the address and the bank show the present and
    // not the clock thread's last wake.
    catchUp();
    uint32_t v;
    if (ag) {
        const uint32_t a = addressOf(k, g.written);
        const FieldPlace f = word == kAgMsb.word ? kAgMsb : kAgLsb;
        v = ((word == kAgMsb.word ? a >> 16 : a & 0xFFFF) << f.bit) & f.mask();
        *value = (demuxWordRead(k, word) & ~f.mask()) | v;
    } else {
        // The bank runs from oldest to newest: with 100 written, its first word is sample 84 and
        // its last is sample 99.
        const int64_t t = g.written - kBankSize + (word - kBreg.word);
        *value = (demuxWordRead(k, word) & ~kBreg.mask()) | (static_cast<uint32_t>(wordOf(k, t)) << kBreg.bit);
    }
    return true;
}

// The latch is kept while the interrupt is disabled, so enabling it later reports a point taken
// before.
bool rollPointAvailWanted()
{
    const Roll& r = roll();
    for (int k = 0; k < 4; ++k)
        if (r.ring[k].pointLatched && field(k, kPtAvailIntEn) == 1)
            return true;
    return false;
}

}  // namespace acqboard

namespace {

// The installs run before the lock is taken, and the lock is dropped on return. Callers that must
// update the board lines do so after this returns, not inside f.
template <typename F>
auto withRoll(F f)
{
    acqboardRegistersInstall();
    demuxDspSimInstall();
    Hold hold(lock());
    return f(roll());
}

}  // namespace

void demuxRollSimReset()
{
    withRoll([](Roll&) { acqboard::rollReset(); });
    acqboard::syncAcqBoardLines();
}

void demuxRollSimSetAutoAdvance(bool on)
{
    withRoll([on](Roll& r) {
        // Only a change from off to on moves the time origin. Doing it while already on would
        // throw away samples that are due but not yet counted.
        if (on && !r.autoAdvance)
            for (Ring& g : r.ring)
                rebase(g);
        r.autoAdvance = on;
        if (on && anyActive())
            startClock();
    });
}

void demuxRollSimAdvance(int32_t samples)
{
    withRoll([samples](Roll& r) {
        for (Ring& g : r.ring) {
            if (g.active && samples > 0) {
                setWritten(g, g.written + samples);
                // The base moves too, or the next catchUp would swallow the added samples: from 10
                // written, adding 5 gives 15, and one more period of host time then gives 16.
                g.base += samples;
            }
        }
    });
    acqboard::syncAcqBoardLines();
}

void demuxRollSimSetDecimation(uint32_t factor)
{
    withRoll([factor](Roll& r) {
        // Time up to now is counted at the old rate before the factor changes; the rebase then
        // starts the new rate from here.
        catchUp();
        r.decimation = factor;
        for (Ring& g : r.ring)
            rebase(g);
        ++r.generation;
        r.cv.notify_all();
    });
}

// Gives -1 for a ring that has not rolled since the last reset, which tells it from one that has
// rolled but holds 0 samples. The demultiplexer number is masked, so 5 means 1.
int64_t demuxRollSimSamples(int demux)
{
    return withRoll([demux](Roll& r) {
        catchUp();
        const Ring& g = r.ring[demux & 3];
        return g.everRolled ? g.written : int64_t{-1};
    });
}

bool demuxRollSimRolling(int demux)
{
    return withRoll([demux](Roll& r) { return r.ring[demux & 3].active; });
}

// t is a sample number, not a ring address, and is not checked against the count written; a
// negative one gives 0.
uint16_t demuxRollSimWord(int demux, int64_t t)
{
    return withRoll([demux, t](Roll&) { return wordOf(demux & 3, t); });
}

namespace {
// Shell forms: whole-number arguments only.
int demuxRollSimSamplesOf(int demux) { return static_cast<int>(demuxRollSimSamples(demux)); }
int demuxRollSimRollingOf(int demux) { return demuxRollSimRolling(demux) ? 1 : 0; }
}  // namespace

SHELL_FUNC(demuxRollSimReset);
SHELL_FUNC(demuxRollSimSetAutoAdvance);
SHELL_FUNC(demuxRollSimAdvance);
SHELL_FUNC(demuxRollSimSetDecimation);
SHELL_FUNC_AS("demuxRollSimSamples", &demuxRollSimSamplesOf);
SHELL_FUNC_AS("demuxRollSimRolling", &demuxRollSimRollingOf);
