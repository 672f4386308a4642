/*
 * Converts between normalised floats and register codes, and wraps register reads and writes in
 * that conversion. Both directions take mid-scale from the register's width, so 12 bits give 2048.
 */
#include "platform/hw/dac_normalize.h"

#include <cmath>

#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"

namespace {
int32_t midScale(const RaxRegister* reg) { return int32_t{1} << (reg->width - 1); }
}  // namespace

int32_t raxQuantizeDacValue(const RaxRegister* reg, float x)
{
    const int32_t h = midScale(reg);
    const float product = static_cast<float>(h) * x;
    double c = static_cast<double>(h) + std::floor(static_cast<double>(product));
    // Clamping happens in double, before the cast, because converting an out-of-range double to
    // int32_t is undefined. At 12 bits, 1.0 gives 4096 and becomes 4095, while -0.0001 floors to
    // -1 and gives 2047.
    if (c < 0)
        return 0;
    if (c > 2.0 * h - 1)
        return 2 * h - 1;
    return static_cast<int32_t>(c);
}

float raxNormalizeDacSetting(const RaxRegister* reg, int32_t setting)
{
    const int32_t h = midScale(reg);
    const int32_t maxSetting = 2 * h - 1;
    SYS_ASSERT(0 <= setting && setting <= maxSetting);
    return static_cast<float>(setting - h) / static_cast<float>(h);
}

float raxSetDac(const RaxRegister* dac, int member, float x, RaxDeferredList* list)
{
    SYS_ASSERT(dac->device == &DAC);
    int32_t c = raxQuantizeDacValue(dac, x);
    raxWrite(dac, 0, member, c, list);
    // Converted back from the code, so a request of 1.0 returns 2047/2048.
    return raxNormalizeDacSetting(dac, c);
}

float raxGetDac(const RaxRegister* dac, int member)
{
    SYS_ASSERT(dac->device == &DAC);
    const int32_t h = midScale(dac);
    int32_t c = raxRead(dac, 0, member);
    return static_cast<float>(c - h) / static_cast<float>(h);
}
