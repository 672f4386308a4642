// The bridge queue, the environment task and the run time's environment hooks.
#include <atomic>
#include <cerrno>
#include <mutex>

#include "executive/src/rtl_signal_bridge.h"
#include "intLib.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "sdt.h"
#include "shellSym.h"

namespace {

// Both opens create the queue when it is not there yet (O_CREAT); the name
// "RTL_inEnv_mq" exists only between them.
std::once_flag created;
MSG_Q_ID bridgeQueue = nullptr;
std::atomic<MSG_Q_ID> postingSide{nullptr};

MSG_Q_ID openQueue()
{
    std::call_once(created, [] {
        bridgeQueue = msgQCreate(RTL_MSG_QUEUE_MESSAGES, RTL_MSG_MAX_BYTES, MSG_Q_FIFO);
    });
    return bridgeQueue;
}

const xProcessType environmentType("Environment", nullptr, 0);

// The environment as a sender for routing.
xPrsNode environmentNode()
{
    xPrsNode node{};
    node.self = sdtEnvPid();
    node.set = &rtlEnvironmentSet;
    node.type = &environmentType;
    return node;
}

_Vx_usr_arg_t envTaskEntry(_Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3, _Vx_usr_arg_t a4,
                           _Vx_usr_arg_t a5, _Vx_usr_arg_t a6, _Vx_usr_arg_t a7, _Vx_usr_arg_t a8,
                           _Vx_usr_arg_t a9, _Vx_usr_arg_t a10)
{
    return xEnvTask(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10);
}

const bool hooked = [] {
    sdtSetEnvTaskBody(&envTaskEntry);
    sdtSetEnvOutput(&xOutEnvTight);
    return true;
}();

}  // namespace

const xInstanceSet rtlEnvironmentSet("env", &environmentType);

MSG_Q_ID rtlInEnvQueue() { return openQueue(); }

int creatRtlSignalingMsgQueue()
{
    MSG_Q_ID q = openQueue();
    SYS_ASSERT(q != nullptr);
    postingSide.store(q);
    return 0;
}

void addSignalToRtlQueue(const void* message, int length)
{
    if (length > RTL_MSG_MAX_BYTES)
        SYS_logMsg("addSignalToRtlQueue bad msg size: Max %d, size %d\n", RTL_MSG_MAX_BYTES, length);
    MSG_Q_ID q = postingSide.load();
    STATUS status = ERROR;
    if (!q) {
        errno = EBADF;
    } else {
        // The kernel refuses a waiting send at interrupt level.
        const int wait = intContext() ? NO_WAIT : WAIT_FOREVER;
        do {
            status = msgQSend(q, static_cast<const char*>(message), static_cast<UINT>(length < 0 ? 0 : length),
                              wait, MSG_PRI_NORMAL);
        } while (status != OK && errno == EINTR);
    }
    if (status != OK)
        SYS_logMsg("addSignalToRtlQueue: mq_send %s\n", reinterpret_cast<_Vx_usr_arg_t>(errnoText(errno)));
}

_Vx_usr_arg_t xEnvTask(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                       _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    xInitEnv();
    MSG_Q_ID readingSide = openQueue();
    SYS_ASSERT(readingSide != nullptr);
    for (;;) {
        RtlSignalMessage message;
        const int received =
            msgQReceive(readingSide, reinterpret_cast<char*>(&message), sizeof message, WAIT_FOREVER);
        if (received <= 0)
            continue;
        SDL_PId receiver = message.receiver;
        if (receiver == SDL_NULL) {
            const xPrsNode env = environmentNode();
            receiver = xFindReceiver(static_cast<int32_t>(message.signalId), &env);
        }
        xSendWaiting(receiver, &message, static_cast<size_t>(received));
    }
}

void xInitEnv() {}

void xCloseEnv() {}

int32_t xGlobalNodeNumber() { return 2; }

void xOutEnvTight(xSignalNode) {}

SHELL_FUNC(creatRtlSignalingMsgQueue);
SHELL_FUNC(xGlobalNodeNumber);
