// A local server for the platform's tests: "/RegServer" (or "-regserver") and
// "/UnregServer" register and remove it; "-Embedding" serves its class from this
// process until the last object is gone.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "atl/atlcom.h"
#include "base/text.h"
#include "kernel/process.h"
#include "kernel/wait.h"
#include "remote_test.h"
#include "user/message.h"

// Runs a COM server process whose behaviour can be observed from outside: main either changes the
// registry and exits, or publishes CLSID_RemoteTest and pumps messages. Calls reach CRemoteTest
// through that message loop on one thread, so the counters and the busy flag carry no locks.
// CRemoteTest refills one CRemoteData per object with values derived from a depth, calls back into
// client sinks, and returns what it received as text a client can compare. Busy raises the busy
// flag, the message filter turns calls away while it is up, and a timer callback lowers it.
#define IDS_BELOW_ZERO 101

namespace {

// Counts CRemoteTest objects through their constructor and destructor. The CRemoteData inside each
// is not counted, so two clients with one object each give 2.
LONG liveObjects = 0;
// Counts the CRemoteTest objects that currently hold something, not the calls to Hold.
LONG heldObjects = 0;
// One flag for the whole process: a client that calls Busy makes the calls of other clients bounce
// too.
bool busy = false;

// The server's answer to calls while it is busy: come back later.
class BusyFilter final : public IMessageFilter {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the filter is a static object that nothing deletes. That is
    // also why QueryInterface hands out the pointer without an AddRef.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return busy ? SERVERCALL_RETRYLATER : SERVERCALL_ISHANDLED;
    }
    // Gives up at once when a call made by the server itself is rejected.
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
} busyFilter;

// A timer without a window repeats until it is killed under the id passed here, so the first tick
// removes it. The tick arrives through main's message loop.
void CALLBACK endBusy(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    busy = false;
}

std::string describe(VARIANT* v)
{
    // Converts into a separate variant, so the caller's value stays as it was: VT_I4 5 gives "5",
    // VT_R8 2.5 gives "2.5".
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, v))) return "?";
    return win32::ansiFromBstr(text.bstrVal);
}

}  // namespace

