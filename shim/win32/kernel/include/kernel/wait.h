// Waits on kernel objects. An alertable wait also runs the calling thread's queued
// I/O completions and then returns WAIT_IO_COMPLETION; other waits never run them.
#pragma once

#include "base/errors.h"
#include "base/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
// WAIT_TIMEOUT (258) is in the error table.

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);
DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                               DWORD dwMilliseconds, BOOL bAlertable);

void Sleep(DWORD dwMilliseconds);
// WAIT_IO_COMPLETION when an alertable sleep ran completions, else 0.
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);
