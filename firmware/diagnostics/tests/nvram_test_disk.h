// The NVRAM disk "/nvram" on a RAM device, in a data root of the running test's own
// (MVL_TEST_TMP/<prefix><pid>_<test>, made empty). Returns that folder; the test
// removes it when done.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ramDrv.h"
#include "vxfs.h"

inline std::filesystem::path mountTestNvram(const char* prefix)
{
    const char* base = std::getenv("MVL_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                                      (std::string(prefix) + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vxfsResetDevices();
    vxfsSetDataRoot(dir.string());
    EXPECT_NE(dosFsMkfs("/nvram", ramDevCreate(nullptr, 512, 254, 254, 0)), nullptr);
    return dir;
}
