// The debugging access of the register layer: per-member trace and break-point
// modes, the writer and reader of kind 0 that honour them, and the break that holds
// a task until raxDbgContinue is called from another task (normally the shell).
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

enum RaxActivity { RAX_ACTIVITY_READ = 0, RAX_ACTIVITY_WRITE = 1, RAX_ACTIVITY_COMMIT = 2 };
// "reading from", "writing to", "committing", by activity.
extern const char* const Activities[3];

// Modes: 0 no action, 1 log, 2 break before the access, 3 also before its commit.
// Any non-zero mode switches all access to the debugging kinds.
void raxControl(const RaxRegister* reg, int instance, int member, int writeMode, int readMode);
// Logs the break and waits for raxDbgContinue; does nothing at interrupt level.
void raxBreak(const RaxRegister* reg, int instance, int member, int activity);
void raxDbgContinue();

void raxDebuggingWrite(const RaxRegister* reg, int instance, int member, int32_t value,
                       RaxDeferredList* list);
int32_t raxDebuggingRead(const RaxRegister* reg, int instance, int member);
