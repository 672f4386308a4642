/*
 * Acts as bus master by setting the clock and data lines one level at a time, with a wait after
 * each change. Bits, bytes and conditions are built from those steps, and the three device
 * operations hold the bus lock from before the first condition until after the stop. Sending a bit
 * changes data while the clock is low; data moving with the clock high marks a start or stop.
 */
#include "platform/hw/iic_bus.h"

#include <atomic>

#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "posixLib.h"
#include "taskLib.h"

namespace {

vx_sem_t busLock = nullptr;
std::atomic<bool> busLockCreated{false};

void line(GtlRegisterIndex reg, int level, unsigned waitMicroseconds)
{
    raxWrite(gtlRegister(reg), 0, 0, level, nullptr);
    wasteMicroseconds(waitMicroseconds);
}

}  // namespace

// Creates the lock on first use; the second test under taskLock keeps two tasks from each creating
// one.
void lockIIC()
{
    if (!busLockCreated) {
        taskLock();
        if (!busLockCreated) {
            busLock = vx_sem_open(1);
            SYS_ASSERT(busLock);
            busLockCreated = true;
        }
        taskUnlock();
    }
    vx_sem_wait(busLock);
}

void unLockIIC() { vx_sem_post(busLock); }

void iic_setClockLow() { line(GTL_I2CCLK, 0, 5); }
void iic_setClockHigh() { line(GTL_I2CCLK, 1, 5); }
void iic_setDataLow() { line(GTL_I2CDATWR, 0, 5); }
void iic_setDataHigh() { line(GTL_I2CDATWR, 1, 10); }

int iic_getData() { return raxRead(gtlRegister(GTL_I2CDATRD), 0, 0); }

int iic_getAck() { return iic_getData() == 0 ? 1 : 0; }

void iic_executeStart()
{
    iic_setDataLow();
    iic_setClockLow();
}

// Raises both lines first, so it works after a byte, with the clock low, and as a first start on
// an idle bus.
void iic_executeRestart()
{
    iic_setDataHigh();
    iic_setClockHigh();
    iic_setDataLow();
    iic_setClockLow();
}

void iic_executeStop()
{
    iic_setDataLow();
    iic_setClockHigh();
    iic_setDataHigh();
}

void iic_sendBit(int bit)
{
    if (bit)
        iic_setDataHigh();
    else
        iic_setDataLow();
    iic_setClockHigh();
    iic_setClockLow();
}

int iic_sendByte(uint8_t byte)
{
    for (int k = 7; k >= 0; --k)
        iic_sendBit((byte >> k) & 1);
    // Releases data for the ninth clock so that the device can pull it low as its acknowledge.
    iic_setDataHigh();
    iic_setClockHigh();
    int ack = iic_getAck();
    iic_setClockLow();
    return ack;
}

uint8_t iic_receiveByte(int ack)
{
    unsigned value = 0;
    iic_setDataHigh();
    for (int k = 0; k < 8; ++k) {
        value = (value << 1) | (iic_getData() & 1);
        iic_setClockHigh();
        iic_setClockLow();
    }
    iic_sendBit(ack ? 0 : 1);
    return static_cast<uint8_t>(value);
}

bool iicSlaveWrite(uint8_t address, uint8_t value)
{
    lockIIC();
    iic_executeStart();
    // The address takes the upper seven bits and bit 0 is the direction: 0x3A is sent as 0x74 to
    // write and 0x75 to read.
    bool acknowledged = iic_sendByte(static_cast<uint8_t>(address << 1)) && iic_sendByte(value);
    iic_executeStop();
    unLockIIC();
    return acknowledged;
}

int iicSlaveRead(uint8_t address)
{
    lockIIC();
    iic_executeStart();
    int result = -1;
    if (iic_sendByte(static_cast<uint8_t>((address << 1) + 1)))
        result = iic_receiveByte(0);
    iic_executeStop();
    unLockIIC();
    return result;
}

// A null pointer or zero count skips that half; with both skipped the bus lines stay untouched and
// the result is true.
bool iicTransceive(uint8_t address, const uint8_t* writeData, int writeCount, uint8_t* readData,
                   int readCount)
{
    lockIIC();
    bool failed = false;
    bool conditionSent = false;
    if (writeData && writeCount) {
        iic_executeStart();
        conditionSent = true;
        failed = !iic_sendByte(static_cast<uint8_t>(address << 1));
        for (int k = 0; !failed && k < writeCount; ++k)
            failed = !iic_sendByte(writeData[k]);
    }
    if (!failed && readData && readCount) {
        iic_executeRestart();
        conditionSent = true;
        failed = !iic_sendByte(static_cast<uint8_t>((address << 1) + 1));
        // Acknowledges each byte but the last: with readCount 4 the answers are 1, 1, 1, 0.
        for (int k = 0; !failed && k < readCount; ++k)
            readData[k] = iic_receiveByte(k < readCount - 1);
    }
    if (conditionSent)
        iic_executeStop();
    unLockIIC();
    return !failed;
}
