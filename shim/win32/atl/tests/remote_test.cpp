// Objects of a local server in another process: activation, calls both ways,
// arguments, errors, events, message filters, threads and dead peers.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "atl/atlcom.h"
#include "base/text.h"
#include "com/comdef.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "registry/registry.h"
#include "remote_test.h"
#include "user/message.h"

// Exercises COM calls between this process and a separately started server, with both the results
// and the timing checked. The fixture gives each test its own registry copy and runtime folder
// through environment variables, which the started processes inherit, so variables must be set
// before a server or listener is launched. Tests obtain a proxy, call through it and let CSink or
// EventSink record what comes back on the client thread. Callbacks, timers and releases arrive
// through that thread's messages, so waiting code has to pump them. Server process ids are
// collected and killed at the end.
CComModule _Module;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time can't disturb the limits, and cuts the
// result down to whole milliseconds.
long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Runs a program and gives its standard output.
std::string runProgram(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // A failed start yields an empty string, which the callers notice when their sscanf finds no
    // fields.
    if (!p) return out;
    // Output lines longer than the buffer arrive in pieces, and appending joins them again.
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    return out;
}

// Polls a condition while keeping the client thread's messages moving. The condition is tested at
// least once, before the time limit is looked at, and it may itself make COM calls.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    auto start = Clock::now();
    while (!done()) {
        // The limit is checked between rounds, so the wait can overrun by one 10 ms pause plus the
        // time the condition and the dispatched messages take.
        if (msSince(start) > ms) return false;
        // Pumps the thread: calls and releases arrive through its messages.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return true;
}

// Isolates each test: a server started by one test registers in a folder that the next test
// doesn't use.
class RemoteComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Falls back to /tmp when the variable is unset.
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "rcom_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the writable buffer of the
        // string.
        folder_ = mkdtemp(pattern.data());
        std::string registry = folder_ + "/registry";
        std::filesystem::create_directories(registry);
        // Works on a copy because tests add and remove keys, which must not end up in the registry
        // folder of the build.
        for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
            if (f.path().extension() == ".txt") std::filesystem::copy(f.path(), registry);
        setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        // Clears settings inherited from the shell or left by an earlier test, such as the 2 s
        // activation limit or the 1 s call limit set further down.
        unsetenv("MVL_COM_TCP");
        unsetenv("MVL_COM_ACTIVATION_TIMEOUT");
        unsetenv("MVL_COM_CALL_TIMEOUT");
        // Comes after the environment is complete, so COM starts with this test's folders in
        // effect.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    // COM is shut down while the servers still run; then they are killed, and the folder with
    // their files goes last.
    void TearDown() override
    {
        CoUninitialize();
        for (pid_t pid : killAtEnd_) ::kill(pid, SIGKILL);
        std::filesystem::remove_all(folder_);
    }

    // Activates the server and notes its process id for TearDown. On failure it returns null, so
    // callers check the pointer before they use it.
    CComPtr<IRemoteTest> create()
    {
        CComPtr<IRemoteTest> server;
        HRESULT hr = CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER, IID_IRemoteTest,
                                      reinterpret_cast<void**>(&server));
        // EXPECT is needed here because the ASSERT macros return without a value, which a function
        // with a result doesn't allow.
        EXPECT_EQ(hr, S_OK);
        if (server) {
            LONG pid = 0;
            EXPECT_EQ(server->get_Pid(&pid), S_OK);
            killAtEnd_.push_back(pid);
        }
        return server;
    }

    std::string folder_;
    // Process ids to kill in TearDown. The first entry is the server of the test's first create(),
    // and the same id can appear more than once.
    std::vector<pid_t> killAtEnd_;
};

