#include "mathmeas/runtime/executor_fp.h"

#include "platform/fp_mode.h"

void setupExecutorToHandleFloatingPointNumbers()
{
    setFpExcMode(0);
    setFpExc(0);
    setFpRoundMode(0);
}
