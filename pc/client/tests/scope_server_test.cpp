// The server connection against a server in this process: registry, error
// targets, typed access and its conversions, routing, the sink and the packed
// notification array.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "client_dictionary.h"
#include "com/objbase.h"
#include "notify_sink.h"
#include "param_base.h"
#include "scope_server.h"
#include "server_fake.h"
#include "server_list.h"

namespace {

// Fresh, empty registry and runtime folders: no server class is registered.
class Environment : public ::testing::Environment {
public:
    // The variables are set before CoInitialize and before a test body runs, so the code under
    // test starts with an empty registry folder. The Unreachable tests depend on this: nothing is
    // registered that they could connect to.
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "brvconn_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer. The result gives each run its own folder, and parallel runs can't share a
        // registry.
        folder_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder_ + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        // A value inherited from the caller's shell would change how another host is reached.
        // AnotherHostWithoutTcpActivationFailsFast needs it absent.
        unsetenv("MVL_COM_TCP");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
};
// The initializer runs before main, which is early enough for GoogleTest to call SetUp ahead of
// the first test. GoogleTest owns the object and deletes it, so it must not be deleted here.
const auto* environment = ::testing::AddGlobalTestEnvironment(new Environment);

constexpr long kAddress = 0x158054;       // gpibMgr_address: a scalar long
constexpr long kHoldoff = 0xCC0DC;        // trigMgr_UIvideoHoldoffFields: a scalar float

long idOf(const char* name) { return brv::clientDictionary().GetID(name); }

// The first dictionary parameter of the value type, scalar or array.
long firstOfType(long type, bool array)
{
    // Bits 2 to 6 of an id hold its type code. For kAddress, 0x158054 >> 2 ends in binary 10101,
    // which is 21; for kHoldoff, 0xCC0DC >> 2 ends in 10111, which is 23. Ids of 0 and below are
    // skipped, so a result of 0 can only mean that no row matched.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == array) return r.id;
    return 0;
}

// Parameters and error targets write to this one list, so a single comparison checks who was
// called, with what and in which order. Both fixtures empty it in SetUp; a test with several
// stages clears it between them.
std::vector<std::string> journal;

// Records each notification as "name fields id", followed by the type and value when data came
// with it. The index is not recorded.
class TestParam : public CParamBase {
public:
    // The defaults accept all change bits and use an access value that AddNotify takes; an access
    // of 2 is refused, as RefusedRegistrationsLeaveNothingBehind shows.
    TestParam(const char* name, long id, unsigned long filter = 0xFFFFFFFFu, long access = 3) : name_(name)
    {
        m_id = id;
        m_filter = filter;
        m_access = access;
    }
    // Sets the connection that the base class refers to. Tests that use Disconnect attach the
    // object first.
    void Attach(CScopeServer* s) { m_server = s; }
    void Notify(long fields, long id, long, CComPtr<IChgNotifyData> data) override
    {
        std::string line = name_ + " " + FakeServer::hex(fields) + " " + FakeServer::hex(id);
        if (data) {
            // The VARIANT is initialised before the call and cleared after it, because the
            // receiver owns what get_CurrentValue puts there. Types other than VT_I4, VT_R4 and
            // VT_I2 add nothing to the line. Floats go through std::to_string and so show six
            // decimals, as in "R4 0.500000".
            VARIANT v;
            VariantInit(&v);
            data->get_CurrentValue(&v);
            if (v.vt == VT_I4) line += " I4 " + std::to_string(v.lVal);
            if (v.vt == VT_R4) line += " R4 " + std::to_string(v.fltVal);
            if (v.vt == VT_I2) line += " I2 " + std::to_string(v.iVal);
            VariantClear(&v);
        }
        journal.push_back(line);
        // Leaves from inside the callback, while the connection is still handing out the change.
        // This exercises removal of an entry during the walk over the objects of an id.
        if (leaveOnNotify) Disconnect();
    }
    bool leaveOnNotify = false;

private:
    std::string name_;
};

// An error target whose Filter gives a fixed answer: 1 accepts and 0 declines. Each accepted error
// becomes "name code type id [confirmer] text", and the blank before the text stays even when the
// text is empty.
class TestTarget : public CErrorTarget {
public:
    explicit TestTarget(const char* name, int filter = 1) : name_(name), filter_(filter) {}
    void Error(long code, long type, long id, long, const CString& confirmer, long, const CString& text) override
    {
        journal.push_back(name_ + " " + std::to_string(code) + " " + std::to_string(type) + " " + FakeServer::hex(id) +
                          " [" + static_cast<LPCSTR>(confirmer) + "] " + static_cast<LPCSTR>(text));
    }
    int Filter(long, long) override { return filter_; }

private:
    std::string name_;
    int filter_;
};

// The fake is a fixture member, so it outlives the CScopeServer that each test body creates on its
// stack. The connection can therefore still make its closing calls on it while being destroyed.
class Connection : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    FakeServer fake;
};

// Two objects on one id share a single registration at the server. Removing the first is a local
// matter; only when the second goes does the connection call the server to remove the id.
TEST_F(Connection, OneServerRegistrationPerIdAndRemovalAfterTheLastObject)
{
    CScopeServer s(&fake);
    TestParam a("a", kAddress), b("b", kAddress);
    EXPECT_EQ(s.AddNotify(&a), 0);
    EXPECT_EQ(s.AddNotify(&b), 0);
    EXPECT_EQ(fake.count("AddISDBParamNotification 0 0x158054"), 1u);
    EXPECT_EQ(fake.count("OpenISDBSession"), 1u);
    EXPECT_EQ(s.GetSessionID(), 7);
    s.RemoveNotify(&a, kAddress, -1);
    EXPECT_EQ(fake.count("RemoveISDBParamNotification"), 0u);
    // Without data the journal line ends after the id. The change reaches b alone, which shows
    // that a is gone although the server registration still stands.
    s.ISDBChangeNotify(0x1, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"b 0x1 0x158054"}));
    s.RemoveNotify(&b, kAddress, -1);
    EXPECT_EQ(fake.count("RemoveISDBParamNotification 0 0x158054"), 1u);
}

