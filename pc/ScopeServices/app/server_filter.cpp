/*
 * Answers COM's questions about incoming, rejected and pending calls from a busy count and a few
 * public settings. The plain functions handed to osv::SetServerBusyHandlers reach the filter
 * object through one atomic pointer, so the filter installed last does the counting. Registering
 * with COM and installing the handlers are separate steps: the count moves without the first, but
 * turns calls away only after it.
 */
#include "server_filter.h"

#include <atomic>

#include "server_busy.h"
#include "user/input.h"
#include "user/message.h"
#include "user/paint.h"

namespace {

// Non-client button messages (the platform's headers name only the left press).
constexpr UINT kNcButtons[] = {0x00A1, 0x00A3, 0x00A4, 0x00A6, 0x00A7, 0x00A9};
constexpr UINT kClientButtons[] = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, 0x0204, WM_RBUTTONDBLCLK, 0x0207,
                                   WM_MBUTTONDBLCLK};

std::atomic<CServerMessageFilter*> busyFilter{nullptr};

void enterBusy()
{
    if (CServerMessageFilter* f = busyFilter.load()) f->BeginBusyState();
}

void leaveBusy()
{
    if (CServerMessageFilter* f = busyFilter.load()) f->EndBusyState();
}

bool waiting(UINT message)
{
    MSG msg;
    return PeekMessageA(&msg, nullptr, message, message, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

// A key press that is no auto-repeat, a timer, or a button press anywhere.
bool significantInputWaiting()
{
    MSG msg;
    // Bit 30 of lParam is the key's previous state; set, the key was already down, so holding it
    // does not count.
    for (UINT key : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_SYSKEYDOWN)})
        if (PeekMessageA(&msg, nullptr, key, key, PM_NOREMOVE | PM_NOYIELD) && (msg.lParam & (1L << 30)) == 0)
            return true;
    if (waiting(WM_TIMER)) return true;
    for (UINT m : kClientButtons)
        if (waiting(m)) return true;
    for (UINT m : kNcButtons)
        if (waiting(m)) return true;
    return false;
}

}  // namespace

CServerMessageFilter::CServerMessageFilter() = default;

CServerMessageFilter::~CServerMessageFilter()
{
    CServerMessageFilter* self = this;
    // Clears the pointer only while it still names this filter; one installed later keeps its
    // count.
    busyFilter.compare_exchange_strong(self, nullptr);
    Revoke();
}

HRESULT CServerMessageFilter::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
        *ppv = static_cast<IMessageFilter*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

BOOL CServerMessageFilter::Register()
{
    if (m_bRegistered) return FALSE;
    if (FAILED(CoRegisterMessageFilter(this, nullptr))) return FALSE;
    m_bRegistered = TRUE;
    return TRUE;
}

void CServerMessageFilter::Revoke()
{
    if (!m_bRegistered) return;
    // A filter registered after this one stays.
    IMessageFilter* current = nullptr;
    // The current filter is learned by swapping in null; the pointer handed back carries a
    // reference, released below.
    CoRegisterMessageFilter(nullptr, &current);
    if (current && current != static_cast<IMessageFilter*>(this)) CoRegisterMessageFilter(current, nullptr);
    if (current) current->Release();
    m_bRegistered = FALSE;
}

void CServerMessageFilter::BeginBusyState() { ++m_nBusyCount; }

void CServerMessageFilter::EndBusyState()
{
    // A surplus end is dropped, so the next begin still raises the count to 1.
    if (m_nBusyCount > 0) --m_nBusyCount;
}

void CServerMessageFilter::InstallBusyHandlers()
{
    busyFilter = this;
    osv::SetServerBusyHandlers(enterBusy, leaveBusy);
}

DWORD CServerMessageFilter::HandleInComingCall(DWORD dwCallType, HTASK, DWORD, LPINTERFACEINFO)
{
    const bool topLevel = dwCallType == CALLTYPE_TOPLEVEL || dwCallType == CALLTYPE_TOPLEVEL_CALLPENDING;
    // Nested calls pass even while busy: they arrive while this thread waits on a call of its own,
    // which may depend on them.
    if (!topLevel) return SERVERCALL_ISHANDLED;
    if (m_nBusyCount > 0) return m_nBusyReply;
    // Idle processing runs once the call is done, as after a message.
    if (!waiting(WM_KICKIDLE)) PostThreadMessageA(GetCurrentThreadId(), WM_KICKIDLE, 0, 0);
    return SERVERCALL_ISHANDLED;
}

DWORD CServerMessageFilter::RetryRejectedCall(HTASK, DWORD dwElapsed, DWORD dwRejectType)
{
    if (dwRejectType == SERVERCALL_REJECTED) return DWORD(-1);
    // To COM, 0 to 99 means retry at once and 100 or more means wait that many ms. With the
    // default 12000, a call rejected for 5000 ms is retried at once; from 12000 on, without the
    // busy box, it waits 12 s between tries.
    if (dwElapsed < m_nRetryReply) return 0;
    if (m_bEnableBusy) return BusyDialog();
    return m_nRetryReply;
}

DWORD CServerMessageFilter::MessagePending(HTASK, DWORD dwElapsed, DWORD)
{
    // Comes first, so the not-responding branch is reached only with m_bCancelOnTimeout off. At
    // exactly 6000 ms the default still waits.
    if (m_bCancelOnTimeout && dwElapsed > m_nTimeout) return PENDINGMSG_CANCELCALL;
    if (dwElapsed > m_nTimeout && !m_bUnblocking && m_bEnableNotResponding && significantInputWaiting()) {
        MSG msg;
        // Queued input is discarded before the box, lest old clicks and keys act on it; non-client
        // presses lie outside the mouse range and need their own loop.
        while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD)) {
        }
        while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD)) {
        }
        for (UINT m : kNcButtons)
            while (PeekMessageA(&msg, nullptr, m, m, PM_REMOVE | PM_NOYIELD)) {
            }
        NotRespondingDialog();
    }
    if (m_bUnblocking) return PENDINGMSG_WAITDEFPROCESS;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_NOYIELD)) DispatchMessageA(&msg);
    return PENDINGMSG_WAITNOPROCESS;
}

DWORD CServerMessageFilter::BusyDialog() { return 0; }

void CServerMessageFilter::NotRespondingDialog() {}
