#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "com/guid.h"
#include "kernel/module.h"
#include "kernel/time.h"
#include "mfc/olevariant.h"
#include "mfc/oleserver.h"
#include "registry/registry.h"

namespace {

// The filter the COM runtime holds for this thread (null when none).
IMessageFilter* registeredFilter()
{
    IMessageFilter* f = nullptr;
    CoRegisterMessageFilter(nullptr, &f);
    if (f) {
        CoRegisterMessageFilter(f, nullptr);
        f->Release();
    }
    return f;
}

class MfcOleServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "olesrv_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder_ + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(MfcOleServerTest, FilterAnswersIncomingCallsByBusyStateAndCallType)
{
    COleMessageFilter filter;
    ASSERT_TRUE(filter.Register());
    EXPECT_FALSE(filter.Register());
    IMessageFilter* f = registeredFilter();
    ASSERT_NE(f, nullptr);

    struct {
        int busy;
        DWORD callType;
        DWORD answer;
    } cases[] = {
        {0, CALLTYPE_TOPLEVEL, SERVERCALL_ISHANDLED},
        {0, CALLTYPE_NESTED, SERVERCALL_ISHANDLED},
        {1, CALLTYPE_TOPLEVEL, SERVERCALL_RETRYLATER},
        {1, CALLTYPE_TOPLEVEL_CALLPENDING, SERVERCALL_RETRYLATER},
        // A call nested in the server's own outgoing call is let in even while busy.
        {1, CALLTYPE_NESTED, SERVERCALL_ISHANDLED},
        {2, CALLTYPE_TOPLEVEL, SERVERCALL_RETRYLATER},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.busy; ++i) filter.BeginBusyState();
        EXPECT_EQ(f->HandleInComingCall(c.callType, 0, 0, nullptr), c.answer)
            << "busy " << c.busy << " type " << c.callType;
        for (int i = 0; i < c.busy; ++i) filter.EndBusyState();
    }
    // Leaving more often than entering does not go below idle.
    filter.EndBusyState();
    filter.BeginBusyState();
    EXPECT_EQ(f->HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr), DWORD(SERVERCALL_RETRYLATER));
    filter.EndBusyState();
    filter.SetBusyReply(SERVERCALL_REJECTED);
    filter.BeginBusyState();
    EXPECT_EQ(f->HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr), DWORD(SERVERCALL_REJECTED));
    filter.EndBusyState();

    // A handled top-level call leaves one idle kick in the queue.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    f->HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr);
    f->HandleInComingCall(CALLTYPE_TOPLEVEL, 0, 0, nullptr);
    int kicks = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) kicks += msg.message == WM_KICKIDLE;
    EXPECT_EQ(kicks, 1);

    filter.Revoke();
    EXPECT_EQ(registeredFilter(), nullptr);

    // Revoking leaves a filter that replaced ours in place.
    ASSERT_TRUE(filter.Register());
    COleMessageFilter later;
    ASSERT_TRUE(later.Register());
    IMessageFilter* theirs = registeredFilter();
    EXPECT_NE(theirs, f);
    filter.Revoke();
    EXPECT_EQ(registeredFilter(), theirs);
    later.Revoke();
    EXPECT_EQ(registeredFilter(), nullptr);
}

TEST_F(MfcOleServerTest, FilterRetriesRejectedCallsAndHoldsInputWhileACallWaits)
{
    COleMessageFilter filter;
    ASSERT_TRUE(filter.Register());
    IMessageFilter* f = registeredFilter();
    filter.SetRetryReply(3000);
    struct {
        DWORD elapsed;
        DWORD rejectType;
        DWORD answer;
    } cases[] = {
        {0, SERVERCALL_REJECTED, DWORD(-1)},
        {0, SERVERCALL_RETRYLATER, 0},
        {2999, SERVERCALL_RETRYLATER, 0},
        {3000, SERVERCALL_RETRYLATER, 3000},
        {60000, SERVERCALL_RETRYLATER, 3000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f->RetryRejectedCall(0, c.elapsed, c.rejectType), c.answer) << c.elapsed << " " << c.rejectType;
    filter.SetRetryReply(DWORD(-1));
    EXPECT_EQ(f->RetryRejectedCall(0, 0, SERVERCALL_RETRYLATER), DWORD(-1));
    filter.SetRetryReply(0);
    EXPECT_EQ(f->RetryRejectedCall(0, 60000, SERVERCALL_RETRYLATER), 0u);

    // Input waits for the call's end; the runtime is told not to run it.
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0));
    EXPECT_EQ(f->MessagePending(0, 100, CALLTYPE_TOPLEVEL), DWORD(PENDINGMSG_WAITNOPROCESS));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER + 5));
}

