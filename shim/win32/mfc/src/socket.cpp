// CAsyncSocket on WSAAsyncSelect: one hidden sink window per thread takes the
// notices and calls the socket's member for each.
#include "mfc/socket.h"

#include <map>

#include "base/errors.h"
#include "base/last_error.h"
#include "mfc/string.h"
#include "user/window.h"

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace {

struct ThreadSockets {
    HWND sink = nullptr;
    std::map<SOCKET, CAsyncSocket*> sockets;
    ~ThreadSockets()
    {
        if (sink != nullptr)
            DestroyWindow(sink);
    }
};
thread_local ThreadSockets threadSockets;

LRESULT CALLBACK sinkProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg != WM_SOCKET_NOTIFY)
        return DefWindowProcA(h, msg, w, l);
    auto it = threadSockets.sockets.find(static_cast<SOCKET>(w));
    if (it == threadSockets.sockets.end())
        return 0;  // closed since the notice was posted
    CAsyncSocket* s = it->second;
    int error = WSAGETSELECTERROR(l);
    switch (WSAGETSELECTEVENT(l)) {
    case FD_READ: s->OnReceive(error); break;
    case FD_WRITE: s->OnSend(error); break;
    case FD_OOB: s->OnOutOfBandData(error); break;
    case FD_ACCEPT: s->OnAccept(error); break;
    case FD_CONNECT: s->OnConnect(error); break;
    case FD_CLOSE: s->OnClose(error); break;
    default: break;
    }
    return 0;
}

HWND threadSink()
{
    // Made again when gone: a thread that outlives its windows keeps its sockets.
    if (threadSockets.sink == nullptr || !IsWindow(threadSockets.sink)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = sinkProc;
        wc.lpszClassName = "AfxSocketSink";
        RegisterClassA(&wc);
        threadSockets.sink = CreateWindowExA(0, "AfxSocketSink", "Async Socket Notification Sink", 0, 0, 0, 0, 0,
                                             nullptr, nullptr, nullptr, nullptr);
    }
    return threadSockets.sink;
}

}  // namespace

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

BOOL CAsyncSocket::attach(SOCKET s, long lEvent)
{
    m_hSocket = s;
    sink_ = threadSink();
    threadSockets.sockets[s] = this;
    return AsyncSelect(lEvent);
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCSTR lpszSocketAddress)
{
    SOCKET s = socket(AF_INET, nSocketType, 0);
    if (s == INVALID_SOCKET)
        return FALSE;
    if (!attach(s, lEvent)) {
        Close();
        return FALSE;
    }
    if (nSocketPort != 0 || lpszSocketAddress != nullptr) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<USHORT>(nSocketPort));
        a.sin_addr.s_addr = lpszSocketAddress ? inet_addr(lpszSocketAddress) : htonl(INADDR_ANY);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == SOCKET_ERROR) {
            int e = GetLastError();
            Close();
            WSASetLastError(e);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    events_ = lEvent;
    return WSAAsyncSelect(m_hSocket, sink_, WM_SOCKET_NOTIFY, lEvent) == 0;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<USHORT>(nHostPort));
    CString host(lpszHostAddress);
    a.sin_addr.s_addr = host.CompareNoCase("localhost") == 0 ? htonl(INADDR_LOOPBACK) : inet_addr(host);
    if (a.sin_addr.s_addr == INADDR_NONE) {
        WSASetLastError(static_cast<int>(WSAEINVAL));
        return FALSE;
    }
    return connect(m_hSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    return listen(m_hSocket, nConnectionBacklog) == 0;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    SOCKET s = accept(m_hSocket, lpSockAddr, lpSockAddrLen);
    if (s == INVALID_SOCKET)
        return FALSE;
    return rConnectedSocket.attach(s, events_);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    return send(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    return recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

BOOL CAsyncSocket::GetSockName(UINT& rSocketPort)
{
    sockaddr_in a{};
    int len = sizeof a;
    if (getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return FALSE;
    rSocketPort = ntohs(a.sin_port);
    return TRUE;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    threadSockets.sockets.erase(m_hSocket);
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

int CAsyncSocket::GetLastError()
{
    return WSAGetLastError();
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
