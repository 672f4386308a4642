// The repair console's data sender queue on a running "tmgr".
#include "diagnostics/rsi_data_sender.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

TEST_F(TmgrFixture, TheConsoleQueueHoldsFifteenAndItsBatchWakesTheSender)
{
    ASSERT_EQ(rsiDataSenderInit(), 0);
    RsiDataSender* sender = RsiDataSenderPtr;
    int32_t index = -1;
    for (int32_t k = 0; k < TmgrPtr->getNumInputQueues(); ++k)
        if (TmgrPtr->getInputQueue(k) == sender->queue)
            index = k;
    // The queue is found by its pointer, since getClientId needs its index in the manager.
    ASSERT_GE(index, 0);
    EXPECT_EQ(TmgrPtr->getClientId(index), 0u);
    EXPECT_EQ(sender->queue->savesDatabase(), 1);
    EXPECT_EQ(sender->message->getMaxRequests(), 15);

    static int32_t filler = 0;
    for (int k = 0; k < 15; ++k)
        ASSERT_EQ(sender->message->addRequest(kLevel, -1, 4, &filler, directSet), 0);
    // Fifteen requests fill the list, so the sixteenth add returns 1 instead of 0.
    EXPECT_EQ(sender->message->addRequest(kLevel, -1, 4, &filler, directSet), 1);
    // The fillers point at a static, which must never reach free; the malloc'd level further down
    // is cleared with true.
    sender->message->clearList(false);

    startTmgr();
    auto* level = static_cast<int32_t*>(malloc(sizeof(int32_t)));
    *level = 8;
    sender->queue->lockQueue(lockWait);
    ASSERT_EQ(sender->message->addRequest(kLevel, -1, 4, level, directSet), 0);
    sender->message->setRequestType(setReq);
    sender->queue->sendTransRequest();
    // Waits at most five seconds, in ticks. The checkpoint and the list may be touched only after
    // this.
    ASSERT_EQ(semTake(sender->transactionDone, 5 * sysClkRateGet()), OK);
    EXPECT_EQ(checkpoint(kLevel), 8);
    sender->message->clearList(true);
}
