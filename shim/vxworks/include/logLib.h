// The log task: logMsg queues a format and six words; the log task formats later.
#pragma once
#include "vxWorks.h"

// Returns the number of bytes queued, or ERROR when the log queue is full.
int logMsg(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0, _Vx_usr_arg_t a3 = 0,
           _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0, _Vx_usr_arg_t a6 = 0);

// One argument of logMsgTyped. A word cannot carry a double, so floating-point
// values travel as themselves and "%f", "%e", "%g" print them; a word given to those
// conversions prints 0, a double given to any other conversion is the word 0.
struct LOG_ARG {
    bool isDouble = false;
    _Vx_usr_arg_t word = 0;
    double value = 0.0;
};

// logMsg with up to six typed arguments (missing ones are the word 0); the same
// queue, order and result.
int logMsgTyped(const char* format, const LOG_ARG* args, int count);
