// The switches of the display executor's work list: one word per kind of job that
// waits to be added to the next waveform's list (non-zero: pending).
#pragma once
#include <cstdint>

constexpr int DSY_WORK_LIST_FLAGS = 6;

struct WorkListAdditionFlags {
    uint32_t flag[DSY_WORK_LIST_FLAGS];

    WorkListAdditionFlags() = default;
    WorkListAdditionFlags(uint32_t flag0, uint32_t flag1, uint32_t flag2, uint32_t flag3, uint32_t flag4,
                          uint32_t flag5)
        : flag{flag0, flag1, flag2, flag3, flag4, flag5}
    {
    }
    friend bool operator==(const WorkListAdditionFlags&, const WorkListAdditionFlags&) = default;
};
static_assert(sizeof(WorkListAdditionFlags) == 24);
