// Test support for the transaction manager: the store started through TmgrInit on
// the small definition (with meta_inProgress), a manager whose constraint results
// a test can force (the real constraint manager still applies the sets), "tmgr"
// run in a kernel task, and clients that wait for their completion call-back.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

#include "diagnostics/error_reporter.h"
#include "mapper/mapper_control.h"
#include "mapper/rtl_data.h"
#include "mapper/mapper_up_data.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_init.h"
#include "platform/dl_lib.h"
#include "platform/nvram_status.h"
#include "semLib.h"
#include "value_test_support.h"
#include "store_test_support.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace tmgrtest {

using namespace storetest;

constexpr uint32_t kMeta = TMGR_META_IN_PROGRESS_ID;

inline std::string tmgrDefinition()
{
    return valueDefinition() +
           "param meta_inProgress 0x00494070 enum list=OFF,ON value=OFF\n";
}

// Forces the constraint result of the next evaluations when set; the sets of the
// batch are applied by the real constraint manager first. A hook runs inside
// every set-list evaluation.
class ScriptedTmgr : public TransactionManager {
public:
    std::atomic<int32_t> forcedResult{-1};
    std::atomic<int32_t> forcedPowerupResult{-1};
    std::function<void()> duringBatch;
    std::atomic<int> evaluations{0};
    std::atomic<int> inEvaluation{0};
    std::atomic<bool> overlapped{false};

    TmgrRequestMessage* queueMessage(int32_t index) const { return requestMessages[index]; }

protected:
    int32_t evaluateConstraints(int32_t mode, int32_t count, ParamIdAndDataType* entries) override
    {
        if (inEvaluation.fetch_add(1) != 0 || !DbmsInterfaceLibPtr->dbmsTransactionInProgress)
            overlapped = true;
        int32_t r = TransactionManager::evaluateConstraints(mode, count, entries);
        if (mode == 0) {
            ++evaluations;
            if (duringBatch)
                duringBatch();
        }
        int32_t forced = mode == 1 ? forcedPowerupResult.load() : forcedResult.load();
        inEvaluation.fetch_sub(1);
        return forced >= 0 ? forced : r;
    }
};

// A client queue with its own semaphore, given by the completion call-back.
struct Client {
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID done = semCCreate(SEM_Q_FIFO, 0);
    std::atomic<int> completions{0};
    std::atomic<TASK_ID> completedIn{0};
    std::vector<int32_t*> values;

    static void complete(void* argument)
    {
        auto* c = static_cast<Client*>(argument);
        c->completedIn = taskIdSelf();
        ++c->completions;
        semGive(c->done);
    }

    void create(uint32_t clientId, uint32_t capacity, int savesDb = 1)
    {
        ASSERT_EQ(TmgrPtr->createInputQueue(clientId, capacity, &Client::complete, this, &queue,
                                            &message, savesDb),
                  0);
    }
    // Sends (paramId, elem, value) sets as one batch of that request type (-1: a
    // type never set); does not wait.
    void send(std::initializer_list<std::tuple<uint32_t, int32_t, int32_t>> sets,
              int32_t type = setReq)
    {
        queue->lockQueue(lockWait);
        message->clearList(false);
        for (auto& [id, elem, v] : sets) {
            auto* value = new int32_t(v);
            values.push_back(value);
            ASSERT_EQ(message->addRequest(id, elem, 4, value, directSet), 0);
        }
        message->setRequestType(static_cast<TmgrRequestTypes>(type));
        queue->sendTransRequest();
    }
    void sendEnum(uint32_t id, uint32_t enumerator)
    {
        queue->lockQueue(lockWait);
        message->clearList(false);
        auto* value = new int32_t(static_cast<int32_t>(enumerator));
        values.push_back(value);
        ASSERT_EQ(message->addRequest(id, -1, 4, value, directSet), 0);
        message->setRequestType(setReq);
        queue->sendTransRequest();
    }
    // true when the completion call-back ran within the time.
    bool waitDone(int ms = 5000)
    {
        return semTake(done, ms * sysClkRateGet() / 1000) == OK;
    }
    ~Client()
    {
        for (int32_t* v : values)
            delete v;
    }
};

// Records what a notification client was told.
struct NotifySpy {
    std::mutex lock;
    std::vector<std::vector<CNotifyParamRecordType>> deliveries;

    static int32_t notify(void* data, int32_t count, CNotifyParamRecordType* records)
    {
        auto* spy = static_cast<NotifySpy*>(data);
        std::lock_guard<std::mutex> hold(spy->lock);
        spy->deliveries.emplace_back(records, records + count);
        return 0;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return deliveries.size();
    }
};

