// Change notification: the change list, the clients' registries and the delivery
// of each client's sorted registered changes, registration limits, the debug
// printout, and registry or registration changes made while deliveries run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "paramdb/change_list.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_logger_names.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

using Pair = std::pair<uint32_t, int32_t>;
using Pairs = std::vector<Pair>;

// A < B as unsigned numbers; B has bit 31 set, so a signed comparison would
// put it first.
constexpr uint32_t kA = 0x00004058;
constexpr uint32_t kB = 0x80008054;
constexpr uint32_t kC = 0x0000C054;

struct Call {
    std::string who;
    Pairs records;
};

struct Recorder {
    std::string who;
    std::vector<Call>* calls;
};

int32_t recordCall(void* clientData, int32_t count, CNotifyParamRecordType* records)
{
    auto* r = static_cast<Recorder*>(clientData);
    Call c{r->who, {}};
    for (int32_t i = 0; i < count; ++i)
        c.records.push_back({records[i].paramId, records[i].elem});
    r->calls->push_back(c);
    return 0;
}

int32_t failingNotification(void*, int32_t, CNotifyParamRecordType*)
{
    return 1;
}

bool logHas(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The three registries in delivery order, a change list and its notifier with
// one recording function per client.
class ChangeNotification : public ::testing::Test {
protected:
    ChangeNotification()
    {
        cnotAddRegistry(&mapper);
        cnotAddRegistry(&ui);
        cnotAddRegistry(&gpib);
    }

    void registerRecorders()
    {
        notifier.registerFcnForChangeNotification(DBMS_CLIENT_MAPPER, &mapperRec, recordCall, "mapperNotifier");
        notifier.registerFcnForChangeNotification(DBMS_CLIENT_UI, &uiRec, recordCall, "proxyChangeNotify1");
        notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &gpibRec, recordCall, "gpibChangeNotify");
    }

    void change(std::initializer_list<Pair> pairs)
    {
        for (const Pair& p : pairs) {
            dbmsParameterChangeListType e{p.first, p.second};
            changes.addEntry(&e);
        }
    }

    Pairs listed()
    {
        std::vector<dbmsParameterChangeNoticeType> out(static_cast<size_t>(changes.getListSize()));
        changes.getEntries(out.data());
        Pairs p;
        for (const auto& e : out)
            p.push_back({e.paramId, e.elem});
        std::sort(p.begin(), p.end());
        return p;
    }

    DataRoot root;
    ChangeNotifyRegistry mapper{DBMS_CLIENT_MAPPER};
    ChangeNotifyRegistry ui{DBMS_CLIENT_UI};
    ChangeNotifyRegistry gpib{DBMS_CLIENT_GPIB};
    TmgrParameterChangeList changes;
    TmgrChangeNotify notifier{&changes};
    std::vector<Call> calls;
    Recorder mapperRec{"mapper", &calls};
    Recorder uiRec{"ui", &calls};
    Recorder gpibRec{"gpib", &calls};
};

}  // namespace

TEST_F(ChangeNotification, ChangeListHoldsEachPairOnce)
{
    change({{kB, 3}, {kB, 1}, {kA, -1}, {kB, 3}});
    dbmsParameterChangeListType more[] = {{kA, -1}, {kA, 0}, {kC, 2}};
    changes.addEntries(3, more);
    EXPECT_EQ(changes.getListSize(), 5);
    EXPECT_EQ(listed(), (Pairs{{kA, -1}, {kA, 0}, {kC, 2}, {kB, 1}, {kB, 3}}));
    changes.clearList();
    EXPECT_EQ(changes.getListSize(), 0);
}

TEST_F(ChangeNotification, OnlyTheRegisteringClientHearsItsChangesSortedOnce)
{
    registerRecorders();
    gpib.registerParameter(kB, 3);
    gpib.registerParameter(kB, 1);
    gpib.registerParameter(kA, -1);
    change({{kB, 3}, {kB, 1}, {kA, -1}, {kB, 1}});

    notifier.deliverChangeNotifications(0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, "gpib");
    EXPECT_EQ(calls[0].records, (Pairs{{kA, -1}, {kB, 1}, {kB, 3}}));
    // Delivery leaves the list to the transaction manager.
    EXPECT_EQ(changes.getListSize(), 3);
}

