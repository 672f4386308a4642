// Parameter objects against a server in this process: binding, access, labels,
// knob steps, listeners and the notification walk; the typed classes' caches,
// value and readout texts, text writes and lists; readout numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client_dictionary.h"
#include "com/objbase.h"
#include "notify_sink.h"
#include "param_base.h"
#include "readout.h"
#include "scope_server.h"
#include "server_fake.h"
#include "server_list.h"
#include "typed_params.h"

namespace {

// Fresh, empty registry and runtime folders: no server class is registered.
class Environment : public ::testing::Environment {
public:
    // The variables are set before CoInitialize, so that whatever COM reads from them already
    // points into the new folder. The last argument of setenv, 1, replaces a value inherited from
    // the shell.
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be a modifiable string of its own.
        std::string pattern = (root / "brvparams_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder_ + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        unsetenv("MVL_COM_TCP");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    // COM is shut down before the folder with its registry and runtime files is removed.
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new Environment);

// These ids carry their value type in bits 2 to 6. For kDelayPosition, 0x9D4060 >> 2 ends in the
// five bits 0x18, which is 24, the double. kHoldoff gives 23 in the same way, the float, and
// kAddress gives 21, the long.
constexpr long kAddress = 0x158054;         // gpibMgr_address: a scalar long
constexpr long kHoldoff = 835804;           // trigMgr_UIvideoHoldoffFields: a scalar float
constexpr long kDelayPosition = 0x9D4060;   // horzCmdr_mainDTrigPosition: a scalar double
constexpr long kOff = 0x00264004, kOn = 0x00268004;   // enumerators "Off" and "On"

long idOf(const char* name) { return brv::clientDictionary().GetID(name); }

// The first dictionary parameter of the value type, scalar or array.
long firstOfType(long type, bool array)
{
    // An array is a row with a positive element count. When nothing matches, the function returns
    // 0, which is not a usable id, so callers assert on it before they connect.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == array) return r.id;
    return 0;
}

VARIANT longVariant(LONG n)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT realVariant(double d)
{
    VARIANT v{};
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

// A list variant of longs, as the server hands out an enumeration's or a long list's entries.
void setLongList(FakeServer& fake, const std::vector<LONG>& entries)
{
    // Frees the array of an earlier list before the variant is given a new one.
    VariantClear(&fake.list);
    fake.list.vt = VT_ARRAY | VT_I4;
    fake.list.parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(entries.size()));
    // SafeArrayPutElement copies the element from the address it is given, so the vector may be a
    // temporary. The cast is there because the function takes a pointer to non-const data.
    for (LONG i = 0; i < static_cast<LONG>(entries.size()); ++i)
        SafeArrayPutElement(fake.list.parray, &i, const_cast<LONG*>(&entries[static_cast<size_t>(i)]));
}

// Change data as the sink makes it.
CComPtr<IChgNotifyData> changeData(const VARIANT* value, const char* units = nullptr)
{
    // Assigning to the raw member p adds no reference, so the smart pointer takes over the one
    // from Create. The pointer returned at the end adds its own reference before this one
    // releases.
    CComPtr<CLocalChgNotifyData> d;
    d.p = CLocalChgNotifyData::Create();
    // Without a value the object still exists but holds none. That is a different case from
    // passing no change data at all, and the tests use both.
    if (value) d->put_CurrentValue(*value);
    if (units) {
        // By the COM rule for input strings the caller keeps ownership of the BSTR, so it is freed
        // here after the call.
        BSTR b = win32::bstrFromAnsi(units);
        d->put_Units(b);
        SysFreeString(b);
    }
    return CComPtr<IChgNotifyData>(static_cast<IChgNotifyData*>(d.p));
}

// Shared by the listeners and the handler log, so that the order between handlers and listeners
// can be read from one list. It outlives each test, which is why the fixture clears it.
std::vector<std::string> journal;

// A listener that writes each change to the journal and can then run an action of the test's
// choosing from inside the notification walk.
class Recorder : public CParamUpdateTarget {
public:
    explicit Recorder(const char* name) : name_(name) {}
    void ParamChanged(long fields, long id, long index, CComPtr<IChgNotifyData>, CParamBase* param) override
    {
        // An entry reads, for example, "r 0x11 0x158054 -1 param": name, field bits, id, index,
        // and whether the sender is the watched object. With watched left null, a real sender is
        // noted as "other".
        journal.push_back(name_ + " " + FakeServer::hex(fields) + " " + FakeServer::hex(id) + " " +
                          std::to_string(index) + (param == watched ? " param" : " other"));
        // Runs after the entry is made, so a listener whose action throws or changes the list
        // still appears in the journal.
        if (action) action(param);
    }
    CParamBase* watched = nullptr;
    std::function<void(CParamBase*)> action;

private:
    std::string name_;
};

// Notes each field handler as it is called.
class HandlerLog : public CParamBase {
public:
    // These replace the real handlers, so the walk in Notify can be watched on an object that has
    // never been connected and has no server to read from.
    void UpdateRedirection(long, long, long, CComPtr<IChgNotifyData>) override { journal.push_back("Redirection"); }
    void UpdateGrayMask(long, CComPtr<IChgNotifyData>) override { journal.push_back("GrayMask"); }
    void UpdateEnumMask(long, CComPtr<IChgNotifyData>) override { journal.push_back("EnumMask"); }
    void UpdateListIndex(long, CComPtr<IChgNotifyData>) override { journal.push_back("ListIndex"); }
    void UpdateMinMaxRes(long, CComPtr<IChgNotifyData>) override { journal.push_back("MinMaxRes"); }
    void UpdateResRangeStartEnd(long, CComPtr<IChgNotifyData>) override { journal.push_back("ResRange"); }
    void UpdateString(long, CComPtr<IChgNotifyData>) override { journal.push_back("String"); }
    void UpdateUnits(long, CComPtr<IChgNotifyData>) override { journal.push_back("Units"); }
    void UpdateValRangeStartEnd(long, CComPtr<IChgNotifyData>) override { journal.push_back("ValRange"); }
    // The index is noted as well, to show that Notify hands it on unchanged.
    void UpdateValue(long index, CComPtr<IChgNotifyData>) override
    {
        journal.push_back("Value " + std::to_string(index));
    }
};

// The local host's connection on the fake server.
class Params : public ::testing::Test {
protected:
    // The journal is global and would otherwise carry entries over from the test before. An array
    // length of 0 makes the fake's parameters scalars; tests that need elements set it before they
    // connect. The empty host name selects the local connection, which then works on the fake.
    void SetUp() override
    {
        journal.clear();
        fake.arrayLength = 0;
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        ASSERT_NE(local, nullptr);
        local->Initialize(&fake);
    }
    // Closes the connections while the fake, a member of the fixture, is still alive.
    void TearDown() override { ScopeServerClose(); }
    size_t serverCalls() const { return fake.calls.size(); }

