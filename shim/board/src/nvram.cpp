// The board's NVRAM: one image at a fixed host address, mapped shared from its file
// so that every store (sysNvRamSet or through the NVRAM window) is in the file as
// soon as it is made and survives the process being killed. The base address never
// changes when the file does, so pointers handed out earlier stay valid.
#include "sysLib.h"
#include "board_regions.h"
#include "shellSym.h"
#include "vxsim.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// The RAM disk inside NVRAM reaches 0x2B004 (336 blocks from 0x1004), past the 128 KiB
// the board has; the guard behind the image keeps a device that uses its whole block
// range in bounds.
constexpr size_t kReserve = 0x2C000;

std::mutex fileLock;

uint8_t* image()
{
    static uint8_t* base = [] {
        void* p = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            std::perror("boardsim: NVRAM");
            std::abort();
        }
        return static_cast<uint8_t*>(p);
    }();
    return base;
}

bool inRange(int length, int offset)
{
    return length >= 0 && offset >= 0 && static_cast<long>(offset) + length <= NV_RAM_SIZE;
}

void useMemory(uint8_t* base)
{
    mmap(base, NV_RAM_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
}

}  // namespace

uint8_t* boardsim::nvramImage()
{
    return image();
}

void boardsimSetNvramFile(const std::string& path)
{
    std::lock_guard<std::mutex> hold(fileLock);
    uint8_t* base = image();
    if (path.empty()) {
        useMemory(base);
        return;
    }
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat st{};
    bool ok = fd >= 0 && fstat(fd, &st) == 0 &&
              (st.st_size >= NV_RAM_SIZE || ftruncate(fd, NV_RAM_SIZE) == 0) &&
              mmap(base, NV_RAM_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    if (!ok) {
        std::fprintf(stderr, "boardsim: NVRAM file %s: %s; NVRAM kept in memory\n", path.c_str(),
                     std::strerror(errno));
        useMemory(base);
    }
    if (fd >= 0)
        close(fd);
}

void boardsimFlushNvram()
{
    msync(image(), NV_RAM_SIZE, MS_SYNC);
}

STATUS sysNvRamGet(char* buffer, int length, int offset)
{
    vxsimTaskStopPoint();   // a task polling NVRAM stops here when asked
    if (!buffer || !inRange(length, offset))
        return ERROR;
    std::memcpy(buffer, image() + offset, length);
    return OK;
}

STATUS sysNvRamSet(const char* buffer, int length, int offset)
{
    vxsimTaskStopPoint();   // a task polling NVRAM stops here when asked
    if (!buffer || !inRange(length, offset))
        return ERROR;
    std::memcpy(image() + offset, buffer, length);
    msync(image(), NV_RAM_SIZE, MS_ASYNC);   // start the write-back; the page cache already holds it
    return OK;
}

char* sysNvRamBase()
{
    return reinterpret_cast<char*>(image());
}

char* usrNvGetBase()
{
    return sysNvRamBase();
}

UINT16 sysNvRamChecksum(const char* bytes, int length)
{
    uint16_t crc = 0xFFFF;
    for (int k = 0; bytes && k < length; ++k) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(bytes[k]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

SHELL_FUNC(sysNvRamGet);
SHELL_FUNC(sysNvRamSet);
SHELL_FUNC(sysNvRamBase);
