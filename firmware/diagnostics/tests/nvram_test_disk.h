// The NVRAM disk "/nvram" on a RAM device, in a data root of the running test's own
// (MVL_TEST_TMP/<prefix><pid>_<test>, made empty). Returns that folder; the test
// removes it when done.
#pragma once
#include "ramDrv.h"
#include "test_data_root.h"

inline std::filesystem::path mountTestNvram(const char* prefix)
{
    const std::filesystem::path dir = freshTestDataRoot(prefix);
    EXPECT_NE(dosFsMkfs("/nvram", ramDevCreate(nullptr, 512, 254, 254, 0)), nullptr);
    return dir;
}
