// Compile-time checks of device tables built from rows (beside rax_table.h).
#pragma once
#include "platform/hw/rax_table.h"

template <size_t N>
constexpr size_t raxCountAttribute(const std::array<RaxRow, N>& rows, uint16_t attribute)
{
    size_t n = 0;
    for (const RaxRow& r : rows)
        n += (r.access & attribute) ? 1 : 0;
    return n;
}

template <size_t N>
constexpr size_t raxInitZeroCount(const std::array<RaxRow, N>& rows)
{
    size_t n = 0;
    for (const RaxRow& r : rows)
        n += (r.access & RAX_INIT) && (r.access & RAX_INIT_ZERO) ? 1 : 0;
    return n;
}

// Every field within the register width and every shadowed member within the slots.
template <size_t N>
constexpr bool raxFieldsFit(const std::array<RaxRow, N>& rows, unsigned registerBits,
                            int shadowQty)
{
    for (const RaxRow& r : rows) {
        if (r.width == 0 || r.startBit + r.width > registerBits)
            return false;
        if (r.shadowIndex >= 0 && r.shadowIndex + r.members > shadowQty)
            return false;
    }
    return true;
}