// The properties of a change: numbers, texts and VARIANTs by DISPID.
class ATL_NO_VTABLE CRemoteData : public CComObjectRootEx<CComSingleThreadModel>,
                                  public IDispatchImpl<IRemoteData, &IID_IRemoteData, &LIBID_RemoteTestLib, 1, 0> {
public:
    BEGIN_COM_MAP(CRemoteData)
    COM_INTERFACE_ENTRY(IRemoteData)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // Every property gets a value derived from its DISPID and the depth.
    void Fill(LONG depth)
    {
        // Index and DISPID are the same number, which leaves element 0 unused. With depth 2,
        // DISPID 7 holds the long 207, the text "p7/2" and the variant 2007; a client can
        // therefore tell a wrong property from a stale depth.
        for (int i = 1; i <= 27; ++i) {
            longs_[i] = depth * 100 + i;
            texts_[i] = CComBSTR(("p" + std::to_string(i) + "/" + std::to_string(depth)).c_str());
            values_[i] = depth * 1000 + i;
        }
    }

// The comma operator stores the value first and then yields S_OK as the method's result.
#define LONG_PROP(name, n)                                                              \
    HRESULT get_##name(LONG* v) override { return *v = longs_[n], S_OK; }              \
    HRESULT put_##name(LONG v) override { return longs_[n] = v, S_OK; }
// Shares longs_ with the LONG properties and narrows on reading, so values must fit 16 bits; depth
// 3 at index 14 gives 314.
#define SHORT_PROP(name, n)                                                             \
    HRESULT get_##name(SHORT* v) override { return *v = static_cast<SHORT>(longs_[n]), S_OK; } \
    HRESULT put_##name(SHORT v) override { return longs_[n] = v, S_OK; }
// CopyTo allocates a new string that the caller must free; the setter stores a copy of its own.
#define TEXT_PROP(name, n)                                                              \
    HRESULT get_##name(BSTR* v) override { return texts_[n].CopyTo(v); }               \
    HRESULT put_##name(BSTR v) override { return texts_[n] = v, S_OK; }
// VariantCopy clears its target before writing. The VariantInit keeps it from freeing whatever an
// uninitialised out argument happens to contain.
#define VAR_PROP(name, n)                                                               \
    HRESULT get_##name(VARIANT* v) override { VariantInit(v); return VariantCopy(v, &values_[n]); } \
    HRESULT put_##name(VARIANT v) override { return values_[n] = v, S_OK; }

    LONG_PROP(ID, 1)
    LONG_PROP(ChgdAttrFlags, 2)
    VAR_PROP(CurrentValue, 3)
    VAR_PROP(Resolution, 4)
    VAR_PROP(MaxValue, 5)
    VAR_PROP(MinValue, 6)
    SHORT_PROP(ListValueRangeStart, 7)
    SHORT_PROP(ListValueRangeEnd, 8)
    SHORT_PROP(ListResolutionRangeStart, 9)
    SHORT_PROP(ListResolutionRangeEnd, 10)
    TEXT_PROP(CurrentStringValue, 11)
    TEXT_PROP(Units, 12)
    LONG_PROP(Index, 13)
    SHORT_PROP(ListIndex, 14)
    VAR_PROP(ValueList, 15)
    VAR_PROP(ResolutionList, 16)
    TEXT_PROP(LocalHostName, 17)
    LONG_PROP(ListValidEnumMaskMSW, 18)
    LONG_PROP(ListValidEnumMaskLSW, 19)
    LONG_PROP(ListValidGrayMaskMSW, 20)
    LONG_PROP(ListValidGrayMaskLSW, 21)
    LONG_PROP(ListSize, 22)
    LONG_PROP(ResolutionListSize, 23)
    LONG_PROP(ConfirmerID, 24)
    LONG_PROP(ConfirmerIndex, 25)
    LONG_PROP(UserID, 26)
    LONG_PROP(ErrorType, 27)

private:
    LONG longs_[28] = {};
    CComBSTR texts_[28];
    CComVariant values_[28];
};

