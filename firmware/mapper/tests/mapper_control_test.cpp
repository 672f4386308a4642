// The mapper control: which notices arm which transformers, the order in which a
// run calls them, and what every run does to every list (stamp, signal).
#include <gtest/gtest.h>

#include <vector>

#include "kept_for_good.h"
#include "mapper/mapper_control.h"
#include "mapper/mapper_startup.h"
#include "mapper_test_support.h"
#include "paramdb/change_list.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "platform/sequence_tag.h"

namespace {

using maptest::QueueOnlyNetMgr;
using maptest::RecordingCppNetMgr;

struct Call {
    uint32_t id;
    int32_t elem;
    int tag;   // which transformer of a record
    bool executingAll;
};
std::vector<Call>& calls()
{
    static std::vector<Call> c;
    return c;
}

template <int Tag>
void record(MapperRtlDataList&, CNotifyParamRecordType r)
{
    calls().push_back(Call{r.paramId, r.elem, Tag, MapperControlPtr->isExecutingAll()});
}

class MapperControlTest : public ::testing::Test {
protected:
    MapperControlTest()
    {
        calls().clear();
        MapperControlPtr = control;
        bridge->initCppNetMgr(process->pidCell());
        list->registerCppNetMgr(bridge);
    }
    ~MapperControlTest() override { MapperControlPtr = nullptr; }

    MapperTransformer& add(uint32_t id, int32_t elem, MapperMappingFunction fn = &record<0>,
                           MapperRtlDataList* on = nullptr)
    {
        auto* t = new MapperTransformer(CNotifyParamRecordType{id, elem}, on ? *on : *list, fn);
        control->addTransformer(*t);
        return *t;
    }
    void notify(std::vector<CNotifyParamRecordType> records)
    {
        EXPECT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(records.size()), records.data()), 0);
    }

    // Never freed, as in the firmware (list destructors assert).
    ChangeNotifyRegistry* registry = fwtest::keptForGood(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER));
    MapperControl* control = fwtest::keptForGood(new MapperControl(registry));
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    QueueOnlyNetMgr* process = fwtest::keptForGood(new QueueOnlyNetMgr());
    RecordingCppNetMgr* bridge = fwtest::keptForGood(new RecordingCppNetMgr());
};

}  // namespace

TEST_F(MapperControlTest, NoticesArmOnlyTheirOwnElementAndSameRecordRunsInReverseOrderOfAddition)
{
    add(0x300, -1, &record<0>);
    add(0x300, 2, &record<0>);
    add(0x100, 0, &record<1>);
    add(0x100, 0, &record<2>);   // added last, runs first
    EXPECT_TRUE(registry->isParameterRegistered(0x300, -1));
    EXPECT_TRUE(registry->isParameterRegistered(0x300, 2));

    struct Case {
        std::vector<CNotifyParamRecordType> notice;
        std::vector<std::pair<uint32_t, int32_t>> ran;
    } cases[] = {
        {{{0x300, -1}}, {{0x300, -1}}},
        {{{0x300, 2}}, {{0x300, 2}}},
        {{{0x300, 0}}, {}},   // neither -1 nor 2
        {{{0x100, 0}, {0x300, 2}}, {{0x100, 0}, {0x100, 0}, {0x300, 2}}},
    };
    for (const Case& c : cases) {
        calls().clear();
        notify(c.notice);
        control->executeMappingFunctions();
        std::vector<std::pair<uint32_t, int32_t>> ran;
        for (const Call& k : calls())
            ran.emplace_back(k.id, k.elem);
        EXPECT_EQ(ran, c.ran);
    }
    calls().clear();
    notify({{0x100, 0}});
    control->executeMappingFunctions();
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].tag, 2);
    EXPECT_EQ(calls()[1].tag, 1);
}

