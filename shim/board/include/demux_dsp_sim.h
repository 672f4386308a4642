// The signal processors (DSPs) of the four digitizer demultiplexers, as the
// firmware reaches them through two words of each demux window (0x80104000 +
// 0x1000 x k, broadcast writes through 0x80124000): DSPCTRL (word 0x10; writing
// bit 0 resets the DSP, reads 0 = idle) and the 16-bit port DSPPD (word 0x11).
// Port words: (register << 8 | value bits 16-23) then the low 16 bits write a DSP
// register; 0x8000 | register << 8 queues the register's value for two reads
// (high half first); 0x0900 writes the next count words (register 0x19) to memory
// from the byte address in register 0x18; 0x0B00 queues count words from there for
// reading. A read of an empty port repeats the port's last word. Word 0x16 is the
// demux STATUS, bit 2 GO (an acquisition runs).
#pragma once
#include <cstdint>

// Puts the DSPs on the bus (also done by the first acquisition-board bus access).
void demuxDspSimInstall();
// Bytes of DSP memory of demux 0 to 3, a power of two (default 8 MiB). Addresses
// wrap at the size, so a memory smaller than the 16 MiB address range mirrors.
void demuxDspSimSetMemSize(int demux, uint32_t bytes);
uint16_t demuxDspSimPeek(int demux, uint32_t byteAddress);
uint32_t demuxDspSimRegister(int demux, int reg);
int demuxDspSimResetCount(int demux);    // reset pulses seen
int demuxDspSimSyncCount(int demux);     // sync pulses seen (DSPCTRL bit 1)
uint32_t demuxDspSimR1(int demux, int r);   // R1 register 0-63 (24 bits)
void demuxDspSimSetRunning(int demux, bool running);   // the GO status bit
// Power-up state: memories cleared, registers 0, default sizes, not running.
void demuxDspSimReset();