TEST_F(MfcOleServerTest, OleInitGivesTheThreadAFilterWhoseDialogsCanBeSwitchedOff)
{
    ASSERT_TRUE(AfxOleInit());
    COleMessageFilter* filter = AfxOleGetMessageFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->IsRegistered());
    EXPECT_NE(registeredFilter(), nullptr);
    EXPECT_TRUE(filter->IsBusyDialogEnabled());
    filter->EnableBusyDialog(FALSE);
    filter->EnableNotRespondingDialog(FALSE);
    EXPECT_FALSE(filter->IsBusyDialogEnabled());
    EXPECT_FALSE(filter->IsNotRespondingDialogEnabled());

    // Another thread has its own (none until it asks).
    COleMessageFilter* other = filter;
    std::thread([&] { other = AfxOleGetMessageFilter(); }).join();
    EXPECT_EQ(other, nullptr);

    AfxOleTerm();
    EXPECT_EQ(AfxOleGetMessageFilter(), nullptr);
    EXPECT_EQ(registeredFilter(), nullptr);

    EXPECT_TRUE(AfxOleGetUserCtrl());
    AfxOleSetUserCtrl(FALSE);
    EXPECT_FALSE(AfxOleGetUserCtrl());
    AfxOleSetUserCtrl(TRUE);
}

// {5A1C7E20-93B0-4C11-8E5A-0F1D2C3B4A59}
const CLSID CLSID_FactoryTest = {0x5a1c7e20, 0x93b0, 0x4c11, {0x8e, 0x5a, 0x0f, 0x1d, 0x2c, 0x3b, 0x4a, 0x59}};
std::atomic<int> liveObjects{0};

class CFactoryTestObject : public CCmdTarget, public IUnknown {
    DECLARE_DYNCREATE(CFactoryTestObject)
public:
    CFactoryTestObject() { ++liveObjects; }
    ~CFactoryTestObject() override { --liveObjects; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<ULONG> refs_{1};
};
IMPLEMENT_DYNCREATE(CFactoryTestObject, CCmdTarget)

std::string defaultValue(const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<none>";
    char buf[1024];
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    std::string out;
    if (RegQueryValueExA(k, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0) out.assign(buf);
    RegCloseKey(k);
    return out;
}

TEST_F(MfcOleServerTest, FactoriesRegisterTheProgramAndServeOtherApartments)
{
    COleObjectFactory factory(CLSID_FactoryTest, RUNTIME_CLASS(CFactoryTestObject), FALSE, "MfcTest.Factory.1");
    std::string clsidKey = "CLSID\\" + win32::guidText(CLSID_FactoryTest);

    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(defaultValue(clsidKey + "\\LocalServer32"), std::string(path, n));
    EXPECT_EQ(defaultValue(clsidKey + "\\ProgID"), "MfcTest.Factory.1");
    EXPECT_EQ(defaultValue("MfcTest.Factory.1\\CLSID"), win32::guidText(CLSID_FactoryTest));
    CLSID fromProgId{};
    EXPECT_EQ(CLSIDFromProgID(u"MfcTest.Factory.1", &fromProgId), S_OK);
    EXPECT_TRUE(IsEqualGUID(fromProgId, CLSID_FactoryTest));

    ASSERT_TRUE(COleObjectFactory::RegisterAll());
    EXPECT_TRUE(factory.IsRegistered());

    // Another apartment reaches the class object through the class table; this thread
    // serves it from its message loop.
    std::atomic<bool> done{false};
    HRESULT created = E_FAIL;
    int liveInside = -1;
    std::thread client([&] {
        CoInitialize(nullptr);
        IUnknown* obj = nullptr;
        created = CoCreateInstance(CLSID_FactoryTest, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&obj));
        liveInside = liveObjects;
        if (obj) obj->Release();
        CoUninitialize();
        done = true;
    });
    DWORD until = GetTickCount() + 20000;
    while ((!done || liveObjects != 0) && static_cast<LONG>(until - GetTickCount()) > 0) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    client.join();
    EXPECT_EQ(created, S_OK);
    EXPECT_EQ(liveInside, 1);
    EXPECT_EQ(liveObjects, 0);

    COleObjectFactory::RevokeAll();
    EXPECT_FALSE(factory.IsRegistered());
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(FALSE));
    EXPECT_EQ(defaultValue(clsidKey), "<none>");
    EXPECT_EQ(defaultValue("MfcTest.Factory.1"), "<none>");
}

}  // namespace
