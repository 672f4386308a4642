// The fake instrument server under the client library: a table file (values,
// limits, offered enumerators, failures, the state) read again when it changes,
// the journal file, enumerations stepped through the offered list.
#include <gtest/gtest.h>

#include "fake_server.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entry_points.h"
#include "fresh_environment.h"
#include "param_base.h"
#include "scope_server.h"
#include "server_list.h"
#include "user/message.h"

namespace {

// The initializer runs before main, so the environment is registered by the time gtest starts. Its
// SetUp then sets MVL_REGISTRY_DIR before a test calls folder(). Gtest owns the object and deletes
// it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new FreshEnvironment("fakeisdb"));

constexpr long kMode = 0x15C070;   // gpibMgr_mode, an enumeration

// Drains what is queued now and returns without waiting, so a message posted later needs another
// call.
void pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The test's own folder (its registry is in it).
std::string folder() { return std::string(std::getenv("MVL_REGISTRY_DIR")) + "/.."; }

void write(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the next call can look at it.
    std::ofstream(path, std::ios::trunc) << text;
}

// A missing file gives an empty list, and a last line without a newline still counts.
std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The table is one instance for the whole process, so it is reset both before and after each test.
// The test body changes it through the file named by MVL_FAKE_SERVER or directly through fake, and
// looks at the result through the client's parameter objects.
class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(fakeisdb::registerServer(), S_OK);
        table = folder() + "/fake.table";
        // A journal left by an earlier run would break the comparison of the file with the journal
        // in memory.
        std::remove((table + ".journal").c_str());
        fake.reset();
        ScopeServerInit();
    }
    void TearDown() override
    {
        ScopeServerClose();
        // The variable belongs to the process. Left set, it would still name this test's removed
        // file in a test that sets no table of its own.
        unsetenv("MVL_FAKE_SERVER");
        fake.reset();
        std::remove(table.c_str());
        std::remove((table + ".journal").c_str());
    }
    fakeisdb::Table& fake = fakeisdb::Table::instance();
    std::string table;
};

}  // namespace

TEST_F(FakeServerTest, TheTableFileServesValuesLimitsAndFailuresAndIsReadAgainWhenItChanges)
{
    write(table, "# the address\n"
                 "value gpibMgr_address -1 9\n"
                 "limits gpibMgr_address -1 0 10 1\n"
                 "fail SetISDBParamValue 0x80004005 1\n");
    setenv("MVL_FAKE_SERVER", table.c_str(), 1);
    CParamBase* p = CreateParam(CString("gpibMgr_address"), CString(""), 3);
    ASSERT_NE(p, nullptr);
    long v = 0;
    EXPECT_EQ(p->SyncGetValue(v, -1), 0);
    EXPECT_EQ(v, 9);
    // The refused write uses up the failure count of 1, so the same call succeeds on the next
    // line.
    EXPECT_EQ(p->SetValue(4L, -1), -1);   // the one failure
    EXPECT_EQ(p->SetValue(4L, -1), 0);
    EXPECT_EQ(fake.longValue("gpibMgr_address", -1), 4);
    EXPECT_EQ(p->SetValue(40L, -1), 0);
    EXPECT_EQ(fake.longValue("gpibMgr_address", -1), 10) << "held to the limits";
    // Three steps of 1 from 10 would give 13; the upper limit keeps it at 10.
    EXPECT_EQ(p->Increment(-1, 3, static_cast<tagINCREMENT_TYPES>(1)), 0);
    EXPECT_EQ(fake.longValue("gpibMgr_address", -1), 10);
    pump();
    EXPECT_EQ(p->SyncGetValue(v, -1), 0);
    EXPECT_EQ(v, 10);

    std::vector<std::string> journal = fileLines(table + ".journal");
    EXPECT_EQ(journal, fake.journal());
    // The journal holds the call as it was asked for: 40, not the 10 that was stored. The 3 in vt3
    // is VT_I4.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "SetISDBParamValue 0x158054 -1 vt3 40"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "IncrementISDBParam 0x158054 -1 3 1"), journal.end());

    // A changed file is the new table: the link goes down, a value comes back.
    write(table, "state down\nvalue gpibMgr_address -1 2\n");
    // Nothing asks for a reload: the query itself notices the changed file.
    EXPECT_EQ(fake.state(), fakeisdb::State::LinkDown);
    EXPECT_EQ(GetScopeServer(CString(""))->IsEmbeddedConnected(), 0);
    // The 10 stored through the client is gone, replaced by the file's 2.
    EXPECT_EQ(fake.longValue("gpibMgr_address", -1), 2);
    write(table, "state absent\n");
    EXPECT_EQ(fake.state(), fakeisdb::State::Absent);
    EXPECT_EQ(p->SyncGetValue(v, -1), -1);
    p->Disconnect();
    delete p;
}

