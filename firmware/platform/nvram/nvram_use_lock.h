// One lock over everything that writes the NVRAM: the disk "/nvram" (the database's
// saves, the event log, set-up files) and the configuration block. The NVRAM test
// overwrites the live NVRAM for its duration and holds it meanwhile; every writer
// takes it around its write, so it waits instead of losing its data to the restore.
#pragma once

void nvramUseLock();
// False when not had within `ms` milliseconds.
bool nvramUseLockFor(int ms);
void nvramUseUnlock();

// Holds the lock for a scope.
class NvramUseGuard {
public:
    NvramUseGuard() { nvramUseLock(); }
    ~NvramUseGuard() { nvramUseUnlock(); }
    NvramUseGuard(const NvramUseGuard&) = delete;
    NvramUseGuard& operator=(const NvramUseGuard&) = delete;
};
