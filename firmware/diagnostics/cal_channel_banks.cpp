#include "diagnostics/cal_channel_banks.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "diagnostics/cal_statuses.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "vxfs.h"

namespace {

constexpr int32_t kBankChannel[CC_CHANNEL_BANKS] = {0, 2, 1, 3};

// A channel's rows, in file order.
struct FloatRow {
    float* row;
    size_t count;
};

template <size_t C>
FloatRow rowOf(float (&table)[VERT_CAL_CHANNELS][C], int channel)
{
    return {table[channel], C};
}

std::vector<FloatRow> floatRows(int channel)
{
    return {rowOf(vertAttenGains, channel),        rowOf(vertAttenImbals, channel),
            rowOf(vertStepGains, channel),         rowOf(vertStepImbals, channel),
            rowOf(vgTableGains, channel),          rowOf(vgTableImbals, channel),
            rowOf(varigainControlSlope, channel),  rowOf(varigainControlIntercept, channel),
            rowOf(dacCoarseScaling, channel),      rowOf(dacFineScaling, channel),
            rowOf(dacBalScaling, channel),         rowOf(vertBandwidthGain, channel),
            rowOf(vertBandwidthImbal, channel)};
}

struct BankCopy {
    std::vector<float> floats;
    std::array<uint16_t, VERT_HF_CAL_COUNT> hf{};
    uint16_t normInvertBal = 0;
    bool taken = false;
};

std::mutex lock;
BankCopy copies[CC_CHANNEL_BANKS];
char fileNames[CC_CHANNEL_BANKS][32];

BankCopy takeCopy(int channel)
{
    BankCopy copy;
    for (const FloatRow& r : floatRows(channel))
        copy.floats.insert(copy.floats.end(), r.row, r.row + r.count);
    std::memcpy(copy.hf.data(), vertHFCalTable[channel], sizeof vertHFCalTable[channel]);
    copy.normInvertBal = vertNormInvertBal[channel];
    copy.taken = true;
    return copy;
}

void putBack(const BankCopy& copy, int channel)
{
    size_t k = 0;
    for (const FloatRow& r : floatRows(channel))
        for (size_t i = 0; i < r.count; ++i)
            r.row[i] = copy.floats[k++];
    std::memcpy(vertHFCalTable[channel], copy.hf.data(), sizeof vertHFCalTable[channel]);
    vertNormInvertBal[channel] = copy.normInvertBal;
}

bool putBigEndian(FILE* f, uint32_t v, int bytes)
{
    unsigned char b[4];
    for (int i = 0; i < bytes; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
    return std::fwrite(b, 1, static_cast<size_t>(bytes), f) == static_cast<size_t>(bytes);
}

}  // namespace

namespace {
// FNV-1a over the sizes of the channel rows: a new table or a longer row gives a
// new tag.
uint32_t layoutTag()
{
    const uint32_t sizes[] = {sizeof vertAttenGains, sizeof vertStepGains, sizeof vgTableGains,
                              sizeof varigainControlSlope, sizeof dacCoarseScaling, sizeof vertBandwidthGain,
                              sizeof vertHFCalTable, sizeof vertNormInvertBal, sizeof a2dGains,
                              sizeof a2dBalances, CC_BANK_COUNT};
    uint32_t h = 2166136261u;
    for (uint32_t v : sizes)
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
    return h;
}
}  // namespace

const uint32_t extndTag = layoutTag();

int32_t ccChannelOfBank(int32_t bank)
{
    SYS_ASSERT(0 <= bank && bank < CC_CHANNEL_BANKS);
    return kBankChannel[bank];
}

int32_t cc_initBankForSPC(int32_t bank)
{
    SYS_ASSERT(0 <= bank && bank < CC_BANK_COUNT);
    if (bank >= CC_CHANNEL_BANKS)
        return 0;
    std::lock_guard<std::mutex> hold(lock);
    copies[bank] = takeCopy(kBankChannel[bank]);
    // The calibrations measure from the factory values: a second compensation that
    // started from the first one's constants would search with their corrections
    // applied twice and lose the beam.
    vertCalTablesResetChannel(kBankChannel[bank]);
    return 0;
}

const char* ccChannelBankFile(int32_t bank)
{
    SYS_ASSERT(0 <= bank && bank < CC_CHANNEL_BANKS);
    std::snprintf(fileNames[bank], sizeof fileNames[bank], "C:/vxBoot/ccbank%d.dat", static_cast<int>(bank));
    return fileNames[bank];
}

int32_t ccSaveChannelBank(int32_t bank)
{
    std::lock_guard<std::mutex> hold(lock);
    const BankCopy live = takeCopy(kBankChannel[bank]);
    copies[bank] = live;
    FILE* f = vxfsFopen(ccChannelBankFile(bank), "wb");
    if (f == nullptr)
        return -1;
    bool ok = true;
    for (float v : live.floats) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        ok = ok && putBigEndian(f, bits, 4);
    }
    for (uint16_t v : live.hf)
        ok = ok && putBigEndian(f, v, 2);
    ok = ok && putBigEndian(f, live.normInvertBal, 2);
    ok = (std::fclose(f) == 0) && ok;
    return ok ? 0 : -1;
}

void ccRestoreChannelBank(int32_t bank)
{
    std::lock_guard<std::mutex> hold(lock);
    if (copies[bank].taken)
        putBack(copies[bank], kBankChannel[bank]);
}

SHELL_FUNC(cc_initBankForSPC);
