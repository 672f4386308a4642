// Writing to the kernel's log task: queued (SYS_logMsg) and synchronous
// (SYS_syncLogMsg, which returns only after the log task has printed).
#pragma once
#include <type_traits>

#include "logLib.h"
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

// The same two calls with typed arguments (up to six, five for the synchronous
// one), so that "%f", "%e" and "%g" print floating-point values.
int SYS_logMsgTyped(const char* format, const LOG_ARG* args, int count);
int SYS_syncLogMsgTyped(const char* format, const LOG_ARG* args, int count);

template <typename T>
LOG_ARG sysLogArg(T value)
{
    if constexpr (std::is_floating_point_v<T>)
        return LOG_ARG{true, 0, static_cast<double>(value)};
    else if constexpr (std::is_pointer_v<T>)
        return LOG_ARG{false, reinterpret_cast<_Vx_usr_arg_t>(value), 0.0};
    else
        return LOG_ARG{false, static_cast<_Vx_usr_arg_t>(value), 0.0};
}

// A call with a floating-point argument takes the typed path; a value converted
// to a word would print 0.
template <typename... A>
    requires(sizeof...(A) <= 6 && (std::is_floating_point_v<A> || ...))
int SYS_logMsg(const char* format, A... args)
{
    const LOG_ARG typed[] = {sysLogArg(args)...};
    return SYS_logMsgTyped(format, typed, static_cast<int>(sizeof...(A)));
}

template <typename... A>
    requires(sizeof...(A) <= 5 && (std::is_floating_point_v<A> || ...))
int SYS_syncLogMsg(const char* format, A... args)
{
    const LOG_ARG typed[] = {sysLogArg(args)...};
    return SYS_syncLogMsgTyped(format, typed, static_cast<int>(sizeof...(A)));
}