// A sink of the client: counts events and, inside Notify, reads the data object it
// is given and nests a further call into the server.
class ATL_NO_VTABLE CSink : public CComObjectRootEx<CComSingleThreadModel>,
                            public IDispatchImpl<IRemoteSink, &IID_IRemoteSink, &LIBID_RemoteTestLib, 1, 0> {
public:
    BEGIN_COM_MAP(CSink)
    COM_INTERFACE_ENTRY(IRemoteSink)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT Notify(IRemoteData* data, LONG depth) override
    {
        // Entry is logged as the depth and exit as its negative, so the sequence shows the
        // nesting: two levels give 1, 2, -2, -1.
        order.push_back(static_cast<int>(depth));
        threads.push_back(GetCurrentThreadId());
        // Has to happen before the nested call: the server refills the same data object for depth
        // + 1, and the values for this depth would be gone.
        HRESULT hr = readAll(data, depth);
        // Recurses through the server until maxDepth. A failure at an inner level becomes the
        // result of Notify, which M returns, so it travels out to the first caller.
        if (SUCCEEDED(hr) && depth < maxDepth && server) hr = server->M(this, depth + 1, delayMs);
        order.push_back(-static_cast<int>(depth));
        return hr;
    }

    // Every one of the 27 properties, by vtable, against what the server filled in.
    HRESULT readAll(IRemoteData* d, LONG depth)
    {
        // The value is read through a reference: the call runs before it is looked at.
        auto expectLong = [&](HRESULT hr, const auto& v, int n) {
            // A failed call is passed on without a comparison. A wrong value is only noted, so a
            // single run lists all properties that differ.
            if (FAILED(hr)) return hr;
            if (v != depth * 100 + n) mismatches.push_back(n);
            return S_OK;
        };
        // The getter allocates a string on each call, so it is freed here before the shared
        // variable is used for the next property.
        auto expectText = [&](HRESULT hr, BSTR& v, int n) {
            std::string want = "p" + std::to_string(n) + "/" + std::to_string(depth);
            if (SUCCEEDED(hr) && win32::ansiFromBstr(v) != want) mismatches.push_back(n);
            SysFreeString(v);
            return hr;
        };
        // Checks the type along with the value, since a number that arrived as another VARTYPE
        // would count as changed. VariantClear leaves the shared variant empty for the next
        // getter.
        auto expectVar = [&](HRESULT hr, VARIANT& v, int n) {
            if (SUCCEEDED(hr) && (v.vt != VT_I4 || v.lVal != depth * 1000 + n)) mismatches.push_back(n);
            VariantClear(&v);
            return hr;
        };
        LONG l = 0;
        SHORT s = 0;
        BSTR b = nullptr;
        VARIANT v;
        VariantInit(&v);
        // The elements of a braced list are evaluated from left to right, each one completely
        // before the next. That order is what allows the calls to share l, s, b and v.
        HRESULT results[] = {
            expectLong(d->get_ID(&l), l, 1),
            expectLong(d->get_ChgdAttrFlags(&l), l, 2),
            expectVar(d->get_CurrentValue(&v), v, 3),
            expectVar(d->get_Resolution(&v), v, 4),
            expectVar(d->get_MaxValue(&v), v, 5),
            expectVar(d->get_MinValue(&v), v, 6),
            expectLong(d->get_ListValueRangeStart(&s), s, 7),
            expectLong(d->get_ListValueRangeEnd(&s), s, 8),
            expectLong(d->get_ListResolutionRangeStart(&s), s, 9),
            expectLong(d->get_ListResolutionRangeEnd(&s), s, 10),
            expectText(d->get_CurrentStringValue(&b), b, 11),
            expectText(d->get_Units(&b), b, 12),
            expectLong(d->get_Index(&l), l, 13),
            expectLong(d->get_ListIndex(&s), s, 14),
            expectVar(d->get_ValueList(&v), v, 15),
            expectVar(d->get_ResolutionList(&v), v, 16),
            expectText(d->get_LocalHostName(&b), b, 17),
            expectLong(d->get_ListValidEnumMaskMSW(&l), l, 18),
            expectLong(d->get_ListValidEnumMaskLSW(&l), l, 19),
            expectLong(d->get_ListValidGrayMaskMSW(&l), l, 20),
            expectLong(d->get_ListValidGrayMaskLSW(&l), l, 21),
            expectLong(d->get_ListSize(&l), l, 22),
            expectLong(d->get_ResolutionListSize(&l), l, 23),
            expectLong(d->get_ConfirmerID(&l), l, 24),
            expectLong(d->get_ConfirmerIndex(&l), l, 25),
            expectLong(d->get_UserID(&l), l, 26),
            expectLong(d->get_ErrorType(&l), l, 27),
        };
        // All calls have been made by now; the first failure in property order becomes the result.
        for (HRESULT hr : results)
            if (FAILED(hr)) return hr;
        // Counts complete passes only, so three clean levels give 81.
        reads += 27;
        return S_OK;
    }

    // A plain pointer without a reference: whoever sets it must keep the server alive while Notify
    // can still run. Null turns nesting off.
    IRemoteTest* server = nullptr;
    LONG maxDepth = 1;
    LONG delayMs = 0;
    std::vector<int> order;
    // One entry per Notify, which lets a test prove that the callbacks ran on its own thread.
    std::vector<DWORD> threads;
    std::vector<int> mismatches;
    int reads = 0;
};

// An event sink by IDispatch alone: the events' arguments as they arrive.
class EventSink final : public IDispatch {
public:
    // The events interface is answered with the IDispatch pointer, because a dispinterface has no
    // methods beyond those of IDispatch.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__IRemoteEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Doesn't delete at zero, as the tests place this sink on the stack. The count exists so that
    // they can check for references that were not given back.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Records the argument only for event 1 with exactly one VT_I4; anything else leaves a gap
        // in seen.
        if (id == 1 && dp->cArgs == 1 && dp->rgvarg[0].vt == VT_I4) seen.push_back(dp->rgvarg[0].lVal);
        // Noted for each delivery, even one whose arguments did not match, so the size of threads
        // is the number of events delivered.
        threads.push_back(GetCurrentThreadId());
        return S_OK;
    }
    // Starts at 1 for the test's own share, so 1 at the end means that nobody else holds the sink.
    ULONG refs = 1;
    std::vector<LONG> seen;
    std::vector<DWORD> threads;
};

// A client filter that retries every rejected call after a short wait.
class RetryFilter final : public IMessageFilter {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IMessageFilter) ? this : nullptr;
        // No AddRef, matching the constant counts: the filter's lifetime is that of the test's
        // local variable.
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD type) override
    {
        ++retries;
        // The return value is a delay in milliseconds before the next attempt, and -1 cancels the
        // call. A final rejection is not retried, whatever answer says.
        return type == SERVERCALL_RETRYLATER ? answer : DWORD(-1);
    }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
    // Changed by the test from the 100 ms wait to -1 to turn the retrying filter into a cancelling
    // one.
    DWORD answer = 100;
    // Counts each time the filter is asked, including the times it cancels.
    int retries = 0;
};

int timerTicks = 0;
// A timer callback gets no context pointer, so the count sits in a variable outside the test.
void CALLBACK countTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++timerTicks;
}

}  // namespace

TEST_F(RemoteComTest, LocalServerRunsInItsOwnProcessAndServesASecondClient)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    LONG pid = 0;
    ASSERT_EQ(server->get_Pid(&pid), S_OK);
    // A different process id shows that the object was not created inside the test.
    EXPECT_NE(pid, static_cast<LONG>(::getpid()));
    CComBSTR line;
    ASSERT_EQ(server->get_CommandLine(&line), S_OK);
    // The server publishes its class only when it finds this argument, so activation has to add it
    // to the registered command.
    EXPECT_NE(win32::ansiFromBstr(line).find("-Embedding"), std::string::npos) << win32::ansiFromBstr(line);

    // Another program gets its object from the same server process.
    std::string out = runProgram(std::string(REMOTE_CLIENT) + " pid");
    int otherPid = 0, self = 0;
    // Starts as a failure value, so S_OK has to come from the client's output.
    unsigned hr = 1;
    // Demands all three fields; when the client printed "create 0x..." instead, the output itself
    // becomes the message.
    ASSERT_EQ(std::sscanf(out.c_str(), "pid %d self %d 0x%X", &otherPid, &self, &hr), 3) << out;
    EXPECT_EQ(hr, 0u);
    EXPECT_EQ(otherPid, pid);
    EXPECT_NE(self, pid);
}

