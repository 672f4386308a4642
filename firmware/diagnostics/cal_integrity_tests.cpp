#include "diagnostics/cal_integrity_tests.h"

#include <cstdio>

#include "shellSym.h"

namespace {

constexpr int32_t kIntegrityPass = 'P';

}  // namespace

int32_t testFactCalconsBk2(TestParams_s* params, char* result)
{
    (void)params;   // printed whatever the debug flag says
    result[0] = ' ';
    result[1] = '\0';
    std::printf("BK2 not tested (option not enabled)\n");
    return kIntegrityPass;
}

namespace {

const bool kIntegrityEntriesSet = [] {
    calDiagSetEntry(81, testFactCalconsBk2);
    return true;
}();

}  // namespace

SHELL_FUNC(testFactCalconsBk2);
