// Semaphores: binary, counting and mutex behaviour, time-outs in ticks, FIFO and
// priority queuing of waiters, flush and delete.
#include "semLib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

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

TEST(Sem, BinaryHoldsAtMostOneGive)
{
    SEM_ID s = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(semTake(s, NO_WAIT), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_UNAVAILABLE);
    EXPECT_EQ(semGive(s), OK);
    EXPECT_EQ(semGive(s), OK);
    EXPECT_EQ(semTake(s, NO_WAIT), OK);
    EXPECT_EQ(semTake(s, NO_WAIT), ERROR);
    EXPECT_EQ(semDelete(s), OK);

    SEM_ID full = semBCreate(SEM_Q_PRIORITY, SEM_FULL);
    EXPECT_EQ(semTake(full, NO_WAIT), OK);
    EXPECT_EQ(semTake(full, NO_WAIT), ERROR);
    semDelete(full);
}

TEST(Sem, CountingCountsGives)
{
    SEM_ID s = semCCreate(SEM_Q_FIFO, 2);
    semGive(s);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(semTake(s, NO_WAIT), OK) << k;
    EXPECT_EQ(semTake(s, NO_WAIT), ERROR);
    semDelete(s);
}

TEST(Sem, TakeWithTimeOutFailsAfterThatManyTicks)
{
    SEM_ID s = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ULONG t0 = tickGet();
    auto c0 = std::chrono::steady_clock::now();
    EXPECT_EQ(semTake(s, 6), ERROR);
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_TIMEOUT);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - c0).count();
    EXPECT_GE(tickGet() - t0, 6u);
    EXPECT_GE(ms, 100);
    EXPECT_LT(ms, 300);
    semDelete(s);
}

void giveAfter(SEM_ID s, int ticks)
{
    taskDelay(ticks);
    semGive(s);
}

TEST(Sem, TakeWithTimeOutSucceedsWhenGivenMeanwhile)
{
    SEM_ID s = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    taskSpawn("tGiver", 100, 0, 0, giveAfter, reinterpret_cast<intptr_t>(s), 2);
    auto c0 = std::chrono::steady_clock::now();
    EXPECT_EQ(semTake(s, 60), OK);
    EXPECT_LT(std::chrono::steady_clock::now() - c0, 500ms);
    semDelete(s);
}

std::atomic<STATUS> otherTake{0};
std::atomic<int> otherErrno{0};
void tryTake(SEM_ID s)
{
    otherTake = semTake(s, NO_WAIT);
    otherErrno = errnoGet();
    if (otherTake == OK) semGive(s);
}
void giveNotOwned(SEM_ID s)
{
    otherTake = semGive(s);
    otherErrno = errnoGet();
}

STATUS fromOtherTask(void (*fn)(SEM_ID), SEM_ID s)
{
    TASK_ID tid = taskSpawn("tOther", 100, 0, 0, fn, reinterpret_cast<intptr_t>(s));
    EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    return otherTake;
}

TEST(Sem, MutexTakenTwiceByItsOwnerNeedsTwoGives)
{
    SEM_ID m = semMCreate(SEM_Q_PRIORITY | SEM_INVERSION_SAFE);
    ASSERT_EQ(semTake(m, WAIT_FOREVER), OK);
    ASSERT_EQ(semTake(m, NO_WAIT), OK);   // recursive
    EXPECT_EQ(fromOtherTask(giveNotOwned, m), ERROR);
    EXPECT_EQ(otherErrno, S_semLib_INVALID_OPERATION);
    EXPECT_EQ(semGive(m), OK);
    EXPECT_EQ(fromOtherTask(tryTake, m), ERROR);   // still held after one give
    EXPECT_EQ(otherErrno, S_objLib_OBJ_UNAVAILABLE);
    EXPECT_EQ(semGive(m), OK);
    EXPECT_EQ(fromOtherTask(tryTake, m), OK);
    EXPECT_EQ(semGive(m), ERROR);                   // not the owner any more
    EXPECT_EQ(semFlush(m), ERROR);
    semDelete(m);
}

std::mutex orderLock;
std::vector<int> order;
void takeAndRecord(SEM_ID s, int tag)
{
    if (semTake(s, WAIT_FOREVER) == OK) {
        std::lock_guard<std::mutex> hold(orderLock);
        order.push_back(tag);
    }
}

