#include "vertical/accessory_port.h"

namespace ProbeIIC {
bool automatedTestInProgress = false;
}

int AccessoryPort::iicWriteByte(uint8_t device, uint8_t b)
{
    writes.push_back({device, {b}});
    return 1;
}

int AccessoryPort::iicWrite2Bytes(uint8_t device, uint8_t b0, uint8_t b1)
{
    writes.push_back({device, {b0, b1}});
    return 1;
}
