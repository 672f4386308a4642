// Operation complete for *OPC, *OPC?, *WAI, *CLS and the busy query: a pending
// flag per tracked operation (the single-sequence acquisition), the armed
// operation-complete event and the drivers that wait for completion. One
// instance, OpcHandler, is shared by every command channel.
#pragma once
#include <cstdint>

#include "lstLib.h"

class CPSrun;
class GenericDriverSrun;
class SemaphoreSrun;

enum OpcCommandType : int32_t {
    OPC_OPERATION_SINGLE_SEQUENCE = 0,   // the acquisition's run/stop operation
    OPC_NUM_OPC_COMMANDS = 2,
};

class OpcStateMachine {
public:
    struct DriverNode {
        NODE node;
        GenericDriverSrun* driver;
    };

    explicit OpcStateMachine(CPSrun* commandProcessor);   // must be given
    ~OpcStateMachine();
    OpcStateMachine(const OpcStateMachine&) = delete;
    OpcStateMachine& operator=(const OpcStateMachine&) = delete;

    void setOperationPending(OpcCommandType type);
    uint8_t getOperationPendingStatus(OpcCommandType type) const;
    // Notifies only when the operation was pending.
    void setOperationComplete(OpcCommandType type);
    void setAllOperationsComplete();   // *CLS
    bool allOperationsComplete() const;
    void setOpcEnableStatusBit(uint8_t value);   // *OPC passes 1
    // *OPC? and *WAI pass 1 and their driver, then wait on the driver's
    // operation-complete event; any other value drops the driver's registrations.
    void setOpcEnableQueueEntry(uint8_t value, GenericDriverSrun* driver);
    void notifyOperationComplete();

    DriverNode* gpibRegisterDriver(GenericDriverSrun* driver);
    void gpibUnregisterDriver(DriverNode* node);
    DriverNode* gpibGetNextDriver(DriverNode* node);   // null: first; null at the end

    CPSrun* getCommandProcessor() const { return commandProcessor; }
    uint8_t getEnableQueueEntry() const { return enableQueueEntry; }
    uint8_t getEnableStatusBit() const { return enableStatusBit; }

private:
    CPSrun* commandProcessor;
    LIST drivers;
    SemaphoreSrun* lock;
    volatile uint8_t pending[OPC_NUM_OPC_COMMANDS] = {};
    volatile uint8_t enableQueueEntry = 0;
    volatile uint8_t enableStatusBit = 0;
};

// The instrument's one machine, on a command processor of its own; null until
// gpibOpcInit has run.
extern OpcStateMachine* OpcHandler;
// Start-up entry: creates OpcHandler once. Returns 0.
int gpibOpcInit();

// For the acquisition's run/stop constraint; a null machine (before start-up) is
// left alone.
void OpcStateMachineSetOperationPending(OpcStateMachine* machine, int32_t type);
void OpcStateMachineSetOperationComplete(OpcStateMachine* machine, int32_t type);

// Kernel shell: on OpcHandler.
void OpcTestPending(int32_t type);
void OpcTestComplete(int32_t type);
// Prints the pending flags and the armed event; returns the drivers waiting for
// completion (*OPC? or *WAI), so that a test sees a query held before releasing it.
int32_t OpcTestStatus();
