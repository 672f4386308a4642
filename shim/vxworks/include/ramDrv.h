// RAM block devices and the DOS file system over them. A device name such as
// "/nvram" or "C:\vxBoot" (either slash) maps onto a folder under the data root.
#pragma once
#include "vxWorks.h"

struct blk_dev {
    int bd_bytesPerBlk;
    int bd_blksPerTrack;
    int bd_nBlocks;
    char* ramAddr;
    int blkOffset;
};
typedef struct blk_dev BLK_DEV;
struct dos_vol_desc;
typedef struct dos_vol_desc DOS_VOL_DESC;

BLK_DEV* ramDevCreate(char* ramAddr, int bytesPerBlk, int blksPerTrack, int nBlocks, int blkOffset);
// Mounts an existing file system; NULL when the disk holds none (never formatted) or fails.
DOS_VOL_DESC* dosFsDevInit(const char* devName, BLK_DEV* dev, void* config);
// Makes a new, empty file system and mounts it.
DOS_VOL_DESC* dosFsMkfs(const char* volName, BLK_DEV* dev);

// I/O system device table.
struct dev_hdr;
typedef struct dev_hdr DEV_HDR;
DEV_HDR* iosDevFind(const char* name, const char** pNameTail);
void iosDevDelete(DEV_HDR* dev);
