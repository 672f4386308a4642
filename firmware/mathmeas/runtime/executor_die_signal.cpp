#include "mathmeas/runtime/executor_die_signal.h"

#include "posixLib.h"

int executorSendVxWorksDieSignal(int taskId) { return vx_kill(taskId, VX_SIGUSR1); }
