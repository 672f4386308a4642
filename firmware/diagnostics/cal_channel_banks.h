// The per-channel calibration-constant banks (bank ids 0..3, banks 10, 13, 11 and
// 14): each holds one channel's rows of the vertical and A/D tables. Bank id n
// holds the rows of channel ccChannelOfBank(n) (channel 1 bank id 0, channel 2
// bank id 2, channel 3 bank id 1, channel 4 bank id 3).
#pragma once
#include <cstdint>
#include <vector>

#include "diagnostics/cal_bank_store.h"

constexpr int32_t CC_CHANNEL_BANKS = 4;

int32_t ccChannelOfBank(int32_t bankId);
// The bank's file through the store: 0 written, -1 not.
int32_t ccSaveChannelBank(int32_t bankId);
void ccRestoreChannelBank(int32_t bankId);
// The file the earlier layout saved a channel bank to ("C:/vxBoot/ccbank<n>.dat":
// the channel's vertical float rows, its HF table and inversion balance,
// big-endian), read once when the bank's own file is missing.
const char* ccChannelBankFile(int32_t bankId);
// Puts such a file's values into the channel's variables; false when it is too
// short.
bool ccLoadOldChannelFile(int32_t bankId, const std::vector<uint8_t>& data);
