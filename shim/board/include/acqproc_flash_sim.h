// The serial programming interface of the acquisition co-processor (an AVR-family
// chip) on the SPI lines of the simulated board, and its test back door.
//
// The chip listens only while the reset line holds it in reset; each change of the
// line restarts the framing of instructions and leaves programming mode. An
// instruction is 4 bytes. During the 2nd to 4th byte the chip shifts out the byte
// it received just before (so programming enable echoes 0x53 during the third
// byte); reads put their data in the 4th byte instead. Until programming enable
// (AC 53 -- --) is received, nothing else is obeyed. Instructions:
//   AC 80 -- --   chip erase: flash and EEPROM all 0xFF
//   AC A8 -- hh   high fuse byte; AC A0 -- ll   low fuse byte
//   30 -- ii --   signature byte ii (0-2)
//   20/28 ah al --   low/high byte of flash word ah:al
//   40/48 ah al dd   byte-wise chips: programs that byte; paged chips: loads it into
//                    the page buffer
//   4C ah al --   paged chips: programs the page holding word ah:al from the page
//                 buffer, which then returns to 0xFF
//   A0 ah al --   EEPROM byte; C0 ah al dd   writes an EEPROM byte
// Programming flash only clears bits, as on the chip; the erase sets them again.
// Addresses wrap at the memory's size.
#pragma once
#include <array>
#include <vector>

#include "vxWorks.h"

struct AcqprocFlashChip {
    UINT8 signature[3];
    UINT32 flashBytes;    // a power of two
    UINT32 eepromBytes;   // a power of two
    UINT32 pageBytes;     // 0: flash is programmed byte by byte
};

// Puts the chip on the SPI lines (as slave and line watcher); call again after
// acqboardSpiReset, which forgets it.
void acqprocFlashSimInstall();

// A new chip of that kind: flash and EEPROM all 0xFF, fuses 0xFF, logs cleared, no
// busy reads. Until the first call the chip has signature 1E 93 08, 8192 bytes of
// flash in 64-byte pages and 512 bytes of EEPROM.
void acqprocFlashSimReset(const AcqprocFlashChip& chip);

std::vector<UINT8> acqprocFlashSimFlash();
void acqprocFlashSimSetFlash(UINT32 offset, const std::vector<UINT8>& bytes);
std::vector<UINT8> acqprocFlashSimEeprom();
void acqprocFlashSimSetEeprom(UINT32 offset, const std::vector<UINT8>& bytes);
UINT8 acqprocFlashSimFuse(bool high);
int acqprocFlashSimErases();
// Instructions obeyed (programming enable included), oldest first.
std::vector<std::array<UINT8, 4>> acqprocFlashSimInstructions();
// After each flash programming the next `reads` flash reads return 0xFF, as while
// the chip is still busy programming.
void acqprocFlashSimSetBusyReads(int reads);
