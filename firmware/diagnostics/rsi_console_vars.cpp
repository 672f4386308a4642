/*
 * Holds the console's variables and copies between them and the manager. Results arrive through
 * the mirror functions, with the request word cleared last, as it tells the console that the rest
 * is complete. In the other direction calDiagUpdateRsiData copies the settings into calDiagInputs
 * and sets rtlCalDiagRequest after them.
 */
#include "diagnostics/rsi_console_vars.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/cal_diag_exec.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

RsiConsoleVars rsiVars;

void rsiMirrorLoops(int32_t loops) { rsiVars.numLoops = static_cast<uint32_t>(loops); }

void rsiMirrorItem(int32_t item, uint32_t failures, const char* resultId)
{
    // Items count from 1: item 1 goes to element 0, and item 15 to element 14.
    const int32_t index = item - 1;
    SYS_ASSERT(index < DIAG_MAX_ITEMS);
    // A request without a selection (item 0) publishes as a scalar: no item of the console.
    if (index < 0)
        return;
    rsiVars.itemFailures[index] = failures;
    std::snprintf(rsiVars.itemResultIds[index], DIAG_MAX_RSLTID_LEN, "%s", resultId);
}

void rsiMirrorFinal(const char* returnMessage, const char* resultId)
{
    std::snprintf(rsiVars.resultMsg, sizeof rsiVars.resultMsg, "%s", returnMessage);
    std::snprintf(rsiVars.resultId, sizeof rsiVars.resultId, "%s", resultId);
    // The release store makes both texts visible to a reader that loads the 0 with acquire.
    rsiVars.runState.store(0, std::memory_order_release);
}

void rsiMirrorRequestDone() { rsiVars.request.store(CAL_DIAG_NO_REQUEST, std::memory_order_release); }

uint8_t getHwSwitchOptions() { return rsiVars.hwSwitchOptions; }

void calDiagUpdateRsiData()
{
    CalDiagRequestInputs& in = calDiagInputs;
    in.calSubsystem = rsiVars.calSubsystem;
    in.calChannel = rsiVars.calChannel;
    std::memcpy(in.testKey, rsiVars.testKey, sizeof in.testKey);
    // A key that fills all its characters has no terminator, so the last one is overwritten.
    in.testKey[sizeof in.testKey - 1] = '\0';
    in.clearFailures = rsiVars.clearFailures;
    in.loop = rsiVars.loop;
    in.halt = rsiVars.halt;
    in.guardBand = rsiVars.guardBand;
    in.debug = rsiVars.debug;
    in.console = rsiVars.console;
    in.level = static_cast<int32_t>(rsiVars.level);
    in.selSubsys = static_cast<int32_t>(rsiVars.selSubsys);
    in.selArea = static_cast<int32_t>(rsiVars.selArea);
    in.selTest = static_cast<int32_t>(rsiVars.selTest);
    in.selLast = static_cast<int32_t>(rsiVars.selLast);
    rtlCalDiagRequest = rsiVars.request.load();
}

SHELL_FUNC(calDiagUpdateRsiData);
SHELL_FUNC(getHwSwitchOptions);
