#include "platform/nvram_file_sys.h"

#include "platform/bsp_version.h"
#include "platform/nvram_status.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "sysLib.h"
#include "vxfs.h"

int NvramClearNvram = 0;
int NvramClearDb = 0;
BLK_DEV* pNvRamDiskBlkDev = nullptr;
DOS_VOL_DESC* pNvRamDiskVol = nullptr;

namespace {

// Files of the database on the disk: the current values and set-up slots 0 to 10.
const char* const kDatabaseFiles[] = {
    "/nvram/Qrs5100.CVN", "/nvram/Qrs5100.CVO", "/nvram/Qrs0.DBS", "/nvram/Qrs1.DBS",
    "/nvram/Qrs2.DBS",    "/nvram/Qrs3.DBS",    "/nvram/Qrs4.DBS", "/nvram/Qrs5.DBS",
    "/nvram/Qrs6.DBS",    "/nvram/Qrs7.DBS",    "/nvram/Qrs8.DBS", "/nvram/Qrs9.DBS",
    "/nvram/Qrs10.DBS",
};

BLK_DEV* createNvRamDisk()
{
    return ramDevCreate(usrNvGetBase() + NVRAM_DISK_OFFSET, NVRAM_DISK_BYTES_PER_BLOCK,
                        NVRAM_DISK_BLOCKS_PER_TRACK, NVRAM_DISK_BLOCKS, 0);
}

bool hasNvRamDiskGeometry(const BLK_DEV* dev)
{
    return dev->bd_bytesPerBlk == NVRAM_DISK_BYTES_PER_BLOCK &&
           dev->bd_blksPerTrack == NVRAM_DISK_BLOCKS_PER_TRACK &&
           dev->bd_nBlocks == NVRAM_DISK_BLOCKS;
}

// Takes the unusable "/nvram" out of the I/O system. Only the device of exactly
// that name goes: the look-up may answer with another device that prefixes it.
void removeNvRamDevice()
{
    const char* tail = nullptr;
    DEV_HDR* dev = iosDevFind(NVRAM_DISK_NAME, &tail);
    if (dev != nullptr && tail != nullptr && *tail == '\0')
        iosDevDelete(dev);
}

}  // namespace

void nvram_initFileSys()
{
    if (bspIs1030()) {
        SYS_logMsg("vxWorks.st version 1.0.3.0 no longer supported!!!!\n");
        SYS_ASSERT(0);
    }
    bspKernelBootCmp();

    pNvRamDiskBlkDev = createNvRamDisk();
    SYS_ASSERT(pNvRamDiskBlkDev != NULL);

    bool mounted = false;
    if (NvramClearNvram == 1 || DbmsLastNvRestoreFailed()) {
        pNvRamDiskVol = dosFsMkfs(NVRAM_DISK_NAME, pNvRamDiskBlkDev);
    } else {
        pNvRamDiskVol = dosFsDevInit(NVRAM_DISK_NAME, pNvRamDiskBlkDev, nullptr);
        if (pNvRamDiskVol != nullptr && hasNvRamDiskGeometry(pNvRamDiskBlkDev)) {
            mounted = true;
        } else {
            // Status 3 stays if the rebuild does not finish, so the next start
            // rebuilds again.
            DbmsSetPowerupStatus(DBMS_LAST_NV_RESTORE_FAILED);
            removeNvRamDevice();
            pNvRamDiskBlkDev = createNvRamDisk();
            SYS_ASSERT(pNvRamDiskBlkDev != NULL);
            pNvRamDiskVol = dosFsMkfs(NVRAM_DISK_NAME, pNvRamDiskBlkDev);
        }
    }

    if (!mounted) {
        DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
        if (pNvRamDiskVol == nullptr) {
            // The instrument has to be restarted; the next start rebuilds again.
            DbmsSetPowerupStatus(DBMS_LAST_NV_RESTORE_FAILED);
            SYS_ASSERT(pNvRamDiskVol != NULL);
        }
    }

    if (NvramClearDb == 1)
        for (const char* path : kDatabaseFiles)
            vxfsRemove(path);
}

SHELL_FUNC(nvram_initFileSys);
SHELL_VAR(NvramClearNvram);
SHELL_VAR(NvramClearDb);
