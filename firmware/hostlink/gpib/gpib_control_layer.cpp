#include "hostlink/gpib/gpib_control_layer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/error_reporter.h"
#include "diagnostics/event_logger.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/mvl_gpib_driver.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "hostlink/gpib/variable_dictionary.h"
#include "mathmeas/runtime/executor_fp.h"
#include "paramdb/change_notifier.h"
#include "paramdb/change_notify_registry.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr.h"
#include "platform/hw_account.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "shellSym.h"

TASK_ID gpib_taskId = 0;
TASK_ID gpibReader_taskId = 0;
int32_t activePackageId = 0;

namespace {

ParseTreeSrun* gpibParseTable = nullptr;
CPSrun* gpibPortCp = nullptr;
// Package numbers of every tree built, from 1.
std::atomic<int32_t> lastPackageNumber{0};

void gpibTaskBody() { gpibTaskInit(); }

// Places the port on or off line; a refusal stops the firmware.
void placeOnLine(int on)
{
    int retStatus = driver->placeGPIBonOrOffLine(on);
    SYS_ASSERT(retStatus == 0);
}

}  // namespace

int32_t gpibLoadPackage(ParseTreeSrun* tree, GpibPackageLoader loader)
{
    const int32_t package = lastPackageNumber.fetch_add(1) + 1;
    PTErrorSrun error(0);
    tree->loadPackage(loader, package, &error);
    if (error.hasError()) {
        char text[256] = {};
        error.getErrorString(text);
        SYS_syncLogMsg("Parse Table Construction Error: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        SYS_ASSERT(!"gpibLoadPackage");
    }
    return package;
}

int32_t gpibPeekNextPackage() { return lastPackageNumber.load() + 1; }

ParseTreeSrun* gpibGetParseTable() { return gpibParseTable; }

int32_t CurrentInstrumentPackage(const HeaderSrun*) { return activePackageId; }

CPSrun* gpibPortProcessor() { return getCPpointer(0); }

void gpibEveLogEchoMessage(const EveLogEvent* event, char* text, int size)
{
    if (event == nullptr || text == nullptr || size <= 0)
        return;
    // Appended to what the caller has already formatted (the time stamp); a buffer
    // without a terminator within its size is taken as empty.
    size_t used = strnlen(text, static_cast<size_t>(size));
    if (used == static_cast<size_t>(size)) {
        text[0] = '\0';
        used = 0;
    }
    if (used + 1 >= static_cast<size_t>(size))
        return;
    std::strncat(text, event->text,
                 std::min(sizeof event->text, static_cast<size_t>(size) - used - 1));
}

int GpibInit()
{
    int eveLogStatus = EventLoggerPtr != nullptr
                           ? EventLoggerPtr->registerWithLogger(kGpibEventLogClient,
                                                                gpibEveLogEchoMessage)
                           : 1;
    SYS_ASSERT(eveLogStatus == EXIT_SUCCESS);

    SYS_ASSERT(DbmsInterfaceLibPtr != nullptr && DbmsInterfaceLibPtr->gpibRegistry != nullptr);
    DbmsInterfaceLibPtr->gpibRegistry->registerParameter(kGpibMgrAddress, -1);
    DbmsInterfaceLibPtr->gpibRegistry->registerParameter(kGpibMgrMode, -1);

    initLongEnumLists();

    gpibParseTable = new ParseTreeSrun;
    ParseTreeSrun* tree = gpibParseTable;
    gpibLoadPackage(tree, gpibAcquireCmds);
    gpibLoadPackage(tree, gpibAppMenuCmds);
    gpibLoadPackage(tree, gpibMiscCmds);
    gpibLoadPackage(tree, gpibAliasCmds);
    gpibLoadPackage(tree, gpibDisplayCmds);
    gpibLoadPackage(tree, gpibFileSystemCmds);
    gpibLoadPackage(tree, gpibHardcopyCmds);
    gpibLoadPackage(tree, gpibCaliDiagCmds);
    gpibLoadPackage(tree, gpibSaveRecallCmds);
    gpibLoadPackage(tree, gpibTriggerCmds);
    gpibLoadPackage(tree, gpibTriggerSerialCmds);
    if (hwAccount.Scope_allowsVideo)
        gpibLoadPackage(tree, gpibTriggerVideoCmds);
    if (hwAccount.Scope_allowsComm)
        gpibLoadPackage(tree, gpibCommCmds);
    gpibLoadPackage(tree, gpibMeasurementCmds);
    gpibLoadPackage(tree, gpibMathCmds);
    gpibLoadPackage(tree, gpibHistogramCmds);
    gpibLoadPackage(tree, gpibVerticalCmds);
    gpibLoadPackage(tree, gpibMaskCmds);
    gpibLoadPackage(tree, gpibMaskRecallCmds);
    gpibLoadPackage(tree, gpibCursorCmds);
    gpibLoadPackage(tree, gpibHorizontalCmds);
    gpibLoadPackage(tree, gpibZoomCmds);
    gpibLoadPackage(tree, gpibStatusErrorCmds);
    gpibLoadPackage(tree, gpibBackdoorCmds);
    gpibLoadPackage(tree, gpibWaveformCmds);

    CPSrun* cp = new CPSrun(tree, 0, nullptr, nullptr, 0, 0);
    SYS_ASSERT(cp);
    gpibPortCp = cp;
    setCPpointer(0, cp);

    gpibHistoryRecorder = new historyRecorder;
    SYS_ASSERT(gpibHistoryRecorder);
    driver = new MvlGpibDriver(nullptr, cp->getStatusHandler(), nullptr);
    SYS_ASSERT(driver);
    OpcHandler = new OpcStateMachine(cp);
    SYS_ASSERT(OpcHandler);
    AppsVarValueDictPtr = new VariableDictionary;
    return 0;
}

int gpibTaskSpawn()
{
    gpib_taskId = SYS_taskSpawn("gpib", 0, kGpibTaskStackSize, &gpibTaskBody);
    SYS_ASSERT(gpib_taskId != ERROR);
    return 0;
}

int gpibTaskInit()
{
    felmoraSetPriority(0, kGpibTaskPriority);
    setupExecutorToHandleFloatingPointNumbers();

    // appsSemaphore and AppsCmdSemaphore exist from load: events may be reported to
    // the registered processors before this task runs.
    SYS_ASSERT(TmgrChangeNotifierPtr != nullptr && ErrorReporterPtr != nullptr && TmgrPtr != nullptr);
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(kGpibClientPort, nullptr,
                                                            gpibChangeNotify, "gpibChangeNotify");
    int32_t regStatus = ErrorReporterPtr->registerAsExternalReceiver(kGpibClientPort,
                                                                     gpibErrorToReport,
                                                                     ErrorReporterPtr);
    SYS_ASSERT(regStatus == 0);

    GpibTVarsType& tv = gpibPortTVars;
    int32_t retStatus = TmgrPtr->createInputQueue(kGpibClientPort, kGpibBatchCapacity,
                                                  gpibEndOfTransaction, nullptr, &tv.queue,
                                                  &tv.message, 1);
    SYS_ASSERT(retStatus == 0);
    tv.queue->setTransRequest(tv.message);
    tv.message->clearList(true);
    tv.endOfTransaction = vx_sem_open(0);
    retStatus = tv.endOfTransaction != nullptr ? 0 : -1;
    SYS_ASSERT(retStatus == 0);
    tv.idle = 1;
    tv.holdingSets = 0;
    tv.batching = 1;
    tv.owedEndOfTransaction = 0;
    tv.processor = gpibPortCp;
    tv.driver = driver;
    gpibTVars = reinterpret_cast<intptr_t>(&tv);

    // Power-on status clear: the two zeros in one transaction, then 255.
    if (dbDirty->getEnum(kUtilityMgrPsc, dbErrorLog, kDBMSfalse) == kDBMStrue) {
        uint32_t size = 0;
        void* record = gpibMakeNumberRecord(kUtilityMgrEser, 0, 0.0, true, &size);
        gpibAddSetToBatch(kUtilityMgrEser, -1, size, record, driver, GpibNeverEndBatch);
        record = gpibMakeNumberRecord(kUtilityMgrSrer, 0, 0.0, true, &size);
        gpibAddSetToBatch(kUtilityMgrSrer, -1, size, record, driver, GpibNeverEndBatch);
        record = gpibMakeNumberRecord(kUtilityMgrDeser, 255, 255.0, true, &size);
        gpibAddTerminToBatch(kUtilityMgrDeser, -1, size, record);
    }

    gpibInitShadowVars(gpibPortCp, driver);
    tv.batching = dbDirty->getEnum(kUtilityMgrBatchingEnabled, dbErrorLog, kDBMStrue) == kDBMStrue;
    gpibSortEnumTables();
    activePackageId = 1;

    retStatus = driver->setGPIBprimaryAddress(
        static_cast<uint32_t>(dbDirty->getLong(kGpibMgrAddress, dbErrorLog, 1)));
    SYS_ASSERT(retStatus == 0);
    driver->setGpibDMA(1);
    if (dbDirty->getEnum(kGpibMgrMode, dbErrorLog, kGPIBtalkListen) == kGPIBtalkListen)
        placeOnLine(1);
    else if (driver->isGPIBonLine())
        placeOnLine(0);

    TASK_ID writer = ERROR;
    gpibReader_taskId = driver->spawnTasks(&writer);
    retStatus = writer;
    SYS_ASSERT(retStatus != ERROR);
    SYS_ASSERT(gpibReader_taskId != ERROR);

    GpibParser* node = gpibRegisterParser(gpibPortCp, driver);
    gpibPortCp->startup(driver, 1);
    gpibUnregisterParser(node);
    return 0;
}

void gpibInitShadowVars(CPSrun* processor, GenericDriverSrun* drv)
{
    SYS_ASSERT(processor != nullptr);
    processor->headerFlag = dbDirty->getEnum(kUtilityMgrHeader, dbErrorLog, kDBMStrue) == kDBMStrue;
    processor->verboseFlag =
        dbDirty->getEnum(kUtilityMgrVerbose, dbErrorLog, kDBMStrue) == kDBMStrue;
    StatusHandlerSrun* handler = processor->getStatusHandler();
    if (dbDirty->getEnum(kUtilityMgrPsc, dbErrorLog, kDBMSfalse) == kDBMStrue) {
        handler->deviceEventEnable = 255;
        handler->setRegisterEnableMask(SESRRegSrun, 0, drv);
        handler->setRegisterEnableMask(SBRegSrun, 0, drv);
    } else {
        const int32_t eser = dbDirty->getShort(kUtilityMgrEser, dbErrorLog, 0);
        const int32_t srer = dbDirty->getShort(kUtilityMgrSrer, dbErrorLog, 0);
        handler->setRegisterEnableMask(SESRRegSrun, static_cast<uint8_t>(eser), drv);
        handler->setRegisterEnableMask(SBRegSrun, static_cast<uint8_t>(srer), drv);
        handler->deviceEventEnable =
            static_cast<uint16_t>(dbDirty->getShort(kUtilityMgrDeser, dbErrorLog, 255));
    }
}

int32_t gpibChangeNotify(void*, int32_t count, CNotifyParamRecordType* records)
{
    if (driver == nullptr || records == nullptr)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        switch (records[i].paramId) {
        case kGpibMgrAddress: {
            const uint32_t mode = dbCheckPoint->getEnum(kGpibMgrMode, dbErrorLog, kGPIBoffBus);
            const int32_t address = dbCheckPoint->getLong(kGpibMgrAddress, dbErrorLog, 1);
            driver->setGPIBprimaryAddress(static_cast<uint32_t>(address));
            if (mode == kGPIBtalkListen) {
                // The new address takes effect the next time on line.
                driver->placeGPIBonOrOffLine(0);
                driver->placeGPIBonOrOffLine(1);
            }
            break;
        }
        case kGpibMgrMode: {
            const uint32_t mode = dbCheckPoint->getEnum(kGpibMgrMode, dbErrorLog, 0);
            if (mode == kGPIBoffBus)
                driver->placeGPIBonOrOffLine(0);
            else if (mode == kGPIBtalkListen)
                driver->placeGPIBonOrOffLine(1);
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

void gpibErrorToReport(void*, uint32_t errorId, int32_t, int32_t, int32_t)
{
    if (gpibPortCp == nullptr || DbmsInterfaceLibPtr == nullptr)
        return;
    dbmsErrorDbType attributes = {};
    if (DbmsInterfaceLibPtr->dbmsGetErrorDBAttributes(kGpibClientPort, errorId, &attributes) != 0)
        return;
    if (attributes.remoteErrorCode == 0)
        return;
    EEInfoSrun info;
    info.setErrorInfo(attributes.remoteErrorCode, nullptr, nullptr, FalseSrun);
    gpibPortCp->getStatusHandler()->addEvent(info, driver);
}

void gpibPrintHistory(int n)
{
    if (driver != nullptr && gpibHistoryRecorder != nullptr)
        gpibHistoryRecorder->print(n);
}

void gpibDbgAddEvent(int code)
{
    if (gpibPortCp == nullptr)
        return;
    EEInfoSrun info;
    info.setErrorInfo(code, nullptr, nullptr, FalseSrun);
    gpibPortCp->getStatusHandler()->addEvent(info, driver);
}

void gpibDbgMallocRtn(void* partition, long numBytes)
{
    SYS_syncLogMsg("Partition %lx, numBytes %ld\n", reinterpret_cast<_Vx_usr_arg_t>(partition),
                   static_cast<_Vx_usr_arg_t>(numBytes));
    SYS_ASSERT(!"gpibDbgMallocRtn");
}

int gpibPortEnableMask(int which)
{
    if (gpibPortCp == nullptr)
        return -1;
    StatusHandlerSrun* handler = gpibPortCp->getStatusHandler();
    if (which == 4)
        return handler->deviceEventEnable;
    if (which != SESRRegSrun && which != SBRegSrun)
        return -1;
    return handler->registerEnableMask(static_cast<RegisterNameSrun>(which));
}

int gpibHeaderPackage(const char* header)
{
    if (gpibParseTable == nullptr || header == nullptr || header[0] == '\0')
        return -1;
    HeaderSrun parsed;
    ParseStatusSrun status;
    parsed.parseToken(header, static_cast<int>(strnlen(header, MAX_HEADER_SIZE_SRUN)), status);
    if (status.state() != ParseStatusSrun::SuccessSrun)
        return -1;
    HeaderSrun canonical;
    const IABSrun* iab = gpibParseTable->match(parsed, canonical);
    if (iab == nullptr)
        return -1;
    // The package that defined the header first.
    const CommandIABSrun* first = iab->asCommandIAB();
    if (first == nullptr) {
        const auto* package = dynamic_cast<const PackageIABSrun*>(iab);
        first = package != nullptr ? package->member(0) : nullptr;
    }
    return first != nullptr ? first->packageID() : -1;
}

SHELL_FUNC(GpibInit);
SHELL_FUNC(gpibHeaderPackage);
SHELL_FUNC(gpibPortEnableMask);
SHELL_FUNC(gpibPeekNextPackage);
SHELL_FUNC(gpibTaskSpawn);
SHELL_FUNC(gpibPrintHistory);
SHELL_FUNC(gpibDbgAddEvent);
SHELL_FUNC(gpibDbgMallocRtn);
SHELL_FUNC(CurrentInstrumentPackage);
SHELL_VAR(gpib_taskId);
SHELL_VAR(gpibReader_taskId);
SHELL_VAR(activePackageId);
