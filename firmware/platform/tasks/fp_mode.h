// Floating-point modes of the calling task: the exception mode (machine state
// register), the exception enables and the rounding mode (floating-point status
// and control register), and the initial status given to new tasks.
#pragma once
#include "taskLib.h"
#include "vxWorks.h"

constexpr UINT32 FP_EXC_MODE_MASK = 0x900;   // MSR FE0 0x800, FE1 0x100
constexpr UINT32 FP_EXC_ENABLE_VE = 0x80;
constexpr UINT32 FP_EXC_ENABLE_OE = 0x40;
constexpr UINT32 FP_EXC_ENABLE_UE = 0x20;
constexpr UINT32 FP_EXC_ENABLE_ZE = 0x10;
constexpr UINT32 FP_EXC_ENABLE_XE = 0x08;
constexpr UINT32 FP_NON_IEEE_NI = 0x04;
constexpr UINT32 FP_ROUND_MASK = 0x03;       // 0 nearest, 1 zero, 2 +inf, 3 -inf

// Status given to tasks created after overrideFPdefaults; 0x10 (zero-divide
// enable) at load.
extern UINT32 DefaultFPCSR;

UINT32 getFpExcMode();
void setFpExcMode(UINT32 mode);    // replaces the bits of 0x900 with mode & 0x900
UINT32 getFpExc();                 // the status register's low byte
void setFpExc(UINT32 bits);        // low byte := bits & 0xFC (rounds to nearest)
UINT32 getFpRoundMode();
void setFpRoundMode(UINT32 mode);  // rounding bits := mode & 3

// Start-up: installs fpModeReeducator as a task-creation hook.
void overrideFPdefaults();
// Runs in each new task before its entry: its status becomes DefaultFPCSR.
void fpModeReeducator(TASK_ID newTask);
