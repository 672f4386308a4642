// Handles: every kernel object is reached through a HANDLE of the process's one
// handle table; an object lives while a handle (or a wait) still refers to it.
#pragma once

#include "base/types.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

BOOL CloseHandle(HANDLE hObject);

// Within the calling process only (both process handles GetCurrentProcess()).
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle,
                     DWORD dwOptions);

// Pseudo handles of the calling process and thread; CloseHandle on them does nothing.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
