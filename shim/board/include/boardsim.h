// Host-side controls of the simulated board, for rtboard and tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "vxWorks.h"

// NVRAM is kept in this file (created zero-filled when missing); "" keeps it in memory.
void boardsimSetNvramFile(const std::string& path);
void boardsimFlushNvram();

// Identity of the simulated board (defaults: an acquisition board the firmware accepts).
void boardsimSetBoardId(int id);
void boardsimSetBoardOptionId(int id);
void boardsimSetDipSwitches(int bits);
void boardsimSetAmbientTemp(int celsius);
// The same with a fraction, as the acquisition board's sensor reads it.
void boardsimSetAmbientTempExact(double celsius);

// Id of the acquisition board as its board-id register reports it (default 7;
// the firmware accepts 7 and 8).
void boardsimSetAcqBoardId(int id);
int boardsimAcqBoardId();
// Board-support revision (sysBspRev) and the boot ROM's version text; both
// "1.0.7.0" by default, so the firmware finds them in agreement.
void boardsimSetBspRev(const char* revision);
void boardsimSetBootRomVersion(const char* version);
// Size of the simulated processor memory in bytes (default 128 MiB, at most 256 MiB).
void boardsimSetCpuMemSize(uint32_t bytes);

// A simulated device behind a range of board addresses. Offsets count from the
// range's base; size is 1, 2 or 4; values are as the device sees them on its
// little-endian bus (the byte at the lowest address is the least significant),
// so a 32-bit load of the big-endian processor returns them byte-reversed.
struct BoardsimDevice {
    std::function<uint32_t(uint32_t offset, int size)> read;
    std::function<void(uint32_t offset, int size, uint32_t value)> write;
};
// Puts the device in front of whatever answered at those addresses before.
// Attach devices before the firmware uses them (at most 64 attachments).
void boardsimAttachDevice(uint32_t base, uint32_t size, BoardsimDevice device);

// Raises the interrupt that sysPciIntRoute gave the PCI interrupt pin; false when
// the pin is not routed.
bool boardsimRaisePciInterrupt(int pin);

// Back door for the PCI bus scan: configuration register 0 (device id << 16 |
// vendor id) of the slot at `configAddress` (bus 0: 0x80000000 + device x 2048) reads
// `idWord`; 0xFFFFFFFF makes the slot's device absent, another word on an empty slot
// makes a device answer. -1 when no slot is left (eight at most) or the address
// lacks the enable bit 0x80000000. boardsimPciClearIdWords removes them all.
int boardsimPciSetIdWord(uint32_t configAddress, uint32_t idWord);
void boardsimPciClearIdWords();

// What sysToMonitor does (default: flush the NVRAM and end the process).
void boardsimSetMonitorHandler(std::function<void(int startType)> handler);