    FakeServer fake;
    CScopeServer* local = nullptr;
};

// ---- binding --------------------------------------------------------------------------------

TEST_F(Params, ConnectByNameRefusesNullNamesAndEndsWithFullAccess)
{
    CParamBase p;
    // These names are refused before a connection is looked up, which is why the server pointer
    // stays null.
    for (const char* name : {"(NULL)", "(null)", ""}) {
        EXPECT_EQ(p.Connect(CString(name), CString(""), 0, 1), -1) << name;
        EXPECT_EQ(p.ScopeServerPtr(), nullptr) << name;
    }
    EXPECT_EQ(p.Connect(CString("no_such_parameter"), CString(""), 0, 1), -1);
    EXPECT_EQ(p.GetID(), 0);
    // Access 1 is asked for, but binding by name ends with 3 whatever was passed; the loop at the
    // end tries 0, 1 and 2. Binding by id, as other tests do, keeps the access it was given.
    ASSERT_EQ(p.Connect(CString("gpibMgr_address"), CString(""), 0, 1), 0);
    EXPECT_EQ(p.GetAccess(), 3);
    EXPECT_EQ(p.GetID(), kAddress);
    EXPECT_EQ(p.GetName(), "gpibMgr_address");
    EXPECT_EQ(p.GetType(), 21);
    EXPECT_EQ(p.ScopeServerPtr(), local);
    EXPECT_EQ(fake.count("AddISDBParamNotification 0 0x158054"), 1u);
    // A bound object keeps its server through a refused re-bind by name.
    EXPECT_EQ(p.Connect(CString("(Null)"), CString(""), 0, 3), -1);
    EXPECT_EQ(p.ScopeServerPtr(), local);
    // Disconnecting drops the server and the registration but keeps the id. A second call finds no
    // server and returns -1 without sending another removal.
    EXPECT_EQ(p.Disconnect(), 0);
    EXPECT_EQ(p.ScopeServerPtr(), nullptr);
    EXPECT_EQ(p.GetID(), kAddress);
    EXPECT_EQ(p.Disconnect(), -1);
    EXPECT_EQ(fake.count("RemoveISDBParamNotification 0 0x158054"), 1u);
    for (long access : {0L, 1L, 2L}) {
        CParamBase q;
        ASSERT_EQ(q.Connect(CString("gpibMgr_address"), CString(""), 0, access), 0);
        EXPECT_EQ(q.GetAccess(), 3) << access;
    }
}

TEST_F(Params, ElementCountsCurrentIndexAndValidIndexes)
{
    CParamBase scalar;
    // For a scalar, -1 serves both as the element count and as the one valid index, so index 0 is
    // refused.
    ASSERT_EQ(scalar.Connect(kAddress, CString(""), 0, 3), 0);
    EXPECT_EQ(scalar.GetIndexCount(), -1);
    EXPECT_EQ(scalar.GetCurrentIndex(), -1);
    EXPECT_EQ(scalar.ValidIndex(-1), 1);
    EXPECT_EQ(scalar.ValidIndex(0), 0);

    // Must be set before the connect. With four elements the valid indexes are 0 to 3, the current
    // one starts at 0, and the scalar's -1 is no longer accepted.
    fake.arrayLength = 4;
    CParamBase array;
    ASSERT_EQ(array.Connect(idOf("signalPathMgr_coupling"), CString(""), 0, 3), 0);
    EXPECT_EQ(array.GetIndexCount(), 4);
    EXPECT_EQ(array.GetCurrentIndex(), 0);
    EXPECT_EQ(array.ValidIndex(3), 1);
    EXPECT_EQ(array.ValidIndex(4), 0);
    EXPECT_EQ(array.ValidIndex(-1), 0);
}

TEST_F(Params, TypedClassRefusesAnotherTypeAndStaysUnregistered)
{
    CParamLong p;
    EXPECT_EQ(p.GetType(), 21);
    // The type check comes after the object has taken the server, id, name and type, and before it
    // registers. A refused object therefore describes the parameter it was offered but never hears
    // of its changes.
    EXPECT_EQ(p.Connect(kDelayPosition, CString(""), 1, 3), -1);
    EXPECT_EQ(p.ScopeServerPtr(), local);
    EXPECT_EQ(p.GetID(), kDelayPosition);
    EXPECT_EQ(p.GetType(), 24);
    EXPECT_EQ(p.GetName(), "horzCmdr_mainDTrigPosition");
    EXPECT_EQ(fake.count("AddISDBParamNotification"), 0u);
    EXPECT_EQ(CParamLong().Connect(0L, CString(""), 1, 3), -1);
}

TEST_F(Params, CopyTakesTheBindingAndListenersButNotTheHostName)
{
    Recorder r("r");
    CParamBase p;
    // Bound by id, so the access stays at 1 and the copy can be checked for that value.
    ASSERT_EQ(p.Connect(kAddress, CString(""), 0, 1), 0);
    p.SetFilter(0x11);
    p.SetHostName(CString("here"));
    p.AddUpdateTarget(&r);
    CParamBase copy(p);
    EXPECT_EQ(copy.GetID(), kAddress);
    EXPECT_EQ(copy.GetName(), "gpibMgr_address");
    EXPECT_EQ(copy.GetType(), 21);
    EXPECT_EQ(copy.GetFilter(), 0x11u);
    EXPECT_EQ(copy.GetAccess(), 1);
    EXPECT_EQ(copy.ScopeServerPtr(), local);
    EXPECT_EQ(copy.GetHostName(), "");
    // The copy is notified directly, and the listener that was added to the original answers, so
    // the list of listeners was copied too.
    copy.Notify(0x1, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"r 0x1 0x158054 -1 other"}));
}

