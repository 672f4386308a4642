// The test server through the platform: registered by regsvr, created by ProgID,
// called by vtable and by IDispatch, its errors and its events.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "com/comdef.h"
#include "com/connection.h"
#include "com/errorinfo.h"
#include "kernel/module.h"
#include "server_fixture.h"
#include "test_server.h"

namespace {

// Exercises the test server from activation to unregistration, working on the registry that
// ServerTest prepares. Tests built on TestServerTest start from the copied hive, and most get
// their object from create, then call it directly, through IDispatch or through connection points.
// RegistrationTest starts with an empty registry and lets the DLL write its own keys. Sink and
// Outer are stack objects whose plain reference counts let a test see who still holds them. The
// last test repeats the main call from a separate process.
std::string text(BSTR s)
{
    return win32::ansiFromBstr(s);
}

class TestServerTest : public ServerTest {
protected:
    // The false argument makes the smart pointer take over the reference CoCreateInstance returned
    // instead of adding one. EXPECT does not stop on failure, so a failed creation comes back as
    // an empty pointer for the caller to check.
    ITestServerPtr create(const char16_t* progid = u"mvltest.testserver.1")
    {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK);
        ITestServer* raw = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestServer, reinterpret_cast<void**>(&raw)),
                  S_OK);
        return ITestServerPtr(raw, false);
    }
};

TEST_F(TestServerTest, CreatedByProgIdInAnyCaseAndItsCurrentVersion)
{
    // The last name has no version number and must still lead to the same class.
    for (const char16_t* progid : {u"MvlTest.TestServer.1", u"MVLTEST.TESTSERVER.1", u"mvltest.testserver"}) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(progid, &clsid), S_OK) << win32::narrow(progid);
        EXPECT_TRUE(clsid == CLSID_TestServer);
    }
    LPOLESTR progid = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestServer, &progid), S_OK);
    EXPECT_EQ(win32::narrow(progid), "MvlTest.TestServer.1");
    // ProgIDFromCLSID allocates the string and the caller frees it.
    CoTaskMemFree(progid);
    CLSID none;
    EXPECT_EQ(CLSIDFromProgID(u"MvlTest.Nothing", &none), CO_E_CLASSSTRING);
    void* p = nullptr;
    // An interface ID serves here as a class ID that has no registration.
    EXPECT_EQ(CoCreateInstance(IID_ITestServer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    ITestServerPtr server = create(u"MvlTest.TestServer");
    ASSERT_TRUE(server);
    EXPECT_EQ(OleRun(server), S_OK);
}

TEST_F(TestServerTest, CalledByVtableAndByNameThroughIDispatch)
{
    ITestServerPtr server = create();
    ASSERT_TRUE(server);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = 2.5;
    std::array<LONG, 15> o{};
    LONG result = 0;
    ASSERT_EQ(server->Exchange(&value, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10],
                               &o[11], &o[12], &o[13], &o[14], &result),
              S_OK);
    EXPECT_EQ(result, 1234);
    // The VARIANT went in as the double 2.5 and comes back holding a string, which the
    // VariantClear below has to free.
    EXPECT_EQ(text(value.bstrVal), "seen 2.5");
    // Each output has its own square, so swapped or shifted arguments would show: o[0] is 1, o[1]
    // is 4 and o[14] is 225.
    for (LONG k = 0; k < 15; ++k) EXPECT_EQ(o[k], (k + 1) * (k + 1));
    VariantClear(&value);

    IDispatchPtr disp(server);
    ASSERT_TRUE(disp);
    // GetIDsOfNames takes pointers to non-const characters, hence the mutable string. The odd
    // spelling checks that the lookup ignores case.
    std::u16string name = u"eXcHaNgE";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 17);
    // The script's way: every argument a reference to a variable of its own.
    std::array<VARIANT, 16> vars{};
    vars[0].vt = VT_BSTR;
    vars[0].bstrVal = win32::bstrFromAnsi("abc");
    std::array<VARIANT, 16> args{};
    for (size_t i = 0; i < 16; ++i) {
        // DISPPARAMS holds arguments last to first. The first parameter, vars[0], therefore goes
        // into args[15], and vars[15] into args[0].
        args[15 - i].vt = VT_BYREF | VT_VARIANT;
        args[15 - i].pvarVal = &vars[i];
    }
    DISPPARAMS dp{args.data(), nullptr, 16, 0};
    VARIANT ret;
    VariantInit(&ret);
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &ret, nullptr, nullptr), S_OK);
    EXPECT_EQ(ret.vt, VT_I4);
    EXPECT_EQ(ret.lVal, 1234);
    ASSERT_EQ(vars[0].vt, VT_BSTR);
    EXPECT_EQ(text(vars[0].bstrVal), "seen abc");
    // These variables started as VT_EMPTY, so the call has to set the type as well as the number.
    // Index 0 is the in/out value, which puts the first output, 1, in vars[1] and the last, 225,
    // in vars[15].
    for (size_t k = 1; k < 16; ++k) {
        EXPECT_EQ(vars[k].vt, VT_I4) << k;
        EXPECT_EQ(vars[k].lVal, static_cast<LONG>(k * k)) << k;
    }
    // Only vars own anything. The entries of args merely point at them and must not be cleared as
    // well.
    for (VARIANT& v : vars) VariantClear(&v);

    std::u16string prop = u"NAME";
    LPOLESTR propNames[] = {prop.data()};
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, propNames, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 20);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // ret can be reused without clearing because it held a VT_I4, which owns no memory.
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &ret, nullptr, nullptr), S_OK);
    EXPECT_EQ(text(ret.bstrVal), "Test Server");
    VariantClear(&ret);
}

