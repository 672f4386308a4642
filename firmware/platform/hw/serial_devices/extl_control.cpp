/*
 * Sends the byte in shadow slot 0 on each commit, whichever member was written, with no strobe
 * afterwards.
 */
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/serial_loader.h"

void fillExtlControl(const RaxRegister* reg, int instance)
{
    constexpr uint32_t kExtlPort = GTL_BUS_BASE + 4 * 205;
    byteLeftShiftRegLoader(kExtlPort, raxLoadSlot(raxMapOf(reg, instance).shadows, 0, 1));
}