// ---- access, reads and writes -------------------------------------------------------------------

TEST_F(Params, NoAccessRefusesEveryReadAndWriteButStillSteps)
{
    fake.setLong(kAddress, 5);
    CParamBase p;
    ASSERT_EQ(p.Connect(kAddress, CString(""), 0, 0), 0);
    ASSERT_EQ(p.GetAccess(), 0);
    // Each read and write below must be refused by the object itself, so the number of server
    // calls may not move until the steps at the end.
    const size_t before = serverCalls();
    short s = 0;
    long n = 0;
    long long w = 0;
    float f = 0;
    double d = 0;
    CString text;
    COleVariant v;
    EXPECT_EQ(p.GetValue(s, -1), -1);
    EXPECT_EQ(p.GetValue(n, -1), -1);
    EXPECT_EQ(p.GetValue(w, -1), -1);
    EXPECT_EQ(p.GetValue(f, -1), -1);
    EXPECT_EQ(p.GetValue(d, -1), -1);
    EXPECT_EQ(p.GetValue(text, -1, 25), -1);
    EXPECT_EQ(p.GetValue(v, -1), -1);
    EXPECT_EQ(p.SyncGetValue(n, -1), -1);
    EXPECT_EQ(p.SetValue(7L, -1), -1);
    EXPECT_EQ(p.SetValue(static_cast<short>(7), -1), -1);
    EXPECT_EQ(p.SetValue(7LL, -1), -1);
    EXPECT_EQ(p.SetValue(7.0f, -1), -1);
    EXPECT_EQ(p.SetValue(7.0, -1), -1);
    EXPECT_EQ(p.SetValue(CString("7"), -1), -1);
    EXPECT_EQ(p.SyncSetValue(7L, -1), -1);
    EXPECT_EQ(serverCalls(), before);
    // Steps do not consult the access bits. A decrement is sent as an increment with the sign
    // turned, so 3 becomes -3; the last number in the recorded call is the kind of step, 1 for
    // relative and 0 for direct.
    EXPECT_EQ(p.Increment(-1, 2, ISDBINCREMENT_RELATIVE), 0);
    EXPECT_EQ(p.Decrement(-1, 3, ISDBINCREMENT_DIRECT), 0);
    EXPECT_EQ(fake.count("IncrementISDBParam 0x158054 -1 2 1"), 1u);
    EXPECT_EQ(fake.count("IncrementISDBParam 0x158054 -1 -3 0"), 1u);
}