// Mutex waiters pass the semaphore on, so the queue order shows in the records.
void takeRecordGive(SEM_ID s, int tag)
{
    takeAndRecord(s, tag);
    semGive(s);
}

struct QueuingCase {
    int options;
    std::vector<int> expected;   // priorities in the order they get the semaphore
};

// Shown by ctest beside the test's name: the queuing, not the case's bytes.
void PrintTo(const QueuingCase& c, std::ostream* os) { *os << (c.options == SEM_Q_FIFO ? "FIFO" : "priority"); }

class SemQueuing : public ::testing::TestWithParam<QueuingCase> {};

// Waiters arrive with priorities 150, 50, 100, 50: priority queuing serves the highest
// (lowest number) first and equals in arrival order; FIFO serves arrival order.
TEST_P(SemQueuing, WaitersAreServedInQueueOrder)
{
    const int arrival[] = {150, 50, 100, 50};
    for (bool mutex : {false, true}) {
        SEM_ID s = mutex ? semMCreate(GetParam().options) : semBCreate(GetParam().options, SEM_EMPTY);
        if (mutex) {
            ASSERT_EQ(semTake(s, NO_WAIT), OK);
        }
        order.clear();
        std::vector<TASK_ID> tids;
        for (size_t k = 0; k < 4; ++k) {
            int tag = arrival[k] * 10 + static_cast<int>(k);
            TASK_ID tid = taskSpawn("tWaiter", arrival[k], 0, 0, mutex ? takeRecordGive : takeAndRecord,
                                    reinterpret_cast<intptr_t>(s), tag);
            ASSERT_TRUE(eventually([&] { return !taskIsReady(tid); }));
            tids.push_back(tid);
        }
        if (mutex) {
            semGive(s);
        } else {
            for (int k = 0; k < 4; ++k) {
                semGive(s);
                ASSERT_TRUE(eventually([&] {
                    std::lock_guard<std::mutex> hold(orderLock);
                    return order.size() == static_cast<size_t>(k + 1);
                }));
            }
        }
        for (TASK_ID tid : tids) EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
        std::vector<int> got;
        for (int tag : order) got.push_back(tag);
        EXPECT_EQ(got, GetParam().expected) << (mutex ? "mutex" : "binary");
        semDelete(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SemQueuing,
                         ::testing::Values(QueuingCase{SEM_Q_FIFO, {1500, 501, 1002, 503}},
                                           QueuingCase{SEM_Q_PRIORITY, {501, 503, 1002, 1500}}),
                         [](const ::testing::TestParamInfo<QueuingCase>& info) {
                             return std::string(info.param.options == SEM_Q_FIFO ? "Fifo" : "Priority");
                         });

std::atomic<int> released{0};
std::atomic<int> waitErrno{0};
void takeCount(SEM_ID s)
{
    if (semTake(s, WAIT_FOREVER) == OK) ++released;
    else waitErrno = errnoGet();
}

TEST(Sem, FlushReleasesEveryWaiterAndDeleteFailsThem)
{
    SEM_ID s = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    released = 0;
    std::vector<TASK_ID> tids;
    for (int k = 0; k < 3; ++k) {
        tids.push_back(taskSpawn("tFlush", 100, 0, 0, takeCount, reinterpret_cast<intptr_t>(s)));
        ASSERT_TRUE(eventually([&] { return !taskIsReady(tids.back()); }));
    }
    EXPECT_EQ(semFlush(s), OK);
    for (TASK_ID tid : tids) EXPECT_EQ(vxsimTaskWait(tid, 2000), 0);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(semTake(s, NO_WAIT), ERROR);   // a flush leaves it empty

    waitErrno = 0;
    TASK_ID waiter = taskSpawn("tDel", 100, 0, 0, takeCount, reinterpret_cast<intptr_t>(s));
    ASSERT_TRUE(eventually([&] { return !taskIsReady(waiter); }));
    EXPECT_EQ(semDelete(s), OK);
    EXPECT_EQ(vxsimTaskWait(waiter, 2000), 0);
    EXPECT_EQ(released, 3);
    EXPECT_EQ(waitErrno, S_objLib_OBJ_DELETED);
    EXPECT_EQ(semGive(s), ERROR);   // a stale id is refused
    EXPECT_EQ(errnoGet(), S_objLib_OBJ_ID_ERROR);
    EXPECT_EQ(semTake(nullptr, NO_WAIT), ERROR);
}

}  // namespace
