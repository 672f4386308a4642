#include "platform/hw/rax_print.h"

#include <cstdio>

#include "platform/hw/rax_mnemonic.h"

namespace {

// The last instance name that maps to the instance; null when none does.
const char* instanceName(const RaxDevice* dev, int instance)
{
    if (!dev->names || !dev->nameLUT)
        return nullptr;
    for (int k = static_cast<int>(dev->nameQty) - 1; k >= 0; --k)
        if (dev->nameLUT[k] == instance)
            return dev->names[k];
    return nullptr;
}

}  // namespace

void raxPrintName(const RaxRegister* reg, int instance, int member)
{
    const RaxDevice* dev = reg->device;
    std::printf("%s", dev->name);
    if (dev->instanceQty > 1) {
        if (const char* name = instanceName(dev, instance))
            std::printf("[%s]", name);
        else
            std::printf("[%ld]", static_cast<long>(instance));
    }
    std::printf("/%s", reg->name);
    if (reg->members > 1)
        std::printf("[%ld]", static_cast<long>(member));
}

void raxPrintNameFromSpec(const RCS* ctl)
{
    raxPrintName(raxCursorRegister(ctl), ctl->instance, ctl->member);
}

void raxPrintValue(const RaxRegister* reg, int32_t value)
{
    std::printf(" {%ld = 0x%lx", static_cast<long>(value),
                static_cast<unsigned long>(static_cast<uint32_t>(value)));
    if (const char* mnemonic = raxMnemonicOfRegister(reg, value))
        std::printf(" = %1.*s", raxMnemonicLength(mnemonic), mnemonic);
    std::printf("} ");
}
