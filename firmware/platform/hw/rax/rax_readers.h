// The reader kinds of the register layer (index = reader kind of RaxRegister::access).
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

#define RAX_READER(name) int32_t name(const RaxRegister* reg, int instance, int member)

RAX_READER(raxReadDirect);                // 1, 2: field of the bus word
RAX_READER(raxReadSignedDirect);
RAX_READER(raxReadByteShadow);            // 3-5: field of the shadow slot
RAX_READER(raxReadWordShadow);
RAX_READER(raxReadLongShadow);
RAX_READER(raxSignedReadByteShadow);      // 6, 7, 10: the same, signed
RAX_READER(raxSignedReadWordShadow);
RAX_READER(raxReadIndirect);              // 8, 9: field of the driver's word
RAX_READER(raxReadSignedIndirect);
RAX_READER(raxSignedReadLongShadow);
RAX_READER(raxReadDirectField);           // 11, 12: packed member of the bus words
RAX_READER(raxReadSignedDirectField);
RAX_READER(raxReadByteField);             // 13-18: packed member of the shadows
RAX_READER(raxReadWordField);
RAX_READER(raxReadLongField);
RAX_READER(raxSignedReadByteField);
RAX_READER(raxSignedReadWordField);
RAX_READER(raxSignedReadLongField);
RAX_READER(raxReadIndirectField);         // 19, 20: packed member of the driver's words
RAX_READER(raxReadSignedIndirectField);
RAX_READER(raxReadFromDaculator);         // 21: the DAC chain's value
