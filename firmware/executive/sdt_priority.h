// The scheduling priorities process tasks take once running (POSIX numbering,
// higher runs first): a net manager runs before its executors, and both after the
// tasks at kernel priority 100 at which every process task is spawned.
#pragma once

constexpr int SDT_EXECUTOR_POSIX_PRIORITY = 105;   // kernel priority 150
constexpr int SDT_NETMGR_POSIX_PRIORITY = 115;     // kernel priority 140

// Set the calling task's priority; a failing change fails an assertion.
void sdtSetExecutorDefaultPriority();
void sdtSetNetMgrDefaultPriority();
