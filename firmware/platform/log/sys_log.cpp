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

}  // namespace

int SYS_logMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
               _Vx_usr_arg_t a4, _Vx_usr_arg_t a5, _Vx_usr_arg_t a6)
{
    if (logMsgTickPrint == 0)
        return logMsg(format, a1, a2, a3, a4, a5, a6);
    std::string& slot = nextTickFormatSlot();
    slot = tickPrefix();
    slot += format;
    return logMsg(slot.c_str(), a1, a2, a3, a4, a5, a6);
}

int SYS_syncLogMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
                   _Vx_usr_arg_t a4, _Vx_usr_arg_t a5)
{
    int printed = 0;   // stored by the log task through the appended "%n"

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
    const _Vx_usr_arg_t callerArgs[5] = {a1, a2, a3, a4, a5};
    _Vx_usr_arg_t args[6];
    for (int position = 1; position <= 6; ++position) {
        if (position < conversions)
            args[position - 1] = callerArgs[position - 1];
        else if (position == conversions)
            args[position - 1] = reinterpret_cast<_Vx_usr_arg_t>(&printed);
        else
            args[position - 1] = callerArgs[position - 2];
    }
    int result = SYS_queueCheckLogMsg(composed, args[0], args[1], args[2], args[3], args[4],
                                      args[5]);

    while (std::atomic_ref<int>(printed).load() == 0)
        taskDelay(1);
    return result;
}

int SYS_queueCheckLogMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2,
                         _Vx_usr_arg_t a3, _Vx_usr_arg_t a4, _Vx_usr_arg_t a5,
                         _Vx_usr_arg_t a6)
{
    semTake(semQueueCheckLogMsg, WAIT_FOREVER);
    int result = logMsg(format, a1, a2, a3, a4, a5, a6);
    while (result == ERROR) {
        taskDelay(1);
        logMsg("***WARNING *** LOG MESSAGE FAILURE - Resyncing task\n", a1, a2, a3, a4, a5, a6);
        result = logMsg(format, a1, a2, a3, a4, a5, a6);
    }
    semGive(semQueueCheckLogMsg);
    return result;
}

void semInitForQueueCheckLogMsg()
{
    semQueueCheckLogMsg = semBCreate(SEM_Q_FIFO, SEM_FULL);
}

SHELL_FUNC(semInitForQueueCheckLogMsg);
SHELL_VAR(logMsgTickPrint);