// Covers two refusals, an unsuitable access value and a link that is down. Both must return before
// the object is entered under its id.
TEST_F(Connection, RefusedRegistrationsLeaveNothingBehind)
{
    CScopeServer s(&fake);
    TestParam readless("readless", kAddress, 0xFFFFFFFFu, 2);
    EXPECT_EQ(s.AddNotify(&readless), -1);
    fake.linkUp = false;
    TestParam early("early", kHoldoff);
    EXPECT_EQ(s.AddNotify(&early), -1);
    EXPECT_EQ(fake.count("AddISDBParamNotification"), 0u);
    // Neither id has an entry: a new object of each is the first again.
    fake.linkUp = true;
    TestParam a("a", kAddress), h("h", kHoldoff);
    EXPECT_EQ(s.AddNotify(&a), 0);
    EXPECT_EQ(s.AddNotify(&h), 0);
    // Had a refused object left an entry, the next object of that id would count as the second and
    // make no server call. Two calls for two ids show that both started from nothing.
    EXPECT_EQ(fake.count("AddISDBParamNotification 0"), 2u);
    s.ISDBChangeNotify(0x1, kAddress, -1, nullptr);
    s.ISDBChangeNotify(0x1, kHoldoff, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a 0x1 0x158054", "h 0x1 0xcc0dc"}));
    s.RemoveNotify(&a, 0, 0);
    s.RemoveNotify(&h, 0, 0);
}

// While the registration for all ids is in force, a per-id request succeeds without a server call,
// and so does a repeated request for all ids.
TEST_F(Connection, AllNotificationsMakePerIdRegistrationsLocalUntilARemoval)
{
    CScopeServer s(&fake);
    EXPECT_EQ(s.AddAllNotification(), 0);
    EXPECT_EQ(fake.count("AddISDBParamNotification 1 0x0"), 1u);
    EXPECT_EQ(s.AddISDBParamNotification(kAddress), 0);
    EXPECT_EQ(s.AddAllNotification(), 0);
    EXPECT_EQ(fake.count("AddISDBParamNotification"), 1u);
    // Removing kHoldoff, which was not registered on its own, is enough to end the local shortcut.
    // The next request for kAddress therefore goes to the server and gives the first "0 0x158054"
    // call.
    s.RemoveISDBParamNotification(kHoldoff);
    EXPECT_EQ(s.AddISDBParamNotification(kAddress), 0);
    EXPECT_EQ(fake.count("AddISDBParamNotification 0 0x158054"), 1u);
}

TEST_F(Connection, DestructionClosesTheSessionAndUnadvises)
{
    {
        CScopeServer s(&fake);
        TestParam a("a", kAddress);
        s.AddNotify(&a);
        // Locals are destroyed in reverse order, so a goes before s. With its server pointer null
        // by then, a has no connection to turn to in its destructor.
        a.Attach(nullptr);
    }
    ASSERT_GE(fake.calls.size(), 3u);
    const std::vector<std::string> tail(fake.calls.end() - 3, fake.calls.end());
    // The order matters: the notification is withdrawn while session 7 is still open, then the
    // session is closed, and the sink is unadvised last. The reference count of 1 afterwards shows
    // that the connection gave back what it held.
    EXPECT_EQ(tail, (std::vector<std::string>{"RemoveISDBParamNotification 1 0x0", "CloseISDBSession 7", "Unadvise 5"}));
    EXPECT_EQ(fake.sink, nullptr);
    EXPECT_EQ(fake.refs(), 1u);
}

TEST_F(Connection, ExclusiveBindingsAndRemovalOfTargets)
{
    CScopeServer s(&fake);
    s.Initialize();
    TestTarget first("first"), second("second"), listed("listed");
    // A code belongs to one exclusive target at a time. The first taker gets 1, a second target
    // gets 0, and the owner asking again gets 1 without any change.
    EXPECT_EQ(s.AddExclusiveErrorNotify(42, &first), 1);
    EXPECT_EQ(s.AddExclusiveErrorNotify(42, &second), 0);
    EXPECT_EQ(s.AddExclusiveErrorNotify(42, &first), 1);
    // The -1 is not a failure, since listed receives errors below. The second add returns 0 and
    // makes no duplicate: error 43 is journaled once.
    EXPECT_EQ(s.AddErrorNotify(&listed), -1);
    EXPECT_EQ(s.AddErrorNotify(&listed), 0);

    auto raise = [&](long code, long user) {
        CComPtr<CLocalChgNotifyData> d;
        // Assigning to p directly takes over the pointer without an AddRef; assigning to the
        // CComPtr itself would add a reference.
        d.p = CLocalChgNotifyData::Create();
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = code;
        d->put_CurrentValue(v);
        d->put_UserID(user);
        d->put_ErrorType(3);
        d->put_ConfirmerID(static_cast<ISDBPARAM_TYPE>(kAddress));
        // Field bit 0x80000 marks the change as an error. The code then travels in CurrentValue
        // and the session it is meant for in UserID, while the changed id is passed on to the
        // target. The confirmer is sent as an id and arrives as its dictionary name.
        s.ISDBChangeNotify(0x80000, kHoldoff, -1, d);
    };
    // Session 7 is this connection's own, so 42 goes to its exclusive target and not to listed.
    // User -1 addresses all sessions, so 43 is delivered too.
    raise(42, 7);
    raise(43, -1);
    raise(44, 8);   // another client's session
    EXPECT_EQ(journal, (std::vector<std::string>{"first 42 3 0xcc0dc [gpibMgr_address] ",
                                                 "listed 43 3 0xcc0dc [gpibMgr_address] "}));
    journal.clear();
    // Removing the target also frees the code it held. Error 42 now falls through to the list, and
    // second can claim the code it was denied before.
    s.RemoveErrorNotify(&first);
    raise(42, 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"listed 42 3 0xcc0dc [gpibMgr_address] "}));
    EXPECT_EQ(s.AddExclusiveErrorNotify(42, &second), 1);
    journal.clear();
    // A null target clears the exclusive bindings and the list together. Neither error is
    // delivered afterwards, and first can take code 42 again although second held it.
    EXPECT_EQ(s.RemoveErrorNotify(nullptr), 0);
    raise(42, 7);
    raise(43, -1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(s.AddExclusiveErrorNotify(42, &first), 1);
}

