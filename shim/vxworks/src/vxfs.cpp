// File access on the kernel's DOS volumes. A path "<device>/<a>/<b>" resolves to
// the device's host folder, each component matched without regard to case as on a
// DOS disk; ".." is resolved by name, and components that DOS forbids are refused.
// A relative name is taken under the I/O system's default path. A path on no
// device, or one that climbs above its device, is refused as naming no device:
// firmware never reaches a host file outside the volumes.
// Files open as real FILE* (glibc fopencookie) whose writes count whole clusters per
// file against the volume's data area (what the boot sector, FATs and root directory
// leave), so a full disk fails a write with ENOSPC.
#include "vxfs.h"
#include "vxfs_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Disks that a test declares full, kept by name and not in the device, so the switch does not
// depend on the device being there.
struct FullSwitch {
    std::mutex lock;
    std::set<std::string> full;   // canonical device names
};

// Null means no hook. Being atomic, the hooks can be exchanged while other threads use files.
std::atomic<void (*)(const char*)> changeHook{nullptr};
std::atomic<void (*)(const char*)> syncHook{nullptr};

// Reports a host path just before it is changed. The callers do this before taking the device's
// writeLock, and the change may still fail afterwards.
void beforeChange(const std::string& host)
{
    if (auto hook = changeHook.load())
        hook(host.c_str());
}

FullSwitch& fullSwitch()
{
    // Never destroyed, so late file calls during process exit still find it.
    static auto* f = new FullSwitch;
    return *f;
}

std::string lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool dosNameOk(const std::string& c)
{
    // The marker is kept out of reach in any spelling and at any depth. Separators need no test
    // here, as resolve has already split the path at them.
    if (lower(c) == vxfs::kMarkerName)
        return false;
    for (unsigned char ch : c)
        if (ch < 0x20 || std::strchr("<>:\"|?*", ch))
            return false;
    return true;
}

// The entry of dir named like want without regard to case (an exact match first),
// or want itself when there is none.
std::string matchEntry(const std::string& dir, const std::string& want)
{
    // If the folder cannot be read, the wanted name comes back unchanged and the later host call
    // reports the error.
    std::error_code ec;
    std::string found;
    std::string key = lower(want);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == want)
            return name;
        // Of several names that differ only in case the smallest wins, whatever order the host
        // lists them in: asked for "readme.TXT", a folder with "Readme.txt" and "README.TXT"
        // yields "README.TXT".
        if (lower(name) == key && (found.empty() || name < found))
            found = name;
    }
    return found.empty() ? want : found;
}

// Names no device and starts at no root: "x", "sub/x", "../x" (not "/x", "C:/x").
bool isRelative(const char* path)
{
    if (*path == '/' || *path == '\\')
        return false;
    // Only the first component is searched for a colon; one further down is left for dosNameOk to
    // refuse.
    for (const char* p = path; *p && *p != '/' && *p != '\\'; ++p)
        if (*p == ':')
            return false;
    return true;
}

// Starts out refused, so each early return of resolve is a refusal with errno set. Callers must
// test kind: dev can be set in a refused result too, and host is filled only on success.
struct Resolved {
    enum Kind { OnDevice, Refused } kind = Refused;
    vxfs::Device* dev = nullptr;
    std::string host;
    bool isDeviceRoot = false;
};

