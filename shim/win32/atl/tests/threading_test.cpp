// Objects handed between threads of the process: a "Both" object goes as itself
// and keeps its count under calls from several threads, also from an OLE thread
// that never pumps its messages; an apartment object goes
// as a proxy whose calls run in its apartment, or is refused when its interface
// has no proxy.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "atl/atlcom.h"
#include "base/text.h"
#include "com/comdef.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "server_fixture.h"
#include "test_server.h"
#include "user/message.h"
#include "winctl.h"

struct ICounter : IUnknown {
    virtual HRESULT Add(LONG n) = 0;
    virtual HRESULT Total(LONG* total) = 0;
};
inline constexpr IID IID_ICounter = {0x3C1A0000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0x01}};
WIN32_DECLARE_IID(ICounter, IID_ICounter)

namespace {

template <class ThreadModel>
class CounterImpl : public CComObjectRootEx<ThreadModel>, public ICounter {
public:
    HRESULT Add(LONG n) override
    {
        this->Lock();
        // Read, then write: unlocked, calls from two threads lose additions.
        LONG t = total_;
        total_ = t + n;
        this->Unlock();
        return S_OK;
    }
    HRESULT Total(LONG* total) override
    {
        this->Lock();
        *total = total_;
        this->Unlock();
        return S_OK;
    }

private:
    LONG total_ = 0;
};

class BothCounter : public CounterImpl<CComMultiThreadModel> {
public:
    BEGIN_COM_MAP(BothCounter)
    COM_INTERFACE_ENTRY(ICounter)
    END_COM_MAP()
};

class ApartmentCounter : public CounterImpl<CComSingleThreadModel> {
public:
    BEGIN_COM_MAP(ApartmentCounter)
    COM_INTERFACE_ENTRY(ICounter)
    END_COM_MAP()
};

template <class T>
ICounter* makeCounter()
{
    CComObject<T>* p = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&p), S_OK);
    p->AddRef();
    return p;
}

struct Handover {
    IStream* stream = nullptr;
    ICounter* got = nullptr;
    HRESULT hr = E_FAIL;
    int adds = 0;
};

DWORD WINAPI receiveAndAdd(LPVOID p)
{
    auto* h = static_cast<Handover*>(p);
    CoInitialize(nullptr);
    h->hr = CoGetInterfaceAndReleaseStream(h->stream, IID_ICounter, reinterpret_cast<void**>(&h->got));
    for (int k = 0; SUCCEEDED(h->hr) && k < h->adds; ++k)
        h->got->Add(1);
    CoUninitialize();
    return 0;
}

using HandoverTest = ServerTest;

TEST_F(HandoverTest, ABothObjectGoesAsItselfAndLosesNoCount)
{
    constexpr int kAdds = 200000;
    ICounter* counter = makeCounter<BothCounter>();
    Handover h;
    h.adds = kAdds;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ICounter, counter, &h.stream), S_OK);
    HANDLE t = CreateThread(nullptr, 0, receiveAndAdd, &h, 0, nullptr);
    ASSERT_NE(t, nullptr);
    for (int k = 0; k < kAdds; ++k)
        counter->Add(1);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    ASSERT_EQ(h.hr, S_OK);
    EXPECT_EQ(h.got, counter);
    LONG total = 0;
    counter->Total(&total);
    EXPECT_EQ(total, 2 * kAdds);
    h.got->Release();
    counter->Release();
}

TEST_F(HandoverTest, AnApartmentObjectWithoutProxiesIsRefused)
{
    ICounter* counter = makeCounter<ApartmentCounter>();
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ICounter, counter, &stream), E_NOINTERFACE);
    EXPECT_EQ(stream, nullptr);
    counter->Release();
}

struct ServerHandover {
    IStream* stream = nullptr;
    HRESULT hr = E_FAIL;
    HRESULT call = E_FAIL;
    void* got = nullptr;
    std::string name;
    DWORD calledOn = 0;
};

DWORD WINAPI receiveServer(LPVOID p)
{
    auto* h = static_cast<ServerHandover*>(p);
    CoInitialize(nullptr);
    ITestServer* s = nullptr;
    h->hr = CoGetInterfaceAndReleaseStream(h->stream, IID_ITestServer, reinterpret_cast<void**>(&s));
    if (SUCCEEDED(h->hr)) {
        h->got = s;
        BSTR name = nullptr;
        h->call = s->get_Name(&name);
        h->name = name ? win32::ansiFromBstr(name) : "";
        SysFreeString(name);
        s->Release();
    }
    CoUninitialize();
    return 0;
}

