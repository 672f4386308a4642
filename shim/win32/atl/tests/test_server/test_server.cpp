// An in-process server for the platform's tests: one ATL class with a dual
// interface, error information, an event interface and registration.
#include "atl/atlcom.h"
#include "test_server.h"

#define IDS_OUT_OF_RANGE 101

class ATL_NO_VTABLE CTestServer : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CTestServer, &CLSID_TestServer>,
                                  public IDispatchImpl<ITestServer, &IID_ITestServer, &LIBID_TestServerLib, 1, 0>,
                                  public ISupportErrorInfoImpl<&IID_ITestServer>,
                                  public IConnectionPointContainerImpl<CTestServer>,
                                  public IConnectionPointImpl<CTestServer, &DIID__ITestServerEvents>,
                                  public IProvideClassInfo2Impl<CTestServer, &CLSID_TestServer,
                                                                &DIID__ITestServerEvents, &LIBID_TestServerLib> {
public:
    DECLARE_REGISTRY_RESOURCEID(100)

    BEGIN_COM_MAP(CTestServer)
    COM_INTERFACE_ENTRY(ITestServer)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTestServer)
    CONNECTION_POINT_ENTRY(DIID__ITestServerEvents)
    END_CONNECTION_POINT_MAP()

    // The value comes back as text saying what it was; out k is k squared.
    HRESULT Exchange(VARIANT* value, LONG* o1, LONG* o2, LONG* o3, LONG* o4, LONG* o5, LONG* o6, LONG* o7, LONG* o8,
                     LONG* o9, LONG* o10, LONG* o11, LONG* o12, LONG* o13, LONG* o14, LONG* o15,
                     LONG* result) override
    {
        LONG* outs[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15};
        for (LONG k = 0; k < 15; ++k) *outs[k] = (k + 1) * (k + 1);
        CComVariant text;
        if (FAILED(text.ChangeType(VT_BSTR, value))) return Error("the value cannot be read as text");
        CComBSTR changed("seen ");
        changed += text.bstrVal;
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = changed.Detach();
        *result = 1234;
        return S_OK;
    }
    HRESULT Fail(LONG code) override
    {
        if (code < 0) return Error(IDS_OUT_OF_RANGE, IID_ITestServer, E_INVALIDARG);
        return S_OK;
    }
    HRESULT Fire(LONG what) override
    {
        for (IUnknown* sink : m_vec.m_items) {
            if (!sink) continue;
            VARIANT arg;
            VariantInit(&arg);
            arg.vt = VT_I4;
            arg.lVal = what;
            DISPPARAMS dp{&arg, nullptr, 1, 0};
            static_cast<IDispatch*>(sink)->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        }
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override { return CComBSTR("Test Server").CopyTo(name); }
};

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_TestServer, CTestServer)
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
