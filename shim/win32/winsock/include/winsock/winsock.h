// Sockets (Windows Sockets 2.2 subset). A socket's events can arrive as window
// messages on the thread that owns the window (WSAAsyncSelect), through that
// thread's message-queue wait. The calls keep their Windows names in code but link
// under names of their own, so they never replace the host's socket calls.
#pragma once

#include "base/types.h"
#include "user/message.h"
#include "winsock/events.h"

using SOCKET = UINT_PTR;
#define INVALID_SOCKET (~static_cast<SOCKET>(0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY 0x00000000u
#define INADDR_LOOPBACK 0x7f000001u
#define INADDR_NONE 0xffffffffu
#define SOMAXCONN 0x7fffffff
#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define FIONREAD 0x4004667F
#define FIONBIO 0x8004667E

struct in_addr {
    ULONG s_addr;  // network order
};
struct sockaddr {
    USHORT sa_family;
    CHAR sa_data[14];
};
struct sockaddr_in {
    SHORT sin_family;
    USHORT sin_port;  // network order
    in_addr sin_addr;
    CHAR sin_zero[8];
};
using SOCKADDR = sockaddr;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR_IN = sockaddr_in*;

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    CHAR szDescription[WSADESCRIPTION_LEN + 1];
    CHAR szSystemStatus[WSASYS_STATUS_LEN + 1];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    CHAR* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

namespace win32 {
// Test hook: while non-zero, gethostname fails with this error (as on a computer
// whose name cannot be had); 0 ends it.
void setHostNameFailure(int wsaError);
}  // namespace win32

// Versions up to 2.2; every other call fails with WSANOTINITIALISED (10093) before it.
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);
// Makes the socket non-blocking; each event of lEvent (FD_ALL_EVENTS at most) is
// posted to hWnd as wMsg (wParam the socket, lParam WSAMAKESELECTREPLY). FD_READ
// comes again after each recv while unread bytes remain. The owning thread is the
// window's; it must be the calling thread.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent);

SOCKET socket(int af, int type, int protocol) __asm__("win32_ws_socket");
int closesocket(SOCKET s) __asm__("win32_ws_closesocket");
int bind(SOCKET s, const sockaddr* name, int namelen) __asm__("win32_ws_bind");
int listen(SOCKET s, int backlog) __asm__("win32_ws_listen");
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) __asm__("win32_ws_accept");
int connect(SOCKET s, const sockaddr* name, int namelen) __asm__("win32_ws_connect");
int send(SOCKET s, const char* buf, int len, int flags) __asm__("win32_ws_send");
int recv(SOCKET s, char* buf, int len, int flags) __asm__("win32_ws_recv");
int shutdown(SOCKET s, int how) __asm__("win32_ws_shutdown");
int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp) __asm__("win32_ws_ioctlsocket");
int getsockname(SOCKET s, sockaddr* name, int* namelen) __asm__("win32_ws_getsockname");
int getpeername(SOCKET s, sockaddr* name, int* namelen) __asm__("win32_ws_getpeername");
int gethostname(char* name, int namelen) __asm__("win32_ws_gethostname");
USHORT htons(USHORT v) __asm__("win32_ws_htons");
USHORT ntohs(USHORT v) __asm__("win32_ws_ntohs");
ULONG htonl(ULONG v) __asm__("win32_ws_htonl");
ULONG ntohl(ULONG v) __asm__("win32_ws_ntohl");
// Dotted IPv4 text only; INADDR_NONE otherwise.
ULONG inet_addr(const char* cp) __asm__("win32_ws_inet_addr");
