// A windowed ATL control for the platform's tests, written as an ATL program
// writes one: its window holds a rich-edit log filling it; a status thread reads
// status frames (16 bytes: type, flags, value, data length, big-endian) and, when
// the status value meets the service-request mask, fires SRQ itself or posts to
// the control's window, whose procedure fires it. The module also has a "Both"
// object for the handover tests.
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "atl/atlctl.h"
#include "controls/commctrl.h"
#include "controls/controls.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "winctl.h"

namespace {

constexpr UINT kStatusMessage = WM_APP + 1;
constexpr UINT kLogId = 1;

DWORD be32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 | p[3];
}

void putBe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

// The log's line count after its last line, kept for the whole library.
LRESULT previousLineCount = 0;

}  // namespace

template <class T>
class CProxy_IWinCtlEvents : public IConnectionPointImpl<T, &DIID__IWinCtlEvents, CComDynamicUnkArray> {
public:
    // The result is the last sink's.
    HRESULT Fire_SRQ()
    {
        HRESULT result = S_OK;
        T* pT = static_cast<T*>(this);
        pT->Lock();
        int nConnections = this->m_vec.GetSize();
        pT->Unlock();
        for (int i = 0; i < nConnections; ++i) {
            pT->Lock();
            CComPtr<IUnknown> sp = i < this->m_vec.GetSize() ? this->m_vec.GetAt(i) : nullptr;
            pT->Unlock();
            auto* pDispatch = reinterpret_cast<IDispatch*>(sp.p);
            if (!pDispatch) continue;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            result = pDispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                                       nullptr);
        }
        return result;
    }
};

class ATL_NO_VTABLE CWinCtl : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CWinCtl, &CLSID_WinCtl>,
                              public IDispatchImpl<IWinCtl, &IID_IWinCtl, &LIBID_WinCtlLib, 1, 0>,
                              public CComControl<CWinCtl>,
                              public IOleObjectImpl<CWinCtl>,
                              public IOleInPlaceActiveObjectImpl<CWinCtl>,
                              public IOleControlImpl<CWinCtl>,
                              public IConnectionPointContainerImpl<CWinCtl>,
                              public CProxy_IWinCtlEvents<CWinCtl>,
                              public IProvideClassInfo2Impl<CWinCtl, &CLSID_WinCtl, &DIID__IWinCtlEvents,
                                                            &LIBID_WinCtlLib> {
public:
    DECLARE_REGISTRY_RESOURCEID(100)

    BEGIN_COM_MAP(CWinCtl)
    COM_INTERFACE_ENTRY(IWinCtl)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(IOleObject)
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
    COM_INTERFACE_ENTRY(IOleControl)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CWinCtl)
    CONNECTION_POINT_ENTRY(DIID__IWinCtlEvents)
    END_CONNECTION_POINT_MAP()

    BEGIN_MSG_MAP(CWinCtl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(kStatusMessage, OnStatus)
    CHAIN_MSG_MAP(CComControl<CWinCtl>)
    END_MSG_MAP()

    HRESULT FinalConstruct()
    {
        m_thread = CreateThread(nullptr, 0, &CWinCtl::statusThread, this, 0, nullptr);
        return m_thread ? S_OK : E_FAIL;
    }
    void FinalRelease()
    {
        {
            std::lock_guard lock(m_feedLock);
            m_stop = true;
        }
        m_feedChanged.notify_all();
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        if (m_hWnd) DestroyWindow();
    }

    // IWinCtl
    HRESULT createWindow(VARIANT parentWindow) override
    {
        CComVariant handle;
        if (FAILED(handle.ChangeType(VT_I4, &parentWindow))) return E_INVALIDARG;
        HWND parent = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<ULONG>(handle.lVal)));
        if (!::IsWindow(parent)) return E_INVALIDARG;
        RECT rc{};
        ::GetClientRect(parent, &rc);
        // A window that a container made already moves into the new parent.
        if (m_hWnd) {
            SetParent(parent);
            MoveWindow(&rc);
            return S_OK;
        }
        return Create(parent, rc) ? S_OK : E_FAIL;
    }
    HRESULT addLine(BSTR text) override
    {
        if (!m_log) return S_FALSE;
        std::string line = win32::ansiFromBstr(text);
        // A line break before every line but the first: the last line is text.
        if (::GetWindowTextLengthA(m_log) > 0) line.insert(0, "\n");
        int end = ::GetWindowTextLengthA(m_log);
        ::SendMessageA(m_log, EM_SETSEL, static_cast<WPARAM>(end), end);
        ::SendMessageA(m_log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
        LRESULT count = ::SendMessageA(m_log, EM_GETLINECOUNT, 0, 0);
        ::SendMessageA(m_log, EM_LINESCROLL, 0, count - previousLineCount);
        previousLineCount = count;
        return S_OK;
    }
    HRESULT statusFrame(LONG type, LONG value) override
    {
        std::array<BYTE, 16> frame{};
        putBe32(&frame[0], static_cast<DWORD>(type));
        putBe32(&frame[8], static_cast<DWORD>(value));
        {
            std::lock_guard lock(m_feedLock);
            m_frames.push_back(frame);
        }
        m_feedChanged.notify_all();
        return S_OK;
    }
    HRESULT get_postToWindow(LONG* on) override
    {
        if (!on) return E_POINTER;
        *on = m_post ? 1 : 0;
        return S_OK;
    }
    HRESULT put_postToWindow(LONG on) override
    {
        m_post = on != 0;
        return S_OK;
    }
    HRESULT waitFrames(LONG count, LONG timeoutMs, LONG* handled) override
    {
        if (!handled) return E_POINTER;
        std::unique_lock lock(m_feedLock);
        m_feedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_handled >= count; });
        *handled = m_handled;
        return S_OK;
    }
    HRESULT get_lastFire(LONG* result) override
    {
        if (!result) return E_POINTER;
        *result = m_lastFire;
        return S_OK;
    }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&)
    {
        RECT rc{};
        GetClientRect(&rc);
        m_log = ::CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0,
                                  rc.right, rc.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kLogId)),
                                  nullptr, nullptr);
        if (!m_log) return -1;
        previousLineCount = ::SendMessageA(m_log, EM_GETLINECOUNT, 0, 0);
        m_statusTarget = m_hWnd;
        return 0;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        if (m_log) ::MoveWindow(m_log, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        m_statusTarget = nullptr;
        m_log = nullptr;
        bHandled = FALSE;
        return 0;
    }
    // The status thread's request, on the window's thread.
    LRESULT OnStatus(UINT, WPARAM, LPARAM, BOOL&)
    {
        m_lastFire = Fire_SRQ();
        return 0;
    }

    static DWORD WINAPI statusThread(LPVOID p)
    {
        static_cast<CWinCtl*>(p)->readStatus();
        return 0;
    }
    void readStatus()
    {
        for (;;) {
            std::array<BYTE, 16> frame;
            {
                std::unique_lock lock(m_feedLock);
                m_feedChanged.wait(lock, [&] { return m_stop || !m_frames.empty(); });
                if (m_stop) return;
                frame = m_frames.front();
                m_frames.pop_front();
            }
            DWORD type = be32(&frame[0]), value = be32(&frame[8]);
            if (type == 7) m_mask = value;
            else if (type == 8) m_status = value;
            if (m_status & m_mask) {
                if (m_post) {
                    if (HWND target = m_statusTarget) ::PostMessageA(target, kStatusMessage, 0, 0);
                } else {
                    m_lastFire = Fire_SRQ();
                }
            }
            {
                std::lock_guard lock(m_feedLock);
                ++m_handled;
            }
            m_feedChanged.notify_all();
        }
    }

    HWND m_log = nullptr;
    std::atomic<HWND> m_statusTarget{nullptr};
    HANDLE m_thread = nullptr;
    std::mutex m_feedLock;
    std::condition_variable m_feedChanged;
    std::deque<std::array<BYTE, 16>> m_frames;
    bool m_stop = false;
    LONG m_handled = 0;
    std::atomic<bool> m_post{false};
    std::atomic<LONG> m_lastFire{S_OK};
    DWORD m_mask = 0;    // the status thread's own
    DWORD m_status = 0;
};

