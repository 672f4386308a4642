// Simulated demultiplexer DSPs behind the DSPCTRL and DSPPD words (demux_dsp_sim.h).
#include "demux_dsp_sim.h"
#include "run_once.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "boardsim.h"
#include "demux_board.h"
#include "tickLib.h"

namespace {

// Models four DSPs behind memory-mapped windows, one for each demultiplexer plus a broadcast
// window whose stores go to the four in turn. A store passes through lanes, record and Dsp::write:
// DSPCTRL edges go to control, DSPPD words drive the portWrite state machine, and other words are
// latched. Answers wait in a queue that portRead empties, so a caller sends a command first and
// then reads its words in order. Program starts, resets and counter loads are passed on to
// acqboard hooks, which also supply the live status and counter. The state is shared under the
// recursive demux lock, since code reached through those hooks may take it again.
constexpr uint32_t kBroadcast = 0x80124000u;
constexpr uint32_t kDigaBase = 0x80104000u;
constexpr uint32_t kFirstWord = 0x10;   // DSPCTRL
constexpr uint32_t kPortWord = 0x11;    // DSPPD
constexpr uint32_t kStatusWord = 0x16;
constexpr uint32_t kWords = 7;          // 0x10 to 0x16; the others latch
constexpr uint32_t kDefaultMem = 0x800000;
constexpr int kRegisters = 128;
constexpr int kR1Entries = 64;
constexpr int kCacheLines = 256;
constexpr uint32_t kValueBits = 0xFFFFFF;
// Bits 24 and 25, directly above the 24-bit value, so an R1 entry holds its value and tag in one
// word.
constexpr uint32_t kTagBits = 0x3000000;
constexpr int kPointerReg = 0x1F;
constexpr int kR1DataReg = 0x24;
constexpr int kAddressReg = 0x18;
constexpr int kCountReg = 0x19;
constexpr int kAcqCounterReg = 0x22;
constexpr int kAmpcReg = 0x58;
constexpr uint16_t kNibbleProgram = 8;         // the acquisition-memory program counter
constexpr int kMostWalked = 1 << 20;
constexpr uint32_t kOneStepStopped = 1u << 3;   // the raster programs' acquisition counter
constexpr uint32_t kStatusBits = 0x1FF8;     // bits 3 to 12
constexpr uint32_t kProcessorBusy = 1u << 9;

struct CacheLine {
    uint16_t word = 0;
    uint32_t value = 0;
};

// Memory words: dense up to 64 MiB (grown on the first write), sparse beyond.
class WordStore {
public:
    uint16_t get(uint32_t i) const
    {
        if (i < dense.size())
            return dense[i];
        auto it = sparse.find(i);
        return it == sparse.end() ? 0 : it->second;
    }
    void set(uint32_t i, uint16_t v, uint32_t memBytes)
    {
        if (i < kDenseWords) {
            // The first write sizes the dense part for the whole memory, so later writes below
            // that size do not resize it. With the default 0x800000 bytes that is 0x400000 words;
            // new words start as 0.
            if (i >= dense.size())
                dense.resize(std::min<size_t>(std::max<size_t>(i + 1, memBytes / 2), kDenseWords));
            dense[i] = v;
        } else {
            sparse[i] = v;
        }
    }
    // Words i .. i + n - 1, as n sets.
    void setRun(uint32_t i, const uint16_t* v, size_t n, uint32_t memBytes)
    {
        if (n == 0)
            return;
        // A run that would cross the dense limit goes word by word, so that set can choose dense
        // or sparse for each index.
        if (static_cast<size_t>(i) + n > kDenseWords) {
            for (size_t k = 0; k < n; ++k)
                set(static_cast<uint32_t>(i + k), v[k], memBytes);
            return;
        }
        set(static_cast<uint32_t>(i + n - 1), v[n - 1], memBytes);   // grows the dense part
        std::copy(v, v + n, dense.begin() + i);
    }

private:
    static constexpr uint32_t kDenseWords = 32u << 20;
    std::vector<uint16_t> dense;
    std::unordered_map<uint32_t, uint16_t> sparse;
};

struct Dsp {
    uint32_t memBytes = kDefaultMem;
    WordStore mem;                                 // by word index; absent = 0
    // Faults of the memory's lines: address bits stuck or two of them shorted (a
    // wired AND), data bits stuck.
    int addrStuckBit = -1, addrStuckLevel = 0;
    int addrShortA = -1, addrShortB = -1;
    uint16_t dataStuckMask = 0, dataStuckOnes = 0;
    std::unordered_set<uint32_t> fromPort;        // word indexes the port wrote last
    uint32_t regs[kRegisters] = {};
    uint32_t r1[kR1Entries] = {};                 // 24 bits and the tag
    CacheLine cache[kCacheLines];
    // What the next port word means: Idle takes a command, RegValue the low 16 bits of a register
    // load, MemWrite one data word of a block.
    enum { Idle, RegValue, MemWrite } state = Idle;
    int k = 0;   // which demultiplexer
    int syncs = 0;
    bool busy = false;      // a program start reports busy until the kernel clock ticks
    ULONG busyTick = 0;
    int reg = 0;
    uint32_t high = 0;
    uint32_t count = 0;
    uint32_t address = 0;
    std::deque<uint16_t> out;
    // The word last moved over the port in either direction. Reads return it again when no answer
    // is queued.
    uint16_t port = 0;
    // Last stored values, indexed from word 0x10. DSPPD stores are not kept here, so its entry
    // stays 0; DSPCTRL's entry also serves control for edge detection.
    uint32_t latches[kWords] = {};
    uint32_t status = 0;
    int resets = 0;
    bool running = false;
    bool silent = false;
    bool oneStep = false;   // stopped in one-step mode (DSPCTRL bit 3)

