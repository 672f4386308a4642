#include "proxy_comm.h"

#include "dbioLib.h"
#include "platform/sys_log.h"
#include "proxy_format.h"
#include "shellSym.h"
#include "sockLib.h"
#include "tickLib.h"
#include "taskLib.h"

int32_t connectSystem = 0;

namespace {

void logPeer(const char* what, uint32_t peer)
{
    SYS_logMsg("CvxProxy: %s %lu.%lu.%lu.%lu refused\n", reinterpret_cast<_Vx_usr_arg_t>(what),
               static_cast<_Vx_usr_arg_t>(peer >> 24), static_cast<_Vx_usr_arg_t>((peer >> 16) & 0xFF),
               static_cast<_Vx_usr_arg_t>((peer >> 8) & 0xFF), static_cast<_Vx_usr_arg_t>(peer & 0xFF));
}

}  // namespace

// ---- TCP ----

SocketProxyComm::SocketProxyComm(int requestPort, int replyPort, int eventPort)
    : ports{requestPort, replyPort, eventPort}
{
}

SocketProxyComm::~SocketProxyComm()
{
    dropConnections();
    for (int& fd : listenFds)
        if (fd >= 0) {
            sockClose(fd);
            fd = -1;
        }
}

bool SocketProxyComm::prepareCommunication()
{
    for (int k = 0; k < 3; ++k) {
        if (listenFds[k] >= 0)
            continue;
        listenFds[k] = sockListenTcp(ports[k]);
        if (listenFds[k] < 0) {
            // Printed before the caller goes on, not between later shell answers.
            SYS_syncLogMsg("CvxProxy: cannot listen on port %d\n", static_cast<_Vx_usr_arg_t>(ports[k]));
            return false;
        }
    }
    return true;
}

bool SocketProxyComm::initilazeCommunication()
{
    return prepareCommunication() && acceptAll();
}

bool SocketProxyComm::acceptAll()
{
    uint32_t peer = 0;
    int fd = -1;
    for (;;) {
        fd = sockAcceptTcp(listenFds[0], &peer);
        if (fd < 0)
            return false;
        if (sockPeerAllowed(peer))
            break;
        logPeer("request connection from", peer);
        sockClose(fd);
    }
    {
        std::lock_guard<std::mutex> hold(eventLock);
        requestFd = fd;
    }
    int* targets[2] = {&replyFd, &eventFd};
    for (int k = 1; k < 3; ++k) {
        uint32_t from = 0;
        for (;;) {
            fd = sockAcceptTcp(listenFds[k], &from);
            if (fd < 0)
                return false;
            if (from == peer)
                break;
            logPeer(k == 1 ? "reply connection from" : "event connection from", from);
            sockClose(fd);
        }
        if (k == 2) {
            std::lock_guard<std::mutex> hold(eventLock);
            *targets[1] = fd;
        } else {
            *targets[0] = fd;
        }
    }
    peerGone = false;
    return true;
}

void SocketProxyComm::dropConnections()
{
    // Under the lock: "tmgr" shuts the request connection down after a failed
    // event send and must not meet a number already reused.
    std::lock_guard<std::mutex> hold(eventLock);
    for (int* fd : {&requestFd, &eventFd, &replyFd})
        if (*fd >= 0) {
            sockClose(*fd);
            *fd = -1;
        }
}

bool SocketProxyComm::reconnectCommunication()
{
    // The listening sockets stay; only the three connections are taken again.
    dropConnections();
    return initilazeCommunication();
}

bool SocketProxyComm::connectionRead(uint8_t* buffer, uint32_t count)
{
    uint32_t got = 0;
    while (got < count) {
        long r = sockRecv(requestFd, buffer + got, count - got);
        if (r <= 0) {
            // The PC closed or reset the connection: the bytes of the broken
            // message are not completed from another peer's stream.
            SYS_logMsg("CvxProxy: the PC went away, waiting for it again\n");
            if (!reconnectCommunication()) {
                SYS_logMsg("CvxProxy: cannot take the connections again\n");
                taskDelay(sysClkRateGet());   // no busy loop while the socket layer fails
            }
            return false;
        }
        got += static_cast<uint32_t>(r);
    }
    return true;
}