// A runtime folder whose sockets' paths are longer than a socket address holds (a
// deep test folder): the server still registers and both clients reach it.
TEST_F(RemoteComTest, ARuntimeFolderDeeperThanASocketAddressServesToo)
{
    // The two folder names and their slashes add 122 characters and the socket name another 43,
    // which makes 165 even before the temporary folder is counted.
    std::string deep = folder_ + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    // Must come before create(), because the server process takes the folder from the environment
    // it inherits.
    setenv("MVL_WIN32_RUNTIME", deep.c_str(), 1);
    // Guards the test itself: with a path that fits, the rest would pass without touching the long
    // case.
    ASSERT_GT(deep.size() + std::string("/com/{00000000-0000-0000-0000-000000000000}").size(), sizeof(sockaddr_un{}.sun_path));
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    LONG pid = 0;
    ASSERT_EQ(server->get_Pid(&pid), S_OK);
    EXPECT_NE(pid, static_cast<LONG>(::getpid()));
    std::string out = runProgram(std::string(REMOTE_CLIENT) + " pid");
    int otherPid = 0, self = 0;
    unsigned hr = 1;
    ASSERT_EQ(std::sscanf(out.c_str(), "pid %d self %d 0x%X", &otherPid, &self, &hr), 3) << out;
    EXPECT_EQ(hr, 0u);
    EXPECT_EQ(otherPid, pid);
}

TEST_F(RemoteComTest, ActivationFailures)
{
    // A class nobody registered fails at once.
    const CLSID unknown = {0x5E7A0000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0xFF}};
    auto start = Clock::now();
    IUnknown* p = nullptr;
    // CLSCTX_ALL allows in-process and local servers alike, so neither kind may be found for this
    // class.
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&p)),
              REGDB_E_CLASSNOTREG);
    EXPECT_LT(msSince(start), 1000);

    // A server that never registers the class: the test's limit of 2 s.
    HKEY k;
    std::string key = "CLSID\\" + win32::guidText(unknown) + "\\LocalServer32";
    // Registers the unknown class with a program that does start but publishes only
    // CLSID_RemoteTest, so the activation has to wait until its limit.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    const char cmd[] = "mvlremoteserver.exe";
    // sizeof includes the terminating zero, which belongs to the data of a REG_SZ value.
    ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(cmd), sizeof cmd), 0);
    RegCloseKey(k);
    setenv("MVL_COM_ACTIVATION_TIMEOUT", "2", 1);
    start = Clock::now();
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p)),
              CO_E_SERVER_EXEC_FAILURE);
    long took = msSince(start);
    // The lower bound shows that the limit was really waited for, with 100 ms of tolerance; the
    // upper one leaves room for a slow machine.
    EXPECT_GE(took, 1900);
    EXPECT_LT(took, 10000);
    // The started server registered its own class, not this one: leave nothing running.
    CComPtr<IRemoteTest> other = create();

    // A server that is on no folder of the program path: the log says where it was looked for.
    const char nowhere[] = "mvlnowhereserver.exe /x";
    // The key exists from the step before, so this opens it and the new command replaces the old
    // one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(nowhere), sizeof nowhere), 0);
    RegCloseKey(k);
    const char* path = std::getenv("MVL_PROGRAM_PATH");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::string saved = path ? path : "";
    setenv("MVL_PROGRAM_PATH", "/nonexistent/a:/nonexistent/b", 1);
    // The capture spans only the one activation, so the log holds nothing from the earlier steps.
    testing::internal::CaptureStderr();
    HRESULT hr = CoCreateInstance(unknown, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&p));
    std::string log = testing::internal::GetCapturedStderr();
    // Restored before the checks, and an unset variable is kept apart from an empty one: it is
    // removed again, not set to an empty text.
    if (path) setenv("MVL_PROGRAM_PATH", saved.c_str(), 1);
    else unsetenv("MVL_PROGRAM_PATH");
    EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
    EXPECT_NE(log.find("mvlnowhereserver.exe was not found on the program path (MVL_PROGRAM_PATH=/nonexistent/a:/nonexistent/b)"),
              std::string::npos) << log;
}

TEST_F(RemoteComTest, RegisterAndUnregisterThroughTheCommandLine)
{
    std::string registry = folder_ + "/fresh";
    std::filesystem::create_directories(registry);
    // Points this process at the empty folder, so the lookups below read what the server program
    // writes there.
    setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
    std::string key = "CLSID\\" + win32::guidText(CLSID_RemoteTest) + "\\LocalServer32";
    // Looks the key up afresh on each call, so it reflects changes made by another process in the
    // meantime.
    auto registered = [&] {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return false;
        RegCloseKey(k);
        return true;
    };
    // A shell assignment placed before the command, which sets the folder for the server program
    // explicitly.
    std::string env = "MVL_REGISTRY_DIR=" + registry + " ";
    for (const char* form : {"/RegServer", "-regserver"}) {
        // In the first round nothing is registered yet, and removing nothing must still exit with
        // 0. In the second round it removes what the first form registered.
        ASSERT_EQ(std::system((env + REMOTE_SERVER + " /UnregServer").c_str()), 0);
        EXPECT_FALSE(registered());
        // The server exits with 2 when registering fails, which makes the result of system
        // nonzero.
        ASSERT_EQ(std::system((env + REMOTE_SERVER + " " + form).c_str()), 0) << form;
        EXPECT_TRUE(registered()) << form;
    }
    ASSERT_EQ(std::system((env + REMOTE_SERVER + " /UnregServer").c_str()), 0);
    EXPECT_FALSE(registered());
}

TEST_F(RemoteComTest, CallbacksNestWhileTheClientKeepsItsTimer)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    CComObject<CSink>* sink = nullptr;
    ASSERT_EQ(CComObject<CSink>::CreateInstance(&sink), S_OK);
    // CreateInstance leaves the count at zero. Without this reference, the release that follows
    // the first use would delete the sink during the test.
    CComPtr<IRemoteSink> hold(sink);
    sink->server = server;
    sink->maxDepth = 3;
    sink->delayMs = 150;  // the server takes its time before each call back
    // The counter outlives a test, so it is reset before the timer starts.
    timerTicks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, countTick);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(server->M(sink, 1, 150), S_OK);
    KillTimer(nullptr, timer);
    // Strict nesting: level 3 has ended before level 2 ends, and level 2 before level 1.
    EXPECT_EQ(sink->order, (std::vector<int>{1, 2, 3, -3, -2, -1}));
    EXPECT_EQ(sink->reads, 3 * 27);
    EXPECT_TRUE(sink->mismatches.empty()) << ::testing::PrintToString(sink->mismatches);
    // The callbacks must run on the thread that is blocked in M, not on a helper thread.
    for (DWORD t : sink->threads) EXPECT_EQ(t, GetCurrentThreadId());
    // Three waits of 150 ms at least: the 100 ms timer fired while the calls waited.
    EXPECT_GE(timerTicks, 2);
    // The server gives back its references to the sink through this thread's
    // messages: pump until only ours is left, or the sink outlives the test.
    server.Release();
    // The one remaining reference is the one taken by hold.
    EXPECT_TRUE(waitUntil([sink] { return sink->m_dwRef == 1; }, 10000)) << "the server kept the sink";
}