TEST_F(TestServerTest, ErrorsCarryTheResourceTextAndTheProgId)
{
    ITestServerPtr server = create();
    HRESULT hr = server->Fail(-1);
    ASSERT_EQ(hr, E_INVALIDARG);
    try {
        // Fail left an error object on this thread. This call asks the server whether ITestServer
        // supports error information, picks that object up and throws it as a _com_error, so no
        // other COM call should come between the two.
        _com_issue_errorex(hr, server, IID_ITestServer);
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(static_cast<DWORD>(e.Error()), 0x80070057u);
        EXPECT_STREQ(static_cast<const char*>(e.Description()), "The argument is outside the range the server takes");
        EXPECT_STREQ(static_cast<const char*>(e.Source()), "MvlTest.TestServer.1");
        EXPECT_TRUE(e.GUID() == IID_ITestServer);
    }
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(server->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestServer), S_OK);
    // Support is reported per interface, and S_FALSE is the answer for one that does not set error
    // objects.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    support->Release();

    // Through IDispatch the same error is the call's exception.
    IDispatchPtr disp(server);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = -5;
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    EXCEPINFO excep{};
    // Invoke returns DISP_E_EXCEPTION instead of the method's own HRESULT, which travels in
    // excep.scode.
    ASSERT_EQ(disp->Invoke(18, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, &excep, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_INVALIDARG);
    EXPECT_EQ(text(excep.bstrSource), "MvlTest.TestServer.1");
    EXPECT_EQ(text(excep.bstrDescription), "The argument is outside the range the server takes");
    // The caller owns the strings in EXCEPINFO. SysFreeString accepts null, so the help file needs
    // no check.
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    // A call that succeeds leaves no error for the next one to pick up.
    EXPECT_EQ(server->Fail(1), S_OK);
    IErrorInfo* stale = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &stale), S_FALSE);
}

// A sink of the event interface that logs what reaches it.
struct Sink : IDispatch {
    ULONG refs = 1;
    int id;
    bool events = true;
    std::vector<std::string>* log;
    // With events set to false the sink refuses the event interface in QueryInterface, which makes
    // it one that Advise must turn down.
    Sink(int id, std::vector<std::string>* log, bool events = true) : id(id), events(events), log(log) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // The event interface is called through IDispatch::Invoke, so the same IDispatch pointer
        // answers all three IDs.
        if (riid == IID_IUnknown || riid == IID_IDispatch || (events && riid == DIID__ITestServerEvents)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Nothing is deleted at zero because the sinks live on the stack. The count exists for tests
    // to read, and 1 means only the creator's reference is left.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The parameter id hides the member, hence this->id. Sink 2 receiving event 1 with the
        // value 8 logs "sink 2 event 1 arg 8", and a call without arguments logs -1.
        log->push_back("sink " + std::to_string(this->id) + " event " + std::to_string(id) + " arg "
                       + std::to_string(dp->cArgs ? dp->rgvarg[0].lVal : -1));
        return S_OK;
    }
};

