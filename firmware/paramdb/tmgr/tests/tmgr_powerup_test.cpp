// The power-up transaction, the save task and the end of the start-up script.
#include <chrono>
#include <filesystem>
#include <thread>

#include "paramdb/tmgr_startup.h"
#include "paramdb/tmgr_task_ids.h"
#include "taskLib.h"
#include "tmgr_test_support.h"
#include "vxsim.h"

using namespace tmgrtest;

namespace {

// The task has run what the last tick woke and waits again (a loaded host may take
// its time to run it).
bool waitsAgain(TASK_ID tid)
{
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    for (int k = 0; k < 20000; ++k) {
        if (!taskIsReady(tid))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

}  // namespace

TEST_F(TmgrFixture, AFailedLastStartTakesTheFactoryValues)
{
    LogCapture log;
    DbmsSetPowerupStatus(DBMS_LAST_POWERUP_FAILED);
    startTmgr();
    bool said = false;
    for (const std::string& line : log.lines())
        said = said || line == "\n\t\tTmgrTaskInit: Last powerup failed, going to default setup\n";
    EXPECT_TRUE(said);
    EXPECT_TRUE(DbmsLastPowerupFailed());   // 2 until the save task marks the start complete
}

// The power-up transaction fails: "tmgr" halts with the status word at 2, and a save
// task started afterwards (as "tmgrDBSave" is, 5 ticks later) never marks the start
// complete, even after the script ended and its start delay passed.
TEST_F(TmgrFixture, AFailedPowerupTransactionHaltsTmgrAndKeepsTheStatus)
{
    LogCapture log;
    tmgrPowerupTransactionDone = false;
    tmgr->forcedPowerupResult = TMGR_CMGR_FAIL;
    tid = taskSpawn("tmgr", 100, VX_FP_TASK, 256 * 1024, &runTmgr);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 1);   // suspended by the assertion handler
    EXPECT_TRUE(DbmsLastPowerupFailed());
    std::vector<std::string> lines = log.lines();
    auto has = [&](const char* text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("TmgrTaskInit: evaluateConstraints returned EXIT_FAIL\n"));
    EXPECT_TRUE(has("TmgrTaskInit: THIS IS REALLY REALLY BAD!!!!\n"));

    ASSERT_EQ(storetest::runInTask([] { tsComp(); }), 0);
    // The save task's polls and start delay pass on the test clock, a tick at a
    // time, each tick given once the task waits again: 18 s of ticks in about one.
    vxsimClockManual(true);
    TASK_ID save = taskSpawn("tmgrDBSave", 100, VX_FP_TASK, 64 * 1024,
                             reinterpret_cast<FUNCPTR>(&TmgrStartDbSaveProcess));
    for (int tick = 0; tick < TMGR_SAVE_TOP_SCRIPT_POLL_TICKS + TMGR_SAVE_START_DELAY_TICKS + 60;
         ++tick) {
        ASSERT_TRUE(waitsAgain(save)) << "tick " << tick;
        vxsimClockAdvance(1);
    }
    ASSERT_TRUE(waitsAgain(save));
    vxsimClockManual(false);
    EXPECT_TRUE(DbmsLastPowerupFailed());
    taskDelete(save);
    vxsimTaskWait(save, 5000);

    // An orderly stop of the board does not wait for the halted "tmgr" and leaves
    // the status as it is.
    TmgrTaskId = tid;
    EXPECT_EQ(tmgrPowerOff(), -1);
    TmgrTaskId = 0;
    EXPECT_TRUE(DbmsLastPowerupFailed());

    // tsComp ran above: a second call is an assertion.
    EXPECT_EQ(storetest::runInTask([] { tsComp(); }), 1);
}

// The board's orderly stop within the guard time: "tmgr" saves what was committed,
// marks the start complete and serves nothing more.
TEST_F(TmgrFixture, PowerOffSavesAndMarksTheStartComplete)
{
    startTmgr();
    const std::string cvn = root.host("/nvram/Qrs5100.CVN");
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    client.send({{kArray, 2, 7}});   // a set-up value: its commit writes nothing
    ASSERT_TRUE(client.waitDone());
    const storetest::Bytes before = storetest::readFile(cvn);
    ASSERT_TRUE(DbmsLastPowerupFailed());

    TmgrTaskId = tid;
    EXPECT_EQ(tmgrPowerOff(), 0);
    EXPECT_EQ(tmgrPowerOff(), 0);   // already stopped
    TmgrTaskId = 0;
    EXPECT_TRUE(tmgr->hasStopped());
    EXPECT_FALSE(DbmsLastPowerupFailed());
    EXPECT_NE(storetest::readFile(cvn), before);
    EXPECT_EQ(storetest::readFile(cvn), storetest::readFile(root.host("/nvram/Qrs5100.CVO")));

    client.send({{kArray, 2, 8}});
    EXPECT_FALSE(client.waitDone(300));
    EXPECT_EQ(checkpoint(kArray, 2), 7);
}

// The values reach NVRAM only after more than 250 quiet ticks since the last
// saving batch, and never while a batch holds the save lock.
TEST_F(TmgrFixture, TheSaveWaitsForQuietAndForTheBatchLock)
{
    startTmgr();
    const std::string cvn = root.host("/nvram/Qrs5100.CVN");
    Client client;
    client.create(DBMS_CLIENT_GPIB, 500);
    client.send({{kArray, 2, 7}});   // a set-up value: the commit itself writes nothing
    ASSERT_TRUE(client.waitDone());
    // "tmgr" arms the save after the client's call-back, still holding the lock.
    tmgr->lockDBSave(lockWait);
    tmgr->unlockDBSave();
    const storetest::Bytes before = storetest::readFile(cvn);
    EXPECT_EQ(tmgr->getDbChangedSinceSave(), 1);
    EXPECT_FALSE(tmgr->saveIfQuiet());   // not quiet yet

    taskDelay(TMGR_SAVE_QUIET_TICKS + 2);
    ASSERT_EQ(tmgr->lockDBSave(lockNoWait), 0);   // as "tmgr" holds it during a batch
    EXPECT_FALSE(tmgr->saveIfQuiet());
    EXPECT_EQ(storetest::readFile(cvn), before);
    tmgr->unlockDBSave();

    EXPECT_TRUE(tmgr->saveIfQuiet());
    EXPECT_NE(storetest::readFile(cvn), before);
    EXPECT_EQ(tmgr->getDbChangedSinceSave(), 0);
    EXPECT_FALSE(tmgr->saveIfQuiet());   // nothing new
}

TEST(TmgrHookup, ReturnsItsArgument)
{
    EXPECT_EQ(TmgrHookup(7), 7);
}
