#include "gpib_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "diagnostics/error_reporter.h"
#include "diagnostics/event_logger.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "hostlink/gpib/variable_dictionary.h"
#include "instrument_definition_source.h"
#include "mathmeas/compiler/mathmeas_libraries.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_constraint_call.h"
#include "paramdb/tmgr_init.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "paramdb/tmgr_startup.h"
#include "platform/dl_lib.h"
#include "platform/hw_account.h"
#include "platform/nvram_status.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/tests/memory_driver_srun.h"
#include "semLib.h"
#include "store_test_support.h"
#include "taskLib.h"
#include "taskVarLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace cmdtest {

std::vector<GroupLoader> allGroups()
{
    return {gpibAcquireCmds,     gpibAppMenuCmds,        gpibMiscCmds,        gpibAliasCmds,
            gpibDisplayCmds,     gpibFileSystemCmds,     gpibHardcopyCmds,    gpibCaliDiagCmds,
            gpibSaveRecallCmds,  gpibTriggerCmds,        gpibTriggerSerialCmds, gpibTriggerVideoCmds,
            gpibCommCmds,        gpibMeasurementCmds,    gpibMathCmds,        gpibHistogramCmds,
            gpibVerticalCmds,    gpibMaskCmds,           gpibMaskRecallCmds,  gpibCursorCmds,
            gpibHorizontalCmds,  gpibZoomCmds,           gpibStatusErrorCmds, gpibBackdoorCmds,
            gpibWaveformCmds};
}

namespace {

constexpr int kWaitMs = 30000;

int ticks(int ms) { return ms * sysClkRateGet() / 1000 + 1; }

_Vx_usr_arg_t tmgrBody(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                       _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    TmgrTaskInit();
    return 0;
}

}  // namespace

// The store, "tmgr" and the objects the GPIB start-up makes.
struct GpibHarness::Store {
    storetest::DataRoot root;
    ParseTreeSrun* tree = nullptr;
    TASK_ID tmgrTask = 0;
    // A client of its own for put().
    TmgrInputQueue* queue = nullptr;
    TmgrRequestMessage* message = nullptr;
    SEM_ID applied = semCCreate(SEM_Q_FIFO, 0);
    // The change spy: a registry and a client of its own, so that it hears of
    // committed transactions only (a refused one is shown to the UI alone).
    std::unique_ptr<ChangeNotifyRegistry> spyRegistry;
    std::mutex journalLock;
    std::vector<std::vector<Change>> journal;

    static void appliedCallBack(void* self) { semGive(static_cast<Store*>(self)->applied); }

    // Read in "tmgr" during the delivery: the check point holds the transaction's values.
    static int64_t committedNumber(const CNotifyParamRecordType& r)
    {
        const bool whole = r.elem < 0;
        const auto elem = static_cast<uint32_t>(r.elem);
        switch (gpibValueType(r.paramId)) {
        case 20: return whole ? dbCheckPoint->getShort(r.paramId, dbErrorLog, 0)
                              : dbCheckPoint->getShortAt(r.paramId, elem, dbErrorLog, 0);
        case 21: return whole ? dbCheckPoint->getLong(r.paramId, dbErrorLog, 0)
                              : dbCheckPoint->getLongAt(r.paramId, elem, dbErrorLog, 0);
        case 22: return whole ? dbCheckPoint->getLongLong(r.paramId, dbErrorLog, 0)
                              : dbCheckPoint->getLongLongAt(r.paramId, elem, dbErrorLog, 0);
        case 28: return whole ? dbCheckPoint->getEnum(r.paramId, dbErrorLog, 0)
                              : dbCheckPoint->getEnumAt(r.paramId, elem, dbErrorLog, 0);
        default: return 0;
        }
    }

    static int32_t spyNotified(void* self, int32_t count, CNotifyParamRecordType* records)
    {
        auto* store = static_cast<Store*>(self);
        std::vector<Change> changes;
        for (int32_t k = 0; k < count; ++k)
            changes.push_back({records[k].paramId, records[k].elem, committedNumber(records[k])});
        std::lock_guard<std::mutex> hold(store->journalLock);
        store->journal.push_back(std::move(changes));
        return 0;
    }