// Turns a kernel path into a host path. The named file need not exist: a component without a match
// keeps its spelling, which is how new files get their names.
Resolved resolve(const char* path)
{
    Resolved r;
    if (!path || !*path) {
        errno = ENOENT;
        return r;
    }
    std::string full = path;
    size_t prefix = 0;
    r.dev = vxfs::findDevice(full.c_str(), &prefix);
    // Device names are tried first; the default path comes in only for a relative name that
    // matched none.
    if (!r.dev && isRelative(path)) {
        std::string base = vxfs::defaultPath();
        if (!base.empty()) {
            full = base + "/" + path;
            r.dev = vxfs::findDevice(full.c_str(), &prefix);
        }
    }
    if (!r.dev) {
        errno = S_iosLib_DEVICE_NOT_FOUND;
        return r;
    }
    std::string folder;
    {
        // Held just for the copy. It must be free again on return, since callers such as vxfsMkdir
        // then take the same lock.
        std::lock_guard<std::mutex> hold(r.dev->writeLock);
        folder = r.dev->folder;
    }
    // Host folders of the components so far; the device's own folder first.
    std::vector<std::string> trail{folder};
    const char* p = full.c_str() + prefix;
    while (*p) {
        while (*p == '/' || *p == '\\')
            ++p;
        const char* start = p;
        while (*p && *p != '/' && *p != '\\')
            ++p;
        std::string component(start, p);
        if (component.empty() || component == ".")
            continue;
        // Drops the last component without asking the disk: "a/b/../c" goes to a, a/b, back to a,
        // then a/c. "a/.." ends at the device root, and one more ".." is refused.
        if (component == "..") {
            if (trail.size() == 1) {
                errno = S_iosLib_DEVICE_NOT_FOUND;
                return r;
            }
            trail.pop_back();
            continue;
        }
        if (!dosNameOk(component)) {
            errno = EINVAL;
            return r;
        }
        // Each component is looked up in its parent's real host folder, so the case is right from
        // the top down.
        trail.push_back(trail.back() + "/" + matchEntry(trail.back(), component));
    }
    r.kind = Resolved::OnDevice;
    r.host = trail.back();
    r.isDeviceRoot = trail.size() == 1;
    return r;
}

// Rounds up: with 4096-byte clusters, 0 bytes take 0, 1 byte takes 1 and 4097 bytes take 2.
long long clustersFor(long long bytes, long long clusterBytes)
{
    return (bytes + clusterBytes - 1) / clusterBytes;
}

// Caller holds dev->writeLock.
long long freeClustersLocked(const vxfs::Device* dev)
{
    // The folder tree is counted afresh each time, so files put there by the host count too. They
    // may exceed the volume, hence the floor of 0.
    long long free = dev->clusters - vxfs::usedClusters(dev);
    return free < 0 ? 0 : free;
}

// State behind one stream. It owns the descriptor, and cookieClose releases both; the device is
// only referred to.
struct Cookie {
    int fd;
    vxfs::Device* dev;
    bool append;
    std::string host;
};

