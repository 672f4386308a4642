// Bus words of the four digitizer demultiplexers that the digitizer's own
// sequences use: word w of a demux at its window base + 4 x w. The broadcast
// window writes all four at once.
#pragma once
#include <cstdint>

constexpr uint32_t DEMUX_ALL_BASE = 0x80124000;   // "DIGALL", writes only
// Windows of demux 1 to 4 ("DIGA" to "DIGD"), by index 0 to 3.
constexpr uint32_t DEMUX_BASE[4] = {0x80104000, 0x80105000, 0x80106000, 0x80107000};

constexpr uint32_t DEMUX_DSPCTRL = 0x10;   // DSP control (write) and status (read)
constexpr uint32_t DEMUX_DSPPD = 0x11;     // DSP parallel data port, 16 bits
constexpr uint32_t DEMUX_STATUS = 0x16;    // bit 2: GO, an acquisition runs

constexpr uint32_t DEMUX_STATUS_GO = 0x4;

inline uint32_t demuxWord(uint32_t base, uint32_t word) { return base + 4 * word; }
