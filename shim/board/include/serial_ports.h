// The shift-register ports of the acquisition board's serially loaded parts (PLL and
// A/D converter chain, trigger comparators, attenuator relays, preamplifiers, DAC
// chain, extended trigger logic), the strobes that load them and the 50-ohm overload
// lines, with a test back door that records what the firmware shifted in.
//
// GTL words (bus address 0x80101000 + 4 x w):
//   200 comparators, 201 PLL/ADC chain, 202 attenuator relays, 203 preamplifiers,
//   204 DAC chain, 205 extended trigger logic: each 32-bit store clocks one bit in.
//       The data input is register bit 7, where the byte at the lowest address lands:
//       a plain (not byte-reversed) processor store of a word clocks in the word's most
//       significant bit. Bit 0 of a port word reads the chain's serial output: the
//       bit shifted in as many stores ago as the chain has cells (DTC 200: 16,
//       attenuator relays 202: 32, preamplifiers 203: 16, DAC chain 204: 64, extended
//       trigger logic 205: 8; the PLL chain 201 has none and reads as stored), so 0x80
//       followed by cells - 1 zeros reads 1. Word 200 ORs the comparator output in.
//   192 load strobes (DSTRB0-6), 120 overload reset, 254 overload controls: latches.
//   253 overload lines: bits 4-7 the latched 50-ohm overloads of channels 1-4 (set by
//       the back door, cleared by any store to word 120).
//
// The ports are put on the bus by the first back-door call; before that the words are
// plain window memory.
#pragma once
#include <cstddef>
#include <vector>

#include "vxWorks.h"

#define ACQBOARD_STROBE_WORD 192
#define ACQBOARD_OVERLOAD_RESET_WORD 120
#define ACQBOARD_OVERLOAD_LINES_WORD 253
#define ACQBOARD_OVERLOAD_CONTROL_WORD 254

// One entry of the trace: a run of bits shifted into one port with no other watched
// store in between, or one store to a latch word.
struct AcqboardSerialEvent {
    UINT32 word;              // GTL word number
    UINT32 value;             // latch words: the register after the store (register bits)
    std::vector<UINT8> bits;  // ports: the bits in the order shifted (first = most significant)
    UINT64 nanos;             // time of the last store, from the back door's reset

    bool isPort() const { return word >= 200 && word <= 205; }
    // Bits [first, first + count) of a run as a number, the first bit most significant.
    UINT64 number(size_t first, size_t count) const
    {
        UINT64 v = 0;
        for (size_t k = first; k < first + count && k < bits.size(); ++k)
            v = (v << 1) | bits[k];
        return v;
    }
};

// Puts the ports, strobes and overload lines on the GTL words (once).
void acqboardSerialInstall();
// Installs the ports (once), forgets the trace and the overloads, and restarts the
// clock. Latches keep their contents.
void acqboardSerialReset();
std::vector<AcqboardSerialEvent> acqboardSerialTrace();
// Every bit shifted into the port since the reset, in order.
std::vector<UINT8> acqboardSerialPortBits(UINT32 word);
// Level the comparators drive on word 200 bit 0.
void acqboardSerialSetComparatorOutput(int level);
// Back door: port word 200 or 202-205's chain has `cells` cells (1-64; 0 or less:
// its own length again), as a chain with a broken or extra stage would. Returns 0,
// -1 for another word or length.
int acqboardSerialSetChainCells(UINT32 word, int cells);
// Latches 50-ohm overloads: bit k = channel k + 1.
void acqboardSerialSetOverload(UINT32 channels);
// The 50-ohm terminations of these channels overheat (bit k = channel k + 1):
// latches them and raises the overload line on the PAI (acquisition-board status
// bit 0) until the processor reads the latched lines (word 253). Shell back door.
void boardsimOverheat(UINT32 channels);
UINT32 acqboardSerialLatch(UINT32 word);
