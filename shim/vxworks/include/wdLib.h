// Watchdog timers: the routine runs once, at interrupt level, after a delay in ticks.
#pragma once
#include "vxWorks.h"

struct wdog;
typedef struct wdog* WDOG_ID;
typedef void (*WD_ROUTINE)(_Vx_usr_arg_t);

WDOG_ID wdCreate();
STATUS wdStart(WDOG_ID wd, int delayTicks, WD_ROUTINE routine, _Vx_usr_arg_t parameter);
template <typename F>
inline STATUS wdStart(WDOG_ID wd, int delayTicks, F* routine, _Vx_usr_arg_t parameter)
{
    return wdStart(wd, delayTicks, reinterpret_cast<WD_ROUTINE>(reinterpret_cast<void (*)()>(routine)), parameter);
}
STATUS wdCancel(WDOG_ID wd);
STATUS wdDelete(WDOG_ID wd);
