// The writer kinds of the register layer (index = writer kind of RaxRegister::access).
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

#define RAX_WRITER(name)                                                                    \
    void name(const RaxRegister* reg, int instance, int member, int32_t value,              \
              RaxDeferredList* list)

RAX_WRITER(raxWriteErrorTrap);               // 1: read-only, logs and writes nothing
RAX_WRITER(raxWriteDirectReg);               // 2: atomic merge into the bus word
RAX_WRITER(raxWriteFullRegister);            // 3: stores the whole bus word
RAX_WRITER(raxWriteShadowedByteReg);         // 4-6: shadow, then the slot to the bus
RAX_WRITER(raxWriteShadowedWordReg);
RAX_WRITER(raxWriteShadowedLongReg);
RAX_WRITER(raxWriteCommittableByte);         // 7-9: shadow, then commit or defer
RAX_WRITER(raxWriteCommittableWord);
RAX_WRITER(raxWriteCommittableLong);
RAX_WRITER(raxWriteCommittableByteMember);   // 10-12: as 7-9, marking the member
RAX_WRITER(raxWriteCommittableWordMember);
RAX_WRITER(raxWriteCommittableLongMember);
RAX_WRITER(raxWriteACVSValue);               // 13: analog control voltage
RAX_WRITER(raxWriteDirectField);             // 14: packed member in the bus words
RAX_WRITER(raxWriteCommittableByteField);    // 15-17: packed member in the shadows
RAX_WRITER(raxWriteCommittableWordField);
RAX_WRITER(raxWriteCommittableLongField);
RAX_WRITER(raxWriteToDaculator);             // 18: DAC chain channel

// The tail of every committable writer: commit at once without a list, else mark
// the commit unit dirty and put the register on the list.
void raxCommitOrDefer(const RaxRegister* reg, int instance, RaxDeferredList* list);

// Packed members: fields per word of `bits` bits, and member m's word and bit.
inline unsigned raxFieldsPerWord(const RaxRegister* reg, unsigned bits)
{
    return (bits - reg->startBit) / reg->width;
}
