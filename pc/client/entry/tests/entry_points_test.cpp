// The library's free functions against a server in this process: the list of
// connections and its users, creating typed parameter objects, the wait for the
// embedded link, the forwarded operations and the screen-object functions.
#include <gtest/gtest.h>

// First: the server's interface is declared before the platform's GDI renames GetObject.
#include "server_fake.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client_dictionary.h"
#include "entry_points.h"
#include "fresh_environment.h"
#include "mfc/oleserver.h"
#include "mfc/wnd.h"
#include "readout.h"
#include "scope_server.h"
#include "typed_params.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new FreshEnvironment("brventry"));

constexpr long kAddress = 0x158054;   // gpibMgr_address: a scalar long

long firstOfType(long type, bool array)
{
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == array) return r.id;
    return 0;
}

long anyOfType(long type)
{
    const long scalar = firstOfType(type, false);
    return scalar != 0 ? scalar : firstOfType(type, true);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- the list of connections ------------------------------------------------------------

TEST(ServerList, LocalNamesShareOneConnectionAndRemoteNamesIgnoreCase)
{
    ScopeServerInit();
    CScopeServer* local = GetScopeServer(CString(""));
    ASSERT_NE(local, nullptr);
    ASSERT_FALSE(LocalHostName().IsEmpty());
    EXPECT_EQ(GetScopeServer(LocalHostName()), local);
    EXPECT_EQ(LookupScopeServer(LocalHostName()), local);

    CScopeServer* remote = GetScopeServer(CString("ScopeHost7"));
    ASSERT_NE(remote, nullptr);
    EXPECT_NE(remote, local);
    EXPECT_EQ(GetScopeServer(CString("SCOPEHOST7")), remote);
    EXPECT_EQ(LookupScopeServer(CString("scopehost7")), remote);
    // a local name is compared byte for byte: the local name in other letters is a remote host
    CString shouted = LocalHostName();
    shouted.MakeUpper();
    if (shouted != LocalHostName()) {
        EXPECT_EQ(LookupScopeServer(shouted), nullptr);
    }

    // An unknown host: nothing found and nothing made.
    EXPECT_EQ(LookupScopeServer(CString("unknown-host")), nullptr);
    EXPECT_EQ(LookupScopeServer(CString("unknown-host")), nullptr);
    CScopeServer* made = GetScopeServer(CString("unknown-host"));
    EXPECT_NE(made, nullptr);
    EXPECT_NE(made, local);
    EXPECT_NE(made, remote);
    EXPECT_EQ(LookupScopeServer(CString("unknown-host")), made);
    ScopeServerClose();
    EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
    EXPECT_EQ(LookupScopeServer(CString("ScopeHost7")), nullptr);
}

TEST(ServerList, LastCloseDeletesTheConnectionsLastFirstAndSurplusClosesToo)
{
    std::vector<std::string> order;
    FakeServer first, second;
    first.journal = second.journal = &order;
    first.tag = "first";
    second.tag = "second";

    ScopeServerInit();
    ScopeServerInit();
    GetScopeServer(CString(""))->Initialize(&first);
    GetScopeServer(CString("second-host"))->Initialize(&second);
    ScopeServerClose();
    ASSERT_NE(LookupScopeServer(CString("")), nullptr);
    ASSERT_NE(LookupScopeServer(CString("second-host")), nullptr);
    EXPECT_EQ(first.count("CloseISDBSession"), 0u);
    order.clear();
    ScopeServerClose();
    EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
    EXPECT_EQ(LookupScopeServer(CString("second-host")), nullptr);
    std::vector<std::string> closes;
    for (const auto& c : order)
        if (c.find("CloseISDBSession") != std::string::npos) closes.push_back(c.substr(0, c.find(' ')));
    EXPECT_EQ(closes, (std::vector<std::string>{"second", "first"}));

    // A close without its init (the count goes below 0) deletes what there is again.
    GetScopeServer(CString("third-host"));
    ScopeServerClose();
    EXPECT_EQ(LookupScopeServer(CString("third-host")), nullptr);
    ScopeServerInit();   // back to 0
    GetScopeServer(CString("third-host"));
    ScopeServerClose();   // -1 again: deleted
    EXPECT_EQ(LookupScopeServer(CString("third-host")), nullptr);
    ScopeServerInit();
}

// Three connections on servers that outlive the list, then the process ends.
void endWithThreeConnections()
{
    const char* tags[] = {"first", "second", "third"};
    const char* hosts[] = {"", "second-host", "third-host"};
    for (int i = 0; i < 3; ++i) {
        auto* fake = new FakeServer;   // never deleted
        fake->tag = tags[i];
        fake->closeLog = stderr;
        GetScopeServer(CString(hosts[i]))->Initialize(fake);
    }
    std::exit(0);
}

// At unload (here: the end of the process) the connections still listed go from the
// last down to the second; the first one's session is left to the server.
TEST(ServerList, UnloadDeletesAllButTheFirstConnectionLastFirst)
{
    // Under the sanitizers the leak checker's list of used suppressions may follow.
    EXPECT_EXIT(endWithThreeConnections(), ::testing::ExitedWithCode(0), "^closed third\nclosed second\n(-|$)");
}

TEST(ServerList, FirstInitOfAnMfcThreadSwitchesOffItsFiltersDialogs)
{
    CWinApp app("entry test");
    ASSERT_TRUE(AfxOleInit());
    COleMessageFilter* filter = AfxOleGetMessageFilter();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->IsBusyDialogEnabled());
    ASSERT_TRUE(filter->IsNotRespondingDialogEnabled());
    ScopeServerInit();
    EXPECT_FALSE(filter->IsBusyDialogEnabled());
    EXPECT_FALSE(filter->IsNotRespondingDialogEnabled());
    // Only the first user's init touches them.
    filter->EnableBusyDialog(TRUE);
    ScopeServerInit();
    EXPECT_TRUE(filter->IsBusyDialogEnabled());
    ScopeServerClose();
    ScopeServerClose();
    AfxOleTerm(TRUE);
}

