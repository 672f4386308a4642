#include "platform/fp_mode.h"

#include "shellSym.h"
#include "sysLib.h"

UINT32 DefaultFPCSR = FP_EXC_ENABLE_ZE;

UINT32 getFpExcMode()
{
    return vxMsrGet() & FP_EXC_MODE_MASK;
}

void setFpExcMode(UINT32 mode)
{
    vxMsrSet((vxMsrGet() & ~FP_EXC_MODE_MASK) | (mode & FP_EXC_MODE_MASK));
}

UINT32 getFpExc()
{
    return vxFpscrGet() & 0xFF;
}

void setFpExc(UINT32 bits)
{
    vxFpscrSet((vxFpscrGet() & ~0xFFu) | (bits & 0xFC));
}

UINT32 getFpRoundMode()
{
    return vxFpscrGet() & FP_ROUND_MASK;
}

void setFpRoundMode(UINT32 mode)
{
    vxFpscrSet((vxFpscrGet() & ~FP_ROUND_MASK) | (mode & FP_ROUND_MASK));
}

void fpModeReeducator(TASK_ID /*newTask: the hook runs in it*/)
{
    vxFpscrSet(DefaultFPCSR);
}

void overrideFPdefaults()
{
    taskCreateHookAdd(fpModeReeducator);
}

SHELL_FUNC(overrideFPdefaults);
SHELL_VAR(DefaultFPCSR);
