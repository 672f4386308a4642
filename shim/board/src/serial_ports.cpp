// Shift-register ports, strobes and overload lines of the acquisition board's GTL,
// recorded for the tests. Word 200 also carries the SPI data-in line (bit 3) of the
// co-processor's programming interface; its level comes from the SPI device.
#include "serial_ports.h"
#include "run_once.h"

#include <chrono>
#include <mutex>

#include "acqboard.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_board.h"
#include "front_end_sim.h"
#include "shellSym.h"
#include "trigger_board.h"


namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFirstPort = 200;
constexpr uint32_t kLastPort = 205;
constexpr size_t kTraceLimit = 1 << 20;
// The PLL and A/D converter chain: a load is the last 63 bits shifted into port 201
// (PLL word, converter word 1, converter word 0, 21 bits each, most significant bit
// first) when strobe bit 3 rises.
constexpr uint32_t kChainPort = 201;
constexpr uint32_t kChainStrobe = 1u << 3;
constexpr uint32_t kDacChainStrobe = 1u << 6;   // the DAC chain loads (front_end_sim.h)
constexpr size_t kChainWordBits = 21;

std::mutex portLock;   // everything below

struct State {
    uint32_t latch[256] = {};        // by GTL word
    uint32_t overloads = 0;          // channel bits, latched
    bool overheatLine = false;       // the overload interrupt line, until word 253 is read
    uint32_t hot = 0;                // channels overheating, until the line is acknowledged
    int comparatorLevel = 0;
    std::vector<AcqboardSerialEvent> trace;
    Clock::time_point epoch = Clock::now();
    std::vector<uint8_t> chain;   // bits shifted into the chain since its last load
    uint64_t shifted[6] = {};     // per port 200-205: the last 64 bits shifted, newest in bit 0
} state;

// Cells of each port's chain (200-205); the serial output is the last cell.
constexpr unsigned kChainCells[6] = {16, 0, 32, 16, 64, 8};
unsigned chainCells[6] = {16, 0, 32, 16, 64, 8};

// The chain's serial output: the bit shifted in as many stores ago as the chain has
// cells (counting the latest as one); 0 for the PLL chain, which has no output.
uint32_t serialOutput(uint32_t word)
{
    const unsigned cells = chainCells[word - kFirstPort];
    return cells == 0 ? 0u : static_cast<uint32_t>((state.shifted[word - kFirstPort] >> (cells - 1)) & 1u);
}

uint64_t now()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - state.epoch).count());
}

bool isPort(uint32_t word) { return word >= kFirstPort && word <= kLastPort; }

void record(uint32_t word, uint32_t reg)
{
    uint64_t t = now();
    if (isPort(word)) {
        uint8_t bit = (reg >> 7) & 1;
        state.shifted[word - kFirstPort] = state.shifted[word - kFirstPort] << 1 | bit;
        acqboard::frontEndPortBit(word, bit);
        acqboard::triggerPortBit(word, bit);
        if (word == kChainPort && state.chain.size() < kTraceLimit)
            state.chain.push_back(bit);
        if (!state.trace.empty() && state.trace.back().word == word) {
            state.trace.back().bits.push_back(bit);
            state.trace.back().nanos = t;
            return;
        }
        if (state.trace.size() < kTraceLimit)
            state.trace.push_back({word, 0, {bit}, t});
        return;
    }
    // A termination still overheating latches again at once: an overheat the
    // firmware has not yet read survives a reset.
    if (word == ACQBOARD_OVERLOAD_RESET_WORD)
        state.overloads = state.hot;
    if (state.trace.size() < kTraceLimit)
        state.trace.push_back({word, reg, {}, t});
}

// The converter words of the load the strobe makes; false when fewer than a whole
// chain of bits came since the last load.
bool takeChainLoad(uint32_t converters[2])
{
    std::vector<uint8_t> bits;
    bits.swap(state.chain);
    if (bits.size() < 3 * kChainWordBits)
        return false;
    auto word = [&](size_t first) {
        uint32_t v = 0;
        for (size_t k = first; k < first + kChainWordBits; ++k)
            v = (v << 1) | bits[k];
        return v;
    };
    const size_t pll = bits.size() - 3 * kChainWordBits;
    converters[1] = word(pll + kChainWordBits);
    converters[0] = word(pll + 2 * kChainWordBits);
    return true;
}

