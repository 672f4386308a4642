// Synchronization objects on the kernel's events, mutexes and critical sections.
#pragma once

#include "kernel/sync.h"
#include "mfc/object.h"

// Puts waitable objects behind one Lock and Unlock pair, so that CSingleLock can work with
// whichever kind it is given. CEvent and CMutex inherit the base Lock, while CCriticalSection
// overrides it because it has its own CRITICAL_SECTION.
class CSyncObject : public CObject {
public:
    ~CSyncObject() override;
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock(DWORD dwTimeout = INFINITE) override;
    BOOL Unlock() override;

private:
    CRITICAL_SECTION cs_;
};

class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    // Changes nothing: ending a lock on an event does not signal it, which takes SetEvent.
    BOOL Unlock() override { return TRUE; }
};

class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL Unlock() override;
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    BOOL Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return locked_; }

private:
    // A plain pointer, so the synchronization object must outlive its use here.
    CSyncObject* obj_;
    BOOL locked_ = FALSE;
};
