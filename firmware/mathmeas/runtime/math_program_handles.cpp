#include "mathmeas/runtime/math_program_handles.h"

#include <memory>
#include <mutex>

#include "mathmeas/runtime/math_rtl_data.h"

namespace {

// A handle is the entry's generation (bits 16-30) over its index + 1 (bits 0-15):
// a freed entry takes a new generation, so the old handle goes stale.
constexpr uint32_t kIndexBits = 16;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FFF;

struct Entry {
    std::unique_ptr<MathMeas_RTL_Data> program;
    uint32_t generation = 1;
    bool adopted = false;
};

std::mutex tableLock;
Entry table[MATH_PROGRAM_HANDLE_CAPACITY];

uint32_t handleOf(uint32_t index)
{
    return table[index].generation << kIndexBits | (index + 1);
}

// The live entry a handle names, or null. Caller holds tableLock.
Entry* entryOf(uint32_t handle)
{
    const uint32_t index = (handle & kIndexMask) - 1;   // handle 0 wraps past the table
    if (index >= MATH_PROGRAM_HANDLE_CAPACITY)
        return nullptr;
    Entry& e = table[index];
    if (!e.program || handle != handleOf(index))
        return nullptr;
    return &e;
}

// Deletes outside the lock: a program's destructor may be long.
std::unique_ptr<MathMeas_RTL_Data> freeEntry(Entry& e)
{
    e.adopted = false;
    e.generation = (e.generation % kGenerationMask) + 1;   // 1..0x7FFF, never 0
    return std::move(e.program);
}

}  // namespace

uint32_t mathProgramRegister(MathMeas_RTL_Data* program)
{
    std::unique_ptr<MathMeas_RTL_Data> owned(program);
    if (!owned)
        return 0;
    std::lock_guard<std::mutex> lock(tableLock);
    for (uint32_t i = 0; i < MATH_PROGRAM_HANDLE_CAPACITY; ++i) {
        if (!table[i].program) {
            table[i].program = std::move(owned);
            table[i].adopted = false;
            return handleOf(i);
        }
    }
    return 0;
}

MathMeas_RTL_Data* mathProgramFind(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(tableLock);
    Entry* e = entryOf(handle);
    return e != nullptr ? e->program.get() : nullptr;
}

bool mathProgramDestroy(uint32_t handle)
{
    std::unique_ptr<MathMeas_RTL_Data> doomed;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        Entry* e = entryOf(handle);
        if (e == nullptr || e->adopted)
            return false;
        doomed = freeEntry(*e);
    }
    return true;
}

MathMeas_RTL_Data* mathProgramAdopt(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(tableLock);
    Entry* e = entryOf(handle);
    if (e == nullptr)
        return nullptr;
    e->adopted = true;
    return e->program.get();
}

bool mathProgramIsAdopted(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(tableLock);
    Entry* e = entryOf(handle);
    return e != nullptr && e->adopted;
}

bool mathProgramRelease(uint32_t handle)
{
    std::unique_ptr<MathMeas_RTL_Data> doomed;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        Entry* e = entryOf(handle);
        if (e == nullptr || !e->adopted)
            return false;
        doomed = freeEntry(*e);
    }
    return true;
}

int32_t mathProgramCount()
{
    std::lock_guard<std::mutex> lock(tableLock);
    int32_t n = 0;
    for (const Entry& e : table)
        n += e.program != nullptr;
    return n;
}