uint32_t readWord(uint32_t word)
{
    if (word == ACQBOARD_OVERLOAD_LINES_WORD)
        return (state.overloads & 0xF) << 4;
    if (word == kFirstPort) {
        // The comparator read-back and the DTC chain's output share the line; a read
        // shifts the selection byte, whose top bit is 0, so its output is then 0.
        uint32_t reg = state.latch[word] & ~9u;
        reg |= acqboard::spiDataInRegister() & 8u;
        return reg | (state.comparatorLevel ? 1u : 0u) | serialOutput(word);
    }
    if (isPort(word) && chainCells[word - kFirstPort] != 0)
        return (state.latch[word] & ~1u) | serialOutput(word);
    return state.latch[word];
}

BoardsimDevice watchedWord(uint32_t word)
{
    return {[word](uint32_t offset, int size) {
                uint32_t value = 0;
                bool acknowledged = false;
                {
                    std::lock_guard<std::mutex> hold(portLock);
                    value = acqboard::laneRead(readWord(word), offset, size);
                    // Reading the latched lines acknowledges the interrupt.
                    if (word == ACQBOARD_OVERLOAD_LINES_WORD && state.overheatLine) {
                        state.overheatLine = false;
                        state.hot = 0;   // served: the firmware switches those channels off 50 Ohm
                        acknowledged = true;
                    }
                }
                if (acknowledged)
                    acqboard::paiSetOverloadLine(false);
                return value;
            },
            [word](uint32_t offset, int size, uint32_t value) {
                uint32_t converters[2];
                bool loaded = false;
                bool dacsLoaded = false;
                {
                    std::lock_guard<std::mutex> hold(portLock);
                    const uint32_t old = state.latch[word];
                    uint32_t reg = acqboard::laneWrite(old, offset, size, value);
                    state.latch[word] = reg;
                    record(word, reg);
                    if (word == ACQBOARD_STROBE_WORD) {
                        acqboard::frontEndStrobeStore(old, reg);
                        acqboard::triggerStrobeStore(old, reg);
                        dacsLoaded = (reg & kDacChainStrobe) && !(old & kDacChainStrobe);
                    }
                    if (word == ACQBOARD_STROBE_WORD && (reg & kChainStrobe) && !(old & kChainStrobe))
                        loaded = takeChainLoad(converters);
                }
                // Told with the port lock released: the demultiplexers have their own.
                if (loaded)
                    acqboard::converterWordsLoaded(converters[0], converters[1]);
                if (dacsLoaded)
                    acqboard::triggerStatusLevelsChanged();
            }};
}

boardsim::RunOnce installed;

void install()
{
    installed([] {
        // In front of the GTL line devices that share word 200.
        acqboard::wireGtlLines();
        for (uint32_t w = kFirstPort; w <= kLastPort; ++w)
            boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * w, 4, watchedWord(w));
        for (uint32_t w : {ACQBOARD_STROBE_WORD, ACQBOARD_OVERLOAD_RESET_WORD,
                           ACQBOARD_OVERLOAD_LINES_WORD, ACQBOARD_OVERLOAD_CONTROL_WORD})
            boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * w, 4, watchedWord(w));
    });
}

}  // namespace

void acqboardSerialInstall()
{
    install();
}

void acqboardSerialReset()
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    state.trace.clear();
    state.chain.clear();
    state.overloads = 0;
    state.overheatLine = false;
    state.hot = 0;
    state.epoch = Clock::now();
}

std::vector<AcqboardSerialEvent> acqboardSerialTrace()
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    return state.trace;
}

std::vector<UINT8> acqboardSerialPortBits(UINT32 word)
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    std::vector<UINT8> bits;
    for (const AcqboardSerialEvent& e : state.trace)
        if (e.word == word)
            bits.insert(bits.end(), e.bits.begin(), e.bits.end());
    return bits;
}

void acqboardSerialSetComparatorOutput(int level)
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    state.comparatorLevel = level ? 1 : 0;
}

int acqboardSerialSetChainCells(UINT32 word, int cells)
{
    install();
    if (!isPort(word) || word == kChainPort || cells > 64)
        return -1;
    std::lock_guard<std::mutex> hold(portLock);
    chainCells[word - kFirstPort] = cells <= 0 ? kChainCells[word - kFirstPort] : static_cast<unsigned>(cells);
    return 0;
}

void acqboardSerialSetOverload(UINT32 channels)
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    state.overloads |= channels & 0xF;
}

void boardsimOverheat(UINT32 channels)
{
    install();
    {
        std::lock_guard<std::mutex> hold(portLock);
        state.overloads |= channels & 0xF;
        state.hot |= channels & 0xF;
        state.overheatLine = true;
    }
    acqboard::paiSetOverloadLine(true);
}

UINT32 acqboardSerialLatch(UINT32 word)
{
    install();
    std::lock_guard<std::mutex> hold(portLock);
    return word < 256 ? readWord(word) : 0;
}

SHELL_FUNC(boardsimOverheat);
SHELL_FUNC(acqboardSerialSetChainCells);
