#include "platform/sys_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "logLib.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"

int logMsgTickPrint = 0;
SEM_ID semQueueCheckLogMsg = nullptr;

namespace {

constexpr int kSyncFormatBytes = 256;

// The log task reads a format only when it prints the message, so a format
// composed with the tick prefix must outlive SYS_logMsg. Each one takes the next
// slot of this ring. The log queue is FIFO and holds far fewer messages than the
// ring (50 by default): a slot whose message is still queued has every later
// message queued behind it, so it cannot come round again before it is printed.
// Never destroyed, since the log task may still print while the process exits.
constexpr unsigned kTickFormatSlots = 1024;

std::string& nextTickFormatSlot()
{
    static std::string* ring = new std::string[kTickFormatSlots];
    static std::atomic<unsigned> next{0};
    return ring[next.fetch_add(1, std::memory_order_relaxed) % kTickFormatSlots];
}

std::string tickPrefix()
{
    return "'" + std::to_string(tickGet()) + " ";
}

LOG_ARG wordArg(_Vx_usr_arg_t word)
{
    return LOG_ARG{false, word, 0.0};
}

int queueCheckLogMsg(const char* format, const LOG_ARG args[6])
{
    semTake(semQueueCheckLogMsg, WAIT_FOREVER);
    int result = logMsgTyped(format, args, 6);
    while (result == ERROR) {
        taskDelay(1);
        logMsgTyped("***WARNING *** LOG MESSAGE FAILURE - Resyncing task\n", args, 6);
        result = logMsgTyped(format, args, 6);
    }
    semGive(semQueueCheckLogMsg);
    return result;
}

}  // namespace

int SYS_logMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
               _Vx_usr_arg_t a4, _Vx_usr_arg_t a5, _Vx_usr_arg_t a6)
{
    const LOG_ARG args[6] = {wordArg(a1), wordArg(a2), wordArg(a3),
                             wordArg(a4), wordArg(a5), wordArg(a6)};
    return SYS_logMsgTyped(format, args, 6);
}

int SYS_logMsgTyped(const char* format, const LOG_ARG* args, int count)
{
    SYS_ASSERT(count >= 0 && count <= 6);
    if (logMsgTickPrint == 0)
        return logMsgTyped(format, args, count);
    std::string& slot = nextTickFormatSlot();
    slot = tickPrefix();
    slot += format;
    return logMsgTyped(slot.c_str(), args, count);
}

int SYS_syncLogMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
                   _Vx_usr_arg_t a4, _Vx_usr_arg_t a5)
{
    const LOG_ARG args[5] = {wordArg(a1), wordArg(a2), wordArg(a3), wordArg(a4), wordArg(a5)};
    return SYS_syncLogMsgTyped(format, args, 5);
}

int SYS_syncLogMsgTyped(const char* format, const LOG_ARG* given, int count)
{
    SYS_ASSERT(count >= 0 && count <= 5);
    LOG_ARG callerArgs[5];
    for (int k = 0; k < 5; ++k)
        callerArgs[k] = k < count ? given[k] : LOG_ARG{};
    // Stored by the log task through the appended "%n" once the line is out.
    int printed = 0;

    char composed[kSyncFormatBytes];
    std::string prefix = logMsgTickPrint != 0 ? tickPrefix() + ">> " : ">> ";
    int length = std::snprintf(composed, sizeof composed, "%s%s%%n", prefix.c_str(), format);
    SYS_ASSERT(length >= 0 && length < kSyncFormatBytes);

    // Count conversions as printf will see them: "%%" is a pair, any other "%"
    // one conversion. The appended "%n" must come out as a conversion of its
    // own; a format ending in a lone "%" pairs with it and would never set the
    // flag, so the caller would wait forever.
    const int flagAt = length - 2;
    int conversions = 0;
    bool flagIsConversion = false;
    for (int k = 0; k < length; ++k) {
        if (composed[k] != '%')
            continue;
        if (composed[k + 1] == '%') {
            ++k;
            continue;
        }
        ++conversions;
        if (k == flagAt)
            flagIsConversion = true;
    }
    if (!flagIsConversion) {
        std::printf("WARNING: SYS_syncLogMsg given the format \"%s\"\n", format);
        std::printf("Format string for SYS_syncLogMsg is corrupted!!!\n");
        std::fflush(stdout);
        SYS_ASSERT(flagIsConversion);
    }
    SYS_ASSERT(conversions <= 6);

    // The flag's address takes the position of the "%n" conversion.
    LOG_ARG args[6];
    for (int position = 1; position <= 6; ++position) {
        if (position < conversions)
            args[position - 1] = callerArgs[position - 1];
        else if (position == conversions)
            args[position - 1] = wordArg(reinterpret_cast<_Vx_usr_arg_t>(&printed));
        else
            args[position - 1] = callerArgs[position - 2];
    }
    int result = queueCheckLogMsg(composed, args);

    // Acquire pairs with the log task's release: the line is out, and neither the
    // composed format nor the arguments are read again.
    while (std::atomic_ref<int>(printed).load(std::memory_order_acquire) == 0)
        taskDelay(1);
    return result;
}

int SYS_queueCheckLogMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2,
                         _Vx_usr_arg_t a3, _Vx_usr_arg_t a4, _Vx_usr_arg_t a5,
                         _Vx_usr_arg_t a6)
{
    const LOG_ARG args[6] = {wordArg(a1), wordArg(a2), wordArg(a3),
                             wordArg(a4), wordArg(a5), wordArg(a6)};
    return queueCheckLogMsg(format, args);
}

void semInitForQueueCheckLogMsg()
{
    semQueueCheckLogMsg = semBCreate(SEM_Q_FIFO, SEM_FULL);
}

SHELL_FUNC(semInitForQueueCheckLogMsg);
SHELL_VAR(logMsgTickPrint);
