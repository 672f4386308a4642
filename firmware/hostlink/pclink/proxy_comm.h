// The three channels of the host link (requests in; replies and events out) over
// TCP or over the link devices. Only the reader task reads and reconnects; the
// event channel is also written by "tmgr" under the translator's message lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// 1: TCP; any other value: the link devices. Read when the translator is made.
extern int32_t connectSystem;

// proxyRead's answers besides a message length.
enum : int32_t {
    PROXY_READ_RECONNECTED = 0,   // the connection was replaced; partial bytes dropped
    PROXY_READ_REFUSED = -1,      // a message above the body limit was skipped
};

// Largest request bodies the transports take.
constexpr uint32_t PROXY_TCP_MAX_BODY = 30000;
constexpr uint32_t PROXY_DEVICE_MAX_BODY = 20000;

class ProxyCommInterface {
public:
    virtual ~ProxyCommInterface() = default;
    // One whole message into buffer (room for 8 + the transport's body limit):
    // its length, or PROXY_READ_RECONNECTED / PROXY_READ_REFUSED.
    virtual int32_t proxyRead(uint8_t* buffer) = 0;
    int32_t proxyWrite(const uint8_t* buffer, uint32_t length) { return proxyWrite(buffer, length, 0); }
    // flag != 0: the event channel. The count written, -1 when the message was
    // dropped (no PC, or the PC went away).
    virtual int32_t proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag) = 0;
    // Made in the start-up script's task, so that a transport that cannot be had
    // is reported at once: false then. The listening sockets for TCP.
    virtual bool prepareCommunication() { return true; }
    // false when the channels cannot be opened at all.
    virtual bool initilazeCommunication() = 0;
    virtual bool reconnectCommunication() = 0;
    // Exactly count bytes: true, or false when the connection was replaced.
    virtual bool connectionRead(uint8_t* buffer, uint32_t count) = 0;
};

class SocketProxyComm : public ProxyCommInterface {
public:
    SocketProxyComm(int requestPort, int replyPort, int eventPort);
    ~SocketProxyComm() override;
    int32_t proxyRead(uint8_t* buffer) override;
    using ProxyCommInterface::proxyWrite;
    int32_t proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag) override;
    bool prepareCommunication() override;
    bool initilazeCommunication() override;
    bool reconnectCommunication() override;
    bool connectionRead(uint8_t* buffer, uint32_t count) override;

private:
    // Accepts request, reply and event connection, the last two only from the
    // request connection's peer.
    bool acceptAll();
    void dropConnections();

    int requestFd = -1;
    int replyFd = -1;
    int eventFd = -1;
    int ports[3];
    int listenFds[3] = {-1, -1, -1};
    std::mutex eventLock;             // the event descriptor against a reconnection
    std::atomic<bool> peerGone{false};   // a send failed: reconnect before the next read
};

class IoProxyComm : public ProxyCommInterface {
public:
    IoProxyComm() = default;
    ~IoProxyComm() override;
    int32_t proxyRead(uint8_t* buffer) override;
    using ProxyCommInterface::proxyWrite;
    int32_t proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag) override;
    bool initilazeCommunication() override;
    bool reconnectCommunication() override;
    bool connectionRead(uint8_t* buffer, uint32_t count) override;

private:
    int readFd = -1;
    int writeImmedFd = -1;
    int writeAsyncFd = -1;
};