ssize_t cookieRead(void* c, char* buf, size_t size)
{
    auto* ck = static_cast<Cookie*>(c);
    ssize_t n;
    do
        n = ::read(ck->fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// Returns the bytes written, fewer than asked after an error and never a negative number: glibc
// expects 0, not -1, from a failing cookie write.
ssize_t writeAll(int fd, const char* buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// A write that does not fit is cut to what fits (a short write, errno ENOSPC).
ssize_t cookieWrite(void* c, const char* buf, size_t size)
{
    auto* ck = static_cast<Cookie*>(c);
    vxfs::Device* dev = ck->dev;
    beforeChange(ck->host);
    // Held from counting the free clusters to the end of the write, so that two streams cannot
    // both be granted the same last cluster.
    std::lock_guard<std::mutex> hold(dev->writeLock);
    if (vxfs::isFull(dev)) {
        errno = ENOSPC;
        return 0;
    }
    struct stat st;
    if (::fstat(ck->fd, &st) != 0)
        return 0;
    long long fileSize = st.st_size;
    // With O_APPEND the host writes at the end of the file whatever the offset says, so the end is
    // the position to reckon with.
    long long pos = ck->append ? fileSize : ::lseek(ck->fd, 0, SEEK_CUR);
    if (pos < 0)
        return 0;
    size_t allowed = size;
    long long end = pos + static_cast<long long>(size);
    // Only growth costs clusters. Overwriting inside the file, or filling up its last cluster,
    // gives 0 or less and needs no count of the disk.
    long long more = clustersFor(end, dev->clusterBytes) - clustersFor(fileSize, dev->clusterBytes);
    if (more > 0) {
        long long free = freeClustersLocked(dev);
        if (more > free) {
            // The file may grow to its present clusters plus the free ones. With 4096-byte
            // clusters, a 5000-byte file has 2; with 1 free, the limit is 12288. Appending 10000
            // bytes would need 2 more, so 7288 are written.
            long long limit = (clustersFor(fileSize, dev->clusterBytes) + free) * dev->clusterBytes;
            allowed = limit > pos ? static_cast<size_t>(std::min<long long>(limit - pos, size)) : 0;
        }
    }
    ssize_t n = allowed ? writeAll(ck->fd, buf, allowed) : 0;
    // Set after the write, which may change errno. A write cut short by the host alone keeps the
    // host's error.
    if (static_cast<size_t>(n) < size && allowed < size)
        errno = ENOSPC;
    return n;
}

int cookieSeek(void* c, off64_t* offset, int whence)
{
    auto* ck = static_cast<Cookie*>(c);
    // glibc expects the resulting position back through offset, whatever whence was.
    off64_t r = ::lseek64(ck->fd, *offset, whence);
    if (r < 0)
        return -1;
    *offset = r;
    return 0;
}

int cookieClose(void* c)
{
    auto* ck = static_cast<Cookie*>(c);
    int r = ::close(ck->fd);
    delete ck;
    return r;
}

// Splits an fopen mode into open flags and the plain mode for fopencookie. "wbx" gives create,
// truncate and exclusive flags with the stream mode "w"; "rb+" gives read and write with "r+".
bool parseMode(const char* mode, int* flags, std::string* cookieMode)
{
    if (!mode)
        return false;
    bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        *flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    if (std::strchr(mode, 'x'))
        *flags |= O_EXCL;
    *flags |= O_CLOEXEC;
    *cookieMode = std::string(1, mode[0]) + (plus ? "+" : "");
    return true;
}

// Descriptors vxfsOpen handed out and no stream has taken yet, with their disks.
struct OpenDescriptors {
    std::mutex lock;
    // An entry lives from vxfsOpen until vxfsFdopen or vxfsClose takes it out.
    std::map<int, std::pair<vxfs::Device*, std::string>> devices;   // disk and host path
};

OpenDescriptors& openDescriptors()
{
    static auto* d = new OpenDescriptors;
    return *d;
}

}  // namespace

namespace vxfs {

bool isFull(const Device* dev)
{
    // cookieWrite and others call this with writeLock held, so writeLock comes before this lock
    // and must not be taken under it.
    FullSwitch& f = fullSwitch();
    std::lock_guard<std::mutex> hold(f.lock);
    return f.full.count(dev->key) != 0;
}

long long usedClusters(const Device* dev)
{
    // A folder costs one cluster however many entries it has, and the marker at the top is free.
    // The tree is read through dev->folder, so the caller must hold writeLock.
    long long used = 0;
    std::error_code ec;
    fs::path root(dev->folder);
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() == 0 && it->path().filename() == kMarkerName)
            continue;
        // Separate from ec, so an entry that vanishes during the walk does not end it. A failed
        // file_size becomes -1, which clustersFor turns into 0.
        std::error_code sec;
        if (it->is_directory(sec))
            used += 1;
        else if (it->is_regular_file(sec))
            used += clustersFor(static_cast<long long>(it->file_size(sec)), dev->clusterBytes);
    }
    return used;
}

}  // namespace vxfs

