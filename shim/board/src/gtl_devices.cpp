// The devices behind the single-bit GTL lines of the acquisition board: the SPI
// lines to the co-processor's serial programming interface (word 252, data in on
// word 200) and the IIC bus lines (word 249). Each word is a latch of what was
// stored, with the input bits taken from the devices when it is read. Word 248
// reports the board identifier.
#include <mutex>

#include "acqboard.h"
#include "run_once.h"
#include "acqboard_internal.h"
#include "boardsim.h"

namespace {

// The GTL words are four bytes apart, so word n sits at the base plus 4 * n; word 249, for
// example, is 996 bytes in.
constexpr uint32_t kIicWord = ACQBOARD_GTL_BASE + 4 * 249;
constexpr uint32_t kSpiWord = ACQBOARD_GTL_BASE + 4 * 252;
constexpr uint32_t kSpiDataInWord = ACQBOARD_GTL_BASE + 4 * 200;
constexpr uint32_t kBoardIdWord = ACQBOARD_GTL_BASE + 4 * 248;
// Once the trace holds this many events later ones are dropped, so it keeps the start of a long
// run and not its end.
constexpr size_t kTraceLimit = 65536;

std::mutex spiLock;   // SPI state below; never held while calling into the bus

struct Spi {
    uint32_t latch252 = 0;
    uint32_t latch200 = 0;
    AcqboardSpiSlave slave;
    AcqboardSpiLineWatcher watcher;
    // The reply being shifted out, highest bit first.
    uint8_t out = 0xFF;       // bit 7 is on the data-in line
    uint8_t in = 0;
    int bits = 0;
    std::vector<AcqboardSpiEvent> trace;
    std::vector<UINT8> received;
} spi;

bool selected(uint32_t reg) { return reg & 1; }
// Data out and clock are inverted in the word: a set bit is a low line. A latch of 0 therefore
// means deselected with both lines high.
bool mosiHigh(uint32_t reg) { return !(reg & 2); }
bool clockHigh(uint32_t reg) { return !(reg & 4); }
// A deselected slave leaves data in high, whatever is waiting in the reply byte.
int misoLevel() { return selected(spi.latch252) ? (spi.out >> 7) & 1 : 1; }

// The caller holds spiLock and has already updated the latch, since both recorded levels are
// derived from it.
void record(char kind)
{
    if (spi.trace.size() < kTraceLimit)
        spi.trace.push_back({kind, mosiHigh(spi.latch252) ? 1 : 0, misoLevel()});
}

void spiStore(uint32_t reg)
{
    uint32_t old = spi.latch252;
    spi.latch252 = reg;
    // Bits 0 (select) and 3 (reset) are the ones the watcher hears about. It runs with spiLock
    // held, so it must not call back into functions here that take that lock.
    if (((old ^ reg) & 9u) && spi.watcher)
        spi.watcher(selected(reg), reg & 8);
    if ((old ^ reg) & 8u)
        acqboard::coprocessorResetLineMoved();
    if (!selected(reg))
        return;
    // A new selection starts on a byte boundary, dropping bits left from a broken-off byte. The
    // reply byte is left alone, so a first reply set beforehand still goes out.
    if (!selected(old)) {
        spi.bits = 0;
        spi.in = 0;
    }
    // Storing 5 and then 1 while selected raises the clock with data high and shifts in a 1;
    // storing 7 and then 3 shifts in a 0.
    if (!clockHigh(old) && clockHigh(reg)) {
        // Recorded before the shift below, so the trace shows the data-in level that belongs to
        // this bit and not the next one.
        record('U');
        spi.in = static_cast<uint8_t>((spi.in << 1) | (mosiHigh(reg) ? 1 : 0));
        spi.out = static_cast<uint8_t>(spi.out << 1);
        if (++spi.bits == 8) {
            spi.received.push_back(spi.in);
            // The answer to one byte goes out during the following byte, since the eight bits of
            // this one have already been shifted. Without a slave the line stays high.
            spi.out = spi.slave ? spi.slave(spi.in) : 0xFF;
            spi.bits = 0;
            spi.in = 0;
        }
    } else if (clockHigh(old) && !clockHigh(reg)) {
        record('D');
    }
}

BoardsimDevice spiLines()
{
    return {[](uint32_t offset, int size) {
                std::lock_guard<std::mutex> hold(spiLock);
                return acqboard::laneRead(spi.latch252, offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::mutex> hold(spiLock);
                spiStore(acqboard::laneWrite(spi.latch252, offset, size, value));
            }};
}

BoardsimDevice spiDataIn()
{
    return {[](uint32_t offset, int size) {
                // No lock is taken here because spiDataInRegister takes spiLock itself and the
                // mutex is not recursive.
                return acqboard::laneRead(acqboard::spiDataInRegister(), offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::mutex> hold(spiLock);
                spi.latch200 = acqboard::laneWrite(spi.latch200, offset, size, value);
            }};
}

std::mutex iicWordLock;
uint32_t latch249 = 3;   // both IIC lines released at power-up

BoardsimDevice iicLines()
{
    return {[](uint32_t offset, int size) {
                std::lock_guard<std::mutex> hold(iicWordLock);
                // Bit 2 is the live level of the data line, which a device may be holding low; the
                // stored value of that bit is masked out.
                uint32_t reg = (latch249 & ~4u) | (acqboard::iicDataLine() ? 4u : 0u);
                return acqboard::laneRead(reg, offset, size);
            },
            [](uint32_t offset, int size, uint32_t value) {
                std::lock_guard<std::mutex> hold(iicWordLock);
                latch249 = acqboard::laneWrite(latch249, offset, size, value);
                // Both levels are passed on in one call while iicWordLock is still held, so the
                // bus sees changes in the order they were latched. The bus takes its own lock
                // inside this one.
                acqboard::iicSetLines(latch249 & 1, latch249 & 2);
            }};
}

BoardsimDevice boardId()
{
    return {[](uint32_t offset, int size) {
                // Only the low four bits are reported, so an identifier of 0x1B would read as 0xB.
                return acqboard::laneRead(static_cast<uint32_t>(boardsimAcqBoardId()) & 0xF, offset,
                                          size);
            },
            [](uint32_t, int, uint32_t) {}};
}

boardsim::RunOnce wired;

}  // namespace

namespace acqboard {

// Reading has a side effect: while selected, it adds an 'R' event to the trace. Bit 3 carries the
// data-in level and the other bits return what was last stored.
uint32_t spiDataInRegister()
{
    std::lock_guard<std::mutex> hold(spiLock);
    if (selected(spi.latch252))
        record('R');
    return (spi.latch200 & ~8u) | (misoLevel() ? 8u : 0u);
}

void wireGtlLines()
{
    wired([] {
        boardsimAttachDevice(kIicWord, 4, iicLines());
        boardsimAttachDevice(kSpiWord, 4, spiLines());
        boardsimAttachDevice(kSpiDataInWord, 4, spiDataIn());
        boardsimAttachDevice(kBoardIdWord, 4, boardId());
    });
}

}  // namespace acqboard

void acqboardSpiSetSlave(AcqboardSpiSlave slave, UINT8 firstReply)
{
    // Attached before spiLock is taken, because that lock is not to be held while calling into the
    // bus.
    acqboard::wireGtlLines();
    std::lock_guard<std::mutex> hold(spiLock);
    spi.slave = std::move(slave);
    // The slave is first called after a whole byte has arrived, so what goes out during that first
    // byte has to be supplied here.
    spi.out = firstReply;
}

void acqboardSpiSetLineWatcher(AcqboardSpiLineWatcher watcher)
{
    acqboard::wireGtlLines();
    std::lock_guard<std::mutex> hold(spiLock);
    spi.watcher = std::move(watcher);
}

std::vector<AcqboardSpiEvent> acqboardSpiTrace()
{
    std::lock_guard<std::mutex> hold(spiLock);
    return spi.trace;
}

std::vector<UINT8> acqboardSpiReceived()
{
    std::lock_guard<std::mutex> hold(spiLock);
    return spi.received;
}

bool acqboardSpiSelected()
{
    std::lock_guard<std::mutex> hold(spiLock);
    return selected(spi.latch252);
}

bool acqboardSpiClockHigh()
{
    std::lock_guard<std::mutex> hold(spiLock);
    return clockHigh(spi.latch252);
}

bool acqboardCoprocessorInReset()
{
    std::lock_guard<std::mutex> hold(spiLock);
    return spi.latch252 & 8;
}

void acqboardSpiReset()
{
    // The two latches are not cleared: select, clock and reset keep the levels last stored, and
    // the next store is compared with those.
    acqboard::wireGtlLines();
    std::lock_guard<std::mutex> hold(spiLock);
    spi.slave = nullptr;
    spi.watcher = nullptr;
    spi.out = 0xFF;
    spi.in = 0;
    spi.bits = 0;
    spi.trace.clear();
    spi.received.clear();
}
