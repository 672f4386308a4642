// RAM disks and the volume table. A RAM disk keeps no bytes in memory: its DOS
// volume is a folder <data root>/<device name made safe>, so its files persist on the
// host like NVRAM across a power cycle. A marker file in the folder says that a file
// system was made there and with which geometry; a mount finds it or fails.
#include "ramDrv.h"
#include "ioLib.h"
#include "vxfs.h"
#include "vxfs_internal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct VolumeTable {
    std::mutex lock;
    std::vector<vxfs::Device*> mounted;
    std::vector<vxfs::Device*> everMade;   // kept for open files and firmware handles
    std::vector<BLK_DEV*> blkDevs;
    std::set<std::string> failNextMount;   // canonical names
    std::string dataRoot;
    std::string defaultPath;   // of the I/O system; empty: relative names name nothing
};

VolumeTable& table()
{
    static auto* t = new VolumeTable;
    return *t;
}

// Default data root: $MVL_DATA_ROOT, else the user's state folder.
std::string defaultDataRoot()
{
    if (const char* env = std::getenv("MVL_DATA_ROOT"); env && *env)
        return env;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::string(state) + "/mvlscope";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/mvlscope";
    return "/tmp/mvlscope";
}

// "/nvram" -> "nvram", "c:/vxboot" -> "c_vxboot"; empty when nothing usable is left.
std::string folderName(const std::string& key)
{
    std::string out;
    for (char c : key) {
        bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        char put = keep ? c : '_';
        if (put == '_' && (out.empty() || out.back() == '_'))
            continue;
        out += put;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out == "." || out == "..")
        out.clear();
    return out;
}

struct Geometry {
    int bytesPerBlk = 0;
    int blksPerTrack = 0;
    int nBlocks = 0;
};

bool readMarker(const std::string& folder, Geometry* g)
{
    std::ifstream in(folder + "/" + vxfs::kMarkerName);
    std::string magic;
    if (!(in >> magic) || magic != "vxfs-dosfs-1")
        return false;
    std::string field;
    while (in >> field) {
        auto eq = field.find('=');
        if (eq == std::string::npos)
            return false;
        std::string name = field.substr(0, eq);
        int value = std::atoi(field.c_str() + eq + 1);
        if (name == "bytesPerBlk")
            g->bytesPerBlk = value;
        else if (name == "blksPerTrack")
            g->blksPerTrack = value;
        else if (name == "nBlocks")
            g->nBlocks = value;
    }
    return g->bytesPerBlk > 0 && g->nBlocks > 0;
}

bool writeMarker(const std::string& folder, const BLK_DEV* dev)
{
    std::string path = folder + "/" + vxfs::kMarkerName;
    std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "vxfs-dosfs-1\nbytesPerBlk=" << dev->bd_bytesPerBlk << "\nblksPerTrack="
            << dev->bd_blksPerTrack << "\nnBlocks=" << dev->bd_nBlocks << "\n";
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

// Caller holds the table lock. Records (or refreshes) the mounted device.
DOS_VOL_DESC* enterDevice(const char* name, const std::string& key, const std::string& folder,
                          BLK_DEV* dev)
{
    VolumeTable& t = table();
    vxfs::Device* d = nullptr;
    for (vxfs::Device* m : t.mounted)
        if (m->key == key)
            d = m;
    if (!d) {
        d = new vxfs::Device;
        t.mounted.push_back(d);
        t.everMade.push_back(d);
    }
    std::lock_guard<std::mutex> hold(d->writeLock);
    d->name = name;
    d->key = key;
    d->folder = folder;
    d->bytesPerBlk = dev->bd_bytesPerBlk;
    d->blksPerTrack = dev->bd_blksPerTrack;
    d->nBlocks = dev->bd_nBlocks;
    vxfs::DosLayout layout = vxfs::dosLayout(dev->bd_bytesPerBlk, dev->bd_nBlocks);
    d->clusters = layout.clusters;
    d->clusterBytes = static_cast<long long>(layout.blocksPerCluster) * dev->bd_bytesPerBlk;
    d->blkDev = dev;
    return &d->vol;
}

// Caller holds the table lock.
std::string volumeFolder(const std::string& key)
{
    VolumeTable& t = table();
    if (t.dataRoot.empty())
        t.dataRoot = defaultDataRoot();
    std::string name = folderName(key);
    return name.empty() ? std::string() : t.dataRoot + "/" + name;
}

}  // namespace

