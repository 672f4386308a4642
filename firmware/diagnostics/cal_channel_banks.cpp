#include "diagnostics/cal_channel_banks.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/vert_cal_tables.h"
#include "platform/sys_assert.h"

namespace {

constexpr int32_t kBankChannel[CC_CHANNEL_BANKS] = {0, 2, 1, 3};
char fileNames[CC_CHANNEL_BANKS][32];

struct FloatRow {
    float* row;
    size_t count;
};

template <size_t C>
FloatRow rowOf(float (&table)[VERT_CAL_CHANNELS][C], int channel)
{
    return {table[channel], C};
}

}  // namespace

int32_t ccChannelOfBank(int32_t bankId)
{
    SYS_ASSERT(0 <= bankId && bankId < CC_CHANNEL_BANKS);
    return kBankChannel[bankId];
}

const char* ccChannelBankFile(int32_t bankId)
{
    SYS_ASSERT(0 <= bankId && bankId < CC_CHANNEL_BANKS);
    std::snprintf(fileNames[bankId], sizeof fileNames[bankId], "C:/vxBoot/ccbank%d.dat", static_cast<int>(bankId));
    return fileNames[bankId];
}

int32_t ccSaveChannelBank(int32_t bankId)
{
    SYS_ASSERT(0 <= bankId && bankId < CC_CHANNEL_BANKS);
    return cc_saveIDBank(bankId) == 0 ? 0 : -1;
}

void ccRestoreChannelBank(int32_t bankId)
{
    SYS_ASSERT(0 <= bankId && bankId < CC_CHANNEL_BANKS);
    cc_restoreIDBank(bankId);
}

bool ccLoadOldChannelFile(int32_t bankId, const std::vector<uint8_t>& data)
{
    const int channel = ccChannelOfBank(bankId);
    const FloatRow rows[] = {
        rowOf(vertAttenGains, channel),       rowOf(vertAttenImbals, channel),
        rowOf(vertStepGains, channel),        rowOf(vertStepImbals, channel),
        rowOf(vgTableGains, channel),         rowOf(vgTableImbals, channel),
        rowOf(varigainControlSlope, channel), rowOf(varigainControlIntercept, channel),
        rowOf(dacCoarseScaling, channel),     rowOf(dacFineScaling, channel),
        rowOf(dacBalScaling, channel),        rowOf(vertBandwidthGain, channel),
        rowOf(vertBandwidthImbal, channel)};
    size_t floats = 0;
    for (const FloatRow& r : rows)
        floats += r.count;
    if (data.size() < 4 * floats + 2 * (VERT_HF_CAL_COUNT + 1))
        return false;
    size_t at = 0;
    auto word = [&](int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | data[at++];
        return v;
    };
    for (const FloatRow& r : rows)
        for (size_t i = 0; i < r.count; ++i) {
            const uint32_t bits = word(4);
            std::memcpy(&r.row[i], &bits, 4);
        }
    for (int k = 0; k < VERT_HF_CAL_COUNT; ++k)
        vertHFCalTable[channel][k] = static_cast<uint16_t>(word(2));
    vertNormInvertBal[channel] = static_cast<uint16_t>(word(2));
    return true;
}
