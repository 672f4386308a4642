// Client batches of absolute sets through an input queue of a running "tmgr" on
// the instrument's definition, against the least cost of the same work: one
// semaphore hand-off to another task and back, with the value copies.
#include <atomic>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "mapper/mapper_startup.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_init.h"
#include "platform/dl_lib.h"
#include "platform/hw_account.h"
#include "platform/nvram_status.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"

namespace {

constexpr int kMaxSets = 100;
// Kernel priority of "tmgr" once it runs (it sets POSIX priority 129).
constexpr int kTmgrPriority = 255 - 129;

struct Target {
    uint32_t paramId;
    int32_t elem;
};

_Vx_usr_arg_t runTmgr(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    TmgrTaskInit();
    return 0;
}

// A set of the element, tried in a transaction that is rolled back, counts no
// change of a persistent-only value.
bool leavesPersistentOnlyValues(dbmsDbObject* db, uint32_t paramId, int32_t elem)
{
    dbmsInOutCurrValueDataType value = {};
    int32_t transId = 0;
    if (db->dbmsGet(DBMS_CLIENT_TMGR, paramId, &value, elem) != 0 ||
        db->dbmsBegin(DBMS_CLIENT_TMGR, &transId) != 0)
        return false;
    value.longValue = value.longValue == 1 ? 2 : 1;
    const bool set = db->dbmsSet(DBMS_CLIENT_TMGR, paramId, &value, elem) == 0;
    const bool persistentOnly = db->pendingNvChanges != 0;
    db->dbmsRollback(DBMS_CLIENT_TMGR, transId);
    return set && !persistentOnly;
}

// Long parameter elements that a set reaches without a constraint or pseudo
// function and whose range holds 1 and 2: every batch flips them between the two.
// Persistent-only elements are left out: a commit that changes one saves the
// current-value files at once, which SavePersistentValues measures on its own.
std::vector<Target> pickTargets(dbmsDbObject* db)
{
    std::vector<Target> targets;
    for (const dbmsHashEntryType& e : db->paramHashTable) {
        if (DBMS_GET_ID_TYPE(e.hashId) != evalLong)
            continue;
        int32_t count = 0;
        if (db->dbmsGetArrayNumElems(e.hashId, &count) != 0)
            continue;
        for (int32_t elem = count < 0 ? -1 : 0; elem < (count < 0 ? 0 : count); ++elem) {
            dbmsParameterHeaderType header = {};
            int32_t low = 0, high = 0;
            if (db->dbmsGetParameterHeaderInfo(e.hashId, elem, &header) != 0 || header.constraintId != 0 ||
                header.functionId != 0 ||
                (header.attributes & (DBMS_ATTR_PSEUDO | DBMS_ATTR_CALL_BEFORE_SET)) != 0 ||
                db->dbmsGetCurrentRange(DBMS_CLIENT_TMGR, e.hashId, &low, &high, elem) != 0 || low > 1 ||
                high < 2)
                continue;
            if (!leavesPersistentOnlyValues(db, e.hashId, elem))
                continue;
            targets.push_back({e.hashId, elem});
            if (targets.size() == kMaxSets)
                return targets;
        }
    }
    mvlbench::fatal("the definition has fewer than 100 plain long parameter elements");
}

// "tmgr" started once for the process as the start-up script does it, with one
// client queue and a change-notification client registered on every target.
struct Tmgr {
    mvlbench::FirmwareDataRoot root{"tmg"};
    std::vector<Target> targets;
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    std::atomic<long> deliveries{0};
    int32_t values[kMaxSets] = {};
    long batches = 0;

    static void complete(void* argument) { semGive(static_cast<Tmgr*>(argument)->done); }
    static int32_t notify(void* argument, int32_t count, CNotifyParamRecordType*)
    {
        if (count > 0)
            ++static_cast<Tmgr*>(argument)->deliveries;
        return 0;
    }
};

Tmgr& tmgr()
{
    static Tmgr* t = [] {
        auto* t = new Tmgr;
        dlLibInit();
        // The time base's constraints size records from a board's waveform memory.
        hwAccount.systemWfmMemSize = 85983232;
        if (TmgrInit(t->root.startupDir().c_str()) != 0 || mapperStartup() != 0)
            mvlbench::fatal("the store does not start on the instrument's definition");
        t->targets = pickTargets(DbmsInterfaceLibPtr);
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_UI, t, &Tmgr::notify,
                                                                "benchNotify");
        for (const Target& target : t->targets)
            DbmsInterfaceLibPtr->uiRegistry->registerParameter(target.paramId, target.elem);
        if (TmgrPtr->createInputQueue(DBMS_CLIENT_GPIB, kMaxSets, &Tmgr::complete, t, &t->queue,
                                      &t->message, 1) != 0)
            mvlbench::fatal("no input queue");
        DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
        if (taskSpawn("tmgr", kTmgrPriority, VX_FP_TASK, 256 * 1024, &runTmgr) == ERROR)
            mvlbench::fatal("cannot spawn tmgr");
        for (int k = 0; k < 10 * sysClkRateGet() && !tmgrPowerupTransactionDone.load(); ++k)
            taskDelay(1);
        if (!tmgrPowerupTransactionDone.load())
            mvlbench::fatal("tmgr did not finish its power-up transaction");
        return t;
    }();
    return *t;
}

