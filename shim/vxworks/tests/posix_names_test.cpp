// Named semaphores and message queues inside the process: create-exclusive and
// open by name, a name that outlives closes until unlinked, queue capacities above
// the host's per-user limit, first-in first-out order, attributes and the refusals.
#include "posixLib.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

TEST(PosixNames, ANamedSemaphoreIsSharedByNameUntilUnlinked)
{
    vx_sem_t a = vx_sem_open("ea_test", O_CREAT | O_EXCL, 1, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(vx_sem_open("ea_test", O_CREAT | O_EXCL, 1, 1), nullptr);
    EXPECT_EQ(errno, EEXIST);
    vx_sem_t b = vx_sem_open("ea_test", 0);
    ASSERT_EQ(b, a);
    EXPECT_EQ(vx_sem_wait(b), 0);
    EXPECT_EQ(vx_sem_trywait(a), -1);   // one semaphore, value 1 taken
    EXPECT_EQ(errno, EAGAIN);

    EXPECT_EQ(vx_sem_close(b), 0);
    EXPECT_EQ(vx_sem_close(a), 0);
    vx_sem_t again = vx_sem_open("ea_test", 0);   // still linked: the same object
    ASSERT_EQ(again, a);
    EXPECT_EQ(vx_sem_post(again), 0);
    EXPECT_EQ(vx_sem_unlink("ea_test"), 0);
    EXPECT_EQ(vx_sem_trywait(again), 0);   // unlinked but open: still usable
    EXPECT_EQ(vx_sem_close(again), 0);

    EXPECT_EQ(vx_sem_open("ea_test", 0), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(vx_sem_unlink("ea_test"), -1);
    EXPECT_EQ(errno, ENOENT);
    // Unnamed semaphores are untouched by all this.
    vx_sem_t plain = vx_sem_open(0u);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(vx_sem_close(plain), 0);
}

TEST(PosixNames, AMessageQueueHoldsItsCapacityInOrder)
{
    vx_mq_attr attr{0, 64, 24, 0};   // above the host's default per-user limit of 10
    vx_mqd_t q = vx_mq_open("/Queue_test", O_RDWR | O_CREAT | O_EXCL, 0, &attr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(vx_mq_open("/Queue_test", O_RDWR | O_CREAT | O_EXCL, 0, &attr), nullptr);
    EXPECT_EQ(errno, EEXIST);
    for (int i = 0; i < 64; i++) {
        char m[24] = {};
        std::snprintf(m, sizeof m, "entry %d", i);
        ASSERT_EQ(vx_mq_send(q, m, sizeof m, 0), 0) << i;
    }
    vx_mq_attr now{};
    ASSERT_EQ(vx_mq_getattr(q, &now), 0);
    EXPECT_EQ(now.mq_maxmsg, 64);
    EXPECT_EQ(now.mq_msgsize, 24);
    EXPECT_EQ(now.mq_curmsgs, 64);

    char big[25] = {};
    EXPECT_EQ(vx_mq_send(q, big, sizeof big, 0), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(vx_mq_send(q, big, 1, 1), -1);
    EXPECT_EQ(errno, EINVAL);
    char small[8];
    EXPECT_EQ(vx_mq_receive(q, small, sizeof small, nullptr), -1);
    EXPECT_EQ(errno, EMSGSIZE);

    for (int i = 0; i < 64; i++) {
        char m[24];
        unsigned prio = 9;
        ASSERT_EQ(vx_mq_receive(q, m, sizeof m, &prio), 24);
        EXPECT_EQ(std::string(m), "entry " + std::to_string(i));
        EXPECT_EQ(prio, 0u);
    }
    EXPECT_EQ(vx_mq_unlink("/Queue_test"), 0);
    EXPECT_EQ(vx_mq_open("/Queue_test", O_RDWR), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(vx_mq_close(q), 0);
}

TEST(PosixNames, AReceiverWaitsForTheNextMessage)
{
    vx_mq_attr attr{0, 2, 4, 0};
    vx_mqd_t q = vx_mq_open("/Queue_wait", O_RDWR | O_CREAT, 0, &attr);
    ASSERT_NE(q, nullptr);
    std::atomic<long> got{-2};
    char m[4] = {};
    std::thread receiver([&] { got = vx_mq_receive(q, m, sizeof m, nullptr); });
    ASSERT_EQ(vx_mq_send(q, "abc", 4, 0), 0);
    receiver.join();
    EXPECT_EQ(got.load(), 4);
    EXPECT_STREQ(m, "abc");
    EXPECT_EQ(vx_mq_close(q), 0);
    EXPECT_EQ(vx_mq_unlink("/Queue_wait"), 0);
}

}  // namespace
