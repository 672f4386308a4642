// One registry hive kept in a text file that several processes share.
//
// Readers take the tree as the file last was: it is reloaded whenever the file
// changed since (another process replaced it). A change holds an exclusive lock on
// the hive's lock file, reloads the file, applies itself and writes the whole tree
// to a temporary file that a rename puts in place, so a reader never sees half a
// file and a writer killed at any point leaves the last complete one. A file with
// a broken line is logged once with its line, refused to every call and never
// written over, so that nothing a person can still repair is lost.
#pragma once

#include "hive_tree.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct stat;

namespace hive {

enum class Status {
    ok,
    broken,       // the file has a broken line or cannot be read
    readOnly,     // the read-only setting, or a folder this process cannot write
    writeFailed,  // the lock or the new file could not be made
};

class File {
public:
    // baseKeys: keys every hive of this kind holds even when the file lacks them.
    File(std::string folder, std::string hiveName, bool readOnlySetting, std::vector<Path> baseKeys = {});
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::string& path() const { return path_; }
    bool readOnly() const { return readOnly_; }
    // A base key or a key on the way to one: never deleted.
    bool isBaseKey(const Path& path) const;

    Status read(const std::function<void(const Key&)>& fn);
    // fn returns whether it changed the tree; only then is the file written.
    Status change(const std::function<bool(Key&)>& fn);

private:
    struct Stamp {
        bool present = false;
        unsigned long long dev = 0, ino = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const struct stat& st);
    Status load(bool force);  // mu_ held
    void addBaseKeys();       // mu_ held
    bool write();             // mu_ and the file lock held
    bool lockFile();

    std::string folder_, hiveName_, path_, lockPath_;
    bool readOnly_;
    std::vector<Path> baseKeys_;
    std::mutex mu_;
    Key tree_;
    bool loaded_ = false, broken_ = false;
    Stamp stamp_;
    int lockFd_ = -1;
};

}  // namespace hive