class ATL_NO_VTABLE CRemoteTest : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<CRemoteTest, &CLSID_RemoteTest>,
                                  public IDispatchImpl<IRemoteTest, &IID_IRemoteTest, &LIBID_RemoteTestLib, 1, 0>,
                                  public ISupportErrorInfoImpl<&IID_IRemoteTest>,
                                  public IConnectionPointContainerImpl<CRemoteTest>,
                                  public IConnectionPointImpl<CRemoteTest, &DIID__IRemoteEvents> {
public:
    // Names the resource with the registry script that RegisterServer and UnregisterServer apply
    // for this class.
    DECLARE_REGISTRY_RESOURCEID(100)

    BEGIN_COM_MAP(CRemoteTest)
    COM_INTERFACE_ENTRY(IRemoteTest)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CRemoteTest)
    CONNECTION_POINT_ENTRY(DIID__IRemoteEvents)
    END_CONNECTION_POINT_MAP()

    CRemoteTest()
    {
        ++liveObjects;
        CComObject<CRemoteData>* d = nullptr;
        // CreateInstance returns the object with a reference count of zero; the assignment to
        // data_ takes the first reference.
        CComObject<CRemoteData>::CreateInstance(&d);
        data_ = d;
    }
    ~CRemoteTest()
    {
        --liveObjects;
        // An object can go away while still holding a client's sink, for instance when that client
        // died, so the count is corrected here too.
        if (held_) {
            held_.Release();
            --heldObjects;
        }
    }

    HRESULT M(IRemoteSink* sink, LONG depth, LONG delayMs) override
    {
        if (!sink) return E_POINTER;
        // Blocks the server's thread without pumping messages, so no other call is handled during
        // the delay.
        if (delayMs > 0) ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        // Refills the one data object of this server object. A nested M made from inside Notify
        // overwrites what the outer depth was showing, so a sink must read before it nests.
        static_cast<CComObject<CRemoteData>*>(data_.p)->Fill(depth);
        return sink->Notify(data_, depth);
    }
    HRESULT Echo(VARIANT value, VARIANT* copy) override
    {
        // The out argument may be uninitialised, and VariantCopy would try to clear it.
        VariantInit(copy);
        return VariantCopy(copy, &value);
    }
    HRESULT Exchange(VARIANT* value, LONG* o1, LONG* o2, LONG* o3, LONG* o4, LONG* o5, LONG* o6, LONG* o7, LONG* o8,
                     LONG* o9, LONG* o10, LONG* o11, LONG* o12, LONG* o13, LONG* o14, LONG* o15,
                     LONG* result) override
    {
        LONG* outs[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15};
        // Writes the squares 1, 4, 9 up to 225, distinct values that expose swapped out arguments.
        for (LONG k = 0; k < 15; ++k) *outs[k] = (k + 1) * (k + 1);
        // The old value has to be turned into text before VariantClear destroys it. An incoming 5
        // leaves as the string "seen 5", and Detach passes ownership of that string to the
        // variant.
        CComBSTR changed(("seen " + describe(value)).c_str());
        VariantClear(value);
        value->vt = VT_BSTR;
        value->bstrVal = changed.Detach();
        *result = 1234;
        return S_OK;
    }
    HRESULT Fail(LONG code) override
    {
        // Error attaches an error object with the string resource's text before returning
        // E_INVALIDARG. Codes from 0 to 1000 succeed.
        if (code < 0) return Error(IDS_BELOW_ZERO, IID_IRemoteTest, E_INVALIDARG);
        if (code > 1000) return E_FAIL;   // a failure without error information
        return S_OK;
    }
    HRESULT Fire(LONG what) override
    {
        // Calls the sinks one after another, and Fire returns after the last. Empty slots are
        // skipped, and the result of a sink is ignored so that a failing one doesn't stop the
        // rest.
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
    HRESULT get_Pid(LONG* pid) override { return *pid = static_cast<LONG>(::getpid()), S_OK; }
    HRESULT get_CommandLine(BSTR* line) override { return CComBSTR(GetCommandLineA()).CopyTo(line); }
    HRESULT Sleep(LONG ms) override
    {
        ::usleep(static_cast<useconds_t>(ms) * 1000);
        return S_OK;
    }
    HRESULT Busy(LONG ms) override
    {
        // Raised while this call is still running, so Busy itself succeeds and the calls after it
        // are rejected until endBusy runs.
        busy = true;
        SetTimer(nullptr, 0, static_cast<UINT>(ms), endBusy);
        return S_OK;
    }
    HRESULT Hold(IUnknown* object) override
    {
        // Counts transitions only: null to object adds one, object to object changes nothing,
        // object to null subtracts one, and null to null adds and subtracts one.
        if (!held_) ++heldObjects;
        held_ = object;
        if (!held_) --heldObjects;
        return S_OK;
    }
    HRESULT get_Data(IRemoteData** data) override { return data_.CopyTo(data); }
    HRESULT get_Live(LONG* n) override { return *n = liveObjects, S_OK; }
    HRESULT get_Held(LONG* n) override { return *n = heldObjects, S_OK; }
    HRESULT Scalars(CHAR c, BYTE b, SHORT s, USHORT us, LONG l, ULONG ul, FLOAT f, DOUBLE d, VARIANT_BOOL flag,
                    SCODE code, BSTR text, DECIMAL dec, BSTR* seen) override
    {
        char buf[512];
        std::string hex;
        // Despite the name, writes each UTF-16 unit as a decimal number, so the result doesn't
        // depend on a code page: "a", U+00B5, "b" gives "97,181,98,".
        for (char16_t ch : win32::bstrView(text)) hex += std::to_string(static_cast<unsigned>(ch)) + ",";
        // Nine digits identify a float and seventeen a double exactly, so a lost bit shows in the
        // text.
        std::snprintf(buf, sizeof buf,
                      "c=%d b=%u s=%d us=%u l=%d ul=%u f=%.9g d=%.17g flag=%d code=0x%08X text=%s dec=%u/%u/%u/%llu",
                      c, b, s, us, static_cast<int>(l), static_cast<unsigned>(ul), static_cast<double>(f), d, flag,
                      static_cast<unsigned>(code), hex.c_str(), dec.scale, dec.sign, static_cast<unsigned>(dec.Hi32),
                      static_cast<unsigned long long>(dec.Lo64));
        return CComBSTR(buf).CopyTo(seen);
    }
    HRESULT Arrays(SAFEARRAY* r8, SAFEARRAY* texts, SAFEARRAY* bytes, BSTR* seen) override
    {
        std::string out;
        // Appends one array as "lower bound:elements;", so doubles 1.5 and 2.5 from index 0 give
        // "0:1.5,2.5,;". A null array gives "null;", and the initial bounds 0 and -1 describe an
        // empty range.
        auto each = [&](SAFEARRAY* sa, auto put) {
            if (!sa) return out += "null;", void();
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(sa, 1, &lo);
            SafeArrayGetUBound(sa, 1, &hi);
            out += std::to_string(lo) + ":";
            for (LONG i = lo; i <= hi; ++i) put(sa, i);
            out += ";";
        };
        each(r8, [&](SAFEARRAY* sa, LONG i) {
            double v = 0;
            SafeArrayGetElement(sa, &i, &v);
            char b[40];
            std::snprintf(b, sizeof b, "%.17g,", v);
            out += b;
        });
        each(texts, [&](SAFEARRAY* sa, LONG i) {
            BSTR v = nullptr;
            // The element comes back as a copy of the string, which is why it is freed after use.
            SafeArrayGetElement(sa, &i, &v);
            out += win32::ansiFromBstr(v) + ",";
            SysFreeString(v);
        });
        each(bytes, [&](SAFEARRAY* sa, LONG i) {
            BYTE v = 0;
            SafeArrayGetElement(sa, &i, &v);
            out += std::to_string(v) + ",";
        });
        return CComBSTR(out.c_str()).CopyTo(seen);
    }

private:
    CComPtr<IRemoteData> data_;
    CComPtr<IUnknown> held_;
};

