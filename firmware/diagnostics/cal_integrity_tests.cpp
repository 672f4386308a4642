#include "diagnostics/cal_integrity_tests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_service_banks.h"
#include "diagnostics/cal_statuses.h"
#include "shellSym.h"

namespace {

constexpr int32_t kIntegrityPass = 'P';
constexpr int32_t kIntegrityFail = 'F';
constexpr uint32_t kSpcBanks = 0x17E00;   // banks 9 to 16
constexpr size_t kResultBytes = 80;

bool printing(const TestParams_s* params)
{
    return params != nullptr && reinterpret_cast<const uint8_t*>(params)[3] != 0;
}

int32_t fail(const TestParams_s* params, char* result, const std::string& text)
{
    std::snprintf(result, kResultBytes, "%s", text.c_str());
    if (printing(params))
        std::printf("%s\n", result);
    return kIntegrityFail;
}

}  // namespace

int32_t testFactCalcons(TestParams_s* params, char* result)
{
    result[0] = ' ';
    result[1] = '\0';
    if (printing(params))
        std::printf("Checking integity of saved  values:\n");
    if ((calConStatus & (1 << CC_SERVICE_BANK)) != 0)
        return fail(params, result, "1: Factory calibration values invalid.");
    if (printing(params))
        std::printf("Checking Status of Factory values:\n");
    std::string failed;
    if (cvrCalStatus != 2)
        failed += "CVR,";
    if (freqCalStatus != 2)
        failed += "HF,";
    if (pulseTriggerCalStatus != 2)
        failed += "Trigger,";
    if (!failed.empty())
        return fail(params, result, "2: Factory " + failed + " values Failed.");
    if (printing(params))
        std::printf("Factory Calibration values : OK\n");
    return kIntegrityPass;
}

int32_t testSpcCalcons(TestParams_s* params, char* result)
{
    result[0] = ' ';
    result[1] = '\0';
    if ((static_cast<uint32_t>(calConStatus) & kSpcBanks) != 0)
        return fail(params, result, "1: SPC data values invalid. (Run SPC to correct)");
    if ((spcExtendedMismatch & kSpcBanks) != 0)
        return fail(params, result, "2: SPC inconsistent with Factory cal. (Run SPC to correct)");
    if (printing(params))
        std::printf("SPC compensation data values : OK\n");
    return kIntegrityPass;
}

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
    calDiagSetEntry(79, testFactCalcons);
    calDiagSetEntry(80, testSpcCalcons);
    calDiagSetEntry(81, testFactCalconsBk2);
    return true;
}();

}  // namespace

SHELL_FUNC(testFactCalcons);
SHELL_FUNC(testSpcCalcons);
SHELL_FUNC(testFactCalconsBk2);