TEST_F(RemoteComTest, ArgumentsCrossUnchanged)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    CComPtr<IDispatch> disp;
    ASSERT_EQ(server->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
    EventSink local;  // an object of ours, which must come back as itself

    // Builds a variant whose type is set before the setter runs. The result is copied as plain
    // bytes into the case list, so what it owns is freed once, at the end of the loop over the
    // cases.
    auto make = [](VARTYPE vt, auto set) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        set(v);
        return v;
    };
    // Uses lower bound 1, and fill gets the real index: n = 3 calls it with 1, 2 and 3. A bound
    // reset to 0 on the way would show in the comparison.
    auto array = [](VARTYPE vt, ULONG n, auto fill) {
        SAFEARRAY* sa = SafeArrayCreateVector(vt, 1, n);
        for (LONG i = 0; i < static_cast<LONG>(n); ++i) fill(sa, i + 1);
        VARIANT v;
        VariantInit(&v);
        v.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
        v.parray = sa;
        return v;
    };
    DECIMAL dec{};
    // Gives 1099511627779, which needs more than 32 bits, so losing the upper half would be seen.
    dec.Lo64 = (1ull << 40) + 3;
    // Contains a character outside ASCII, so a lossy conversion on the way changes the text.
    const OLECHAR mu[] = {u'a', 0xB5, u'b', 0};
    struct Case {
        const char* name;
        VARIANT v;
    };
    std::vector<Case> cases = {
        {"EMPTY", make(VT_EMPTY, [](VARIANT&) {})},
        {"I1", make(VT_I1, [](VARIANT& v) { v.cVal = -5; })},
        {"UI1", make(VT_UI1, [](VARIANT& v) { v.bVal = 250; })},
        {"I2", make(VT_I2, [](VARIANT& v) { v.iVal = -30000; })},
        {"UI2", make(VT_UI2, [](VARIANT& v) { v.uiVal = 60000; })},
        {"I4", make(VT_I4, [](VARIANT& v) { v.lVal = -2000000000; })},
        {"UI4", make(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; })},
        {"R4", make(VT_R4, [](VARIANT& v) { v.fltVal = 1.25e-3f; })},
        {"R8", make(VT_R8, [](VARIANT& v) { v.dblVal = -6.02214076e23; })},
        {"BSTR", make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(mu); })},
        {"DECIMAL", [&] {
             VARIANT v;
             VariantInit(&v);
             v.decVal = dec;
             // The type must be written last: the DECIMAL covers the whole variant, and assigning
             // it overwrites vt.
             v.vt = VT_DECIMAL;
             return v;
         }()},
        {"BOOL", make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; })},
        {"ERROR", make(VT_ERROR, [](VARIANT& v) { v.scode = static_cast<SCODE>(0x80020004); })},
        {"DISPATCH", make(VT_DISPATCH, [&](VARIANT& v) { v.pdispVal = &local; local.AddRef(); })},
        {"UNKNOWN", make(VT_UNKNOWN, [&](VARIANT& v) { v.punkVal = &local; local.AddRef(); })},
        {"R8 array", array(VT_R8, 3, [](SAFEARRAY* sa, LONG i) {
             double d = i * 0.5;
             LONG at = i;
             SafeArrayPutElement(sa, &at, &d);
         })},
        {"BSTR array", array(VT_BSTR, 2, [&](SAFEARRAY* sa, LONG i) {
             // SafeArrayPutElement stores its own copy of a string, so the original is freed right
             // after.
             BSTR b = SysAllocString(i == 1 ? mu : u"second");
             LONG at = i;
             SafeArrayPutElement(sa, &at, b);
             SysFreeString(b);
         })},
        {"UI1 array", array(VT_UI1, 4, [](SAFEARRAY* sa, LONG i) {
             // Gives 0xB1 to 0xB4, bytes above 0x7F that a conversion as text could alter.
             BYTE b = static_cast<BYTE>(0xB0 + i);
             LONG at = i;
             SafeArrayPutElement(sa, &at, &b);
         })},
    };
    // Compares type first and then content. Strings are compared by their characters, because a
    // copy that crossed the process boundary has another address.
    auto same = [](const VARIANT& a, const VARIANT& b) -> bool {
        if (a.vt != b.vt) return false;
        if (a.vt & VT_ARRAY) {
            if (SafeArrayGetDim(a.parray) != 1 || SafeArrayGetDim(b.parray) != 1) return false;
            LONG la, lb, ua, ub;
            SafeArrayGetLBound(a.parray, 1, &la);
            SafeArrayGetLBound(b.parray, 1, &lb);
            SafeArrayGetUBound(a.parray, 1, &ua);
            SafeArrayGetUBound(b.parray, 1, &ub);
            if (la != lb || ua != ub) return false;
            for (LONG i = la; i <= ua; ++i) {
                VARIANT ea, eb;
                VariantInit(&ea);
                VariantInit(&eb);
                // Without the array flag, the remaining bits give the type of the elements.
                VARTYPE vt = static_cast<VARTYPE>(a.vt & ~VT_ARRAY);
                ea.vt = eb.vt = vt;
                // lVal marks the start of the variant's union, so an element of any type used
                // here, up to 8 bytes, lands where its own member lies.
                SafeArrayGetElement(a.parray, &i, &ea.lVal);
                SafeArrayGetElement(b.parray, &i, &eb.lVal);
                // Strings compare by text; for the others, exactly the element's size is compared,
                // for example one byte for VT_UI1.
                bool eq = vt == VT_BSTR ? win32::bstrView(ea.bstrVal) == win32::bstrView(eb.bstrVal)
                                        : std::memcmp(&ea.lVal, &eb.lVal, SafeArrayGetElemsize(a.parray)) == 0;
                // Reading a string element produced a copy, which is released before a possible
                // early return.
                VariantClear(&ea);
                VariantClear(&eb);
                if (!eq) return false;
            }
            return true;
        }
        switch (a.vt) {
        case VT_EMPTY: return true;
        case VT_BSTR: return win32::bstrView(a.bstrVal) == win32::bstrView(b.bstrVal);
        case VT_DECIMAL: return std::memcmp(&a.decVal, &b.decVal, sizeof(DECIMAL)) == 0;
        case VT_DISPATCH:
        // Demands the same pointer: an object of this process that travels to the server and back
        // must arrive as itself, not wrapped in a proxy.
        case VT_UNKNOWN: return a.punkVal == b.punkVal;
        default: return std::memcmp(&a.lVal, &b.lVal, 8) == 0;
        }
    };
    for (auto& c : cases) {
        // By vtable on the dual proxy.
        VARIANT back;
        VariantInit(&back);
        ASSERT_EQ(server->Echo(c.v, &back), S_OK) << c.name;
        EXPECT_TRUE(same(c.v, back)) << c.name << " by vtable";
        // Frees the returned copy and leaves the variant empty, ready to take the result of
        // Invoke.
        VariantClear(&back);
        // By IDispatch::Invoke.
        DISPPARAMS dp{&c.v, nullptr, 1, 0};
        // DISPID 2 reaches Echo. Its out value is the return value, so it arrives in back and not
        // among the arguments.
        ASSERT_EQ(disp->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &dp, &back, nullptr, nullptr), S_OK) << c.name;
        EXPECT_TRUE(same(c.v, back)) << c.name << " by Invoke";
        VariantClear(&back);
        // Releases what the case owns, including the references taken on local, which the count
        // after the loop depends on.
        VariantClear(&c.v);
    }
    EXPECT_EQ(local.refs, 1u);  // every reference that crossed was given back

    // Typed scalars by vtable: what the server saw, as it prints it.
    CComBSTR seen;
    BSTR text = SysAllocString(mu);
    // The values show width and sign: 60000 doesn't fit a signed short, and 4000000000 doesn't fit
    // a signed 32-bit integer.
    ASSERT_EQ(server->Scalars(-5, 250, -30000, 60000, -2000000000, 4000000000u, 1.25e-3f, -6.02214076e23,
                              VARIANT_TRUE, static_cast<SCODE>(0x80020004), text, dec, &seen),
              S_OK);
    SysFreeString(text);
    // The float prints as 0.00124999997 because 1.25e-3 has no exact binary form. VARIANT_TRUE
    // prints as -1, and 181 is the 0xB5 of the text.
    EXPECT_EQ(win32::ansiFromBstr(seen),
              "c=-5 b=250 s=-30000 us=60000 l=-2000000000 ul=4000000000 f=0.00124999997 d=-6.0221407599999999e+23 "
              "flag=-1 code=0x80020004 text=97,181,98, dec=0/0/0/1099511627779");
    // Arrays as typed parameters.
    SAFEARRAY* r8 = SafeArrayCreateVector(VT_R8, 0, 2);
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 1);
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 2);
    // Fills the doubles 1.5 and 2.5 and the bytes 0xB5 and 0xB6, which the server prints as 181
    // and 182.
    for (LONG i = 0; i < 2; ++i) {
        double d = 1.5 + i;
        BYTE b = static_cast<BYTE>(0xB5 + i);
        SafeArrayPutElement(r8, &i, &d);
        SafeArrayPutElement(bytes, &i, &b);
    }
    LONG zero = 0;
    BSTR word = SysAllocString(u"one");
    SafeArrayPutElement(texts, &zero, word);
    SysFreeString(word);
    // Frees the text from Scalars; the address of a CComBSTR should be passed as an out argument
    // only while it is empty.
    seen.Empty();
    ASSERT_EQ(server->Arrays(r8, texts, bytes, &seen), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(seen), "0:1.5,2.5,;0:one,;0:181,182,;");
    SafeArrayDestroy(r8);
    SafeArrayDestroy(texts);
    SafeArrayDestroy(bytes);

    // [in, out] VARIANT, 15 [out] longs and the [retval].
    VARIANT io;
    VariantInit(&io);
    io.vt = VT_I4;
    io.lVal = 5;
    LONG o[15] = {};
    LONG result = 0;
    ASSERT_EQ(server->Exchange(&io, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10],
                               &o[11], &o[12], &o[13], &o[14], &result),
              S_OK);
    EXPECT_EQ(result, 1234);
    // The server replaced the number by a string, so the changed type has to come back along with
    // the value.
    ASSERT_EQ(io.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(io.bstrVal), "seen 5");
    for (int k = 0; k < 15; ++k) EXPECT_EQ(o[k], (k + 1) * (k + 1)) << k;
    VariantClear(&io);
    // The same through Invoke with VT_BYREF arguments.
    std::vector<VARIANT> args(16);
    LONG outs[15] = {};
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_R8;
    inner.dblVal = 2.5;
    for (int k = 0; k < 15; ++k) {
        VariantInit(&args[k]);
        args[k].vt = VT_BYREF | VT_I4;
        // Invoke takes arguments in reverse: args[0] is o15 and points to outs[14], while args[14]
        // is o1 and points to outs[0]. The first parameter, the variant, therefore goes into
        // args[15].
        args[k].plVal = &outs[14 - k];  // last argument first
    }
    VariantInit(&args[15]);
    args[15].vt = VT_BYREF | VT_VARIANT;
    // Points to a variant of our own, which the call must update in place: 2.5 goes in and "seen
    // 2.5" comes out.
    args[15].pvarVal = &inner;
    DISPPARAMS dp{args.data(), nullptr, 16, 0};
    VARIANT ret;
    VariantInit(&ret);
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &dp, &ret, nullptr, nullptr), S_OK);
    EXPECT_EQ(ret.vt, VT_I4);
    EXPECT_EQ(ret.lVal, 1234);
    ASSERT_EQ(inner.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(inner.bstrVal), "seen 2.5");
    for (int k = 0; k < 15; ++k) EXPECT_EQ(outs[k], (k + 1) * (k + 1)) << k;
    VariantClear(&inner);
}

