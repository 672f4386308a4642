/*
 * Applies trace and break modes to the registers that a text specification matches. raxDbgControl
 * strips the prefixes, walks the matches with a cursor and sets each member's modes through
 * raxControl. With the overlap prefix it also searches the device's register table for fields that
 * share bits with the current member. The modes themselves are kept in the control entries of the
 * register layer, not here.
 */
#include "platform/hw/rax_dbg_control.h"

#include <cstdio>
#include <cstdlib>

#include "platform/hw/rax_access.h"
#include "platform/hw/rax_debug.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

_Vx_usr_arg_t word(const char* text) { return reinterpret_cast<_Vx_usr_arg_t>(text); }

// The bits a member occupies, as a word index counted like the register's address
// and a mask within that word.
struct FieldBits {
    int word;
    uint64_t mask;
};

FieldBits fieldBits(const RaxRegister* reg, int member)
{
    int bit = reg->startBit;
    int word = reg->address + member;
    if (reg->access & RAX_PACKED) {
        // Counts how many members fit into one shadow word from startBit up. With 2-byte shadows,
        // startBit 0 and width 4 there are 4, so member 5 lies in word address + 1 at bit 4, mask
        // 0xF0.
        int perWord = (8 * reg->device->shadowBytes - reg->startBit) / reg->width;
        // A field wider than the room left gives 0; one member per word avoids a division by zero
        // below.
        if (perWord < 1)
            perWord = 1;
        word = reg->address + member / perWord;
        bit = reg->startBit + reg->width * (member % perWord);
    }
    uint64_t field = reg->width >= 32 ? 0xFFFFFFFFull : (1ull << reg->width) - 1;
    // The 64-bit mask keeps the upper part of a field that runs past bit 31. A shift of 64 or more
    // is undefined, so such a field gets an empty mask and overlaps nothing.
    return {word, bit < 64 ? field << bit : 0};
}

}  // namespace

void raxOverlapControl(const RaxRegister* reg, int instance, int member, int writeMode,
                       int readMode)
{
    SYS_logMsg("Applying controls to overlapping reg %s[%d]/%s[%d]\n", word(reg->device->name),
               instance, word(reg->name), member);
    raxControl(reg, instance, member, writeMode, readMode);
}

void raxControlOverlappingRegs(const RCS* ctl, int writeMode, int readMode)
{
    const RaxRegister* reg = raxCursorRegister(ctl);
    const RaxDevice* dev = reg->device;
    FieldBits bits = fieldBits(reg, ctl->member);
    for (int q = 0; q < dev->regQty; ++q) {
        // The register itself is skipped because raxDbgControl has already set its modes. Word
        // numbers are compared only between registers with the same shadowIndex.
        const RaxRegister* other = &dev->registerTable[q];
        if (other == reg || other->shadowIndex != reg->shadowIndex)
            continue;
        for (int m = 0; m < other->members; ++m) {
            FieldBits b = fieldBits(other, m);
            if (b.word == bits.word && (b.mask & bits.mask))
                raxOverlapControl(other, ctl->instance, m, writeMode, readMode);
        }
    }
}

void raxDbgControl(const char* text, int writeMode, int readMode)
{
    if (!text) {
        std::printf("Useage: raxDbgControl( \"devName/regName\", wMode, rMode)\n"
                    " where: mode 0 => no action,\n"
                    "        mode 1 => log activity\n"
                    "        mode 2 => break on access\n"
                    "        mode 3 => break on access and commit\n");
        return;
    }
    // The prefixes are taken in this order, so both together are written "+." before the name.
    bool overlapping = *text == '+';
    if (overlapping)
        ++text;
    bool hidden = *text == '.';
    if (hidden)
        ++text;
    RCS* ctl = constructRCS(text);
    if (!ctl) {
        std::printf("No match found for specification '%s'.\n", text);
        return;
    }
    // Only the full wildcard with both modes 0 restores normal access; clearing a single register
    // leaves the debugging kinds switched on.
    if ((ctl->flags & RCS_ALL_WILDCARDS) == RCS_ALL_WILDCARDS && writeMode == 0 && readMode == 0)
        RaxNormalNotDebugAccess = 0xFFFFFFFFu;
    do {
        const RaxRegister* reg = raxCursorRegister(ctl);
        // Here continue jumps to the loop condition, so the cursor still advances past a register
        // that is filtered out.
        if (((reg->access & RAX_HIDDEN) != 0) != hidden)
            continue;
        raxControl(reg, ctl->instance, ctl->member, writeMode, readMode);
        if (overlapping)
            raxControlOverlappingRegs(ctl, writeMode, readMode);
    } while (raxIterateToNextRegister(ctl));
    std::free(ctl);
}
SHELL_FUNC(raxDbgControl);
