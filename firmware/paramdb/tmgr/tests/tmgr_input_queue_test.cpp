// Input queues and request messages between the clients and the transaction
// manager: capacities, the mailbox protocol and its misuse, the queue table, the
// scan that wakes on any queue, and clients sending concurrently.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_queue_table.h"
#include "paramdb/tmgr_request_message.h"
#include "semLib.h"
#include "store_test_support.h"
#include "taskLib.h"
#include "vxsim.h"

using storetest::LogCapture;
using storetest::runInTask;

namespace {

const uint32_t kLongId = 0x10000054u;    // type code 21
const uint32_t kBlockId = 0x1000006Cu;   // type code 27

// The manager's exit step stops its task for good; here it also records the call.
class TestManager : public TmgrQueueTable {
public:
    std::atomic<int> exitCalls{0};
    std::atomic<bool> exitCommitFirst{false};
    void setMetaCommand(bool on) { executingMetaCommand = on; }

protected:
    void handleExitRequest(bool commitFirst) override
    {
        exitCommitFirst = commitFirst;
        ++exitCalls;
        taskSuspend(taskIdSelf());
    }
};

struct Completion {
    std::atomic<int> calls{0};
    SEM_ID done = semCCreate(SEM_Q_FIFO, 0);
    ~Completion() { semDelete(done); }
};

void completeClient(void* arg)
{
    auto* c = static_cast<Completion*>(arg);
    ++c->calls;
    semGive(c->done);
}

bool logged(LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// One getTransactionRequest in a task of its own, so a test can see it wait.
class Receiver {
public:
    Receiver(TmgrQueueTable& manager, int32_t selector = MAX_TMGR_INPUT_QUEUES)
        : body([this, &manager, selector] {
              type = manager.getTransactionRequest(selector, &index, &entries, &count);
          })
    {
        tid = taskSpawn("tReceiver", 90, VX_FP_TASK, 64 * 1024, &fwtest::callFunction,
                        reinterpret_cast<_Vx_usr_arg_t>(&body));
    }
    ~Receiver()
    {
        if (vxsimTaskWait(tid, 0) != 0) {
            taskDelete(tid);
            vxsimTaskWait(tid, 5000);
        }
        std::free(entries);
    }
    // 0 returned, 1 suspended, -1 still waiting after ms.
    int wait(int ms) { return vxsimTaskWait(tid, ms); }

    TASK_ID tid;
    int32_t type = -1;
    int32_t index = -1;
    int32_t count = 0;
    ParamIdAndDataType* entries = nullptr;

private:
    std::function<void()> body;
};

struct Client {
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
};

Client makeQueue(TmgrQueueTable& manager, uint32_t clientId, uint32_t capacity,
                 Completion* completion = nullptr, int savesDb = 1)
{
    Client c;
    EXPECT_EQ(manager.createInputQueue(clientId, capacity, completion ? &completeClient : nullptr,
                                       completion, &c.queue, &c.message, savesDb),
              0);
    return c;
}

// Fills n entries (elements first..first+n-1 of kLongId) and sends them as a client does.
void send(Client& c, int n, int32_t first = 0)
{
    static int32_t value = 0;
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(c.message->addRequest(kLongId, first + k, 4, &value, directSet), 0);
    c.message->setRequestType(setReq);
    ASSERT_EQ(c.queue->lockQueue(lockWait), 0);
    c.queue->sendTransRequest();
}

}  // namespace

TEST(TmgrRequestMessage, EachClientsMessageHoldsItsCapacityAndRefusesOneMore)
{
    struct Row {
        const char* client;
        uint32_t clientId;
        uint32_t capacity;
        int savesDb;
    };
    const Row rows[] = {
        {"host-link proxy", DBMS_CLIENT_UI, TMGR_PROXY_QUEUE_SIZE, 1},
        {"GPIB system", DBMS_CLIENT_GPIB, TMGR_GPIB_QUEUE_SIZE, 1},
        {"GPIB-like channel", DBMS_CLIENT_TMGR, TMGR_GPIB_QUEUE_SIZE, 1},
        {"immediate up-data", DBMS_CLIENT_RTL, TMGR_RTL_QUEUE_SIZE, 1},
        {"slow up-data", TMGR_CLIENT_NO_ERRORS, TMGR_ASYNC_UPDATA_QUEUE_SIZE, 0},
        {"fast up-data", TMGR_CLIENT_NO_ERRORS, TMGR_ASYNC_UPDATA_QUEUE_SIZE, 0},
        {"repair console", 0, TMGR_REPAIR_CONSOLE_QUEUE_SIZE, 1},
    };
    const uint32_t expectedCapacity[] = {25, 500, 500, 50, 1000, 1000, 15};

    TestManager manager;
    int32_t value = 0;
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].client);
        Client c = makeQueue(manager, rows[r].clientId, rows[r].capacity, nullptr, rows[r].savesDb);
        ASSERT_NE(c.message, nullptr);
        const int32_t capacity = static_cast<int32_t>(expectedCapacity[r]);
        EXPECT_EQ(c.message->getMaxRequests(), capacity);
        EXPECT_EQ(c.message->getRequestType(), -1);
        EXPECT_EQ(c.queue->getCurrentState(), waitForSendReq);
        EXPECT_EQ(c.queue->savesDatabase(), rows[r].savesDb);
        EXPECT_EQ(manager.getClientId(static_cast<int32_t>(r)), rows[r].clientId);

        for (int32_t k = 0; k < capacity; ++k)
            ASSERT_EQ(c.message->addRequest(kLongId, k, 4, &value, directSet), 0) << k;
        EXPECT_EQ(c.message->addRequest(kLongId + 4, 999, 8, nullptr, directSet), 1);
        EXPECT_EQ(tmgrReqMessAddRequest(c.message, kLongId + 4, 999, 8, nullptr), 1);
        EXPECT_EQ(c.message->getCurrentListSize(), capacity);
        const ParamIdAndDataType& last = c.message->entry(capacity - 1);
        EXPECT_EQ(last.paramId, kLongId);
        EXPECT_EQ(last.elem, capacity - 1);
        EXPECT_EQ(last.dataPtr, &value);
    }
    EXPECT_EQ(manager.getNumInputQueues(), 7);
    EXPECT_EQ(manager.getRtlInputQueueNum(), 3);
}

