// The power-up status word in NVRAM, with which the transaction manager sees a
// start that never completed and the NVRAM disk set-up sees an unfinished rebuild.
#pragma once

#define NVRAM_POWERUP_STATUS_OFFSET 0x1000   // 4 bytes, big-endian

enum {
    DBMS_LAST_POWERUP_SUCCEEDED = 1,   // the last start reached its end
    DBMS_LAST_POWERUP_FAILED = 2,      // a start is (or was left) under way
    DBMS_LAST_NV_RESTORE_FAILED = 3,   // a rebuild of the NVRAM disk is (or was left) under way
};

// True unless the word holds 1 (erased or zeroed NVRAM counts as a failed start).
bool DbmsLastPowerupFailed();
bool DbmsLastNvRestoreFailed();
// Stores 0, 0, 0, status; only the three values above are accepted.
void DbmsSetPowerupStatus(unsigned char status);