TEST_F(Params, ReadsAndWritesCarryTheSynchronousFlag)
{
    fake.setLong(kAddress, 5);
    CParamBase p;
    ASSERT_EQ(p.Connect(kAddress, CString(""), 0, 3), 0);
    long n = 0;
    EXPECT_EQ(p.GetValue(n, -1), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(p.SyncGetValue(n, -1), 0);
    EXPECT_EQ(p.SetValue(7L, -1), 0);
    EXPECT_EQ(p.SyncSetValue(8L, -1), 0);
    // Assignment writes through the ordinary path, not the synchronous one, which is why
    // SetISDBParamValue counts two calls: the 7 and this 9.
    p = 9L;   // the current index of a scalar: -1
    EXPECT_EQ(fake.count("GetISDBParamValue 0x158054 -1"), 1u);
    EXPECT_EQ(fake.count("SyncGetISDBParamValue 0x158054 -1"), 1u);
    EXPECT_EQ(fake.count("SetISDBParamValue 0x158054 -1"), 2u);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue 0x158054 -1"), 1u);
    EXPECT_EQ(fake.lastValue.vt, VT_I4);
    EXPECT_EQ(fake.lastValue.lVal, 9);
    // Lists are the list classes' business.
    CArray<long, long> list;
    EXPECT_EQ(p.GetList(list, -1), -1);
    EXPECT_EQ(p.GetListIndex(-1), -1);
    EXPECT_EQ(p.GetListIndexCount(-1), -1);
    EXPECT_EQ(p.SetListIndex(-1, 0), -1);
    // Filled with ones because the base class must clear the whole mask as well as answer 0.
    long mask[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(p.GetListGrayMask(-1, mask), 0);
    for (long m : mask) EXPECT_EQ(m, 0);
}

TEST_F(Params, MinMaxResTextsAreEngineeringTextsWithTheUnits)
{
    fake.setReal(kDelayPosition, 0.0025, false);   // the fake answers every limit with the value
    fake.units = "s";
    CParamBase p;
    ASSERT_EQ(p.Connect(kDelayPosition, CString(""), 0, 0), 0);
    CString low, high, step;
    // The object is bound with access 0, and the limits are still read. 0.0025 with the unit "s"
    // becomes "2.5ms" in each of the three texts.
    EXPECT_EQ(p.GetMinMaxRes(-1, low, high, step), 0);   // no access bit needed
    EXPECT_EQ(low, "2.5ms");
    EXPECT_EQ(high, "2.5ms");
    EXPECT_EQ(step, "2.5ms");
    // Once the server's answer fails, the call returns -1.
    fake.valueResult = E_FAIL;
    EXPECT_EQ(p.GetMinMaxRes(-1, low, high, step), -1);
}

// ---- labels and knobs -------------------------------------------------------------------------

TEST_F(Params, LabelsNameTheElementOneBasedAndKnobsFollowTheirRedirection)
{
    const long coupling = idOf("signalPathMgr_coupling");
    fake.arrayLength = 4;
    CParamBase p;
    EXPECT_EQ(p.GetLongLabel(2), "");   // no server
    ASSERT_EQ(p.Connect(coupling, CString(""), 0, 3), 0);
    // Labels count channels from one and indexes from zero, so index 2 is channel 3.
    EXPECT_EQ(p.GetLongLabel(2), "Ch3 Coupling");
    EXPECT_EQ(p.GetLongLabel(0), "Ch1 Coupling");

    // Knob 1 reads channel 2's coupling and writes gpibMgr_address.
    fake.redirections[1] = {static_cast<LONG>(kAddress), -1, static_cast<LONG>(coupling), 1};
    CParamBase knob;
    // Id 1 is a knob, not a dictionary parameter. Its label comes from the read pair, coupling at
    // index 1, hence "Ch2". Its steps go to the write pair.
    ASSERT_EQ(knob.Connect(1L, CString(""), 0, 0), 0);
    EXPECT_EQ(knob.GetLongLabel(-1), "Ch2 Coupling");
    // The caller's index 5 is ignored in favour of the write pair's -1. The recorded call ends in
    // the step, 4, and its kind, 2 for relative fine.
    EXPECT_EQ(knob.Increment(5, 4, ISDBINCREMENT_RELATIVEFINE), 0);
    EXPECT_EQ(knob.Decrement(5, 1, ISDBINCREMENT_RELATIVE), 0);
    EXPECT_EQ(fake.count("IncrementISDBParam 0x158054 -1 4 2"), 1u);
    EXPECT_EQ(fake.count("IncrementISDBParam 0x158054 -1 -1 1"), 1u);
    // A knob assigned nothing steps nothing.
    fake.redirections[2] = {0, -1, 0, -1};
    // A change of id is enough to follow another knob; no new connect is made. With both ids 0,
    // the label is empty and the step is refused before it reaches the server.
    knob.SetID(2);
    EXPECT_EQ(knob.Increment(-1, 1, ISDBINCREMENT_RELATIVE), -1);
    EXPECT_EQ(knob.GetLongLabel(-1), "");
    EXPECT_EQ(fake.count("IncrementISDBParam"), 2u);
}

// ---- listeners and the notification walk -----------------------------------------------------------

TEST_F(Params, ListenersAreKeptOnceAndRemovedFromTheEnd)
{
    CParamBase p;
    Recorder a("a"), b("b"), c("c");
    EXPECT_EQ(p.RemoveUpdateTarget(nullptr), 0);
    EXPECT_EQ(p.AddUpdateTarget(&a), 1);
    // Adding a listener twice also returns 1 but leaves a single entry, as the journal shows: "a"
    // is called once.
    EXPECT_EQ(p.AddUpdateTarget(&a), 1);
    EXPECT_EQ(p.AddUpdateTarget(&b), 1);
    EXPECT_EQ(p.AddUpdateTarget(&c), 1);
    p.Notify(0x2000, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a 0x2000 0x158054 -1 other", "b 0x2000 0x158054 -1 other",
                                                 "c 0x2000 0x158054 -1 other"}));
    // Removing from the middle keeps the order of the others. A listener that is no longer in the
    // list gives 0.
    EXPECT_EQ(p.RemoveUpdateTarget(&b), 1);
    EXPECT_EQ(p.RemoveUpdateTarget(&b), 0);
    journal.clear();
    p.Notify(0x2000, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a 0x2000 0x158054 -1 other", "c 0x2000 0x158054 -1 other"}));
    // Null stands for the whole list. The result tells whether there was anything to remove, so
    // the same call on an empty list gives 0.
    EXPECT_EQ(p.RemoveUpdateTarget(nullptr), 1);
    journal.clear();
    p.Notify(0x2000, kAddress, -1, nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(p.RemoveUpdateTarget(nullptr), 0);
}

TEST_F(Params, NotifyCallsTheHandlersInTheirOrderThenTheListeners)
{
    // Each row holds a field mask and the handlers it must reach, in order. A value change also
    // runs the string handler. The masks 0x1000 and 0x2000 have no handler here, yet the listeners
    // are still told. With 0x8001 the redirection comes before the value. In the full mask each
    // handler runs once, although several bits can lead to the same one.
    struct Case {
        long mask;
        std::vector<std::string> calls;
    } cases[] = {
        {0x1, {"Value 2", "String", "r"}},
        {0x2000, {"r"}},
        {0x1000, {"r"}},
        {0x10, {"String", "r"}},
        {0x4000, {"Units", "r"}},
        {0x8001, {"Redirection", "Value 2", "String", "r"}},
        {0x40000, {"Redirection", "r"}},
        {0x4, {"MinMaxRes", "r"}},
        {0x80, {"ValRange", "r"}},
        {0x200, {"ResRange", "r"}},
        {0x7FFFF,
         {"Redirection", "Value 2", "Units", "String", "MinMaxRes", "ListIndex", "ValRange", "ResRange", "EnumMask",
          "GrayMask", "r"}},
    };
    for (const Case& c : cases) {
        HandlerLog p;
        Recorder r("r");
        p.AddUpdateTarget(&r);
        journal.clear();
        p.Notify(c.mask, kAddress, 2, nullptr);
        ASSERT_FALSE(journal.empty());
        // The listener's entry also holds the mask, id and index, so it is cut to the name "r" to
        // compare with the table. The assertion above makes sure there is a last entry to cut.
        journal.back() = journal.back().substr(0, 1);
        EXPECT_EQ(journal, c.calls) << FakeServer::hex(c.mask);
    }
}

TEST_F(Params, ListenerWalkSurvivesThrowsAndChangesOfTheList)
{
    CParamBase p;
    Recorder thrower("thrower"), adder("adder"), late("late"), clearer("clearer"), after("after");
    // Notify must swallow the exception and go on, since the adder stands behind this listener in
    // the list.
    thrower.action = [](CParamBase*) { throw std::runtime_error("listener failed"); };
    adder.action = [&](CParamBase* param) { param->AddUpdateTarget(&late); };
    thrower.watched = adder.watched = late.watched = &p;
    p.AddUpdateTarget(&thrower);
    p.AddUpdateTarget(&adder);
    p.Notify(0x1, kAddress, -1, nullptr);
    // The listener added during the walk is in the list by the time the walk reaches its place.
    EXPECT_EQ(journal, (std::vector<std::string>{"thrower 0x1 0x158054 -1 param", "adder 0x1 0x158054 -1 param",
                                                 "late 0x1 0x158054 -1 param"}));

    // A listener that empties the list ends the walk; no entry past the list is used (or made).
    CParamBase q;
    clearer.action = [](CParamBase* param) { param->RemoveUpdateTarget(nullptr); };
    q.AddUpdateTarget(&clearer);
    q.AddUpdateTarget(&after);
    journal.clear();
    q.Notify(0x1, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"clearer 0x1 0x158054 -1 other"}));
    // The list is still empty after the walk, so the second listener was neither called nor put
    // back.
    EXPECT_EQ(q.RemoveUpdateTarget(nullptr), 0);

    // A listener that removes itself moves the next one into its place: that one is skipped this time.
    CParamBase s;
    Recorder leaver("leaver"), next("next"), last("last");
    // In numbers: the list is leaver, next, last and the walk is at place 0. After the removal it
    // is next, last; the walk moves on to place 1 and finds last. Both are still registered
    // afterwards, as the removals below confirm.
    leaver.action = [&](CParamBase* param) { param->RemoveUpdateTarget(&leaver); };
    s.AddUpdateTarget(&leaver);
    s.AddUpdateTarget(&next);
    s.AddUpdateTarget(&last);
    journal.clear();
    s.Notify(0x1, kAddress, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaver 0x1 0x158054 -1 other", "last 0x1 0x158054 -1 other"}));
    EXPECT_EQ(s.RemoveUpdateTarget(&next), 1);
    EXPECT_EQ(s.RemoveUpdateTarget(&last), 1);
    EXPECT_EQ(s.RemoveUpdateTarget(nullptr), 0);
}

TEST_F(Params, ConnectionRoutesChangesThroughNotifyToTheListeners)
{
    fake.setLong(kAddress, 4);
    CParamLong p;
    Recorder r("r");
    r.watched = &p;
    ASSERT_EQ(p.Connect(kAddress, CString(""), 1, 3), 0);
    p.AddUpdateTarget(&r);
    VARIANT v = longVariant(11);
    // The change enters where the server would deliver it. The connection finds the object
    // registered for the id and calls its Notify, which updates the cache and then tells the
    // listener.
    local->ISDBChangeNotify(0x11, kAddress, -1, changeData(&v));
    EXPECT_EQ(journal, (std::vector<std::string>{"r 0x11 0x158054 -1 param"}));
    long n = 0;
    // The fake still holds 4, so an answer of 11 can only have come from the cache filled by the
    // change data.
    EXPECT_EQ(p.GetValue(n, -1), 0);
    EXPECT_EQ(n, 11);
    p.Disconnect();
}

TEST_F(Params, UnregisteredAndReboundObjectsLeaveOtherRegistrationsAlone)
{
    fake.setReal(kDelayPosition, 1.0, false);
    CParamDouble live;
    Recorder r("live");
    ASSERT_EQ(live.Connect(kDelayPosition, CString(""), 0, 3), 0);
    live.AddUpdateTarget(&r);
    {
        CParamLong refused;   // has the server, never registered
        // Destroying an object that was refused must not withdraw the registration that another
        // object holds for the same id. The same goes for the copy made next.
        EXPECT_EQ(refused.Connect(kDelayPosition, CString(""), 0, 3), -1);
        CParamDouble copy(live);
        // Clears the copy's own list. The live object keeps its listener, as its entries in the
        // journal below show.
        copy.RemoveUpdateTarget(nullptr);
    }
    {
        CParamDouble twice;
        Recorder t("twice");
        ASSERT_EQ(twice.Connect(kDelayPosition, CString(""), 0, 3), 0);
        // Connecting twice to the same id must not register the object twice: the change below
        // reaches it once.
        ASSERT_EQ(twice.Connect(kDelayPosition, CString(""), 0, 3), 0);
        twice.AddUpdateTarget(&t);
        local->ISDBChangeNotify(0x2000, kDelayPosition, -1, nullptr);
        EXPECT_EQ(journal, (std::vector<std::string>{"live 0x2000 0x9d4060 -1 other", "twice 0x2000 0x9d4060 -1 other"}));
        // The listener was declared after the object and is destroyed first, so it is taken off
        // the list before the block ends.
        twice.RemoveUpdateTarget(nullptr);
    }
    journal.clear();
    local->ISDBChangeNotify(0x2000, kDelayPosition, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"live 0x2000 0x9d4060 -1 other"}));
    // The server is told once per id, not once per object: several connects led to one
    // registration, and it stays for as long as the live object uses it.
    EXPECT_EQ(fake.count("RemoveISDBParamNotification"), 0u);
    EXPECT_EQ(fake.count("AddISDBParamNotification"), 1u);

    // Bound again to another id, the object hears both until it is gone; then neither reaches it.
    {
        CParamBase moved;
        Recorder m("moved");
        ASSERT_EQ(moved.Connect(kAddress, CString(""), 0, 3), 0);
        ASSERT_EQ(moved.Connect(kDelayPosition, CString(""), 0, 3), 0);
        moved.AddUpdateTarget(&m);
        journal.clear();
        local->ISDBChangeNotify(0x2000, kAddress, -1, nullptr);
        EXPECT_EQ(journal, (std::vector<std::string>{"moved 0x2000 0x158054 -1 other"}));
        moved.RemoveUpdateTarget(nullptr);
    }
    journal.clear();
    local->ISDBChangeNotify(0x2000, kAddress, -1, nullptr);
    local->ISDBChangeNotify(0x2000, kDelayPosition, -1, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"live 0x2000 0x9d4060 -1 other"}));
    // The moved object was the last one on kAddress, so that id is withdrawn at the server.
    // kDelayPosition is still in use by the live object and is kept.
    EXPECT_EQ(fake.count("RemoveISDBParamNotification 0 0x158054"), 1u);
    EXPECT_EQ(fake.count("RemoveISDBParamNotification 0 0x9d4060"), 0u);
}

