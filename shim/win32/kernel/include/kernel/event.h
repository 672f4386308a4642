// Events, unnamed or named across the processes of the runtime folder.
#pragma once

#include "base/types.h"

#define EVENT_ALL_ACCESS 0x001F0003
#define EVENT_MODIFY_STATE 0x0002
#define SYNCHRONIZE 0x00100000

// A name that exists already opens that event (its own reset mode and state stay)
// and sets ERROR_ALREADY_EXISTS; otherwise the last error is 0.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName);
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Frees the threads of this process waiting on the event now (an automatic-reset
// event: one of them) and leaves it not signalled; a wait begun later waits on.
BOOL PulseEvent(HANDLE hEvent);

#define CreateEvent CreateEventA
#define OpenEvent OpenEventA