    void start()
    {
        // The inventory of the simulated board (board 7, 128 MiB less the 46 MiB the
        // system keeps), which the horizontal constraints size record lengths from;
        // nothing here probes the hardware.
        hwAccount.Acq_boardID = 7;
        hwAccount.Cpu_memActual = 0x08000000;
        hwAccount.systemWfmMemSize = 0x08000000 - 0x2E00000;
        // The compiler's libraries, as the start-up script builds them before "tmgr"
        // compiles anything (once per program).
        if (pitelmMathMeasIteratorLibRoot == nullptr)
            MathMeasCreateTheMathandMeasurementLibraries();
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF",
                             storetest::compile(storetest::instrumentDefinitionSource()));
        dlLibInit();
        ASSERT_EQ(TmgrInit(root.startupDir().c_str()), 0);
        // The earlier harness's objects stay reachable, as they do on the board.
        static auto* earlier = new std::vector<const void*>;
        earlier->insert(earlier->end(), {TmgrPtr, DbmsInterfaceLibPtr, dbCheckPoint, dbDirty, dbFactory,
                                       TmgrChangeNotifierPtr, TmgrConstraintMgrPtr, ErrorReporterPtr, EventLoggerPtr});
        DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
        ASSERT_EQ(TmgrPtr->createInputQueue(kGpibClientChannel, kGpibBatchCapacity, &appliedCallBack, this,
                                            &queue, &message, 1),
                  0);
    }

    void runTmgr()
    {
        // The flag of an earlier harness's power-up would stand for this one's.
        tmgrPowerupTransactionDone.store(false);
        tmgrTask = taskSpawn("tmgr", 100, VX_FP_TASK, 256 * 1024, &tmgrBody);
        ASSERT_NE(tmgrTask, ERROR);
        for (int k = 0; k < kWaitMs && tmgrPowerupComplete() == 0; ++k)
            taskDelay(1);
        ASSERT_EQ(tmgrPowerupComplete(), 1) << "the power-up transaction did not finish";
    }

    ~Store()
    {
        if (tmgrTask != 0 && tmgrTask != ERROR) {
            taskDelete(tmgrTask);
            vxsimTaskWait(tmgrTask, 5000);
        }
        // The registry leaves the process-wide delivery list with "tmgr" gone.
        spyRegistry.reset();
        semDelete(applied);
    }
};

// A channel task's state: its processor, the in-memory driver of the message it
// reads (one per message: a driver that has reported the end of its input stays
// at the end) and its batch.
struct GpibHarness::Channel {
    int index = 0;
    std::unique_ptr<parsertest::MemoryDriverSrun> driver = std::make_unique<parsertest::MemoryDriverSrun>();
    CPSrun* cp = nullptr;
    GpibTVarsType tv;
    GpibParser* node = nullptr;
    std::atomic<int> transactions{0};
    SEM_ID job = semCCreate(SEM_Q_FIFO, 0);
    SEM_ID done = semCCreate(SEM_Q_FIFO, 0);
    std::atomic<bool> stopping{false};
    TASK_ID task = 0;
    bool busy = false;
    bool errorsReported = false;

    static void endOfTransaction(void* self)
    {
        auto* c = static_cast<Channel*>(self);
        ++c->transactions;
        vx_sem_post(c->tv.endOfTransaction);
    }

    // The error reporter's receiver of the channel's client, as the GPIB tasks
    // register theirs: an error with a remote code becomes an event of the channel.
    static void errorReported(void* self, uint32_t, int32_t remoteErrorCode, int32_t, int32_t)
    {
        auto* c = static_cast<Channel*>(self);
        if (remoteErrorCode == 0)
            return;
        EEInfoSrun event;
        event.setErrorInfo(remoteErrorCode, nullptr, nullptr, FalseSrun);
        // The registry's lock keeps the channel's current driver while the event goes.
        gpibLockParserRegistry();
        c->cp->getStatusHandler()->addEvent(event, c->tv.driver);
        gpibUnlockParserRegistry();
    }

    static _Vx_usr_arg_t body(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        auto* c = reinterpret_cast<Channel*>(self);
        taskVarAdd(0, &gpibTVars);
        taskVarSet(0, &gpibTVars, reinterpret_cast<intptr_t>(&c->tv));
        for (;;) {
            semTake(c->job, WAIT_FOREVER);
            if (c->stopping)
                break;
            // Reads until the driver has no more input: one message.
            c->cp->startup(c->driver.get(), 1);
            semGive(c->done);
        }
        taskVarDelete(0, &gpibTVars);
        return 0;
    }
};

