// The signal processors (DSPs) of the four digitizer demultiplexers, as the
// firmware reaches them through two words of each demux window (0x80104000 +
// 0x1000 x k, broadcast writes through 0x80124000 reach all four): DSPCTRL (word
// 0x10) and the 16-bit port DSPPD (word 0x11).
//
// DSPCTRL written: bit 0 resets the DSP (it stops; memory, registers and R1 stay),
// bit 1 pulses its sync (resets nothing). Read: the status bits (3 one step stopped,
// 5 move wait, 6 cache busy, 7 acquisition busy, 8 transfer busy, 9 processor busy,
// 10 transfer active, 11 cache active, 12 acquisition active) as the back door set
// them; a started program adds processor busy until the kernel clock ticks.
//
// Port words, decoded one by one:
// - (r << 8 | value bits 16-23), then the low 16 bits: register r (0-0x7F) := 24 bits.
//   Register 0x24 is the R1 bank at the pointer's P1 (register 0x1F bits 8-15).
// - 0x8000 | r << 8: the register's value for two reads, high half first; 0xA400
//   reads the R1 entry at P2 (bits 0-7), its 2-bit tag in bits 24 and 25.
// - 0xE000 | line << 5: cache line (0-255): a 16-bit word, then a 32-bit value (high
//   half first) for reading.
// - 0x0900: the next count words (register 0x19, low 16 bits) go to memory from the
//   byte address in register 0x18; 0x0B00 queues count words from there.
// - 0x0500 starts the program whose image (mark 0xD5B0, its number) lies at byte
//   address 0. Without an image there, the DSP runs its acquisition-memory program
//   from AMPC (register 0x58, set by 0x5800 "goto"), walking the words by their
//   instruction lengths (4 bytes for opcodes 0x15-0x1A, 0x1C-0x2F and 0x34-0x5F, 6
//   for cache loads 0x60-0x7F, else 2) until a halt word 0, which stops it with AMPC
//   at the halt's address + 2. 0x0F00 stops it in one-step mode (DSPCTRL bit 3);
//   once stopped, 0x0F00 and 0x0500 each execute one instruction and 0x0E00 leaves
//   one-step mode and runs on. With an image at address 0, 0x0500 always starts
//   that program and nothing walks.
// Each transaction's first word drops an answer not yet read; a read of an empty
// port repeats the port's last word. While a raster program (0 to 7) runs, register
// 0x22 reads as the acquisition counter of the demux's raster and STATUS bit 6 as its
// count semaphore (demux_raster_sim.h). Register 0x58 is the
// acquisition-memory program counter, 0x1B the cache program counter. Word 0x16 is
// the demux STATUS, bit 2 GO (an acquisition runs). Every index is kept inside its
// array: registers by 7 bits, R1 by 6, cache lines by 8, memory wraps at its size.
#pragma once
#include <cstdint>
#include <vector>

// Puts the DSPs on the bus (also done by the first acquisition-board bus access).
void demuxDspSimInstall();
// Bytes of DSP memory of demux 0 to 3, a power of two (default 8 MiB). Addresses
// wrap at the size, so a memory smaller than the 16 MiB address range mirrors.
void demuxDspSimSetMemSize(int demux, uint32_t bytes);
// Faults of demux 0-3's memory lines, kept until demuxDspSimReset. Byte-address bit
// `bit` stuck at `level` (-1 frees it); byte-address bits a and b shorted, both
// reading a AND b (-1 frees them); data bit `bit` (0-15) stuck at `level` on every
// read (-1 frees all).
void demuxDspSimSetAddressLineStuck(int demux, int bit, int level);
void demuxDspSimSetAddressLinesShorted(int demux, int bitA, int bitB);
void demuxDspSimSetDataBitStuck(int demux, int bit, int level);
uint16_t demuxDspSimPeek(int demux, uint32_t byteAddress);
void demuxDspSimPoke(int demux, uint32_t byteAddress, uint16_t value);
uint32_t demuxDspSimRegister(int demux, int reg);
void demuxDspSimSetRegister(int demux, int reg, uint32_t value);   // 24 bits kept
int demuxDspSimResetCount(int demux);    // reset pulses seen
int demuxDspSimSyncCount(int demux);     // sync pulses seen (DSPCTRL bit 1)
uint32_t demuxDspSimR1(int demux, int r);   // R1 entry 0-63: 24 bits and the tag in 24-25
void demuxDspSimSetR1(int demux, int r, uint32_t value, int tag = 0);
// Cache line 0-255: the word and the value a 0xE000 read gives.
void demuxDspSimSetCacheLine(int demux, int line, uint16_t word, uint32_t value);
// DSPCTRL status bits (bits 3 to 12) the DSP reports.
void demuxDspSimSetStatus(int demux, uint32_t bits);
void demuxDspSimSetRunning(int demux, bool running);   // the GO status bit
// Silent: the DSP takes no port word and puts nothing on the port, so a read gives
// whatever the port holds (the last word written or read there).
void demuxDspSimSetSilent(int demux, bool silent);

// Stores to DSPCTRL and DSPPD in the order the processor made them, while recording
// (off at power-up, so a running instrument keeps no history), with the register
// instance they went to: 0 the broadcast window (it reaches all four DSPs), 1-4
// DIGA-DIGD.
struct DemuxDspSimStore {
    int instance;
    int word;         // 0x10 DSPCTRL, 0x11 DSPPD
    uint16_t value;
    bool operator==(const DemuxDspSimStore&) const = default;
};
std::vector<DemuxDspSimStore> demuxDspSimStores();
// On: forgets what was recorded and records from now; off: stops and forgets.
void demuxDspSimRecordStores(bool on);
// Power-up state: memories cleared, registers, R1, cache and status 0, default
// sizes, not running, answering, not recording.
void demuxDspSimReset();