// An exclusive target that declines does not swallow the error: code 9 moves on to the listed
// targets in the order they were added, passing over the one whose filter gives 0.
TEST_F(Connection, ErrorRoutingByFilterAndCodeType)
{
    CScopeServer s(&fake);
    s.Initialize();
    TestTarget refusing("exclusive", 0), one("one"), two("two"), deaf("deaf", 0);
    s.AddExclusiveErrorNotify(9, &refusing);
    s.AddErrorNotify(&one);
    s.AddErrorNotify(&deaf);
    s.AddErrorNotify(&two);
    auto raise = [&](const VARIANT& code) {
        CComPtr<CLocalChgNotifyData> d;
        d.p = CLocalChgNotifyData::Create();
        d->put_CurrentValue(code);
        d->put_UserID(-1);
        s.ISDBChangeNotify(0x80000, 0, -1, d);
    };
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = 9;
    raise(v);
    v.vt = VT_R8;
    // A floating-point code is cut toward zero, so -3.9 arrives as -3. The string code and the
    // null data that follow produce no call, which is why the journal holds four lines for four
    // raised errors.
    v.dblVal = -3.9;
    raise(v);
    v.vt = VT_BSTR;
    v.bstrVal = win32::bstrFromAnsi("12");
    raise(v);
    VariantClear(&v);
    s.ISDBChangeNotify(0x80000, 0, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"one 9 0 0x0 [] ", "two 9 0 0x0 [] ", "one -3 0 0x0 [] ",
                                                 "two -3 0 0x0 [] "}));
}

// An object is called when its filter shares a bit with the changed fields. Field 0x4000 misses
// the filter 0x1 of value but matches units and the two objects that accept everything.
TEST_F(Connection, ChangesReachObjectsByFilterInRegistrationOrder)
{
    CScopeServer s(&fake);
    TestParam value("value", kAddress, 0x1), units("units", kAddress, 0x4000), leaver("leaver", kAddress),
        last("last", kAddress);
    leaver.leaveOnNotify = true;
    for (TestParam* p : {&value, &units, &leaver, &last}) {
        p->Attach(&s);
        ASSERT_EQ(s.AddNotify(p), 0);
    }
    s.ISDBChangeNotify(0x4000, kAddress, -1, nullptr);
    // The leaver removes itself during this walk, and last must still be reached. A walk that
    // relied on the removed entry would skip last or read freed memory.
    EXPECT_EQ(journal, (std::vector<std::string>{"units 0x4000 0x158054", "leaver 0x4000 0x158054",
                                                 "last 0x4000 0x158054"}));
    journal.clear();
    s.ISDBChangeNotify(0x1, kAddress, -1, nullptr);
    // No object is registered for kHoldoff, so this change adds nothing to the journal.
    s.ISDBChangeNotify(0x1, kHoldoff, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"value 0x1 0x158054", "last 0x1 0x158054"}));
    // The leaver has already gone, so these three are the remaining objects and the last of them
    // triggers the single removal at the server.
    for (TestParam* p : {&value, &units, &last}) p->Disconnect();
    EXPECT_EQ(fake.count("RemoveISDBParamNotification 0 0x158054"), 1u);
}

// Init and Close are counted. After two Inits the first Close leaves the connections in place; the
// second drops them, and the pointers obtained here must not be used after that.
TEST(ServerList, HostsMatchLocallyOrIgnoringCaseAndLiveUntilTheLastClose)
{
    ScopeServerInit();
    ScopeServerInit();
    CScopeServer* remote = GetScopeServer(CString("Scope-A"));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(GetScopeServer(CString("scope-a")), remote);
    // A lookup only searches. The second call would find an entry if the first had created one, as
    // GetScopeServer does.
    EXPECT_EQ(LookupScopeServer(CString("nowhere")), nullptr);
    EXPECT_EQ(LookupScopeServer(CString("nowhere")), nullptr);
    CScopeServer* local = GetScopeServer(CString(""));
    EXPECT_NE(local, remote);
    ASSERT_FALSE(LocalHostName().IsEmpty());
    // The machine's own name leads to the same connection as local, so this host does not end up
    // with two.
    EXPECT_EQ(LookupScopeServer(LocalHostName()), local);
    // The spelling of the first request is kept, although later requests match it in any case.
    EXPECT_EQ(remote->GetHostName(), "Scope-A");
    ScopeServerClose();
    EXPECT_EQ(LookupScopeServer(CString("SCOPE-A")), remote);
    ScopeServerClose();
    EXPECT_EQ(LookupScopeServer(CString("Scope-A")), nullptr);
    EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
}