// ---- on the local connection ------------------------------------------------------------

class Entry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        ASSERT_NE(local, nullptr);
        local->Initialize(&fake);
        fake.arrayLength = 0;
    }
    void TearDown() override { ScopeServerClose(); }

    FakeServer fake;
    CScopeServer* local = nullptr;
};

TEST_F(Entry, CreateParamPicksTheClassByTypeAndBindsIt)
{
    struct Case {
        long type;
        bool (*isClass)(CParamBase*);
    } cases[] = {
        {20, [](CParamBase* p) { return dynamic_cast<CParamShort*>(p) != nullptr; }},
        {21, [](CParamBase* p) { return dynamic_cast<CParamLong*>(p) != nullptr; }},
        {22, [](CParamBase* p) { return dynamic_cast<CParamLongLong*>(p) != nullptr; }},
        {23, [](CParamBase* p) { return dynamic_cast<CParamFloat*>(p) != nullptr; }},
        {24, [](CParamBase* p) { return dynamic_cast<CParamDouble*>(p) != nullptr; }},
        {26, [](CParamBase* p) { return dynamic_cast<CParamString*>(p) != nullptr; }},
        {28, [](CParamBase* p) { return dynamic_cast<CParamEnumList*>(p) != nullptr; }},
        {29, [](CParamBase* p) { return dynamic_cast<CParamLongList*>(p) != nullptr; }},
        {30, [](CParamBase* p) { return dynamic_cast<CParamFloatList*>(p) != nullptr; }},
        {31, [](CParamBase* p) { return dynamic_cast<CParamDoubleList*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        const long id = anyOfType(c.type);
        if (id == 0) continue;   // no parameter of that type in the definition
        std::unique_ptr<CParamBase> p(CreateParam(id, CString(""), 3));
        ASSERT_NE(p, nullptr) << c.type;
        EXPECT_TRUE(c.isClass(p.get())) << c.type;
        EXPECT_EQ(p->GetID(), id);
        EXPECT_EQ(p->GetType(), c.type);
        EXPECT_EQ(p->GetAccess(), 3);
        EXPECT_EQ(p->ScopeServerPtr(), local);
    }
    // By name, and its registration for changes.
    std::unique_ptr<CParamBase> byName(CreateParam(CString("gpibMgr_address"), CString(""), 3));
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(dynamic_cast<CParamLong*>(byName.get()), nullptr);
    EXPECT_EQ(byName->GetID(), kAddress);
    EXPECT_EQ(std::string(byName->GetName()), "gpibMgr_address");
    EXPECT_EQ(fake.count("AddISDBParamNotification 0 " + FakeServer::hex(kAddress)), 1u);

    // Types without a class, and ids or names that name nothing.
    for (long type : {25L, 27L, 0L, 19L}) {
        const long id = (type << 2) | 0x7A0000;
        EXPECT_EQ(CreateParam(id, CString(""), 3), nullptr) << type;
        EXPECT_EQ(fake.count("AddISDBParamNotification 0 " + FakeServer::hex(id)), 0u);
    }
    EXPECT_EQ(CreateParam(0L, CString(""), 3), nullptr);
    EXPECT_EQ(CreateParam(CString("no_such_parameter"), CString(""), 3), nullptr);
}

TEST_F(Entry, NullNamesGiveNullWithoutAskingAnyone)
{
    const size_t before = fake.calls.size();
    for (const char* name : {"(NULL)", "(null)", "(Null)", ""}) {
        EXPECT_EQ(CreateParam(CString(name), CString(""), 3), nullptr) << name;
        EXPECT_EQ(CreateParam(CString(name), CString("host-never-seen"), 3), nullptr) << name;
    }
    EXPECT_EQ(fake.calls.size(), before);
    EXPECT_EQ(LookupScopeServer(CString("host-never-seen")), nullptr);
}

TEST_F(Entry, ListsCacheOnlyWithBitZeroWhileTheOthersAlwaysCache)
{
    fake.setReal(anyOfType(30), 1.0, true);
    struct Case {
        long type;
        long flags;
        bool cached;
    } cases[] = {{30, 2, false}, {30, 3, true}, {31, 2, false}, {31, 1, true}, {23, 2, true}, {24, 2, true}};
    for (const Case& c : cases) {
        const long id = anyOfType(c.type);
        if (id == 0) continue;
        std::unique_ptr<CParamBase> p(CreateParam(id, CString(""), c.flags));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetAccess(), c.flags);
        // Cached units are answered without the server.
        const size_t before = fake.count("GetISDBParamUnits");
        p->GetUnits(p->GetIndexCount() > 0 ? 0 : -1);
        EXPECT_EQ(fake.count("GetISDBParamUnits") == before, c.cached) << c.type << " flags " << c.flags;
    }
}

TEST_F(Entry, CreateParamMakesTheObjectAlsoWhileTheLinkStaysDown)
{
    fake.linkUp = false;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CParamBase> p(CreateParam(kAddress, CString(""), 3));
    const double waited = secondsSince(start);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(dynamic_cast<CParamLong*>(p.get()), nullptr);
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 8.0);
}

