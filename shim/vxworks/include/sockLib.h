// Stream sockets of the kernel for the host link. Addresses are IPv4 numbers in
// host order; descriptors are plain numbers. No host socket type crosses this
// interface, so firmware code needs no host header.
#pragma once
#include <cstddef>
#include <cstdint>

// The host link's request port (MVL_HOSTLINK_PORT, default 100); replies and
// events use the next two ports.
int sockHostLinkPort();

// A TCP socket listening on port with SO_REUSEADDR and TCP_NODELAY, backlog 1.
// It is bound to loopback unless MVL_HOSTLINK_PEERS names other peers; then to
// every local address. -1 with errno on failure.
int sockListenTcp(int port);
// Waits for a connection (an interrupted wait is repeated); the peer's address
// in *peer. A send on the connection fails when the peer takes nothing for ten
// seconds. -1 with errno on failure.
int sockAcceptTcp(int listenFd, uint32_t* peer);
// True for a loopback address and for every address MVL_HOSTLINK_PEERS lists
// (IPv4 numbers separated by commas or spaces).
bool sockPeerAllowed(uint32_t peer);
// A connection to addr:port (the client's side); -1 with errno on failure.
int sockConnectTcp(uint32_t addr, int port);
constexpr uint32_t SOCK_LOOPBACK = 0x7F000001u;

// One receive of up to n bytes: the count, 0 when the peer has closed, -1 on
// failure. An interrupted receive is repeated.
long sockRecv(int fd, void* buffer, size_t n);
// Sends all n bytes, looping over partial and interrupted sends; never raises
// SIGPIPE. n, or -1 when the connection failed.
long sockSend(int fd, const void* buffer, size_t n);
// Ends both directions of a connection: a task blocked in sockRecv on it returns 0.
int sockShutdown(int fd);
int sockClose(int fd);