void TmgrBatch(benchmark::State& state)
{
    Tmgr& t = tmgr();
    const int n = static_cast<int>(state.range(0));
    const Target last = t.targets[n - 1];
    for (auto _ : state) {
        // Every batch changes every value, so each is committed and notified.
        const int32_t value = ++t.batches % 2 == 0 ? 1 : 2;
        const long deliveriesBefore = t.deliveries.load();
        t.queue->lockQueue(lockWait);
        t.message->clearList(false);
        for (int k = 0; k < n; ++k) {
            t.values[k] = value;
            t.message->addRequest(t.targets[k].paramId, t.targets[k].elem, 4, &t.values[k], directSet);
        }
        t.message->setRequestType(setReq);
        t.queue->sendTransRequest();
        if (semTake(t.done, 10 * sysClkRateGet()) != OK) {
            state.SkipWithError("no completion call-back within 10 s");
            break;
        }
        dbmsInOutCurrValueDataType readBack = {};
        if (DbmsInterfaceLibPtr->dbmsGet(DBMS_CLIENT_TMGR, last.paramId, &readBack, last.elem) != 0 ||
            readBack.longValue != value) {
            state.SkipWithError("the batch's last value was not committed");
            break;
        }
        if (t.deliveries.load() != deliveriesBefore + 1) {
            state.SkipWithError("the batch's change notification was not delivered");
            break;
        }
    }
    state.counters["batches/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    state.counters["sets/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(TmgrBatch)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// The hand-off alone: the client writes its entries and values, another task
// copies them and gives the client back.
struct Echo {
    SEM_ID request = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SEM_ID reply = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ParamIdAndDataType entries[kMaxSets] = {};
    int32_t values[kMaxSets] = {};
    int32_t copied[kMaxSets] = {};
    ParamIdAndDataType copiedEntries[kMaxSets] = {};
    std::atomic<int> count{0};

    static _Vx_usr_arg_t run(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        auto* e = reinterpret_cast<Echo*>(self);
        for (;;) {
            semTake(e->request, WAIT_FOREVER);
            const int n = e->count.load();
            std::memcpy(e->copiedEntries, e->entries, sizeof(ParamIdAndDataType) * n);
            for (int k = 0; k < n; ++k)
                e->copied[k] = *static_cast<const int32_t*>(e->copiedEntries[k].dataPtr);
            semGive(e->reply);
        }
        return 0;
    }
};

Echo& echo()
{
    static Echo* e = [] {
        auto* e = new Echo;
        if (taskSpawn("tBenchEcho", kTmgrPriority, VX_FP_TASK, 64 * 1024, &Echo::run,
                      reinterpret_cast<_Vx_usr_arg_t>(e)) == ERROR)
            mvlbench::fatal("cannot spawn the echo task");
        return e;
    }();
    return *e;
}

void TmgrBatchBaseline(benchmark::State& state)
{
    Tmgr& t = tmgr();   // the same targets
    Echo& e = echo();
    const int n = static_cast<int>(state.range(0));
    long batches = 0;
    for (auto _ : state) {
        const int32_t value = ++batches % 2 == 0 ? 1 : 2;
        for (int k = 0; k < n; ++k) {
            e.values[k] = value;
            e.entries[k] = {};
            e.entries[k].paramId = t.targets[k].paramId;
            e.entries[k].elem = t.targets[k].elem;
            e.entries[k].sizeOfData = 4;
            e.entries[k].dataPtr = &e.values[k];
        }
        e.count.store(n);
        semGive(e.request);
        if (semTake(e.reply, 10 * sysClkRateGet()) != OK) {
            state.SkipWithError("no reply within 10 s");
            break;
        }
        if (e.copied[n - 1] != value) {
            state.SkipWithError("the last value was not copied");
            break;
        }
    }
    state.SetLabel("semaphore hand-off and back + copies");
}
BENCHMARK(TmgrBatchBaseline)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

}  // namespace

MVL_BENCHMARK_MAIN()