// ---- typed classes ---------------------------------------------------------------------------------

// Lets a test mark the cached value text of element 0.
class MarkedLong : public CParamLong {
public:
    // Puts a text into the cache that no number would produce, so a test can tell a text that was
    // kept from one that was rebuilt.
    void Mark(const char* text) { brv::storeText(m_valueTexts[0], CString(text)); }
    int CacheFlag() const { return m_cache; }
    // Hands back the former server, so the test can restore it before the object is destroyed.
    CScopeServer* UseServer(CScopeServer* s) { return std::exchange(m_server, s); }
};

// A connection that answers long and text reads itself and notes the elements asked for.
class ElementReader : public CScopeServer {
public:
    // The overrides below would hide the other GetValue overloads of the base class, so the using
    // declaration keeps them reachable.
    ElementReader() : CScopeServer(CString("elements")) {}
    using CScopeServer::GetValue;
    int GetValue(long, long& value, int index, int) override
    {
        asked.push_back(index);
        // The answer contains the index, so the value alone shows which element was asked for:
        // 1050 means element 50.
        value = 1000 + index;
        return 0;
    }
    int GetValue(long, CString& value, int index, int, long) override
    {
        asked.push_back(index);
        value.Format("e%d", index);
        return 0;
    }
    std::vector<int> asked;
};

