// Simulated demultiplexer DSPs behind the DSPCTRL and DSPPD words (demux_dsp_sim.h).
#include "demux_dsp_sim.h"

#include <array>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "boardsim.h"
#include "demux_board.h"
#include "tickLib.h"

namespace {

constexpr uint32_t kBroadcast = 0x80124000u;
constexpr uint32_t kDigaBase = 0x80104000u;
constexpr uint32_t kFirstWord = 0x10;   // DSPCTRL
constexpr uint32_t kPortWord = 0x11;    // DSPPD
constexpr uint32_t kStatusWord = 0x16;
constexpr uint32_t kWords = 7;          // 0x10 to 0x16; the others latch
constexpr uint32_t kDefaultMem = 0x800000;

struct Dsp {
    uint32_t memBytes = kDefaultMem;
    std::unordered_map<uint32_t, uint16_t> mem;   // by word index; absent = 0
    uint32_t regs[128] = {};
    uint32_t r1[64] = {};
    enum { Idle, RegValue, MemWrite, R1Number, R1High, R1Low, R1Query } state = Idle;
    int k = 0;   // which demultiplexer
    int syncs = 0;
    bool busy = false;      // a program start reports busy until the kernel clock ticks
    ULONG busyTick = 0;
    int reg = 0;
    uint32_t high = 0;
    uint32_t count = 0;
    uint32_t address = 0;
    std::deque<uint16_t> out;
    uint16_t port = 0;
    uint32_t latches[kWords] = {};
    int resets = 0;
    bool running = false;

    uint32_t wordIndex(uint32_t byteAddress) const { return (byteAddress >> 1) & (memBytes / 2 - 1); }

    void portWrite(uint16_t w)
    {
        port = w;
        switch (state) {
        case R1Number:
            reg = w & 63;
            state = R1High;
            return;
        case R1High:
            high = w & 0xFF;
            state = R1Low;
            return;
        case R1Low:
            r1[reg] = (high << 16) | w;
            state = Idle;
            return;
        case R1Query: {
            uint32_t v = r1[w & 63];
            out.push_back(static_cast<uint16_t>((v >> 16) & 0xFF));
            out.push_back(static_cast<uint16_t>(v));
            state = Idle;
            return;
        }
        case RegValue:
            regs[reg] = (high << 16) | w;
            state = Idle;
            return;
        case MemWrite:
            mem[wordIndex(address)] = w;
            address += 2;
            if (--count == 0)
                state = Idle;
            return;
        case Idle:
            break;
        }
        if (w & 0x8000) {
            uint32_t v = regs[(w >> 8) & 0x7F];
            out.push_back(static_cast<uint16_t>(v >> 16));
            out.push_back(static_cast<uint16_t>(v));
        } else if (w == 0x0500) {
            startProgram();
        } else if (w == 0x0D00) {
            state = R1Number;
        } else if (w == 0x0E00) {
            state = R1Query;
        } else if (w == 0x0900) {
            address = regs[0x18];
            count = regs[0x19] & 0xFFFF;
            state = count ? MemWrite : Idle;
        } else if (w == 0x0B00) {
            uint32_t a = regs[0x18];
            for (uint32_t n = regs[0x19] & 0xFFFF; n; --n, a += 2) {
                auto it = mem.find(wordIndex(a));
                out.push_back(it == mem.end() ? 0 : it->second);
            }
        } else {
            reg = (w >> 8) & 0x7F;
            high = w & 0xFF;
            state = RegValue;
        }
    }

    uint16_t word(uint32_t byteAddress) const
    {
        auto it = mem.find(wordIndex(byteAddress));
        return it == mem.end() ? 0 : it->second;
    }

    // The program is the one whose stored image lies at byte address 0.
    void startProgram()
    {
        int program = word(0) == 0xD5B0 ? word(2) : -1;
        busy = true;
        busyTick = tickGet();
        acqboard::dspProgramStarted(k, program);
    }

    uint16_t portRead()
    {
        if (!out.empty()) {
            port = out.front();
            out.pop_front();
        }
        return port;
    }

    // Bit 0 resets the DSP; bit 1 pulses its sync, which resets nothing.
    void control(uint32_t v)
    {
        if ((v & 1) && !(latches[0] & 1)) {
            ++resets;
            state = Idle;
            out.clear();
            busy = false;
            acqboard::dspWasReset(k);
        }
        if ((v & 2) && !(latches[0] & 2))
            ++syncs;
        latches[0] = v;
    }

