// The signal bridge: the messages its senders post, the one inputAvailable in
// flight, the registrations, the log of a post the queue refuses, the hardware
// probe. The test reads the bridge queue itself, in place of "EnvTask".
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/bus_access.h"
#include "platform/tests/run_in_task.h"
#include "sdt.h"
#include "vxsim.h"

namespace {

struct Taken {
    int length;
    RtlSignalMessage m;
};

bool take(Taken* t, int timeout = NO_WAIT)
{
    t->length = msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&t->m), sizeof t->m, timeout);
    return t->length > 0;
}

int queued() { return msgQNumMsgs(rtlInEnvQueue()); }

class SignalBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(creatRtlSignalingMsgQueue(), 0); }
};

TEST_F(SignalBridgeTest, MessagesCarryIdReceiverAndParametersAtTheirOffsets)
{
    SDL_PId cell = 0x1234;
    int datum = 7;
    send_signal_systemInit();
    send_signal_changeNotify(&cell);
    send_signal_dataElementSent(&cell, 0x200001, 8, &datum);
    send_signal_endOfData(&cell);
    sendSdlSignalMathMeasDoTimedOps(&cell);

    struct Expected {
        int32_t id;
        int length;
        SDL_PId receiver;
    } expected[] = {{sig::systemInit, 20, SDL_NULL},
                    {sig::changeNotify, 20, 0x1234},
                    {sig::dataElementSent, 32, 0x1234},
                    {sig::endOfData, 20, 0x1234},
                    {sig::MathMeasDoTimedOps, 20, 0x1234}};
    for (const Expected& e : expected) {
        Taken t;
        ASSERT_TRUE(take(&t)) << e.id;
        EXPECT_EQ(t.m.signalId, static_cast<uint32_t>(e.id));
        EXPECT_EQ(t.length, e.length) << e.id;
        EXPECT_EQ(t.m.receiver, e.receiver) << e.id;
        EXPECT_EQ(t.m.sender, sdtEnvPid()) << e.id;
        if (e.id == sig::dataElementSent) {
            uint32_t words[3];
            std::memcpy(words, reinterpret_cast<const char*>(&t.m) + 20, sizeof words);
            EXPECT_EQ(words[0], 0x200001u);
            EXPECT_EQ(words[1], 8u);
            EXPECT_EQ(xWordToPointer(words[2]), &datum) << "the address goes through the handle table";
            xReleaseWord(words[2]);
        }
    }
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(xGlobalNodeNumber(), 2);
}

TEST_F(SignalBridgeTest, AtMostOneInputAvailableInFlightUntilAcknowledged)
{
    SDL_PId executor = 77;
    initAcqExecPid(&executor);
    sendSdlSignal_inputAvailable();
    sendSdlSignal_inputAvailable();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(RDT_inputAvailAck.load(), 1);
    ackAcqInputAvail();
    ackAcqInputAvail();
    EXPECT_EQ(RDT_inputAvailAck.load(), 0) << "an acknowledgement without a signal leaves 0";
    sendSdlSignal_inputAvailable();
    EXPECT_EQ(queued(), 2);

    // clearInputAvailAck and a new registration reset the count whatever it was.
    clearInputAvailAck();
    EXPECT_EQ(RDT_inputAvailAck.load(), 0);
    sendSdlSignal_inputAvailable();
    SDL_PId successor = 78;
    initAcqExecPid(&successor);
    EXPECT_EQ(RDT_inputAvailAck.load(), 0);
    Taken t;
    while (take(&t))
        EXPECT_EQ(t.m.signalId, static_cast<uint32_t>(sig::inputAvailable));
}