    // Bytes of the acquisition-memory instruction with this word: the register
    // loads and branches (0x15-0x1A, 0x1C-0x2F, 0x34-0x5F) take 4, a cache load
    // (0x60-0x7F) 6, the others 2.
    static uint32_t instructionBytes(uint16_t w)
    {
        const uint32_t op = w >> 8;
        if ((op & 0xE0) == 0x60)
            return 6;
        if ((op >= 0x15 && op <= 0x1A) || (op >= 0x1C && op <= 0x2F) || (op >= 0x34 && op <= 0x5F))
            return 4;
        return 2;
    }

    // Executes the instruction at AMPC (register 0x58); false when it was the halt
    // word, which stops the DSP with AMPC past it.
    bool executeOne()
    {
        const uint32_t ampc = regs[kAmpcReg] & ~1u;
        const uint16_t w = word(ampc);
        // AMPC moves on before the word is tested, so a halt (word 0, 2 bytes) at 0x100 leaves
        // AMPC at 0x102. Only the length of an instruction is modelled, so branches are walked
        // straight through.
        regs[kAmpcReg] = (ampc + instructionBytes(w)) & kValueBits;
        return w != 0;
    }

    // Runs from AMPC until a halt word (a bounded walk: a program without one
    // keeps running where the walk ends).
    void runFree()
    {
        for (int n = 0; n < kMostWalked; ++n)
            if (!executeOne())
                return;
    }

    uint32_t wordIndex(uint32_t byteAddress) const
    {
        uint32_t a = byteAddress;
        if (addrStuckBit >= 0)
            a = addrStuckLevel ? a | (1u << addrStuckBit) : a & ~(1u << addrStuckBit);
        if (addrShortA >= 0 && addrShortB >= 0) {
            // Both shorted lines carry the AND of their two bits. With bits 1 and 2 shorted,
            // address 0x2 becomes 0x0 while 0x6 stays 0x6. A stuck bit is applied first and so
            // takes part in the short.
            const uint32_t both = (a >> addrShortA) & (a >> addrShortB) & 1u;
            a = (a & ~(1u << addrShortA) & ~(1u << addrShortB)) | both << addrShortA | both << addrShortB;
        }
        // The mask depends on memBytes being a power of two. With 0x800000 bytes the index wraps
        // at 0x400000, so byte address 0x800002 reaches word 1, as a memory without the upper
        // address lines would.
        return (a >> 1) & (memBytes / 2 - 1);
    }
    // Applied when a word is read; the store keeps what was written. Clearing a data fault
    // therefore brings the original contents back.
    uint16_t lines(uint16_t w) const { return static_cast<uint16_t>((w & ~dataStuckMask) | dataStuckOnes); }

    void queue32(uint32_t v)
    {
        out.push_back(static_cast<uint16_t>(v >> 16));
        out.push_back(static_cast<uint16_t>(v));
    }

    // Register 0x1F holds two R1 indexes: bits 8 to 15 pick the entry a load of register 0x24
    // writes, bits 0 to 7 the one a read returns. Each wraps at 64, so 0x41 selects entry 1.
    int p1() const { return static_cast<int>((regs[kPointerReg] >> 8) & 0xFF) % kR1Entries; }
    int p2() const { return static_cast<int>(regs[kPointerReg] & 0xFF) % kR1Entries; }