GpibHarness::GpibHarness(const std::vector<GroupLoader>& groups, int count) : store(std::make_unique<Store>())
{
    store->start();
    if (::testing::Test::HasFatalFailure())
        return;
    // The shared lists, the keyword tree and the enumeration orders, as GpibInit
    // and the "gpib" task make them at every start: the lists follow the inventory
    // the test has set, not that of an earlier harness in the program.
    initLongEnumLists();
    gpibSortEnumTables();
    store->tree = new ParseTreeSrun;
    for (GroupLoader loader : groups)
        gpibLoadPackage(store->tree, loader);
    if (AppsVarValueDictPtr == nullptr)
        AppsVarValueDictPtr = new VariableDictionary;

    for (int k = 0; k < count; ++k) {
        auto c = std::make_unique<Channel>();
        c->index = k;
        c->cp = new CPSrun(store->tree, 0, nullptr, nullptr, 0, 0);
        const uint32_t client = k == 0 ? kGpibClientPort : kGpibClientChannel;
        EXPECT_EQ(TmgrPtr->createInputQueue(client, kGpibBatchCapacity, &Channel::endOfTransaction, c.get(),
                                            &c->tv.queue, &c->tv.message, 1),
                  0);
        c->tv.queue->setTransRequest(c->tv.message);
        c->tv.message->clearList(true);
        c->tv.endOfTransaction = vx_sem_open(0);
        c->tv.processor = c->cp;
        c->tv.driver = c->driver.get();
        if (k < 2)
            setCPpointer(k, c->cp);
        c->node = gpibRegisterParser(c->cp, c->driver.get());
        channels.push_back(std::move(c));
    }
    // The run/stop constraint of the power-up transaction marks its operation.
    if (!channels.empty())
        OpcHandler = new OpcStateMachine(channels[0]->cp);
    store->runTmgr();
    for (auto& c : channels) {
        c->task = taskSpawn("tGpibHarness", 100, VX_FP_TASK, 256 * 1024, &Channel::body,
                            reinterpret_cast<_Vx_usr_arg_t>(c.get()));
        EXPECT_NE(c->task, ERROR);
    }
}

GpibHarness::~GpibHarness()
{
    for (auto& c : channels) {
        if (c->busy)
            finish(c->index);
        c->stopping = true;
        semGive(c->job);
        if (c->task != 0 && c->task != ERROR) {
            EXPECT_EQ(vxsimTaskWait(c->task, kWaitMs), 0);
        }
        gpibUnregisterParser(c->node);
        if (c->index < 2)
            setCPpointer(c->index, nullptr);
    }
    // The machine refers to channel 0's processor; it stays reachable, as the
    // store's objects do.
    static auto* earlierOpc = new std::vector<OpcStateMachine*>;
    earlierOpc->push_back(OpcHandler);
    OpcHandler = nullptr;
    // "tmgr" stops before the channels' queues and processors go.
    ParseTreeSrun* tree = store->tree;
    store.reset();
    for (auto& c : channels) {
        delete c->cp;
        vx_sem_close(c->tv.endOfTransaction);
        semDelete(c->job);
        semDelete(c->done);
    }
    delete tree;
}

void GpibHarness::start(int channel, const std::string& message)
{
    Channel& c = *channels.at(static_cast<size_t>(channel));
    ASSERT_FALSE(c.busy) << "channel " << channel << " is still reading a message";
    c.busy = true;
    // The new driver takes the old one's place in the registry before the old goes,
    // so events from other channels always find a live driver.
    auto next = std::make_unique<parsertest::MemoryDriverSrun>();
    next->input(message + "\n");
    gpibLockParserRegistry();
    gpibUnregisterParser(c.node);
    c.node = gpibRegisterParser(c.cp, next.get());
    c.tv.driver = next.get();
    c.driver.swap(next);
    gpibUnlockParserRegistry();
    semGive(c.job);
}

std::string GpibHarness::finish(int channel)
{
    Channel& c = *channels.at(static_cast<size_t>(channel));
    if (!c.busy)
        return std::string();
    EXPECT_EQ(semTake(c.done, ticks(kWaitMs)), OK) << "channel " << channel << " did not finish its message";
    c.busy = false;
    return c.driver->bytes();
}

std::string GpibHarness::send(int channel, const std::string& message)
{
    start(channel, message);
    return finish(channel);
}

