// The drivers' primitives: lock and queue names, the 0/1 lock, waits over several
// events, the queue's events around Put, Get and Flush, freeing what a destroyed
// queue still holds, the history record, bounded allocation, sleep spans.
#include "hostlink/drivers/driver_abstractions.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>

#include "platform/sys_log.h"
#include "taskLib.h"

namespace {

using namespace std::chrono_literals;

class DriverPrimitives : public ::testing::Test {
protected:
    void SetUp() override { semInitForQueueCheckLogMsg(); }
};

unsigned char* buffer(size_t n) { return static_cast<unsigned char*>(GpibMalloc(n)); }

TEST_F(DriverPrimitives, LocksAndQueuesAreNamedFromTheirCountersAndQueuesHold32ByDefault)
{
    int locksBefore = numExclusiveAccessObjects.load();
    ExclusiveAccess lock;
    EXPECT_EQ(std::string(lock.Name()), "ea" + std::to_string(locksBefore + 1));

    int queuesBefore = numMsgQueues.load();
    DriverEvent *notEmpty = nullptr, *notFull = nullptr;
    DriverEvent shutdown;
    GpibDriverQueue queue(0, notEmpty, notFull, &shutdown);
    EXPECT_EQ(queue.Id(), queuesBefore);
    EXPECT_EQ(std::string(queue.Name()), "/Queue_" + std::to_string(queuesBefore + 1));
    // The names are the kernel's, inside this process: the queue is there by name.
    vx_mqd_t same = vx_mq_open(queue.Name(), O_RDWR);
    ASSERT_NE(same, nullptr);
    vx_mq_close(same);

    ASSERT_EQ(queue.Capacity(), 32u);
    for (int i = 0; i < 32; i++) {
        ASSERT_TRUE(queue.NotFull());
        ASSERT_EQ(queue.Put(new DriverMsgSrun, nullptr, 0, 0), 0);
    }
    EXPECT_FALSE(queue.NotFull());
    EXPECT_EQ(queue.numMsgs(), 32);
}

TEST_F(DriverPrimitives, ReleasingAFreeLockLeavesItFreeOnce)
{
    ExclusiveAccess lock;
    lock.EndExclusiveAccess();
    lock.EndExclusiveAccess();
    EXPECT_EQ(lock.IsAvailable(), 1);
    lock.BeginExclusiveAccess();
    EXPECT_EQ(lock.IsAvailable(), 0);   // a second token would have let it through
    lock.EndExclusiveAccess();
    EXPECT_EQ(lock.IsAvailable(), 1);
}

TEST_F(DriverPrimitives, WaitAnswersTheLowestSignalledEventUntilItIsUnsignalled)
{
    DriverEvent first, second(1), third;
    DriverEventWait wait(&first, &second, &third);
    EXPECT_EQ(wait.Wait(), 1);   // signalled before the wait existed
    third.SignalEvent();
    EXPECT_EQ(wait.Wait(), 1);
    EXPECT_EQ(wait.Wait(), 1);   // Wait clears nothing
    second.UnSignalEvent();
    EXPECT_EQ(wait.Wait(), 2);
    first.SignalEvent();
    EXPECT_EQ(wait.Wait(), 0);
}

TEST_F(DriverPrimitives, WaitBlocksUntilAnotherTaskSignalsEvenAfterStaleWakeUps)
{
    {
        DriverEvent quiet;
        DriverEventWait idle(&quiet);   // its wake-up lock is held: destroying it must not wait
    }
    DriverEvent first, second;
    DriverEventWait wait(&first, &second);
    // A wake-up whose cause is gone: the wait must block again, not answer.
    first.SignalEvent();
    first.UnSignalEvent();
    std::atomic<int> answer{-1};
    std::thread waiter([&] { answer = wait.Wait(); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(answer.load(), -1);
    second.SignalEvent();
    waiter.join();
    EXPECT_EQ(answer.load(), 1);
}

TEST_F(DriverPrimitives, PutAndGetKeepTheQueueEventsInStep)
{
    DriverEvent *notEmpty = nullptr, *notFull = nullptr;
    DriverEvent shutdown;
    GpibDriverQueue queue(2, notEmpty, notFull, &shutdown);
    EXPECT_FALSE(notEmpty->Signalled());
    EXPECT_TRUE(notFull->Signalled());

    auto* a = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun, 'a');
    auto* b = new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun, 'b');
    ASSERT_EQ(queue.Put(a, nullptr, 0, 0), 0);
    EXPECT_TRUE(notFull->Signalled());
    ASSERT_EQ(queue.Put(b, nullptr, 7, 1), 0);   // fills it
    EXPECT_FALSE(notFull->Signalled());
    EXPECT_TRUE(notEmpty->Signalled());

    DriverMsgSrun* msg = nullptr;
    unsigned char* data = nullptr;
    uint32_t length = 99;
    uint8_t flag = 9;
    ASSERT_EQ(queue.Get(&msg, &data, &length, &flag), 0);
    EXPECT_EQ(msg, a);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(notFull->Signalled());
    // notEmpty is cleared after every Get; NotEmpty tells the truth.
    EXPECT_FALSE(notEmpty->Signalled());
    EXPECT_TRUE(queue.NotEmpty());
    delete msg;

    ASSERT_EQ(queue.Get(&msg, &data, &length, &flag), 0);
    EXPECT_EQ(msg, b);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(queue.NotEmpty());
    EXPECT_FALSE(notEmpty->Signalled());
    delete msg;
}

TEST_F(DriverPrimitives, FlushFreesEveryBufferAndMessage)
{
    DriverEvent *notEmpty = nullptr, *notFull = nullptr;
    DriverEvent shutdown;
    GpibDriverQueue queue(4, notEmpty, notFull, &shutdown, GpibQueueData::AlwaysOwned);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(queue.Put(new DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun), buffer(16), 16, 0), 0);
    ASSERT_EQ(queue.Put(new DriverMsgSrun(GETMsgSrun, NLOnlyPMTSrun), nullptr, 0, 0), 0);
    EXPECT_FALSE(notFull->Signalled());