int32_t SocketProxyComm::proxyRead(uint8_t* buffer)
{
    if (peerGone.load() || requestFd < 0) {
        SYS_logMsg("CvxProxy: a send failed, waiting for the PC again\n");
        if (!reconnectCommunication())
            taskDelay(sysClkRateGet());
        return PROXY_READ_RECONNECTED;
    }
    if (!connectionRead(buffer, PROXY_HEADER_BYTES))
        return PROXY_READ_RECONNECTED;
    uint32_t length = proxyGetBE32(buffer + 4);
    if (length > PROXY_TCP_MAX_BODY) {
        // The stream cannot be trusted past a length like this.
        SYS_logMsg("CvxProxy: body of %lu bytes refused, waiting for the PC again\n",
                   static_cast<_Vx_usr_arg_t>(length));
        if (!reconnectCommunication())
            taskDelay(sysClkRateGet());
        return PROXY_READ_RECONNECTED;
    }
    if (length > 0 && !connectionRead(buffer + PROXY_HEADER_BYTES, length))
        return PROXY_READ_RECONNECTED;
    return static_cast<int32_t>(PROXY_HEADER_BYTES + length);
}

int32_t SocketProxyComm::proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag)
{
    if (flag != 0) {
        std::lock_guard<std::mutex> hold(eventLock);
        if (eventFd < 0)
            return -1;   // no PC: events are dropped
        if (sockSend(eventFd, buffer, length) == static_cast<long>(length))
            return static_cast<int32_t>(length);
        // Wake the reader, which takes the connections again.
        peerGone = true;
        if (requestFd >= 0)
            sockShutdown(requestFd);
        return -1;
    }
    if (replyFd < 0 || sockSend(replyFd, buffer, length) != static_cast<long>(length)) {
        peerGone = true;
        return -1;
    }
    return static_cast<int32_t>(length);
}

// ---- link devices ----

IoProxyComm::~IoProxyComm()
{
    for (int* fd : {&readFd, &writeAsyncFd, &writeImmedFd})
        if (*fd >= 0) {
            dbioClose(*fd);
            *fd = -1;
        }
}

bool IoProxyComm::initilazeCommunication()
{
    readFd = dbioOpen("/dbios/DBIO008");
    writeImmedFd = dbioOpen("/dbios/DBIO009");
    writeAsyncFd = dbioOpen("/dbios/DBIO010");
    if (readFd < 0 || writeImmedFd < 0 || writeAsyncFd < 0) {
        SYS_logMsg("CvxProxy: cannot open the link devices\n");
        return false;
    }
    return true;
}

bool IoProxyComm::reconnectCommunication()
{
    for (int* fd : {&readFd, &writeAsyncFd, &writeImmedFd})
        if (*fd >= 0) {
            dbioClose(*fd);
            *fd = -1;
        }
    return initilazeCommunication();
}

bool IoProxyComm::connectionRead(uint8_t* buffer, uint32_t count)
{
    long bytesRead = dbioRead(readFd, buffer, count);
    if (bytesRead != static_cast<long>(count)) {
        SYS_logMsg("CvxProxy: link device read failed, opening the devices again\n");
        if (!reconnectCommunication())
            taskDelay(sysClkRateGet());
        return false;
    }
    return true;
}

int32_t IoProxyComm::proxyRead(uint8_t* buffer)
{
    if (!connectionRead(buffer, PROXY_HEADER_BYTES))
        return PROXY_READ_RECONNECTED;
    uint32_t length = proxyGetBE32(buffer + 4);
    if (length > PROXY_DEVICE_MAX_BODY) {
        // A device keeps message boundaries of its own only by count: skip the
        // announced body so the next header is found.
        SYS_logMsg("CvxProxy: body of %lu bytes refused\n", static_cast<_Vx_usr_arg_t>(length));
        uint32_t left = length;
        while (left > 0) {
            uint32_t n = left < PROXY_DEVICE_MAX_BODY ? left : PROXY_DEVICE_MAX_BODY;
            if (!connectionRead(buffer + PROXY_HEADER_BYTES, n))
                return PROXY_READ_RECONNECTED;
            left -= n;
        }
        return PROXY_READ_REFUSED;
    }
    if (length > 0 && !connectionRead(buffer + PROXY_HEADER_BYTES, length))
        return PROXY_READ_RECONNECTED;
    return static_cast<int32_t>(PROXY_HEADER_BYTES + length);
}

int32_t IoProxyComm::proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag)
{
    int fd = flag != 0 ? writeAsyncFd : writeImmedFd;
    if (fd < 0)
        return -1;
    uint32_t written = 0;
    while (written < length) {
        long r = dbioWrite(fd, buffer + written, length - written);
        if (r <= 0) {
            // A device that takes nothing more ends this message, not the task.
            SYS_logMsg("CvxProxy: link device write failed after %lu of %lu bytes\n",
                       static_cast<_Vx_usr_arg_t>(written), static_cast<_Vx_usr_arg_t>(length));
            return -1;
        }
        written += static_cast<uint32_t>(r);
    }
    return static_cast<int32_t>(length);
}

SHELL_VAR(connectSystem);
