// The calibration-constant integrity tests run through the function table.
#include "diagnostics/cal_integrity_tests.h"

#include <gtest/gtest.h>

#include <string>

TEST(CalIntegrityTests, SecondFactoryBankIsNotTestedAndSaysSoWhateverTheDebugFlag)
{
    for (char verbose : {'\0', '\1'}) {
        TestParams_s params = {'1', 0, 0, verbose, 0};
        char result[kCalDiagResultBytes] = "stale text";
        testing::internal::CaptureStdout();
        EXPECT_EQ('P', calDiagRun(81, &params, result, sizeof result)) << int(verbose);
        EXPECT_EQ("BK2 not tested (option not enabled)\n", testing::internal::GetCapturedStdout());
        EXPECT_STREQ(" ", result);
    }
    EXPECT_EQ(&testFactCalconsBk2, calDiagGetFuncPtr(81));
}