TEST_F(Params, CachedDoubleAnswersFromItsCacheWithEngineeringTextAndReadout)
{
    fake.setReal(kDelayPosition, 1.0, false);
    fake.units = "s";
    CParamDouble p;
    // The third argument, 1, turns the cache on. The connect then fills it with one read of the
    // value and one of the units.
    ASSERT_EQ(p.Connect(kDelayPosition, CString(""), 1, 3), 0);
    EXPECT_EQ(fake.count("GetISDBParamValue 0x9d4060 -1"), 1u);
    EXPECT_EQ(fake.count("GetISDBParamUnits 0x9d4060 -1"), 1u);
    CString text;
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "1.0s");
    VARIANT v = realVariant(0.0025);
    // The value comes from the change data and the units stay as cached, so the text can be
    // rebuilt as "2.5ms" without asking the server.
    p.Notify(0x1, kDelayPosition, -1, changeData(&v));
    const size_t before = serverCalls();
    double d = 0;
    EXPECT_EQ(p.GetValue(d, -1), 0);
    EXPECT_EQ(d, 0.0025);
    EXPECT_EQ(p.GetUnits(-1), "s");
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "2.5ms");
    EXPECT_EQ(p.GetReadoutString(text, -1, 3, 10), 0);
    EXPECT_EQ(text, "2.5ms");
    EXPECT_EQ(serverCalls(), before);
    // Reads of other kinds and the synchronous ones go to the server.
    float f = 0;
    p.GetValue(f, -1);
    // A synchronous read goes past the cache, and so does the float read above, since this class
    // caches a double: together that is two calls.
    p.SyncGetValue(d, -1);
    EXPECT_EQ(serverCalls(), before + 2);
}

TEST_F(Params, FloatOfTheVideoHoldoffShowsOneDecimalBelowOne)
{
    fake.setReal(kHoldoff, 0.5, true);
    fake.units = "fields";
    CParamFloat p;
    ASSERT_EQ(p.Connect(kHoldoff, CString(""), 1, 3), 0);
    CString text;
    EXPECT_EQ(p.GetValue(text, -1), 0);
    // For this parameter a value below one is shown plain, as "0.5", with neither a prefix nor the
    // units. From 2.0 on, the usual form with units returns.
    EXPECT_EQ(text, "0.5");
    VARIANT v = realVariant(2.0);
    p.Notify(0x1, kHoldoff, -1, changeData(&v));
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "2.0fields");
    float f = 0;
    EXPECT_EQ(p.GetValue(f, -1), 0);
    EXPECT_EQ(f, 2.0f);
}

TEST_F(Params, LongTextsUnitsAndShortenedReadoutUnits)
{
    fake.setLong(kAddress, 1);
    CParamLong p;
    ASSERT_EQ(p.Connect(kAddress, CString(""), 1, 3), 0);
    VARIANT v = longVariant(-3);
    // 0x4001 combines the value bit 0x1 with the units bit 0x4000, so both are taken from the same
    // change data.
    p.Notify(0x4001, kAddress, -1, changeData(&v, "div"));
    CString text;
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "-3div");
    EXPECT_EQ(p.GetUnits(-1), "div");
    // The last two arguments are the digits and the number of unit characters. Three digits give
    // "-3.0", and "div" cut to two characters gives "di...". With a limit of 3, as in the next
    // call, the units fit and are left whole.
    EXPECT_EQ(p.GetReadoutString(text, -1, 3, 2), 0);
    EXPECT_EQ(text, "-3.0di...");
    EXPECT_EQ(p.GetReadoutString(text, -1, 1, 3), 0);
    EXPECT_EQ(text, "-3div");
    // Without the cache the base answers: no readout.
    CParamLong plain;
    ASSERT_EQ(plain.Connect(kAddress, CString(""), 0, 3), 0);
    EXPECT_EQ(plain.GetReadoutString(text, -1, 3, 2), -1);
}

TEST_F(Params, SameValueKeepsTheTextAndARefreshWithoutDataRebuildsIt)
{
    fake.setLong(kAddress, 6);
    MarkedLong p;
    ASSERT_EQ(p.Connect(kAddress, CString(""), 1, 3), 0);
    p.Mark("marked");
    VARIANT same = longVariant(6), other = longVariant(8);
    CString text;
    // An unchanged value skips the formatting, so the marked text survives.
    p.Notify(0x1, kAddress, -1, changeData(&same));
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "marked");
    p.Notify(0x1, kAddress, -1, nullptr);   // no data: read from the server, always rebuilt
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "6");
    p.Mark("marked");
    // A different value rebuilds the text, which removes the mark again.
    p.Notify(0x1, kAddress, -1, changeData(&other));
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "8");
}

TEST_F(Params, ChangeDataVariantsConvertByClass)
{
    VARIANT i2{}, big{}, real{}, text{};
    i2.vt = VT_I2;
    i2.iVal = -7;
    // Too wide for the short class, which keeps the low 16 bits: 0x12345 becomes 0x2345. The two
    // wider classes keep the whole number.
    big = longVariant(0x12345);
    real = realVariant(-2.75);
    text.vt = VT_BSTR;
    text.bstrVal = win32::bstrFromAnsi("x");
    const long shortId = firstOfType(20, false), wideId = firstOfType(22, false);
    ASSERT_NE(shortId, 0);
    ASSERT_NE(wideId, 0);
    fake.setLong(kAddress, 1);
    fake.setLong(shortId, 1);
    // Differs from every value in the change data, so a 99 in the last row shows that the 64-bit
    // class went back to the server.
    fake.setLong(wideId, 99);
    CParamShort s;
    CParamLong l;
    CParamLongLong w;
    ASSERT_EQ(s.Connect(shortId, CString(""), 1, 3), 0);
    ASSERT_EQ(l.Connect(kAddress, CString(""), 1, 3), 0);
    ASSERT_EQ(w.Connect(wideId, CString(""), 1, 3), 0);
    struct Case {
        const VARIANT* v;
        short s;
        long l;
        long long w;
    } cases[] = {
        {&i2, -7, -7, -7},
        {&big, 0x2345, 0x12345, 0x12345},
        {&real, -2, -2, -2},
        {&text, 0, 0, 99},   // the 64-bit class reads an unexpected type again from the server
    };
    for (const Case& c : cases) {
        s.Notify(0x1, shortId, -1, changeData(c.v));
        l.Notify(0x1, kAddress, -1, changeData(c.v));
        w.Notify(0x1, wideId, -1, changeData(c.v));
        // Started at 1, which no row expects, so a read that leaves its output alone is noticed.
        short sv = 1;
        long lv = 1;
        long long wv = 1;
        EXPECT_EQ(s.GetValue(sv, -1), 0);
        EXPECT_EQ(l.GetValue(lv, -1), 0);
        EXPECT_EQ(w.GetValue(wv, -1), 0);
        EXPECT_EQ(sv, c.s) << c.v->vt;
        EXPECT_EQ(lv, c.l) << c.v->vt;
        EXPECT_EQ(wv, c.w) << c.v->vt;
    }
    VariantClear(&text);
}

