// Test support for the parameter store: a fresh data root with the NVRAM and boot
// disks, small definition files compiled from source text, file helpers, kernel
// log capture and running code in a kernel task.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "boardsim.h"
#include "dbf_compiler.h"
#include "platform/sys_log.h"
#include "platform/tests/run_in_task.h"
#include "ramDrv.h"
#include "taskLib.h"
#include "vxfs.h"
#include "vxsim.h"

namespace storetest {

using Bytes = std::vector<uint8_t>;

inline Bytes compile(const std::string& source)
{
    Bytes dbf;
    std::string error;
    EXPECT_TRUE(dbfCompile(source, "test", dbf, error)) << error;
    return dbf;
}

// A device path ("/startup/x") stands for its file under the data root; a path on no
// device is the host's.
inline std::string onHost(const std::string& path)
{
    std::string host = vxfsHostPath(path.c_str());
    return host.empty() ? path : host;
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(onHost(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(onHost(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t be32(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

inline void putBe32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Recomputes the CRC of a database file whose header is at position 0.
inline void restamp(Bytes& b)
{
    uint32_t crc = dbfCrc32(b.data(), 20);
    crc = dbfCrc32(b.data() + 24, b.size() - 24, crc);
    putBe32(b, 20, crc);
}

using fwtest::LogCapture;

// Ends a store. Queued log messages may name its file names, which the log task reads
// only when it prints them: those are printed first.
template <typename Store>
void dropStore(std::unique_ptr<Store>& store)
{
    vxsimLogFlush();
    store.reset();
}

// Runs fn in a kernel task with room for the store's stack; 0 when it ended, 1 when
// it stopped suspended (a failed assertion), -1 on time-out.
inline int runInTask(std::function<void()> fn)
{
    return fwtest::runInTaskState(std::move(fn), 5000, 256 * 1024, "tStoreTest");
}

// A fresh data root per test with "/nvram", the boot disk "C:\vxBoot" and a volume
// of its own for the start-up directory mounted: the store opens files on volumes only.
class DataRoot {
public:
    DataRoot()
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        // Short names: the store keeps paths of at most 127 characters.
        static int serial = 0;
        root_ = std::filesystem::path(base ? base : "/tmp") /
                ("pdb" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        vxfsResetDevices();
        vxfsSetDataRoot(root_.string());
        boardsimSetNvramFile("");
        mount("/nvram", 254);
        mount("C:\\vxBoot", 20000);
        mount("/startup", 20000);
        semInitForQueueCheckLogMsg();
    }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;
    // Every test makes one: left behind they fill the temporary disk.
    ~DataRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string startupDir() const { return "/startup"; }
    std::string host(const char* devicePath) const { return vxfsHostPath(devicePath); }

private:
    static void mount(const char* name, int blocks)
    {
        BLK_DEV* dev = ramDevCreate(nullptr, 512, blocks, blocks, 0);
        ASSERT_NE(dev, nullptr);
        ASSERT_NE(dosFsMkfs(name, dev), nullptr);
    }

    std::filesystem::path root_;
};

}  // namespace storetest
