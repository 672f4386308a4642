// The log task: logMsg queues a format and six words; the log task formats later.
#pragma once
#include "vxWorks.h"

// Returns the number of bytes queued, or ERROR when the log queue is full.
int logMsg(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
           _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0);
