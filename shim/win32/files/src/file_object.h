// The kernel object behind a file or device handle.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "files/char_device.h"
#include "files/file.h"
#include "kernel/object.h"

namespace mvlfiles {

struct FileObject : win32::KernelObject {
    int readFd = -1;    // files: one descriptor for both directions
    int writeFd = -1;
    bool device = false;
    bool link = false;     // "\\.\DBIOnnn": the time-out bounds writes too
    bool overlapped = false;
    bool directory = false;
    DWORD access = 0;
    std::string controlFile;               // devices whose control codes are recorded
    std::atomic<uint32_t> readTimeoutUs{0};   // devices; 0: reads wait as long as it takes
    std::mutex lock;                       // the file position of reads and writes
    std::unique_ptr<win32::CharDevice> sink;  // a character device's writes
    ~FileObject() override;
    const char* kind() const override { return "file"; }
};

// The file object of a handle (null with ERROR_INVALID_HANDLE set).
inline std::shared_ptr<FileObject> fileObject(HANDLE handle)
{
    return win32::handleObjectAs<FileObject>(handle);
}

}  // namespace mvlfiles
