// Private to the kernel shim: the table of mounted DOS volumes that ramDrv (mount,
// format, I/O system) and vxfs (file access) share. A volume is a host folder under
// the data root holding a format marker; device records are never freed, so open
// files and firmware handles stay valid after a device is deleted or forgotten.
#pragma once
#include <mutex>
#include <string>

#include "ramDrv.h"

namespace vxfs {

struct Device;

}  // namespace vxfs

struct dev_hdr {
    vxfs::Device* device;
};

struct dos_vol_desc {
    vxfs::Device* device;
};

namespace vxfs {

// Records the format and geometry; firmware paths can never name it.
inline constexpr const char* kMarkerName = ".vxfs-format";

// Where a DOS file system puts its blocks on a device: the boot sector, two copies
// of the FAT and a root directory of fixed size come first, and only the data area
// behind them holds files, in clusters. FAT12 with a 112-entry root while the
// clusters number at most 4084, else FAT16 with 512 entries; a cluster is the
// smallest power of two blocks that keeps the count within FAT16's 65524.
struct DosLayout {
    int reservedBlocks = 1;   // the boot sector
    int fatCopies = 2;
    int fatBlocks = 0;        // per copy
    int rootEntries = 0;      // 32 bytes each
    int rootBlocks = 0;
    int blocksPerCluster = 1;
    int fatBits = 12;
    long long clusters = 0;   // the data area
};
DosLayout dosLayout(int bytesPerBlk, long long nBlocks);

struct Device {
    std::string name;     // as given when mounted
    std::string key;      // canonicalName(name)
    std::string folder;   // host folder of the volume
    int bytesPerBlk = 512;
    int blksPerTrack = 0;
    int nBlocks = 0;
    long long clusters = 0;   // file space: the data area of the volume's layout
    long long clusterBytes = 512;
    BLK_DEV* blkDev = nullptr;
    std::mutex writeLock;   // the capacity check and the write it allows are one step
    DEV_HDR hdr{this};
    DOS_VOL_DESC vol{this};
};

// Lower case, '/' as separator, no trailing separator: "C:\vxBoot" -> "c:/vxboot".
std::string canonicalName(const char* name);

// The mounted device whose name is the longest prefix of path (at a separator),
// or null. *prefixLen receives the length of that prefix in path.
Device* findDevice(const char* path, size_t* prefixLen);

// The I/O system's default path ("" while none is set).
std::string defaultPath();

// True while vxfsSetFull holds for the device.
bool isFull(const Device* dev);

// Clusters in use on the volume: whole clusters per file, one per sub-folder.
long long usedClusters(const Device* dev);

}  // namespace vxfs