    void setRegister(int r, uint32_t v)
    {
        if (r == kR1DataReg)
            r1[p1()] = v & kValueBits;   // a processor's value carries no tag
        regs[r] = v & kValueBits;
        // The hook comes after the register is stored, because the raster side counts from this
        // moment against the value now in regs.
        if (r == kAcqCounterReg)
            acqboard::rasterCounterLoaded(k);
    }

    uint32_t registerValue(int r) const
    {
        // The acquisition counter is computed on demand: regs keeps the loaded value, and the
        // raster side derives from it how far the count has run.
        if (r == kAcqCounterReg)
            return acqboard::rasterAcqCounter(k, regs[r]);
        return r == kR1DataReg ? r1[p2()] : regs[r];
    }

    void portWrite(uint16_t w)
    {
        port = w;
        switch (state) {
        case RegValue:
            setRegister(reg, (high << 16) | w);
            state = Idle;
            return;
        case MemWrite:
            mem.set(wordIndex(address), w, memBytes);
            fromPort.insert(wordIndex(address));
            // Address and count are working copies taken when the block began, so registers 0x18
            // and 0x19 keep their loaded values after the transfer.
            address += 2;
            if (--count == 0)
                state = Idle;
            return;
        case Idle:
            break;
        }
        // A new transaction: an answer nobody read is gone.
        out.clear();
        if ((w & 0xE000) == 0xE000) {
            const CacheLine& c = cache[(w & 0x1FE0) >> 5];
            out.push_back(c.word);
            queue32(c.value);
        } else if (w & 0x8000) {
            queue32(registerValue((w >> 8) & 0x7F));
        } else if (w == 0x0500) {
            // A named program's image is started as that program; a program of
            // the debugger's runs from AMPC, one instruction in one-step mode.
            if (oneStep && word(0) != 0xD5B0) {
                executeOne();
            } else {
                oneStep = false;
                startProgram();
            }
        } else if (w == 0x0F00) {
            // Stops in one-step mode; once stopped, each one steps an instruction.
            if (oneStep)
                executeOne();
            oneStep = true;
        } else if (w == 0x0E00) {
            if (oneStep) {
                oneStep = false;
                if (word(0) != 0xD5B0)
                    runFree();
            }
        } else if (w == 0x0900) {
            // The command takes its start address and word count from registers loaded earlier. A
            // count of 0 stays Idle, since otherwise the decrement in MemWrite would wrap and
            // swallow the commands that follow.
            address = regs[kAddressReg];
            count = regs[kCountReg] & 0xFFFF;
            state = count ? MemWrite : Idle;
        } else if (w == 0x0B00) {
            uint32_t a = regs[kAddressReg];
            for (uint32_t n = regs[kCountReg] & 0xFFFF; n; --n, a += 2)
                out.push_back(word(a));
        } else {
            // Under the trigger-nibble program (image 8) the word 0x0100 also makes
            // the demux latch the GTL II compensation nibble.
            if (w == 0x0100 && word(0) == 0xD5B0 && word(2) == kNibbleProgram)
                acqboard::latchTriggerNibble(k);
            // Any other word opens a register load: bits 8 to 14 name the register, the low byte
            // is bits 16 to 23 of the value. 0x1812 followed by 0x3456 puts 0x123456 in register
            // 0x18.
            reg = (w >> 8) & 0x7F;
            high = w & 0xFF;
            state = RegValue;
        }
    }

    uint16_t word(uint32_t byteAddress) const
    {
        return lines(mem.get(wordIndex(byteAddress)));
    }

    // The program is the one whose stored image lies at byte address 0.
    void startProgram()
    {
        // The word 0xD5B0 at address 0 marks a stored image, and the word at byte address 2 is
        // then its program number. Other contents count as program -1 and are walked from AMPC.
        int program = word(0) == 0xD5B0 ? word(2) : -1;
        if (program < 0)
            runFree();
        busy = true;
        busyTick = tickGet();
        acqboard::dspProgramStarted(k, program);
    }

    uint16_t portRead()
    {
        // A silent DSP keeps its queue, and each read returns the last port word. Reading past the
        // end of an answer likewise repeats its final word.
        if (!silent && !out.empty()) {
            port = out.front();
            out.pop_front();
        }
        return port;
    }

