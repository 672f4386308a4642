// Batches through "tmgr": one transaction per batch with its notification,
// mapping, errors and completion; failed results; meta commands; concurrent
// clients; the exit request.
#include <algorithm>
#include <cstdio>

#include "paramdb/dbms_value_types.h"
#include "paramdb/error_id_table.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {
constexpr uint32_t kRemoteError = 3;   // category 2: to the originating client
}

TEST_F(TmgrFixture, ABatchIsOneTransactionCompletedInTmgr)
{
    startTmgr();
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    ErrorReporterPtr->addError(kRemoteError);
    client.send({{kLevel, -1, 5}, {kArray, 1, 9}});
    ASSERT_TRUE(client.waitDone());

    EXPECT_EQ(client.completedIn.load(), tid);
    EXPECT_EQ(tmgr->evaluations.load(), 1);
    EXPECT_EQ(checkpoint(kLevel), 5);
    EXPECT_EQ(checkpoint(kArray, 1), 9);
    EXPECT_EQ(levelMapped.load(), 1);
    EXPECT_EQ(arrayMapped.load(), 1);
    ASSERT_EQ(ui.count(), 1u);   // one delivery with both pairs
    EXPECT_EQ(ui.deliveries[0].size(), 2u);
    EXPECT_EQ(gpib.count(), 1u);
    EXPECT_EQ(errorsSeen, std::vector<uint32_t>{kRemoteError});
    tmgr->lockDBSave(lockWait);   // "tmgr" arms the save after the call-back
    tmgr->unlockDBSave();
    EXPECT_EQ(tmgr->getDbChangedSinceSave(), 1);
    EXPECT_FALSE(tmgr->overlapped.load());
}

TEST_F(TmgrFixture, FailedResultsRollBackTellTheUiAndStillCompleteTheClient)
{
    struct Case {
        int32_t result;
        int mappedEach;
    } cases[] = {{TMGR_CMGR_FAIL, 0}, {TMGR_CMGR_FAIL_MAP_ALL, 1}};
    startTmgr();
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ui.deliveries.clear();
        gpib.deliveries.clear();
        errorsSeen.clear();
        levelMapped = arrayMapped = 0;
        tmgr->forcedResult = c.result;
        ErrorReporterPtr->addError(kRemoteError);
        client.send({{kLevel, -1, 6}});
        ASSERT_TRUE(client.waitDone());

        EXPECT_EQ(checkpoint(kLevel), 3);   // the factory value stays
        ASSERT_EQ(ui.count(), 1u);
        ASSERT_EQ(ui.deliveries[0].size(), 1u);
        EXPECT_EQ(ui.deliveries[0][0].paramId, kLevel);
        EXPECT_EQ(gpib.count(), 0u);
        EXPECT_EQ(levelMapped.load(), c.mappedEach);
        EXPECT_EQ(arrayMapped.load(), c.mappedEach);
        EXPECT_EQ(errorsSeen, std::vector<uint32_t>{kRemoteError});
    }
}

TEST_F(TmgrFixture, AMetaCommandServesOnlyTheImmediateUpDataQueueUntilOff)
{
    startTmgr();
    Client origin, other;
    origin.create(DBMS_CLIENT_GPIB, 500);
    other.create(DBMS_CLIENT_UI, 25);
    MapperUpReceiverSync* rtl = MapperUpReceiverImmediatePtr;
    auto rtlSend = [&](uint32_t id, int32_t elem, int32_t v) {
        rtl->receiveData(static_cast<int32_t>(id), elem, 4, &v);
        rtl->endOfTransmission();
        // With nothing sent, the end waits only for the batch in flight.
        rtl->endOfTransmission();
    };

    origin.sendEnum(kMeta, kEnumOn);
    for (int k = 0; k < 200 && !tmgr->isExecutingMetaCommand(); ++k)
        taskDelay(1);
    ASSERT_TRUE(tmgr->isExecutingMetaCommand());
    other.send({{kArray, 0, 8}});
    rtlSend(kLevel, -1, 4);   // applied and completed at once
    EXPECT_EQ(checkpoint(kLevel), 4);
    EXPECT_FALSE(origin.waitDone(300));
    EXPECT_EQ(other.completions.load(), 0);
    EXPECT_EQ(checkpoint(kArray, 0), 1);

    rtlSend(kMeta, -1, static_cast<int32_t>(kEnumOff));
    ASSERT_TRUE(origin.waitDone());
    ASSERT_TRUE(other.waitDone());
    EXPECT_EQ(checkpoint(kArray, 0), 8);
    EXPECT_FALSE(tmgr->isExecutingMetaCommand());
}

