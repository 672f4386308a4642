#include "vertical/kv_enum_remote.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "vertical/attached_accessory.h"
#include "vertical/kv_enum.h"
#include "vertical/probe_monitor.h"

namespace {

constexpr int kMaxName = 64;

KvFarEndLookup farEndLookup = nullptr;

AttachedAccessory* farEnd(int channel)
{
    return farEndLookup != nullptr ? farEndLookup(channel) : nullptr;
}

int chainLength(AttachedAccessory* end)
{
    int n = 0;
    for (AttachedAccessory* a = end; a != nullptr; a = a->host())
        ++n;
    return n;
}

std::string remoteText(const KvEnumeration* e, int position, bool numbered)
{
    std::string text = e->enumString();
    if (numbered)
        text += static_cast<char>('0' + position % 10);
    text += ' ';
    const char* value = e->enumValue(e->enumerationNumber());
    text += value != nullptr ? value : "";
    return text;
}

void copyTruncated(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The walk behind both queries: the caller holds the configuration lock.
int query(int channel, const char* text, int maxCount, int size, char** buffers)
{
    char name[kMaxName] = {};
    const int stage = text != nullptr ? KvEnumRemote::extractGPIBNameStage(text, name, sizeof name) : -1;
    AttachedAccessory* end = farEnd(channel);
    const bool numbered = chainLength(end) > 1;
    int count = 0;
    int position = 0;
    for (AttachedAccessory* a = end; a != nullptr && count < maxCount; a = a->host()) {
        ++position;
        if (!a->isKvAccessory() || (stage > 0 && position != stage))
            continue;
        for (int id = 0; count < maxCount; ++id) {
            auto* e = dynamic_cast<KvEnumeration*>(a->findEnumeration(id));
            if (e == nullptr)
                break;
            if (text != nullptr && !KvEnumRemote::stringMatchGPIB(name, e->enumString()))
                continue;
            copyTruncated(remoteText(e, position, numbered), buffers[count], size);
            ++count;
            if (text != nullptr)
                return count;
        }
    }
    return count;
}

// The configuration lock when there is a monitor to hold it.
struct ConfigurationHold {
    ConfigurationHold()
    {
        if (theProbeMonitor != nullptr)
            theProbeMonitor->accessConfiguration();
    }
    ~ConfigurationHold()
    {
        if (theProbeMonitor != nullptr)
            theProbeMonitor->closeConfiguration();
    }
    ConfigurationHold(const ConfigurationHold&) = delete;
    ConfigurationHold& operator=(const ConfigurationHold&) = delete;
};

}  // namespace

void kvSetFarEndLookup(KvFarEndLookup lookup) { farEndLookup = lookup; }

int KvEnumRemote::extractGPIBNameStage(const char* text, char* name, int nameSize)
{
    if (name != nullptr && nameSize > 0)
        name[0] = '\0';
    if (text == nullptr)
        return -1;
    std::string n = text;
    int stage = -1;
    if (!n.empty() && std::isdigit(static_cast<unsigned char>(n.back()))) {
        stage = n.back() - '0';
        n.pop_back();
    }
    copyTruncated(n, name, nameSize);
    return stage;
}

bool KvEnumRemote::stringMatchGPIB(const char* text, const char* name)
{
    if (text == nullptr || name == nullptr)
        return false;
    auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    while (*text != '\0' && *name != '\0' && upper(*text) == upper(*name)) {
        ++text;
        ++name;
    }
    if (*text != '\0')
        return false;
    return *name == '\0' || (*name >= 'a' && *name <= 'z');
}

int KvEnumRemote::probeQuery(int channel, const char* text, char* buffer, int size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    ConfigurationHold hold;
    char* buffers[1] = {buffer};
    return query(channel, text, 1, size, buffers);
}

int KvEnumRemote::probeQueryOptions(int channel, int maxCount, int size, char** buffers, int* count)
{
    ConfigurationHold hold;
    const int n = query(channel, nullptr, maxCount, size, buffers);
    if (count != nullptr)
        *count = n;
    return n;
}

KvEnumeration* KvEnumRemote::findKvEnumeration(int channel, const char* text)
{
    char name[kMaxName] = {};
    const int stage = extractGPIBNameStage(text, name, sizeof name);
    for (AttachedAccessory* a = farEnd(channel); a != nullptr; a = a->host()) {
        if (!a->isKvAccessory() || (stage > 0 && a->gpibStage() != stage))
            continue;
        for (int id = 0;; ++id) {
            auto* e = dynamic_cast<KvEnumeration*>(a->findEnumeration(id));
            if (e == nullptr)
                break;
            if (stringMatchGPIB(name, e->enumString()))
                return e;
        }
    }
    return nullptr;
}

int KvEnumRemote::probeSet(int channel, const char* text, const char* valueText)
{
    bool changed = false;
    {
        ConfigurationHold hold;
        KvEnumeration* e = findKvEnumeration(channel, text);
        if (e == nullptr)
            return kNoSuchEnumeration;
        const int index = e->valueForName(valueText);
        if (index < 0)
            return kNoSuchValue;
        changed = e->setEnum(index);
    }
    if (changed && theProbeMonitor != nullptr)
        theProbeMonitor->lookForChanges();
    return kSet;
}

void KvEnumRemote::listEnumerations(int channel, KvEnumeration** list, int capacity)
{
    if (list == nullptr || capacity <= 0)
        return;
    int n = 0;
    for (AttachedAccessory* a = farEnd(channel); a != nullptr; a = a->host()) {
        if (!a->isKvAccessory())
            continue;
        for (int id = 0; n < capacity - 1; ++id) {
            auto* e = dynamic_cast<KvEnumeration*>(a->findEnumeration(id));
            if (e == nullptr)
                break;
            e->setEnumPending(0);
            list[n++] = e;
        }
    }
    list[n] = nullptr;
}