    // Bit 0 resets the DSP; bit 1 pulses its sync, which resets nothing.
    void control(uint32_t v)
    {
        // Reset acts on the rising edge of bit 0, so storing 1 again while it is set counts no
        // second reset. Memory, registers and R1 survive; the port transaction, queued answer,
        // busy flag and one-step mode do not.
        if ((v & 1) && !(latches[0] & 1)) {
            ++resets;
            state = Idle;
            out.clear();
            busy = false;
            oneStep = false;
            acqboard::dspWasReset(k);
        }
        if ((v & 2) && !(latches[0] & 2))
            ++syncs;
        // Latched last, because both edge tests above compare against the previous value.
        latches[0] = v;
    }

    void write(uint32_t word, uint32_t v)
    {
        if (word == kFirstWord) {
            control(v);
        } else if (word == kPortWord) {
            // A silent DSP only echoes: the word lands in port without reaching the state machine,
            // so no command runs and no transaction advances.
            if (silent)
                port = static_cast<uint16_t>(v);
            else
                portWrite(static_cast<uint16_t>(v));
        } else {
            latches[word - kFirstWord] = v;
        }
    }

    uint32_t read(uint32_t word)
    {
        if (word == kFirstWord) {
            // Busy expires here, on the first DSPCTRL read that sees another tick than the one at
            // the start. A poll within the same tick still reports busy.
            if (busy && tickGet() != busyTick)
                busy = false;
            return (status & kStatusBits) | (busy ? kProcessorBusy : 0u) | (oneStep ? kOneStepStopped : 0u);
        }
        if (word == kPortWord)
            return portRead();
        if (word == kStatusWord)
            return acqboard::rasterStatus(k, acqboard::demuxStatus(k) | (running ? 0x4u : 0u));
        return latches[word - kFirstWord];
    }
};

// Never destroyed: the board's frame clock and firmware tasks may still reach the
// DSPs while the process exits.
std::array<Dsp, 4>& dsps = *new std::array<Dsp, 4>;
// Stores to DSPCTRL and DSPPD while recording, with their register instance.
std::vector<DemuxDspSimStore>& stores = *new std::vector<DemuxDspSimStore>;

void number() { for (int k = 0; k < 4; ++k) dsps[k].k = k; }
boardsim::RunOnce installed;

uint32_t lanes(uint32_t reg, uint32_t offset, int size, bool extract, uint32_t value = 0)
{
    uint32_t shift = 8 * (offset & 3);
    // A full-width access needs its own mask, because shifting a 32-bit value by 32 is undefined.
    // For narrower ones, offset 2 and size 1 select bits 16 to 23: 0x11223344 yields 0x22, and
    // storing 0xAA makes it 0x11AA3344.
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    if (extract)
        return (reg >> shift) & mask;
    return (reg & ~(mask << shift)) | ((value & mask) << shift);
}

bool recording = false;

// Instance 0 stands for a broadcast store and 1 to 4 for a single demultiplexer. Callers record
// before the store takes effect, and just the low 16 bits are kept.
void record(int instance, uint32_t word, uint32_t whole)
{
    if (recording && (word == kFirstWord || word == kPortWord))
        stores.push_back({instance, static_cast<int>(word), static_cast<uint16_t>(whole)});
}

BoardsimDevice device(int k)
{
    return {[k](uint32_t offset, int size) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                // The whole word is read before the lane is cut out, so even a one-byte load of
                // DSPPD takes a full word off the answer queue.
                return lanes(dsps[k].read(kFirstWord + offset / 4), offset, size, true);
            },
            [k](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                uint32_t word = kFirstWord + offset / 4;
                // A narrow store is merged into the latched word, not into a read of the register:
                // reading DSPCTRL gives status instead of the stored bits, and reading DSPPD would
                // consume an answer.
                uint32_t whole = size >= 4 ? value : lanes(dsps[k].latches[word - kFirstWord], offset, size, false, value);
                record(k + 1, word, whole);
                dsps[k].write(word, whole);
            }};
}

BoardsimDevice broadcast()
{
    // The broadcast window has nothing to read back, so a load gives all ones in the width asked
    // for.
    return {[](uint32_t, int size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; },
            [](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                uint32_t word = kFirstWord + offset / 4;
                record(0, word, size >= 4 ? value : lanes(dsps[0].latches[word - kFirstWord], offset, size, false, value));
                for (Dsp& d : dsps) {
                    // Merged separately for each DSP, since earlier single stores may have left
                    // their latches different. The log entry above uses the first DSP's latch.
                    uint32_t whole = size >= 4 ? value : lanes(d.latches[word - kFirstWord], offset, size, false, value);
                    d.write(word, whole);
                }
            }};
}