TEST(TmgrRequestMessage, TheProxysTwentySixthRequestIsRefusedAndTheBatchKeepsTheFirst25)
{
    TestManager manager;
    Completion done;
    Client proxy = makeQueue(manager, DBMS_CLIENT_UI, TMGR_PROXY_QUEUE_SIZE, &done);
    int32_t values[26] = {};
    for (int32_t k = 0; k < 25; ++k)
        ASSERT_EQ(tmgrReqMessAddSetRequest(proxy.message, kLongId, k, 4, &values[k], directSet), 0);
    EXPECT_EQ(tmgrReqMessAddSetRequest(proxy.message, kLongId, 25, 4, &values[25], directSet), 1);
    EXPECT_EQ(tmgrReqMessGetCurrentListSize(proxy.message), 25);

    tmgrReqMessSetRequestType(proxy.message, setReq);
    ASSERT_EQ(tmgrQueueLockQueue(proxy.queue, lockWait), 0);
    tmgrQueueSendTransRequest(proxy.queue);
    EXPECT_EQ(proxy.queue->getCurrentState(), waitForGetReq);

    Receiver tmgr(manager);
    ASSERT_EQ(tmgr.wait(5000), 0);
    EXPECT_EQ(tmgr.type, setReq);
    EXPECT_EQ(tmgr.index, 0);
    ASSERT_EQ(tmgr.count, 25);
    for (int32_t k = 0; k < 25; ++k) {
        EXPECT_EQ(tmgr.entries[k].elem, k);
        EXPECT_EQ(tmgr.entries[k].dataPtr, &values[k]);   // the client's values, not copies
    }
    EXPECT_EQ(proxy.queue->getCurrentState(), waitForSetReq);
    EXPECT_EQ(done.calls, 0);

    manager.notifySenderTransComplete(tmgr.index);
    EXPECT_EQ(done.calls, 1);
    // The proxy keeps its values in its own buffers and clears without freeing.
    tmgrReqMessClearList(proxy.message, false);
    EXPECT_EQ(proxy.message->getCurrentListSize(), 0);
    EXPECT_EQ(proxy.message->getRequestType(), setReq);
    EXPECT_EQ(proxy.message->addRequest(kLongId, 0, 4, &values[0], directSet), 0);
}