TEST_F(ChangeNotification, EachClientGetsExactlyItsRegisteredChangesInDeliveryOrder)
{
    registerRecorders();
    mapper.registerParameter(kC, 2);
    mapper.registerParameter(kA, -1);
    ui.registerParameter(kA, -1);
    ui.registerParameter(kC, 0);        // element 0 only
    gpib.registerParameter(kA, -1);     // not matched by element 0
    gpib.registerParameter(kB, -1);     // changed nowhere
    change({{kA, 0}, {kC, 2}, {kC, 0}, {kA, -1}, {kC, 1}});

    notifier.deliverChangeNotifications(0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].who, "mapper");
    EXPECT_EQ(calls[0].records, (Pairs{{kA, -1}, {kC, 2}}));
    EXPECT_EQ(calls[1].who, "ui");
    EXPECT_EQ(calls[1].records, (Pairs{{kA, -1}, {kC, 0}}));
    EXPECT_EQ(calls[2].who, "gpib");
    EXPECT_EQ(calls[2].records, (Pairs{{kA, -1}}));

    // A filter (after a rollback, the UI client) reaches that client alone.
    calls.clear();
    notifier.deliverChangeNotifications(DBMS_CLIENT_UI);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, "ui");

    // An empty list calls nobody.
    calls.clear();
    changes.clearList();
    notifier.deliverChangeNotifications(0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ChangeNotification, AllFunctionsOfAClientAreCalledInRegistrationOrder)
{
    Recorder second{"gpib2", &calls};
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &gpibRec, recordCall, "gpibChangeNotify");
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_UI, &uiRec, recordCall, "proxyChangeNotify1");
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &second, recordCall, "gpibChangeNotify");
    gpib.registerParameter(kA, -1);
    change({{kA, -1}});
    notifier.deliverChangeNotifications(0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "gpib");
    EXPECT_EQ(calls[1].who, "gpib2");
}

TEST_F(ChangeNotification, RegistrationLimitsAndFailingFunctionsAreAssertions)
{
    LogCapture log;
    EXPECT_EQ(runInTask([&] {
                  for (int i = 0; i < TMGR_MAX_NOTIFY_REGISTRATIONS; ++i)
                      notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &gpibRec, recordCall,
                                                                "gpibChangeNotify");
              }),
              0);
    EXPECT_EQ(notifier.getNumRegistrations(), 16);
    EXPECT_EQ(runInTask([&] {
                  notifier.registerFcnForChangeNotification(DBMS_CLIENT_UI, &uiRec, recordCall, "x");
              }),
              1);
    EXPECT_TRUE(logHas(log.lines(), "notificationFunctionRegistryFull"));
    EXPECT_EQ(notifier.getNumRegistrations(), 16);

    // All sixteen slots are scanned.
    gpib.registerParameter(kA, -1);
    change({{kA, -1}});
    notifier.deliverChangeNotifications(0);
    EXPECT_EQ(calls.size(), 16u);

    TmgrChangeNotify other(&changes);
    EXPECT_EQ(runInTask([&] {
                  other.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, nullptr, recordCall, nullptr);
              }),
              1);
    EXPECT_TRUE(logHas(log.lines(), "functionName"));
    EXPECT_EQ(other.getNumRegistrations(), 0);

    other.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, nullptr, failingNotification, "bad");
    EXPECT_EQ(runInTask([&] { other.deliverChangeNotifications(0); }), 1);
    EXPECT_TRUE(logHas(log.lines(), "errExecutingNotifyFcn"));
}

TEST_F(ChangeNotification, LongNamesAreCutToTheSlot)
{
    std::string name(300, 'n');
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, nullptr, recordCall, name.c_str());
    EXPECT_EQ(std::strlen(notifier.registration(0).name), TMGR_NOTIFY_NAME_LEN - 1u);
}