TEST_F(RemoteComTest, ErrorInformationReachesTheClient)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    HRESULT hr = server->Fail(-1);
    ASSERT_EQ(hr, E_INVALIDARG);
    IErrorInfo* ei = nullptr;
    // Fetching the error object also removes it from the thread, so it can be read once.
    ASSERT_EQ(GetErrorInfo(0, &ei), S_OK);
    // _com_error takes over the reference in ei, which is why there is no Release here.
    _com_error e(hr, ei);
    EXPECT_EQ(e.Error(), E_INVALIDARG);
    // The text comes from the server's string resource, so it has crossed the process boundary
    // with the error.
    EXPECT_EQ(std::string(static_cast<const char*>(e.Description())), "The code is below zero");
    EXPECT_EQ(std::string(static_cast<const char*>(e.Source())), "MvlTest.RemoteTest.1");
    EXPECT_TRUE(e.GUID() == IID_IRemoteTest);
    EXPECT_EQ(server->Fail(1), S_OK);
    // A failure without an error object leaves the client none, not an empty one.
    ASSERT_EQ(server->Fail(-1), E_INVALIDARG);
    // The error object from the call before is still unread on this thread, and this failure has
    // to remove it.
    EXPECT_EQ(server->Fail(1001), E_FAIL);
    ei = nullptr;
    // S_FALSE means that the thread has no error object; a leftover one would give S_OK.
    EXPECT_EQ(GetErrorInfo(0, &ei), S_FALSE);
    EXPECT_EQ(ei, nullptr);
}