TEST(TmgrRequestMessage, StepsAndListPositionsAreFourByteCounts)
{
    const std::pair<DbmsSetCmdType, uint32_t> cases[] = {
        {directSet, 8}, {setRelative, 4}, {setRelativeFine, 4}, {setRelativeNoWrap, 4},
        {setListIndex, 4},
    };
    TmgrRequestMessage message(8);
    int64_t value = 0;
    for (const auto& [setInfo, size] : cases)
        ASSERT_EQ(message.addRequest(kLongId, -1, 8, &value, setInfo), 0);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(message.entry(k).setInfo, cases[k].first);
        EXPECT_EQ(message.entry(k).sizeOfData, cases[k].second) << k;
    }
}

TEST(TmgrRequestMessage, ClearingWithFreeingReleasesTheValuesAndABlocksBytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's, whose counters this reads";
#endif
    // Well below the allocator's mmap threshold, so the bytes count in uordblks.
    const size_t kBlockBytes = 64 * 1024;
    auto fill = [&](TmgrRequestMessage& m) {
        auto* block = static_cast<dbmsBlock*>(std::malloc(sizeof(dbmsBlock)));
        block->length = static_cast<int32_t>(kBlockBytes);
        block->data = static_cast<uint8_t*>(std::malloc(kBlockBytes));
        ASSERT_EQ(m.addRequest(kBlockId, -1, sizeof(dbmsBlock), block, directSet), 0);
        ASSERT_EQ(m.addRequest(kLongId, -1, 4, std::calloc(1, 4), directSet), 0);
        m.setRequestType(setReq);
    };

    TmgrRequestMessage message(4);
    fill(message);
    size_t before = mallinfo2().uordblks;
    message.clearList(true);
    size_t after = mallinfo2().uordblks;
    EXPECT_GE(before, after + kBlockBytes);
    EXPECT_EQ(message.getCurrentListSize(), 0);
    EXPECT_EQ(message.getRequestType(), setReq);

    // Without freeing the values stay the client's.
    fill(message);
    auto* block = static_cast<dbmsBlock*>(message.entry(0).dataPtr);
    void* longValue = message.entry(1).dataPtr;
    before = mallinfo2().uordblks;
    message.clearList(false);
    after = mallinfo2().uordblks;
    EXPECT_LT(before, after + kBlockBytes);
    EXPECT_EQ(message.getCurrentListSize(), 0);
    EXPECT_EQ(message.getRequestType(), setReq);
    EXPECT_EQ(block->length, static_cast<int32_t>(kBlockBytes));
    std::free(block->data);
    std::free(block);
    std::free(longValue);
}

