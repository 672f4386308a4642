/*
 * Keeps pending operations as bits of one atomic word, so tasks can set, clear and read them
 * without a lock.
 */
#include "hostlink/opc_handler.h"

#include <atomic>

#include "shellSym.h"

// Pending operations, one bit each; set by "tmgr", read by the remote channels.
struct OpcStateMachine {
    std::atomic<uint32_t> pending{0};
};

namespace {

OpcStateMachine theHandler;

// Guards the shifts below: shifting a 32-bit value by 32 or more, or by a negative count, is
// undefined.
bool known(int32_t operation) { return operation >= 0 && operation < OPC_NUM_OPERATIONS; }

}  // namespace

OpcStateMachine* const OpcHandler = &theHandler;

void OpcStateMachineSetOperationPending(OpcStateMachine* handler, int32_t operation)
{
    // Operation 3 sets 0x8 and leaves the other bits alone; setting it twice still needs just one
    // completion.
    if (handler != nullptr && known(operation))
        handler->pending.fetch_or(1u << operation);
}

void OpcStateMachineSetOperationComplete(OpcStateMachine* handler, int32_t operation)
{
    if (handler != nullptr && known(operation))
        handler->pending.fetch_and(~(1u << operation));
}

bool OpcStateMachineIsOperationPending(const OpcStateMachine* handler, int32_t operation)
{
    return handler != nullptr && known(operation) && (handler->pending.load() & (1u << operation)) != 0;
}

bool OpcStateMachineAllComplete(const OpcStateMachine* handler)
{
    // Without a handler nothing can be pending, so the answer is true.
    return handler == nullptr || handler->pending.load() == 0;
}

int opcSingleSeqPending() { return OpcStateMachineIsOperationPending(OpcHandler, OPC_OPERATION_SINGLE_SEQUENCE) ? 1 : 0; }

SHELL_FUNC(opcSingleSeqPending);
