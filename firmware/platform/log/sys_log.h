// Writing to the kernel's log task: queued (SYS_logMsg) and synchronous
// (SYS_syncLogMsg, which returns only after the log task has printed).
#pragma once
#include "semLib.h"
#include "vxWorks.h"

// Shell switch: non-zero prefixes every message with "'<tick count> ".
extern int logMsgTickPrint;
// Serialises the queuing of synchronous messages; made by semInitForQueueCheckLogMsg.
extern SEM_ID semQueueCheckLogMsg;

// Queues one message; the kernel logMsg result (ERROR when the queue is full).
int SYS_logMsg(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0,
               _Vx_usr_arg_t a3 = 0, _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0,
               _Vx_usr_arg_t a6 = 0);

// Queues one message with ">> " in front and waits until it has been printed.
// At most five conversions of the caller's own; the composed text fits 256 bytes.
int SYS_syncLogMsg(const char* format, _Vx_usr_arg_t a1 = 0, _Vx_usr_arg_t a2 = 0,
                   _Vx_usr_arg_t a3 = 0, _Vx_usr_arg_t a4 = 0, _Vx_usr_arg_t a5 = 0);

// Queues one message under semQueueCheckLogMsg, retrying each tick while the
// log queue refuses it.
int SYS_queueCheckLogMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2,
                         _Vx_usr_arg_t a3, _Vx_usr_arg_t a4, _Vx_usr_arg_t a5,
                         _Vx_usr_arg_t a6);

// Start-up: creates semQueueCheckLogMsg before the first synchronous message.
void semInitForQueueCheckLogMsg();