TEST(TmgrRequestMessage, TheCopyOfTheEntriesIsTheReceiversAndAnEmptyListHasNone)
{
    TmgrRequestMessage message(3);
    int32_t a = 1, b = 2;
    message.addRequest(kLongId, 0, 4, &a, directSet);
    message.addRequest(kLongId, 1, 4, &b, setRelative);
    ParamIdAndDataType* copy = nullptr;
    message.getAllRequests(&copy);
    ASSERT_NE(copy, nullptr);
    message.clearList(false);
    message.addRequest(kBlockId, 7, 4, nullptr, directSet);   // refilling leaves the copy alone
    EXPECT_EQ(copy[0].elem, 0);
    EXPECT_EQ(copy[0].dataPtr, &a);
    EXPECT_EQ(copy[1].elem, 1);
    EXPECT_EQ(copy[1].dataPtr, &b);
    EXPECT_EQ(copy[1].setInfo, setRelative);
    std::free(copy);

    LogCapture log;
    TmgrRequestMessage empty(3);
    EXPECT_EQ(runInTask([&] {
                  ParamIdAndDataType* none = nullptr;
                  empty.getAllRequests(&none);
              }),
              1);
    EXPECT_TRUE(logged(log, "getAllRequests: Zero messages to get"));
}

TEST(TmgrInputQueue, MisuseOfTheMailboxIsAnAssertion)
{
    struct Case {
        const char* what;
        std::function<void(TestManager&, Client&)> act;
        const char* text;
    };
    const Case cases[] = {
        {"a second send before the manager took the first",
         [](TestManager&, Client& c) {
             send(c, 1);
             c.queue->lockQueue(lockWait);
             c.queue->sendTransRequest();
         },
         "currentState == waitForSendReq || currentState == waitForSetReq"},
        {"taking a batch that was not sent",
         [](TestManager&, Client& c) { c.queue->getTransRequest(); },
         "currentState == waitForGetReq"},
        {"sending without a message",
         [](TestManager& m, Client&) {
             TmgrInputQueue bare(&m, 1);
             bare.lockQueue(lockWait);
             bare.sendTransRequest();
         },
         "currentRequestMessage != (TmgrRequestMessage *)0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestManager manager;
        Client client = makeQueue(manager, DBMS_CLIENT_UI, 25);
        LogCapture log;
        EXPECT_EQ(runInTask([&] { c.act(manager, client); }), 1);
        EXPECT_TRUE(logged(log, c.text));
    }
}

// An empty batch would only stop the manager: it is refused where it is sent, and
// the client's queue is free again for the next batch.
TEST(TmgrInputQueue, AnEmptyBatchIsRefusedAtTheSenderAndLeavesTheQueueFree)
{
    TestManager manager;
    Completion done;
    Client client = makeQueue(manager, DBMS_CLIENT_GPIB, 500, &done);
    LogCapture log;
    EXPECT_EQ(runInTask([&] {
                  client.queue->lockQueue(lockWait);
                  client.message->setRequestType(setReq);
                  client.queue->sendTransRequest();
              }),
              0);
    EXPECT_TRUE(logged(log, "sendTransRequest: Sent a zero length message"));
    EXPECT_FALSE(client.queue->requestAvailable());
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 0);   // not left locked
    client.queue->unlockQueue();

    // Nothing was offered: a waiting manager sees only the next, real batch.
    Receiver tmgr(manager);
    EXPECT_EQ(tmgr.wait(100), -1);
    send(client, 2);
    ASSERT_EQ(tmgr.wait(5000), 0);
    EXPECT_EQ(tmgr.count, 2);
    manager.notifySenderTransComplete(tmgr.index);
    EXPECT_EQ(done.calls.load(), 1);
}

TEST(TmgrInputQueue, TheLockIsHeldFromPickUpUntilTheClientIsComplete)
{
    TestManager manager;
    Completion done;
    Client client = makeQueue(manager, DBMS_CLIENT_GPIB, 500, &done);

    // A successful try keeps the lock.
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 0);
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 1);
    EXPECT_EQ(client.queue->unlockQueue(), 0);

    send(client, 2);
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 0);   // sending released it
    client.queue->unlockQueue();

    Receiver tmgr(manager);
    ASSERT_EQ(tmgr.wait(5000), 0);
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 1);   // the batch is being applied

    // A waiting client gets the lock only after its completion call-back ran.
    std::atomic<int> callsSeenByClient{-1};
    std::function<void()> next = [&] {
        client.queue->lockQueue(lockWait);
        callsSeenByClient = done.calls.load();
        client.queue->unlockQueue();
    };
    TASK_ID clientTask = taskSpawn("tClient", 100, 0, 64 * 1024, &fwtest::callFunction,
                                   reinterpret_cast<_Vx_usr_arg_t>(&next));
    EXPECT_EQ(vxsimTaskWait(clientTask, 100), -1);
    manager.notifySenderTransComplete(tmgr.index);
    ASSERT_EQ(vxsimTaskWait(clientTask, 5000), 0);
    EXPECT_EQ(callsSeenByClient, 1);
    EXPECT_EQ(client.queue->lockQueue(lockNoWait), 0);
    client.queue->unlockQueue();
}

