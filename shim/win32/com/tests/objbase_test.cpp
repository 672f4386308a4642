// Apartments, error objects and OleRun.
#include <gtest/gtest.h>

#include <thread>

#include "base/errors.h"
#include "com/errorinfo.h"
#include "com/objbase.h"
#include "com_fixture.h"

namespace {

// The successful initialise calls and the uninitialise calls have to balance, and the last steps
// check that they do.
TEST(Apartment, EachThreadInitialisesOnceAndKeepsItsMode)
{
    // A thread of its own, so that no other test's apartment is in the way.
    std::thread([] {
        void* p = nullptr;
        // No apartment exists on this new thread yet, so creation is refused for that reason
        // before the class matters.
        EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE is still a success: it deepens the nesting and needs its own OleUninitialize.
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
        // A refused change of mode adds nothing to the count, so two uninitialise calls are enough
        // for three initialise calls.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        OleUninitialize();
        CoUninitialize();
        // S_OK instead of S_FALSE shows that the count had come back to zero.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
    }).join();
}

TEST(ErrorInfo, TheThreadsErrorObjectIsHandedOverOnce)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetSource(const_cast<LPOLESTR>(u"Source.Prog"));
    create->SetDescription(const_cast<LPOLESTR>(u"went wrong"));
    create->SetGUID(IID_IDispatch);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    // The reference in info keeps the object alive from here on.
    create->Release();
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();

    // Another thread has a slot of its own.
    std::thread([] {
        // The pointer starts as a non-null dummy, so the check for null proves that the call
        // writes it even when it has nothing to give.
        IErrorInfo* none = reinterpret_cast<IErrorInfo*>(1);
        EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
        EXPECT_EQ(none, nullptr);
    }).join();

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR s;
    got->GetSource(&s);
    EXPECT_EQ(take(s), "Source.Prog");
    got->GetDescription(&s);
    EXPECT_EQ(take(s), "went wrong");
    GUID g;
    got->GetGUID(&g);
    EXPECT_TRUE(g == IID_IDispatch);
    got->Release();
    // The first fetch emptied the slot, so the same call now reports S_FALSE.
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

// A stub that lives on the stack: Release only counts and deletes nothing, so the test can read
// refs and runs afterwards.
struct Runnable : IRunnableObject {
    ULONG refs = 1;
    bool runnable;
    int runs = 0;
    explicit Runnable(bool r) : runnable(r) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // The runnable flag decides whether IRunnableObject is offered, which is how one type
        // plays both kinds of object.
        if (riid == IID_IUnknown || (runnable && riid == IID_IRunnableObject)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
    HRESULT Run(void*) override { return ++runs, S_OK; }
    BOOL IsRunning() override { return runs > 0; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL) override { return S_OK; }
};

TEST(OleRun, RunsARunnableObjectAndAcceptsAnyOther)
{
    Runnable yes(true), no(false);
    EXPECT_EQ(OleRun(&yes), S_OK);
    EXPECT_EQ(yes.runs, 1);
    // Back at the starting count: OleRun gave up the reference that its query had added.
    EXPECT_EQ(yes.refs, 1u);
    EXPECT_EQ(OleRun(&no), S_OK);
    EXPECT_EQ(no.runs, 0);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

class ClassLookup : public TempRegistry {};

TEST_F(ClassLookup, ProgIdsFollowCurrentVersionsAndMissingServersAreReported)
{
    // Writes the default value of a key under HKEY_CLASSES_ROOT. The size is one more than the
    // text so that the terminating null is stored too.
    auto set = [](const std::string& key, const std::string& text) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
        RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
        RegCloseKey(k);
    };
    const std::string clsid = "{0C1A0000-0000-4000-8000-000000000001}";
    set("Thing.App.2\\CLSID", clsid);
    set("Thing.App\\CurVer", "Thing.App.2");
    set("Thing.App\\CLSID", "{0C1A0000-0000-4000-8000-000000000099}");
    set("Loop.A\\CurVer", "Loop.B");
    set("Loop.B\\CurVer", "Loop.A");
    set("CLSID\\" + clsid + "\\InprocServer32", "nosuchserver.dll");
    CLSID got;
    // The lookup ignores case and goes through CurVer to Thing.App.2, giving the class ending in
    // 01, not the one ending in 99 stored beside CurVer.
    ASSERT_EQ(CLSIDFromProgID(u"THING.app", &got), S_OK);
    EXPECT_EQ(win32::guidText(got), clsid) << "the current version's class";
    // Loop.A and Loop.B name each other as current version, so the lookup has to give up instead
    // of circling.
    EXPECT_EQ(CLSIDFromProgID(u"Loop.A", &got), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"..\\Thing.App", &got), CO_E_CLASSSTRING);

    std::thread([&] {
        CoInitialize(nullptr);
        void* p = nullptr;
        // After the failed lookups got must no longer hold the registered class, which would give
        // CO_E_DLLNOTFOUND as below.
        EXPECT_EQ(CoCreateInstance(got, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
        CLSID server;
        CLSIDFromProgID(u"Thing.App.2", &server);
        EXPECT_EQ(CoCreateInstance(server, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
        // Only an InprocServer32 key was written, so a request for a local server finds no
        // registration.
        EXPECT_EQ(CoCreateInstance(server, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
        CoUninitialize();
    }).join();
}

}  // namespace