TEST_F(Entry, WaitReturnsAtTheFirstCheckAfterTheLinkCameUp)
{
    // Up already: at once.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForEmbeddedConnection(CString(""), 300), 1);
    EXPECT_LT(secondsSince(start), 0.5);

    // Comes up 1.3 s into the wait: seen at the check after the second sleep.
    fake.linkUp = false;
    start = std::chrono::steady_clock::now();
    std::thread raise([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        fake.linkUp = true;
    });
    const long up = WaitForEmbeddedConnection(CString(""), 300);
    const double waited = secondsSince(start);
    raise.join();
    EXPECT_EQ(up, 1);
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 3.5);

    // Never up: 0 after its seconds; 0 seconds only tests.
    fake.linkUp = false;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForEmbeddedConnection(CString(""), 2), 0);
    EXPECT_GE(secondsSince(start), 1.9);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForEmbeddedConnection(CString(""), 0), 0);
    EXPECT_LT(secondsSince(start), 0.5);
}

TEST_F(Entry, WaitForAHostWithoutAServerTriesToConnectAndGivesZero)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForEmbeddedConnection(CString("no-such-server-host"), 1), 0);
    EXPECT_GE(secondsSince(start), 0.9);
    CScopeServer* s = LookupScopeServer(CString("no-such-server-host"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsConnected(), 0);
}

