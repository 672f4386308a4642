// Byte ring buffers. One slot stays empty so that a ring of nbytes holds exactly
// nbytes; with one reader and one writer the two indices need no lock, only the
// ordering that the atomics give.
#include "rngLib.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

struct ring {
    int size;                    // nbytes + 1
    std::atomic<int> toBuf;      // next byte to write (writer owns)
    std::atomic<int> fromBuf;    // next byte to read (reader owns)
    char* buf;
};

RING_ID rngCreate(int nbytes)
{
    if (nbytes <= 0 || nbytes == 0x7fffffff)
        return nullptr;
    auto* r = new (std::nothrow) ring;
    if (!r)
        return nullptr;
    r->size = nbytes + 1;
    r->toBuf = 0;
    r->fromBuf = 0;
    r->buf = new (std::nothrow) char[r->size];
    if (!r->buf) {
        delete r;
        return nullptr;
    }
    return r;
}

void rngDelete(RING_ID r)
{
    if (!r)
        return;
    delete[] r->buf;
    delete r;
}

void rngFlush(RING_ID r)
{
    if (!r)
        return;
    r->toBuf.store(0);
    r->fromBuf.store(0);
}

int rngNBytes(RING_ID r)
{
    if (!r)
        return 0;
    int n = r->toBuf.load(std::memory_order_acquire) - r->fromBuf.load(std::memory_order_acquire);
    return n < 0 ? n + r->size : n;
}

int rngFreeBytes(RING_ID r)
{
    return r ? r->size - 1 - rngNBytes(r) : 0;
}

BOOL rngIsEmpty(RING_ID r)
{
    return rngNBytes(r) == 0;
}

BOOL rngIsFull(RING_ID r)
{
    return r && rngFreeBytes(r) == 0;
}

int rngBufPut(RING_ID r, const char* buffer, int nbytes)
{
    if (!r || !buffer || nbytes <= 0)
        return 0;
    int n = std::min(nbytes, rngFreeBytes(r));
    int to = r->toBuf.load(std::memory_order_relaxed);
    int first = std::min(n, r->size - to);
    std::memcpy(r->buf + to, buffer, first);
    std::memcpy(r->buf, buffer + first, n - first);
    to += n;
    if (to >= r->size)
        to -= r->size;
    r->toBuf.store(to, std::memory_order_release);
    return n;
}

int rngBufGet(RING_ID r, char* buffer, int maxbytes)
{
    if (!r || !buffer || maxbytes <= 0)
        return 0;
    int n = std::min(maxbytes, rngNBytes(r));
    int from = r->fromBuf.load(std::memory_order_relaxed);
    int first = std::min(n, r->size - from);
    std::memcpy(buffer, r->buf + from, first);
    std::memcpy(buffer + first, r->buf, n - first);
    from += n;
    if (from >= r->size)
        from -= r->size;
    r->fromBuf.store(from, std::memory_order_release);
    return n;
}