// With no server to reach, calls report failure through their result, and a refused read leaves
// its output as it was: n stays 5. The result is not uniform, though, as GetListLength and
// SetMPKTop give 0 here.
TEST(Unreachable, NoServerClassGivesNotConnectedValuesWithoutThrowing)
{
    CScopeServer s(CString(""));
    long n = 5;
    double d = 0;
    CString text = "kept";
    VARIANT mn{}, mx{}, res{};
    TestParam p("p", kAddress);
    EXPECT_EQ(s.GetValue(kAddress, n, -1, 0), -1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s.GetValue(kHoldoff, d, -1, 1), -1);
    EXPECT_EQ(s.GetValue(kAddress, text, -1, 0, 25), 0);   // the text read formats what it got
    EXPECT_EQ(s.SetValue(kAddress, 21, 7L, -1, 0), -1);
    EXPECT_EQ(s.GetUnits(kHoldoff, -1, text), -1);
    EXPECT_EQ(s.GetMinMaxRes(kHoldoff, 23, -1, mn, mx, res), -1);
    EXPECT_EQ(s.GetListLength(kAddress, -1), 0);
    EXPECT_EQ(s.GetIndexCount(kAddress, -1), -1);
    EXPECT_EQ(s.AddNotify(&p), -1);
    EXPECT_EQ(s.SetMPKTop(kAddress, -1, kAddress, -1), 0);
    EXPECT_EQ(s.Increment(kAddress, 1, -1, ISDBINCREMENT_RELATIVE), -1);
    s.BeginTransaction();
    s.CommitTransaction();
    EXPECT_EQ(s.IsConnected(), 0);
    EXPECT_EQ(s.IsEmbeddedConnected(), 0);
    CString version;
    // Unlike the calls above, this one reports the missing connection by throwing, so its callers
    // need a handler.
    EXPECT_THROW(s.GetScopeVersion(version), _com_error);
}

// Three reads share the limit of two seconds, so a long network wait in any of them would fail the
// test. steady_clock keeps the measurement free of changes to the system time.
TEST(Unreachable, AnotherHostWithoutTcpActivationFailsFast)
{
    CScopeServer s(CString("127.0.0.1"));
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetValue(kAddress, n, -1, 0), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(s.IsConnected(), 0);
    EXPECT_EQ(s.GetHostName(), "127.0.0.1");
}

// Reads convert between number types in the C++ manner, with truncation and wrap-around rather
// than an error. Types with no accepted conversion return -1 and leave the target variable alone.
TEST_F(Connection, ReadConversions)
{
    CScopeServer s(&fake);
    const long shortId = firstOfType(20, false), longLong = firstOfType(22, false);
    ASSERT_NE(shortId, 0);
    ASSERT_NE(longLong, 0);
    long l = 0;
    short sh = 0;
    float f = 0;
    double d = 0;
    long long wide = 0;
    // The value -2.7 tells truncation from the alternatives: cutting toward zero gives -2, while
    // rounding or flooring would give -3.
    fake.setReal(kHoldoff, -2.7, true);
    EXPECT_EQ(s.GetValue(kHoldoff, l, -1, 0), 0);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(s.GetValue(kHoldoff, sh, -1, 0), 0);
    EXPECT_EQ(sh, -2);
    EXPECT_EQ(s.GetValue(kHoldoff, wide, -1, 0), 0);
    EXPECT_EQ(wide, -2);
    fake.setLong(kAddress, 70000);
    EXPECT_EQ(s.GetValue(kAddress, sh, -1, 0), 0);
    // 70000 does not fit in 16 bits and keeps its low half: 70000 - 65536 = 4464. The read still
    // returns 0, so callers get no sign of the loss.
    EXPECT_EQ(sh, 4464);
    EXPECT_EQ(s.GetValue(kAddress, f, -1, 1), 0);
    EXPECT_EQ(f, 70000.0f);
    // The last argument of 1 selects the synchronous server call. The earlier reads passed 0 and
    // do not count here.
    EXPECT_EQ(fake.count("SyncGetISDBParamValue"), 1u);
    // A negative value checks that widening to 64 bits extends the sign; zero extension would give
    // 4294897296.
    fake.setLong(kAddress, -70000);
    EXPECT_EQ(s.GetValue(kAddress, l, -1, 0), 0);
    EXPECT_EQ(l, -70000);
    EXPECT_EQ(s.GetValue(kAddress, wide, -1, 0), 0);
    EXPECT_EQ(wide, -70000);
    VARIANT dec{};
    // A 64-bit integer travels as a DECIMAL with the number in Lo64. The value used needs more
    // than 32 bits, so a read that took only the low half would show.
    dec.vt = VT_DECIMAL;
    dec.decVal.Lo64 = 0x123456789ABCull;
    fake.setValue(longLong, dec);
    EXPECT_EQ(s.GetValue(longLong, wide, -1, 0), 0);
    EXPECT_EQ(wide, 0x123456789ABCll);
    l = 11;
    d = 12;
    // Narrower reads of the 64-bit type are refused, not truncated. The marks 11 and 12 prove that
    // neither output was written.
    EXPECT_EQ(s.GetValue(longLong, l, -1, 0), -1);
    EXPECT_EQ(s.GetValue(longLong, d, -1, 0), -1);
    EXPECT_EQ(l, 11);
    EXPECT_EQ(d, 12);
    VARIANT text{};
    text.vt = VT_BSTR;
    text.bstrVal = win32::bstrFromAnsi("5");
    fake.setValue(shortId, text);
    VariantClear(&text);
    // Text is not parsed into a number, even when it holds a plain digit.
    EXPECT_EQ(s.GetValue(shortId, l, -1, 0), -1);
    fake.valueResult = E_FAIL;
    EXPECT_EQ(s.GetValue(kAddress, l, -1, 0), -1);
    EXPECT_EQ(l, 11);
}

