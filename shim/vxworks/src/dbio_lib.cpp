// The link devices as named pipes under the data root.
#include "dbioLib.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vxfs.h"

namespace {

const char* const kDevices[] = {"DBIO008", "DBIO009", "DBIO010"};

// The device's file name, or null for a name that is no link device.
const char* deviceFile(const char* name)
{
    static const char prefix[] = "/dbios/";
    if (name == nullptr || std::strncmp(name, prefix, sizeof prefix - 1) != 0)
        return nullptr;
    for (const char* d : kDevices)
        if (strcasecmp(name + sizeof prefix - 1, d) == 0)
            return d;
    return nullptr;
}

const char* const kStreamDevices[] = {"GPIBIO", "GPIBCTL", "GPIBTTY", "GPIBPIPE"};

const char* streamDeviceFile(const char* name)
{
    static const char prefix[] = "/dbios/";
    if (name == nullptr || std::strncmp(name, prefix, sizeof prefix - 1) != 0)
        return nullptr;
    for (const char* d : kStreamDevices)
        if (strcasecmp(name + sizeof prefix - 1, d) == 0)
            return d;
    return nullptr;
}

}  // namespace

std::string dbioHostPath(const char* name)
{
    const char* file = deviceFile(name);
    if (file == nullptr)
        return "";
    return vxfsDataRoot() + "/dbios/" + file;
}

int dbioOpen(const char* name)
{
    std::string path = dbioHostPath(name);
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    mkdir((vxfsDataRoot() + "/dbios").c_str(), 0700);
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        return -1;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        errno = ENOENT;   // something else took the name: not a device
        return -1;
    }
    // Read and write: the open does not wait for the PC's end, and a write finds a
    // reader even before the PC has opened it.
    return open(path.c_str(), O_RDWR | O_CLOEXEC);
}

long dbioRead(int fd, void* buffer, size_t n)
{
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return done > 0 ? static_cast<long>(done) : -1;
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(n);
}

long dbioWrite(int fd, const void* buffer, size_t n)
{
    for (;;) {
        ssize_t r = write(fd, buffer, n);
        if (r >= 0 || errno != EINTR)
            return static_cast<long>(r);
    }
}

int dbioClose(int fd) { return close(fd); }

std::string dbioStreamHostPath(const char* name, bool forWriting)
{
    const char* file = streamDeviceFile(name);
    if (file == nullptr)
        return "";
    return vxfsDataRoot() + "/dbios/" + file + (forWriting ? ".out" : ".in");
}

int dbioOpenStream(const char* name, bool forWriting)
{
    std::string path = dbioStreamHostPath(name, forWriting);
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    mkdir((vxfsDataRoot() + "/dbios").c_str(), 0700);
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        return -1;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        errno = ENOENT;
        return -1;
    }
    // A PC that closes its end must cost the board a failed write, not its life.
    if (forWriting)
        signal(SIGPIPE, SIG_IGN);
    for (;;) {
        int fd = open(path.c_str(), (forWriting ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}
