#include "diagnostics/cal_eeprom.h"

#include <cstdio>

#include "platform/hw/iic_bus.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "shellSym.h"

namespace {

constexpr int kAddressAttempts = 11;
constexpr uint32_t kAttemptWaitMicroseconds = 845;

uint8_t selectByte(uint32_t address) { return static_cast<uint8_t>(0xA0 | ((address >> 7) & 0x0E)); }

}  // namespace

int32_t address24165(uint32_t address, int32_t write)
{
    const uint8_t select = selectByte(address);
    bool addressed = false;
    // A device busy with its write cycle answers nothing: the retries wait it out.
    for (int attempt = 0; attempt < kAddressAttempts && !addressed; ++attempt) {
        wasteMicroseconds(kAttemptWaitMicroseconds);
        iic_executeStart();
        addressed = iic_sendByte(select) == 1 && iic_sendByte(static_cast<uint8_t>(address & 0xFF)) == 1;
        if (!addressed)
            iic_executeStop();
    }
    if (!addressed)
        return 0;
    if (write != 0)
        return 1;
    iic_executeRestart();
    if (iic_sendByte(static_cast<uint8_t>(select | 1)) == 1)
        return 1;
    iic_executeStop();
    return 0;
}

int32_t nvMem_read(uint32_t romAddress, uint8_t* buffer, uint32_t size)
{
    SYS_ASSERT((romAddress + size) <= X24165_CAPACITY);
    lockIIC();
    if (address24165(romAddress, 0) == 0) {
        unLockIIC();
        return 0;
    }
    for (uint32_t k = 0; k < size; ++k)
        buffer[k] = iic_receiveByte(k + 1 < size ? 1 : 0);
    iic_executeStop();
    unLockIIC();
    return 1;
}

int32_t nvMem_write(uint32_t romAddress, const uint8_t* data, uint32_t dataLen)
{
    SYS_ASSERT((romAddress + dataLen) <= X24165_CAPACITY);
    bool ok = true;
    uint32_t done = 0;
    while (done < dataLen && ok) {
        const uint32_t at = romAddress + done;
        uint32_t chunk = X24165_PAGE - (at % X24165_PAGE);
        if (chunk > dataLen - done)
            chunk = dataLen - done;
        lockIIC();
        ok = address24165(at, 1) == 1;
        for (uint32_t k = 0; k < chunk && ok; ++k)
            ok = iic_sendByte(data[done + k]) == 1;
        iic_executeStop();   // starts the device's write cycle
        unLockIIC();
        done += chunk;
    }
    return ok ? 1 : 0;
}

int32_t nvMem_writeEnable()
{
    const uint8_t enable = 0x02;
    return nvMem_write(X24165_PROTECT_REGISTER, &enable, 1);
}

int32_t x24165_NVwriteEnable()
{
    const uint8_t steps[] = {0x02, 0x06, 0x02};
    for (int k = 0; k < 3; ++k)
        if (nvMem_write(X24165_PROTECT_REGISTER, &steps[k], 1) == 0) {
            std::printf("EEPROM WP step #%d failed!\n", k + 1);
            return 0;
        }
    std::printf("EEPROM write-enabled!\n");
    return 1;
}

SHELL_FUNC(x24165_NVwriteEnable);