class ATL_NO_VTABLE CBothProbe : public CComObjectRootEx<CComMultiThreadModel>,
                                 public CComCoClass<CBothProbe, &CLSID_BothProbe>,
                                 public IDispatchImpl<IBothProbe, &IID_IBothProbe, &LIBID_WinCtlLib, 1, 0> {
public:
    DECLARE_REGISTRY_RESOURCEID(101)

    BEGIN_COM_MAP(CBothProbe)
    COM_INTERFACE_ENTRY(IBothProbe)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT Add(LONG n) override
    {
        Lock();
        m_total += n;
        m_caller = GetCurrentThreadId();
        Unlock();
        return S_OK;
    }
    HRESULT get_Total(LONG* total) override
    {
        if (!total) return E_POINTER;
        Lock();
        *total = m_total;
        Unlock();
        return S_OK;
    }
    HRESULT get_CallerThread(LONG* threadId) override
    {
        if (!threadId) return E_POINTER;
        Lock();
        *threadId = static_cast<LONG>(m_caller);
        Unlock();
        return S_OK;
    }

private:
    LONG m_total = 0;
    DWORD m_caller = 0;
};

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_WinCtl, CWinCtl)
OBJECT_ENTRY(CLSID_BothProbe, CBothProbe)
END_OBJECT_MAP()

namespace {
struct ModuleInit {
    ModuleInit() { _Module.Init(ObjectMap, nullptr); }
    ~ModuleInit() { _Module.Term(); }
} moduleInit;
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return _Module.GetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return _Module.GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return _Module.RegisterServer(TRUE);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return _Module.UnregisterServer(TRUE);
}
