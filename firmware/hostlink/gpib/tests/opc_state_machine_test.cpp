// Operation complete: the *OPC event, drivers waiting for completion (*OPC?, *WAI)
// and their release by the acquisition's completion or by *CLS from another task.
#include <gtest/gtest.h>

#include <atomic>

#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "opc_driver_fixture.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

constexpr int kBoundMs = 10000;

class Opc : public testing::Test {
protected:
    void SetUp() override
    {
        gpibOpcInit();
        machine = OpcHandler;
        ASSERT_NE(machine, nullptr);
        machine->setAllOperationsComplete();
        a.node = gpibRegisterParser(&a.processor, &a.driver);
        b.node = gpibRegisterParser(&b.processor, &b.driver);
        a.channel.events();
    }
    void TearDown() override
    {
        gpibUnregisterParser(a.node);
        gpibUnregisterParser(b.node);
    }

    struct Registered {
        TestChannel channel;
        CPSrun& processor = channel.processor;
        OpcDriver& driver = channel.driver;
        GpibParser* node = nullptr;
    };
    OpcStateMachine* machine = nullptr;
    Registered a, b;
};

TEST_F(Opc, OpcWithNothingPendingQueuesOperationCompleteInEveryRegisteredProcessor)
{
    TestChannel unregistered;
    machine->setOpcEnableStatusBit(1);
    EXPECT_EQ(a.channel.events(), std::vector<int32_t>{kEventOperationComplete});
    EXPECT_EQ(b.channel.events(), std::vector<int32_t>{kEventOperationComplete});
    EXPECT_TRUE(unregistered.events().empty());
    EXPECT_EQ(machine->getEnableStatusBit(), 0) << "fired once, then disarmed";
    machine->notifyOperationComplete();
    EXPECT_TRUE(a.channel.events().empty());
}

TEST_F(Opc, OpcWhilePendingWaitsForTheOperationAndOnlyAPendingOneCompletes)
{
    OpcStateMachineSetOperationPending(machine, OPC_OPERATION_SINGLE_SEQUENCE);
    EXPECT_FALSE(machine->allOperationsComplete());
    machine->setOpcEnableStatusBit(1);
    EXPECT_TRUE(a.channel.events().empty());

    // Type 1 was never pending: completing it notifies nothing.
    machine->setOperationComplete(static_cast<OpcCommandType>(1));
    EXPECT_TRUE(a.channel.events().empty());
    EXPECT_EQ(machine->getEnableStatusBit(), 1);

    OpcStateMachineSetOperationComplete(machine, OPC_OPERATION_SINGLE_SEQUENCE);
    EXPECT_TRUE(machine->allOperationsComplete());
    EXPECT_EQ(a.channel.events(), std::vector<int32_t>{kEventOperationComplete});
    EXPECT_EQ(b.channel.events(), std::vector<int32_t>{kEventOperationComplete});

    // Completing it again: not pending any more, nothing more.
    machine->setOpcEnableStatusBit(0);
    OpcStateMachineSetOperationComplete(machine, OPC_OPERATION_SINGLE_SEQUENCE);
    EXPECT_TRUE(a.channel.events().empty());
}

// A channel task doing what *OPC? does: arm, then wait on its driver.
struct Waiter {
    OpcStateMachine* machine;
    OpcDriver* driver;
    std::atomic<int> armed{0};
    std::atomic<int> released{0};
};

void waitForCompletion(Waiter* w)
{
    w->machine->setOpcEnableQueueEntry(1, w->driver);
    w->armed = 1;
    w->driver->waitOnOPCSrun();
    w->released = 1;
}

void clearAll(OpcStateMachine* machine) { machine->setAllOperationsComplete(); }

TEST_F(Opc, AWaitingDriverIsReleasedOnlyByCompletionOrByClearFromAnotherTask)
{
    enum Release { AcquisitionCompletes, ClearInAnotherTask };
    for (Release how : {AcquisitionCompletes, ClearInAnotherTask}) {
        SCOPED_TRACE(how);
        OpcStateMachineSetOperationPending(machine, OPC_OPERATION_SINGLE_SEQUENCE);
        Waiter w{machine, &a.driver};
        TASK_ID waiter = taskSpawn("tOpcWait", 100, 0, 0, waitForCompletion,
                                   reinterpret_cast<intptr_t>(&w));
        ASSERT_TRUE(eventually([&] { return w.armed.load() == 1; }));
        ASSERT_NE(machine->gpibGetNextDriver(nullptr), nullptr) << "registered while pending";
        EXPECT_EQ(OpcTestStatus(), 1) << "the shell counts the waiting driver";
        // Other notifications while the acquisition runs release nothing.
        machine->notifyOperationComplete();
        machine->setOperationComplete(static_cast<OpcCommandType>(1));
        EXPECT_EQ(vxsimTaskWait(waiter, 50), -1) << "still waiting";
        EXPECT_EQ(w.released.load(), 0);

        if (how == AcquisitionCompletes) {
            OpcStateMachineSetOperationComplete(machine, OPC_OPERATION_SINGLE_SEQUENCE);
        } else {
            TASK_ID clearer = taskSpawn("tOpcCls", 100, 0, 0, clearAll, reinterpret_cast<intptr_t>(machine));
            ASSERT_EQ(vxsimTaskWait(clearer, kBoundMs), 0);
        }
        ASSERT_EQ(vxsimTaskWait(waiter, kBoundMs), 0);
        EXPECT_EQ(w.released.load(), 1);
        EXPECT_EQ(machine->gpibGetNextDriver(nullptr), nullptr) << "registrations discarded";
        EXPECT_EQ(machine->getEnableQueueEntry(), 0);
        EXPECT_EQ(OpcTestStatus(), 0);
    }
}

TEST_F(Opc, WithNothingPendingAWaitingDriverGoesOnAtOnce)
{
    Waiter w{machine, &b.driver};
    TASK_ID waiter = taskSpawn("tOpcWait", 100, 0, 0, waitForCompletion, reinterpret_cast<intptr_t>(&w));
    ASSERT_EQ(vxsimTaskWait(waiter, kBoundMs), 0);
    EXPECT_EQ(w.released.load(), 1);
    EXPECT_EQ(machine->gpibGetNextDriver(nullptr), nullptr);
}

TEST_F(Opc, DisarmingDropsEveryRegistrationOfThatDriverOnly)
{
    OpcStateMachineSetOperationPending(machine, OPC_OPERATION_SINGLE_SEQUENCE);
    machine->gpibRegisterDriver(&a.driver);
    machine->gpibRegisterDriver(&b.driver);
    machine->gpibRegisterDriver(&a.driver);
    machine->setOpcEnableQueueEntry(0, &a.driver);
    OpcStateMachine::DriverNode* first = machine->gpibGetNextDriver(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->driver, &b.driver);
    EXPECT_EQ(machine->gpibGetNextDriver(first), nullptr);
    machine->gpibUnregisterDriver(first);
    machine->setAllOperationsComplete();
}

}  // namespace
