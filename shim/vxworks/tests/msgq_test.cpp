// Message queues: order and urgent sends, length checks, full and empty queues with
// NO_WAIT and tick time-outs, hand-over to waiting tasks, delete.
#include "msgQLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 2000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::string receive(MSG_Q_ID q, int timeout = NO_WAIT)
{
    char buf[64];
    int n = msgQReceive(q, buf, sizeof buf, timeout);
    return n < 0 ? "<error>" : std::string(buf, n);
}

STATUS send(MSG_Q_ID q, const char* text, int timeout = NO_WAIT, int prio = MSG_PRI_NORMAL)
{
    return msgQSend(q, text, static_cast<UINT>(std::strlen(text)), timeout, prio);
}

TEST(MsgQ, FifoOrderUrgentToTheHeadAndCounts)
{
    MSG_Q_ID q = msgQCreate(4, 16, MSG_Q_FIFO);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(send(q, "one"), OK);
    EXPECT_EQ(send(q, "two"), OK);
    EXPECT_EQ(send(q, "first", NO_WAIT, MSG_PRI_URGENT), OK);
    EXPECT_EQ(msgQNumMsgs(q), 3);
    EXPECT_EQ(receive(q), "first");
    EXPECT_EQ(receive(q), "one");
    EXPECT_EQ(receive(q), "two");
    EXPECT_EQ(msgQNumMsgs(q), 0);

    EXPECT_EQ(send(q, "seventeen bytes!!"), ERROR);   // longer than 16
    EXPECT_EQ(errnoGet(), S_msgQLib_INVALID_MSG_LENGTH);
    EXPECT_EQ(send(q, "sixteen bytes!!!"), OK);
    char small[4];
    EXPECT_EQ(msgQReceive(q, small, sizeof small, NO_WAIT), 4);   // cut to the buffer
    EXPECT_EQ(std::string(small, 4), "sixt");
    EXPECT_EQ(msgQSend(q, "", 0, NO_WAIT, MSG_PRI_NORMAL), OK);   // empty message
    EXPECT_EQ(receive(q), "");
    EXPECT_EQ(msgQDelete(q), OK);
    EXPECT_EQ(msgQNumMsgs(q), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_ID_ERROR);
}

TEST(MsgQ, SendToAFullQueueFailsAtOnceOrAfterItsTimeOut)
{
    MSG_Q_ID q = msgQCreate(2, 8, MSG_Q_FIFO);
    ASSERT_EQ(send(q, "a"), OK);
    ASSERT_EQ(send(q, "b"), OK);
    // NO_WAIT never waits a tick: ten refused sends take well under the ten ticks
    // (over 160 ms) that a tick's wait each would, with room for a loaded machine.
    auto c0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(send(q, "c"), ERROR);
        EXPECT_EQ(errnoGet(), S_objLib_OBJ_UNAVAILABLE);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - c0, 100ms);

    ULONG t0 = tickGet();
    c0 = std::chrono::steady_clock::now();
    EXPECT_EQ(send(q, "c", 5), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_TIMEOUT);
    EXPECT_GE(tickGet() - t0, 5u);
    EXPECT_GE(std::chrono::steady_clock::now() - c0, 80ms);
    EXPECT_EQ(msgQNumMsgs(q), 2);
    msgQDelete(q);
}

void receiveAfter(MSG_Q_ID q, int ticks, std::string* got)
{
    taskDelay(ticks);
    *got = receive(q);
}

TEST(MsgQ, TimedSendWaitsForRoomAndKeepsOrder)
{
    MSG_Q_ID q = msgQCreate(2, 8, MSG_Q_FIFO);
    send(q, "a");
    send(q, "b");
    std::string got;
    // Timed from before the receiver exists: its 3-tick delay cannot start earlier.
    auto c0 = std::chrono::steady_clock::now();
    TASK_ID tid = taskSpawn("tRecvLater", 100, 0, 0, receiveAfter, reinterpret_cast<intptr_t>(q),
                            3, reinterpret_cast<intptr_t>(&got));
    EXPECT_EQ(send(q, "c", 60), OK);
    auto waited = std::chrono::steady_clock::now() - c0;
    EXPECT_GE(waited, 40ms);
    EXPECT_LT(waited, 900ms);
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(got, "a");
    EXPECT_EQ(receive(q), "b");
    EXPECT_EQ(receive(q), "c");
    msgQDelete(q);
}

void sendUrgentForever(MSG_Q_ID q, STATUS* result)
{
    *result = send(q, "urgent", WAIT_FOREVER, MSG_PRI_URGENT);
}

// A sender that waited for room keeps its priority: the urgent message goes to the
// head once the receive has made room.
TEST(MsgQ, UrgentSendThatWaitedForRoomGoesToTheHead)
{
    MSG_Q_ID q = msgQCreate(2, 8, MSG_Q_FIFO);
    send(q, "a");
    send(q, "b");
    STATUS result = 1;
    TASK_ID tid = taskSpawn("tSendUrg", 100, 0, 0, sendUrgentForever, reinterpret_cast<intptr_t>(q),
                            reinterpret_cast<intptr_t>(&result));
    ASSERT_TRUE(eventually([&] { return !taskIsReady(tid); }));
    EXPECT_EQ(receive(q), "a");
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(result, OK);
    EXPECT_EQ(receive(q), "urgent");
    EXPECT_EQ(receive(q), "b");
    msgQDelete(q);
}

std::atomic<int> receivedLen{-2};
std::atomic<int> receiveErrno{0};
char receivedText[32];
void receiveForever(MSG_Q_ID q)
{
    int n = msgQReceive(q, receivedText, sizeof receivedText, WAIT_FOREVER);
    receiveErrno = errnoGet();
    receivedLen = n;
}

TEST(MsgQ, ReceiveWaitsForASendOrTimesOut)
{
    MSG_Q_ID q = msgQCreate(2, 16, MSG_Q_PRIORITY);
    ULONG t0 = tickGet();
    EXPECT_EQ(msgQReceive(q, receivedText, sizeof receivedText, 4), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_TIMEOUT);
    EXPECT_GE(tickGet() - t0, 4u);

    receivedLen = -2;
    TASK_ID tid = taskSpawn("tRecv", 100, 0, 0, receiveForever, reinterpret_cast<intptr_t>(q));
    ASSERT_TRUE(eventually([&] { return !taskIsReady(tid); }));
    EXPECT_EQ(send(q, "hello"), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(receivedLen, 5);
    EXPECT_EQ(std::string(receivedText, 5), "hello");
    EXPECT_EQ(msgQNumMsgs(q), 0);   // handed over, not queued

    receivedLen = -2;
    tid = taskSpawn("tRecvDel", 100, 0, 0, receiveForever, reinterpret_cast<intptr_t>(q));
    ASSERT_TRUE(eventually([&] { return !taskIsReady(tid); }));
    EXPECT_EQ(msgQDelete(q), OK);
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(receivedLen, ERROR);
    EXPECT_EQ(receiveErrno, S_objLib_OBJ_DELETED);
}

}  // namespace