inline _Vx_usr_arg_t runTmgr(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    TmgrTaskInit();
    return 0;
}

// The store made by TmgrInit, then the scripted manager put in its place with the
// mapper's queues on it, a counting mapping function on test_level, and spies on
// the UI and GPIB notifications.
class TmgrFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(definition()));
        {
            // The current-value files of an earlier start.
            std::string dir = root.startupDir();
            dbmsDbObject first(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
            ASSERT_EQ(first.dbmsStart(0x14000), 0);
            int32_t transId = 0;
            first.dbmsBegin(0x14000, &transId);
            first.dbmsCommit(0x14000, transId, 1);
        }
        dlLibInit();
        ASSERT_EQ(TmgrInit(root.startupDir().c_str()), 0);
        TmgrParameterChangeList* changes = TmgrPtr->getChangeList();
        tmgr = new ScriptedTmgr();
        tmgr->setChangeList(changes);
        TmgrPtr = tmgr;
        dlLibInit();
        ASSERT_EQ(mapperInitialize(), 0);
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(
            DBMS_CLIENT_MAPPER, MapperControlPtr, mapperControlChangeNotification, "mapperNotifier");
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_UI, &ui,
                                                                &NotifySpy::notify, "uiSpy");
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_GPIB, &gpib,
                                                                &NotifySpy::notify, "gpibSpy");
        for (ChangeNotifyRegistry* r : {DbmsInterfaceLibPtr->uiRegistry, DbmsInterfaceLibPtr->gpibRegistry}) {
            r->registerParameter(kLevel, -1);
            r->registerParameter(kArray, 1);
        }
        current() = this;
        // Lists and transformers are never freed, as in the firmware.
        auto* list = new MapperRtlDataList();
        MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{kLevel, -1}, *list, &count));
        MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{kArray, 1}, *list, &count));
        for (uint32_t client : {DBMS_CLIENT_GPIB, DBMS_CLIENT_UI})
            ErrorReporterPtr->registerAsInternalReceiver(client, &recordError, this);
        DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
    }

    void TearDown() override
    {
        if (tid != 0) {
            // A batch some other task queued late may still be running: deleting the
            // manager inside it would lose its request list. It stops on its own
            // exit request between batches (not when a test holds it suspended).
            if (!tmgr->hasStopped() && !taskIsSuspended(tid)) {
                tmgr->setExitRequestReceived();
                for (int k = 0; k < 5 * sysClkRateGet() && !tmgr->hasStopped(); ++k)
                    taskDelay(1);
            }
            taskDelete(tid);
            vxsimTaskWait(tid, 5000);
        }
        // The registries stay on the process-wide delivery list: leave them empty.
        for (ChangeNotifyRegistry* r : {DbmsInterfaceLibPtr->mapperRegistry,
                                        DbmsInterfaceLibPtr->uiRegistry,
                                        DbmsInterfaceLibPtr->gpibRegistry}) {
            r->unregisterParameter(kLevel, -1);
            r->unregisterParameter(kArray, 1);
        }
    }

    // A fixture for more parameters extends the small definition.
    virtual std::string definition() const { return tmgrDefinition(); }

    void startTmgr()
    {
        tid = taskSpawn("tmgr", 100, VX_FP_TASK, 256 * 1024, &runTmgr);
        ASSERT_NE(tid, ERROR);
        for (int k = 0; k < 500 && levelMapped == 0; ++k)
            taskDelay(1);   // the power-up transaction runs every mapping function
        ASSERT_EQ(levelMapped.load(), 1);
        levelMapped = 0;
        arrayMapped = 0;
    }

    int32_t checkpoint(uint32_t id, int32_t elem = -1)
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, id, &v, elem), 0);
        return v.longValue;
    }

    static TmgrFixture*& current()
    {
        static TmgrFixture* fixture = nullptr;
        return fixture;
    }
    // The mapping function of both transformers: counts the runs per record.
    static void count(MapperRtlDataList&, CNotifyParamRecordType record)
    {
        ++(record.paramId == kLevel ? current()->levelMapped : current()->arrayMapped);
    }
    static void recordError(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<TmgrFixture*>(argument)->errorsSeen.push_back(errorId);
    }

    DataRoot root;
    ScriptedTmgr* tmgr = nullptr;
    TASK_ID tid = 0;
    NotifySpy ui, gpib;
    std::atomic<int> levelMapped{0}, arrayMapped{0};
    std::vector<uint32_t> errorsSeen;
};

}  // namespace tmgrtest