TEST(TmgrQueueTable, NineteenQueuesAreMadeAndTheTwentiethIsAnAssertion)
{
    TestManager manager;
    for (int k = 0; k < 19; ++k) {
        Client c = makeQueue(manager, DBMS_CLIENT_GPIB, 1);
        ASSERT_NE(c.queue, nullptr) << k;
    }
    EXPECT_EQ(manager.getNumInputQueues(), 19);

    LogCapture log;
    Client twentieth{reinterpret_cast<TmgrInputQueue*>(1), reinterpret_cast<TmgrRequestMessage*>(1)};
    auto create = [&] {
        manager.createInputQueue(DBMS_CLIENT_GPIB, 500, nullptr, nullptr, &twentieth.queue,
                                 &twentieth.message, 1);
    };
    EXPECT_EQ(runInTask(create), 1);
    EXPECT_TRUE(logged(log, "(numInputQueues+1) < MAX_TMGR_INPUT_QUEUES"));
    EXPECT_EQ(twentieth.queue, nullptr);
    EXPECT_EQ(twentieth.message, nullptr);
    EXPECT_EQ(manager.getNumInputQueues(), 19);
    // The failed client does not block the next one: it too gets the assertion.
    EXPECT_EQ(runInTask(create), 1);

    // The 19 queues still serve.
    TmgrInputQueue* last = manager.getInputQueue(18);
    int32_t value = 0;
    TmgrRequestMessage message(1);
    message.addRequest(kLongId, 0, 4, &value, directSet);
    message.setRequestType(setReq);
    last->setTransRequest(&message);
    last->lockQueue(lockWait);
    last->sendTransRequest();
    Receiver tmgr(manager);
    ASSERT_EQ(tmgr.wait(5000), 0);
    EXPECT_EQ(tmgr.index, 18);
    manager.notifySenderTransComplete(18);
}

TEST(TmgrQueueTable, ASecondImmediateUpDataQueueIsAnAssertion)
{
    TestManager manager;
    makeQueue(manager, DBMS_CLIENT_UI, 25);
    makeQueue(manager, DBMS_CLIENT_RTL, 50);
    EXPECT_EQ(manager.getRtlInputQueueNum(), 1);

    LogCapture log;
    EXPECT_EQ(runInTask([&] { makeQueue(manager, DBMS_CLIENT_RTL, 50); }), 1);
    EXPECT_TRUE(logged(log, "rtlInputQueueNum == RTL_INPUT_QUEUE_NOT_SET"));
    EXPECT_EQ(manager.getRtlInputQueueNum(), 1);
    EXPECT_EQ(manager.getNumInputQueues(), 2);
    // Other clients still make their queues.
    EXPECT_EQ(runInTask([&] { makeQueue(manager, DBMS_CLIENT_GPIB, 500); }), 0);
    EXPECT_EQ(manager.getNumInputQueues(), 3);
}