TEST_F(HandoverTest, AnApartmentObjectGoesAsAProxyServedByItsApartment)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"mvltest.testserver.1", &clsid), S_OK);
    ITestServer* server = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestServer, reinterpret_cast<void**>(&server)),
              S_OK);
    BSTR direct = nullptr;
    ASSERT_EQ(server->get_Name(&direct), S_OK);
    ServerHandover h;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ITestServer, server, &h.stream), S_OK);
    HANDLE t = CreateThread(nullptr, 0, receiveServer, &h, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The proxy's calls arrive through this apartment's messages.
    while (MsgWaitForMultipleObjects(1, &t, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
    }
    // The thread's release of its proxy was on its way as the thread ended: applied
    // here, or the connection would keep the object.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
    CloseHandle(t);
    EXPECT_EQ(h.hr, S_OK);
    EXPECT_NE(h.got, static_cast<void*>(server));
    EXPECT_EQ(h.call, S_OK);
    EXPECT_EQ(h.name, win32::ansiFromBstr(direct));
    SysFreeString(direct);
    server->Release();
}

// A thread that initialises OLE, makes an in-process "Both" object, hands it to
// a second thread and waits for that thread without pumping a message.
struct NeverPumps {
    HRESULT initialised = E_FAIL;
    HRESULT created = E_FAIL;
    HRESULT marshalled = E_FAIL;
    HRESULT received = E_FAIL;
    DWORD waited = WAIT_FAILED;
    IBothProbe* made = nullptr;
    IStream* stream = nullptr;
    void* got = nullptr;
    DWORD user = 0;
    LONG caller = 0;
    LONG total = -1;
};

DWORD WINAPI useProbe(LPVOID p)
{
    auto* n = static_cast<NeverPumps*>(p);
    CoInitialize(nullptr);
    IBothProbe* probe = nullptr;
    n->received = CoGetInterfaceAndReleaseStream(n->stream, IID_IBothProbe, reinterpret_cast<void**>(&probe));
    if (SUCCEEDED(n->received)) {
        n->got = probe;
        n->user = GetCurrentThreadId();
        probe->Add(5);
        probe->get_CallerThread(&n->caller);
        probe->Release();
    }
    CoUninitialize();
    return 0;
}

DWORD WINAPI makeAndWaitUnpumped(LPVOID p)
{
    auto* n = static_cast<NeverPumps*>(p);
    n->initialised = OleInitialize(nullptr);
    n->created = CoCreateInstance(CLSID_BothProbe, nullptr, CLSCTX_INPROC_SERVER, IID_IBothProbe,
                                  reinterpret_cast<void**>(&n->made));
    if (SUCCEEDED(n->created)) {
        n->marshalled = CoMarshalInterThreadInterfaceInStream(IID_IBothProbe, n->made, &n->stream);
        if (SUCCEEDED(n->marshalled)) {
            HANDLE t = CreateThread(nullptr, 0, useProbe, n, 0, nullptr);
            n->waited = t ? WaitForSingleObject(t, 20000) : WAIT_FAILED;
            if (t) CloseHandle(t);
        }
        n->made->get_Total(&n->total);
        n->made->Release();
    }
    OleUninitialize();
    return 0;
}

TEST_F(HandoverTest, ABothObjectOfAThreadThatNeverPumpsServesAnotherThreadDirectly)
{
    NeverPumps n;
    HANDLE t = CreateThread(nullptr, 0, makeAndWaitUnpumped, &n, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(n.initialised, S_OK);
    ASSERT_EQ(n.created, S_OK);
    ASSERT_EQ(n.marshalled, S_OK);
    EXPECT_EQ(n.received, S_OK);
    EXPECT_EQ(n.waited, WAIT_OBJECT_0) << "the call waited for the unpumped thread";
    EXPECT_EQ(n.got, static_cast<void*>(n.made)) << "as itself, no proxy";
    EXPECT_EQ(static_cast<DWORD>(n.caller), n.user) << "it ran on the calling thread";
    EXPECT_EQ(n.total, 5);
}

}  // namespace