// A client that never set its message's type (only clients loaded beside the
// firmware can): nothing is applied, the client is completed with the internal
// error, one log line for all its batches, and its next set request commits.
TEST_F(TmgrFixture, ABatchThatIsNotASetRequestIsRefusedAndItsClientAnswered)
{
    startTmgr();
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    LogCapture log;
    for (int32_t type : {-1, -1, 7}) {
        SCOPED_TRACE(type);
        errorsSeen.clear();
        client.send({{kLevel, -1, 6}}, type);
        ASSERT_TRUE(client.waitDone());
        EXPECT_EQ(errorsSeen, std::vector<uint32_t>{ERR_SYS_INTERNAL_ERROR});
        EXPECT_EQ(checkpoint(kLevel), 3);
        EXPECT_EQ(tmgr->evaluations.load(), 0);
        EXPECT_EQ(levelMapped.load(), 0);
        EXPECT_FALSE(taskIsSuspended(tid));
    }
    EXPECT_EQ(log.count("not a set request, refused"), 1);
    EXPECT_EQ(tmgr->getDbChangedSinceSave(), 0);

    errorsSeen.clear();
    client.send({{kLevel, -1, 8}});
    ASSERT_TRUE(client.waitDone());
    EXPECT_EQ(checkpoint(kLevel), 8);
    EXPECT_TRUE(errorsSeen.empty());
    EXPECT_EQ(client.completions.load(), 4);
}

// During a meta command the immediate queue's refused batch is completed at once;
// its error reaches the client that started the command, with the command's end.
TEST_F(TmgrFixture, DuringAMetaCommandARefusedImmediateBatchIsCompletedAndSkipped)
{
    startTmgr();
    Client origin;
    origin.create(DBMS_CLIENT_GPIB, 500);
    MapperUpReceiverSync* rtl = MapperUpReceiverImmediatePtr;
    TmgrRequestMessage* rtlMessage = tmgr->queueMessage(tmgr->getRtlInputQueueNum());
    // Returns once the batch is complete: a stopped "tmgr" fails it instead.
    auto rtlSend = [&](uint32_t id, int32_t v) {
        ASSERT_EQ(fwtest::runInTaskState([&] {
                      rtl->receiveData(static_cast<int32_t>(id), -1, 4, &v);
                      rtl->endOfTransmission();
                      rtl->endOfTransmission();
                  }, 10000),
                  0)
            << "the immediate batch was not completed";
    };
    origin.sendEnum(kMeta, kEnumOn);
    for (int k = 0; k < 200 && !tmgr->isExecutingMetaCommand(); ++k)
        taskDelay(1);
    ASSERT_TRUE(tmgr->isExecutingMetaCommand());

    rtlMessage->setRequestType(static_cast<TmgrRequestTypes>(-1));
    rtlSend(kLevel, 4);
    EXPECT_EQ(checkpoint(kLevel), 3);
    EXPECT_TRUE(tmgr->isExecutingMetaCommand());
    EXPECT_FALSE(origin.waitDone(100));

    rtlMessage->setRequestType(setReq);
    rtlSend(kLevel, 5);
    EXPECT_EQ(checkpoint(kLevel), 5);
    rtlSend(kMeta, static_cast<int32_t>(kEnumOff));
    ASSERT_TRUE(origin.waitDone());
    EXPECT_EQ(errorsSeen, std::vector<uint32_t>{ERR_SYS_INTERNAL_ERROR});
    EXPECT_FALSE(tmgr->isExecutingMetaCommand());
}