TEST_F(RemoteComTest, EventsArriveOnceOnTheClientThread)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    CComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(server->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
    CComPtr<IConnectionPoint> cp;
    // The connection point is not in the server's COM map and is reached through its container.
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__IRemoteEvents, &cp), S_OK);
    IID iid{};
    ASSERT_EQ(cp->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, DIID__IRemoteEvents);
    EventSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    // Fire returns only after the sink was called, so the event can be checked right away without
    // pumping.
    ASSERT_EQ(server->Fire(7), S_OK);
    EXPECT_EQ(sink.seen, std::vector<LONG>{7});
    // Exactly one delivery, counted even if its argument had been dropped.
    ASSERT_EQ(sink.threads.size(), 1u);
    EXPECT_EQ(sink.threads[0], GetCurrentThreadId());
    ASSERT_EQ(cp->Unadvise(cookie), S_OK);
    ASSERT_EQ(server->Fire(8), S_OK);
    // The 8 fired after Unadvise must not appear.
    EXPECT_EQ(sink.seen, std::vector<LONG>{7});
    // The cookie is spent after the first Unadvise, and a second use reports that instead of
    // succeeding.
    EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    // The sink is a local variable, so the server side must have let go of it before the test
    // ends.
    EXPECT_EQ(sink.refs, 1u);
}

TEST_F(RemoteComTest, BusyServerAnswersRetryLater)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    LONG pid = 0;
    // Without a filter the rejected call fails.
    ASSERT_EQ(server->Busy(800), S_OK);
    EXPECT_EQ(server->get_Pid(&pid), RPC_E_CALL_REJECTED);
    // A filter that retries gets through once the busy state ends.
    RetryFilter filter;
    ASSERT_EQ(CoRegisterMessageFilter(&filter, nullptr), S_OK);
    // The first busy period of 800 ms may still be running here. The filter, already installed,
    // then retries this call until it is accepted.
    ASSERT_EQ(server->Busy(600), S_OK);
    auto start = Clock::now();
    EXPECT_EQ(server->get_Pid(&pid), S_OK);
    // Well below the 600 ms, because the server starts its timer before the clock here starts.
    EXPECT_GE(msSince(start), 400);
    EXPECT_GT(filter.retries, 0);
    // A filter that cancels gives the rejection too.
    filter.answer = DWORD(-1);
    // Long enough that the next call surely meets a busy server.
    ASSERT_EQ(server->Busy(3000), S_OK);
    EXPECT_EQ(server->get_Pid(&pid), RPC_E_CALL_REJECTED);
    // The filter is a local variable, so it has to be unregistered before the test returns.
    CoRegisterMessageFilter(nullptr, nullptr);
}

TEST_F(RemoteComTest, ProxyOnAnotherThreadIsRefused)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    HRESULT there = S_OK;
    // The thread is joined at once, so capturing the locals by reference holds for its whole life.
    std::thread([&] {
        LONG pid = 0;
        there = server->get_Pid(&pid);
    }).join();
    // The proxy belongs to the thread that created it and answers with an error instead of making
    // the call.
    EXPECT_EQ(there, RPC_E_WRONG_THREAD);
    LONG pid = 0;
    // The refused attempt must leave the proxy usable on its own thread.
    EXPECT_EQ(server->get_Pid(&pid), S_OK);
}

TEST_F(RemoteComTest, KilledClientIsReleasedInTheServer)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    FILE* client = ::popen((std::string(REMOTE_CLIENT) + " hold").c_str(), "r");
    ASSERT_TRUE(client);
    char line[128] = {};
    // Blocks until the client prints its line, which it does after Hold has returned, so the
    // counts below already include it.
    ASSERT_TRUE(std::fgets(line, sizeof line, client));
    int pid = 0, clientPid = 0;
    unsigned hr = 1;
    ASSERT_EQ(std::sscanf(line, "ready %d 0x%X %d", &pid, &hr, &clientPid), 3) << line;
    EXPECT_EQ(hr, 0u);
    LONG live = 0, held = 0;
    ASSERT_EQ(server->get_Live(&live), S_OK);
    ASSERT_EQ(server->get_Held(&held), S_OK);
    // One object is ours and one belongs to the second client, which also accounts for the one
    // held sink.
    EXPECT_EQ(live, 2);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(pid, killAtEnd_.front());  // the same server process
    // Uses the id the client printed, since popen gives none and runs the command through a shell.
    // SIGKILL leaves the client no chance to release anything itself.
    ASSERT_EQ(::kill(clientPid, SIGKILL), 0);
    auto killed = Clock::now();
    // Polls with real calls. live and held are captured by reference, so the failure message shows
    // the last values read.
    EXPECT_TRUE(waitUntil(
        [&] {
            server->get_Live(&live);
            server->get_Held(&held);
            return live == 1 && held == 0;
        },
        1000))
        << "live " << live << " held " << held;
    EXPECT_LT(msSince(killed), 1000);
    ::pclose(client);
}

