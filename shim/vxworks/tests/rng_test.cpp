// Byte ring buffers: exact capacity, partial transfers, wrap-around, one reader
// and one writer on different threads.
#include "rngLib.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(RngLib, HoldsExactlyItsCapacityAndRefusesTheRest)
{
    for (int n : {1, 7, 512}) {
        RING_ID r = rngCreate(n);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(rngIsEmpty(r));
        EXPECT_EQ(rngFreeBytes(r), n);
        std::vector<char> in(n + 5, 'x');
        EXPECT_EQ(rngBufPut(r, in.data(), n + 5), n) << n;
        EXPECT_TRUE(rngIsFull(r));
        EXPECT_EQ(rngNBytes(r), n);
        EXPECT_EQ(rngBufPut(r, "y", 1), 0);
        std::vector<char> out(n + 5);
        EXPECT_EQ(rngBufGet(r, out.data(), n + 5), n);
        EXPECT_TRUE(rngIsEmpty(r));
        EXPECT_EQ(rngBufGet(r, out.data(), 1), 0);
        rngDelete(r);
    }
    EXPECT_EQ(rngCreate(0), nullptr);
    EXPECT_EQ(rngCreate(-3), nullptr);
}

TEST(RngLib, KeepsByteOrderAcrossTheWrap)
{
    RING_ID r = rngCreate(10);
    char out[16] = {};
    ASSERT_EQ(rngBufPut(r, "abcdefg", 7), 7);
    ASSERT_EQ(rngBufGet(r, out, 5), 5);
    EXPECT_EQ(std::string(out, 5), "abcde");
    // 2 bytes left, 8 free: this put wraps past the end of the storage.
    ASSERT_EQ(rngBufPut(r, "hijklmnopq", 10), 8);
    EXPECT_TRUE(rngIsFull(r));
    ASSERT_EQ(rngBufGet(r, out, 16), 10);
    EXPECT_EQ(std::string(out, 10), "fghijklmno");
    rngBufPut(r, "zz", 2);
    rngFlush(r);
    EXPECT_TRUE(rngIsEmpty(r));
    EXPECT_EQ(rngFreeBytes(r), 10);
    rngDelete(r);
}

TEST(RngLib, OneWriterAndOneReaderOnTwoThreadsLoseNothing)
{
    RING_ID r = rngCreate(13);
    const int total = 200000;
    std::thread writer([&] {
        int sent = 0;
        while (sent < total) {
            char chunk[7];
            int n = 0;
            while (n < 7 && sent + n < total) {
                chunk[n] = static_cast<char>((sent + n) % 251);
                ++n;
            }
            sent += rngBufPut(r, chunk, n);
        }
    });
    int got = 0;
    bool inOrder = true;
    while (got < total) {
        char buf[5];
        int n = rngBufGet(r, buf, sizeof buf);
        for (int k = 0; k < n; ++k)
            inOrder = inOrder && buf[k] == static_cast<char>((got + k) % 251);
        got += n;
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(rngIsEmpty(r));
    rngDelete(r);
}
