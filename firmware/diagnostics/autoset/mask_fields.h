// Typed reads of standard-mask fields for the mask autoset.
#pragma once
#include <cstdint>

#include "masks/standard_masks.h"

// T must match the field's stored type, since the reader gets only a pointer to v. v starts at
// zero, so a read that writes nothing yields zero.
template <typename T>
T maskField(int32_t mask, int32_t field)
{
    T v{};
    rd_stan_mask_field(mask, field, &v);
    return v;
}
inline double maskBitRate(int32_t mask) { return maskField<double>(mask, stanFieldBitRate); }
inline float maskF(int32_t mask, int32_t field) { return maskField<float>(mask, field); }
inline uint8_t maskType(int32_t mask) { return maskField<uint8_t>(mask, stanFieldVertKind); }

constexpr uint32_t MASK_ON = 0x00268004;
// Goes by mask number alone; a number not listed gives false.
inline bool peakAligned(int32_t mask)
{
    switch (mask) {
    case 14: case 15: case 16: case 21: case 22: case 26: case 67:
        return true;
    default:
        return false;
    }
}