TEST_F(RemoteComTest, KilledServerFailsThePendingCall)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    LONG pid = 0;
    ASSERT_EQ(server->get_Pid(&pid), S_OK);
    // The kill comes from a timer while the call waits in the server.
    static pid_t victim;
    // Static, like victim, because a lambda can serve as a timer callback only when it captures
    // nothing.
    static Clock::time_point killedAt;
    victim = pid;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Makes the timer fire once; otherwise it would signal the same process id again 200 ms
        // later.
        KillTimer(nullptr, id);
        ::kill(victim, SIGKILL);
        killedAt = Clock::now();
    });
    ASSERT_NE(timer, 0u);
    auto start = Clock::now();
    // The call would take 20 s. It ends early only if the waiting client runs its timers and also
    // notices that the server has gone.
    EXPECT_EQ(server->Sleep(20000), RPC_E_DISCONNECTED);
    EXPECT_LT(msSince(start), 5000);
    // Measured from the kill itself, so the 200 ms before the timer fired don't count.
    EXPECT_LT(msSince(killedAt), 1000);
    start = Clock::now();
    // A call after the loss fails from what is already known and doesn't wait for any limit.
    EXPECT_EQ(server->get_Pid(&pid), RPC_E_DISCONNECTED);
    EXPECT_LT(msSince(start), 100);
}

TEST_F(RemoteComTest, SlowCallLosesNothingAndTheClientStaysResponsive)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    static int posted = 0;
    // A static keeps its value when the test is repeated in the same process.
    posted = 0;
    // A posted message of our own, handled while the call waits.
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 5, 0, 0));
    // Despite its name, posted counts the ticks of this timer, not the message posted above.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++posted; });
    auto start = Clock::now();
    EXPECT_EQ(server->Sleep(2000), S_OK);
    EXPECT_GE(msSince(start), 1900);
    KillTimer(nullptr, timer);
    // About twenty ticks fit into 2 s; five are enough to show that the thread was not blocked.
    EXPECT_GE(posted, 5);
    LONG pid = 0;
    EXPECT_EQ(server->get_Pid(&pid), S_OK);
}

TEST_F(RemoteComTest, AnUnansweredCallEndsAtTheLimitAndTheServerIsUsedAgainOnceItAnswers)
{
    // The limit is in seconds and is set before the server is created; the next SetUp removes it
    // again.
    setenv("MVL_COM_CALL_TIMEOUT", "1", 1);
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    // The server keeps the call 3 s: the client gives up after 1 s.
    auto start = Clock::now();
    EXPECT_EQ(server->Sleep(3000), RPC_E_TIMEOUT);
    // The lower bound shows that the call was really waited for, the upper one that it ended well
    // before the server's 3 s.
    EXPECT_GE(msSince(start), 950);
    EXPECT_LT(msSince(start), 2000);
    // While the late reply is owed, calls fail at once instead of queueing behind it.
    auto again = Clock::now();
    LONG pid = 0;
    EXPECT_EQ(server->get_Pid(&pid), RPC_E_TIMEOUT);
    EXPECT_LT(msSince(again), 200);
    // The late reply is dropped and the connection lives on: calls work again.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Reset for each attempt, so a value from a failed try can't pass for an answer.
            pid = 0;
            return server->get_Pid(&pid) == S_OK;
        },
        6000));
    // The server's thread sleeps for the full 3 s, so a success much earlier could not be a true
    // answer.
    EXPECT_GE(msSince(start), 2900);
    EXPECT_GT(pid, 0);
    // A call shorter than the limit still works after the timeout.
    EXPECT_EQ(server->Sleep(100), S_OK);
}

TEST_F(RemoteComTest, RemoteActivationIsOffUnlessConfigured)
{
    COSERVERINFO info{0, const_cast<LPWSTR>(u"127.0.0.1"), nullptr, 0};
    // The result starts as S_OK, so the expected error must have been written by the call.
    MULTI_QI qi{&IID_IRemoteTest, nullptr, S_OK};
    auto start = Clock::now();
    EXPECT_EQ(CoCreateInstanceEx(CLSID_RemoteTest, nullptr, CLSCTX_REMOTE_SERVER, &info, 1, &qi),
              RPC_S_SERVER_UNAVAILABLE);
    // The failure has to appear for the single interface as well as in the overall result.
    EXPECT_EQ(qi.hr, RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(qi.pItf, nullptr);
    EXPECT_LT(msSince(start), 1000);
    // Without a host name the local server answers.
    MULTI_QI two[2] = {{&IID_IRemoteTest, nullptr, S_OK}, {&IID_IConnectionPointContainer, nullptr, S_OK}};
    // Asks one new object for two interfaces in a single call; each entry then has its own result
    // and its own reference.
    ASSERT_EQ(CoCreateInstanceEx(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER, nullptr, 2, two), S_OK);
    LONG pid = 0;
    EXPECT_EQ(static_cast<IRemoteTest*>(two[0].pItf)->get_Pid(&pid), S_OK);
    // create() was not used here, so the process id is recorded by hand.
    killAtEnd_.push_back(pid);
    EXPECT_EQ(two[1].hr, S_OK);
    // Both pointers are plain ones and carry a reference each, so both are released.
    two[0].pItf->Release();
    two[1].pItf->Release();
}

// A loopback port nobody listens at (just released by the kernel).
int freeLoopbackPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // Binding to port 0 lets the kernel pick a free port, and getsockname tells which one. If
    // either step fails, the result stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Probes by really connecting, so a listener sees a connection that closes without sending
// anything.
bool loopbackPortOpen(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return open;
}

pid_t startListener()
{
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(COM_LISTENER), nullptr};
    // The child receives the environment as it is at this moment, so the variables must be set
    // before. A return value of 0 means that it did not start.
    if (posix_spawn(&pid, COM_LISTENER, nullptr, nullptr, argv, environ) != 0) return 0;
    return pid;
}