FILE* vxfsFopen(const char* path, const char* mode)
{
    int flags = 0;
    std::string cookieMode;
    if (!parseMode(mode, &flags, &cookieMode)) {
        errno = EINVAL;
        return nullptr;
    }
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return nullptr;
    struct stat st;
    // Tested before opening because the host would let a folder be opened for reading.
    if (r.isDeviceRoot || (::stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        errno = EISDIR;
        return nullptr;
    }
    // Only modes that may create or empty the file change it here; for "r+" the hook runs with
    // each later write.
    if (flags & (O_CREAT | O_TRUNC))
        beforeChange(r.host);
    int fd = ::open(r.host.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    auto* ck = new Cookie{fd, r.dev, (flags & O_APPEND) != 0, r.host};
    cookie_io_functions_t io{cookieRead, cookieWrite, cookieSeek, cookieClose};
    FILE* f = fopencookie(ck, cookieMode.c_str(), io);
    // No stream has taken the cookie, so the descriptor and the cookie are released here. close
    // may alter errno, hence the copy.
    if (!f) {
        int e = errno;
        ::close(fd);
        delete ck;
        errno = e;
    }
    return f;
}

// Opens with the host's own flags. The descriptor is remembered with its disk and path, which
// vxfsFdopen needs to count the writes of the stream it makes.
int vxfsOpen(const char* path, int flags, int mode)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return -1;
    struct stat st;
    if (r.isDeviceRoot || (::stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        errno = EISDIR;
        return -1;
    }
    if (flags & (O_CREAT | O_TRUNC))
        beforeChange(r.host);
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    OpenDescriptors& d = openDescriptors();
    std::lock_guard<std::mutex> hold(d.lock);
    d.devices[fd] = {r.dev, r.host};
    return fd;
}

FILE* vxfsFdopen(int fd, const char* mode)
{
    int flags = 0;
    std::string cookieMode;
    if (!parseMode(mode, &flags, &cookieMode)) {
        errno = EINVAL;
        return nullptr;
    }
    OpenDescriptors& d = openDescriptors();
    std::lock_guard<std::mutex> hold(d.lock);
    // Only a descriptor from vxfsOpen is accepted, and only once: after success a second call gets
    // EBADF.
    auto it = d.devices.find(fd);
    if (it == d.devices.end()) {
        errno = EBADF;
        return nullptr;
    }
    // The descriptor keeps its own open flags; a mode never truncates it again.
    const int fdFlags = ::fcntl(fd, F_GETFL);
    // Whether writes append follows the descriptor's flags, not mode, because the host goes by
    // those flags.
    auto* ck = new Cookie{fd, it->second.first, fdFlags >= 0 && (fdFlags & O_APPEND) != 0,
                          it->second.second};
    cookie_io_functions_t io{cookieRead, cookieWrite, cookieSeek, cookieClose};
    FILE* f = fopencookie(ck, cookieMode.c_str(), io);
    if (!f) {
        // The entry stays, so the caller still owns the descriptor and can close it with
        // vxfsClose.
        delete ck;
        return nullptr;
    }
    d.devices.erase(it);
    return f;
}

int vxfsClose(int fd)
{
    OpenDescriptors& d = openDescriptors();
    std::lock_guard<std::mutex> hold(d.lock);
    // A descriptor that a stream has taken over is no longer listed and is refused, so it cannot
    // be closed underneath the stream.
    if (d.devices.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    return ::close(fd);
}

int vxfsSync(const char* path)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused || r.isDeviceRoot)
        return -1;
    // fsync through any descriptor of the file makes what was written to it durable;
    // the folder's own fsync makes its name entry durable.
    auto sync = [](const std::string& host, int flags) {
        int fd = ::open(host.c_str(), flags | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = ::fsync(fd) == 0;
        // close stands first so that it runs even when fsync failed.
        return ::close(fd) == 0 && ok;
    };
    std::string folder = fs::path(r.host).parent_path().string();
    // The hook below runs only when both the file and its folder entry have reached the disk.
    if (!sync(r.host, O_RDONLY) || !sync(folder, O_RDONLY | O_DIRECTORY))
        return -1;
    if (auto hook = syncHook.load())
        hook(r.host.c_str());
    return 0;
}

int vxfsRemove(const char* path)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return -1;
    if (r.isDeviceRoot) {
        errno = EACCES;
        return -1;
    }
    beforeChange(r.host);
    // The C library's remove also deletes an empty folder.
    return std::remove(r.host.c_str());
}

// Same device only. An existing target is replaced, as the host's rename does.
int vxfsRename(const char* from, const char* to)
{
    Resolved a = resolve(from);
    Resolved b = resolve(to);
    if (a.kind == Resolved::Refused || b.kind == Resolved::Refused)
        return -1;
    // Each device is a host folder of its own; a move between two of them is refused before the
    // host is asked.
    if (a.dev != b.dev) {
        errno = EXDEV;
        return -1;
    }
    if (a.isDeviceRoot || b.isDeviceRoot) {
        errno = EACCES;
        return -1;
    }
    std::string target = b.host;
    // Both names resolve to the same entry when they differ only in case: renaming "readme.txt" to
    // "README.TXT" finds the existing file twice. Without this step the host would rename the file
    // to itself and the new spelling would be lost.
    if (target == a.host) {
        // Only the case changes: give the entry the name as written.
        const char* tail = to + std::strlen(to);
        const char* start = tail;
        while (start > to && start[-1] != '/' && start[-1] != '\\')
            --start;
        std::string name(start, tail);
        // These are steps in a path and not names to give, so the resolved path stays.
        if (name != "." && name != "..")
            target = fs::path(a.host).parent_path().string() + "/" + name;
    }
    beforeChange(target);
    return std::rename(a.host.c_str(), target.c_str());
}

bool vxfsExists(const char* path)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return false;
    struct stat st;
    return ::stat(r.host.c_str(), &st) == 0;
}

