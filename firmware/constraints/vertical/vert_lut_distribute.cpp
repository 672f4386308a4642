// New look-up-table blocks: each changed channel's block is copied into a block of
// the vertical map layer's cache, and its chain of tables is laid out over the six
// look-up-table parameters, the first naming the block's first table.
#include "constraints/constraint_support.h"
#include "constraints/conversions/trigger_member_mask.h"
#include "constraints/vertical/vert_constraints.h"
#include "constraints/vertical/vert_ids.h"
#include "mapper/vert_map_layer.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/dbms_records.h"
#include "vertical/vclut.h"

namespace {

constexpr int kDescriptors = 6;
constexpr uint32_t kChainMask = 0x00FFFFFFu;
constexpr uint32_t kFlagsMask = 0xFF000000u;
constexpr uint32_t kFirstTableWord = 1;

void* cleanupArg(int32_t channel) { return reinterpret_cast<void*>(static_cast<intptr_t>(channel) + 1); }

}  // namespace

// Outputs: the look-up-table parameters of kinds 1-6 (four elements each). Inputs:
// the four channels' blocks.
int32_t distributeNewLookUpTables(int32_t, void** args)
{
    int64_t* descriptors[kDescriptors];
    for (int i = 0; i < kDescriptors; ++i)
        descriptors[i] = static_cast<int64_t*>(args[2 + i]);
    const uint32_t mask = triggerMemberMask(cfNotices(args), cfNoticeCount(args));
    for (int32_t c = VERT_NUM_CHANNELS - 1; c >= 0; --c) {
        if ((mask & (1u << c)) == 0)
            continue;
        const auto* source = static_cast<const dbmsBlock*>(args[2 + kDescriptors + c]);
        VertLutBlock* block =
            source != nullptr && source->data != nullptr ? vertLutBlockCreate(source->data, source->length) : nullptr;
        const uint32_t header = block != nullptr ? vertLutBlockHeader(block) : 0;
        if ((header & kChainMask) == 0) {
            for (int64_t* d : descriptors)
                d[c] = 0;
            vertLutBlockFree(block);
            block = nullptr;
        }
        cacheNewLUTblockForChannel(block, c);
        // A withdrawal is registered too: a refusal must give the channel back the
        // block its rolled-back settings came from.
        registerForAllocatedMemoryCleanup(&vertDBAcceptNewLut, cleanupArg(c), &vertDBRollbackLut, cleanupArg(c));
        if (block == nullptr)
            continue;
        const uint32_t flags = header & kFlagsMask;
        bool first = true;
        for (uint32_t chain = header & kChainMask; chain != 0; chain >>= 4) {
            const uint32_t kind = chain & 0xFu;
            const uint32_t next = (chain >> 4) & 0xFu;
            if (kind < 1 || kind > kDescriptors)
                continue;   // a block from outside may carry anything: no such table
            const uint32_t handle = first ? vertLutBlockHandle(block, kFirstTableWord) : 0;
            descriptors[kind - 1][c] = vertLutValue(next | flags, handle);
            first = false;
        }
    }
    return 0;
}
