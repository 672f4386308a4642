// Task variables: a task may give a global variable a value of its own. Threads
// share one memory here, so the variable itself is never swapped: a task reads and
// writes its own value through taskVarGet and taskVarSet, and every other task
// (and a task that never added the variable) reads the variable itself. The
// variables are pointer-sized, so a pointer fits.
#pragma once
#include <cstdint>

#include "taskLib.h"

// tid 0 is the calling task. The private value starts as the variable's value.
// OK, or ERROR when the task does not exist or already has the variable.
STATUS taskVarAdd(TASK_ID tid, intptr_t* pVar);
// OK, or ERROR when the task has no private value of the variable.
STATUS taskVarDelete(TASK_ID tid, intptr_t* pVar);
// The task's private value, or the variable's own value when it has none.
intptr_t taskVarGet(TASK_ID tid, intptr_t* pVar);
// OK, or ERROR when the task has no private value of the variable.
STATUS taskVarSet(TASK_ID tid, intptr_t* pVar, intptr_t value);
// Number of private values the task holds.
int taskVarCount(TASK_ID tid);
