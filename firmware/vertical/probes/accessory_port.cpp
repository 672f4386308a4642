/*
 * Talks to the accessory on a probe port over its IIC bus, through the acquisition processor. The
 * ProbeIIC functions send single reads as short query messages and hand writes to the driver;
 * AccessoryPort adds its port index and keeps the writes, unit text and names of the accessories.
 * Failure is reported in two ways: single-byte reads give -1, while block reads and writes give 0
 * and 1 on success.
 */
#include "vertical/accessory_port.h"

#include <cctype>

#include "platform/hw/acq_proc_driver.h"
#include "platform/hw/acq_proc_link.h"
#include "shellSym.h"
#include "tickLib.h"
#include "taskLib.h"
#include "vertical/probe_monitor.h"

int32_t regressionHush = 0;

namespace ProbeIIC {

bool automatedTestInProgress = false;

namespace {

// Device codes are held in 8-bit form with the read/write bit lowest; the message wants the 7-bit
// address, so 0xA0 becomes 0x50.
uint8_t busAddress(uint8_t device) { return static_cast<uint8_t>((device >> 1) & 0x7F); }

// A read succeeds only with its one reply byte.
int readReply(const uint8_t* message, int length)
{
    uint8_t reply = 0;
    // -1 lies outside 0 to 255, so a failure cannot be mistaken for a byte that was read.
    return queryAcqProc(message, length, &reply, 1) == 1 ? reply : -1;
}

}  // namespace

int readByte(int port, uint8_t device)
{
    const uint8_t message[2] = {static_cast<uint8_t>(0x50 + port), busAddress(device)};
    return readReply(message, 2);
}

int readRomByte(int port, uint8_t device, uint8_t offset)
{
    const uint8_t message[4] = {static_cast<uint8_t>(0x60 + port), busAddress(device), offset, 1};
    return readReply(message, 4);
}

int writeBytes(int port, uint8_t device, int count, const uint8_t* data)
{
    // A write that is too long is refused whole, never cut short.
    if (count > kMaxWriteBytes || acqProcDriver == nullptr)
        return 0;
    // A failed query is a failed write: the caller keeps what it could not send.
    return acqProcDriver->writeBytes(port, device, count, data) ? 1 : 0;
}

int writeByte(int port, uint8_t device, uint8_t b) { return writeBytes(port, device, 1, &b); }

int write2Bytes(int port, uint8_t device, uint8_t b0, uint8_t b1)
{
    const uint8_t data[2] = {b0, b1};
    return writeBytes(port, device, 2, data);
}

}  // namespace ProbeIIC

namespace {

// Pairs of reads of the first byte before it counts as never settling.
constexpr int kMaxStableReadPairs = 10;

}  // namespace

bool AccessoryPort::interruptIsHigh() const
{
    return theProbeMonitor != nullptr && theProbeMonitor->interruptAt(index) == 1;
}

int AccessoryPort::probeCode() const
{
    // 51 is PROBECODE_NONE, so without a monitor the port looks as if no code had arrived yet.
    return theProbeMonitor != nullptr ? theProbeMonitor->probecodeAt(index) : 51;
}

int AccessoryPort::readBytes(uint8_t* buffer, int count, int device) const
{
    if (acqProcDriver == nullptr)
        return 0;
    return acqProcDriver->readProbeROM(index, buffer, count, device) ? 1 : 0;
}

// Blocks the calling task for at least one delay, and for about a second if the byte never
// settles. Reads of 0x12, 0x34, 0x34 return 0x34 after two delays. The result 0 also stands for a
// failed read or a byte that kept changing.
int AccessoryPort::readByte1() const
{
    int previous = iicReadRomByte(PROBE_ROM_DEVICE, 0);
    if (previous < 0)
        return 0;
    // A probe being plugged in may show a changing byte: wait for two
    // consecutive reads to agree, but not for ever.
    for (int pair = 0; pair < kMaxStableReadPairs; ++pair) {
        // The extra tick keeps the delay above zero even when the clock runs at fewer than 10
        // ticks a second.
        taskDelay(sysClkRateGet() / 10 + 1);
        const int next = iicReadRomByte(PROBE_ROM_DEVICE, 0);
        if (next < 0)
            return 0;
        if (next == previous)
            return next;
        previous = next;
    }
    return 0;
}

int AccessoryPort::iicWriteByte(uint8_t device, uint8_t b)
{
    // Recorded before sending, so the list shows what was requested, including writes that failed.
    writes.push_back({device, {b}});
    return ProbeIIC::writeByte(index, device, b);
}

int AccessoryPort::iicWrite2Bytes(uint8_t device, uint8_t b0, uint8_t b1)
{
    writes.push_back({device, {b0, b1}});
    return ProbeIIC::write2Bytes(index, device, b0, b1);
}

int AccessoryPort::iicReadByte(uint8_t device) const { return ProbeIIC::readByte(index, device); }

int AccessoryPort::iicReadRomByte(uint8_t device, uint8_t offset) const
{
    return ProbeIIC::readRomByte(index, device, offset);
}

bool AccessoryPort::measuresAmps() const
{
    // Only the first letter counts, in either case: "A" and "a" match, "mA" does not. The cast
    // matters because toupper is undefined for negative char values.
    return std::toupper(static_cast<unsigned char>(endUnitText.c_str()[0])) == 'A';
}

bool AccessoryPort::measuresVolts() const
{
    return std::toupper(static_cast<unsigned char>(endUnitText.c_str()[0])) == 'V';
}

void AccessoryPort::clearAccessoryNames()
{
    namesDirty = 0;
    models.clear();
    serialNumbers.clear();
}

// Call once per accessory in chain order, after clearAccessoryNames: models A and B give "A=>B".
// Each text gets its separator only if it already holds something, so an empty first serial number
// leaves no leading "=>".
void AccessoryPort::addAccessoryNameAndNumber(const char* model, const char* serial)
{
    if (!models.empty())
        models += "=>";
    models += model;
    if (!serialNumbers.empty())
        serialNumbers += "=>";
    serialNumbers += serial;
}
SHELL_VAR(regressionHush);
