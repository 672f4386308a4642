/*
 * Packs probe ROM reads and probe bus writes into short commands that carry the port in their
 * first byte, and sends them through queryAcqProc, whose result decides success. Interrupt bits
 * are picked from a word the caller supplies, without any traffic. makeAcqProcObject must run
 * before acqProcDriver is used.
 */
#include "platform/hw/acq_proc_driver.h"

#include <cstring>

#include "platform/hw/acq_proc_link.h"

AcqProcDriver* acqProcDriver = nullptr;

namespace {

constexpr int kChunk = 128;
constexpr int kMaxWrite = 17;
constexpr int kWriteReplySize = 20;

}  // namespace

bool AcqProcDriver::readProbeROM(int port, UINT8* buffer, int count, int deviceAddress)
{
    UINT8 device = static_cast<UINT8>(deviceAddress >> 1);
    UINT8 offset = 0x00;
    for (int done = 0; done < count;) {
        int chunk = count - done < kChunk ? count - done : kChunk;
        UINT8 command[4] = {static_cast<UINT8>(0x60 + port), device, offset, static_cast<UINT8>(chunk)};
        if (queryAcqProc(command, 4, buffer + done, chunk) <= 0)
            return false;
        done += chunk;
        // Each device address covers 256 bytes, read in two halves. A count of 300 becomes 128
        // bytes at 0x00, 128 at 0x80 and 44 at 0x00 of the next device.
        if (offset == 0x00) {
            offset = 0x80;
        } else {
            offset = 0x00;
            ++device;
        }
    }
    return true;
}

bool AcqProcDriver::extractProbeInterruptFrom(int port, UINT32 bits)
{
    return (bits >> (port + 4)) & 1;
}

void AcqProcDriver::requestProbeCode(int port)
{
    scheduleProbeCodeReport(port);
}

bool AcqProcDriver::writeBytes(int port, int deviceAddress, int count, const UINT8* data)
{
    // The limit matches the command array, which has room for three header bytes and 17 data
    // bytes.
    if (count > kMaxWrite)
        return false;
    UINT8 command[3 + kMaxWrite];
    command[0] = static_cast<UINT8>(0x40 + port);
    command[1] = static_cast<UINT8>((deviceAddress >> 1) & 0x7F);
    command[2] = static_cast<UINT8>(count);
    std::memcpy(command + 3, data, count);
    UINT8 reply[kWriteReplySize];
    return queryAcqProc(command, 3 + count, reply, kWriteReplySize) == ACQP_ACKNOWLEDGED;
}

void makeAcqProcObject()
{
    acqProcDriver = new AcqProcDriver;
}