Dsp& at(int demux) { return dsps[demux & 3]; }

// Runs f under the demux lock and returns its result by value, so a caller holds a copy once the
// lock is released.
template <typename F>
auto locked(F f)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return f();
}

}  // namespace

void demuxDspSimInstall()
{
    installed([] {
        // The DSPs get their numbers before the windows are attached, because hooks called from a
        // register access pass k on.
        number();
        acqboard::acqSideInstall();
        for (int k = 0; k < 4; ++k)
            boardsimAttachDevice(kDigaBase + 0x1000u * k + 4 * kFirstWord, 4 * kWords, device(k));
        boardsimAttachDevice(kBroadcast + 4 * kFirstWord, 4 * kWords, broadcast());
    });
}

void demuxDspSimSetMemSize(int demux, uint32_t bytes)
{
    // A power of two of at least one word, so that the address mask stays inside.
    uint32_t size = 2;
    // 0x300000 is rounded up to 0x400000, and 0 gives the minimum of 2. The upper bound stops size
    // from shifting out to 0 and looping forever.
    while (size < bytes && size < 0x80000000u)
        size <<= 1;
    locked([&] { at(demux).memBytes = size; });
}

void demuxDspSimSetAddressLineStuck(int demux, int bit, int level)
{
    locked([&] {
        Dsp& d = at(demux);
        d.addrStuckBit = bit < 0 ? -1 : (bit & 31);
        d.addrStuckLevel = level ? 1 : 0;
    });
}

void demuxDspSimSetAddressLinesShorted(int demux, int bitA, int bitB)
{
    locked([&] {
        Dsp& d = at(demux);
        // A short needs two lines, so a negative bit on either side removes it.
        d.addrShortA = bitA < 0 || bitB < 0 ? -1 : (bitA & 31);
        d.addrShortB = bitA < 0 || bitB < 0 ? -1 : (bitB & 31);
    });
}

void demuxDspSimSetDataBitStuck(int demux, int bit, int level)
{
    locked([&] {
        Dsp& d = at(demux);
        // Calls add up, one data bit at a time, and a negative bit releases them all.
        // dataStuckOnes keeps to bits in the mask, as lines relies on.
        if (bit < 0) {
            d.dataStuckMask = d.dataStuckOnes = 0;
            return;
        }
        const auto m = static_cast<uint16_t>(1u << (bit & 15));
        d.dataStuckMask = static_cast<uint16_t>(d.dataStuckMask | m);
        d.dataStuckOnes = static_cast<uint16_t>(level ? d.dataStuckOnes | m : d.dataStuckOnes & ~m);
    });
}

uint16_t demuxDspSimPeek(int demux, uint32_t byteAddress)
{
    return locked([&] { return at(demux).word(byteAddress); });
}

void demuxDspSimPoke(int demux, uint32_t byteAddress, uint16_t value)
{
    locked([&] {
        Dsp& d = at(demux);
        // Goes through wordIndex like a port access, so an address fault also redirects a poke.
        // The port's mark is dropped because the port is no longer the last writer.
        d.mem.set(d.wordIndex(byteAddress), value, d.memBytes);
        if (!d.fromPort.empty())
            d.fromPort.erase(d.wordIndex(byteAddress));
    });
}

uint32_t demuxDspSimRegister(int demux, int reg)
{
    // Gives the stored register, without the R1 lookup and the running counter of registerValue.
    // The raster side needs the acquisition counter's loaded value from here.
    return locked([&] { return at(demux).regs[reg & 0x7F]; });
}

void demuxDspSimSetRegister(int demux, int reg, uint32_t value)
{
    // Stores the bare register: setting 0x24 this way leaves R1 alone, and setting 0x22 does not
    // restart the acquisition count.
    locked([&] { at(demux).regs[reg & 0x7F] = value & kValueBits; });
}

int demuxDspSimResetCount(int demux)
{
    return locked([&] { return at(demux).resets; });
}

int demuxDspSimSyncCount(int demux)
{
    return locked([&] { return at(demux).syncs; });
}

uint32_t demuxDspSimR1(int demux, int r)
{
    return locked([&] { return at(demux).r1[r & 63]; });
}

void demuxDspSimSetR1(int demux, int r, uint32_t value, int tag)
{
    locked([&] { at(demux).r1[r & 63] = (value & kValueBits) | ((static_cast<uint32_t>(tag) << 24) & kTagBits); });
}

