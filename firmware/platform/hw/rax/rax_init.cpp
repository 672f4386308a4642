#include "platform/hw/rax_init.h"

#include <cstring>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

const RaxDevice* const* allDevices = nullptr;
vx_sem_t RaxShadowTransferSem = nullptr;
vx_sem_t raxBreakSem = nullptr;

namespace {
uint8_t initializingFlag = 0;

bool excluded(const RaxDevice* dev, int instance)
{
    return dev->initExclusions && (dev->initExclusions[instance / 32] >> (instance % 32)) & 1;
}
}  // namespace

void raxInitRegisterLib()
{
    if (!raxBreakSem)
        raxBreakSem = vx_sem_open(0);
    if (!RaxShadowTransferSem)
        RaxShadowTransferSem = vx_sem_open(1);
    SYS_ASSERT(raxBreakSem && RaxShadowTransferSem);
}

void raxInit()
{
    allDevices = raxDeviceList;
    raxInitRegisterLib();
}
SHELL_FUNC(raxInit);
SHELL_FUNC(raxInitializeDevices);

uint32_t raxGetValueFromList(const void* list, int n, int widthCode)
{
    switch (widthCode) {
    case 0:
        return static_cast<const uint8_t*>(list)[n];
    case 1:
        return static_cast<const uint16_t*>(list)[n];
    case 2:
        return static_cast<const uint32_t*>(list)[n];
    }
    SYS_ASSERT(widthCode >= 0 && widthCode <= 2);
    return 0;
}

void raxInitDevice(const RaxDevice* dev, bool force, bool onlyIfNeeded)
{
    if (force)
        *dev->state = 0;
    if (onlyIfNeeded && (*dev->state & 1))
        return;
    *dev->state = 0xFFFFFFFFu;
    initializingFlag = 1;

    if (dev->shadowQty > 0)
        for (int i = dev->instanceQty - 1; i >= 0; --i)
            std::memset(dev->map[i].shadows, 0, size_t{dev->shadowQty} * dev->shadowBytes);
    if (dev->initialize)
        dev->initialize();

    for (int i = dev->instanceQty - 1; i >= 0; --i) {
        if (excluded(dev, i))
            continue;
        RaxDeferredList list = nullptr;
        int k = 0;
        for (int r = 0; r < dev->regQty; ++r) {
            const RaxRegister* reg = &dev->registerTable[r];
            if (!(reg->access & RAX_INIT))
                continue;
            int32_t value = 0;
            // A register kept on a forced initialisation still owns its list element,
            // so the registers after it get their own values.
            if (!(reg->access & RAX_INIT_ZERO))
                value = static_cast<int32_t>(
                    raxGetValueFromList(dev->initValues, k++, dev->initValueWidth));
            if (force && (reg->access & RAX_KEEP_ON_FORCE))
                continue;
            for (int m = reg->members - 1; m >= 0; --m)
                raxWrite(reg, i, m, value, &list);
        }
        raxConsumeDeferredList(&list);
    }

    if (dev->finalize)
        dev->finalize();
    initializingFlag = 0;
}

void raxInitializeDevice(const RaxDevice* dev) { raxInitDevice(dev, false, false); }

void raxRequireInitOf(const RaxDevice* dev) { raxInitDevice(dev, false, true); }

void raxInitializeDevices(bool force)
{
    SYS_ASSERT(allDevices);
    for (const RaxDevice* const* d = allDevices; *d; ++d)
        *(*d)->state = 0;
    for (const RaxDevice* const* d = allDevices; *d; ++d)
        raxInitDevice(*d, force, true);
}

bool raxInitializing() { return initializingFlag != 0; }
