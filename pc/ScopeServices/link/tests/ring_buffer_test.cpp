// The ring keeps one byte free and copies in at most two pieces around its end.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "async_socket_proxy.h"

namespace {

std::vector<uint8_t> counting(size_t n, uint8_t from)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(LinkRing, KeepsOneByteFreeAndWrapsInOrder)
{
    RingBuffer ring(8);
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(7u, ring.FreeSpace());

    // Full at capacity - 1: what does not fit is not taken.
    EXPECT_EQ(7u, ring.Put(counting(10, 1).data(), 10));
    EXPECT_EQ(0u, ring.FreeSpace());
    EXPECT_EQ(7u, ring.Held());
    EXPECT_EQ(0u, ring.Put(counting(1, 99).data(), 1));

    std::vector<uint8_t> out(16);
    EXPECT_EQ(5u, ring.Get(out.data(), 5));
    EXPECT_EQ(counting(5, 1), std::vector<uint8_t>(out.begin(), out.begin() + 5));
    // Across the end: two pieces in, two pieces out, in order.
    EXPECT_EQ(5u, ring.Put(counting(5, 20).data(), 5));
    EXPECT_EQ(7u, ring.Held());
    EXPECT_EQ(7u, ring.Get(out.data(), 16));
    EXPECT_EQ((std::vector<uint8_t>{6, 7, 20, 21, 22, 23, 24}), std::vector<uint8_t>(out.begin(), out.begin() + 7));
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(0u, ring.Get(out.data(), 16));
    EXPECT_EQ(7u, ring.FreeSpace());
}

TEST(LinkRing, TheChannelsRingHoldsFourMebibytesLessOne)
{
    RingBuffer ring;
    EXPECT_EQ(4194304u, ring.Capacity());
    EXPECT_EQ(4194303u, ring.FreeSpace());
}

}  // namespace