TEST(TmgrQueueTable, AWaitingManagerWakesForASendOnAnyQueue)
{
    TestManager manager;
    Completion done[3];
    Client clients[3];
    for (int q = 0; q < 3; ++q)
        clients[q] = makeQueue(manager, DBMS_CLIENT_GPIB, 10, &done[q]);

    // Sends in an order the scan start does not predict.
    for (int q : {2, 0, 1}) {
        SCOPED_TRACE(q);
        Receiver tmgr(manager);
        EXPECT_EQ(tmgr.wait(100), -1);   // nothing sent: it waits
        send(clients[q], q + 1, 10 * q);
        ASSERT_EQ(tmgr.wait(5000), 0);
        EXPECT_EQ(tmgr.index, q);
        EXPECT_EQ(manager.getQueueOriginatingTransaction(), q);
        ASSERT_EQ(tmgr.count, q + 1);
        EXPECT_EQ(tmgr.entries[0].elem, 10 * q);
        manager.notifySenderTransComplete(q);
        EXPECT_EQ(done[q].calls, 1);
        clients[q].message->clearList(false);
    }
}

TEST(TmgrQueueTable, ScansStartOneQueueLaterEachTimeSoNoQueueStarves)
{
    TestManager manager;
    Client clients[3];
    for (int q = 0; q < 3; ++q) {
        clients[q] = makeQueue(manager, DBMS_CLIENT_GPIB, 10);
        send(clients[q], 1);
    }
    auto serveOne = [&](int32_t selector = MAX_TMGR_INPUT_QUEUES) {
        Receiver tmgr(manager, selector);
        EXPECT_EQ(tmgr.wait(5000), 0);
        manager.notifySenderTransComplete(tmgr.index);
        clients[tmgr.index].message->clearList(false);
        return tmgr.index;
    };

    // Each served queue sends again at once; scans that always started at queue 0
    // would serve queue 0 forever.
    std::vector<int32_t> served;
    for (int scan = 0; scan < 4; ++scan) {
        served.push_back(serveOne());
        send(clients[served.back()], 1);
    }
    EXPECT_EQ(served, (std::vector<int32_t>{0, 1, 2, 0}));

    // Drain: starts 1, 2, 0 with everything pending.
    served.clear();
    for (int scan = 0; scan < 3; ++scan)
        served.push_back(serveOne());
    EXPECT_EQ(served, (std::vector<int32_t>{1, 2, 0}));

    // A scan serves the first pending queue from its start: starting at 1 it finds 2,
    // then starting at 2 (now idle) it wraps round to 0.
    send(clients[0], 1);
    send(clients[2], 1);
    EXPECT_EQ(serveOne(), 2);
    EXPECT_EQ(serveOne(), 0);

    // A queue made now takes part from the next scan; a selector names one queue.
    Client added = makeQueue(manager, DBMS_CLIENT_UI, 10);
    send(added, 1);
    send(clients[1], 1);
    Receiver onlyNew(manager, 3);
    ASSERT_EQ(onlyNew.wait(5000), 0);
    EXPECT_EQ(onlyNew.index, 3);
    manager.notifySenderTransComplete(3);
    EXPECT_EQ(serveOne(), 1);
}

TEST(TmgrQueueTable, DuringAMetaCommandTheOriginatingQueueIsKept)
{
    TestManager manager;
    Client proxy = makeQueue(manager, DBMS_CLIENT_UI, 25);
    Client rtl = makeQueue(manager, DBMS_CLIENT_RTL, 50);
    send(proxy, 1);
    Receiver first(manager);
    ASSERT_EQ(first.wait(5000), 0);
    EXPECT_EQ(manager.getQueueOriginatingTransaction(), 0);

    manager.setMetaCommand(true);
    send(rtl, 1);
    Receiver fromRtl(manager, manager.getRtlInputQueueNum());
    ASSERT_EQ(fromRtl.wait(5000), 0);
    EXPECT_EQ(fromRtl.index, 1);
    EXPECT_EQ(manager.getQueueOriginatingTransaction(), 0);
    manager.notifySenderTransComplete(1);
    manager.notifySenderTransComplete(0);
}