TEST_F(TestServerTest, EventsReachEverySinkInAdviseOrder)
{
    ITestServerPtr server = create();
    IConnectionPointContainer* cpc = nullptr;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
    IConnectionPoint* cp = nullptr;
    // ITestServer is an interface the server implements, not one it fires, so it has no connection
    // point.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_ITestServer, &cp), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__ITestServerEvents, &cp), S_OK);
    IID iid;
    cp->GetConnectionInterface(&iid);
    EXPECT_TRUE(iid == DIID__ITestServerEvents);

    std::vector<std::string> log;
    Sink first(1, &log), second(2, &log), deaf(3, &log, false);
    // c3 starts at 99 so that the zero checked below proves the failed Advise wrote to it.
    DWORD c1 = 0, c2 = 0, c3 = 99;
    // No Advise call has handed out a cookie yet, so this one must be refused.
    EXPECT_EQ(static_cast<DWORD>(cp->Unadvise(4711)), 0x80040200u);
    EXPECT_EQ(static_cast<DWORD>(cp->Advise(&deaf, &c3)), 0x80040202u);
    EXPECT_EQ(c3, 0u);
    ASSERT_EQ(cp->Advise(&first, &c1), S_OK);
    ASSERT_EQ(cp->Advise(&second, &c2), S_OK);
    EXPECT_NE(c1, c2);
    ASSERT_EQ(server->Fire(7), S_OK);
    EXPECT_EQ(log, (std::vector<std::string>{"sink 1 event 1 arg 7", "sink 2 event 1 arg 7"}));

    ASSERT_EQ(cp->Unadvise(c1), S_OK);
    EXPECT_EQ(first.refs, 1u) << "the connection point let go of the sink";
    // A cookie is good for one Unadvise, and using it again fails like an unknown one.
    EXPECT_EQ(static_cast<DWORD>(cp->Unadvise(c1)), 0x80040200u);
    // Emptying the log lets the next comparison see the second Fire alone.
    log.clear();
    server->Fire(8);
    EXPECT_EQ(log, (std::vector<std::string>{"sink 2 event 1 arg 8"}));
    // Locals are destroyed in reverse order, so the sinks go before server. A connection left open
    // would leave the server holding a dead sink.
    cp->Unadvise(c2);
    cp->Release();
    cpc->Release();

    // The class information names the event interface.
    IProvideClassInfo2* pci = nullptr;
    ASSERT_EQ(server->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&pci)), S_OK);
    GUID source;
    ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(source == DIID__ITestServerEvents);
    ITypeInfo* cls = nullptr;
    ASSERT_EQ(pci->GetClassInfo(&cls), S_OK);
    TYPEATTR* a;
    cls->GetTypeAttr(&a);
    EXPECT_TRUE(a->guid == CLSID_TestServer);
    EXPECT_EQ(a->cImplTypes, 2);
    // The attributes belong to cls and have to be given back before cls is released.
    cls->ReleaseTypeAttr(a);
    cls->Release();
    pci->Release();
}

// An outer object for aggregation: it only holds the inner IUnknown.
struct Outer : IUnknown {
    ULONG refs = 1;
    // The comma expression clears the output pointer and then returns the error, as COM expects of
    // a failed query.
    HRESULT QueryInterface(REFIID, void** ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

TEST_F(TestServerTest, AggregationHandsOutTheInnerUnknownOnly)
{
    Outer outer;
    IUnknown* inner = nullptr;
    // When an outer object is passed, IUnknown is the one interface that may be requested. The
    // pointer returned is the inner object's own, with a count separate from the outer's.
    ASSERT_EQ(CoCreateInstance(CLSID_TestServer, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&inner)),
              S_OK);
    ITestServer* asServer = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_ITestServer, reinterpret_cast<void**>(&asServer)), S_OK);
    // The aggregated interface counts on the outer object.
    EXPECT_EQ(outer.refs, 2u);
    // This reference was counted on outer, taking it from 1 to 2, and goes back there. It is
    // released before inner, whose last reference ends the server object.
    asServer->Release();
    EXPECT_EQ(outer.refs, 1u);
    inner->Release();
    void* p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestServer, &outer, CLSCTX_INPROC_SERVER, IID_ITestServer, &p),
              CLASS_E_NOAGGREGATION);
}

