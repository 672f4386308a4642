// The simulated acquisition board as the register layer reaches it, and test back
// doors of the devices behind its trigger-logic (GTL) lines.
//
// The firmware cannot use the board's fixed bus addresses as process addresses, so
// it reaches the acquisition-board window (bus addresses 0x80100000 up) through the
// calls below. They act as the board processor's 32-bit big-endian loads and stores
// over the little-endian bus (sysBusRead32/sysBusWrite32): a register value therefore
// reads back byte-reversed, and the firmware reverses every bus word itself. The
// compare-and-swap plays the processor's load-reserved/store-conditional: all three
// calls are serialised, so a merge never loses a store made meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "vxWorks.h"

#define ACQBOARD_BUS_BASE 0x80100000u
#define ACQBOARD_BUS_SIZE 0x00100000u
#define ACQBOARD_GTL_BASE 0x80101000u   // trigger-logic word w at base + 4 * w

UINT32 acqboardBusLoad(UINT32 busAddress);
void acqboardBusStore(UINT32 busAddress, UINT32 value);
// Stores desired when the word (as a load would return it) equals expected.
BOOL acqboardBusCompareAndSwap(UINT32 busAddress, UINT32 expected, UINT32 desired);

// ---- GTL lines (little-endian register bits) ----
// Word 249: bit 0 IIC clock, bit 1 IIC data out (1 = released high), bit 2 IIC data
// in (the line: low when the master or a device pulls it low). Both lines are
// released at power-up.
// Word 252: bit 0 SPI select (1 = the co-processor is selected), bit 1 SPI data out,
// bit 2 SPI clock (both inverted: 0 drives the line high), bit 3 co-processor reset.
// Word 200: bit 3 SPI data in (the line level).
// Word 248: bits 0-3 the board identifier (boardsimSetAcqBoardId); read-only.

// ---- SPI back door ----
// The device on the co-processor's serial programming lines. While selected it
// samples the data-out line on each rising clock edge and shifts its reply out most
// significant bit first; the reply bit changes right after the rising edge, so a
// master must sample the data-in line before it raises the clock.
// The handler gets each complete byte received and returns the next byte to send.
using AcqboardSpiSlave = std::function<UINT8(UINT8 received)>;
void acqboardSpiSetSlave(AcqboardSpiSlave slave, UINT8 firstReply);
// Told the select and reset levels (word 252 bits 0 and 3) whenever either changes,
// in order with the bytes the slave handler gets; neither may call back into the bus.
using AcqboardSpiLineWatcher = std::function<void(bool selected, bool inReset)>;
void acqboardSpiSetLineWatcher(AcqboardSpiLineWatcher watcher);

struct AcqboardSpiEvent {
    char kind;   // 'R' data-in read, 'U' rising clock edge, 'D' falling clock edge
    int mosi;    // data-out line level at the event (1 = high)
    int miso;    // data-in line level at the event
};
// Line events while the device is selected, oldest first; cleared by the reset.
std::vector<AcqboardSpiEvent> acqboardSpiTrace();
std::vector<UINT8> acqboardSpiReceived();
bool acqboardSpiSelected();
bool acqboardSpiClockHigh();
bool acqboardCoprocessorInReset();
// Forgets the trace, received bytes and both handlers; the device replies 0xFF until
// told otherwise.
void acqboardSpiReset();

// ---- IIC back door ----
// Devices on the board's IIC bus: I/O expanders at 0x3A and 0x3B (one port byte
// each, all lines high at power-up) and a 2048-byte EEPROM answering at 0x50 to
// 0x57 (address bits 10-8 in the device address, one word-address byte, 32-byte
// pages, written at the stop condition, then about 5 ms of write cycle during which
// it acknowledges nothing; address 2047 is its write-protect register, 0 at
// power-up). Nothing else acknowledges.
// Bytes each device acknowledged after its address (writes only), oldest first.
std::vector<UINT8> acqboardIicReceived(UINT8 address7);
UINT8 acqboardIicExpanderPort(UINT8 address7);
// The EEPROM's contents, bypassing the bus.
void acqboardIicEepromPeek(UINT32 offset, UINT8* bytes, UINT32 count);
void acqboardIicEepromPoke(UINT32 offset, const UINT8* bytes, UINT32 count);
UINT8 acqboardIicEepromProtectRegister();
// A silent EEPROM acknowledges nothing (a dead or missing device).
void acqboardIicEepromSetSilent(bool silent);
// The cell at offset reads inverted on the bus (-1: none), its stored byte kept.
void acqboardIicEepromCorruptByte(INT32 offset);
// Keeps the cells in the file (loaded now when it exists, rewritten after every
// write); an empty path keeps them in memory only.
void acqboardIicEepromSetImageFile(const std::string& path);
// The master's answer to each byte a device sent (true: acknowledged), oldest first.
std::vector<bool> acqboardIicMasterAcks();
int acqboardIicStartCount();   // start and repeated-start conditions seen
int acqboardIicStopCount();
bool acqboardIicBusReleased();   // both lines high and no transfer under way
// Power-up state: devices at their initial contents (EEPROM all 0xFF), counts 0.
void acqboardIicReset();
