// CParamBinding: one named parameter of the local host, bound read and write,
// retried for up to 30 s while the instrument connection comes up. Header code:
// every module that uses it compiles its own copy.
#pragma once

#include <cstdio>

#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "mfc/wnd.h"
#include "param_base.h"
#include "user/message.h"

class CParamBinding {
public:
    // The binding is always made on the local host.
    CParamBinding(const CString& name, const CString& /*host*/) { Connect(name, m_param); }
    CParamBinding(const CParamBinding&) = delete;
    CParamBinding& operator=(const CParamBinding&) = delete;
    ~CParamBinding()
    {
        if (!m_param) return;
        m_param->RemoveUpdateTarget(m_callerTarget ? m_callerTarget : &m_ownTarget);
        m_param->Disconnect();
        delete m_param;
        m_param = nullptr;
    }

    // 1 with a connected object in param, else 0 and param null.
    int Connect(const CString& name, CParamBase*& param)
    {
        if (name.IsEmpty()) {
            ::MessageBoxA(nullptr, "Attempt to connect to unnamed parameter failed.", "MvlScope - Error", MB_OK);
            param = nullptr;
            return 0;
        }
        if (TryCreate(name, param)) return 1;
        const DWORD start = Now();
        CWaitCursor wait;
        while (Now() - start < kGiveUpMs) {
            if (TryCreate(name, param)) return 1;
            PauseKeepingKeys();
        }
        param = nullptr;
        return 0;
    }

    CString GetStringValue(long index)
    {
        CString text;
        m_param->GetValue(text, index, 25);
        return text;
    }
    int SetStringValue(const CString& text, long index) { return m_param->SetValue(text, index); }
    int SetLongValue(long value, long index) { return m_param->SetValue(value, index); }
    // Without a parameter (the connection gave up) the index comes back, so a
    // caller reading a selection keeps the one it asked about.
    long GetLongValue(long index)
    {
        if (!m_param) {
            std::fprintf(stderr, "CParamBinding: GetLongValue(%ld) without a parameter\n", index);
            return index;
        }
        // A failed read leaves the asked index.
        long v = index;
        m_param->GetValue(v, index);
        return v;
    }
    long long GetLongLongValue(long index)
    {
        long long v = 0;
        m_param->GetValue(v, index);
        return v;
    }
    long SyncGetLongValue(long index)
    {
        long v = index;
        m_param->SyncGetValue(v, index);
        return v;
    }
    int SyncGetShortValue(short& out, long index) { return m_param->SyncGetValue(out, index); }

    // The caller's listener in place of the own one.
    void SetUpdateTarget(CParamUpdateTarget* target)
    {
        m_replaced = true;
        if (!m_param) return;
        m_param->RemoveUpdateTarget(m_callerTarget ? m_callerTarget : &m_ownTarget);
        m_param->AddUpdateTarget(target);
        m_callerTarget = target;
    }

    CParamBase* m_param = nullptr;

    // The clock (milliseconds) and the pause between tries; tests replace them.
    static inline DWORD (*s_clock)() = &::GetTickCount;
    static inline DWORD s_pauseMs = 3000;
    static constexpr DWORD kGiveUpMs = 30000;

private:
    struct OwnTarget : CParamUpdateTarget {
        void ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override {}
    };

    static DWORD Now() { return s_clock(); }

    bool TryCreate(const CString& name, CParamBase*& param)
    {
        CParamBase* p = CreateParam(name, CString(), 3);
        if (p && p->IsConnected()) {
            param = p;
            p->AddUpdateTarget(m_callerTarget ? m_callerTarget : &m_ownTarget);
            return true;
        }
        // an object from a failed try is not kept
        delete p;
        param = nullptr;
        return false;
    }

    // Only keyboard input flows meanwhile: painting and the mouse wait for the end.
    static void PauseKeepingKeys()
    {
        const DWORD start = Now();
        MSG msg;
        while (Now() - start < s_pauseMs) {
            while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            ::Sleep(1);
        }
    }

    OwnTarget m_ownTarget;
    CParamUpdateTarget* m_callerTarget = nullptr;
    bool m_replaced = false;
};
