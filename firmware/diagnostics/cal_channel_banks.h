// The per-channel calibration-constant banks 0..3: each holds one channel's rows
// of the vertical tables. A compensation takes a copy when it starts and calibrates
// from the factory values (cc_initBankForSPC); saving writes the rows to the bank's file on the boot disk,
// restoring puts the copy back. Bank n holds the rows of channel
// ccChannelOfBank(n) (channel 1 bank 0, channel 2 bank 2, channel 3 bank 1,
// channel 4 bank 3).
#pragma once
#include <cstdint>

constexpr int32_t CC_CHANNEL_BANKS = 4;

int32_t ccChannelOfBank(int32_t bank);
// Copies the bank's live rows aside and resets them to their factory values (the
// uncalibrated start a compensation measures from). Asserts 0 <= bank < 18; other
// banks hold nothing here. Returns 0.
int32_t cc_initBankForSPC(int32_t bank);
// Channel banks: 0 when the bank's file "C:/vxBoot/ccbank<n>.dat" was written
// (big-endian floats and words), -1 when it could not be.
int32_t ccSaveChannelBank(int32_t bank);
void ccRestoreChannelBank(int32_t bank);
// The file a channel bank is saved to.
const char* ccChannelBankFile(int32_t bank);

// The calibration-constant layout tag: files that keep constants outside the store
// (probe calibration files) carry it and are read only under the same layout.
extern const uint32_t extndTag;
