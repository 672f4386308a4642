// Runs one shell call in a kernel task of its own, so that an assertion or a debug
// break in the called code suspends that task and not the shell.
#pragma once
#include <string>
#include <vector>
#include "shellSym.h"

struct ShellCallOutcome {
    enum Status { Returned, Suspended, Ended, SpawnFailed } status = Returned;   // Ended: the task ended without returning
    ShellValue result;
    int taskId = 0;
    std::string taskName;
};

// A function from the typed table, called with its real signature.
ShellCallOutcome shellCallTyped(const ShellSym& sym, const std::vector<ShellValue>& args);
// Any other function: called with ten word arguments (missing ones are 0).
ShellCallOutcome shellCallWords(void* function, const std::vector<intptr_t>& words);

constexpr size_t kShellMaxArgs = 10;
