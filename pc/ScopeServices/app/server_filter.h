// The services server's COM message filter: while a change event is being
// delivered (the busy state) clients' top-level calls are told to retry later;
// after every call served, idle processing is kicked so deferred work goes on.
#pragma once

#include "com/objbase.h"
#include "mfc/wnd.h"

class CServerMessageFilter : public CCmdTarget, public IMessageFilter {
public:
    CServerMessageFilter();
    ~CServerMessageFilter() override;
    CServerMessageFilter(const CServerMessageFilter&) = delete;
    CServerMessageFilter& operator=(const CServerMessageFilter&) = delete;

    // Becomes the calling thread's filter; FALSE when it already is.
    BOOL Register();
    void Revoke();
    // Count up / down (never below 0).
    void BeginBusyState();
    void EndBusyState();
    // This filter's busy state becomes the one deliveries enter (osv::EnterServerBusy).
    void InstallBusyHandlers();

    // IUnknown: the filter lives as long as the application; not counted.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // IMessageFilter
    DWORD HandleInComingCall(DWORD dwCallType, HTASK htaskCaller, DWORD dwTickCount,
                             LPINTERFACEINFO lpInterfaceInfo) override;
    DWORD RetryRejectedCall(HTASK htaskCallee, DWORD dwElapsed, DWORD dwRejectType) override;
    DWORD MessagePending(HTASK htaskCallee, DWORD dwElapsed, DWORD dwPendingType) override;

    BOOL m_bRegistered = FALSE;
    LONG m_nBusyCount = 0;
    BOOL m_bEnableBusy = TRUE;
    BOOL m_bEnableNotResponding = TRUE;
    BOOL m_bUnblocking = FALSE;
    DWORD m_nRetryReply = 12000;
    DWORD m_nBusyReply = SERVERCALL_RETRYLATER;
    DWORD m_nTimeout = 6000;
    BOOL m_bCancelOnTimeout = TRUE;

protected:
    // The standard busy and not-responding boxes. This platform has neither: the
    // busy box answers as its retry button would (0), the other shows nothing.
    virtual DWORD BusyDialog();
    virtual void NotRespondingDialog();
};