TEST_F(MapperControlTest, FortyNineArmedRunFromTheListFiftyByTheFullWalkEachOnceInTableOrder)
{
    for (uint32_t id = 1; id <= 60; ++id)
        add(id * 16, -1);
    for (int armed : {49, 50, 60}) {
        calls().clear();
        std::vector<CNotifyParamRecordType> notice;
        for (int k = 0; k < armed; ++k)
            notice.push_back(CNotifyParamRecordType{static_cast<uint32_t>((60 - armed + k + 1) * 16), -1});
        notify(notice);
        control->executeMappingFunctions();
        ASSERT_EQ(calls().size(), static_cast<size_t>(armed)) << armed;
        for (int k = 0; k < armed; ++k)
            EXPECT_EQ(calls()[static_cast<size_t>(k)].id, notice[static_cast<size_t>(k)].paramId);
        // Nothing stays armed: a run without notice calls nobody.
        calls().clear();
        control->executeMappingFunctions();
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(MapperControlTest, EveryRunStampsAndSignalsEveryListOnceARunWithoutNoticeDoesNothing)
{
    add(0x10, -1);
    process->drain();
    const uint64_t before = lastSequenceTag(MAPPER_SEQUENCE_TAG);
    control->executeMappingFunctions();   // no notice
    EXPECT_EQ(lastSequenceTag(MAPPER_SEQUENCE_TAG), before);
    EXPECT_TRUE(process->drain().empty());
    EXPECT_EQ(list->getTransactionId(), 0u);

    // The armed function writes nothing, yet the list gets the run's identifier.
    notify({{0x10, -1}});
    control->executeMappingFunctions();
    const uint64_t first = control->getTransactionId();
    EXPECT_EQ(list->getTransactionId(), first);
    std::vector<NetMgrSignal> signals = process->drain();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].kind, NETMGR_SIG_CHANGE_NOTIFY);

    // The fetch carries element 0 alone.
    auto* receiving = fwtest::keptForGood(new NetMgrRtlDataList());
    bridge->setRtlDataList(receiving);
    bridge->setMapperRtlDataList(list);
    cppNetMgrGetDataFromMapper(bridge);
    signals = process->drain();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].kind, NETMGR_SIG_DATA_ELEMENT_SENT);
    EXPECT_EQ(signals[0].identifier, 0);
    EXPECT_EQ(signals[0].size, 8);
    EXPECT_EQ(signals[1].kind, NETMGR_SIG_END_OF_DATA);
    cppNetMgrHandleDataElementSent(bridge, 0, 8, signals[0].data);
    cppNetMgrAllDataReceived(bridge);
    EXPECT_EQ(receiving->getTransactionId(), first);

    // A full run takes a new identifier without any notice.
    control->executeAllMappingFunctions();
    EXPECT_NE(control->getTransactionId(), first);
    EXPECT_EQ(list->getTransactionId(), control->getTransactionId());
    EXPECT_EQ(process->drain().size(), 1u);
}

TEST_F(MapperControlTest, ExecutingAllHoldsOnlyInsideAFullRun)
{
    add(0x10, -1);
    add(0x20, -1);
    control->executeAllMappingFunctions();
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_TRUE(calls()[0].executingAll && calls()[1].executingAll);
    EXPECT_FALSE(control->isExecutingAll());
    calls().clear();
    notify({{0x20, -1}});
    control->executeMappingFunctions();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_FALSE(calls()[0].executingAll);
}

TEST_F(MapperControlTest, StartupRegistersTheMapperNotifierWhichArmsOnDelivery)
{
    TmgrParameterChangeList changes;
    TmgrChangeNotify notifier(&changes);
    TmgrChangeNotifierPtr = &notifier;
    cnotAddRegistry(registry);
    add(0x40, 1);
    EXPECT_EQ(mapperStartup(), 0);
    ASSERT_EQ(notifier.getNumRegistrations(), 1);
    EXPECT_EQ(notifier.registration(0).clientData, control);
    EXPECT_STREQ(notifier.registration(0).name, "mapperNotifier");
    dbmsParameterChangeListType changed{0x40, 1};
    changes.addEntry(&changed);
    notifier.deliverChangeNotifications(0);
    control->executeMappingFunctions();
    EXPECT_EQ(calls().size(), 1u);
    registry->unregisterParameter(0x40, 1);
    TmgrChangeNotifierPtr = nullptr;
}

TEST_F(MapperControlTest, FullTableAndAFifthListStopWithTheirAssertions)
{
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/mapperClasses.cpp, line 1035", [this] {
        for (int i = 0; i < MAPPER_MAX_TRANSFORMERS; ++i)
            add(static_cast<uint32_t>(0x1000 + i), -1);
        add(0x9999, -1);
    }));
    EXPECT_EQ(control->numTransformers(), MAPPER_MAX_TRANSFORMERS);

    auto* other = fwtest::keptForGood(new MapperControl(registry));
    MapperControlPtr = other;
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: numMapperRtlDataLists != MAX_RTL_DATA_LISTS, file ../src/mapperClasses.cpp, line 1053",
        [other] {
            for (int i = 0; i < 5; ++i)
                other->addTransformer(*new MapperTransformer(0x10u, *new MapperRtlDataList(), &record<0>));
        }));
    EXPECT_EQ(other->listCount(), 5);

    EXPECT_TRUE(maptest::assertsWith("Assertion failed: obj == MapperControlPtr, file ../src/mapperClasses.cpp, line 1267",
                                     [this] { mapperControlDumpTransList(control); }));
}
