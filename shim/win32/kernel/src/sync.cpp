#include "kernel/sync.h"

#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

#include "kernel/completion.h"

namespace {

std::recursive_mutex& lockOf(LPCRITICAL_SECTION cs)
{
    return *static_cast<std::recursive_mutex*>(cs->Impl);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->Impl = new std::recursive_mutex;
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->OwningThread = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->Impl);
    lpCriticalSection->Impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    win32::terminationPoint();
    lockOf(lpCriticalSection).lock();
    ++lpCriticalSection->RecursionCount;
    lpCriticalSection->OwningThread = static_cast<DWORD>(::syscall(SYS_gettid));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    if (!lockOf(lpCriticalSection).try_lock())
        return FALSE;
    ++lpCriticalSection->RecursionCount;
    lpCriticalSection->OwningThread = static_cast<DWORD>(::syscall(SYS_gettid));
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    if (--lpCriticalSection->RecursionCount == 0)
        lpCriticalSection->OwningThread = 0;
    lockOf(lpCriticalSection).unlock();
}

LONG InterlockedIncrement(LONG volatile* Addend)
{
    return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* Addend)
{
    return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(LONG volatile* Target, LONG Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value)
{
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}

LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return Comparand;
}

PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
    return Comparand;
}