TEST_F(Entry, KnobAssignmentsCheckIndexesFirstAndCatchFailures)
{
    const long array = firstOfType(21, true);
    ASSERT_NE(array, 0);
    struct Case {
        long setID, setIndex, getID, getIndex;
        int result;
        bool sent;
    } cases[] = {
        {kAddress, -1, kAddress, -1, 1, true}, {kAddress, 3, kAddress, -1, 0, false},
        {kAddress, -1, kAddress, 0, 0, false}, {array, 0, array, 1, 1, true},
        {array, -1, kAddress, -1, 0, false},
    };
    for (const Case& c : cases) {
        for (bool top : {true, false}) {
            const size_t before = fake.count("SetRedirectionEx");
            const int r = top ? SetMPKTop(c.setID, c.setIndex, c.getID, c.getIndex, CString(""))
                              : SetMPKBottom(c.setID, c.setIndex, c.getID, c.getIndex, CString(""));
            EXPECT_EQ(r, c.result) << c.setID << " " << c.setIndex;
            EXPECT_EQ(fake.count("SetRedirectionEx"), before + (c.sent ? 1 : 0));
            if (c.sent) {
                EXPECT_EQ(fake.calls.back(), "SetRedirectionEx " + FakeServer::hex(top ? 1 : 2) + " " +
                                                 FakeServer::hex(c.setID) + " " + std::to_string(c.setIndex) + " " +
                                                 FakeServer::hex(c.getID) + " " + std::to_string(c.getIndex));
            }
        }
    }
    fake.valueResult = E_FAIL;
    EXPECT_EQ(SetMPKTop(kAddress, -1, kAddress, -1, CString("")), 0);
    fake.valueResult = S_OK;

    fake.redirections[2] = {kAddress, -1, static_cast<LONG>(array), 3};
    long s = 0, si = 0, g = 0, gi = 0;
    EXPECT_EQ(GetMPKBottom(s, si, g, gi, CString("")), 1);
    EXPECT_EQ((std::vector<long>{s, si, g, gi}), (std::vector<long>{kAddress, -1, array, 3}));
    // the fake knows no upper knob: a failed call
    EXPECT_EQ(GetMPKTop(s, si, g, gi, CString("")), 0);
    fake.linkUp = false;
    EXPECT_EQ(GetMPKBottom(s, si, g, gi, CString("")), 0);
    EXPECT_EQ(SetMPKTop(kAddress, -1, kAddress, -1, CString("")), 0);
}

TEST_F(Entry, BatchesErrorTargetsNamesAndSymbolsGoToTheHostsConnection)
{
    BeginBatchCommands(CString(""));
    CommitBatchCommands(CString(""));
    AbortBatchCommands(CString(""));
    EXPECT_EQ(fake.count("BeginISDBBatchTransaction"), 1u);
    EXPECT_EQ(fake.count("CommitISDBBatchTransaction"), 1u);
    EXPECT_EQ(fake.count("AbortISDBBatchTransaction"), 1u);

    struct Target : CErrorTarget {
        void Error(long, long, long, long, const CString&, long, const CString&) override {}
    } a, b;
    EXPECT_EQ(AddExclusiveErrorTarget(105, &a, CString("")), 1);
    EXPECT_EQ(AddExclusiveErrorTarget(105, &b, CString("")), 0);
    EXPECT_EQ(RemoveErrorTarget(&a, CString("")), 0);
    EXPECT_EQ(AddExclusiveErrorTarget(105, &b, CString("")), 1);
    RemoveErrorTarget(nullptr, CString(""));

    EXPECT_EQ(std::string(ID2String(kAddress, CString(""))), "gpibMgr_address");
    EXPECT_EQ(String2ID(CString("gpibMgr_address"), CString("")), kAddress);

    // Each string parameter once per time its type is asked for.
    std::map<std::string, int> expected;
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id != 0 && r.name && ((r.id >> 2) & 0x1F) == 26) expected[r.name] = 2;
    ASSERT_FALSE(expected.empty());
    CArray<int, int> types;
    types.Add(26);
    types.Add(26);
    CArray<CParamInfo, CParamInfo&> infos;
    EXPECT_EQ(ReadSymbols(types, infos, CString("")), 0);
    std::map<std::string, int> seen;
    for (int i = 0; i < infos.GetSize(); ++i) {
        EXPECT_EQ(infos[i].m_type, 26);
        ++seen[std::string(infos[i].m_name)];
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(Entry, ScreenObjectFunctionsUseTheLocalConnection)
{
    fake.outline = {10, 11, 12, 13};
    CArray<CPoint, CPoint> outline;
    CRect bounds;
    long rate = 0, direction = 0, s1 = 0, g1 = 0, s2 = 0, g2 = 0, index = 0;
    int assign = 0;
    EXPECT_EQ(GetObjectEx(CPoint(4, 5), outline, bounds, rate, direction, assign, s1, g1, s2, g2, index), 1);
    EXPECT_EQ(outline.GetSize(), 2);
    EXPECT_EQ(fake.calls.back(), "GetObjectEx 4 5 assign 0");
    EXPECT_EQ(GetObjectA(CPoint(6, 7), outline, bounds, direction, rate), 1);
    EXPECT_EQ(fake.calls.back(), "GetObject 6 7");
    SetObject(CPoint(8, 9));
    EXPECT_EQ(fake.calls.back(), "SetObject 8 9");
    AreaSelect(CRect(1, 2, 30, 40), 28);
    EXPECT_EQ(fake.calls.back(), "AreaSelect 1 2 30 40 28");
    ReleaseObject();
    EXPECT_EQ(fake.calls.back(), "ReleaseObject");
    EXPECT_EQ(std::string(GetMeasureMessage(23)), "Wfm does not\r\ncross ref");
}

}  // namespace