TEST_F(FakeServerTest, EnumerationsServeTheOfferedListAndStepThroughIt)
{
    // The flag marks an entry as available now; an unavailable one keeps its place in the list.
    fake.setOffered("gpibMgr_mode", -1, {{0x130004, "TL", true}, {0x130008, "Off", false}, {0x13000C, "Z", true}});
    fake.setLong("gpibMgr_mode", -1, 0x130004);
    CParamBase* p = CreateParam(CString("gpibMgr_mode"), CString(""), 3);
    ASSERT_NE(p, nullptr);
    CArray<long, long> ids;
    ASSERT_EQ(p->GetList(ids, -1), 0);
    ASSERT_EQ(ids.GetSize(), 3);
    EXPECT_EQ(ids[2], 0x13000C);
    CStringArray shorts;
    ASSERT_EQ(p->GetShortStringList(shorts, -1), 0);
    ASSERT_EQ(shorts.GetSize(), 3);
    EXPECT_STREQ(shorts[1], "Off");
    long mask[6] = {};
    EXPECT_EQ(p->GetListGrayMask(-1, mask), 1);
    // A set bit means available, despite the method's name: entries 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(mask[0], 0x5);   // the second is unavailable now
    EXPECT_EQ(p->GetListIndex(-1), 0);

    EXPECT_EQ(p->Increment(-1, 1, static_cast<tagINCREMENT_TYPES>(1)), 0);
    // Stepping does not skip unavailable entries: one step from position 0 lands on "Off".
    EXPECT_EQ(fake.longValue("gpibMgr_mode", -1), 0x130008);
    // Five steps from position 1 would reach 6, past the last position, 2.
    EXPECT_EQ(p->Increment(-1, 5, static_cast<tagINCREMENT_TYPES>(1)), 0);
    EXPECT_EQ(fake.longValue("gpibMgr_mode", -1), 0x13000C) << "held at the last";
    EXPECT_EQ(p->SetListIndex(-1, 0), 0);
    EXPECT_EQ(fake.longValue("gpibMgr_mode", -1), 0x130004);
    // The text matches the start of an entry, whose index and step arguments follow it.
    // SetListIndex adds no increment to the two made above.
    EXPECT_EQ(fake.count("IncrementISDBParam " + std::string("0x15c070")), 2u);
    (void)kMode;
    p->Disconnect();
    delete p;
    pump();
}

namespace {
struct CountingTarget : CParamUpdateTarget {
    int calls = 0;
    void ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override { ++calls; }
};
}  // namespace

TEST_F(FakeServerTest, AnAbsentNameIsRefusedAndSilentWhileTheOthersAreServed)
{
    write(table, "absent gpibMgr_mode\nvalue gpibMgr_address -1 9\n");
    setenv("MVL_FAKE_SERVER", table.c_str(), 1);
    CParamBase* absent = CreateParam(CString("gpibMgr_mode"), CString(""), 3);
    CParamBase* served = CreateParam(CString("gpibMgr_address"), CString(""), 3);
    ASSERT_NE(absent, nullptr);
    ASSERT_NE(served, nullptr);
    // The targets live on the stack, so they must be removed from the parameters before the test
    // returns.
    CountingTarget absentSeen, servedSeen;
    absent->AddUpdateTarget(&absentSeen);
    served->AddUpdateTarget(&servedSeen);
    long v = 0;
    EXPECT_EQ(absent->SyncGetValue(v, -1), -1);
    EXPECT_EQ(absent->SetValue(0x130004L, -1), -1);
    EXPECT_EQ(served->SyncGetValue(v, -1), 0);
    EXPECT_EQ(v, 9);
    EXPECT_GE(fake.count("SyncGetISDBParamValue 0x15c070 -1"), 1u) << "refused calls are journalled";
    fake.notify("gpibMgr_mode", -1);
    fake.notify("gpibMgr_address", -1);
    pump();
    // The counts mean something only after pump() has run the queued messages. Both names were
    // notified, but only the served one reaches its target.
    EXPECT_EQ(absentSeen.calls, 0);
    EXPECT_EQ(servedSeen.calls, 1);

    // A table without the line serves it again; the API takes one away.
    write(table, "value gpibMgr_mode -1 0x130008\n");
    EXPECT_EQ(absent->SyncGetValue(v, -1), 0);
    EXPECT_EQ(v, 0x130008);
    fake.setAbsent("gpibMgr_address");
    EXPECT_EQ(served->SyncGetValue(v, -1), -1);
    fake.setAbsent("gpibMgr_address", false);
    // The new table gives no value for this name, so the result alone shows that it is served
    // again.
    EXPECT_EQ(served->SyncGetValue(v, -1), 0);
    for (CParamBase* p : {absent, served}) {
        // Each parameter lets go of its own target first, then disconnects, and is deleted last.
        p->RemoveUpdateTarget(p == absent ? static_cast<CParamUpdateTarget*>(&absentSeen) : &servedSeen);
        p->Disconnect();
        delete p;
    }
    pump();
}
