// Test support for the NVRAM disk and configuration values: a fresh data root with
// the boot disk mounted and zeroed NVRAM in memory, raw NVRAM access, and running
// firmware code in a task that may stop on an assertion.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "boardsim.h"
#include "platform/nvram_file_sys.h"
#include "platform/sys_log.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "sysLib.h"
#include "taskLib.h"
#include "vxfs.h"
#include "vxsim.h"

namespace nvramtest {

// Runs fn in a task; 0 when it ended, 1 when it stopped on an assertion (the task
// is deleted then), -1 on time-out.
inline int runTask(std::function<void()> fn)
{
    TASK_ID tid = fwtest::spawnFunction("tNvTest", &fn);
    if (tid == ERROR)
        return -1;
    int r = vxsimTaskWait(tid, 5000);
    if (r == 1) {
        taskDelete(tid);
        vxsimTaskWait(tid, 5000);
    }
    return r;
}

inline std::vector<uint8_t> nvBytes(int offset, int length)
{
    std::vector<uint8_t> bytes(length);
    EXPECT_EQ(OK, sysNvRamGet(reinterpret_cast<char*>(bytes.data()), length, offset));
    return bytes;
}

inline void setNvBytes(int offset, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(OK, sysNvRamSet(reinterpret_cast<const char*>(bytes.data()),
                              static_cast<int>(bytes.size()), offset));
}

inline uint32_t statusWord()
{
    auto b = nvBytes(0x1000, 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

inline void setStatusWord(uint32_t word)
{
    setNvBytes(0x1000, {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                        static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
}

inline std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeHostFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh data root with the boot disk "C:\vxBoot", no "/nvram" device yet, zeroed
// NVRAM, the board's default versions and the switches off.
class NvramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        static int serial = 0;
        root_ = std::filesystem::path(base ? base : "/tmp") /
                ("nvr" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        vxfsResetDevices();
        vxfsSetDataRoot(root_.string());
        boardsimSetNvramFile("");
        boardsimSetBspRev("1.0.7.0");
        boardsimSetBootRomVersion("1.0.7.0");
        BLK_DEV* boot = ramDevCreate(nullptr, 512, 20000, 20000, 0);
        ASSERT_NE(boot, nullptr);
        ASSERT_NE(dosFsMkfs("C:\\vxBoot", boot), nullptr);
        semInitForQueueCheckLogMsg();
        NvramClearNvram = 0;
        NvramClearDb = 0;
    }

    void TearDown() override
    {
        NvramClearNvram = 0;
        NvramClearDb = 0;
        boardsimSetBspRev("1.0.7.0");
        boardsimSetBootRomVersion("1.0.7.0");
        vxfsResetDevices();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path root_;
    fwtest::LogCapture log;
};

}  // namespace nvramtest
