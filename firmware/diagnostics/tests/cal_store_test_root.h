// A data root of the running test's own (MVL_TEST_TMP/<prefix><pid>_<test>, made
// empty) for the calibration-constant store's bank files, with every bank back at
// its factory values and statistics.
#pragma once
#include "diagnostics/cal_bank_store.h"
#include "ramDrv.h"
#include "test_data_root.h"

inline std::filesystem::path useFreshCalStoreRoot(const char* prefix)
{
    const std::filesystem::path dir = freshTestDataRoot(prefix);
    EXPECT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
    for (int32_t bank = 0; bank < 18; ++bank)
        cc_toFactoryBank(bank, 0);
    spcExtendedMismatch = 0;
    return dir;
}
