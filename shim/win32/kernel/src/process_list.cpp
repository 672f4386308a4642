// Each process of the runtime enters itself as procs/<pid>, written under a
// temporary name, locked, then renamed into place, so that a snapshot never takes a
// new entry for the remains of an ended process.
#include "process_internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/settings.h"

namespace win32 {

namespace {

std::mutex registerMutex;  // constant-initialised: usable from the load-time entry

// The runtime folders this process entered (made on first use, since the load-time
// entry may run before the file's other initialisers).
std::vector<std::string>& registeredIn()
{
    static std::vector<std::string> v;
    return v;
}

std::string selfExeName()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, n) : std::string("unknown");
    return baseName(path) + ".exe";
}

// Reads "name\nppid\n" of an entry.
bool readEntry(int fd, ProcessEntry& e)
{
    char buf[512];
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return false;
    buf[n] = 0;
    char* nl = std::strchr(buf, '\n');
    if (nl == nullptr)
        return false;
    e.exeName.assign(buf, nl - buf);
    e.ppid = std::atol(nl + 1);
    return true;
}

// Runs at load: a program started with a runtime folder enters it at once, so that
// its parent's snapshot sees it even before it calls anything.
__attribute__((constructor)) void registerAtLoad()
{
    if (std::getenv("MVL_WIN32_RUNTIME") != nullptr)
        registerProcess();
}

}  // namespace

std::string baseName(const std::string& path)
{
    size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string dropSuffix(const std::string& name, const std::string& ext)
{
    if (name.size() > ext.size()
        && ::strcasecmp(name.c_str() + name.size() - ext.size(), ext.c_str()) == 0)
        return name.substr(0, name.size() - ext.size());
    return name;
}

std::string findInFolder(const std::string& folder, const std::string& name)
{
    struct stat st{};
    std::string exact = folder + "/" + name;
    if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return exact;
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            std::string p = folder + "/" + e->d_name;
            if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                found = p;
                break;
            }
        }
    }
    ::closedir(d);
    return found;
}

void registerProcess()
{
    std::string dir = runtimeDir() + "/procs";
    std::lock_guard lk(registerMutex);
    for (const auto& r : registeredIn())
        if (r == dir)
            return;
    ::mkdir(dir.c_str(), 0700);
    std::string final = dir + "/" + std::to_string(::getpid());
    std::string tmp = dir + "/.new-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text = selfExeName() + "\n" + std::to_string(::getppid()) + "\n";
    if (::flock(fd, LOCK_EX) < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())
        || ::rename(tmp.c_str(), final.c_str()) < 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return;
    }
    // The descriptor stays open (and locked) for the life of the process.
    registeredIn().push_back(dir);
}

std::vector<ProcessEntry> listProcesses()
{
    std::vector<ProcessEntry> out;
    std::string dir = runtimeDir() + "/procs";
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return out;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string path = dir + "/" + e->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: the process has ended.
            ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        ProcessEntry pe{std::atol(e->d_name), 0, {}};
        if (readEntry(fd, pe))
            out.push_back(pe);
        ::close(fd);
    }
    ::closedir(d);
    return out;
}

}  // namespace win32