// The executor acknowledges each inputAvailable as soon as it takes it, while the
// acquisition side keeps posting: no acknowledgement may be lost, or the count
// stays at 1 with nothing in flight and inputAvailable stops for good.
TEST_F(SignalBridgeTest, AcknowledgementsRacingPostsLeaveNothingStuck)
{
    SDL_PId executor = 77;
    initAcqExecPid(&executor);
    std::atomic<bool> done{false};
    std::atomic<int> received{0};
    std::function<void()> consumer = [&] {
        Taken t;
        while (!done.load() || queued() > 0)
            if (take(&t, 1)) {
                ++received;
                ackAcqInputAvail();
            }
    };
    TASK_ID ctid = fwtest::spawnFunction("tConsumer", &consumer);
    ASSERT_NE(ctid, ERROR);
    ASSERT_TRUE(fwtest::runInTask(
        [] {
            for (int k = 0; k < 20000; ++k) {
                sendSdlSignal_inputAvailable();
                if (k % 64 == 0)
                    taskDelay(0);
            }
        },
        120000));
    done.store(true);
    ASSERT_EQ(vxsimTaskWait(ctid, 60000), 0);
    EXPECT_GT(received.load(), 0);
    EXPECT_EQ(RDT_inputAvailAck.load(), 0) << "every posted signal was acknowledged";
    sendSdlSignal_inputAvailable();
    EXPECT_EQ(queued(), 1) << "posting goes on";
}

TEST_F(SignalBridgeTest, RegistrationsAreReadAtPostingAndAbsentOnesAssert)
{
    fwtest::LogCapture log;
    // No acquisition executor registered yet: the poster's task stops, nothing posted.
    EXPECT_EQ(fwtest::runInTaskState([] { sendSdlSignal_acqRun(); }), 1);
    EXPECT_EQ(queued(), 0);

    // The registration holds its own copy: a stopped executor's memory may be reused.
    SDL_PId* cell = new SDL_PId(91);
    initAcqExecPid(cell);
    *cell = 0;
    delete cell;
    sendSdlSignal_acqPause();
    Taken t;
    ASSERT_TRUE(take(&t));
    EXPECT_EQ(t.m.receiver, 91u);
    EXPECT_EQ(t.m.signalId, static_cast<uint32_t>(sig::acqPause));

    EXPECT_FALSE(dsyExecInitialized());
    SDL_PId display = 92;
    initDsyExecPId(&display);
    EXPECT_TRUE(dsyExecInitialized());
    sendSdlSignal_dsyDIMDone();
    ASSERT_TRUE(take(&t));
    EXPECT_EQ(t.m.receiver, 92u);
    dsyExecExit();
    EXPECT_FALSE(dsyExecInitialized());
    EXPECT_EQ(fwtest::runInTaskState([] { sendSdlSignalReqStaticWfms(); }), 1);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(fwtest::runInTaskState([] { send_signal_changeNotify(nullptr); }), 1) << "a null pid cell";
    EXPECT_EQ(queued(), 0);
}

TEST(SignalBridgePost, AnOversizeOrUnopenedPostIsLoggedAndDropped)
{
    fwtest::LogCapture log;
    // Before creatRtlSignalingMsgQueue there is no posting side.
    send_signal_systemStartup();
    EXPECT_EQ(log.count("addSignalToRtlQueue: mq_send "), 1);
    ASSERT_EQ(creatRtlSignalingMsgQueue(), 0);
    EXPECT_EQ(msgQNumMsgs(rtlInEnvQueue()), 0);

    char big[60] = {};
    addSignalToRtlQueue(big, sizeof big);
    EXPECT_EQ(log.count("addSignalToRtlQueue bad msg size: Max 56, size 60"), 1);
    EXPECT_EQ(log.count("addSignalToRtlQueue: mq_send "), 2);
    EXPECT_EQ(msgQNumMsgs(rtlInEnvQueue()), 0);
}

TEST(SignalBridgeProbe, TheAcquisitionBoardAnswersAndKeepsItsTestRegister)
{
    constexpr uint32_t kTest = 0x801050C0;
    busStore32(kTest, 0x12345678);
    EXPECT_EQ(acqHwPresent(), 1);
    EXPECT_EQ(busLoad32(kTest), 0x12345678u);
}

}  // namespace
