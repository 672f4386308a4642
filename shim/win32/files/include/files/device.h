// Device control. The link devices ("\\.\DBIO005", "\\.\DBIO006", "\\.\DBIO008"
// to "\\.\DBIO015") are the board's named pipes under the data root's "dbios"
// folder, opened with share mode 0 by one handle at a time (a further open fails
// with ERROR_SHARING_VIOLATION); device interfaces are published by peer programs
// in the runtime folder (setupapi.h).
#pragma once
#include "files/file.h"

// Sets a device handle's read time-out: one 32-bit input, microseconds, 0 for
// none. A synchronous read that outlasts it fails with ERROR_SEM_TIMEOUT; on a
// link device, so does a write that waits longer for room.
constexpr DWORD IOCTL_MVL_SET_READ_TIMEOUT = 0x222048;
// The front panel's control: the first 32-bit input word is the value. The
// device records it for its peer.
constexpr DWORD IOCTL_MVL_FRONT_PANEL_CONTROL = 0x222004;

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped);
