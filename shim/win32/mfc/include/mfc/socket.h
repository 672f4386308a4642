// CAsyncSocket: a socket whose events call its On... members on the thread that
// created it, through that thread's hidden "Async Socket Notification Sink" window.
#pragma once

#include "mfc/object.h"
#include "winsock/winsock.h"

#define WM_SOCKET_NOTIFY 0x0373

class CAsyncSocket : public CObject {
    DECLARE_DYNAMIC(CAsyncSocket)
public:
    CAsyncSocket() = default;
    ~CAsyncSocket() override;

    // A socket on 0.0.0.0 (or lpszSocketAddress) and nSocketPort, selected for
    // lEvent on the calling thread.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
                LPCSTR lpszSocketAddress = nullptr);
    BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
    // Dotted IPv4 or "localhost". A connect under way gives FALSE with WSAEWOULDBLOCK,
    // then OnConnect.
    BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
    BOOL Listen(int nConnectionBacklog = 5);
    BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = nullptr, int* lpSockAddrLen = nullptr);
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    BOOL GetSockName(UINT& rSocketPort);
    void Close();
    static int GetLastError();

    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

    SOCKET m_hSocket = INVALID_SOCKET;

private:
    HWND sink_ = nullptr;
    long events_ = 0;
    BOOL attach(SOCKET s, long lEvent);
};