CComModule _Module;

// Ties the CLSID to its class for registration and for the class objects. CRemoteData has no
// entry, since CRemoteTest creates it directly.
BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_RemoteTest, CRemoteTest)
END_OBJECT_MAP()

int main(int argc, char** argv)
{
    _Module.Init(ObjectMap, nullptr);
    if (FAILED(CoInitialize(nullptr))) return 1;
    int status = 0;
    bool serve = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Lower-casing lets "/RegServer" and "-regserver" match the same comparison.
        for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (a == "/regserver" || a == "-regserver")
            status = FAILED(_Module.RegisterServer(TRUE)) ? 2 : 0;
        else if (a == "/unregserver" || a == "-unregserver")
            status = FAILED(_Module.UnregisterServer(TRUE)) ? 2 : 0;
        else if (a == "-embedding" || a == "/embedding")
            serve = true;
    }
    if (serve) {
        // Installed before the class is published, so the filter is in place for the first call.
        CoRegisterMessageFilter(&busyFilter, nullptr);
        // REGCLS_MULTIPLEUSE lets this one process serve further clients instead of a new process
        // being started for each.
        if (FAILED(_Module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE))) return 3;
        MSG msg;
        // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The class is withdrawn before the filter and COM itself are taken down, in reverse order
        // of setup.
        _Module.RevokeClassObjects();
        CoRegisterMessageFilter(nullptr, nullptr);
    }
    CoUninitialize();
    _Module.Term();
    return status;
}
