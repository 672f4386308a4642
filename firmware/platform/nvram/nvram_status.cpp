/*
 * Keeps a 4-byte status word in NVRAM and answers questions about it by comparing the full 32
 * bits. Erased NVRAM reads as 0xFFFFFFFF and matches none of the codes, so it counts as a failed
 * power-up but not as a failed restore.
 */
#include "platform/nvram_status.h"

#include <cstdint>

#include "platform/sys_assert.h"
#include "sysLib.h"

namespace {

// A word that cannot be read counts as erased NVRAM.
uint32_t readStatusWord()
{
    uint8_t raw[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    sysNvRamGet(reinterpret_cast<char*>(raw), sizeof raw, NVRAM_POWERUP_STATUS_OFFSET);
    return (static_cast<uint32_t>(raw[0]) << 24) | (static_cast<uint32_t>(raw[1]) << 16) |
           (static_cast<uint32_t>(raw[2]) << 8) | raw[3];
}

}  // namespace

bool DbmsLastPowerupFailed()
{
    return readStatusWord() != DBMS_LAST_POWERUP_SUCCEEDED;
}

bool DbmsLastNvRestoreFailed()
{
    return readStatusWord() == DBMS_LAST_NV_RESTORE_FAILED;
}

void DbmsSetPowerupStatus(unsigned char status)
{
    SYS_ASSERT(status == DBMS_LAST_POWERUP_SUCCEEDED || status == DBMS_LAST_POWERUP_FAILED ||
               status == DBMS_LAST_NV_RESTORE_FAILED);
    const char word[4] = {0, 0, 0, static_cast<char>(status)};
    sysNvRamSet(word, sizeof word, NVRAM_POWERUP_STATUS_OFFSET);
}
