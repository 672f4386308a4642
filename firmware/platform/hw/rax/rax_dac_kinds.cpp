// Writer kinds 13 and 18 and reader kind 21: registers held by the DAC chains and by
// the co-processor's analog control voltages. The instance's base is the bus address
// of its table of 16-bit physical channel numbers.
#include "platform/hw/bus_access.h"
#include "platform/hw/dac_values.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_readers.h"
#include "platform/hw/rax_writers.h"
#include "platform/sys_assert.h"

namespace {

uint32_t physicalChannel(const RaxRegister* reg, int instance, int member)
{
    auto* table = static_cast<const uint16_t*>(busHostPointer(raxMapOf(reg, instance).base));
    SYS_ASSERT(table);
    return table[reg->address + member];
}

}  // namespace

RAX_WRITER(raxWriteACVSValue)
{
    SYS_ASSERT(changeACVS);
    raxMergeSlot(raxMapOf(reg, instance).shadows, reg->shadowIndex + member, 2, 0xFFFF,
                 static_cast<uint32_t>(value));
    changeACVS(static_cast<int>(physicalChannel(reg, instance, member)),
               static_cast<uint32_t>(value));
    raxCommitOrDefer(reg, instance, list);
}

RAX_WRITER(raxWriteToDaculator)
{
    SYS_ASSERT(raxSetDaculatorValue);
    raxSetDaculatorValue(physicalChannel(reg, instance, member), static_cast<uint32_t>(value));
    raxCommitOrDefer(reg, instance, list);
}

RAX_READER(raxReadFromDaculator)
{
    SYS_ASSERT(raxGetDaculatorValue);
    return static_cast<int32_t>(raxGetDaculatorValue(physicalChannel(reg, instance, member)) & 0xFFF);
}
