/*
 * Postpones register commits by collecting the registers in linked lists whose nodes come from a
 * shared idle pool. raxEnqueueReg takes a node, growing the pool when it is empty, and pushes it
 * on the caller's list. raxConsumeDeferredList later commits what is still dirty and gives the
 * whole chain back to the pool. Nodes are not returned to the heap.
 */
#include "platform/hw/rax_deferral.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "taskLib.h"

uint32_t raxTotalDeferralNodes = 0;
SHELL_VAR(raxTotalDeferralNodes);

namespace {

constexpr int kGrowth = 320;

RaxDeferralNode* idlePool = nullptr;
// Guards pushes and pops of the idle pool: a compare-and-swap pop alone could take
// a node that another task popped and pushed back meanwhile (the processor's
// reservation has no such hole). Held for a few instructions, never across a call.
std::atomic<bool> poolGuard{false};

void lockPool()
{
    while (poolGuard.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
}

void unlockPool() { poolGuard.store(false, std::memory_order_release); }

RaxDeferralNode* popIdle()
{
    lockPool();
    RaxDeferralNode* node = idlePool;
    if (node)
        idlePool = node->next;
    unlockPool();
    return node;
}

}  // namespace

void raxFreeList(RaxDeferralNode* first, RaxDeferralNode* last)
{
    // The chain from first to last must already be linked; only its tail is changed, so returning
    // it takes the same time at any length.
    lockPool();
    last->next = idlePool;
    idlePool = first;
    unlockPool();
}

void raxFreeNode(RaxDeferralNode* node) { raxFreeList(node, node); }

RaxDeferralNode* raxGrowIdlePool()
{
    auto* newSet = static_cast<RaxDeferralNode*>(std::malloc(kGrowth * sizeof(RaxDeferralNode)));
    SYS_ASSERT(NULL != newSet);
    taskLock();
    raxTotalDeferralNodes += kGrowth;
    // Links nodes 0 to 317 to their successors; raxFreeList then sets the next of node 318. Node
    // 319 stays out of the pool for the caller, so no other task can take it first.
    for (int k = 0; k < kGrowth - 2; ++k)
        newSet[k].next = &newSet[k + 1];
    raxFreeList(&newSet[0], &newSet[kGrowth - 2]);
    taskUnlock();
    newSet[kGrowth - 1].next = nullptr;
    return &newSet[kGrowth - 1];
}

void raxEnqueueReg(const RaxRegister* reg, RaxDeferredList* list)
{
    RaxDeferralNode* node = popIdle();
    if (!node)
        node = raxGrowIdlePool();
    node->reg = reg;
    std::atomic_ref<RaxDeferralNode*> head(*list);
    node->next = head.load();
    // A failed exchange writes the current head into node->next, so the node is already linked
    // correctly for the next try.
    while (!head.compare_exchange_weak(node->next, node))
        ;
}

void raxConsumeDeferredList(RaxDeferredList* list)
{
    RaxDeferralNode* first = *list;
    if (!first)
        return;
    RaxDeferralNode* last = first;
    for (RaxDeferralNode* node = first; node; node = node->next) {
        // A node names a register but no instance, so every instance is tried and its dirty bit
        // decides. A register queued twice is normally committed once, as the second pass finds
        // the bits clear.
        for (int i = node->reg->device->instanceQty - 1; i >= 0; --i)
            raxCommitIfDirty(node->reg, i);
        last = node;
    }
    *list = nullptr;
    raxFreeList(first, last);
}

int raxDbgListCensus(const RaxDeferralNode* first, int limit)
{
    if (limit <= 0)
        limit = 500;
    int count = 0;
    taskLock();
    for (const RaxDeferralNode* node = first; node && count < limit; node = node->next)
        ++count;
    taskUnlock();
    return count;
}
SHELL_FUNC(raxDbgListCensus);

int raxDbgCountFreeNodes()
{
    lockPool();
    const RaxDeferralNode* first = idlePool;
    unlockPool();
    // The count stops at 1000, so 1280 idle nodes, four growths of 320, are reported as 1000.
    return raxDbgListCensus(first, 1000);
}
SHELL_FUNC(raxDbgCountFreeNodes);