HRESULT createOnHost(const char16_t* host, IRemoteTest** out)
{
    COSERVERINFO info{0, const_cast<LPWSTR>(host), nullptr, 0};
    MULTI_QI qi{&IID_IRemoteTest, nullptr, S_OK};
    // The caller owns the interface stored through out; after a failure the pointer stays null.
    HRESULT hr = CoCreateInstanceEx(CLSID_RemoteTest, nullptr, CLSCTX_REMOTE_SERVER, &info, 1, &qi);
    *out = static_cast<IRemoteTest*>(qi.pItf);
    return hr;
}

TEST_F(RemoteComTest, ActivationListenerServesListedPeersOnly)
{
    int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    std::string where = "127.0.0.1:" + std::to_string(port);

    // Unset: the listener opens nothing and ends.
    unsetenv("MVL_COM_TCP");
    // This listener is expected to end by itself, so its id doesn't go into killAtEnd_.
    pid_t off = startListener();
    ASSERT_GT(off, 0);
    int status = -1;
    // WNOHANG turns waitpid into a poll that fits waitUntil; the successful call also collects the
    // exit status.
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(off, &status, WNOHANG) == off; }, 10000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(loopbackPortOpen(port));

    // Set with the default peers: loopback is served; the object lives in the server.
    setenv("MVL_COM_TCP", where.c_str(), 1);
    unsetenv("MVL_COM_TCP_PEERS");
    pid_t listener = startListener();
    ASSERT_GT(listener, 0);
    killAtEnd_.push_back(listener);
    // The spawn returns before the listener has opened its port, so the first request has to wait
    // for it.
    ASSERT_TRUE(waitUntil([&] { return loopbackPortOpen(port); }, 10000));
    IRemoteTest* remote = nullptr;
    ASSERT_EQ(createOnHost(u"127.0.0.1", &remote), S_OK);
    ASSERT_NE(remote, nullptr);
    LONG pid = 0;
    EXPECT_EQ(remote->get_Pid(&pid), S_OK);
    killAtEnd_.push_back(pid);
    EXPECT_NE(pid, static_cast<LONG>(::getpid()));
    // The listener only passes the activation on: the object lives in a third process, neither
    // this one nor the listener.
    EXPECT_NE(pid, static_cast<LONG>(listener));
    // The same server answers a local client.
    CComPtr<IRemoteTest> local = create();
    ASSERT_TRUE(local);
    LONG localPid = 0;
    local->get_Pid(&localPid);
    // Remote and local activation must end at the same server process, not start one each.
    EXPECT_EQ(localPid, pid);
    remote->Release();
    ::kill(listener, SIGKILL);
    ::waitpid(listener, nullptr, 0);

    // A peer outside the list is refused.
    setenv("MVL_COM_TCP_PEERS", "10.200.0.1, 10.200.0.2", 1);
    // A new process is needed, since a running listener doesn't see a variable changed here.
    listener = startListener();
    ASSERT_GT(listener, 0);
    killAtEnd_.push_back(listener);
    // The port opens for an unlisted peer too, so the refusal shows in the activation and not in
    // the connection.
    ASSERT_TRUE(waitUntil([&] { return loopbackPortOpen(port); }, 10000));
    remote = nullptr;
    EXPECT_EQ(createOnHost(u"127.0.0.1", &remote), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(remote, nullptr);
    ::kill(listener, SIGKILL);
    ::waitpid(listener, nullptr, 0);
    // SetUp doesn't clear this variable, so it must not be left behind for later tests.
    unsetenv("MVL_COM_TCP_PEERS");
}

TEST_F(RemoteComTest, NonDualInterfaceDoesNotCross)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    const IID plain = {0x5E7A0000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xC0, 0xFE}};
    IUnknown* p = nullptr;
    // The interface id is not in the server's COM map, and the answer must be E_NOINTERFACE with a
    // null pointer rather than a proxy.
    EXPECT_EQ(server->QueryInterface(plain, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST_F(RemoteComTest, MalformedFramesCloseOnlyThatConnection)
{
    CComPtr<IRemoteTest> server = create();
    ASSERT_TRUE(server);
    // The server's socket lies in the runtime folder under the class id, so a plain socket can
    // reach it without COM.
    std::string path = folder_ + "/rt/com/" + win32::guidText(CLSID_RemoteTest);
    // A fixed seed gives the same sequence of bytes in each run; only the number of rounds depends
    // on the speed of the machine.
    std::mt19937 rng(1234);
    auto start = Clock::now();
    int rounds = 0;
    while (msSince(start) < 1500) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // A frame of a plausible length, then random bytes, some cut short.
        std::string frame;
        // Between 5 and 68, a length that counts the byte after it and the body.
        uint32_t len = 5 + rng() % 64;
        // Writes the length with the highest byte first: 20 becomes 0, 0, 0, 20.
        for (int s = 24; s >= 0; s -= 8) frame.push_back(static_cast<char>(len >> s));
        frame.push_back(static_cast<char>(1 + rng() % 3));
        // About half of the frames get their full body, len - 1 bytes because the byte just added
        // counts too. The others get 0 to len - 1 bytes, so most of them end early.
        size_t body = rng() % 2 ? len - 1 : rng() % len;
        for (size_t i = 0; i < body; ++i) frame.push_back(static_cast<char>(rng()));
        // Applies to rounds 0, 7, 14 and so on; the four length bytes are then all that is sent.
        if (rounds % 7 == 0) frame = std::string("\xff\xff\xff\xff", 4);  // a length beyond any frame
        // The server may already have closed its end, and without MSG_NOSIGNAL the resulting
        // signal would end the test program. For the same reason the result is not checked.
        ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        (void)n;
        ::close(fd);
        ++rounds;
        // The server goes on serving its other client meanwhile.
        if (rounds % 20 == 0) {
            LONG pid = 0;
            // Uses the proxy from before the bad connections, so a server that was restarted or is
            // stuck would fail here.
            ASSERT_EQ(server->get_Pid(&pid), S_OK) << "after " << rounds << " bad connections";
        }
    }
    LONG pid = 0;
    EXPECT_EQ(server->get_Pid(&pid), S_OK);
    // More than 20 rounds means that the check inside the loop ran at least once.
    EXPECT_GT(rounds, 20);
}