TEST(TmgrQueueTable, AnExitRequestWakesAWaitingManagerIntoItsExitStep)
{
    TestManager manager;
    makeQueue(manager, DBMS_CLIENT_UI, 25);
    Receiver tmgr(manager);
    EXPECT_EQ(tmgr.wait(100), -1);
    EXPECT_EQ(manager.exitCalls, 0);
    manager.setExitRequestReceived();
    EXPECT_EQ(tmgr.wait(5000), 1);   // the exit step stopped the task
    EXPECT_EQ(manager.exitCalls, 1);
    EXPECT_TRUE(manager.exitCommitFirst);
    EXPECT_TRUE(manager.getExitRequestReceived());
}

// Several synchronous clients and one sender that drops batches while its queue
// is busy: every batch of the synchronous clients is taken exactly once, whole and
// in order, the dropping sender's batches at most once and its last one surely,
// and no client deadlocks.
TEST(TmgrQueueTable, ConcurrentClientsHaveEveryBatchAppliedOnceAndWhole)
{
    const int kClients = 6;
    const int kBatches = 40;
    TestManager manager;

    struct Batch {
        int32_t queue;
        std::vector<int32_t> elems;
        std::vector<int32_t> values;
    };
    std::mutex appliedLock;
    std::vector<Batch> applied;
    std::atomic<bool> messageTouchedWhileHeld{false};

    Completion done[kClients];
    Client clients[kClients];
    for (int c = 0; c < kClients; ++c)
        clients[c] = makeQueue(manager, DBMS_CLIENT_GPIB, 8, &done[c]);
    Client async;
    ASSERT_EQ(manager.createInputQueue(TMGR_CLIENT_NO_ERRORS, 8, nullptr, nullptr, &async.queue,
                                       &async.message, 0),
              0);
    const int32_t asyncIndex = kClients;

    std::function<void()> tmgrBody = [&] {
        for (;;) {
            int32_t index = -1, count = 0;
            ParamIdAndDataType* entries = nullptr;
            manager.getTransactionRequest(MAX_TMGR_INPUT_QUEUES, &index, &entries, &count);
            Batch b{index, {}, {}};
            for (int32_t k = 0; k < count; ++k) {
                b.elems.push_back(entries[k].elem);
                b.values.push_back(*static_cast<int32_t*>(entries[k].dataPtr));
            }
            taskDelay(0);   // the constraint functions read the values during the batch
            for (int32_t k = 0; k < count; ++k)
                if (*static_cast<int32_t*>(entries[k].dataPtr) != b.values[k])
                    messageTouchedWhileHeld = true;
            std::free(entries);
            {
                std::lock_guard<std::mutex> hold(appliedLock);
                applied.push_back(std::move(b));
            }
            manager.notifySenderTransComplete(index);
        }
    };

    // Batch b of client c: 1 + (b % 8) entries, elements c*1000 + b, values b*10 + k.
    std::vector<std::function<void()>> clientBodies;
    for (int c = 0; c < kClients; ++c) {
        clientBodies.push_back([&, c] {
            for (int b = 0; b < kBatches; ++b) {
                for (int k = 0; k < 1 + b % 8; ++k) {
                    auto* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
                    *v = b * 10 + k;
                    clients[c].message->addRequest(kLongId, c * 1000 + b, 4, v, directSet);
                }
                clients[c].message->setRequestType(setReq);
                clients[c].queue->lockQueue(lockWait);
                clients[c].queue->sendTransRequest();
                semTake(done[c].done, WAIT_FOREVER);
                clients[c].message->clearList(true);
            }
        });
    }

    // The dropping sender alternates between two messages.
    std::atomic<int> asyncSent{0};
    std::atomic<int32_t> lastAsyncSent{-1};
    TmgrRequestMessage second(8);
    std::function<void()> asyncBody = [&] {
        TmgrRequestMessage* filling = &second;
        TmgrRequestMessage* sent = async.message;
        async.message->clearList(false);
        for (int b = 0; b < 200; ++b) {
            auto* v = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
            *v = b;
            filling->addRequest(kLongId, 9000 + b, 4, v, directSet);
            filling->setRequestType(setReq);
            if (async.queue->lockQueue(lockNoWait) == 1) {
                filling->clearList(true);   // still busy with the last batch: drop this one
            } else {
                sent->clearList(true);
                async.queue->setTransRequest(filling);
                async.queue->sendTransRequest();
                ++asyncSent;
                lastAsyncSent = 9000 + b;
                std::swap(filling, sent);
            }
            if (b % 16 == 0)
                taskDelay(0);
        }
    };

    TASK_ID tmgrTask = taskSpawn("tmgr", 80, VX_FP_TASK, 64 * 1024, &fwtest::callFunction,
                                 reinterpret_cast<_Vx_usr_arg_t>(&tmgrBody));
    std::vector<TASK_ID> clientTasks;
    for (int c = 0; c < kClients; ++c)
        clientTasks.push_back(taskSpawn("tClient", 100, 0, 64 * 1024, &fwtest::callFunction,
                                        reinterpret_cast<_Vx_usr_arg_t>(&clientBodies[c])));
    clientTasks.push_back(taskSpawn("tAsync", 100, 0, 64 * 1024, &fwtest::callFunction,
                                    reinterpret_cast<_Vx_usr_arg_t>(&asyncBody)));
    bool allEnded = true;
    for (TASK_ID t : clientTasks)
        allEnded &= vxsimTaskWait(t, 20000) == 0;

    // The dropping sender's last batch is applied soon after it was sent.
    for (int wait = 0; wait < 300; ++wait) {
        {
            std::lock_guard<std::mutex> hold(appliedLock);
            bool seen = false;
            for (const Batch& b : applied)
                seen |= b.queue == asyncIndex && b.elems[0] == lastAsyncSent.load();
            if (seen)
                break;
        }
        taskDelay(1);
    }
    // Stops the manager through its exit step.
    manager.setExitRequestReceived();
    EXPECT_EQ(vxsimTaskWait(tmgrTask, 5000), 1);
    taskDelete(tmgrTask);
    vxsimTaskWait(tmgrTask, 5000);
    for (TASK_ID t : clientTasks) {
        if (vxsimTaskWait(t, 0) != 0) {
            taskDelete(t);
            vxsimTaskWait(t, 5000);
        }
    }
    ASSERT_TRUE(allEnded) << "a client did not finish in time";

    std::map<int32_t, int> nextBatch;   // per queue: the batch expected next
    int asyncReceived = 0;
    int32_t lastAsync = -1;
    for (const Batch& b : applied) {
        ASSERT_FALSE(b.elems.empty());
        const int32_t elem = b.elems[0];
        for (int32_t e : b.elems)
            ASSERT_EQ(e, elem) << "entries of two batches mixed";
        if (b.queue == asyncIndex) {
            ASSERT_EQ(b.elems.size(), 1u);
            EXPECT_GT(elem, lastAsync);   // in sending order, none twice
            lastAsync = elem;
            ++asyncReceived;
            continue;
        }
        const int c = elem / 1000;
        const int batch = elem % 1000;
        ASSERT_EQ(c, b.queue);
        EXPECT_EQ(batch, nextBatch[c]++) << "client " << c;
        ASSERT_EQ(b.values.size(), static_cast<size_t>(1 + batch % 8));
        for (size_t k = 0; k < b.values.size(); ++k)
            EXPECT_EQ(b.values[k], batch * 10 + static_cast<int32_t>(k));
    }
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(nextBatch[c], kBatches) << "client " << c;
        EXPECT_EQ(done[c].calls, kBatches);
    }
    // A batch it sent that the manager had not taken yet is replaced by its next one.
    EXPECT_GT(asyncReceived, 0);
    EXPECT_LE(asyncReceived, asyncSent.load());
    EXPECT_EQ(lastAsync, lastAsyncSent.load());
    EXPECT_FALSE(messageTouchedWhileHeld);
    second.clearList(true);
    async.message->clearList(true);
}
