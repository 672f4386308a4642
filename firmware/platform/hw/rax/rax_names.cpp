#include "platform/hw/rax_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hw/rax_init.h"
#include "platform/sys_assert.h"

namespace {

// The attenuators and preamplifiers are also known by their board names.
struct Alias {
    const char* prefix;
    const char* device;
};
constexpr Alias kAliases[] = {{"TovarnAtten", "Attenuator"}, {"TovarnPreamp", "Preamp"}};
constexpr int kAliasRestMax = 180;

// Names come from the shell and from remote commands: a name that does not fit the
// cursor is refused rather than cut, which could leave a different valid name.
bool copyName(RCS* ctl, const char* text)
{
    for (const Alias& a : kAliases) {
        size_t n = std::strlen(a.prefix);
        if (std::strncmp(text, a.prefix, n) != 0)
            continue;
        const char* rest = text + n;
        if (strnlen(rest, kAliasRestMax + 1) > kAliasRestMax)
            return false;
        std::snprintf(ctl->text, sizeof ctl->text, "%s%.180s", a.device, rest);
        return true;
    }
    size_t len = strnlen(text, sizeof ctl->text);
    if (len >= sizeof ctl->text)
        return false;
    std::memcpy(ctl->text, text, len + 1);
    return true;
}

// A decimal instance or member number. Negative numbers and numbers beyond the
// cursor's fields are refused: they would address storage outside the tables.
bool parseIndex(const char* s, int16_t* out)
{
    long long v = std::strtoll(s, nullptr, 10);
    if (v < 0 || v > INT16_MAX)
        return false;
    *out = static_cast<int16_t>(v);
    return true;
}

// Index of the instance name in the device's names, searched from the last; -1.
int findInstanceName(const RaxDevice* dev, const char* name)
{
    if (!dev->names || !dev->nameLUT)
        return -1;
    for (int k = static_cast<int>(dev->nameQty) - 1; k >= 0; --k)
        if (std::strcmp(dev->names[k], name) == 0)
            return k;
    return -1;
}

bool deviceMatches(RCS* ctl, const RaxDevice* dev)
{
    if (ctl->flags & RCS_INSTANCE_BY_NAME) {
        int k = findInstanceName(dev, ctl->instanceName);
        if (k < 0)
            return false;
        ctl->instance = static_cast<int16_t>(dev->nameLUT[k]);
    } else if (ctl->flags & RCS_ALL_INSTANCES) {
        ctl->instance = 0;
    }
    if (ctl->instance < 0 || ctl->instance >= dev->instanceQty)
        return false;

    const RaxRegister* table = dev->registerTable;
    int r = 0;
    if (ctl->flags & RCS_ALL_REGISTERS) {
        while (r < dev->regQty && table[r].members <= ctl->member)
            ++r;
    } else {
        // The table is sorted by name in byte order.
        const RaxRegister* end = table + dev->regQty;
        const RaxRegister* found = std::lower_bound(
            table, end, ctl->regName,
            [](const RaxRegister& reg, const char* name) { return std::strcmp(reg.name, name) < 0; });
        if (found == end || std::strcmp(found->name, ctl->regName) != 0)
            return false;
        r = static_cast<int>(found - table);
    }
    ctl->regNum = static_cast<int16_t>(r);
    return r < dev->regQty && table[r].members > ctl->member;
}

}  // namespace

const RaxDevice* raxCursorDevice(const RCS* ctl)
{
    return allDevices[ctl->devIndex];
}

const RaxRegister* raxCursorRegister(const RCS* ctl)
{
    return &raxCursorDevice(ctl)->registerTable[ctl->regNum];
}

RCS* constructRCS(const char* text)
{
    if (!text)
        return nullptr;
    RCS* newRCS = static_cast<RCS*>(std::calloc(1, sizeof(RCS)));
    SYS_ASSERT(NULL != newRCS);
    RCS* ctl = newRCS;
    bool wellFormed = copyName(ctl, text);

    if (char* slash = wellFormed ? std::strchr(ctl->text, '/') : nullptr) {
        *slash = '\0';
        ctl->regName = slash + 1;
        if (char* open = std::strchr(ctl->regName, '[')) {
            *open = '\0';
            wellFormed = parseIndex(open + 1, &ctl->member);
        } else {
            ctl->flags |= RCS_ALL_MEMBERS;
        }
        if (!*ctl->regName)
            ctl->flags |= RCS_ALL_REGISTERS;
    } else {
        ctl->flags |= RCS_ALL_MEMBERS | RCS_ALL_REGISTERS;
    }

    if (char* open = wellFormed ? std::strchr(ctl->text, '[') : nullptr) {
        if (char* close = std::strchr(open + 1, ']'))
            *close = '\0';
        *open = '\0';
        ctl->instanceName = open + 1;
        if (std::isdigit(static_cast<unsigned char>(*ctl->instanceName)))
            wellFormed = parseIndex(ctl->instanceName, &ctl->instance);
        else
            ctl->flags |= RCS_INSTANCE_BY_NAME;
    } else {
        ctl->flags |= RCS_ALL_INSTANCES;
    }

    ctl->devIndex = -1;
    if (!ctl->text[0])
        ctl->flags |= RCS_ALL_DEVICES;
    while (wellFormed && nextCandidateDevice(ctl))
        if ((ctl->flags & RCS_ALL_DEVICES) ||
            std::strcmp(raxCursorDevice(ctl)->name, ctl->text) == 0)
            return ctl;
    std::free(ctl);
    return nullptr;
}

const RaxDevice* nextCandidateDevice(RCS* ctl)
{
    if (!allDevices)
        return nullptr;
    while (const RaxDevice* dev = allDevices[ctl->devIndex + 1]) {
        ++ctl->devIndex;
        if (deviceMatches(ctl, dev))
            return dev;
    }
    return nullptr;
}

bool raxIterateToNextRegister(RCS* ctl)
{
    const RaxDevice* device = raxCursorDevice(ctl);
    const RaxRegister* table = device->registerTable;
    if (ctl->flags & RCS_ALL_MEMBERS) {
        if (++ctl->member < table[ctl->regNum].members)
            return true;
        ctl->member = 0;
    }
    if (ctl->flags & RCS_ALL_REGISTERS) {
        int r = ctl->regNum + 1;
        while (r < device->regQty && table[r].members <= ctl->member)
            ++r;
        if (r < device->regQty) {
            ctl->regNum = static_cast<int16_t>(r);
            return true;
        }
        r = 0;
        while (r < device->regQty && table[r].members <= ctl->member)
            ++r;
        ctl->regNum = static_cast<int16_t>(r);
        SYS_ASSERT(ctl->regNum < device->regQty);
    }
    if (ctl->flags & RCS_ALL_INSTANCES) {
        if (++ctl->instance < device->instanceQty)
            return true;
        ctl->instance = 0;
    }
    if ((ctl->flags & RCS_ALL_DEVICES) && nextCandidateDevice(ctl))
        return true;
    return false;
}

const RaxRegister* raxDbgFindRegister(const char* text)
{
    RCS* ctl = constructRCS(text);
    if (!ctl)
        return nullptr;
    const RaxRegister* reg = raxCursorRegister(ctl);
    std::free(ctl);
    return reg;
}
