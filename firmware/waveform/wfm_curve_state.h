// The curve state word of a waveform and the units text of its dimensions.
#pragma once
#include <array>
#include <cstdint>

// Four 2-bit flags in the word's most significant byte, from the top down: over
// range, under range, valid, nulls. The other 24 bits belong to whoever holds the
// word: clearing the flags keeps them and comparing the flags ignores them.
struct WfmCurveStateFlags {
    uint32_t word = 0;

    static constexpr int kFields = 4;
    static constexpr uint32_t kFieldMask = 0xFF000000u;

    WfmCurveStateFlags() = default;
    // The four fields, bits 31-30 first; each keeps its low two bits, the rest of
    // the word is 0.
    WfmCurveStateFlags(uint32_t field0, uint32_t field1, uint32_t field2, uint32_t field3)
        : word((field0 & 3u) << 30 | (field1 & 3u) << 28 | (field2 & 3u) << 26 | (field3 & 3u) << 24)
    {
    }
    static WfmCurveStateFlags fromWord(uint32_t word)
    {
        WfmCurveStateFlags flags;
        flags.word = word;
        return flags;
    }
    // Field k = 0..3, 0 being bits 31-30.
    uint32_t field(int k) const { return (word >> (30 - 2 * k)) & 3u; }
    void setField(int k, uint32_t value)
    {
        const int shift = 30 - 2 * k;
        word = (word & ~(3u << shift)) | (value & 3u) << shift;
    }
    // The fields by name: over range, under range, valid data, null samples.
    uint32_t flagOver() const { return field(0); }
    uint32_t flagUnder() const { return field(1); }
    uint32_t flagValid() const { return field(2); }
    uint32_t flagNulls() const { return field(3); }
    void setFlagOver(uint32_t v) { setField(0, v); }
    void setFlagUnder(uint32_t v) { setField(1, v); }
    void setFlagValid(uint32_t v) { setField(2, v); }
    void setFlagNulls(uint32_t v) { setField(3, v); }

    friend bool operator==(const WfmCurveStateFlags& a, const WfmCurveStateFlags& b)
    {
        return (a.word & kFieldMask) == (b.word & kFieldMask);
    }
};
static_assert(sizeof(WfmCurveStateFlags) == 4);

// The default of a held word: the four fields cleared, the holder's bits kept.
inline void viewDefault(WfmCurveStateFlags& flags) { flags.word &= ~WfmCurveStateFlags::kFieldMask; }

// Units text of a dimension: 20 characters, zero-padded.
using Units = std::array<char, 20>;
static_assert(sizeof(Units) == 20);
