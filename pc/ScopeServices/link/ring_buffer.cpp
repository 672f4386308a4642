/*
 * Moves bytes through a circular buffer between one writer, which alone advances write_, and one
 * reader, which alone advances read_. Put and Get clamp the length, copy in up to two pieces
 * around the end, then publish the new position with release order.
 */
#include <algorithm>
#include <cstring>

#include "async_socket_proxy.h"

RingBuffer::RingBuffer(uint32_t capacity) : capacity_(capacity), storage_(new uint8_t[capacity]) {}

RingBuffer::~RingBuffer()
{
    delete[] storage_;
}

uint32_t RingBuffer::Held() const
{
    uint32_t w = write_.load(std::memory_order_acquire);
    uint32_t r = read_.load(std::memory_order_acquire);
    return w >= r ? w - r : capacity_ - r + w;
}

uint32_t RingBuffer::FreeSpace() const
{
    // One byte stays unused, since equal positions already mean empty.
    return capacity_ - Held() - 1;
}

uint32_t RingBuffer::Put(const void* bytes, uint32_t length)
{
    uint32_t n = std::min(length, FreeSpace());
    uint32_t w = write_.load(std::memory_order_relaxed);
    // With capacity 8, write position 6 and n 4, two bytes go to the end, two to the start, and
    // the position becomes 2.
    uint32_t first = std::min(n, capacity_ - w);
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::memcpy(storage_ + w, p, first);
    std::memcpy(storage_, p + first, n - first);
    w += n;
    if (w >= capacity_)
        w -= capacity_;
    // The bytes are in place before the consumer sees the new position.
    write_.store(w, std::memory_order_release);
    return n;
}

uint32_t RingBuffer::Get(void* buffer, uint32_t length)
{
    uint32_t n = std::min(length, Held());
    uint32_t r = read_.load(std::memory_order_relaxed);
    uint32_t first = std::min(n, capacity_ - r);
    auto* p = static_cast<uint8_t*>(buffer);
    std::memcpy(p, storage_ + r, first);
    std::memcpy(p + first, storage_, n - first);
    r += n;
    if (r >= capacity_)
        r -= capacity_;
    read_.store(r, std::memory_order_release);
    return n;
}
