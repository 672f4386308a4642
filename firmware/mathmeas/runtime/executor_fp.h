// Floating-point environment of the tasks that evaluate settings and results.
#pragma once

// The calling task: exception mode 0, no exception flags, round to nearest.
void setupExecutorToHandleFloatingPointNumbers();
