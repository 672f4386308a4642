// A data root of the running test's own (MVL_TEST_TMP/<prefix><pid>_<test>, made
// empty), with the kernel's devices reset and the root set to it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vxfs.h"

inline std::filesystem::path freshTestDataRoot(const char* prefix)
{
    const char* base = std::getenv("MVL_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                                      (std::string(prefix) + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vxfsResetDevices();
    vxfsSetDataRoot(dir.string());
    return dir;
}