TEST_F(Params, TextsThatDoNotParseSendNothing)
{
    const long ids[] = {firstOfType(20, false), kAddress, firstOfType(22, false), kHoldoff, kDelayPosition};
    CParamShort s;
    CParamLong l;
    CParamLongLong w;
    CParamFloat f;
    CParamDouble d;
    // Called through the base pointer, so one loop reaches each class's own override of the text
    // writes.
    CParamBase* objects[] = {&s, &l, &w, &f, &d};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(objects[i]->Connect(ids[i], CString(""), 0, 3), 0) << i;
        EXPECT_EQ(objects[i]->SetValue(CString("volts"), -1), -1) << i;
        EXPECT_EQ(objects[i]->SyncSetValue(CString(""), -1), -1) << i;
    }
    EXPECT_EQ(fake.count("SetISDBParamValue"), 0u);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
    EXPECT_EQ(fake.count("SetISDBParamString"), 0u);
    // A number is sent in the class's own kind, integers truncated toward zero.
    EXPECT_EQ(l.SetValue(CString("-2.9"), -1), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_I4);
    EXPECT_EQ(fake.lastValue.lVal, -2);
    EXPECT_EQ(d.SyncSetValue(CString("2.5m"), -1), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_R8);
    EXPECT_DOUBLE_EQ(fake.lastValue.dblVal, 0.0025);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue 0x9d4060 -1"), 1u);
}

TEST_F(Params, LongListPositionsAndTheirBounds)
{
    const long id = firstOfType(29, false);
    ASSERT_NE(id, 0);
    // The list and the value must be in the fake before the connect, which fills the cache from
    // them.
    setLongList(fake, {10, 20, 30});
    fake.setLong(id, 20);
    CParamLongList p;
    ASSERT_EQ(p.Connect(id, CString(""), 1, 3), 0);
    EXPECT_EQ(p.IsList(), 1);
    EXPECT_EQ(p.GetListIndexCount(-1), 3);
    EXPECT_EQ(p.GetListIndex(-1), 1);
    // With three entries the positions run from 0 to 2. Position 3, just past the end, and -1 are
    // refused without a call, for the ordinary write and the synchronous one.
    EXPECT_EQ(p.SetListIndex(-1, 3), -1);
    EXPECT_EQ(p.SetListIndex(-1, -1), -1);
    EXPECT_EQ(p.SyncSetListIndex(-1, -1), -1);
    EXPECT_EQ(p.SyncSetListIndex(-1, 3), -1);
    EXPECT_EQ(fake.count("SetISDBParamValue"), 0u);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 0u);
    // What is sent is the entry at the position, not the position: 2 sends 30, and 0 below sends
    // 10.
    EXPECT_EQ(p.SetListIndex(-1, 2), 0);
    EXPECT_EQ(fake.lastValue.lVal, 30);
    EXPECT_EQ(p.SyncSetListIndex(-1, 0), 0);
    EXPECT_EQ(fake.lastValue.lVal, 10);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 1u);
    CStringArray texts;
    EXPECT_EQ(p.GetList(texts, -1), 0);
    ASSERT_EQ(texts.GetSize(), 3);
    EXPECT_EQ(texts[2], "30");
}

TEST_F(Params, EnumListMatchesTextsIgnoringCase)
{
    const long id = idOf("acqMgr_trevanishMode");
    setLongList(fake, {kOff, kOn});
    fake.setLong(id, kOff);
    CParamEnumList p;
    ASSERT_EQ(p.Connect(id, CString(""), 1, 3), 0);
    CString text;
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "Off");   // the server's text of the value: the enumerator's label
    EXPECT_EQ(p.GetListIndex(-1), 0);
    // The text is looked up among the labels of the listed enumerators, and the matching
    // enumerator is sent as a long. A text that matches none, such as "maybe", is refused.
    EXPECT_EQ(p.SetValue(CString("ON"), -1), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_I4);
    EXPECT_EQ(fake.lastValue.lVal, kOn);
    EXPECT_EQ(p.SetValue(CString("maybe"), -1), -1);
    EXPECT_EQ(p.SyncSetValue(CString("oFf"), -1), 0);
    EXPECT_EQ(fake.lastValue.lVal, kOff);
    EXPECT_EQ(fake.count("SyncSetISDBParamValue"), 1u);
    // A change gives the enumerator's label as the text.
    VARIANT v = longVariant(kOn);
    p.Notify(0x1, id, -1, changeData(&v));
    long n = 0;
    EXPECT_EQ(p.GetValue(n, -1), 0);
    EXPECT_EQ(n, kOn);
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "On");
    // The first number limits the length of the label, so "On" becomes "O".
    EXPECT_EQ(p.GetReadoutString(text, -1, 1, 0), 0);
    EXPECT_EQ(text, "O");
    // Unlike the base class, which clears the mask and returns 0, the list class returns 1 and
    // passes the server's gray bits on.
    fake.gray[0] = 0x2;
    fake.validity[0] = 0x3;
    long mask[6] = {};
    EXPECT_EQ(p.GetListGrayMask(-1, mask), 1);
    EXPECT_EQ(mask[0], 0x2);
}

