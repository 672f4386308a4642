// The mapper as a change-notification client: its start-up registers its
// notification function, adding a mapping function registers the pairs it reads,
// and a delivery arms each mapping function of a changed pair once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mapper/mapper_control.h"
#include "mapper/mapper_startup.h"
#include "paramdb/change_list.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"

namespace {

constexpr uint32_t kA = 0x00004058;
constexpr uint32_t kB = 0x0000C054;

class MapperNotification : public ::testing::Test {
protected:
    MapperNotification()
    {
        cnotAddRegistry(&mapperRegistry);
        cnotAddRegistry(&uiRegistry);
        TmgrChangeNotifierPtr = &notifier;
        MapperControlPtr = &control;
    }
    ~MapperNotification() override
    {
        TmgrChangeNotifierPtr = nullptr;
        MapperControlPtr = nullptr;
    }

    void change(uint32_t paramId, int32_t elem)
    {
        dbmsParameterChangeListType e{paramId, elem};
        changes.addEntry(&e);
    }

    ChangeNotifyRegistry mapperRegistry{DBMS_CLIENT_MAPPER};
    ChangeNotifyRegistry uiRegistry{DBMS_CLIENT_UI};
    TmgrParameterChangeList changes;
    TmgrChangeNotify notifier{&changes};
    MapperControl control{&mapperRegistry};
};

}  // namespace

TEST_F(MapperNotification, StartupRegistersTheMapperNotifier)
{
    EXPECT_EQ(mapperStartup(), 0);
    ASSERT_EQ(notifier.getNumRegistrations(), 1);
    const TmgrNotifyRegistration& r = notifier.registration(0);
    EXPECT_EQ(r.clientId.load(), DBMS_CLIENT_MAPPER);
    EXPECT_EQ(r.clientData, &control);
    EXPECT_EQ(r.function, &mapperControlChangeNotification);
    EXPECT_STREQ(r.name, "mapperNotifier");
}

TEST_F(MapperNotification, DeliveryArmsTheMappingFunctionsOfChangedPairsOnce)
{
    ASSERT_EQ(mapperStartup(), 0);
    CNotifyParamRecordType readsAB[] = {{kA, -1}, {kB, 1}};
    CNotifyParamRecordType readsB2[] = {{kB, 2}};
    CNotifyParamRecordType readsB1[] = {{kB, 1}};
    EXPECT_EQ(control.addMappingFunction(2, readsAB), 0);
    EXPECT_EQ(control.addMappingFunction(1, readsB2), 1);
    EXPECT_EQ(control.addMappingFunction(1, readsB1), 2);
    EXPECT_EQ(control.numMappingFunctions(), 3);
    EXPECT_TRUE(mapperRegistry.isParameterRegistered(kA, -1));
    EXPECT_TRUE(mapperRegistry.isParameterRegistered(kB, 2));
    EXPECT_EQ(mapperRegistry.numEntries(), 3);

    // kB element 1 and kA change, element 0 of kB is read by nobody.
    change(kB, 1);
    change(kA, -1);
    change(kB, 0);
    notifier.deliverChangeNotifications(0);
    EXPECT_EQ(control.armedFunctions(), (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(control.isArmed(1));

    // A later change of an armed function's input does not arm it twice.
    changes.clearList();
    change(kB, 2);
    change(kB, 1);
    notifier.deliverChangeNotifications(0);
    EXPECT_EQ(control.armedFunctions(), (std::vector<int32_t>{0, 2, 1}));

    // A delivery for the UI client alone does not reach the mapper.
    MapperControl other(&mapperRegistry);
    MapperControlPtr = &other;
    TmgrChangeNotify uiOnly(&changes);
    uiOnly.registerFcnForChangeNotification(DBMS_CLIENT_MAPPER, &other, mapperControlChangeNotification,
                                            "mapperNotifier");
    other.addMappingFunction(1, readsB2);
    uiOnly.deliverChangeNotifications(DBMS_CLIENT_UI);
    EXPECT_TRUE(other.armedFunctions().empty());
}
