#include "hive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hive {
namespace {

std::string parentOf(const std::string& p) {
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// The folder is writable when it, or the nearest folder above it that exists and
// so would hold it, lets this process write.
bool folderWritable(std::string folder) {
    for (;;) {
        struct stat st;
        if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
        if (errno != ENOENT || folder == "/" || folder == ".") return false;
        folder = parentOf(folder);
    }
}

bool makeFolders(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder == "/" || folder == ".") return false;
    if (!makeFolders(parentOf(folder))) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

File::Stamp File::stampOf(const struct stat& st) {
    return {true,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<unsigned long long>(st.st_size),
            st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
}

File::File(std::string folder, std::string hiveName, bool readOnlySetting, std::vector<Path> baseKeys)
    : folder_(std::move(folder)), hiveName_(std::move(hiveName)), path_(folder_ + "/" + hiveName_ + ".txt"),
      lockPath_(folder_ + "/" + hiveName_ + ".lock"), readOnly_(readOnlySetting || !folderWritable(folder_)),
      baseKeys_(std::move(baseKeys)) {}

File::~File() {
    if (lockFd_ >= 0) close(lockFd_);
}

Status File::load(bool force) {
    Stamp now;
    std::string text;
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    bool unreadable = false;
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0) {
            now = stampOf(st);
        } else {
            unreadable = true;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {  // no folder there, so no hive
        unreadable = true;
    }
    if (!force && loaded_ && !unreadable && now == stamp_) {
        if (fd >= 0) close(fd);
        return broken_ ? Status::broken : Status::ok;
    }
    if (fd >= 0 && !unreadable) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) unreadable = true;
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
    }
    if (fd >= 0) close(fd);
    if (unreadable) {
        // Nothing known of the file: refuse it as a broken one, without a stamp,
        // so that the next call tries again.
        std::fprintf(stderr, "registry: %s cannot be read\n", path_.c_str());
        loaded_ = false;
        broken_ = true;
        return Status::broken;
    }
    bool logged = loaded_ && broken_ && now == stamp_;
    stamp_ = now;
    loaded_ = true;
    ParseResult r = parse(text, tree_);
    broken_ = !r.ok;
    if (broken_) {
        tree_ = Key();
        if (!logged)
            std::fprintf(stderr, "registry: %s:%d: %s; the hive is refused until the line is mended\n",
                         path_.c_str(), r.line, r.reason.c_str());
        return Status::broken;
    }
    addBaseKeys();
    return Status::ok;
}

void File::addBaseKeys() {
    for (const Path& base : baseKeys_) {
        Key* k = &tree_;
        for (const std::string& n : base) k = &k->makeSubkey(n);
    }
}

bool File::isBaseKey(const Path& path) const {
    auto same = [](const std::string& a, const std::string& b) { return foldName(a) == foldName(b); };
    for (const Path& base : baseKeys_)
        if (!path.empty() && path.size() <= base.size() && std::equal(path.begin(), path.end(), base.begin(), same))
            return true;
    return false;
}

Status File::read(const std::function<void(const Key&)>& fn) {
    std::lock_guard<std::mutex> g(mu_);
    Status s = load(false);
    if (s == Status::ok) fn(tree_);
    return s;
}

bool File::lockFile() {
    if (lockFd_ < 0) {
        if (!makeFolders(folder_)) return false;
        lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) return false;
    }
    while (flock(lockFd_, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool File::write() {
    std::string text = format(tree_, hiveName_);
    // One name will do: only the holder of the lock writes it, and a writer that
    // died halfway leaves nothing the next one does not write over.
    std::string tmp = path_ + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text);
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    // The tree is what the file now holds: no other writer can come in while
    // the lock is held.
    struct stat st;
    if (stat(path_.c_str(), &st) == 0)
        stamp_ = stampOf(st);
    else
        loaded_ = false;
    return true;
}

Status File::change(const std::function<bool(Key&)>& fn) {
    if (readOnly_) return Status::readOnly;
    std::lock_guard<std::mutex> g(mu_);
    if (!lockFile()) return Status::writeFailed;
    // Always reread under the lock: the last writer may have been quicker than
    // the file times can tell.
    Status s = load(true);
    if (s == Status::ok && fn(tree_)) {
        addBaseKeys();
        if (!write()) {
            s = Status::writeFailed;
            loaded_ = false;  // the tree is not what the file holds
        }
    }
    flock(lockFd_, LOCK_UN);
    return s;
}

}  // namespace hive
