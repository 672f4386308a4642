// The NVRAM disk "/nvram": a RAM block device over NVRAM behind the power-up status
// word, with a DOS file system for the database's current values and set-up slots.
#pragma once
#include "ramDrv.h"

#define NVRAM_DISK_OFFSET 0x1004
#define NVRAM_DISK_BYTES_PER_BLOCK 512
// Sized for what the database keeps there at most: the two current-value files and
// the eleven set-up slot files (about 12 KB and 10.5 KB each with this definition),
// plus a full event log, with room for the definition to grow; 254 blocks held only
// nine slots.
#define NVRAM_DISK_BLOCKS_PER_TRACK 336
#define NVRAM_DISK_BLOCKS 336
#define NVRAM_DISK_NAME "/nvram"

// Shell switches, read by nvram_initFileSys: 1 makes a new, empty file system;
// 1 removes the database's current-value and set-up slot files.
extern int NvramClearNvram;
extern int NvramClearDb;
extern BLK_DEV* pNvRamDiskBlkDev;
extern DOS_VOL_DESC* pNvRamDiskVol;

// Start-up entry: mounts "/nvram", or makes a new file system when asked to, when
// an earlier rebuild did not finish, or when the disk cannot be mounted.
void nvram_initFileSys();
