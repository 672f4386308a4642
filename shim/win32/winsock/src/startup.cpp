// WSAStartup, the last error and WSAAsyncSelect; the calls themselves are in
// sockets.cpp.
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "winsock/winsock.h"
#include "ws_internal.h"

namespace win32::ws {

bool started = false;
int hostNameFailure = 0;

}  // namespace win32::ws

void win32::setHostNameFailure(int wsaError)
{
    win32::ws::hostNameFailure = wsaError;
}

int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    if (lpWSAData == nullptr)
        return static_cast<int>(WSAEFAULT);
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    if (LOBYTE(wVersionRequested) < 1)
        return static_cast<int>(WSAVERNOTSUPPORTED);
    // Versions past 2.2 get 2.2, as on Windows.
    WORD v = LOBYTE(wVersionRequested) > 2 || (LOBYTE(wVersionRequested) == 2 && HIBYTE(wVersionRequested) > 2)
                 ? MAKEWORD(2, 2)
                 : wVersionRequested;
    lpWSAData->wVersion = v;
    std::snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "WinSock 2.0");
    std::snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "Running");
    win32::ws::started = true;
    return 0;
}

int WSACleanup()
{
    if (!win32::ws::started) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    win32::ws::closeAll();
    win32::ws::started = false;
    return 0;
}

int WSAGetLastError()
{
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int iError)
{
    SetLastError(static_cast<DWORD>(iError));
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent)
{
    return win32::ws::asyncSelect(s, hWnd, wMsg, lEvent);
}
