/*
 * Maps integer handles to owned token stacks through a fixed array searched linearly under one
 * mutex. Registering fills the first free row, and destroying empties the row before deleting its
 * stack.
 */
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"

#include <mutex>

#include "mathmeas/compiler/mathmeas_tokens.h"

namespace {

// A row with handle 0 is free.
struct Entry {
    uint32_t handle;
    MathMeasTokenStack* stack;
};

std::mutex lock;
Entry entries[MATH_TOKEN_STACK_HANDLE_CAPACITY];
// Handles are never reused, so a stale one cannot name a newer stack.
uint32_t lastHandle = 0;

// The caller must hold the lock. Zero is refused first because it would match a free row.
Entry* entryOf(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    for (Entry& e : entries)
        if (e.handle == handle)
            return &e;
    return nullptr;
}

}  // namespace

uint32_t tokenStackRegister(MathMeasTokenStack* stack)
{
    if (stack == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (Entry& e : entries) {
            if (e.handle != 0)
                continue;
            // Keeps handles between 1 and 0x7FFFFFFF, so none equals the free mark 0.
            lastHandle = lastHandle >= 0x7FFFFFFFu ? 1 : lastHandle + 1;
            e = Entry{lastHandle, stack};
            return lastHandle;
        }
    }
    delete stack;
    return 0;
}

MathMeasTokenStack* tokenStackFind(uint32_t handle)
{
    std::lock_guard<std::mutex> hold(lock);
    Entry* e = entryOf(handle);
    return e != nullptr ? e->stack : nullptr;
}

bool tokenStackDestroy(uint32_t handle)
{
    MathMeasTokenStack* stack = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock);
        Entry* e = entryOf(handle);
        if (e == nullptr)
            return false;
        stack = e->stack;
        *e = Entry{0, nullptr};
    }
    // Deleted after the row is cleared and the lock released, so a second call with this handle
    // finds nothing.
    delete stack;
    return true;
}

int32_t tokenStackCount()
{
    std::lock_guard<std::mutex> hold(lock);
    int32_t n = 0;
    for (const Entry& e : entries)
        n += e.handle != 0;
    return n;
}
