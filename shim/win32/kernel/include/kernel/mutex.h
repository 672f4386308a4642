// Mutexes, unnamed or named across the processes of the runtime folder. A mutex
// whose owner ends (thread or process, SIGKILL included) without releasing it is
// abandoned: the next wait takes it and returns WAIT_ABANDONED.
#pragma once

#include "base/types.h"

#define MUTEX_ALL_ACCESS 0x001F0001

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA
