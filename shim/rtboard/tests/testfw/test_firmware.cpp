// A stand-in firmware object for the shell's tests: typed functions (floating-point
// arguments among them), plain C functions and data, and calls that never return.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shellSym.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

double scaleBy(double value, int factor) { return value * factor; }
float halfOf(float value) { return value / 2; }
int sum3(int a, int b, int c) { return a + b + c; }
int suspendSelf()
{
    taskSuspend(0);   // what a failed assertion does to its task
    return 1;
}
int endTask() { taskExit(5); }
// The hardware fault is what is tested: UndefinedBehaviorSanitizer must not catch it first.
__attribute__((no_sanitize("null"))) void writeThroughNull() { *static_cast<volatile int*>(nullptr) = 1; }
// Spawns "tFaulty", which faults at once; returns its id once the fault has stopped it.
TASK_ID faultInTask()
{
    TASK_ID tid = taskSpawn("tFaulty", 100, 0, 0, writeThroughNull);
    vxsimTaskWait(tid, 5000);
    return tid;
}
double gain = 1.25;
int counter = 0;
int bump() { return ++counter; }

}  // namespace

SHELL_FUNC(scaleBy);
SHELL_FUNC(halfOf);
SHELL_FUNC(sum3);
SHELL_FUNC(suspendSelf);
SHELL_FUNC(endTask);
SHELL_FUNC(faultInTask);
SHELL_FUNC(bump);
SHELL_VAR(gain);
SHELL_VAR(counter);

extern "C" {

int testfwData = 17;
extern const int testfwLimit;
const int testfwLimit = 99;
char testfwText[64];

intptr_t testfwWordSum(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g,
                       intptr_t h, intptr_t i, intptr_t j)
{
    return a + b + c + d + e + f + g + h + i + j;
}

int testfwRemember(const char* text)
{
    std::strncpy(testfwText, text, sizeof testfwText - 1);
    return static_cast<int>(std::strlen(text));
}

void testfwPoke(int* where, int value)
{
    *where = value;
}

// Whether the kernel's shell lock is held while this runs.
int testfwShellLocked()
{
    return vxsimShellLocked() ? 1 : 0;
}

int testfwSay(const char* text)
{
    std::printf("testfw says %s\n", text);
    std::fflush(stdout);
    return 0;
}

}  // extern "C"
