// The operation-complete bookkeeping of the remote interface: operations that a
// remote client's operation-complete query waits for. Operation 0 is the
// single-sequence acquisition.
#pragma once
#include <cstdint>

constexpr int32_t OPC_OPERATION_SINGLE_SEQUENCE = 0;
constexpr int32_t OPC_NUM_OPERATIONS = 32;

struct OpcStateMachine;
// The instrument's one handler; never null.
extern OpcStateMachine* const OpcHandler;

// An operation outside 0..31 is ignored.
void OpcStateMachineSetOperationPending(OpcStateMachine* handler, int32_t operation);
void OpcStateMachineSetOperationComplete(OpcStateMachine* handler, int32_t operation);
bool OpcStateMachineIsOperationPending(const OpcStateMachine* handler, int32_t operation);
// True when no operation is pending: what "*OPC?" waits for.
bool OpcStateMachineAllComplete(const OpcStateMachine* handler);
// Shell: 1 while the single-sequence operation is pending.
int opcSingleSeqPending();