TEST_F(ChangeNotification, RegistryUnregistersOneElementOrTheWholeIdentifier)
{
    gpib.registerParameter(kB, 1);
    gpib.registerParameter(kB, 3);
    gpib.registerParameter(kB, -1);
    gpib.registerParameter(kA, 0);
    gpib.registerParameter(kA, 0);
    EXPECT_EQ(gpib.numEntries(), 4);
    gpib.unregisterParameter(kB, 3);
    EXPECT_FALSE(gpib.isParameterRegistered(kB, 3));
    EXPECT_TRUE(gpib.isParameterRegistered(kB, 1));
    gpib.unregisterParameter(kB, -1);   // every element of kB
    EXPECT_FALSE(gpib.isParameterRegistered(kB, 1));
    EXPECT_FALSE(gpib.isParameterRegistered(kB, -1));
    EXPECT_EQ(gpib.numEntries(), 1);
    dbmsParameterChangeNoticeType e{};
    gpib.getEntries(&e);
    EXPECT_EQ(e.paramId, kA);
    EXPECT_EQ(e.elem, 0);
}

TEST_F(ChangeNotification, DebugPrintoutNamesParametersAndClients)
{
    registerRecorders();
    const uint32_t known = dbmsLoggerParamId("acqMgr_acqCount");
    ASSERT_NE(known, 0u);
    ui.registerParameter(known, -1);
    ui.registerParameter(0x7FFFC054, 5);   // in no name table
    change({{known, -1}, {0x7FFFC054, 5}});

    LogCapture log;
    ChangeNotifyDebug = 1;
    ASSERT_EQ(runInTask([&] { notifier.deliverChangeNotifications(0); }), 0);
    ChangeNotifyDebug = 0;
    std::vector<std::string> lines = log.lines();
    char expected[128];
    std::snprintf(expected, sizeof expected, "DB NOTIFY:%32s[%2d] -> %-16s\n", "acqMgr_acqCount", -1, "UI");
    EXPECT_TRUE(logHas(lines, expected));
    EXPECT_TRUE(logHas(lines, "2 string lkup for paramId hash 0x7fffc054 failed\n"));
    // The function is still called with both.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].records.size(), 2u);

    ASSERT_EQ(runInTask([&] { ui.printRegistry(); }), 0);
    EXPECT_TRUE(logHas(log.lines(), " parameter 0x7fffc054, element(s) 5 \n"));
}

// The shell commands take whatever number was typed as the registry: only one of
// the registries on the list is used, anything else gets an error line.
TEST_F(ChangeNotification, ShellCommandsUseOnlyListedRegistries)
{
    gpib.registerParameter(kA, 0);
    ChangeNotifyRegistry unlisted{DBMS_CLIENT_UI};
    ChangeNotifyRegistry* const notRegistries[] = {
        nullptr, &unlisted, reinterpret_cast<ChangeNotifyRegistry*>(&calls)};
    for (ChangeNotifyRegistry* r : notRegistries) {
        SCOPED_TRACE(static_cast<void*>(r));
        testing::internal::CaptureStdout();
        EXPECT_EQ(runInTask([&] {
                      DbgPrintRegistry(r);
                      EXPECT_EQ(DbgAddEntry(r, kB, 1), -1);
                      EXPECT_EQ(DbgRemoveEntry(r, kA, 0), -1);
                  }),
                  0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("DbgPrintRegistry: "), std::string::npos) << out;
        EXPECT_NE(out.find("DbgAddEntry: "), std::string::npos) << out;
        EXPECT_NE(out.find("is not a change-notification registry"), std::string::npos) << out;
    }
    EXPECT_EQ(unlisted.numEntries(), 0);
    EXPECT_TRUE(gpib.isParameterRegistered(kA, 0));
    EXPECT_EQ(DbgAddEntry(&gpib, kB, 1), 0);
    EXPECT_TRUE(gpib.isParameterRegistered(kB, 1));
}

// Clients change their registries from their own tasks while deliveries run; a
// delivery sees each registration whole or not at all and never breaks.
TEST_F(ChangeNotification, RegistryChangesDuringDeliveriesDoNotCorruptThem)
{
    registerRecorders();
    gpib.registerParameter(kA, -1);
    gpib.registerParameter(kB, 7);
    change({{kA, -1}, {kB, 7}, {kC, 1}});

    // Each round builds kC's element set afresh past its first table size and then
    // drops the identifier, while the deliveries look kC up.
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int round = 0; round < 3000; ++round) {
            for (int32_t e = 0; e < 200; ++e)
                gpib.registerParameter(kC, e);
            gpib.unregisterParameter(kC, -1);
        }
        done = true;
    });
    int deliveries = 0;
    while (!done || deliveries < 100) {
        calls.clear();
        notifier.deliverChangeNotifications(0);
        ++deliveries;
        ASSERT_EQ(calls.size(), 1u);
        const Pairs& got = calls[0].records;
        // The stable pairs always, kC only while it was registered.
        if (got.size() == 2)
            ASSERT_EQ(got, (Pairs{{kA, -1}, {kB, 7}}));
        else
            ASSERT_EQ(got, (Pairs{{kA, -1}, {kC, 1}, {kB, 7}}));
    }
    churn.join();
}

