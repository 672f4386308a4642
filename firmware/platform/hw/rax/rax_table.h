// Compile-time construction of a device's register table from rows: the control
// entry of each register follows from the members of the registers before it, and
// the initial-value list from the registers that initialise from it.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/hw/rax_types.h"

struct RaxRow {
    const char* name;
    const char* mnemonics;
    uint16_t address;
    uint8_t startBit;
    uint8_t width;
    uint16_t members;
    int16_t shadowIndex;
    uint16_t access;
    uint32_t initial;        // used when access has RAX_INIT without RAX_INIT_ZERO
    RaxCommitFn commit;
    RaxDriverFn driver;
    uint16_t dirtyIndex;
    uint16_t memberDirtWord;
};

template <size_t N>
constexpr std::array<RaxRegister, N> raxBuildRegisters(const std::array<RaxRow, N>& rows,
                                                       const RaxDevice* device)
{
    std::array<RaxRegister, N> regs{};
    unsigned control = 0;
    for (size_t i = 0; i < N; ++i) {
        const RaxRow& r = rows[i];
        regs[i] = RaxRegister{r.name,       r.mnemonics,   device,
                              r.driver,     r.commit,      r.address,
                              r.startBit,   r.width,       r.members,
                              r.shadowIndex, static_cast<uint16_t>(control), r.dirtyIndex,
                              r.memberDirtWord, r.access};
        control += r.members;
    }
    return regs;
}

template <size_t N>
constexpr unsigned raxControlEntries(const std::array<RaxRow, N>& rows)
{
    unsigned n = 0;
    for (const RaxRow& r : rows)
        n += r.members;
    return n;
}

constexpr bool raxInitFromList(const RaxRow& r)
{
    return (r.access & RAX_INIT) && !(r.access & RAX_INIT_ZERO);
}

template <size_t N>
constexpr size_t raxInitValueCount(const std::array<RaxRow, N>& rows)
{
    size_t n = 0;
    for (const RaxRow& r : rows)
        n += raxInitFromList(r) ? 1 : 0;
    return n;
}

template <typename T, size_t K, size_t N>
constexpr std::array<T, K> raxInitValues(const std::array<RaxRow, N>& rows)
{
    std::array<T, K> values{};
    size_t k = 0;
    for (const RaxRow& r : rows)
        if (raxInitFromList(r))
            values[k++] = static_cast<T>(r.initial);
    return values;
}

template <size_t N>
constexpr bool raxNamesSorted(const std::array<RaxRow, N>& rows)
{
    for (size_t i = 1; i < N; ++i)
        if (!(std::string_view(rows[i - 1].name) < std::string_view(rows[i].name)))
            return false;
    return true;
}

template <size_t N>
constexpr size_t raxCountRows(const std::array<RaxRow, N>& rows, unsigned writerKind,
                              uint16_t attributeMask = 0, uint16_t attributes = 0)
{
    size_t n = 0;
    for (const RaxRow& r : rows)
        if (((r.access >> 6) & 0x1F) == writerKind && (r.access & attributeMask) == attributes)
            ++n;
    return n;
}
