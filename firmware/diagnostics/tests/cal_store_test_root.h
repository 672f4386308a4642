// A data root of the running test's own (MVL_TEST_TMP/<prefix><pid>_<test>, made
// empty) for the calibration-constant store's bank files, with every bank back at
// its factory values and statistics.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "diagnostics/cal_bank_store.h"
#include "ramDrv.h"
#include "vxfs.h"

inline std::filesystem::path useFreshCalStoreRoot(const char* prefix)
{
    const char* base = std::getenv("MVL_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") /
                                      (std::string(prefix) + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vxfsResetDevices();
    vxfsSetDataRoot(dir.string());
    EXPECT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
    for (int32_t bank = 0; bank < 18; ++bank)
        cc_toFactoryBank(bank, 0);
    spcExtendedMismatch = 0;
    return dir;
}
