// The acquisition mapper area with a map layer in the helper's style, running for
// real: committed sets in "tmgr", the layer's mapping function, the fetch in
// "aAcqNetMgr" and a model with its implementor in the executor's pass. Also the
// area's init and hookup on their own.
#include <gtest/gtest.h>

#include <atomic>

#include "executive/tests/bridge_stand_in.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/acq_mapper.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/downmap_helper.h"
#include "mapper/implementor.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/rtl_model.h"
#include "mapper/up_data_sender.h"
#include "mapper_test_support.h"
#include "paramdb/isdb_facade.h"
#include "tmgr_test_support.h"
#include "trigger_devices.h"

using namespace tmgrtest;

namespace {

constexpr uint32_t kItem = 0x470000;   // a group no layer of the block uses

struct LevelRecord {
    int32_t level;
    int32_t arrayElem2;
};

LevelRecord layerRecord;   // the layer's own structure
std::atomic<int> layerRuns{0};

// Publishes its structure, reads committed values only and rewrites every field.
void mapLevel(MapperRtlDataList&, CNotifyParamRecordType)
{
    downmapHelper->publishDataChange(&layerRecord);
    layerRecord.level = dbCheckPoint->getLong(kLevel, dbErrorAssert, 0);
    layerRecord.arrayElem2 = dbCheckPoint->getLongAt(kArray, 2, dbErrorAssert, 0);
    ++layerRuns;
}

void levelMapHookup()
{
    downmapHelper->sendDataThrough(kItem, &layerRecord, sizeof layerRecord);
    downmapHelper->subscribeToChange(kLevel, &mapLevel);
    downmapHelper->subscribeToChangeAt(kArray, 2, &mapLevel);
}

// The block side: what the hardware was last written with.
LevelRecord blockRecord;
std::atomic<int32_t> hardwareLevel{-100}, hardwareElem{-100};

class LevelHardware : public Implementor {
protected:
    void doDeactivate() override {}
    void doActivate() override {}
    void doUpdate() override
    {
        hardwareElem = blockRecord.arrayElem2;
        hardwareLevel = blockRecord.level;
    }
};

class LevelModel : public RtlModel {
public:
    LevelHardware* hardware = new LevelHardware();

protected:
    void doDataChanged() override { hardware->modelChanged(); }
    void doEarlyActivate() override { hardware->activate(); }
    void doEarlyDeactivate() override { hardware->deactivate(); }
};

class AcqMapLayerTest : public TmgrFixture {
protected:
    void SetUp() override
    {
        TmgrFixture::SetUp();
        layerRuns = 0;
        // The boot binds the up-data senders before any block starts: the block's
        // status monitor publishes as soon as it runs.
        ASSERT_EQ(mapperUpQueuesInit(), 0);
        initAcqMapper();
        levelMapHookup();
        mgr = new bridgetest::PullingNetMgr();
        // The block's init sets the trigger hardware to its power-on state through
        // the co-processor link: the board's trigger devices must be ready.
        trigtest::prepareTriggerDevices();
        mgr->setCppNetMgr(acqNetMgrInitBlock(mgr->pidCell()));
        mgr->setProcessChanges(&bridgetest::acqPassProcessChanges);
        rtlMapperHelper->receiveDataInto(kItem, &blockRecord, sizeof blockRecord, RTL_RESET_ACQ);
        model->hookup();
        model->subscribeToData(&blockRecord);
        model->hardware->hookup();
        acqNetMgrHookupBlock();
        hookupAcqMapper();
        acqCppNetMgrStartup();
        model->activate();   // switched on by the first pass
        bridgetest::TheAcqPassTask = new bridgetest::AcqPassTask();
        executorTid = bridgetest::TheAcqPassTask->spawn();
        ASSERT_NE(executorTid, ERROR);
        ASSERT_NE(mgr->spawn(), ERROR);
    }
    void TearDown() override
    {
        acqCppNetMgrStopTasks();   // each test hooks the block up afresh
        TmgrFixture::TearDown();
        for (TASK_ID t : {mgr->taskId(), executorTid}) {
            taskDelete(t);
            vxsimTaskWait(t, 5000);
        }
        DbmsInterfaceLibPtr->mapperRegistry->unregisterParameter(kArray, 2);
    }
    // Waits (generously: the machine may be loaded) until the hardware holds both.
    bool hardwareReaches(int32_t level, int32_t elem)
    {
        for (int k = 0; k < 20 * sysClkRateGet(); ++k) {
            if (hardwareLevel == level && hardwareElem == elem)
                return true;
            taskDelay(1);
        }
        return false;
    }

    bridgetest::PullingNetMgr* mgr = nullptr;
    TASK_ID executorTid = 0;
    LevelModel* model = new LevelModel();
};

}  // namespace

TEST_F(AcqMapLayerTest, CommittedSetsReachTheHardwareThroughTheLayerAndTheModel)
{
    startTmgr();   // the power-up transaction runs each subscription once
    EXPECT_TRUE(hardwareReaches(3, 3));
    EXPECT_EQ(layerRuns.load(), 2);

    Client client;
    client.create(DBMS_CLIENT_GPIB, 10);
    client.send({{kLevel, -1, -7}});
    ASSERT_TRUE(client.waitDone());
    EXPECT_TRUE(hardwareReaches(-7, 3));

    client.send({{kArray, 2, 9}});   // the other subscription: the record stays whole
    ASSERT_TRUE(client.waitDone());
    EXPECT_TRUE(hardwareReaches(-7, 9));
    EXPECT_EQ(layerRuns.load(), 4);

    client.send({{kArray, 1, 5}});   // an element the layer does not map
    ASSERT_TRUE(client.waitDone());
    EXPECT_EQ(layerRuns.load(), 4);
}

TEST(AcqMapper, InitPublishesTheListInMapDllAndHookupBindsItToTheBlock)
{
    dlLibInit();
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: NULL != map_Dll, file ../src/acqMapper.cpp, line 56",
                                     [] { initAcqMapper(); }));
    SYMTAB_ID mapDll = dlReg("Map_Dll", 4);
    ASSERT_NE(mapDll, nullptr);
    initAcqMapper();
    EXPECT_EQ(dlsym(mapDll, "AcqMapperRtlDataList"), &AcqMapperRtlDataList);
    ASSERT_NE(downmapHelper, nullptr);
    EXPECT_EQ(&downmapHelper->getList(), &AcqMapperRtlDataList);
    EXPECT_EQ(AcqMapperRtlDataList.count(), 0);
    EXPECT_EQ(AcqMapperRtlDataList.getCppNetMgr(), nullptr);
    hookupAcqMapper();
    EXPECT_EQ(AcqMapperRtlDataList.getCppNetMgr(), &TheAcqCppNetMgr);
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: EXIT_SUCCESS == returnVal, file ../src/acqMapper.cpp, line 61",
                                     [] { initAcqMapper(); }));   // the name is taken
}
