// Interrupting an executor's task from its net manager.
#pragma once

// Sends the kernel signal SIGUSR1 (30) to that task only; the result is not used.
int executorSendVxWorksDieSignal(int taskId);