// A scalar takes only index -1, and an array of four takes 0 to 3 but not -1. The last id is
// refused even with -1.
TEST_F(Connection, IndexChecksComeBeforeAnyCall)
{
    CScopeServer s(&fake);
    const long array = idOf("signalPathMgr_bandwidth");
    ASSERT_EQ(brv::clientDictionary().GetIndexCount(array), 4);
    fake.setLong(kAddress, 3);
    fake.setLong(array, 1);
    struct Case {
        long id;
        int index;
        int result;
    } cases[] = {{kAddress, 0, -1}, {kAddress, -1, 0}, {array, -1, -1}, {array, 0, 0},
                 {array, 3, 0},     {array, 4, -1},    {0x7FF00000, -1, -1}};
    for (const Case& c : cases) {
        // Calls are cleared for each case so that the count belongs to this read alone: one call
        // when the index is accepted, none when it is refused.
        fake.calls.clear();
        long v = 0;
        EXPECT_EQ(s.GetValue(c.id, v, c.index, 0), c.result) << std::hex << c.id << " " << std::dec << c.index;
        EXPECT_EQ(fake.count("GetISDBParamValue"), c.result == 0 ? 1u : 0u) << c.index;
        EXPECT_EQ(s.SetValue(c.id, 21, 5L, c.index, 0) == 0, c.result == 0) << c.index;
    }
    // Ids 1 and 2 pass the check even with indexes such as 17 and -5, which the parameters above
    // would reject.
    EXPECT_EQ(s.Checkindexs(1, 17), 1);
    EXPECT_EQ(s.Checkindexs(2, -5), 1);
}

TEST_F(Connection, UnitsListsAndLimits)
{
    CScopeServer s(&fake);
    CString units = "x";
    // The units of this whole-number parameter are answered without asking the server, while the
    // float below does cause a call.
    EXPECT_EQ(s.GetUnits(kAddress, -1, units), 0);
    EXPECT_EQ(units, "");
    EXPECT_EQ(fake.count("GetISDBParamUnits"), 0u);
    EXPECT_EQ(s.GetUnits(kHoldoff, -1, units), 0);
    EXPECT_EQ(units, "V");
    fake.linkUp = false;
    // The link is checked even though this answer needs no server call, so a dropped connection is
    // still reported.
    EXPECT_EQ(s.GetUnits(kAddress, -1, units), -1);
    fake.linkUp = true;

    const long doubles = firstOfType(31, true);
    fake.calls.clear();
    CArray<double, double> d;
    // The parameter is of type 31, and asking for it as type 29 is refused before anything is
    // sent.
    EXPECT_EQ(s.GetList(doubles, 29, d, -1, 0), -1);
    EXPECT_TRUE(fake.calls.empty());
    // The cells may be written only between access and unaccess. Once stored in fake.list the
    // array belongs to that VARIANT, and VariantClear frees it before the next list is built.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_R8, 0, 2);
    double* cells = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&cells));
    cells[0] = 0.0025;
    cells[1] = 1234;
    SafeArrayUnaccessData(sa);
    fake.list.vt = VT_ARRAY | VT_R8;
    fake.list.parray = sa;
    d.Add(9.5);
    // GetList appends to the caller's array. The 9.5 added beforehand stays first and the two list
    // values follow, giving three elements; a caller that wants only the new list must empty the
    // array first.
    EXPECT_EQ(s.GetList(doubles, 31, d, -1, 0), 0);
    ASSERT_EQ(d.GetSize(), 3);
    EXPECT_EQ(d[0], 9.5);
    EXPECT_EQ(d[2], 1234);
    // Elements of a number list are written as numbers, not looked up as enumerators.
    CStringArray texts;
    EXPECT_EQ(s.GetList(doubles, 31, texts, -1, 0), 0);
    ASSERT_EQ(texts.GetSize(), 2);
    // The texts carry a scale prefix: 0.0025 is 2.5 thousandths, hence "2.5m", and 1234 becomes
    // "1.234k".
    EXPECT_EQ(texts[0], "2.5m");
    EXPECT_EQ(texts[1], "1.234k");
    VariantClear(&fake.list);
    sa = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG* longs = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&longs));
    longs[0] = -12;
    longs[1] = 0x4004;   // an enumerator id
    SafeArrayUnaccessData(sa);
    fake.list.vt = VT_ARRAY | VT_I4;
    fake.list.parray = sa;
    texts.RemoveAll();
    // The same stored number is read in two ways. As type 29, 0x4004 is written in decimal as
    // 16388; as type 28 further down, it is looked up and gives the enumerator's text.
    EXPECT_EQ(s.GetShortStringList(firstOfType(29, true), 29, texts, -1, 0), 0);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[0], "-12");
    EXPECT_EQ(texts[1], "16388");
    texts.RemoveAll();
    long enumId = 0x4004;
    EXPECT_EQ(s.GetList(firstOfType(28, true), 28, texts, -1, 0), 0);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[1], s.GetEnumString(enumId));
    CArray<long, long> l;
    EXPECT_EQ(s.GetList(firstOfType(29, true), 29, l, -1, 0), 0);
    ASSERT_EQ(l.GetSize(), 2);
    EXPECT_EQ(l[0], -12);

    VARIANT mn{}, mx{}, res{};
    fake.calls.clear();
    // Type codes 28 and 22 have no limits to read here, and both are refused before any server
    // call.
    EXPECT_EQ(s.GetMinMaxRes(kAddress, 28, -1, mn, mx, res), -1);
    EXPECT_EQ(s.GetMinMaxRes(kAddress, 22, -1, mn, mx, res), -1);
    EXPECT_TRUE(fake.calls.empty());
    fake.setReal(kHoldoff, 0.5, true);
    EXPECT_EQ(s.GetMinMaxRes(kHoldoff, 23, -1, mn, mx, res), 0);
    EXPECT_EQ((std::vector<std::string>(fake.calls.end() - 3, fake.calls.end())),
              (std::vector<std::string>{"GetISDBParamMinLimit 0xcc0dc -1", "GetISDBParamMaxLimit 0xcc0dc -1",
                                        "GetISDBParamResolution 0xcc0dc -1"}));
    VariantClear(&mn);
    VariantClear(&mx);
    VariantClear(&res);
}

