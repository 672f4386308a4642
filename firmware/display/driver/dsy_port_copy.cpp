#include "display/driver/dsy_port_copy.h"

#include "display/driver/dsy_hw.h"
#include "platform/hw/bus_access.h"

const uint16_t* dsyLastCopySource = nullptr;
uint32_t dsyLastCopyPort = 0;
uint32_t dsyLastCopyCount = 0;

namespace {

constexpr uint32_t kRead = 0;
constexpr uint32_t kWrite = 1;

uint16_t swap16(uint32_t v) { return static_cast<uint16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF)); }

// The processor's big-endian half-word store and load at the port.
void portStore(uint32_t port, uint16_t half) { storeToPCI(port, swap16(half)); }
uint16_t portLoad(uint32_t port) { return swap16(readFromPCI(port) & 0xFFFF); }

// Eight items per pass, then the rest one by one.
template <typename Step>
void unrolled(uint32_t count, Step step)
{
    uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        step(k);
        step(k + 1);
        step(k + 2);
        step(k + 3);
        step(k + 4);
        step(k + 5);
        step(k + 6);
        step(k + 7);
    }
    for (; k < count; ++k)
        step(k);
}

}  // namespace

uint32_t dsyCopyByteToPortLo(uint32_t port, const uint8_t* bytes, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kWrite);
    unrolled(count, [&](uint32_t k) { portStore(port, static_cast<uint16_t>(bytes[k] << 8)); });
    return count;
}

uint32_t dsyCopyByteToPortHi(uint32_t port, const uint8_t* bytes, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kWrite);
    unrolled(count, [&](uint32_t k) { portStore(port, bytes[k]); });
    return count;
}

uint32_t dsyCopyToPort(uint32_t port, const uint16_t* words, uint32_t count)
{
    dsyLastCopySource = words;
    dsyLastCopyPort = port;
    dsyLastCopyCount = count;
    dsyRegWrite(DSY_PXATxDir, kWrite);
    unrolled(count, [&](uint32_t k) { portStore(port, words[k]); });
    return count;
}

uint32_t dsyCopyToPortShiftLeft(uint32_t port, const uint16_t* words, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kWrite);
    unrolled(count, [&](uint32_t k) { portStore(port, static_cast<uint16_t>(words[k] & 0xFF)); });
    return count;
}

uint32_t dsyCopyByteFromPortLo(uint32_t port, uint8_t* bytes, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kRead);
    unrolled(count, [&](uint32_t k) { bytes[k] = static_cast<uint8_t>(portLoad(port) >> 8); });
    return count;
}

uint32_t dsyCopyShortFromPortLo(uint32_t port, uint16_t* words, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kRead);
    unrolled(count, [&](uint32_t k) { words[k] = static_cast<uint16_t>(portLoad(port) >> 8); });
    return count;
}

uint32_t dsyCopyFromPort(uint32_t port, uint16_t* words, uint32_t count)
{
    dsyRegWrite(DSY_PXATxDir, kRead);
    unrolled(count, [&](uint32_t k) { words[k] = portLoad(port); });
    return count;
}
