/*
 * Keeps one flag per tracked operation and, once none is set, signals the waiting drivers and
 * posts an operation-complete event to the registered parsers. Flags go up in setOperationPending;
 * completing an operation or arming a notification ends in notifyOperationComplete, which delivers
 * whatever is armed and disarms it. The drivers' list and the arming flags are worked on under one
 * re-entrant lock, so these methods can call each other while holding it. gpibOpcInit has to run
 * first; until then the free functions at the end find a null machine and do nothing beyond a
 * shell message.
 */
#include "hostlink/gpib/opc_state_machine.h"

#include <cstdio>

#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/semaphore_srun.h"
#include "platform/sys_assert.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "shellSym.h"
#include "remote/parser/status_handler_srun.h"

OpcStateMachine* OpcHandler = nullptr;

OpcStateMachine::OpcStateMachine(CPSrun* commandProcessor)
    : commandProcessor(commandProcessor), lock(new SemaphoreSrun)
{
    SYS_ASSERT(commandProcessor != nullptr);
    lstInit(&drivers);
}

OpcStateMachine::~OpcStateMachine()
{
    // Takes the first node afresh each time, so no step starts from a deleted one. The cast holds
    // because node is DriverNode's first member and shares its address.
    while (NODE* n = lstFirst(&drivers)) {
        lstDelete(&drivers, n);
        delete reinterpret_cast<DriverNode*>(n);
    }
    delete lock;
}

void OpcStateMachine::setOperationPending(OpcCommandType type)
{
    SYS_ASSERT(type >= 0 && type < OPC_NUM_OPC_COMMANDS);
    pending[type] = 1;
}

uint8_t OpcStateMachine::getOperationPendingStatus(OpcCommandType type) const
{
    SYS_ASSERT(type >= 0 && type < OPC_NUM_OPC_COMMANDS);
    return pending[type];
}

void OpcStateMachine::setOperationComplete(OpcCommandType type)
{
    SYS_ASSERT(type >= 0 && type < OPC_NUM_OPC_COMMANDS);
    lock->lock();
    // A completion for a flag that is already 0 notifies nobody; only the change from 1 to 0
    // counts.
    if (pending[type] == 1) {
        pending[type] = 0;
        notifyOperationComplete();
    }
    lock->unlock();
}

void OpcStateMachine::setAllOperationsComplete()
{
    lock->lock();
    for (int k = 0; k < OPC_NUM_OPC_COMMANDS; ++k)
        pending[k] = 0;
    // Unlike setOperationComplete this notifies even if no flag was set, so whatever is armed is
    // delivered here.
    notifyOperationComplete();
    lock->unlock();
}

bool OpcStateMachine::allOperationsComplete() const
{
    for (int k = 0; k < OPC_NUM_OPC_COMMANDS; ++k)
        if (pending[k] == 1)
            return false;
    return true;
}

void OpcStateMachine::setOpcEnableStatusBit(uint8_t value)
{
    lock->lock();
    enableStatusBit = value;
    // With nothing pending the event is posted inside this very call, and the bit is back to 0 on
    // return.
    notifyOperationComplete();
    lock->unlock();
}

void OpcStateMachine::setOpcEnableQueueEntry(uint8_t value, GenericDriverSrun* driver)
{
    // Held throughout, so that a completion in another task cannot fall between
    // arming and registering and leave the driver waiting for the next one.
    lock->lock();
    enableQueueEntry = value;
    if (value == 1) {
        gpibRegisterDriver(driver);
        // Leaves the driver's operation-complete event cleared.
        driver->signalOPCSrun();
        // Returns at once on the signal just given, which also uses up one left from an earlier
        // completion.
        driver->waitOnOPCSrun();
    } else {
        DriverNode* node = gpibGetNextDriver(nullptr);
        while (node != nullptr) {
            // Fetched before the node may be unregistered, which deletes it.
            DriverNode* next = gpibGetNextDriver(node);
            if (node->driver == driver)
                gpibUnregisterDriver(node);
            node = next;
        }
    }
    // If nothing is pending, this signals the driver registered above, so its coming wait ends
    // immediately.
    notifyOperationComplete();
    lock->unlock();
}