// The unit text is set to "fields" so that it is easy to see when the unit is appended: 0.26 is
// rounded to one decimal and reads "0.3" alone, while 2.0 reads "2.0fields".
TEST_F(Connection, ValueTextsFollowTheTypeAndTheHoldoffRule)
{
    CScopeServer s(&fake);
    fake.units = "fields";
    CString text;
    fake.setReal(kHoldoff, 0.26, true);
    EXPECT_EQ(s.GetValue(kHoldoff, text, -1, 0, 25), 0);
    EXPECT_EQ(text, "0.3");
    fake.setReal(kHoldoff, 2.0, true);
    EXPECT_EQ(s.GetValue(kHoldoff, text, -1, 0, 25), 0);
    EXPECT_EQ(text, "2.0fields");
    fake.setLong(kAddress, 7);
    EXPECT_EQ(s.GetValue(kAddress, text, -1, 0, 25), 0);
    EXPECT_EQ(text, "7");   // a whole number reads as one
    // A knob reads the text of the parameter it is bound to.
    fake.redirections[1] = {kAddress, -1, kHoldoff, -1};
    fake.setReal(kHoldoff, 0.5, true);
    EXPECT_EQ(s.GetValue(1, text, -1, 0, 25), 0);
    EXPECT_EQ(text, "0.5");
    const long stringId = firstOfType(26, false);
    fake.text = "Qrs5105";
    EXPECT_EQ(s.GetValue(stringId, text, -1, 0, 63), 0);
    EXPECT_EQ(text, "Qrs5105");
    fake.valueResult = E_FAIL;
    EXPECT_EQ(s.GetValue(stringId, text, -1, 0, 63), -1);
}

// The type code passed to SetValue, not the C++ type of the argument, decides which VARIANT goes
// to the server. List codes such as 29 to 31 send a single element of the matching type.
TEST_F(Connection, WritesSendTheVariantOfTheType)
{
    CScopeServer s(&fake);
    const long enumList = firstOfType(28, false), longLong = firstOfType(22, false);
    struct Case {
        long type;
        int result;
        VARTYPE vt;
    };
    // double and long writes of 3.75 / 3 to each type code
    const Case doubles[] = {{20, 0, VT_I2}, {21, 0, VT_I4}, {22, -1, 0}, {23, 0, VT_R4}, {24, 0, VT_R8},
                            {26, -1, 0},    {28, -1, 0},    {29, 0, VT_I4}, {30, 0, VT_R4}, {31, 0, VT_R8}};
    for (const Case& c : doubles) {
        // Clearing the last value keeps the VARIANT of an earlier case from satisfying the checks
        // of this one.
        VariantClear(&fake.lastValue);
        EXPECT_EQ(s.SetValue(kAddress, c.type, -3.75, -1, 0), c.result) << c.type;
        if (c.result == 0) {
            EXPECT_EQ(fake.lastValue.vt, c.vt) << c.type;
            double back = 0;
            VARIANT r;
            VariantInit(&r);
            // Converting to VT_R8 lets one comparison serve all types. Integer types should show
            // -3, cut toward zero; -3.75 is exact in a float as well, so testing for equality is
            // sound.
            VariantChangeType(&r, &fake.lastValue, 0, VT_R8);
            back = r.dblVal;
            EXPECT_EQ(back, c.vt == VT_I2 || c.vt == VT_I4 ? -3.0 : -3.75) << c.type;
        }
    }
    EXPECT_EQ(s.SetValue(enumList, 28, 3L, -1, 0), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_I4);
    // Enumerators are accepted as a long but not as a double, even one with a whole value.
    EXPECT_EQ(s.SetValue(enumList, 28, 3.0, -1, 0), -1);
    // The 64-bit type refuses a long long argument. A ready-made DECIMAL VARIANT is accepted
    // further down and sent with its type unchanged.
    EXPECT_EQ(s.SetValue(longLong, 22, 5ll, -1, 0), -1);
    EXPECT_EQ(s.SetValue(kAddress, 20, 70000L, -1, 1), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_I2);
    // As with reads, a value too large for 16 bits wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(fake.lastValue.iVal, 4464);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 1u);
    const long stringId = firstOfType(26, false);
    EXPECT_EQ(s.SetValue(stringId, 26, CString("abc"), -1, 0), 0);
    EXPECT_EQ(fake.count("SetISDBParamString"), 1u);
    EXPECT_EQ(s.SetValue(stringId, 21, CString("abc"), -1, 0), -1);
    VARIANT dec{};
    dec.vt = VT_DECIMAL;
    dec.decVal.Lo64 = 99;
    EXPECT_EQ(s.SetValue(longLong, 0, dec, -1, 0), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_DECIMAL);
    EXPECT_EQ(s.Decrement(kAddress, 4, -1, ISDBINCREMENT_RELATIVE), 0);
    // Decrement has no server call of its own. It goes out as an increment with the sign reversed,
    // so 4 becomes -4.
    EXPECT_EQ(fake.calls.back(), "IncrementISDBParam 0x158054 -1 -4 1");
    fake.linkUp = false;
    EXPECT_EQ(s.SetValue(kAddress, 21, 1L, -1, 0), -1);
}

