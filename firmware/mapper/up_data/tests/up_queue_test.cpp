// The three up-data queues against the real transaction manager: batches become
// transactions, the immediate queue waits and never loses one, the slow and fast
// queues drop a batch while the last is applied, and the faults of a full batch.
#include <gtest/gtest.h>

#include <atomic>

#include "mapper/immediate_q_access.h"
#include "mapper/mapper_up_data.h"
#include "mapper/up_data_sender.h"
#include "mapper_test_support.h"
#include "platform/tests/run_in_task.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

class UpQueueTest : public TmgrFixture {
protected:
    void SetUp() override
    {
        TmgrFixture::SetUp();
        ASSERT_EQ(mapperUpQueuesInit(), 0);
    }
    // One batch of one value on a queue, under its lock.
    static void sendBatch(int32_t whichQ, uint32_t id, int32_t elem, int32_t value)
    {
        upQueueLock(whichQ);
        upQueueLongAt(whichQ, id, elem, value);
        UpMapperQueues[whichQ]->sendEot();
        upQueueUnlock(whichQ);
    }
    // Generous: other builds may load the machine.
    static bool eventually(const std::function<bool()>& done)
    {
        for (int k = 0; k < 20 * sysClkRateGet(); ++k) {
            if (done())
                return true;
            taskDelay(1);
        }
        return done();
    }
    // Blocks the next transaction inside its evaluation until released.
    void holdNextBatch()
    {
        tmgr->duringBatch = [this] {
            if (holding.exchange(false)) {
                semGive(batchEntered);
                semTake(batchProceed, WAIT_FOREVER);
            }
        };
        holding = true;
    }

    std::atomic<bool> holding{false};
    SEM_ID batchEntered = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID batchProceed = semCCreate(SEM_Q_FIFO, 0);
};

bool log_has(const fwtest::LogCapture& log, const char* text)
{
    return maptest::hasLine(const_cast<fwtest::LogCapture&>(log).lines(), text);
}

}  // namespace

TEST_F(UpQueueTest, AnEndWithNothingSentSubmitsNothingOnEveryQueue)
{
    startTmgr();
    fwtest::LogCapture log;
    for (int32_t q = 0; q < QUEUEQTY; ++q) {
        upQueueLock(q);
        UpMapperQueues[q]->sendEot();
        upQueueUnlock(q);
    }
    // Each queue still carries its next batch, one transaction each.
    for (int32_t q = 0; q < QUEUEQTY; ++q) {
        SCOPED_TRACE(q);
        sendBatch(q, kArray, q, 7 + q);
        ASSERT_TRUE(eventually([&] { return checkpoint(kArray, q) == 7 + q; }));
    }
    EXPECT_EQ(tmgr->evaluations.load(), QUEUEQTY);
    EXPECT_FALSE(log_has(log, "zero length"));
}

TEST_F(UpQueueTest, ASlowBatchEndingWhileTheLastIsAppliedIsDroppedAndItsCopiesFreed)
{
    startTmgr();
    MapperUpReceiverAsync* slow = MapperUpReceiverSlowPtr;
    holdNextBatch();
    sendBatch(UPQ_SLOW, kLevel, -1, 7);
    ASSERT_EQ(semTake(batchEntered, 20 * sysClkRateGet()), OK);

    upQueueLock(UPQ_SLOW);
    upQueueLong(UPQ_SLOW, kLevel, 8);
    upQueueLongAt(UPQ_SLOW, kArray, 0, 9);
    UpMapperQueues[UPQ_SLOW]->sendEot();
    upQueueUnlock(UPQ_SLOW);
    EXPECT_EQ(slow->lastBusyTest(), 1);
    EXPECT_EQ(slow->currentMessage()->getCurrentListSize(), 0);   // emptied, its copies freed
    EXPECT_EQ(slow->messageInFlight()->getCurrentListSize(), 1);  // the batch being applied

    semGive(batchProceed);
    // "tmgr" frees the queue after the completion call-back.
    ASSERT_TRUE(eventually([&] {
        if (slow->queue->lockQueue(lockNoWait) != 0)
            return false;
        slow->queue->unlockQueue();
        return true;
    }));
    EXPECT_EQ(slow->messageInFlight()->getCurrentListSize(), 0);   // its copies freed
    EXPECT_EQ(checkpoint(kLevel), 7);
    EXPECT_EQ(checkpoint(kArray, 0), 1);

    // The next batch goes in the other message and is applied.
    sendBatch(UPQ_SLOW, kLevel, -1, 6);
    EXPECT_EQ(slow->lastBusyTest(), 0);
    ASSERT_TRUE(eventually([&] { return checkpoint(kLevel) == 6; }));
    EXPECT_EQ(tmgr->evaluations.load(), 2);
}

