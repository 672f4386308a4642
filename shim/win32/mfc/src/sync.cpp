// Synchronization objects on the kernel's calls.
#include "mfc/sync.h"

#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/mutex.h"
#include "kernel/wait.h"

// Wraps kernel events and mutexes, and a critical section, behind a common Lock call. The
// handle-based objects are created in their constructors, waited on by the base Lock and closed by
// the base destructor, while the critical section keeps its own storage. CSingleLock remembers in
// locked_ whether it holds its object, so its destructor releases only what it took.
CSyncObject::~CSyncObject()
{
    if (m_hObject != nullptr)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    DWORD r = WaitForSingleObject(m_hObject, dwTimeout);
    // An abandoned mutex still passes to the waiter, so it counts as locked.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CCriticalSection::CCriticalSection()
{
    InitializeCriticalSection(&cs_);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&cs_);
}

// The timeout is ignored: the call waits until the section is free.
BOOL CCriticalSection::Lock(DWORD)
{
    EnterCriticalSection(&cs_);
    return TRUE;
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&cs_);
    return TRUE;
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES sa)
{
    m_hObject = CreateEventA(sa, bManualReset, bInitiallyOwn, lpszName);
}

BOOL CEvent::SetEvent()
{
    return ::SetEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES sa)
{
    m_hObject = CreateMutexA(sa, bInitiallyOwn, lpszName);
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : obj_(pObject)
{
    if (bInitialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeout)
{
    if (!locked_)
        locked_ = obj_->Lock(dwTimeout);
    return locked_;
}

BOOL CSingleLock::Unlock()
{
    if (locked_)
        locked_ = !obj_->Unlock();
    return !locked_;
}