class RegistrationTest : public ServerTest {
protected:
    // With no hive copied, the keys a test finds were written by the registration it ran itself.
    bool copyBuildHive() const override { return false; }
    using Entry = HRESULT (*)();
    // Both registration exports take no arguments and return an HRESULT, so one pointer type fits
    // them.
    static Entry entry(HMODULE h, const char* name) { return reinterpret_cast<Entry>(GetProcAddress(h, name)); }
};

TEST_F(RegistrationTest, UnregisteringRemovesTheClassAndKeepsWhatIsMarkedToStay)
{
    HMODULE h = LoadLibraryA("mvltestserver.dll");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(entry(h, "DllRegisterServer")(), S_OK);
    const std::string clsid = "CLSID\\{5E7A0000-0000-4000-8000-00000000B004}";
    const std::string appid = "AppID\\{5E7A0000-0000-4000-8000-00000000B005}";
    const std::string typelib = "TypeLib\\{5E7A0000-0000-4000-8000-00000000B001}";
    for (const std::string& key : {clsid, clsid + "\\InprocServer32", std::string("MvlTest.TestServer.1"),
                                   std::string("MvlTest.TestServer\\CurVer"), appid, typelib + "\\1.0\\0\\win32",
                                   std::string("Interface\\{5E7A0000-0000-4000-8000-00000000B002}")})
        EXPECT_TRUE(keyExists(key)) << key;
    char module[1024];
    // RegQueryValueExA reads size as the buffer's capacity in bytes and overwrites it with the
    // length of the data.
    DWORD size = sizeof module;
    HKEY k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, (clsid + "\\InprocServer32").c_str(), 0, KEY_READ, &k), 0);
    ASSERT_EQ(RegQueryValueExA(k, "", nullptr, nullptr, reinterpret_cast<BYTE*>(module), &size), 0);
    RegCloseKey(k);
    char expected[1024];
    GetModuleFileNameA(h, expected, sizeof expected);
    // The registered server path has to be that of the module loaded here, or activation would
    // load something else.
    EXPECT_STREQ(module, expected);

    ASSERT_EQ(entry(h, "DllUnregisterServer")(), S_OK);
    // The AppID key is left out of this list because it is expected to survive, as checked below.
    for (const std::string& key : {clsid, std::string("MvlTest.TestServer.1"), std::string("MvlTest.TestServer"),
                                   typelib, std::string("Interface\\{5E7A0000-0000-4000-8000-00000000B002}")})
        EXPECT_FALSE(keyExists(key)) << key;
    EXPECT_TRUE(keyExists(appid));
    EXPECT_TRUE(keyExists("CLSID")) << "a key marked to stay is never removed";
    FreeLibrary(h);
}

TEST_F(RegistrationTest, ALibraryThatCannotBeRegisteredFailsTheRegistration)
{
    HMODULE h = LoadLibraryA("mvltestserver_notlb.dll");
    ASSERT_NE(h, nullptr);
    // The DLL itself loads, so the failure has to come from its registration code. The cast lets
    // the signed HRESULT be compared with an unsigned constant.
    EXPECT_EQ(static_cast<DWORD>(entry(h, "DllRegisterServer")()), 0x80040200u);
    FreeLibrary(h);
}

TEST_F(TestServerTest, AnotherProgramCreatesCallsAndUnloadsTheServer)
{
    // The shell sets the variable for the client process, which then uses this test's registry.
    // Merging stderr into stdout puts the client's error messages into the failure text.
    std::string command = std::string("MVL_REGISTRY_DIR=") + registry_ + " " + COM_CLIENT + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The loop above reads to end of file before the pipe is closed. A status of 0 means the
    // command exited normally with code 0.
    int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    // The final 225 is 15 * 15, the last of the fifteen outputs, so the whole argument list also
    // arrived intact in the other process.
    EXPECT_NE(out.find("exchange 0x00000000 result 1234 value seen 5 last 225"), std::string::npos) << out;
    EXPECT_NE(out.find("loaded while used yes, after release no"), std::string::npos) << out;
}

}  // namespace