std::string GpibHarness::ask(int channel, const std::string& message)
{
    std::string answer = send(channel, message);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

int GpibHarness::transactions(int channel) const { return channels.at(static_cast<size_t>(channel))->transactions; }

std::vector<Event> GpibHarness::events(int channel)
{
    Channel& c = *channels.at(static_cast<size_t>(channel));
    StatusHandlerSrun* handler = c.cp->getStatusHandler();
    handler->syncQueueSESR(c.driver.get());
    std::vector<Event> out;
    while (handler->numEvents() > 0) {
        EEInfoSrun e;
        handler->getEvent(e, c.driver.get());
        out.push_back({e.errorCode(), e.secondaryString() != nullptr ? e.secondaryString() : ""});
    }
    return out;
}

std::vector<int32_t> GpibHarness::eventCodes(int channel)
{
    std::vector<int32_t> codes;
    for (const Event& e : events(channel))
        codes.push_back(e.code);
    return codes;
}

CPSrun& GpibHarness::processor(int channel) { return *channels.at(static_cast<size_t>(channel))->cp; }

void GpibHarness::setBatching(int channel, bool on)
{
    channels.at(static_cast<size_t>(channel))->tv.batching = on ? 1 : 0;
}

ParseTreeSrun& GpibHarness::tree() { return *store->tree; }

namespace {
// The spy's client identifier: no client of the instrument has it.
constexpr uint32_t kSpyClient = 0x7A000;
}  // namespace

void GpibHarness::reportErrors()
{
    for (auto& c : channels)
        if (c->index < 2 && !c->errorsReported) {
            const uint32_t client = c->index == 0 ? kGpibClientPort : kGpibClientChannel;
            EXPECT_EQ(ErrorReporterPtr->registerAsExternalReceiver(client, &Channel::errorReported, c.get()), 0);
            c->errorsReported = true;
        }
}

void GpibHarness::watch(uint32_t parameter, int32_t element)
{
    if (!store->spyRegistry) {
        store->spyRegistry = std::make_unique<ChangeNotifyRegistry>(kSpyClient);
        cnotAddRegistry(store->spyRegistry.get());
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(kSpyClient, store.get(), &Store::spyNotified,
                                                                "gpibHarnessSpy");
    }
    store->spyRegistry->registerParameter(parameter, element);
}

std::vector<std::vector<Change>> GpibHarness::journal()
{
    std::lock_guard<std::mutex> hold(store->journalLock);
    return std::exchange(store->journal, {});
}

namespace {

dbmsInOutCurrValueDataType committed(uint32_t parameter, int32_t element)
{
    dbmsInOutCurrValueDataType v = {};
    EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(kGpibClientChannel, parameter, &v, element), 0)
        << std::hex << parameter;
    return v;
}

}  // namespace

int64_t GpibHarness::number(uint32_t parameter, int32_t element) const
{
    const dbmsInOutCurrValueDataType v = committed(parameter, element);
    switch (gpibValueType(parameter)) {
    case 20: return v.shortValue;
    case 22: return v.llongValue;
    case 28: return v.enumValue;
    default: return v.longValue;
    }
}

double GpibHarness::real(uint32_t parameter, int32_t element) const
{
    const dbmsInOutCurrValueDataType v = committed(parameter, element);
    return gpibValueType(parameter) == 23 || gpibValueType(parameter) == 30 ? v.floatValue : v.doubleValue;
}

std::string GpibHarness::text(uint32_t parameter, int32_t element) const
{
    dbmsInOutCurrValueDataType v = committed(parameter, element);
    std::string s;
    if (v.stringValue != nullptr) {
        s.assign(v.stringValue->chars, strnlen(v.stringValue->chars, sizeof v.stringValue->chars));
        std::free(v.stringValue);
    }
    return s;
}

void GpibHarness::put(uint32_t parameter, int64_t value, int32_t element)
{
    putRecord(parameter, value, static_cast<double>(value), true, element);
}

void GpibHarness::putReal(uint32_t parameter, double value, int32_t element)
{
    putRecord(parameter, static_cast<int64_t>(value), value, false, element);
}

void GpibHarness::putRecord(uint32_t parameter, int64_t longValue, double doubleValue, bool isInteger,
                            int32_t element)
{
    uint32_t size = 0;
    void* record = gpibMakeNumberRecord(parameter, longValue, doubleValue, isInteger, &size);
    ASSERT_NE(record, nullptr);
    store->queue->lockQueue(lockWait);
    store->message->clearList(true);
    ASSERT_EQ(store->message->addRequest(parameter, element, size, record, directSet), 0);
    store->message->setRequestType(setReq);
    store->queue->setTransRequest(store->message);
    store->queue->sendTransRequest();
    ASSERT_EQ(semTake(store->applied, ticks(kWaitMs)), OK);
    store->message->clearList(true);
}

}  // namespace cmdtest
