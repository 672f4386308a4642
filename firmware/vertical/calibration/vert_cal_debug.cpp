/*
 * Shell commands that steer running calibrations and take single readings by hand. spcDbgControl
 * fills the switch table the calibration tasks consult, and vertDbgCalResume gives the semaphore a
 * task waits on at a break. Both measuring commands go through one helper that works on the
 * calibrations' shared deferral list.
 */
#include "vertical/vert_cal_debug.h"

#include <cstdio>

#include "acquisition/cal_acquire.h"
#include "platform/hw/rax_deferral.h"
#include "semLib.h"
#include "shellSym.h"
#include "vertical/vert_cal_task.h"

namespace {

const char kUsage[] =
    "\nUseage: spcDbgControl(ID, indexMask, phaseMask)\n"
    "\tID == 1: Control `break on error' feature\n"
    "\tID == 2: Control logging of calconstant changes\n"
    "\tID == 3: Control logging of measurements\n"
    "\tID == 4: Control logging of CVR settings\n"
    "\tID == 5: Control logging of hardware changes\n"
    "\tID == 6: Control logging of Track&Hold mode changes\n"
    "\tID == 7: Control logging of peak detect measurements\n"
    "\tID == 8: Control enabling of SPC debug breakpoint\n"
    "\n"
    "  indexMask: binary bit-mask specifying the indices of all the concurrently-\n"
    "             executing calibration threads the control should apply to\n"
    "\n"
    "  phaseMask: binary bit-mask of the SPC steps during which it should apply.\n"
    "             The bit positions for specifying these 'steps' corresponds to\n"
    "             the order of execution of the 'SPC steps', but not all 'steps'\n"
    "             use this mechanism for controlling their output.\n"
    "             Here are the bit positions of those that do:\n"
    "       OverloadCal: 1<<2\t\tChannelCalPart1: 1<<3\n"
    "    A/D Bias Part1: 1<<4\t\t  A/D BiasPart2: 1<<7\n"
    "    A/D Bias Part3: 1<<9\t\tChannelCalPart2: 1<<10\n"
    "\n";

void printAcquireFailure(void*) { std::printf("Acquire failure!\n"); }

// Bounded like the calibrations' own acquisitions: a board that never completes
// must not hang the shell.
void measureAndPrint(int32_t mask)
{
    // Queued register writes have to reach the hardware first, or the reading would show the old
    // settings.
    raxConsumeDeferredList(&VertCalTask::deferList);
    // The mean is read only after a result of 0, so a failed acquisition prints no leftover value.
    if (calAcqMeanValuesRetried(vertCalAcquireTries, &printAcquireFailure, nullptr) == 0)
        std::printf("Measurement: %.6g.\n", calGetMeanFromAtoD(mask));
}

}  // namespace

int32_t spcDbgControl(int32_t id, uint32_t indexMask, uint32_t phaseMask)
{
    // The VxWorks shell passes 0 for arguments left out, so a bare call lands here.
    if (id == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The cast comes before the modulo, so no ID indexes outside the table: with eight switches,
    // ID 9 wraps to switch 0 and ID -1 to switch 6.
    VertSPCswitch& sw = vertSPCswitches[static_cast<uint32_t>(id - 1) % SPC_SWITCH_QTY];
    // Both masks are replaced, not merged. A zero in either turns the switch off, since the test
    // wants a match in both.
    sw.indexMask = indexMask;
    sw.phaseMask = phaseMask;
    return id;
}

void spcDbgHelp()
{
    std::fputs("\nUseful SPC debugging functions are:\n\tspcDbgControl   - invoke with no args for help\n"
               "\tvertDbgCalResume\n\tvertDbgMeasure(digMask)\n\tvertDbgMeasureChan(chanIndex)\n\n"
               "Useful variables are:\n\tvertCalBreakpoint, VertSliverDebug\n\n",
               stdout);
}

void vertDbgCalResume()
{
    // Null until the first VertCalTask has been constructed.
    if (VertCalTask::breakpointSem != nullptr)
        semGive(VertCalTask::breakpointSem);
}

void vertDbgMeasure(int32_t digitizer) { measureAndPrint(digitizer); }

void vertDbgMeasureChan(int32_t channel) { measureAndPrint(calGetAtoDforChan(channel)); }

SHELL_FUNC(spcDbgControl);
SHELL_FUNC(spcDbgHelp);
SHELL_FUNC(vertDbgCalResume);
SHELL_FUNC_AS("vCalResume", &vertDbgCalResume);
SHELL_FUNC(vertDbgMeasure);
SHELL_FUNC_AS("vDbgCalMeasure", &vertDbgMeasure);
SHELL_FUNC(vertDbgMeasureChan);
SHELL_FUNC(SPC_testSwitchForMask);
SHELL_FUNC(SPC_testSwitchForIndex);
