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

struct Device {
    std::string name;     // as given when mounted
    std::string key;      // canonicalName(name)
    std::string folder;   // host folder of the volume
    int bytesPerBlk = 512;
    int blksPerTrack = 0;
    int nBlocks = 0;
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

// True while vxfsSetFull holds for the device.
bool isFull(const Device* dev);

// Blocks in use on the volume: whole blocks per file, one per sub-folder.
long long usedBlocks(const Device* dev);

}  // namespace vxfs
