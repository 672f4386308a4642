// The firmware's side of the state-machine run time: its failure report goes to the
// platform log and assertion, and the static processes are the seven of the start-up.
#pragma once
#include "sdt.h"
#include "taskLib.h"

// Static processes created by sdtStart so far.
extern int createdProcesses;

// The seven static processes in creation order.
constexpr int SDT_STATIC_PROCESSES = 7;
extern SdtStaticProcess sdtStaticProcesses[SDT_STATIC_PROCESSES];

// Enters the set in the static table under its name (one of the seven); false for
// any other name. A process type registers its set as it is built.
bool sdtRegisterStaticProcess(const xInstanceSet* set);

// The calling task's kernel task id.
TASK_ID getOsTaskId();
