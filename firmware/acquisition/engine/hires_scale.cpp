#include "acquisition/hires_scale.h"

void scaleHiResWaveform(int16_t* record, int32_t count, int32_t scale)
{
    const uint32_t whole = static_cast<uint32_t>(scale) >> 16;
    const uint32_t part = static_cast<uint32_t>(scale) & 0xFFFF;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t c = static_cast<uint16_t>(record[k]);
        if (c == 0) {
            record[k] = -32767;
            continue;
        }
        const uint64_t g = uint64_t{c} * whole + uint64_t{c} * part / 65535 + 128;
        record[k] = g > 0xFEFF ? int16_t{32767} : static_cast<int16_t>(static_cast<uint16_t>(g ^ 0x8000));
    }
}
