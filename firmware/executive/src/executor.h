// The executor base process types. `Executor` fixes the protocol between an
// executor and its net manager (executorBorn, updated, stopped through gate "M1"),
// the order of its virtual procedures, the stop with its slots killed, and the
// acknowledgement of execution-timer ticks (gate "T1"); `ReadWriteExecutor` adds the
// read grants of consistent sets. Derived types redefine the virtual procedures
// below by name and add states; a derived set declares its channels for "M1" (ids
// 5, 6, 2) and, when it registers with the timer, for "T1" (44, 45, 46).
//
// Virtual procedures (all empty in the base but "stopProc" and "timedOperations"):
// "dieProc", "initialization", "nextCycleSetUp", "processChanges"
// (ExecProcessChangesParams), "processInput", "setUpSteadyState", "enterSteadyState",
// "stopProc", "timedOperations" (ExecTimedOperationsParams), "stopSlotUse", and for
// ReadWriteExecutor "nextReadCycleSetUp" and "processData".
#pragma once
#include <cstdint>

#include "executive/exec_records.h"
#include "sdt.h"

struct ExecutorVars {
    RtlDataIdChangedType changedIds;
    int32_t timedListId;
    TimestampStructType execTimestamp;
    TimestampStructType auxTimestamp;
    int32_t osTaskId;
};

struct ReadWriteExecutorVars : ExecutorVars {
    int32_t readGrantReqId;
    TimestampStructType readGrantTimestamp;
    SlotDataList readGrantData;
};

// Parameters of "processChanges": the changes (a copy) and the executor's time stamp
// by reference, which the procedure may update.
struct ExecProcessChangesParams {
    RtlDataIdChangedType changes;
    TimestampStructType* stamp;
};
struct ExecTimedOperationsParams {
    int32_t listId;
};

extern xProcessType executorType;
extern xProcessType readWriteExecutorType;

// The base variables to their defaults (a leaf start transition sets them itself).
void executorSetDefaults(xPrsNode* self);
void readWriteExecutorSetDefaults(xPrsNode* self);
// The end of every start transition: execSetupDone to itself, then the state that
// waits for it.
void executorAwaitSetup(xPrsNode* self);
// The interruption point of a leaf type's start transition: from here on the task
// signal (executorSendVxWorksDieSignal) abandons whatever the executor does and
// runs "stopProc", sends stopped through "M1" and stops the process.
void executorInterruptionPoint(xPrsNode* self);
// The base procedures, for derived types that call them from their redefinitions.
void executorBaseStopProc(xPrsNode* self);
void executorBaseTimedOperations(xPrsNode* self, int32_t listId);
void executorSendTimerAck(xPrsNode* self, int32_t listId);
