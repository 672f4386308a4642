/*
 * Keeps the table that maps a test index to its function, and runs tests through it. Entries are
 * bound by calDiagSetEntry, here from a static initializer at the end. calDiagRun clears the
 * result text, checks the index and passes the test's verdict back unchanged. Tests receive no
 * buffer size; the ones here format within kCalDiagResultBytes, so a caller must provide that much
 * room.
 */
#include "diagnostics/diag_func_table.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/reg_diags.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"

// Zero-filled before any dynamic initializer runs, so other modules can bind their tests during
// static initialization in any order without losing entries. A null function marks an empty slot.
CalDiagEntry CalDiagFuncTable[kCalDiagEntries] = {};

namespace {

constexpr char kPass = 'P';
constexpr char kFail = 'F';

}  // namespace

int32_t illegalTest(TestParams_s* params, char* result)
{
    std::snprintf(result, kCalDiagResultBytes, "ILLEGAL TEST subsysKey=%c", params != nullptr ? params->subsystem : '?');
    return kFail;
}

// The verdict decides the text as well: a pass leaves the result empty, while a fail names the
// function through #name.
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

int32_t twoGHz50OhmOvldConf(TestParams_s* params, char* result)
{
    constexpr int32_t kCouplingOff = 0;
    constexpr int32_t kAllFlags = 15;
    constexpr int kSettleTicks = 5;
    const RaxRegister* coupling = attenuatorRegister(ATTENUATOR_Coupling);
    int32_t saved[4];
    RaxDeferredList list = nullptr;
    for (int ch = 3; ch >= 0; --ch) {
        // Each coupling is read before its own write is added to the list, so saved holds the
        // setting to put back. The off writes are gathered for all four channels and carried out
        // together, followed by a wait of 5 ticks before the status is read.
        saved[ch] = raxRead(coupling, 0, ch);
        raxWrite(coupling, 0, ch, kCouplingOff, &list);
    }
    raxConsumeDeferredList(&list);
    taskDelay(kSettleTicks);
    const int32_t status = raxRead(gtlRegister(GTL_OVLDIS), 0, 0);
    // The couplings are restored before the verdict is formed, so a failing test puts them back
    // too. A status of 0x7 instead of 0xf gives "stuck; status = 0x7" and 'F'.
    for (int ch = 3; ch >= 0; --ch)
        raxWrite(coupling, 0, ch, saved[ch], &list);
    raxConsumeDeferredList(&list);
    const bool ok = status == kAllFlags;
    if (!ok || (params != nullptr && params->verbose != 0))
        std::snprintf(result, kCalDiagResultBytes, "50 ohm Overload %s; status = 0x%x", ok ? "OK" : "stuck",
                      static_cast<unsigned>(status));
    else
        result[0] = '\0';
    return ok ? kPass : kFail;
}

bool calDiagSetEntry(int32_t index, CalDiagFunc function)
{
    if (index < 0 || index >= kCalDiagEntries)
        return false;
    // Overwrites whatever was bound at this index; a null function empties the slot again.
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
    // Empty slots hold null, so without this check a null argument would match the first of them.
    // For a function bound twice, the lowest index is returned.
    if (function == nullptr)
        return nullptr;
    for (const CalDiagEntry& entry : CalDiagFuncTable)
        if (entry.function == function)
            return &entry;
    return nullptr;
}

int32_t calDiagRun(int32_t index, TestParams_s* params, char* result, int32_t resultSize)
{
    // Without room for even a terminator, the run fails and result is not touched.
    if (resultSize <= 0)
        return kFail;
    std::memset(result, 0, static_cast<size_t>(resultSize));
    if (index < 0 || index >= kCalDiagEntries || CalDiagFuncTable[index].function == nullptr) {
        std::snprintf(result, static_cast<size_t>(resultSize), "no test at index %d", static_cast<int>(index));
        return kFail;
    }
    return CalDiagFuncTable[index].function(params, result);
}

// The table's own entries; the modules that own the other tests bind theirs.
namespace {
const bool kOwnEntriesSet = [] {
    // The position in this array is the table index, so the order matters, and the loop bound of
    // 10 must follow its length.
    const CalDiagFunc own[] = {illegalTest,       testProcStub_Pass, testProcStub_Fail, testDsyStub_Pass,
                               testDsyStub_Fail,  testAcqStub_Pass,  testAcqStub_Fail,  testTrigStub_Pass,
                               testTrigStub_Fail, testMiscStub_Pass, testMiscStub_Fail};
    for (int32_t id = 0; id <= 10; ++id)
        calDiagSetEntry(id, own[id]);
    // Register diagnostics: the thirteen tested devices, full tests then walks.
    const CalDiagFunc registers[] = {
#define REG_DIAG_FULL(name) testReg##name,
        REG_DIAG_DEVICES(REG_DIAG_FULL)
#undef REG_DIAG_FULL
#define REG_DIAG_WALK(name) testRegWalk##name,
        REG_DIAG_DEVICES(REG_DIAG_WALK)
#undef REG_DIAG_WALK
    };
    // The device list is expanded twice, so with thirteen devices the full tests take 11 to 23 and
    // the walks 24 to 36. For example, k = 13 puts the first walk at 24. Another device would push
    // the walks into index 37, which is bound next.
    for (int32_t k = 0; k < 2 * kRegDiagDevices; ++k)
        calDiagSetEntry(11 + k, registers[k]);
    calDiagSetEntry(37, dspForcedBus);
    calDiagSetEntry(38, acqProcThermistor);
    calDiagSetEntry(39, twoGHz50OhmOvldConf);
    return true;
}();
}  // namespace

SHELL_FUNC(calDiagRun);