bool vxfsOnDisk(const char* path)
{
    // Tells only whether the path lies on a volume; the file itself may be missing.
    return resolve(path).kind == Resolved::OnDevice;
}

long vxfsFileSize(const char* path)
{
    Resolved r = resolve(path);
    struct stat st;
    // Folders and missing files both give -1, so 0 means an empty file.
    if (r.kind == Resolved::Refused || ::stat(r.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long>(st.st_size);
}

// A folder takes one cluster of the volume.
int vxfsMkdir(const char* path)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return -1;
    if (r.isDeviceRoot) {
        errno = EEXIST;
        return -1;
    }
    beforeChange(r.host);
    // Covers the count and the mkdir together, so no stream can use up the cluster in between.
    std::lock_guard<std::mutex> hold(r.dev->writeLock);
    if (vxfs::isFull(r.dev) || freeClustersLocked(r.dev) < 1) {
        errno = ENOSPC;
        return -1;
    }
    return ::mkdir(r.host.c_str(), 0777);
}

int vxfsRmdir(const char* path)
{
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return -1;
    if (r.isDeviceRoot) {
        errno = EBUSY;
        return -1;
    }
    beforeChange(r.host);
    std::lock_guard<std::mutex> hold(r.dev->writeLock);
    return ::rmdir(r.host.c_str());
}

int vxfsReadDir(const char* path, std::vector<std::string>* names)
{
    // Cleared first, so a refused path leaves no old names behind.
    names->clear();
    Resolved r = resolve(path);
    if (r.kind == Resolved::Refused)
        return -1;
    std::error_code ec;
    fs::directory_iterator it(r.host, ec);
    if (ec)
        return -1;
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The marker is hidden only at the device root, where it is also left out of the cluster
        // count.
        if (r.isDeviceRoot && name == vxfs::kMarkerName)
            continue;
        names->push_back(name);
    }
    // The host lists entries in no fixed order; sorting by bytes puts capitals before small
    // letters.
    std::sort(names->begin(), names->end());
    return 0;
}

std::vector<std::string> vxfsListDir(const char* path)
{
    std::vector<std::string> names;
    // The result is ignored, so an unreadable folder looks like an empty one here; vxfsReadDir
    // tells them apart.
    vxfsReadDir(path, &names);
    return names;
}

std::string vxfsHostPath(const char* path)
{
    Resolved r = resolve(path);
    // An empty string means refused. Otherwise the path is given whether or not the file exists.
    return r.kind == Resolved::Refused ? std::string() : r.host;
}

void vxfsSetChangeHook(void (*hook)(const char* hostPath))
{
    changeHook.store(hook);
}

void vxfsSetSyncHook(void (*hook)(const char* hostPath))
{
    syncHook.store(hook);
}

void vxfsSetFull(const char* devName, bool full)
{
    if (!devName)
        return;
    FullSwitch& f = fullSwitch();
    std::lock_guard<std::mutex> hold(f.lock);
    // Stored in canonical form because isFull looks it up by the device's key. The switch stays on
    // until it is cleared with false.
    if (full)
        f.full.insert(vxfs::canonicalName(devName));
    else
        f.full.erase(vxfs::canonicalName(devName));
}

long vxfsFreeBytes(const char* devName)
{
    if (!devName)
        return -1;
    size_t prefix = 0;
    vxfs::Device* dev = vxfs::findDevice(devName, &prefix);
    // The device part must cover the whole name: a path to a file on the device is refused with
    // -1.
    if (!dev || prefix != vxfs::canonicalName(devName).size())
        return -1;
    std::lock_guard<std::mutex> hold(dev->writeLock);
    if (vxfs::isFull(dev))
        return 0;
    // Whole free clusters in bytes: 3 free clusters of 4096 bytes give 12288.
    return static_cast<long>(freeClustersLocked(dev) * dev->clusterBytes);
}
