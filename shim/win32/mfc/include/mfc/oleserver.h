// The framework's OLE server parts: the thread's message filter (no busy or
// not-responding dialog is ever shown: the flags are kept for the programs that
// set them), object factories for local-server activation and the user-control flag.
#pragma once

#include "com/objbase.h"
#include "mfc/wnd.h"

class COleMessageFilter : public CCmdTarget {
    DECLARE_DYNAMIC(COleMessageFilter)
public:
    COleMessageFilter();
    ~COleMessageFilter() override;

    // Becomes the calling thread's COM message filter; FALSE when it already is one.
    BOOL Register();
    void Revoke();

    // While the busy count is above 0 top-level incoming calls get the busy reply.
    virtual void BeginBusyState();
    virtual void EndBusyState();
    void SetBusyReply(SERVERCALL nBusyReply) { m_nBusyReply = nBusyReply; }
    // The delay in ms a rejected outgoing call is retried after; DWORD(-1) cancels it.
    void SetRetryReply(DWORD nRetryReply = 0) { m_nRetryReply = nRetryReply; }
    void SetMessagePendingDelay(DWORD nTimeout = 5000) { m_nTimeout = nTimeout; }
    void EnableBusyDialog(BOOL bEnableBusy = TRUE) { m_bEnableBusy = bEnableBusy; }
    void EnableNotRespondingDialog(BOOL bEnableNotResponding = TRUE) { m_bEnableNotResponding = bEnableNotResponding; }
    BOOL IsBusyDialogEnabled() const { return m_bEnableBusy; }
    BOOL IsNotRespondingDialogEnabled() const { return m_bEnableNotResponding; }
    BOOL IsRegistered() const { return m_bRegistered; }

    // A message waiting while an outgoing call is pending: paint messages are run, the
    // rest stays queued. TRUE when the message was handled.
    virtual BOOL OnMessagePending(const MSG* pMsg);

    // The three filter calls, overridable.
    virtual DWORD OnHandleIncomingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                                       LPINTERFACEINFO lpInterfaceInfo);
    virtual DWORD OnRetryRejectedCall(HTASK htaskCallee, DWORD dwElapsed, DWORD dwRejectType);
    virtual DWORD OnMessagePendingCall(HTASK htaskCallee, DWORD dwElapsed, DWORD dwPendingType);

protected:
    BOOL m_bRegistered = FALSE;
    LONG m_nBusyCount = 0;
    BOOL m_bEnableBusy = TRUE;
    BOOL m_bEnableNotResponding = TRUE;
    BOOL m_bUnblocking = FALSE;
    DWORD m_nRetryReply = 10000;
    DWORD m_nBusyReply = SERVERCALL_RETRYLATER;
    DWORD m_nTimeout = 8000;

private:
    struct Filter;
    Filter* m_filter;
};

// The filter AfxOleInit registered for the calling thread, or null.
COleMessageFilter* AfxOleGetMessageFilter();
// Revokes the thread's filter of AfxOleInit and leaves OLE.
void AfxOleTerm(BOOL bJustRevoke = FALSE);

// A class object for local-server activation of a class whose objects are made from
// a run-time class that also derives from an interface (its IUnknown is handed out).
// bMultiInstance: one server process per object (single use).
class COleObjectFactory : public CCmdTarget {
    DECLARE_DYNAMIC(COleObjectFactory)
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, LPCSTR lpszProgID);
    ~COleObjectFactory() override;

    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    REFCLSID GetClassID() const { return m_clsid; }
    // Writes (or removes) HKCR\CLSID\{clsid} with LocalServer32 = this program and
    // the ProgID both ways.
    virtual BOOL UpdateRegistry(BOOL bRegister = TRUE);
    virtual CCmdTarget* OnCreateObject();

    // Every factory of the program; FALSE when one failed.
    static BOOL RegisterAll();
    static void RevokeAll();
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);

    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCSTR m_lpszProgID;

private:
    struct Factory;
    Factory* m_factory;
    DWORD m_dwRegister = 0;
    COleObjectFactory* m_pNextFactory = nullptr;
};

// FALSE marks a program started for its objects: it is not under the user's control.
void AfxOleSetUserCtrl(BOOL bUserCtrl);
BOOL AfxOleGetUserCtrl();