TEST_F(Params, ElementsPastTheCacheAreNeverStored)
{
    const long id = idOf("signalPathMgr_couplingSetting");   // four longs
    fake.arrayLength = 4;
    fake.setLong(id, 3);
    MarkedLong p;
    ASSERT_EQ(p.Connect(id, CString(""), 1, 3), 0);
    VARIANT v = longVariant(0x41414141);
    // These elements lie past the cache. Both ways of storing are tried on each: change data with
    // a value and units, and a refresh without data.
    for (long index : {50L, 51L, 1000L}) {
        p.Notify(0x4001, id, index, changeData(&v, "zzzzzzzzzzzz"));
        p.UpdateValue(index, nullptr);
    }
    CString text;
    long n = 0;
    // The flag and element 0 are looked at afterwards because a store outside the arrays could
    // have damaged the object's other members.
    EXPECT_EQ(p.CacheFlag(), 1);
    EXPECT_EQ(p.GetValue(text, 0), 0);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(p.GetValue(n, 0), 0);
    EXPECT_EQ(n, 3);
    // Read past the cache: the server's answer (refused here for an element the parameter lacks).
    const size_t before = serverCalls();
    // The parameter has four elements, so element 50 is refused before any call reaches the
    // server.
    EXPECT_EQ(p.GetValue(n, 50), -1);
    EXPECT_EQ(p.GetReadoutString(text, 50, 3, 5), -1);
    EXPECT_EQ(serverCalls(), before);
}

TEST_F(Params, ElementsPastTheCacheAreReadFromTheServer)
{
    const long id = idOf("signalPathMgr_couplingSetting");
    fake.arrayLength = 4;
    fake.setLong(id, 3);
    MarkedLong p;
    ASSERT_EQ(p.Connect(id, CString(""), 1, 3), 0);
    ElementReader reader;
    // Swapped in after the connect has filled the cache from the fake, so answers from the cache,
    // 3, and from the reader, 1000 and up, cannot be confused.
    CScopeServer* bound = p.UseServer(&reader);
    long n = 0;
    CString text;
    EXPECT_EQ(p.GetValue(n, 50), 0);
    EXPECT_EQ(n, 1050);
    EXPECT_EQ(p.GetValue(text, 51), 0);
    EXPECT_EQ(text, "e51");
    EXPECT_EQ(p.GetReadoutString(text, 60, 4, 10), 0);
    // Element 60 answers 1060, which is "1.06k" with four digits. The comparison stops after these
    // five characters, so whatever units follow do not matter.
    EXPECT_EQ(text.Left(5), "1.06k");
    // A refresh of such an element stores nothing and so asks nothing.
    p.UpdateValue(50, nullptr);
    EXPECT_EQ(reader.asked, (std::vector<int>{50, 51, 60}));
    // The elements inside the cache are still answered from it.
    EXPECT_EQ(p.GetValue(n, 0), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(p.GetValue(text, 0), 0);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(reader.asked.size(), 3u);
    // Must happen before the end of the test: the reader is declared after the object and is
    // destroyed first, and the object is registered with the original connection.
    p.UseServer(bound);
}

TEST_F(Params, StringPrimesFromTheServerAndCutsItsReadout)
{
    const long id = firstOfType(26, false);
    ASSERT_NE(id, 0);
    fake.text = "hello world";
    CParamString p;
    ASSERT_EQ(p.Connect(id, CString(""), 1, 3), 0);
    CString text;
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "hello world");
    // For a string the digits argument is the number of characters kept, and nothing marks the
    // cut.
    EXPECT_EQ(p.GetReadoutString(text, -1, 5, 0), 0);
    EXPECT_EQ(text, "hello");
    fake.text = "bye";
    p.Notify(0x10, id, -1, nullptr);   // no value bit: nothing read
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "hello world");
    // The value bit is set but the change data holds no value, so the string is read from the
    // server again.
    p.Notify(0x1, id, -1, changeData(nullptr));
    EXPECT_EQ(p.GetValue(text, -1), 0);
    EXPECT_EQ(text, "bye");
}

// ---- readout numbers and the host name ------------------------------------------------------------

TEST(ReadoutNumber, SignificantDigitsAndPrefixes)
{
    // The digits set the decimals but never shorten the whole part: 150 with two digits stays
    // "150". Numbers that come out even keep one decimal if the digits allow it, as in "2.0" and
    // "1.0k". Values too large for the last prefix give "-", with 9e19 still shown as "90E". Very
    // small ones stay with "y", so 1e-25 is "0.1y". The micro sign is the single byte 0xB5.
    struct Case {
        double value;
        long digits;
        const char* text;
    } cases[] = {
        {0.0025, 3, "2.5m"},  {2, 3, "2.0"},     {1234, 4, "1.234k"},  {1000, 3, "1.0k"},
        {-0.5, 2, "-500m"},   {150, 2, "150"},   {0, 3, "0.0"},        {1e20, 3, "-"},
        {-1e20, 3, "-"},      {9e19, 2, "90E"},  {std::numeric_limits<double>::infinity(), 3, "-"},
        {2.5e-6, 3, "2.5\xB5"}, {1e-25, 2, "0.1y"}, {47e9, 3, "47.0G"},  {999.4, 3, "999"},
    };
    for (const Case& c : cases) {
        CString text;
        FormatReadoutNumber(c.value, c.digits, text);
        EXPECT_EQ(text, c.text) << c.value << " " << c.digits;
    }
    CString text;
    // NaN has a text of its own, "?", apart from the "-" used for infinity and for numbers that
    // are too large.
    FormatReadoutNumber(std::nan(""), 3, text);
    EXPECT_EQ(text, "?");
}

TEST(ReadoutNumber, DigitsRightOfTheRadix)
{
    // The two horizontal box edges and the delay position give 11 digits. The vertical edge and an
    // ordinary long give 4.
    EXPECT_EQ(GetParamDigitsRightOfRadix(idOf("histogram_boxX1")), 11);
    EXPECT_EQ(GetParamDigitsRightOfRadix(idOf("histogram_boxX2")), 11);
    EXPECT_EQ(GetParamDigitsRightOfRadix(idOf("horzCmdr_mainDTrigPosition")), 11);
    EXPECT_EQ(GetParamDigitsRightOfRadix(idOf("histogram_boxY1")), 4);
    EXPECT_EQ(GetParamDigitsRightOfRadix(kAddress), 4);
}

}  // namespace