namespace vxfs {

std::string canonicalName(const char* name)
{
    std::string key;
    for (const char* p = name; *p; ++p)
        key += *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

// Longest device name that prefixes the path, as the kernel's I/O system matches:
// "/nvramEVENTLOG.DAT" is the file EVENTLOG.DAT on "/nvram".
Device* findDevice(const char* path, size_t* prefixLen)
{
    std::string canon;
    for (const char* p = path; *p; ++p)
        canon += *p == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    Device* best = nullptr;
    for (Device* d : t.mounted) {
        const std::string& k = d->key;
        if (canon.compare(0, k.size(), k) != 0)
            continue;
        if (!best || k.size() > best->key.size())
            best = d;
    }
    if (best && prefixLen)
        *prefixLen = best->key.size();
    return best;
}

DosLayout dosLayout(int bytesPerBlk, long long nBlocks)
{
    auto blocksFor = [bytesPerBlk](long long bytes) { return (bytes + bytesPerBlk - 1) / bytesPerBlk; };
    DosLayout l;
    for (l.blocksPerCluster = 1;; l.blocksPerCluster *= 2) {
        for (int fatBits : {12, 16}) {
            l.fatBits = fatBits;
            l.rootEntries = fatBits == 12 ? 112 : 512;
            l.rootBlocks = static_cast<int>(blocksFor(32LL * l.rootEntries));
            // More FAT leaves fewer clusters to map: grow it until it maps them all.
            l.fatBlocks = 1;
            for (;;) {
                long long data = nBlocks - l.reservedBlocks - l.rootBlocks -
                                 static_cast<long long>(l.fatCopies) * l.fatBlocks;
                l.clusters = data > 0 ? data / l.blocksPerCluster : 0;
                long long need = blocksFor(((l.clusters + 2) * fatBits + 7) / 8);
                if (need <= l.fatBlocks)
                    break;
                l.fatBlocks = static_cast<int>(need);
            }
            long long limit = fatBits == 12 ? 4084 : 65524;
            if (l.clusters <= limit)
                return l;
        }
        if (l.blocksPerCluster == 128) {   // beyond FAT16: the most it can map
            l.clusters = 65524;
            return l;
        }
    }
}

std::string defaultPath()
{
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.defaultPath;
}

}  // namespace vxfs

STATUS ioDefPathSet(const char* name)
{
    if (!name || !vxfs::findDevice(name, nullptr) || std::strlen(name) >= MAX_FILENAME_LENGTH) {
        errno = S_iosLib_DEVICE_NOT_FOUND;
        return ERROR;
    }
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.defaultPath = name;
    return OK;
}

void ioDefPathGet(char* pathname)
{
    if (!pathname)
        return;
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    std::memcpy(pathname, t.defaultPath.c_str(), t.defaultPath.size() + 1);
}

// The RAM itself is not used: the volume's files live on the host (see above).
BLK_DEV* ramDevCreate(char* ramAddr, int bytesPerBlk, int blksPerTrack, int nBlocks, int blkOffset)
{
    if (bytesPerBlk < 0 || blksPerTrack < 0 || nBlocks < 0 || blkOffset < 0)
        return nullptr;
    if (bytesPerBlk == 0)
        bytesPerBlk = 512;
    if (nBlocks == 0)
        nBlocks = 51200 / bytesPerBlk;
    if (blksPerTrack == 0)
        blksPerTrack = nBlocks;
    // Firmware keeps the pointer for the whole run: never freed.
    auto* dev = new BLK_DEV{bytesPerBlk, blksPerTrack, nBlocks, ramAddr, blkOffset};
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.blkDevs.push_back(dev);
    return dev;
}

DOS_VOL_DESC* dosFsDevInit(const char* devName, BLK_DEV* dev, void* /*config*/)
{
    if (!devName || !dev)
        return nullptr;
    std::string key = vxfs::canonicalName(devName);
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.failNextMount.erase(key))
        return nullptr;
    std::string folder = volumeFolder(key);
    Geometry g;
    if (folder.empty() || !readMarker(folder, &g))
        return nullptr;
    // A volume made for another geometry does not fit this device, except one made
    // for fewer blocks of the same size: its files stay where they are, so a device
    // grown in a newer build keeps them and the volume takes the new size.
    if (g.bytesPerBlk != dev->bd_bytesPerBlk || g.nBlocks > dev->bd_nBlocks)
        return nullptr;
    if (g.nBlocks < dev->bd_nBlocks && !writeMarker(folder, dev))
        return nullptr;
    return enterDevice(devName, key, folder, dev);
}

DOS_VOL_DESC* dosFsMkfs(const char* volName, BLK_DEV* dev)
{
    if (!volName || !dev)
        return nullptr;
    std::string key = vxfs::canonicalName(volName);
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    std::string folder = volumeFolder(key);
    if (folder.empty())
        return nullptr;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return nullptr;
    // A new file system is empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        fs::remove_all(it->path(), ec);
        if (ec)
            return nullptr;
    }
    if (ec || !writeMarker(folder, dev))
        return nullptr;
    return enterDevice(volName, key, folder, dev);
}

DEV_HDR* iosDevFind(const char* name, const char** pNameTail)
{
    if (pNameTail)
        *pNameTail = name;
    if (!name)
        return nullptr;
    size_t len = 0;
    vxfs::Device* d = vxfs::findDevice(name, &len);
    if (!d)
        return nullptr;
    if (pNameTail)
        *pNameTail = name + len;
    return &d->hdr;
}

// The volume's files stay on the host; only the device leaves the table.
void iosDevDelete(DEV_HDR* dev)
{
    if (!dev)
        return;
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    std::erase(t.mounted, dev->device);
}

void vxfsResetDevices()
{
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.mounted.clear();
    t.defaultPath.clear();
}

void vxfsFailNextMount(const char* devName)
{
    if (!devName)
        return;
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.failNextMount.insert(vxfs::canonicalName(devName));
}

void vxfsSetDataRoot(const std::string& root)
{
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.dataRoot = root;
    while (t.dataRoot.size() > 1 && t.dataRoot.back() == '/')
        t.dataRoot.pop_back();
}

const std::string& vxfsDataRoot()
{
    VolumeTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.dataRoot.empty())
        t.dataRoot = defaultDataRoot();
    return t.dataRoot;
}
