// The host-link proxy's and the GPIB system's queues on a running "tmgr": batches
// applied and their senders woken, the notifications they register, capacities.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlink/gpib_events.h"
#include "hostlink/gpib_queue.h"
#include "hostlink/proxy_queue.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

// Turns a queue pointer into the index that getClientId needs; -1 means that the transaction
// manager does not hold the queue.
int32_t queueIndexOf(TmgrInputQueue* queue)
{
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

// The five-second limit turns a missing wake-up into a failed assertion; without it the test would
// block for good.
bool taken(SEM_ID sem) { return semTake(sem, 5 * sysClkRateGet()) == OK; }

}  // namespace

// Follows one batch of two sets through the whole round: request, commit, notification, completion
// call-back and the proxy's own reading of the changes.
TEST_F(TmgrFixture, AProxyBatchIsAppliedWakesTheProxyAndKeepsItsValues)
{
    ASSERT_EQ(proxyInit(), 0);
    HostLinkProxy* proxy = HostLinkProxyPtr;
    startTmgr();

    // The proxy's values live in its own buffers: the call-back must not free them.
    static int32_t level = 7;
    // Static, so the address stored in the request stays valid for as long as the other task may
    // read it.
    static int32_t array1 = 11;
    proxy->queue->lockQueue(lockWait);
    ASSERT_EQ(proxy->message->addRequest(kLevel, -1, 4, &level, directSet), 0);
    ASSERT_EQ(proxy->message->addRequest(kArray, 1, 4, &array1, directSet), 0);
    proxy->message->setRequestType(setReq);
    proxy->queue->sendTransRequest();
    // Everything below depends on this wait: the call-back gives the semaphore as its last step,
    // so the message is already cleared when the test goes on.
    ASSERT_TRUE(taken(proxy->transactionDone));

    EXPECT_EQ(checkpoint(kLevel), 7);
    EXPECT_EQ(checkpoint(kArray, 1), 11);
    // The call-back has emptied the list, so the proxy could fill the message with its next batch
    // straight away.
    EXPECT_EQ(proxy->message->getCurrentListSize(), 0);
    EXPECT_EQ(level, 7);
    EXPECT_EQ(array1, 11);

    // The notification arrived before the call-back, sorted, with both pairs.
    CNotifyParamRecordType changes[PROXY_MAX_CHANGES_SENT];
    ASSERT_EQ(proxy->takeChanges(changes), 2);
    // Written with min and max so that the check holds whichever of the two parameters has the
    // larger identifier.
    EXPECT_EQ(changes[0].paramId, std::min(kLevel, kArray));
    EXPECT_EQ(changes[1].paramId, std::max(kLevel, kArray));
    // The first call set the count back to zero, so the same notification is not handed out twice.
    EXPECT_EQ(proxy->takeChanges(changes), 0);
}

// Forces the transaction to fail and checks that the proxy is neither left waiting nor left
// without the list of parameters it tried to set.
TEST_F(TmgrFixture, AFailedProxyBatchStillTellsTheProxyAndWakesIt)
{
    ASSERT_EQ(proxyInit(), 0);
    HostLinkProxy* proxy = HostLinkProxyPtr;
    startTmgr();
    // Taken before the failing set, as the reference that the database must still match
    // afterwards.
    int32_t before = checkpoint(kLevel);
    tmgr->forcedResult = TMGR_CMGR_FAIL;

    static int32_t level = 9;
    proxy->queue->lockQueue(lockWait);
    ASSERT_EQ(proxy->message->addRequest(kLevel, -1, 4, &level, directSet), 0);
    proxy->message->setRequestType(setReq);
    proxy->queue->sendTransRequest();
    ASSERT_TRUE(taken(proxy->transactionDone));

    EXPECT_EQ(checkpoint(kLevel), before);
    CNotifyParamRecordType changes[PROXY_MAX_CHANGES_SENT];
    ASSERT_EQ(proxy->takeChanges(changes), 1);   // so the PC shows the restored value
    EXPECT_EQ(changes[0].paramId, kLevel);
    // The record carries the same element number as the request, here -1.
    EXPECT_EQ(changes[0].elem, -1);
    // The spy on the GPIB side must hear nothing of a set that was not committed.
    EXPECT_EQ(gpib.count(), 0u);
}

// Checks the set-up only: startTmgr is not called and nothing is sent, so the requests stay in the
// message and can be counted.
TEST_F(TmgrFixture, TheProxyQueueIsTheUiClientsWith25EntriesAndItsNotification)
{
    ASSERT_EQ(proxyInit(), 0);
    HostLinkProxy* proxy = HostLinkProxyPtr;
    int32_t index = queueIndexOf(proxy->queue);
    ASSERT_GE(index, 0);
    EXPECT_EQ(TmgrPtr->getClientId(index), DBMS_CLIENT_UI);
    EXPECT_EQ(proxy->queue->savesDatabase(), 1);

    static int32_t value = 1;
    // The same parameter is added 25 times on purpose: repeated requests are not merged, and each
    // takes an entry of its own.
    for (int k = 0; k < 25; ++k)
        ASSERT_EQ(proxy->message->addRequest(kLevel, -1, 4, &value, directSet), 0);
    // The 26th request is turned down with 1 instead of 0, and the list stays at 25.
    EXPECT_EQ(proxy->message->addRequest(kLevel, -1, 4, &value, directSet), 1);
    EXPECT_EQ(proxy->message->getCurrentListSize(), 25);
    // The requests point at a static variable, so they must be dropped without freeing.
    proxy->message->clearList(false);

    // Rebuilds the name exactly as the constructor does, from the object's address; a change to
    // the format there must be repeated here or the lookup returns -1.
    char name[64];
    std::snprintf(name, sizeof name, "proxyChangeNotify%ld",
                  static_cast<long>(reinterpret_cast<intptr_t>(proxy)));
    int32_t slot = registrationNamed(name);
    ASSERT_GE(slot, 0);
    const TmgrNotifyRegistration& r = TmgrChangeNotifierPtr->registration(slot);
    EXPECT_EQ(r.clientId.load(), DBMS_CLIENT_UI);
    EXPECT_EQ(r.clientData, proxy);
    EXPECT_EQ(r.function, &proxyChangeNotifyWrapper);
}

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
    // This value is handed over on the heap, unlike those of the proxy tests, because the
    // clearList(true) below releases it.
    auto* level = static_cast<int32_t*>(malloc(sizeof(int32_t)));
    *level = -4;
    client.queue->lockQueue(lockWait);
    ASSERT_EQ(client.message->addRequest(kLevel, -1, 4, level, directSet), 0);
    client.message->setRequestType(setReq);
    client.queue->sendTransRequest();
    // Only after the completion has been signalled may the checkpoint and the spy's count be
    // compared.
    ASSERT_TRUE(taken(client.transactionDone));
    EXPECT_EQ(checkpoint(kLevel), -4);
    EXPECT_EQ(gpib.count(), 1u);   // the spy beside gpibChangeNotify
    client.message->clearList(true);
}
