// Blocks are recorded with their sizes, so a foreign or freed handle is refused
// with ERROR_INVALID_HANDLE instead of corrupting the heap.
#include "kernel/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "base/errors.h"
#include "base/last_error.h"

namespace {

// Provides the Global* memory calls on the C heap, where a handle is simply the block's address.
// Allocation enters each address with its requested size in one table under a mutex, and the other
// calls look the handle up there before they use it.
struct Blocks {
    std::mutex m;
    std::unordered_map<void*, SIZE_T> sizes;
};

Blocks& blocks()
{
    // Never destroyed, so calls made from static destructors at program exit still find the table.
    static auto* b = new Blocks;
    return *b;
}

bool sizeOf(HGLOBAL h, SIZE_T& size)
{
    Blocks& b = blocks();
    std::lock_guard lk(b.m);
    auto it = b.sizes.find(h);
    if (it == b.sizes.end())
        return false;
    size = it->second;
    return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    // A zero-byte block still gets an address of its own.
    void* p = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes ? dwBytes : 1, 1)
                                       : std::malloc(dwBytes ? dwBytes : 1);
    if (p == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Blocks& b = blocks();
    std::lock_guard lk(b.m);
    // Records the requested size, so a zero-byte block reports 0 although one byte was allocated.
    b.sizes[p] = dwBytes;
    return p;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    SIZE_T old = 0;
    if (!sizeOf(hMem, old)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* p = std::realloc(hMem, dwBytes ? dwBytes : 1);
    // A failed realloc leaves the old block and its record intact, so hMem stays valid.
    if (p == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only the added tail is zeroed: growing from 10 to 16 bytes clears bytes 10 to 15.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > old)
        std::memset(static_cast<char*>(p) + old, 0, dwBytes - old);
    Blocks& b = blocks();
    std::lock_guard lk(b.m);
    // Erase comes before insert because realloc may return the same address, whose new record
    // would otherwise be lost.
    b.sizes.erase(hMem);
    b.sizes[p] = dwBytes;
    return p;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    SIZE_T size = 0;
    if (!sizeOf(hMem, size)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return hMem;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    SIZE_T size = 0;
    if (!sizeOf(hMem, size))
        SetLastError(ERROR_INVALID_HANDLE);
    else
        SetLastError(ERROR_SUCCESS);
    // FALSE: the block is no longer locked (or was never valid).
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    SIZE_T size = 0;
    // The last error tells an invalid handle from a zero-byte block, as both give 0.
    if (!sizeOf(hMem, size)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return size;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (hMem == nullptr)
        return nullptr;
    Blocks& b = blocks();
    {
        std::lock_guard lk(b.m);
        // The record goes before the memory: once freed, the address may be handed to another
        // thread, whose new record would then be erased.
        if (b.sizes.erase(hMem) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return hMem;
        }
    }
    std::free(hMem);
    return nullptr;
}
