#include "platform/hw/rax_readers.h"

#include "platform/hw/bus_access.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_bits.h"
#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_writers.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

int32_t direct(const RaxRegister* reg, int instance, int member, bool isSigned)
{
    uint32_t word = readFromPCI(raxMapOf(reg, instance).base + 4 * (reg->address + member));
    return raxExtractField(word, reg->startBit, reg->width, isSigned);
}

int32_t shadow(const RaxRegister* reg, int instance, int member, unsigned bytes, bool isSigned)
{
    uint32_t word = raxLoadSlot(raxMapOf(reg, instance).shadows, reg->shadowIndex + member, bytes);
    return raxExtractField(word, reg->startBit, reg->width, isSigned);
}

int32_t indirect(const RaxRegister* reg, int instance, int member, bool isSigned)
{
    SYS_ASSERT(reg->driver);
    uint32_t word = static_cast<uint32_t>(reg->driver(reg, instance, member));
    return raxExtractField(word, reg->startBit, reg->width, isSigned);
}

int32_t directField(const RaxRegister* reg, int instance, int member, bool isSigned)
{
    unsigned k = raxFieldsPerWord(reg, 8 * reg->device->shadowBytes);
    uint32_t word = readFromPCI(raxMapOf(reg, instance).base + 4 * (reg->address + member / k));
    return raxExtractField(word, reg->startBit + reg->width * (member % k), reg->width, isSigned);
}

int32_t shadowField(const RaxRegister* reg, int instance, int member, unsigned bytes,
                    bool isSigned)
{
    unsigned k = raxFieldsPerWord(reg, 8 * bytes);
    uint32_t word =
        raxLoadSlot(raxMapOf(reg, instance).shadows, reg->shadowIndex + member / k, bytes);
    return raxExtractField(word, reg->startBit + reg->width * (member % k), reg->width, isSigned);
}

int32_t indirectField(const RaxRegister* reg, int instance, int member, bool isSigned)
{
    SYS_ASSERT(reg->driver);
    unsigned k = raxFieldsPerWord(reg, 8 * reg->device->shadowBytes);
    uint32_t word = static_cast<uint32_t>(reg->driver(reg, instance, member / k));
    return raxExtractField(word, reg->startBit + reg->width * (member % k), reg->width, isSigned);
}

}  // namespace

RAX_READER(raxReadDirect) { return direct(reg, instance, member, false); }
RAX_READER(raxReadSignedDirect) { return direct(reg, instance, member, true); }
RAX_READER(raxReadByteShadow) { return shadow(reg, instance, member, 1, false); }
RAX_READER(raxReadWordShadow) { return shadow(reg, instance, member, 2, false); }
RAX_READER(raxReadLongShadow) { return shadow(reg, instance, member, 4, false); }
RAX_READER(raxSignedReadByteShadow) { return shadow(reg, instance, member, 1, true); }
RAX_READER(raxSignedReadWordShadow) { return shadow(reg, instance, member, 2, true); }
RAX_READER(raxSignedReadLongShadow) { return shadow(reg, instance, member, 4, true); }
RAX_READER(raxReadIndirect) { return indirect(reg, instance, member, false); }

RAX_READER(raxReadSignedIndirect)
{
    if (!reg->driver)
        SYS_logMsg("Indirect read of driverless reg %p[%d]\n", reinterpret_cast<_Vx_usr_arg_t>(reg),
                   member);
    return indirect(reg, instance, member, true);
}

RAX_READER(raxReadDirectField) { return directField(reg, instance, member, false); }
RAX_READER(raxReadSignedDirectField) { return directField(reg, instance, member, true); }
RAX_READER(raxReadByteField) { return shadowField(reg, instance, member, 1, false); }
RAX_READER(raxReadWordField) { return shadowField(reg, instance, member, 2, false); }
RAX_READER(raxReadLongField) { return shadowField(reg, instance, member, 4, false); }
RAX_READER(raxSignedReadByteField) { return shadowField(reg, instance, member, 1, true); }
RAX_READER(raxSignedReadWordField) { return shadowField(reg, instance, member, 2, true); }
RAX_READER(raxSignedReadLongField) { return shadowField(reg, instance, member, 4, true); }
RAX_READER(raxReadIndirectField) { return indirectField(reg, instance, member, false); }
RAX_READER(raxReadSignedIndirectField) { return indirectField(reg, instance, member, true); }

const RaxReaderFn RaxReaderFunctions[RAX_READER_KINDS] = {
    raxDebuggingRead,
    raxReadDirect,
    raxReadSignedDirect,
    raxReadByteShadow,
    raxReadWordShadow,
    raxReadLongShadow,
    raxSignedReadByteShadow,
    raxSignedReadWordShadow,
    raxReadIndirect,
    raxReadSignedIndirect,
    raxSignedReadLongShadow,
    raxReadDirectField,
    raxReadSignedDirectField,
    raxReadByteField,
    raxReadWordField,
    raxReadLongField,
    raxSignedReadByteField,
    raxSignedReadWordField,
    raxSignedReadLongField,
    raxReadIndirectField,
    raxReadSignedIndirectField,
    raxReadFromDaculator,
};
