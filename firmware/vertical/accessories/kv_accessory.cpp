#include "vertical/kv_accessory.h"

#include "platform/log/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_rom_read_config.h"

KvAccessory::KvAccessory(AccessoryPort* port, int stage) : AttachedAccessory(port, stage)
{
    shadowRegisters.reserve(64);
    blocks.reserve(64);
}

KvAccessory::~KvAccessory()
{
    deleteBlocks();
    // The blocks owned the listed elements.
    forgetElements();
}

void KvAccessory::deleteBlocks()
{
    for (KvChecksumBlock* b : blocks)
        delete b;
    blocks.clear();
    currentBlock = nullptr;
}

void KvAccessory::outputCmd(uint8_t device, uint8_t first, uint8_t second)
{
    if (port() != nullptr)
        port()->iicWrite2Bytes(device, first, second);
}

KvAccessory::KvShadowMemory& KvAccessory::findShadow(uint8_t device)
{
    for (KvShadowMemory& s : shadowRegisters)
        if (s.device == device)
            return s;
    shadowRegisters.push_back({device});
    return shadowRegisters.back();
}

void KvAccessory::IOControl(uint8_t device, uint8_t mask, uint8_t value)
{
    device &= 0xFE;
    if (device == 0)
        return;
    KvShadowMemory& shadow = findShadow(device);
    // A register never written has every bit outside the mask set.
    const int next = ((shadow.value & ~mask) | (value & mask)) & 0xFF;
    if (next == shadow.value)
        return;
    shadow.value = next;
    if (port() != nullptr)
        port()->iicWriteByte(device, static_cast<uint8_t>(next));
}

bool KvAccessory::parseFrom(uint8_t* image, int size)
{
    if (image == nullptr || size < 3)
        return false;
    if (image[0] < 5 || image[0] > 254 || image[1] < 2 || image[1] > 20 || image[2] != 0x31)
        return false;
    deleteBlocks();
    int index = 0;
    // The end marker is a 0 byte; an image that ends without one ends there.
    while (isValid() && index < size && image[index] != 0) {
        auto* block = new KvChecksumBlock;
        currentBlock = block;
        blocks.push_back(block);
        const int next = block->parseFrom(image, index, size);
        if (next < 0)
            invalidate("bad parse");
        else
            index = next;
    }
    if (index > size)
        invalidate("too many bytes read");
    return isValid();
}

int KvAccessory::writeTo(uint8_t* image, int maxSize)
{
    SYS_ASSERT(image != nullptr);
    int index = 0;
    for (KvChecksumBlock* b : blocks)
        index = b->writeTo(image, index, maxSize);
    SYS_ASSERT(index < maxSize);
    image[index] = 0;
    return index;
}

void KvAccessory::initializeToSize(int memorySize)
{
    deleteBlocks();
    auto* config = new KvChecksumBlock;
    config->addElement(new KvRomReadConfig(memorySize));
    blocks.push_back(config);
    currentBlock = new KvChecksumBlock;
    blocks.push_back(currentBlock);
}

void KvAccessory::add(KvElement* element)
{
    SYS_ASSERT(currentBlock != nullptr);
    currentBlock->addElement(element);
}

void KvAccessory::getElementList()
{
    if (currentBlock == nullptr)
        return;
    for (KvElement* e = currentBlock->elementIterate(nullptr); e != nullptr;
         e = currentBlock->elementIterate(e))
        addElementToList(e);
}

void KvAccessory::addElementToList(KvElement* element)
{
    addAccessoryElement(element);
    if (!element->branchedSignalPath())
        return;
    for (KvPathBranch* b = element->branchIterate(nullptr); b != nullptr; b = element->branchIterate(b))
        for (KvElement* e = b->elementIterate(nullptr); e != nullptr; e = b->elementIterate(e))
            addElementToList(e);
}
