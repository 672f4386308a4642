#include "diagnostics/diag_func_table.h"

#include <cstdio>
#include <cstring>

#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_log.h"
#include "shellSym.h"

CalDiagEntry CalDiagFuncTable[kCalDiagEntries] = {};

namespace {

constexpr char kPass = 'P';
constexpr char kFail = 'F';

// Registers that only latch what is stored: writing them starts nothing.
constexpr DemuxRegisterIndex kPlainRegisters[] = {
    DEMUX_AGSTARTLSB, DEMUX_AGSTOPLSB, DEMUX_DFACTLSBS, DEMUX_DFACTMSBS, DEMUX_RASTBASE,  DEMUX_MAPBASEREG,
    DEMUX_BUFFER0,    DEMUX_BUFBASE1REG, DEMUX_BUFFSTOP, DEMUX_COMPMANT, DEMUX_SOFTCLIPVAL,
};

uint32_t widthMask(const RaxRegister* r)
{
    return r->width >= 32 ? 0xFFFFFFFFu : (1u << r->width) - 1;
}

// Writes each value to each plain register of demux 1 to 4 and reads it back.
template <typename Values>
int32_t testRegisters(char* result, const char* testName, Values values)
{
    result[0] = '\0';
    for (int32_t k = 1; k <= 4; ++k) {
        for (DemuxRegisterIndex index : kPlainRegisters) {
            const RaxRegister* r = demuxRegister(index);
            const uint32_t mask = widthMask(r);
            const int32_t saved = raxRead(r, k, 0);
            bool failed = false;
            values(mask, [&](uint32_t v) {
                if (failed)
                    return;
                raxWrite(r, k, 0, static_cast<int32_t>(v & mask), nullptr);
                const uint32_t got = static_cast<uint32_t>(raxRead(r, k, 0)) & mask;
                if (got != (v & mask)) {
                    std::snprintf(result, kCalDiagResultBytes, "%s: demux %d %s wrote 0x%04x read 0x%04x", testName,
                                  static_cast<int>(k), r->name, static_cast<unsigned>(v & mask),
                                  static_cast<unsigned>(got));
                    failed = true;
                }
            });
            raxWrite(r, k, 0, saved, nullptr);
            if (failed)
                return kFail;
        }
    }
    return kPass;
}

}  // namespace

int32_t illegalTest(TestParams_s* params, char* result)
{
    std::snprintf(result, kCalDiagResultBytes, "ILLEGAL TEST subsysKey=%c", params != nullptr ? params->subsystem : '?');
    return kFail;
}

#define CAL_DIAG_STUB(name, verdict)                                              \
    int32_t name(TestParams_s*, char* result)                                     \
    {                                                                             \
        if ((verdict) == kPass)                                                   \
            result[0] = '\0';                                                     \
        else                                                                      \
            std::snprintf(result, kCalDiagResultBytes, "error message from " #name); \
        return verdict;                                                           \
    }
CAL_DIAG_STUB(testProcStub_Pass, kPass)
CAL_DIAG_STUB(testProcStub_Fail, kFail)
CAL_DIAG_STUB(testDsyStub_Pass, kPass)
CAL_DIAG_STUB(testDsyStub_Fail, kFail)
CAL_DIAG_STUB(testAcqStub_Pass, kPass)
CAL_DIAG_STUB(testAcqStub_Fail, kFail)
CAL_DIAG_STUB(testTrigStub_Pass, kPass)
CAL_DIAG_STUB(testTrigStub_Fail, kFail)
CAL_DIAG_STUB(testMiscStub_Pass, kPass)
CAL_DIAG_STUB(testMiscStub_Fail, kFail)
#undef CAL_DIAG_STUB

int32_t dspForcedBus(TestParams_s* params, char* result)
{
    if (params != nullptr && params->verbose != 0)
        SYS_logMsg("dspForcedBus\n");
    std::snprintf(result, kCalDiagResultBytes, "Unimplemented test");
    return kFail;
}

int32_t acqProcThermistor(TestParams_s*, char* result)
{
    std::snprintf(result, kCalDiagResultBytes, "Not Implemented");
    return kFail;
}

bool calDiagSetEntry(int32_t index, CalDiagFunc function)
{
    if (index < 0 || index >= kCalDiagEntries)
        return false;
    CalDiagFuncTable[index] = {index, function};
    return true;
}

CalDiagFunc calDiagGetFuncPtr(int32_t id)
{
    const CalDiagEntry* entry = calDiagGetFuncTableEntryById(id);
    return entry != nullptr ? entry->function : nullptr;
}

const CalDiagEntry* calDiagGetFuncTableEntryById(int32_t id)
{
    if (id < 0 || id >= kCalDiagEntries || CalDiagFuncTable[id].function == nullptr)
        return nullptr;
    return &CalDiagFuncTable[id];
}

const CalDiagEntry* calDiagGetFuncTableEntryByFunc(CalDiagFunc function)
{
    if (function == nullptr)
        return nullptr;
    for (const CalDiagEntry& entry : CalDiagFuncTable)
        if (entry.function == function)
            return &entry;
    return nullptr;
}

int32_t calDiagRun(int32_t index, TestParams_s* params, char* result, int32_t resultSize)
{
    if (resultSize <= 0)
        return kFail;
    std::memset(result, 0, static_cast<size_t>(resultSize));
    if (index < 0 || index >= kCalDiagEntries || CalDiagFuncTable[index].function == nullptr) {
        std::snprintf(result, static_cast<size_t>(resultSize), "no test at index %d", static_cast<int>(index));
        return kFail;
    }
    return CalDiagFuncTable[index].function(params, result);
}

int32_t testRegDEMUX(TestParams_s*, char* result)
{
    return testRegisters(result, "testRegDEMUX", [](uint32_t, auto visit) {
        for (uint32_t v : {0x0000u, 0xFFFFu, 0xAAAAu, 0x5555u})
            visit(v);
    });
}

int32_t testRegWalkDEMUX(TestParams_s*, char* result)
{
    return testRegisters(result, "testRegWalkDEMUX", [](uint32_t mask, auto visit) {
        for (uint32_t b = 0; b < 16; ++b)
            if (mask & (1u << b))
                visit(1u << b);
    });
}

// The table's own entries; the modules that own the other tests bind theirs.
namespace {
const bool kOwnEntriesSet = [] {
    const CalDiagFunc own[] = {illegalTest,       testProcStub_Pass, testProcStub_Fail, testDsyStub_Pass,
                               testDsyStub_Fail,  testAcqStub_Pass,  testAcqStub_Fail,  testTrigStub_Pass,
                               testTrigStub_Fail, testMiscStub_Pass, testMiscStub_Fail};
    for (int32_t id = 0; id <= 10; ++id)
        calDiagSetEntry(id, own[id]);
    calDiagSetEntry(15, testRegDEMUX);
    calDiagSetEntry(28, testRegWalkDEMUX);
    calDiagSetEntry(37, dspForcedBus);
    calDiagSetEntry(38, acqProcThermistor);
    return true;
}();
}  // namespace

SHELL_FUNC(calDiagRun);
SHELL_FUNC(testRegDEMUX);
SHELL_FUNC(testRegWalkDEMUX);
