#include "platform/hw/rax_shell_cmds.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_names.h"
#include "platform/hw/rax_print.h"
#include "shellSym.h"

namespace {

const char* printable(const char* text) { return text ? text : ""; }

// Strips the leading "." that asks for the hidden registers.
bool hiddenOnly(const char** text)
{
    if (*text && **text == '.') {
        ++*text;
        return true;
    }
    return false;
}

bool admitted(const RaxRegister* reg, bool hidden)
{
    return ((reg->access & RAX_HIDDEN) != 0) == hidden;
}

bool writesPerMember(const RaxRegister* reg)
{
    unsigned kind = raxWriterKind(reg);
    return kind >= 10 && kind <= 12;
}

bool bitSet(const uint32_t* words, unsigned n) { return (words[n / 32] >> (n % 32)) & 1; }

// A write to the member is waiting on a deferred list for its commit.
bool pendingCommit(const RaxRegister* reg, int instance, int member)
{
    const uint32_t* dirty = raxMapOf(reg, instance).dirty;
    if (!reg->commit || !dirty || !bitSet(dirty, reg->dirtyIndex))
        return false;
    return !writesPerMember(reg) || bitSet(dirty + reg->memberDirtWord, member);
}

uint32_t fieldMax(const RaxRegister* reg)
{
    return reg->width >= 32 ? 0xFFFFFFFFu : (1u << reg->width) - 1;
}

}  // namespace

void raxDbgRead(const char* text, int useDriver)
{
    bool hidden = hiddenOnly(&text);
    RCS* ctl = constructRCS(text);
    if (!ctl) {
        std::printf("No match found for specification '%s'.\n", printable(text));
        return;
    }
    do {
        const RaxRegister* reg = raxCursorRegister(ctl);
        if (!admitted(reg, hidden))
            continue;
        raxPrintNameFromSpec(ctl);
        std::printf(":");
        int32_t value;
        if (useDriver && reg->driver) {
            value = reg->driver(reg, ctl->instance, ctl->member);
        } else {
            if (useDriver)
                std::printf("No direct reader function available.\nShadow =");
            value = raxRead(reg, ctl->instance, ctl->member);
        }
        raxPrintValue(reg, value);
        if (pendingCommit(reg, ctl->instance, ctl->member))
            std::printf(" ::Dirty!::");
        std::printf("\n");
    } while (raxIterateToNextRegister(ctl));
    std::free(ctl);
}
SHELL_FUNC(raxDbgRead);

void raxDbgSettings(const char* text)
{
    bool hidden = hiddenOnly(&text);
    RCS* ctl = constructRCS(text);
    if (!ctl) {
        std::printf("No match found for specification '%s'.\n", printable(text));
        return;
    }
    // One line per register: the given member and instance (or the first) stand for all.
    ctl->flags &= static_cast<uint8_t>(~(RCS_ALL_MEMBERS | RCS_ALL_INSTANCES));
    do {
        const RaxRegister* reg = raxCursorRegister(ctl);
        if (!admitted(reg, hidden))
            continue;
        std::printf("Legal settings for ");
        raxPrintNameFromSpec(ctl);
        std::printf(":");
        if (reg->mnemonics && *reg->mnemonics)
            std::printf("{ %s }", reg->mnemonics);
        else
            std::printf("Integers from {0 .. 0x%x}", static_cast<unsigned>(fieldMax(reg)));
        std::printf("\n");
    } while (raxIterateToNextRegister(ctl));
    std::free(ctl);
}
SHELL_FUNC(raxDbgSettings);

void raxDbgWrite(const char* text, RaxNamedValue value, RaxDeferredList* list)
{
    RCS* ctl = constructRCS(text);
    if (!ctl) {
        std::printf("Cannot find register %s.  Try \"raxDbgRead(devName)\"\n", printable(text));
        return;
    }
    if (ctl->flags & RCS_ALL_REGISTERS) {
        std::printf("raxDbgWrite: specific Register name required.\n");
        std::free(ctl);
        return;
    }
    do {
        const RaxRegister* reg = raxCursorRegister(ctl);
        int32_t setting = value.value;
        if (value.name) {
            // A register without value names understands no symbol either.
            setting = regSettingForSymbol(reg, value.name);
            if (setting == -1) {
                std::printf("Symbol '%s' not understood by ", value.name);
                raxPrintNameFromSpec(ctl);
                std::printf(".\n");
                continue;
            }
        }
        raxWrite(reg, ctl->instance, ctl->member, setting, list);
    } while (raxIterateToNextRegister(ctl));
    std::free(ctl);
}

namespace {

// From the shell, raxDbgWrite(text, value, list): a quoted value is a value name,
// anything else a number. The argument's type decides, never its size, so a number
// is never taken for the address of a text.
void raxDbgWriteFromShell(void* fn, const std::vector<ShellValue>& args, ShellValue* result)
{
    auto arg = [&args](size_t k) { return k < args.size() ? args[k] : ShellValue{}; };
    const ShellValue text = arg(0);
    const ShellValue value = arg(1);
    RaxNamedValue named{nullptr, 0};
    if (value.kind == ShellValue::Str)
        named.name = reinterpret_cast<const char*>(value.i);
    else
        named.value = static_cast<int32_t>(value.asInt());
    reinterpret_cast<decltype(&raxDbgWrite)>(fn)(
        reinterpret_cast<const char*>(text.asInt()), named,
        reinterpret_cast<RaxDeferredList*>(arg(2).asInt()));
    *result = ShellValue{};
}

const bool raxDbgWritePublished =
    (shellSymRegisterFunc("raxDbgWrite", reinterpret_cast<void*>(&raxDbgWrite),
                          &raxDbgWriteFromShell, false, true, 0x5),   // text and list are addresses
     true);

}  // namespace