TEST_F(UpQueueTest, AFastBatchSentButNotYetTakenIsKeptWhileTheNextIsDropped)
{
    // "tmgr" is not running yet: the first batch waits to be taken. (Element 2 is
    // mapped by nothing, so the power-up run is counted alone.)
    sendBatch(UPQ_FAST, kArray, 2, 4);
    ASSERT_TRUE(MapperUpReceiverFastPtr->queue->requestAvailable());
    sendBatch(UPQ_FAST, kArray, 2, 9);
    EXPECT_EQ(MapperUpReceiverFastPtr->lastBusyTest(), 1);

    startTmgr();
    ASSERT_TRUE(eventually([&] { return checkpoint(kArray, 2) == 4; }));
    ASSERT_TRUE(eventually([&] { return MapperUpReceiverFastPtr->messageInFlight()->getCurrentListSize() == 0; }));
    EXPECT_EQ(checkpoint(kArray, 2), 4);
    EXPECT_EQ(tmgr->evaluations.load(), 1);
}

TEST_F(UpQueueTest, ABatchBeyondItsQueueCapacityStops)
{
    const struct {
        int32_t whichQ;
        int values;
        const char* text;
    } cases[] = {
        {UPQ_IMMEDIATE, 51, "Assertion failed: 0, file ../src/mapperClasses.cpp, line 1644\n"},
        {UPQ_FAST, 1001, "Assertion failed: 0, file ../src/mapperClasses.cpp, line 1393\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whichQ);
        std::atomic<int> accepted{0};
        EXPECT_TRUE(maptest::assertsWith(c.text, [&] {
            upQueueLock(c.whichQ);
            for (int i = 0; i < c.values; ++i) {
                upQueueLongAt(c.whichQ, kArray, i % 4, 1);
                ++accepted;
            }
        }));
        EXPECT_EQ(accepted.load(), c.values - 1);
    }
}

TEST_F(UpQueueTest, NestedOpensOfOneTaskSubmitOneBatchAtTheOutermostClose)
{
    startTmgr();
    struct Seen {
        bool openInside = false, openInOtherTask = true, openAfter = true;
        int32_t queuedAfterInnerClose = -1;
        bool submittedAfterInnerClose = true;
    } seen;
    ASSERT_TRUE(fwtest::runInTask([&] {
        openImmediateQ();
        upQueueLong(UPQ_IMMEDIATE, kLevel, 5);
        openImmediateQ();
        upQueueLongAt(UPQ_IMMEDIATE, kArray, 0, 6);
        closeImmediateQ();
        seen.openInside = immedQ_isOpen();
        seen.queuedAfterInnerClose = MapperUpReceiverImmediatePtr->message->getCurrentListSize();
        seen.submittedAfterInnerClose = MapperUpReceiverImmediatePtr->queue->requestAvailable() ||
                                        tmgr->evaluations.load() != 0;
        fwtest::runInTask([&] { seen.openInOtherTask = immedQ_isOpen(); });
        closeImmediateQ();
        seen.openAfter = immedQ_isOpen();
    }));
    EXPECT_TRUE(seen.openInside);
    EXPECT_EQ(seen.queuedAfterInnerClose, 2);
    EXPECT_FALSE(seen.submittedAfterInnerClose);
    EXPECT_FALSE(seen.openInOtherTask);
    EXPECT_FALSE(seen.openAfter);
    ASSERT_TRUE(eventually([&] { return checkpoint(kArray, 0) == 6; }));
    EXPECT_EQ(checkpoint(kLevel), 5);
    EXPECT_EQ(tmgr->evaluations.load(), 1);

    EXPECT_TRUE(maptest::assertsWith("Assertion failed: taskIdSelf() == protectedTask.load()",
                                     [] { closeImmediateQ(); }));   // a close without an open
}

TEST_F(UpQueueTest, ANewImmediateBatchWaitsUntilTheLastIsApplied)
{
    startTmgr();
    holdNextBatch();
    sendBatch(UPQ_IMMEDIATE, kLevel, -1, 2);
    ASSERT_EQ(semTake(batchEntered, 20 * sysClkRateGet()), OK);

    std::atomic<int> stage{0};
    std::function<void()> second = [&] {
        openImmediateQ();
        upQueueLongAt(UPQ_IMMEDIATE, kArray, 3, 8);   // waits for the batch being applied
        stage = 1;
        closeImmediateQ();
        stage = 2;
    };
    TASK_ID producer = fwtest::spawnFunction("tSecondBatch", &second);
    taskDelay(sysClkRateGet() / 10);
    EXPECT_EQ(stage.load(), 0);
    EXPECT_EQ(checkpoint(kLevel), 3);

    semGive(batchProceed);
    ASSERT_EQ(vxsimTaskWait(producer, 20000), 0);
    ASSERT_TRUE(eventually([&] { return checkpoint(kArray, 3) == 8; }));
    EXPECT_EQ(checkpoint(kLevel), 2);
    EXPECT_EQ(tmgr->evaluations.load(), 2);
}

TEST_F(UpQueueTest, ASettleReturnsOnceTheBatchBeforeItIsAppliedAndSendsNothing)
{
    startTmgr();
    holdNextBatch();
    sendBatch(UPQ_IMMEDIATE, kLevel, -1, 2);
    ASSERT_EQ(semTake(batchEntered, 20 * sysClkRateGet()), OK);

    std::atomic<bool> returned{false};
    std::atomic<int32_t> levelOnReturn{0};
    std::function<void()> settle = [&] {
        immediateQSettle();
        levelOnReturn = checkpoint(kLevel);
        returned = true;
    };
    TASK_ID waiter = fwtest::spawnFunction("tSettle", &settle);
    taskDelay(sysClkRateGet() / 10);
    EXPECT_FALSE(returned.load());

    semGive(batchProceed);
    ASSERT_EQ(vxsimTaskWait(waiter, 20000), 0);
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(levelOnReturn.load(), 2);   // committed before the settle returned
    EXPECT_EQ(tmgr->evaluations.load(), 1);
    EXPECT_FALSE(MapperUpReceiverImmediatePtr->queue->requestAvailable());

    // With nothing under way it returns at once.
    ASSERT_TRUE(fwtest::runInTask([] { immediateQSettle(); }));
    EXPECT_EQ(tmgr->evaluations.load(), 1);
}

TEST_F(UpQueueTest, LockingWithSignalBlockingHoldsBackSigusr1ForTheHolderOnly)
{
    auto usr1Blocked = [] {
        vx_sigset_t now;
        vx_sigprocmask(VX_SIG_BLOCK, nullptr, &now);
        return vx_sigismember(&now, VX_SIGUSR1) == 1;
    };
    struct {
        bool plainHolder = true, blockingHolder = false, otherTask = true, afterUnlock = true;
    } seen;
    ASSERT_TRUE(fwtest::runInTask([&] {
        upQueueLock(UPQ_FAST);
        seen.plainHolder = usr1Blocked();
        upQueueUnlock(UPQ_FAST);
        upQueueLockSigUsr1Block(UPQ_FAST);
        seen.blockingHolder = usr1Blocked();
        fwtest::runInTask([&] { seen.otherTask = usr1Blocked(); });
        upQueueUnlockSigUsr1Unblock(UPQ_FAST);
        seen.afterUnlock = usr1Blocked();
    }));
    EXPECT_FALSE(seen.plainHolder);
    EXPECT_TRUE(seen.blockingHolder);
    EXPECT_FALSE(seen.otherTask);
    EXPECT_FALSE(seen.afterUnlock);
}