    int msgs = -1, buffers = -1;
    ASSERT_EQ(queue.Flush(&msgs, &buffers), 0);
    EXPECT_EQ(buffers, 3);
    EXPECT_EQ(msgs, 4);
    EXPECT_EQ(queue.numMsgs(), 0);
    EXPECT_FALSE(notEmpty->Signalled());
    EXPECT_TRUE(notFull->Signalled());
}

TEST_F(DriverPrimitives, ADestroyedQueueFreesWhatItStillHoldsAndItsName)
{
    // Buffers this large come from their own mappings, which the allocator counts.
    constexpr size_t kBig = 4 << 20;
    std::string name;
    size_t mappedWithEntries;
    {
        DriverEvent *notEmpty = nullptr, *notFull = nullptr;
        DriverEvent shutdown;
        GpibDriverQueue output(4, notEmpty, notFull, &shutdown);
        name = output.Name();
        ASSERT_EQ(output.Put(new DriverMsgSrun, buffer(kBig), kBig, 1), 0);   // the queue's
        ASSERT_EQ(output.Put(new DriverMsgSrun, buffer(kBig), kBig, 1), 0);
        mappedWithEntries = mallinfo2().hblkhd;
    }
    EXPECT_EQ(vx_mq_open(name.c_str(), O_RDWR), nullptr);
    EXPECT_EQ(errno, ENOENT);
#if !defined(__SANITIZE_ADDRESS__)
    // (Under the sanitizer the leak check at exit stands for this count.)
    EXPECT_GE(mappedWithEntries - mallinfo2().hblkhd, 2 * kBig);
#else
    (void)mappedWithEntries;
#endif
}

TEST_F(DriverPrimitives, HistoryKeepsTheNewestStringsAndPrintsThemNewestFirst)
{
    historyRecorder history;
    auto printed = [&](int n) {
        ::testing::internal::CaptureStdout();
        history.print(n);
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(printed(0), "");
    history.record("*IDN?", 6);
    history.record("CH1:SCA 1", 10);
    history.record("ACQ:STATE RUN", 14);
    const std::string all = "1: (13) 'ACQ:STATE RUN'\n2: (9) 'CH1:SCA 1'\n3: (5) '*IDN?'\n";
    EXPECT_EQ(printed(0), all);
    EXPECT_EQ(printed(-1), all);
    EXPECT_EQ(printed(2), "1: (13) 'ACQ:STATE RUN'\n2: (9) 'CH1:SCA 1'\n");

    std::string tooLong(historyRecorder::kSize, 'x');   // 10241 bytes with its zero
    history.record(tooLong.c_str(), historyRecorder::kSize + 1);
    EXPECT_EQ(printed(0), all);

    // 30 bytes are used; a record of 10220 does not fit and clears the rest first.
    std::string big(historyRecorder::kSize - 21, 'y');
    history.record(big.c_str(), static_cast<int32_t>(big.size() + 1));
    EXPECT_EQ(printed(0), "1: (10219) '" + big + "'\n");
}

TEST_F(DriverPrimitives, GpibMallocGivesUpAfterItsTries)
{
    int saved = GpibMemAllocTries;
    GpibMemAllocTries = 2;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GpibMalloc(SIZE_MAX / 4), nullptr);
    // One wait of GpibMemAllocWait ticks between the two tries.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
    GpibMemAllocTries = saved;
    void* small = GpibMalloc(10);
    EXPECT_NE(small, nullptr);
    GpibFree(small);
    GpibFree(nullptr);
}

TEST_F(DriverPrimitives, SleepSpansSplitMillisecondsAndNeverSleepNothing)
{
    struct Case {
        unsigned ms;
        time_t sec;
        long nsec;
    };
    for (const Case& c : {Case{0, 0, 1000}, Case{1, 0, 1000000}, Case{999, 0, 999000000},
                          Case{1500, 1, 500000000}, Case{2000, 2, 0}}) {
        timespec t = GpibSleepSpan(c.ms);
        EXPECT_EQ(t.tv_sec, c.sec) << c.ms;
        EXPECT_EQ(t.tv_nsec, c.nsec) << c.ms;
    }
    auto start = std::chrono::steady_clock::now();
    GpibSleep(120);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
}

}  // namespace
