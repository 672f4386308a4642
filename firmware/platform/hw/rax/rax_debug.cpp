/*
 * Stores per-member trace modes and carries out the traced accesses. raxControl writes a mode
 * entry and switches the layer to the debugging kinds, after which raxWrite and raxRead arrive at
 * raxDebuggingWrite and raxDebuggingRead for every register. These look up the member's entry,
 * break or log as it asks, and then call the register's own kind. A break blocks the calling task
 * on raxBreakSem, which must exist by then, until raxDbgContinue posts it.
 */
#include "platform/hw/rax_debug.h"

#include "intLib.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_mnemonic.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "posixLib.h"
#include "shellSym.h"

const char* const Activities[3] = {"reading from", "writing to", "committing"};

namespace {

_Vx_usr_arg_t word(const char* text) { return reinterpret_cast<_Vx_usr_arg_t>(text); }

unsigned controlEntry(const RaxRegister* reg, int instance, int member)
{
    return getNybble(raxMapOf(reg, instance).control, reg->controlIndex + member);
}

}  // namespace

void raxControl(const RaxRegister* reg, int instance, int member, int writeMode, int readMode)
{
    // The write mode takes the upper two bits of the entry and the read mode the lower two: write
    // 2 with read 1 is stored as 9. Only the low two bits of each argument count.
    putNybble(raxMapOf(reg, instance).control, reg->controlIndex + member,
              ((writeMode & 3) << 2) | (readMode & 3));
    // Modes of 0 clear the entry but leave the global switch alone, since other members may still
    // be traced.
    if (writeMode || readMode)
        RaxNormalNotDebugAccess = 0;
}

void raxBreak(const RaxRegister* reg, int instance, int member, int activity)
{
    // An interrupt handler must not wait on a semaphore, so the break is skipped there, message
    // included.
    if (intContext())
        return;
    SYS_logMsg(">> Rax Break << before %s %s[%ld]/%s[%ld]\n", word(Activities[activity]),
               word(reg->device->name), instance, word(reg->name), member);
    SYS_ASSERT(raxBreakSem);
    vx_sem_wait(raxBreakSem);
}

void raxDbgContinue()
{
    SYS_ASSERT(raxBreakSem);
    vx_sem_post(raxBreakSem);
}
SHELL_FUNC(raxDbgContinue);

void raxDebuggingWrite(const RaxRegister* reg, int instance, int member, int32_t value,
                       RaxDeferredList* list)
{
    // Mode 0 goes straight to the real writer, so untraced registers behave as usual while
    // debugging is on.
    unsigned writeMode = controlEntry(reg, instance, member) >> 2;
    if (writeMode) {
        const char* mnemonic = raxMnemonicOfRegister(reg, value);
        if (writeMode > 1)
            raxBreak(reg, instance, member, RAX_ACTIVITY_WRITE);
        if (mnemonic)
            SYS_logMsg("Writing '%.*s' to %s[%ld]/%s[%ld]\n", raxMnemonicLength(mnemonic),
                       word(mnemonic), word(reg->device->name), instance, word(reg->name), member);
        else
            SYS_logMsg("Writing %ld == 0x%lx to %s[%ld]/%s[%ld]\n", value,
                       static_cast<uint32_t>(value), word(reg->device->name), instance,
                       word(reg->name), member);
    }
    // The kind is used without the RaxNormalNotDebugAccess mask; with it the call would come back
    // to this function without end.
    RaxWriterFunctions[raxWriterKind(reg)](reg, instance, member, value, list);
}

int32_t raxDebuggingRead(const RaxRegister* reg, int instance, int member)
{
    unsigned readMode = controlEntry(reg, instance, member) & 3;
    if (readMode > 1)
        raxBreak(reg, instance, member, RAX_ACTIVITY_READ);
    // The read sits between break and log: the break has to come before the hardware access, while
    // the log needs the value.
    int32_t value = RaxReaderFunctions[raxReaderKind(reg)](reg, instance, member);
    if (readMode) {
        if (const char* mnemonic = raxMnemonicOfRegister(reg, value))
            SYS_logMsg("Read '%.*s' from %s[%ld]/%s[%ld]\n", raxMnemonicLength(mnemonic),
                       word(mnemonic), word(reg->device->name), instance, word(reg->name), member);
        else
            SYS_logMsg("Read %ld from %s[%ld]/%s[%ld]\n", value, word(reg->device->name),
                       instance, word(reg->name), member);
    }
    return value;
}
