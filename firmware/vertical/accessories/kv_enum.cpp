#include "vertical/kv_enum.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/log/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_enum_remote.h"
#include "vertical/probe_monitor.h"

// Enumeration.
KvEnumeration::KvEnumeration() { values.reserve(64); }

KvEnumeration::KvEnumeration(int id, const char* text) : identifier(id)
{
    values.reserve(64);
    scanString(text);
}

void KvEnumeration::setAccessory(AttachedAccessory* a)
{
    KvElement::setAccessory(a);
    if (a != nullptr)
        identifier = a->addEnumerationElement(this);
}

std::string KvEnumeration::persistentKey() const
{
    char key[kMaxName + 8];
    std::snprintf(key, sizeof key, "%s%1d", name.c_str(), accessory != nullptr ? accessory->gpibStage() : 1);
    return key;
}

void KvEnumeration::applyAccessoryAttributes()
{
    // Without a monitor (a description examined on its own) nothing is remembered.
    if (accessory == nullptr || theProbeMonitor == nullptr || values.empty())
        return;
    const int channel = accessory->channelIndex();
    const std::string key = persistentKey();
    const char* stored = theProbeMonitor->getPersistentSetting(channel, key.c_str());
    if (stored != nullptr) {
        char value[kMaxValue + 2] = {};
        std::size_t n = 0;
        while (n < sizeof value - 1 && stored[n] != '\0' && stored[n] != ',')
            ++n;
        std::memcpy(value, stored, n);
        const int index = valueForName(value);
        if (index >= 0) {
            current = index;
            return;
        }
    }
    theProbeMonitor->addPersistentSetting(channel, key.c_str(), values[0].c_str());
}

bool KvEnumeration::setEnum(int index)
{
    if (index < 0 || index >= enumerations())
        return false;
    if (accessory != nullptr && theProbeMonitor != nullptr)
        theProbeMonitor->addPersistentSetting(accessory->channelIndex(), persistentKey().c_str(),
                                              values[static_cast<std::size_t>(index)].c_str());
    const bool changed = index != current;
    if (changed && accessory != nullptr)
        accessory->scheduleValidPathCheck();
    current = index;
    return changed;
}

void KvEnumeration::commit() { setEnum(pending >= 0 && pending < enumerations() ? pending : 0); }

int KvEnumeration::valueForName(const char* text) const
{
    for (int i = enumerations() - 1; i >= 0; --i)
        if (KvEnumRemote::stringMatchGPIB(text, values[static_cast<std::size_t>(i)].c_str()))
            return i;
    return -1;
}

const char* KvEnumeration::enumValue(int index) const
{
    return index >= 0 && index < enumerations() ? values[static_cast<std::size_t>(index)].c_str() : nullptr;
}

bool KvEnumeration::scanString(const char* text)
{
    values.clear();
    name.clear();
    const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
    // A text without a name part declares nothing usable: the record is refused.
    if (colon == nullptr || colon - text > kMaxName)
        return false;
    std::string parsedName(text, colon);
    std::vector<std::string> parsed;
    const char* p = colon + 1;
    while (*p != '\0') {
        const char* end = std::strchr(p, ',');
        if (end == nullptr)
            end = p + std::strlen(p);
        if (end - p > kMaxValue)
            return false;
        if (end > p)
            parsed.emplace_back(p, end);
        p = *end == ',' ? end + 1 : end;
    }
    name = parsedName;
    values = parsed;
    return true;
}

std::string KvEnumeration::assembleString() const
{
    std::string s = name + ":";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            s += ",";
        s += values[i];
    }
    return s;
}

bool KvEnumeration::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    char text[kMaxText + 1];
    const int n = block->readStringInto(text, sizeof text);
    if (n <= 0 || text[n - 1] != '\0' || block->readFailed())
        return false;
    return scanString(text) && block->getCursor() <= end;
}

void KvEnumeration::writeTo(KvChecksumBlock* block) { block->writeString(assembleString().c_str()); }

// Assertion.
bool KvEnumAssertion::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    identifier = block->readInt();
    valueIndex = block->readInt();
    return !block->readFailed() && block->getCursor() <= end;
}

void KvEnumAssertion::writeTo(KvChecksumBlock* block)
{
    block->writeInt(identifier);
    block->writeInt(valueIndex);
}

// Next button.
KvEnumNextButton::KvEnumNextButton(int id, int dev, int flags) : identifier(id), device(dev)
{
    breakdownFlags(flags);
}

int KvEnumNextButton::assembleFlags() const
{
    return (inputBit & 7) | (activeLevel & 1) << 4 | (wrapAround & 1) << 5 | (stepForward & 1) << 6;
}

void KvEnumNextButton::breakdownFlags(int flags)
{
    inputBit = flags & 7;
    activeLevel = (flags >> 4) & 1;
    wrapAround = (flags >> 5) & 1;
    stepForward = (flags >> 6) & 1;
    lastLevel = !activeLevel;
}

void KvEnumNextButton::setAccessory(AttachedAccessory* a)
{
    KvElement::setAccessory(a);
    if (a != nullptr)
        a->addInterruptServiceElement(this);
}

bool KvEnumNextButton::interruptHandler(bool level)
{
    if (!level || accessory == nullptr)
        return false;
    AccessoryPort* port = accessory->port();
    const int input = port->iicReadByte(static_cast<uint8_t>(device));
    if (input == -1 || port->readByte1() <= 0)
        return false;
    const int bit = (input >> inputBit) & 1;
    if (bit == lastLevel)
        return true;
    lastLevel = bit;
    if (bit != activeLevel)
        return true;
    auto* e = dynamic_cast<KvEnumeration*>(accessory->findEnumeration(identifier));
    if (e == nullptr)
        return true;
    int next = e->enumerationNumber() + (stepForward ? 1 : -1);
    const int last = e->enumerations() - 1;
    if (next > last)
        next = wrapAround ? 0 : last;
    else if (next < 0)
        next = wrapAround ? last : 0;
    e->setEnum(next);
    return true;
}

bool KvEnumNextButton::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    identifier = block->readInt();
    device = block->readByte();
    breakdownFlags(block->readInt());
    return !block->readFailed() && block->getCursor() <= end;
}

void KvEnumNextButton::writeTo(KvChecksumBlock* block)
{
    block->writeInt(identifier);
    block->writeByte(static_cast<uint8_t>(device));
    block->writeInt(assembleFlags());
}