void demuxDspSimSetCacheLine(int demux, int line, uint16_t word, uint32_t value)
{
    locked([&] { at(demux).cache[line & 0xFF] = {word, value}; });
}

void demuxDspSimSetStatus(int demux, uint32_t bits)
{
    locked([&] { at(demux).status = bits & kStatusBits; });
}

void demuxDspSimSetRunning(int demux, bool running)
{
    locked([&] { at(demux).running = running; });
}

void demuxDspSimSetSilent(int demux, bool silent)
{
    locked([&] { at(demux).silent = silent; });
}

std::vector<DemuxDspSimStore> demuxDspSimStores()
{
    return locked([] { return stores; });
}

void demuxDspSimRecordStores(bool on)
{
    locked([on] {
        // Switching either way empties the log, so stores must be fetched before recording is
        // turned off.
        recording = on;
        stores.clear();
    });
}

void demuxDspSimReset()
{
    locked([] {
        for (Dsp& d : dsps)
            d = Dsp{};
        stores.clear();
        recording = false;
        // Assigning a fresh Dsp sets k to 0 in all four, so they must be numbered again or the
        // hooks would take each for demultiplexer 0.
        number();
    });
}

namespace acqboard {

uint16_t dspMemRead(int demux, uint32_t byteAddress)
{
    return locked([&] { return at(demux).word(byteAddress); });
}

void dspMemWrite(int demux, uint32_t byteAddress, uint16_t value)
{
    demuxDspSimPoke(demux, byteAddress, value);
}

void dspMemWriteWords(int demux, uint32_t byteAddress, const uint16_t* words, size_t count)
{
    locked([&] {
        Dsp& d = at(demux);
        // With straight address lines the words land on consecutive indexes (round the
        // memory): the port's marks among them go in one pass over the marks, instead
        // of a look-up a word.
        const bool straight = d.addrStuckBit < 0 && (d.addrShortA < 0 || d.addrShortB < 0);
        // With a faulty address line, neighbouring addresses may share or skip indexes, so each
        // word is mapped on its own.
        if (!straight) {
            for (size_t n = 0; n < count; ++n) {
                const uint32_t i = d.wordIndex(byteAddress + 2 * static_cast<uint32_t>(n));
                d.mem.set(i, words[n], d.memBytes);
                d.fromPort.erase(i);
            }
            return;
        }
        if (count == 0)
            return;
        const uint32_t first = d.wordIndex(byteAddress), size = d.memBytes / 2;
        for (size_t done = 0; done < count;) {
            const uint32_t i = (first + static_cast<uint32_t>(done)) & (size - 1);
            // A block that passes the end of memory is split there. With 0x400000 words, four
            // words from index 0x3FFFFE go as two runs of two, the second from index 0.
            const size_t run = std::min<size_t>(count - done, size - i);
            d.mem.setRun(i, words + done, run, d.memBytes);
            done += run;
        }
        // The distance from first is taken modulo the memory size, so wrapped marks are found too:
        // in that example index 1 is at distance 3, below 4, and its mark is erased.
        for (auto it = d.fromPort.begin(); it != d.fromPort.end();)
            it = ((*it - first) & (size - 1)) < count ? d.fromPort.erase(it) : std::next(it);
    });
}

bool dspWordFromPort(int demux, uint32_t byteAddress)
{
    return locked([&] {
        const Dsp& d = at(demux);
        return !d.fromPort.empty() && d.fromPort.count(d.wordIndex(byteAddress)) != 0;
    });
}

uint32_t dspRegisterValue(int demux, int reg)
{
    return demuxDspSimRegister(demux, reg);
}

uint32_t dspLatchedWord(int demux, uint32_t word)
{
    // Words outside 0x10 to 0x16 have no latch; without this test the subtraction would index
    // outside the array.
    if (word < kFirstWord || word >= kFirstWord + kWords)
        return 0;
    return locked([&] { return at(demux).latches[word - kFirstWord]; });
}

uint32_t dspR1Value(int demux, int r)
{
    return locked([&] { return at(demux).r1[r & 63] & kValueBits; });
}

void dspSetR1(int demux, int r, uint32_t value)
{
    // The tag is cleared along with the old value, as when a processor loads the entry through
    // register 0x24.
    locked([&] { at(demux).r1[r & 63] = value & kValueBits; });
}

bool dspGoOverride(int demux)
{
    return locked([&] { return at(demux).running; });
}

}  // namespace acqboard
