#include "platform/hw/rax_writers.h"

#include "platform/hw/bus_access.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

uint32_t busWord(const RaxRegister* reg, int instance, unsigned word)
{
    return raxMapOf(reg, instance).base + 4 * (reg->address + word);
}

uint32_t fieldMask(const RaxRegister* reg, unsigned bit) { return raxFieldMask(reg->width) << bit; }

void mergeShadow(const RaxRegister* reg, int instance, unsigned slot, unsigned bytes, unsigned bit,
                 int32_t value)
{
    raxMergeSlot(raxMapOf(reg, instance).shadows, slot, bytes, fieldMask(reg, bit),
                 static_cast<uint32_t>(value) << bit);
}

void writeShadowed(const RaxRegister* reg, int instance, int member, int32_t value, unsigned bytes)
{
    unsigned slot = reg->shadowIndex + member;
    mergeShadow(reg, instance, slot, bytes, reg->startBit, value);
    SYS_ASSERT(RaxShadowTransferSem);
    vx_sem_wait(RaxShadowTransferSem);
    uint32_t word = raxLoadSlot(raxMapOf(reg, instance).shadows, slot, bytes);
    if (bytes < 4)
        word <<= reg->device->dataShift;
    storeToPCI(busWord(reg, instance, member), word);
    vx_sem_post(RaxShadowTransferSem);
}

void writeCommittable(const RaxRegister* reg, int instance, int member, int32_t value,
                      RaxDeferredList* list, unsigned bytes)
{
    mergeShadow(reg, instance, reg->shadowIndex + member, bytes, reg->startBit, value);
    raxCommitOrDefer(reg, instance, list);
}

void writeCommittableMember(const RaxRegister* reg, int instance, int member, int32_t value,
                            RaxDeferredList* list, unsigned bytes)
{
    mergeShadow(reg, instance, reg->shadowIndex + member, bytes, reg->startBit, value);
    raxSetBit(&raxMapOf(reg, instance).dirty[reg->memberDirtWord], member);
    raxCommitOrDefer(reg, instance, list);
}

void writeCommittableField(const RaxRegister* reg, int instance, int member, int32_t value,
                           RaxDeferredList* list, unsigned bytes)
{
    unsigned k = raxFieldsPerWord(reg, 8 * bytes);
    unsigned bit = reg->startBit + reg->width * (member % k);
    mergeShadow(reg, instance, reg->shadowIndex + member / k, bytes, bit, value);
    raxCommitOrDefer(reg, instance, list);
}

}  // namespace

void raxCommitOrDefer(const RaxRegister* reg, int instance, RaxDeferredList* list)
{
    if (!list) {
        SYS_ASSERT(reg->commit);
        reg->commit(reg, instance);
        return;
    }
    raxSetBit(raxMapOf(reg, instance).dirty, reg->dirtyIndex);
    raxEnqueueReg(reg, list);
}

RAX_WRITER(raxWriteErrorTrap)
{
    (void)instance, (void)member, (void)value, (void)list;
    SYS_logMsg("Attempt to write to read-only %s/%s register.\n",
               reinterpret_cast<_Vx_usr_arg_t>(reg->device->name),
               reinterpret_cast<_Vx_usr_arg_t>(reg->name));
}

RAX_WRITER(raxWriteDirectReg)
{
    (void)list;
    busMergeField(busWord(reg, instance, member), fieldMask(reg, reg->startBit),
                  static_cast<uint32_t>(value) << reg->startBit);
}

RAX_WRITER(raxWriteFullRegister)
{
    (void)list;
    storeToPCI(busWord(reg, instance, member), static_cast<uint32_t>(value)
                                                   << reg->device->dataShift);
}

RAX_WRITER(raxWriteShadowedByteReg) { (void)list, writeShadowed(reg, instance, member, value, 1); }
RAX_WRITER(raxWriteShadowedWordReg) { (void)list, writeShadowed(reg, instance, member, value, 2); }
RAX_WRITER(raxWriteShadowedLongReg) { (void)list, writeShadowed(reg, instance, member, value, 4); }

RAX_WRITER(raxWriteCommittableByte) { writeCommittable(reg, instance, member, value, list, 1); }
RAX_WRITER(raxWriteCommittableWord) { writeCommittable(reg, instance, member, value, list, 2); }
RAX_WRITER(raxWriteCommittableLong) { writeCommittable(reg, instance, member, value, list, 4); }

RAX_WRITER(raxWriteCommittableByteMember)
{
    writeCommittableMember(reg, instance, member, value, list, 1);
}
RAX_WRITER(raxWriteCommittableWordMember)
{
    writeCommittableMember(reg, instance, member, value, list, 2);
}
RAX_WRITER(raxWriteCommittableLongMember)
{
    writeCommittableMember(reg, instance, member, value, list, 4);
}

RAX_WRITER(raxWriteDirectField)
{
    (void)list;
    unsigned k = raxFieldsPerWord(reg, 8 * reg->device->shadowBytes);
    unsigned bit = reg->startBit + reg->width * (member % k);
    busMergeField(busWord(reg, instance, member / k), fieldMask(reg, bit),
                  static_cast<uint32_t>(value) << bit);
}

RAX_WRITER(raxWriteCommittableByteField)
{
    writeCommittableField(reg, instance, member, value, list, 1);
}
RAX_WRITER(raxWriteCommittableWordField)
{
    writeCommittableField(reg, instance, member, value, list, 2);
}
RAX_WRITER(raxWriteCommittableLongField)
{
    writeCommittableField(reg, instance, member, value, list, 4);
}

const RaxWriterFn RaxWriterFunctions[RAX_WRITER_KINDS] = {
    raxDebuggingWrite,
    raxWriteErrorTrap,
    raxWriteDirectReg,
    raxWriteFullRegister,
    raxWriteShadowedByteReg,
    raxWriteShadowedWordReg,
    raxWriteShadowedLongReg,
    raxWriteCommittableByte,
    raxWriteCommittableWord,
    raxWriteCommittableLong,
    raxWriteCommittableByteMember,
    raxWriteCommittableWordMember,
    raxWriteCommittableLongMember,
    raxWriteACVSValue,
    raxWriteDirectField,
    raxWriteCommittableByteField,
    raxWriteCommittableWordField,
    raxWriteCommittableLongField,
    raxWriteToDaculator,
};