void OpcStateMachine::notifyOperationComplete()
{
    lock->lock();
    if (allOperationsComplete()) {
        if (enableQueueEntry == 1) {
            // Empties the list from the front: a driver registered twice has two nodes and is
            // signalled twice.
            while (DriverNode* node = gpibGetNextDriver(nullptr)) {
                node->driver->signalOPCSrun();
                gpibUnregisterDriver(node);
            }
            enableQueueEntry = 0;
        }
        if (enableStatusBit == 1) {
            EEInfoSrun info;
            info.setErrorInfo(kEventOperationComplete, nullptr, nullptr, FalseSrun);
            // Held over the whole walk so the registry stays unchanged under it. The order is the
            // machine's lock first, then the registry's.
            gpibLockParserRegistry();
            for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
                p->processor->getStatusHandler()->addEvent(info, p->driver);
            gpibUnlockParserRegistry();
            enableStatusBit = 0;
        }
    }
    lock->unlock();
}

OpcStateMachine::DriverNode* OpcStateMachine::gpibRegisterDriver(GenericDriverSrun* driver)
{
    // The node belongs to the list until gpibUnregisterDriver or the destructor deletes it.
    auto* node = new DriverNode{};
    node->driver = driver;
    lock->lock();
    lstAdd(&drivers, &node->node);
    lock->unlock();
    return node;
}

void OpcStateMachine::gpibUnregisterDriver(DriverNode* node)
{
    lock->lock();
    lstDelete(&drivers, &node->node);
    lock->unlock();
    delete node;
}

OpcStateMachine::DriverNode* OpcStateMachine::gpibGetNextDriver(DriverNode* node)
{
    lock->lock();
    NODE* next = node == nullptr ? lstFirst(&drivers) : lstNext(&node->node);
    lock->unlock();
    return reinterpret_cast<DriverNode*>(next);
}

int gpibOpcInit()
{
    if (OpcHandler == nullptr) {
        auto* processor = new CPSrun(nullptr, 0, nullptr, nullptr, 0, 0);
        OpcHandler = new OpcStateMachine(processor);
    }
    return 0;
}

void OpcStateMachineSetOperationPending(OpcStateMachine* machine, int32_t type)
{
    // Only null is filtered here; a type other than 0 or 1 runs into the method's assertion.
    if (machine != nullptr)
        machine->setOperationPending(static_cast<OpcCommandType>(type));
}

void OpcStateMachineSetOperationComplete(OpcStateMachine* machine, int32_t type)
{
    if (machine != nullptr)
        machine->setOperationComplete(static_cast<OpcCommandType>(type));
}

namespace {

// A mistyped shell argument must not stop the shell task in an assertion.
bool shellCanUse(int32_t type)
{
    if (OpcHandler == nullptr) {
        std::printf("No operation-complete handler yet\n");
        return false;
    }
    if (type < 0 || type >= OPC_NUM_OPC_COMMANDS) {
        std::printf("Operation type must be 0 to %d\n", OPC_NUM_OPC_COMMANDS - 1);
        return false;
    }
    return true;
}

}  // namespace

void OpcTestPending(int32_t type)
{
    if (shellCanUse(type))
        OpcHandler->setOperationPending(static_cast<OpcCommandType>(type));
}

void OpcTestComplete(int32_t type)
{
    if (shellCanUse(type))
        OpcHandler->setOperationComplete(static_cast<OpcCommandType>(type));
}

int32_t OpcTestStatus()
{
    if (OpcHandler == nullptr) {
        std::printf("No operation-complete handler yet\n");
        return 0;
    }
    int32_t waiting = 0;
    // Counts registrations, so a driver registered twice counts as two.
    for (auto* n = OpcHandler->gpibGetNextDriver(nullptr); n != nullptr; n = OpcHandler->gpibGetNextDriver(n))
        ++waiting;
    std::printf("pending:");
    for (int k = 0; k < OPC_NUM_OPC_COMMANDS; ++k)
        std::printf(" %d", OpcHandler->getOperationPendingStatus(static_cast<OpcCommandType>(k)));
    std::printf("  *OPC armed: %d  waiting drivers: %d\n", OpcHandler->getEnableStatusBit(), static_cast<int>(waiting));
    return waiting;
}

SHELL_VAR(OpcHandler);
SHELL_FUNC(gpibOpcInit);
SHELL_FUNC(OpcTestPending);
SHELL_FUNC(OpcTestComplete);
SHELL_FUNC(OpcTestStatus);