namespace {

struct Reentrant {
    ChangeNotifyRegistry* registry;
    TmgrChangeNotify* notifier;
    int calls = 0;
};

int32_t changeRegistriesWhileNotified(void* clientData, int32_t, CNotifyParamRecordType*)
{
    auto* r = static_cast<Reentrant*>(clientData);
    ++r->calls;
    r->registry->registerParameter(kC, r->calls);
    r->registry->unregisterParameter(kA, -1);
    return 0;
}

int32_t countCall(void* clientData, int32_t, CNotifyParamRecordType*)
{
    ++*static_cast<std::atomic<int>*>(clientData);
    return 0;
}

}  // namespace

// A notification function may change registries itself (the mapper adds mapping
// functions); functions registered by other tasks while deliveries run take part
// whole or not at all.
TEST_F(ChangeNotification, RegistrationsMadeDuringADeliveryTakeEffectSafely)
{
    Reentrant re{&gpib, &notifier};
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_MAPPER, &re, changeRegistriesWhileNotified,
                                              "mapperNotifier");
    mapper.registerParameter(kA, -1);
    gpib.registerParameter(kA, -1);
    notifier.registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &gpibRec, recordCall, "gpibChangeNotify");
    change({{kA, -1}, {kC, 1}});
    notifier.deliverChangeNotifications(0);
    EXPECT_EQ(re.calls, 1);
    // The GPIB selection was made after the mapper's function had changed the
    // GPIB registry: kA is gone, kC element 1 is new.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].records, (Pairs{{kC, 1}}));

    // Registrations of functions from another task while deliveries run.
    std::atomic<int> counts[14];
    for (auto& c : counts)
        c = 0;
    ui.registerParameter(kC, 1);
    std::thread registrar([&] {
        for (auto& c : counts) {
            notifier.registerFcnForChangeNotification(DBMS_CLIENT_UI, &c, countCall, "proxyChangeNotify");
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 500; ++i)
        notifier.deliverChangeNotifications(DBMS_CLIENT_UI);
    registrar.join();
    notifier.deliverChangeNotifications(DBMS_CLIENT_UI);
    EXPECT_EQ(notifier.getNumRegistrations(), 16);
    // A delivery that saw a later slot saw every earlier one.
    for (size_t k = 1; k < 14; ++k)
        EXPECT_GE(counts[k - 1].load(), counts[k].load());
    EXPECT_GE(counts[13].load(), 1);
}

// A destroyed registry (a database object's, when the object goes) leaves the
// delivery list; the others keep their order.
TEST_F(ChangeNotification, DestroyedRegistryLeavesTheDeliveryList)
{
    auto onList = [] {
        std::vector<ChangeNotifyRegistry*> out;
        for (CNotifyRegistryNode* n = cnotGetNextRegistry(nullptr); n != nullptr;
             n = cnotGetNextRegistry(n))
            out.push_back(n->registry);
        return out;
    };
    const std::vector<ChangeNotifyRegistry*> before = onList();
    auto* extra = new ChangeNotifyRegistry(DBMS_CLIENT_UI);
    cnotAddRegistry(extra);
    std::vector<ChangeNotifyRegistry*> with = before;
    with.push_back(extra);
    EXPECT_EQ(onList(), with);
    delete extra;
    EXPECT_EQ(onList(), before);
    ASSERT_GE(before.size(), 3u);
    EXPECT_EQ(std::vector<ChangeNotifyRegistry*>(before.end() - 3, before.end()),
              (std::vector<ChangeNotifyRegistry*>{&mapper, &ui, &gpib}));
}