    void write(uint32_t word, uint32_t v)
    {
        if (word == kFirstWord)
            control(v);
        else if (word == kPortWord)
            portWrite(static_cast<uint16_t>(v));
        else
            latches[word - kFirstWord] = v;
    }

    uint32_t read(uint32_t word)
    {
        if (word == kFirstWord) {
            if (busy && tickGet() != busyTick)
                busy = false;
            return busy ? 1u : 0u;
        }
        if (word == kPortWord)
            return portRead();
        if (word == kStatusWord)
            return acqboard::demuxStatus(k) | (running ? 0x4u : 0u);
        return latches[word - kFirstWord];
    }
};

// Never destroyed: the board's frame clock and firmware tasks may still reach the
// DSPs while the process exits.
std::array<Dsp, 4>& dsps = *new std::array<Dsp, 4>;

void number() { for (int k = 0; k < 4; ++k) dsps[k].k = k; }
std::once_flag installed;

uint32_t lanes(uint32_t reg, uint32_t offset, int size, bool extract, uint32_t value = 0)
{
    uint32_t shift = 8 * (offset & 3);
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    if (extract)
        return (reg >> shift) & mask;
    return (reg & ~(mask << shift)) | ((value & mask) << shift);
}

BoardsimDevice device(int k)
{
    return {[k](uint32_t offset, int size) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                return lanes(dsps[k].read(kFirstWord + offset / 4), offset, size, true);
            },
            [k](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                uint32_t word = kFirstWord + offset / 4;
                uint32_t whole = size >= 4 ? value : lanes(dsps[k].latches[word - kFirstWord], offset, size, false, value);
                dsps[k].write(word, whole);
            }};
}

BoardsimDevice broadcast()
{
    return {[](uint32_t, int size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; },
            [](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
                uint32_t word = kFirstWord + offset / 4;
                for (Dsp& d : dsps) {
                    uint32_t whole = size >= 4 ? value : lanes(d.latches[word - kFirstWord], offset, size, false, value);
                    d.write(word, whole);
                }
            }};
}

Dsp& at(int demux) { return dsps[demux & 3]; }

}  // namespace

void demuxDspSimInstall()
{
    std::call_once(installed, [] {
        number();
        acqboard::acqSideInstall();
        for (int k = 0; k < 4; ++k)
            boardsimAttachDevice(kDigaBase + 0x1000u * k + 4 * kFirstWord, 4 * kWords, device(k));
        boardsimAttachDevice(kBroadcast + 4 * kFirstWord, 4 * kWords, broadcast());
    });
}

void demuxDspSimSetMemSize(int demux, uint32_t bytes)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    at(demux).memBytes = bytes;
}

uint16_t demuxDspSimPeek(int demux, uint32_t byteAddress)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    Dsp& d = at(demux);
    auto it = d.mem.find(d.wordIndex(byteAddress));
    return it == d.mem.end() ? 0 : it->second;
}

uint32_t demuxDspSimRegister(int demux, int reg)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return at(demux).regs[reg & 0x7F];
}

int demuxDspSimResetCount(int demux)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return at(demux).resets;
}

int demuxDspSimSyncCount(int demux)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return at(demux).syncs;
}

uint32_t demuxDspSimR1(int demux, int r)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    return at(demux).r1[r & 63];
}

void demuxDspSimSetRunning(int demux, bool running)
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    at(demux).running = running;
}

void demuxDspSimReset()
{
    std::lock_guard<std::recursive_mutex> hold(acqboard::demuxLock());
    for (Dsp& d : dsps)
        d = Dsp{};
    number();
}

namespace acqboard {

uint16_t dspMemRead(int demux, uint32_t byteAddress)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return at(demux).word(byteAddress);
}

void dspMemWrite(int demux, uint32_t byteAddress, uint16_t value)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    Dsp& d = at(demux);
    d.mem[d.wordIndex(byteAddress)] = value;
}

uint32_t dspRegisterValue(int demux, int reg)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return at(demux).regs[reg & 0x7F];
}

uint32_t dspR1Value(int demux, int r)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return at(demux).r1[r & 63];
}

void dspSetR1(int demux, int r, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    at(demux).r1[r & 63] = value & 0xFFFFFF;
}

bool dspGoOverride(int demux)
{
    std::lock_guard<std::recursive_mutex> hold(demuxLock());
    return at(demux).running;
}

}  // namespace acqboard