TEST_F(TmgrFixture, ConcurrentClientsHaveEveryBatchAppliedOnceWithoutOverlap)
{
    startTmgr();
    constexpr int kClients = 4;
    constexpr int kBatches = 40;
    Client clients[kClients];
    for (int c = 0; c < kClients; ++c)
        clients[c].create(DBMS_CLIENT_GPIB, 500);
    std::atomic<int> finished{0};
    std::vector<std::function<void()>> bodies;
    for (int c = 0; c < kClients; ++c)
        bodies.push_back([&, c] {
            for (int b = 1; b <= kBatches; ++b) {
                clients[c].send({{kArray, c, b % 10}});
                if (!clients[c].waitDone())
                    return;
            }
            ++finished;
        });
    std::vector<TASK_ID> tasks;
    for (auto& body : bodies)
        tasks.push_back(taskSpawn("tClient", 100, VX_FP_TASK, 64 * 1024, &fwtest::callFunction,
                                  reinterpret_cast<_Vx_usr_arg_t>(&body)));
    for (TASK_ID t : tasks)
        ASSERT_EQ(vxsimTaskWait(t, 20000), 0);

    EXPECT_EQ(finished.load(), kClients);
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(clients[c].completions.load(), kBatches);
        EXPECT_EQ(checkpoint(kArray, c), kBatches % 10);
    }
    EXPECT_EQ(tmgr->evaluations.load(), kClients * kBatches);
    EXPECT_FALSE(tmgr->overlapped.load());
}

TEST_F(TmgrFixture, AnExitRequestDuringABatchCompletesItsClientThenStops)
{
    startTmgr();
    Client client, later;
    client.create(DBMS_CLIENT_GPIB, 500);
    later.create(DBMS_CLIENT_UI, 25);
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_FAILED);
    tmgr->duringBatch = [&] { tmgr->setExitRequestReceived(); };
    client.send({{kArray, 3, 42}});
    ASSERT_TRUE(client.waitDone());
    for (int k = 0; k < 200 && !tmgr->hasStopped(); ++k)
        taskDelay(1);
    EXPECT_TRUE(tmgr->hasStopped());
    EXPECT_FALSE(DbmsLastPowerupFailed());
    EXPECT_EQ(DbmsInterfaceLibPtr->pendingNvChanges, 0);

    tmgr->duringBatch = nullptr;
    later.send({{kLevel, -1, 1}});
    EXPECT_FALSE(later.waitDone(300));
}

// Identifiers of a batch come from the PC and remote commands. A bad one is logged,
// the batch with it rolls back whole, its client is completed and "tmgr" goes on.
TEST_F(TmgrFixture, ABatchWithABadIdentifierRollsBackAndTheNextOneCommits)
{
    const uint32_t directoryEntries = DbmsInterfaceLibPtr->tocEntry(dbmsDirectoryTbl).numElements;
    struct Case {
        const char* what;
        uint32_t id;
        int32_t elem;
        int32_t status;
    } cases[] = {
        {"native, index past the directory", (directoryEntries << 7) | (21u << 2) | 1u, -1, -110},
        {"native, large index", 0x9E3015DDu, -1, -110},
        {"hash, not defined", 0x00FF4054u, -1, -111},
        {"array element past the end", kArray, 4, -109},
        {"scalar addressed as an element", kLevel, 0, -109},
    };
    startTmgr();
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        ui.deliveries.clear();
        client.send({{kLevel, -1, 6}, {c.id, c.elem, 1}});
        ASSERT_TRUE(client.waitDone());
        EXPECT_EQ(checkpoint(kLevel), 3);   // the good entry went back with the bad one
        ASSERT_EQ(ui.count(), 1u);          // the UI hears of the restored value
        char line[120];
        std::snprintf(line, sizeof line, "NON-fatal paramID (%d) error encountered: param %#x, elem %d\n",
                      c.status, c.id, c.elem);
        std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_FALSE(taskIsSuspended(tid));
    }
    client.send({{kLevel, -1, 8}});
    ASSERT_TRUE(client.waitDone());
    EXPECT_EQ(checkpoint(kLevel), 8);
    EXPECT_EQ(client.completions.load(), static_cast<int>(std::size(cases)) + 1);
}
