// The database handshake: served in an ordinary task, refused in the two tasks it
// would wait for ("tmgr" applies its batch, the acquisition executor completes it).
#include <gtest/gtest.h>

#include <string>

#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "run_in_task.h"
#include "vert_up_record.h"

namespace {

constexpr uint32_t kSetting = 0x00158054;   // any long parameter

class DbHandshakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        verttest::installRecordingUpQueues();
        TheAcqConsFuncDataDispatcher.optimize();
        verttest::upTaken();
    }

    // One value sent with the queue left open, then the handshake, in a task of
    // that name; the task's end state (0 returned, 1 stopped, -1 still waiting).
    static int sendThenWait(const char* task, int32_t value, bool* leftClosed)
    {
        return fwtest::runInTaskState(
            [=] {
                openImmediateQ();
                UpMapperQueues[UPQ_IMMEDIATE]->sendLong(kSetting, value);
                acqWaitForDBComplete();
                *leftClosed = !immedQ_isOpen();
            },
            5000, 64 * 1024, task);
    }
};

}  // namespace

TEST_F(DbHandshakeTest, AnOrdinaryTaskWaitsForTheHandshakeItSent)
{
    const int32_t counter = dbHandshakeCounter();
    bool leftClosed = false;
    ASSERT_EQ(sendThenWait("tCalSeq", 11, &leftClosed), 0);
    EXPECT_TRUE(leftClosed);
    EXPECT_EQ(dbHandshakeCounter(), counter + 1);
    const auto sent = verttest::upTaken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(sent[0].id), kSetting);
    EXPECT_EQ(sent[0].asLong(), 11);
}

TEST_F(DbHandshakeTest, TmgrAndTheAcquisitionExecutorAreRefusedWithALogLine)
{
    const int32_t counter = dbHandshakeCounter();
    int32_t value = 20;
    for (const char* task : {"tmgr", "aAcqExecutor"}) {
        SCOPED_TRACE(task);
        fwtest::LogCapture log;
        bool leftClosed = false;
        ASSERT_EQ(sendThenWait(task, ++value, &leftClosed), 0) << "the call waited or stopped";
        // The batch sent before the call still went up, without a handshake.
        EXPECT_TRUE(leftClosed);
        const auto sent = verttest::upTaken();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].asLong(), value);
        EXPECT_EQ(dbHandshakeCounter(), counter);
        EXPECT_EQ(log.count(std::string("acqWaitForDBComplete: refused in task \"") + task + "\""), 1);
    }
    // The handshake is still whole for the next ordinary caller.
    bool leftClosed = false;
    ASSERT_EQ(sendThenWait("tCalSeq", 30, &leftClosed), 0);
    EXPECT_EQ(dbHandshakeCounter(), counter + 1);
}
