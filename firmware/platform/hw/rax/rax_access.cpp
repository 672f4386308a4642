/*
 * Dispatches register accesses through the writer and reader tables and runs the commits that
 * follow writes. One global mask switches the whole layer between the normal kinds and the
 * debugging kind 0. When simulated board faults are active, writes may be repeated on a second
 * member and read values may be replaced.
 */
#include "platform/hw/rax_access.h"

#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_debug.h"
#include "platform/sys_assert.h"
#include "register_faults_sim.h"
#include "shellSym.h"

// Used as an AND mask on the kind: kind 7 stays 7 with all ones and becomes 0, the debugging
// entry, with 0.
uint32_t RaxNormalNotDebugAccess = 0xFFFFFFFFu;
SHELL_VAR(RaxNormalNotDebugAccess);

void raxWrite(const RaxRegister* reg, int instance, int member, int32_t value,
              RaxDeferredList* list)
{
    RaxWriterFunctions[raxWriterKind(reg) & RaxNormalNotDebugAccess](reg, instance, member, value,
                                                                     list);
    // A shorted address line of the board also lands the write on another element.
    if (boardRegisterFaultsActive()) {
        // The alias is another member of the same instance; a negative result means that there is
        // none.
        const int alias = boardRegisterAliasOf(reg->device->name, reg->name, instance, member);
        if (alias >= 0)
            RaxWriterFunctions[raxWriterKind(reg) & RaxNormalNotDebugAccess](reg, instance, alias, value, list);
    }
}

int32_t raxRead(const RaxRegister* reg, int instance, int member)
{
    const int32_t value = RaxReaderFunctions[raxReaderKind(reg) & RaxNormalNotDebugAccess](reg, instance, member);
    if (!boardRegisterFaultsActive())
        return value;
    return boardRegisterFaultRead(reg->device->name, reg->name, instance, member, value);
}

void raxCommit(const RaxRegister* reg, int instance)
{
    // A commit has no member of its own, so the control entry at controlIndex, that of member 0,
    // decides about the break.
    if (RaxNormalNotDebugAccess == 0 &&
        (getNybble(raxMapOf(reg, instance).control, reg->controlIndex) >> 2) == 3)
        raxBreak(reg, instance, 0, RAX_ACTIVITY_COMMIT);
    SYS_ASSERT(reg->commit);
    reg->commit(reg, instance);
}

void raxCommitIfDirty(const RaxRegister* reg, int instance)
{
    // The bit is cleared before the commit, so a bit set again while the commit runs stays set for
    // a later call.
    if (testAndClear(raxMapOf(reg, instance).dirty, reg->dirtyIndex))
        raxCommit(reg, instance);
}

uint32_t raxGetMemberDirtWord(const RaxRegister* reg, int instance, int word)
{
    return raxReadAndClear(&raxMapOf(reg, instance).dirty[reg->memberDirtWord + word]);
}
