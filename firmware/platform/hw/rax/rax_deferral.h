// Deferred register lists: a caller-owned stack of nodes naming registers whose
// commit unit was written; consuming the list commits each dirty unit once. Nodes
// come from an idle pool that grows by 320 and never shrinks.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

extern uint32_t raxTotalDeferralNodes;   // nodes ever allocated

// Commits every dirty unit named on the list, newest write first, and empties it.
void raxConsumeDeferredList(RaxDeferredList* list);

void raxEnqueueReg(const RaxRegister* reg, RaxDeferredList* list);
void raxFreeNode(RaxDeferralNode* node);
// Returns the chain first ... last to the idle pool in one step.
void raxFreeList(RaxDeferralNode* first, RaxDeferralNode* last);
// Adds 320 nodes (319 to the pool) and returns the last one to the caller.
RaxDeferralNode* raxGrowIdlePool();

// Nodes of a list from first, at most limit (500 when limit is not positive).
int raxDbgListCensus(const RaxDeferralNode* first, int limit);
int raxDbgCountFreeNodes();
