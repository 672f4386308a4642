// Interrupt level: locking, context test and connection of service routines.
#pragma once
#include "vxWorks.h"

typedef void (*INT_HANDLER)(_Vx_usr_arg_t);

int intLock();                // returns the key for intUnlock
void intUnlock(int key);
BOOL intContext();            // true inside an interrupt service or watchdog routine
STATUS intConnect(int vector, INT_HANDLER routine, _Vx_usr_arg_t parameter);
template <typename F>
inline STATUS intConnect(int vector, F* routine, _Vx_usr_arg_t parameter)
{
    return intConnect(vector, reinterpret_cast<INT_HANDLER>(reinterpret_cast<void (*)()>(routine)), parameter);
}
STATUS intEnable(int level);
STATUS intDisable(int level);