// The mask is indexed by position among the valid enumerators, not by enumerator number. Valid are
// 0, 3, 7 and 32, at positions 0 to 3; grayed are 3, 7 and 32, so bits 1, 2 and 3 are set, which
// is 0b1110.
TEST_F(Connection, CompressedGrayMaskHasOneBitPerValidEnumerator)
{
    CScopeServer s(&fake);
    fake.validity[0] = (1 << 0) | (1 << 3) | (1 << 7);
    fake.gray[0] = (1 << 3) | (1 << 7);
    fake.validity[1] = 1;   // enumerator 32, valid and grayed: the fourth valid one
    fake.gray[1] = 1;
    // Filled with -1 so that a word the call leaves unwritten would show up as nonzero.
    long mask[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(s.GetEnumGrayMask(kAddress, -1, mask), 0);
    EXPECT_EQ(mask[0], 0b1110);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(mask[i], 0);
    long valid[6] = {}, gray[6] = {}, start = 9, end = 9;
    fake.valueResult = E_FAIL;
    // A failing server call still gives 0 here and leaves start and end at 9, so the result alone
    // does not tell a caller that the read failed. The gray mask is likewise reset to 0 instead of
    // keeping the earlier 0b1110.
    EXPECT_EQ(s.GetListValidity(kAddress, -1, valid, gray, start, end), 0);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(s.GetEnumGrayMask(kAddress, -1, mask), 0);
    EXPECT_EQ(mask[0], 0);
}

// ---- the sink and the packed array, through the local host's connection ----------

class Packed {
public:
    // Multi-byte numbers are built low byte first, whatever the byte order of the machine running
    // the test.
    Packed& u16(unsigned v) { return byte(v & 0xFF).byte(v >> 8); }
    Packed& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Packed& byte(unsigned v)
    {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // A field is a 16-bit size, a 16-bit tag and the data, padded with zeros to a multiple of
    // four. The size leaves out the padding: "div" is stored with size 3 but takes 8 bytes in all.
    Packed& field(unsigned tag, const std::vector<uint8_t>& data)
    {
        u16(static_cast<unsigned>(data.size())).u16(tag);
        for (uint8_t x : data) byte(x);
        while (b.size() % 4) byte(0);
        return *this;
    }
    Packed& text(unsigned tag, const std::string& s) { return field(tag, std::vector<uint8_t>(s.begin(), s.end())); }
    // A change record of fields built by f; its length word patched in.
    template <class F>
    Packed& record(uint32_t id, int32_t index, uint32_t mask, uint32_t delivery, F&& f)
    {
        // The length is known only after f has run, so a zero holds its place. It counts 32-bit
        // words and includes the header: five header words plus a 4-byte value field of two words
        // give 7.
        const size_t start = b.size();
        u32(0).u32(id).u32(static_cast<uint32_t>(index)).u32(mask).u32(delivery);
        f(*this);
        const uint32_t words = static_cast<uint32_t>((b.size() - start) / 4);
        for (int i = 0; i < 4; ++i) b[start + i] = static_cast<uint8_t>(words >> (8 * i));
        return *this;
    }
    // Copies the bytes into a new SAFEARRAY that the returned VARIANT owns. The caller must
    // release it with VariantClear.
    VARIANT variant() const
    {
        VARIANT v{};
        v.vt = VT_ARRAY | VT_UI1;
        v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(b.size()));
        void* data = nullptr;
        SafeArrayAccessData(v.parray, &data);
        if (!b.empty()) std::memcpy(data, b.data(), b.size());
        SafeArrayUnaccessData(v.parray);
        return v;
    }
    std::vector<uint8_t> b;
};

std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Connects the local host's entry in the server list to the fake, then takes the event interface
// from the sink that was advised there. Notifications thus enter the way a server would send them.
class Sink : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        ASSERT_NE(local, nullptr);
        local->Initialize(&fake);
        ASSERT_NE(fake.sink, nullptr);
        ASSERT_TRUE(SUCCEEDED(fake.sink->QueryInterface(IID_IISDBParamsChangeEvent, reinterpret_cast<void**>(&events))));
    }
    void TearDown() override
    {
        // The test's own reference to the sink is dropped before the connection closes. The lookup
        // afterwards confirms that the one Init was balanced and no connection is left for the
        // next test.
        events.Release();
        ScopeServerClose();
        EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
    }
    // Sends the array as session 7, the fake's own session.
    HRESULT send(const Packed& p)
    {
        VARIANT v = p.variant();
        const HRESULT hr = events->ISDBChangeNotifyEx(7, v);
        VariantClear(&v);
        return hr;
    }
    FakeServer fake;
    CScopeServer* local = nullptr;
    CComPtr<IISDBParamsChangeEvent> events;
};

TEST_F(Sink, ChangesBeforeTheSessionIsOpenAreDropped)
{
    TestParam p("p", kAddress);
    ASSERT_EQ(local->AddNotify(&p), 0);
    EXPECT_EQ(GetScopeServer(CString(LocalHostName())), local);
    // A sink that was not attached to a connection has no open session. It answers S_OK but passes
    // nothing on, whereas the same change through the advised sink reaches p.
    CComPtr<MkChgNotify> fresh;
    fresh.p = MkChgNotify::Create();
    EXPECT_EQ(fresh->ISDBChangeNotify(nullptr, static_cast<ISDBPARAM_TYPE>(kAddress), -1,
                                      static_cast<ISDBCHGD_FIELDS_TYPE>(1), nullptr),
              S_OK);
    EXPECT_TRUE(journal.empty());
    CComPtr<CLocalChgNotifyData> d;
    d.p = CLocalChgNotifyData::Create();
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = 12;
    d->put_CurrentValue(v);
    EXPECT_EQ(events->ISDBChangeNotify(nullptr, static_cast<ISDBPARAM_TYPE>(kAddress), -1,
                                       static_cast<ISDBCHGD_FIELDS_TYPE>(1), d),
              S_OK);
    EXPECT_EQ(journal, (std::vector<std::string>{"p 0x1 0x158054 I4 12"}));
    LONG session = 0;
    EXPECT_EQ(events->GetSessionID(&session), S_OK);
    EXPECT_EQ(session, 7);
    local->RemoveNotify(&p, 0, 0);
}

