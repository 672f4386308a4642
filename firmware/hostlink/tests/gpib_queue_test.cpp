// The GPIB system's queue on a running "tmgr": batches applied and the sender
// woken, the notification it registers, its capacity.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlink/gpib_events.h"
#include "hostlink/gpib_queue.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

int32_t queueIndexOf(TmgrInputQueue* queue)
{
    // The queue is found by its address, because the client's identifier can only be asked for by
    // index.
    for (int32_t k = 0; k < TmgrPtr->getNumInputQueues(); ++k)
        if (TmgrPtr->getInputQueue(k) == queue)
            return k;
    return -1;
}

// The registration slot of name, -1 when missing.
int32_t registrationNamed(const std::string& name)
{
    for (int32_t k = 0; k < TmgrChangeNotifierPtr->getNumRegistrations(); ++k)
        if (name == TmgrChangeNotifierPtr->registration(k).name)
            return k;
    return -1;
}

// Waits at most five seconds' worth of clock ticks, so a completion that never comes fails the
// test instead of hanging it.
bool taken(SEM_ID sem) { return semTake(sem, 5 * sysClkRateGet()) == OK; }

}  // namespace

TEST_F(TmgrFixture, TheGpibQueueIsApplied500EntriesAndItsNotificationRegistered)
{
    ASSERT_EQ(gpibInit(), 0);
    GpibTmgrClient& client = GpibSystemTmgrClient;
    int32_t index = queueIndexOf(client.queue);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TmgrPtr->getClientId(index), DBMS_CLIENT_GPIB);
    EXPECT_EQ(client.message->getMaxRequests(), 500);
    int32_t slot = registrationNamed("gpibChangeNotify");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(TmgrChangeNotifierPtr->registration(slot).clientId.load(), DBMS_CLIENT_GPIB);
    EXPECT_EQ(TmgrChangeNotifierPtr->registration(slot).clientData, nullptr);
    EXPECT_EQ(TmgrChangeNotifierPtr->registration(slot).function, &gpibChangeNotify);

    startTmgr();
    // Allocated with malloc because clearList(true) at the end frees the values of the requests; a
    // static variable, as a caller of clearList(false) may use, would not do here.
    auto* level = static_cast<int32_t*>(malloc(sizeof(int32_t)));
    *level = -4;
    client.queue->lockQueue(lockWait);
    ASSERT_EQ(client.message->addRequest(kLevel, -1, 4, level, directSet), 0);
    client.message->setRequestType(setReq);
    // Sent only after the request and its type are in the message, all under the queue's lock.
    client.queue->sendTransRequest();
    // The checkpoint is read only after this wait, since the batch is applied in another task.
    ASSERT_TRUE(taken(client.transactionDone));
    EXPECT_EQ(checkpoint(kLevel), -4);
    EXPECT_EQ(gpib.count(), 1u);   // the spy beside gpibChangeNotify
    client.message->clearList(true);
}
