// The register layer's access operations: every write and read of acquisition-board
// hardware names a register descriptor, an instance of its device and a member, and
// is dispatched through the writer and reader kind of the register.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

using RaxWriterFn = void (*)(const RaxRegister* reg, int instance, int member, int32_t value,
                             RaxDeferredList* list);
using RaxReaderFn = int32_t (*)(const RaxRegister* reg, int instance, int member);

constexpr int RAX_WRITER_KINDS = 19;
constexpr int RAX_READER_KINDS = 22;
extern const RaxWriterFn RaxWriterFunctions[RAX_WRITER_KINDS];
extern const RaxReaderFn RaxReaderFunctions[RAX_READER_KINDS];

// All ones in normal operation; 0 sends every access through the debugging kinds.
extern uint32_t RaxNormalNotDebugAccess;

// A null list commits committable registers at once; a list defers the commit
// until raxConsumeDeferredList. The layer checks neither instance nor member.
void raxWrite(const RaxRegister* reg, int instance, int member, int32_t value,
              RaxDeferredList* list);
int32_t raxRead(const RaxRegister* reg, int instance, int member);

// Calls the register's commit function (after a break in debug write mode 3).
void raxCommit(const RaxRegister* reg, int instance);
// Clears the commit unit's dirty bit; commits when it was set.
void raxCommitIfDirty(const RaxRegister* reg, int instance);
// Reads and clears member-dirt word `word` of the register (commit functions that
// send only changed members).
uint32_t raxGetMemberDirtWord(const RaxRegister* reg, int instance, int word);

// Per-instance storage of a register.
inline const RaxInstanceMap& raxMapOf(const RaxRegister* reg, int instance)
{
    return reg->device->map[instance];
}