TEST_F(Sink, PackedChangesStopAtTheEndOfTheArray)
{
    TestParam a("a", kAddress), h("h", kHoldoff), knob("knob", 1);
    for (TestParam* p : {&a, &h, &knob}) ASSERT_EQ(local->AddNotify(p), 0);
    Packed p;
    // The third number is the record count. It announces 3 while only two records follow, so the
    // reader has to stop at the end of the data and not trust the count.
    p.u16(0).u16(0).u16(3).u16(0);
    p.record(kAddress, -1, 0x1, 0, [](Packed& r) { r.field(1, le32(9)).text(4, "div"); });
    float f = 0.5f;
    uint32_t bits;
    // Copies the float's bit pattern, as the value field carries raw bytes. The reader takes their
    // type from the parameter id, here a float.
    std::memcpy(&bits, &f, 4);
    // The delivery word is 1, so the change goes to the objects of id 1 instead of those of
    // kHoldoff. That is why knob is called and h is not.
    p.record(kHoldoff, -1, 0x11, 1, [&](Packed& r) { r.field(1, le32(bits)).text(3, "half"); });
    EXPECT_EQ(send(p), S_OK);
    EXPECT_EQ(journal, (std::vector<std::string>{"a 0x1 0x158054 I4 9", "knob 0x11 0x1 R4 0.500000"}));
    for (TestParam* q : {&a, &h, &knob}) local->RemoveNotify(q, 0, 0);
}

// A good record comes first and, in the field cases, another one last. Just one journal line may
// appear: the damaged record is dropped and the reader does not go on to the record behind it.
TEST_F(Sink, PackedRecordsThatRunPastTheirEndStopTheWalk)
{
    TestParam a("a", kAddress);
    ASSERT_EQ(local->AddNotify(&a), 0);
    auto good = [](Packed& r) { r.field(1, le32(1)); };
    struct Case {
        const char* what;
        std::function<void(Packed&)> second;
    } cases[] = {
        {"field past the record", [](Packed& r) { r.u16(40).u16(1).u32(2); }},
        {"value field of 12 bytes", [](Packed& r) { r.field(1, std::vector<uint8_t>(12, 1)); }},
        {"field header cut", [](Packed& r) { r.u16(4); r.u16(1); r.u32(3); r.u16(8); r.u16(0); }},
    };
    for (const Case& c : cases) {
        journal.clear();
        Packed p;
        p.u16(0).u16(0).u16(3).u16(0);
        p.record(kAddress, -1, 0x1, 0, good);
        p.record(kAddress, -1, 0x1, 0, c.second);
        p.record(kAddress, -1, 0x1, 0, good);
        // Cuts the only field of the last record, which then claims 7 words while 5 are left in
        // the array.
        if (std::string(c.what) == "field header cut") p.b.resize(p.b.size() - 8);
        EXPECT_EQ(send(p), S_OK) << c.what;
        EXPECT_EQ(journal, (std::vector<std::string>{"a 0x1 0x158054 I4 1"})) << c.what;
    }
    // Record lengths of 0 and past the array.
    for (uint32_t words : {0u, 99u}) {
        journal.clear();
        Packed p;
        p.u16(0).u16(0).u16(2).u16(0);
        p.record(kAddress, -1, 0x1, 0, good);
        p.u32(words).u32(kAddress).u32(static_cast<uint32_t>(-1)).u32(1).u32(0);
        EXPECT_EQ(send(p), S_OK) << words;
        EXPECT_EQ(journal, (std::vector<std::string>{"a 0x1 0x158054 I4 1"})) << words;
    }
    VARIANT other{};
    other.vt = VT_I4;
    // A VARIANT that is not a byte array is ignored and still answered with S_OK, as the damaged
    // arrays are.
    EXPECT_EQ(events->ISDBChangeNotifyEx(7, other), S_OK);
    local->RemoveNotify(&a, 0, 0);
}

TEST_F(Sink, PackedErrorJoinsItsTwoTextsAndCarriesTheSession)
{
    TestTarget t("t");
    local->AddErrorNotify(&t);
    Packed p;
    // The second number, 1, marks an error instead of a list of changes. The words carry, among
    // others, the id, the index, the confirmer's id, the code 310 and the type 2; the texts follow
    // after 44 bytes.
    p.u16(0).u16(1).u32(0).u32(0).u32(kHoldoff).u32(static_cast<uint32_t>(-1)).u32(kAddress).u32(0).u32(310).u32(2)
        .u32(0).u32(0);
    ASSERT_EQ(p.b.size(), 44u);
    p.text(5, "Hello").text(6, "World");
    // The total length in 32-bit words goes into the first two bytes: 44 bytes of header and two
    // padded texts of 12 bytes each make 68 bytes, or 17 words.
    const uint16_t words = static_cast<uint16_t>(p.b.size() / 4);
    p.b[0] = static_cast<uint8_t>(words);
    p.b[1] = static_cast<uint8_t>(words >> 8);
    EXPECT_EQ(p.b[56 + 2], 6);   // the second field 8 bytes after the first's data began
    EXPECT_EQ(send(p), S_OK);
    // Session 8 is another client's.
    VARIANT v = p.variant();
    // The same array sent under session 8 adds no line, so the journal still holds the one error,
    // with both texts joined.
    EXPECT_EQ(events->ISDBChangeNotifyEx(8, v), S_OK);
    VariantClear(&v);
    EXPECT_EQ(journal, (std::vector<std::string>{"t 310 2 0xcc0dc [gpibMgr_address] HelloWorld"}));
    local->RemoveErrorNotify(&t);
}

}  // namespace
