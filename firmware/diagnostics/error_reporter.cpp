#include "diagnostics/error_reporter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_error_db.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

ErrorReporter* ErrorReporterPtr = nullptr;

ErrorReporter::ErrorReporter() { SYS_ASSERT(DbmsInterfaceLibPtr != nullptr); }

int32_t ErrorReporter::addError(uint32_t errorId)
{
    std::lock_guard<std::mutex> hold(lock);
    if (std::find(errorQueue, errorQueue + numQueued, errorId) != errorQueue + numQueued)
        return 0;
    // Dropped without a log line: a transaction that raises this many errors would
    // flood the log; the mark tells it happened.
    if (numQueued >= ERR_REP_MAX_QUEUED) {
        errorQueue[ERR_REP_MAX_QUEUED] = 1;
        return 1;
    }
    errorQueue[numQueued++] = errorId;
    return 0;
}

int32_t ErrorReporter::queuedErrors()
{
    std::lock_guard<std::mutex> hold(lock);
    return numQueued;
}

int32_t ErrorReporter::registerAsInternalReceiver(uint32_t clientId, ErrRepReceiverFn function,
                                                  void* argument)
{
    std::lock_guard<std::mutex> hold(lock);
    if (numInternal == ERR_REP_MAX_RECEIVERS) {
        SYS_logMsg("ErrorReporter:: no room for internal rcvr 0x%lx\n",
                   static_cast<_Vx_usr_arg_t>(clientId));
        return 1;
    }
    internalReceivers[numInternal++] = ErrRepReceiver{clientId, function, argument};
    return 0;
}

int32_t ErrorReporter::registerAsExternalReceiver(uint32_t clientId, ErrRepReceiverFn function,
                                                  void* argument)
{
    std::lock_guard<std::mutex> hold(lock);
    if (numExternal == ERR_REP_MAX_RECEIVERS) {
        SYS_logMsg("ErrorReporter:: no room for external rcvr 0x%lx\n",
                   static_cast<_Vx_usr_arg_t>(clientId));
        return 1;
    }
    externalReceivers[numExternal++] = ErrRepReceiver{clientId, function, argument};
    return 0;
}

void ErrorReporter::callAll(const ErrRepReceiver* table, int32_t count, uint32_t errorId,
                            const int32_t attributes[3])
{
    for (int32_t k = 0; k < count; ++k)
        table[k].function(table[k].argument, errorId, attributes[0], attributes[1], attributes[2]);
}

void ErrorReporter::distributeErrors(int32_t clientId)
{
    std::vector<uint32_t> errors;
    ErrRepReceiver internal[ERR_REP_MAX_RECEIVERS];
    ErrRepReceiver external[ERR_REP_MAX_RECEIVERS];
    int32_t nInternal, nExternal;
    {
        // Receivers run without the lock: they may queue further errors.
        std::lock_guard<std::mutex> hold(lock);
        errors.assign(errorQueue, errorQueue + numQueued);
        numQueued = 0;
        nInternal = numInternal;
        nExternal = numExternal;
        for (int32_t k = 0; k < nInternal; ++k)
            internal[k] = internalReceivers[k];
        for (int32_t k = 0; k < nExternal; ++k)
            external[k] = externalReceivers[k];
    }
    bool internalQueued =
        std::find(errors.begin(), errors.end(), ERR_SYS_INTERNAL_ERROR) != errors.end();
    for (uint32_t errorId : errors) {
        // The table look-up would stop "tmgr" on an id it does not hold: the caller's
        // fault is logged and the client told of an internal error, once.
        if (errSysGetErrorMessage(errorId) == nullptr) {
            SYS_logMsg("ErrorReporter: error id %lu is not in the error table, reported as the "
                       "internal error\n",
                       static_cast<_Vx_usr_arg_t>(errorId));
            if (internalQueued)
                continue;
            internalQueued = true;
            errorId = ERR_SYS_INTERNAL_ERROR;
        }
        dbmsErrorDbType info = {};
        DbmsInterfaceLibPtr->dbmsGetErrorDBAttributes(DBMS_CLIENT_TMGR, errorId, &info);
        const int32_t attributes[3] = {info.remoteErrorCode, info.severity, info.category};
        if (info.category >= 0 && info.category <= 4) {
            for (const ErrRepReceiver* table : {internal, external}) {
                const int32_t n = table == internal ? nInternal : nExternal;
                for (int32_t k = 0; k < n; ++k)
                    if (table[k].clientId == static_cast<uint32_t>(clientId))
                        callAll(&table[k], 1, errorId, attributes);
            }
        } else if (info.category == 5) {
            callAll(internal, nInternal, errorId, attributes);
            callAll(external, nExternal, errorId, attributes);
        } else if (info.category == 6) {
            callAll(external, nExternal, errorId, attributes);
        }
    }
}

int32_t ErrRepAddError(ErrorReporter* reporter, uint32_t errorId)
{
    return reporter->addError(errorId);
}

int32_t ErrRepRegisterAsInternalReceiver(ErrorReporter* reporter, uint32_t clientId,
                                         ErrRepReceiverFn function, void* argument)
{
    return reporter->registerAsInternalReceiver(clientId, function, argument);
}

int32_t ErrRepRegisterAsExternalReceiver(ErrorReporter* reporter, uint32_t clientId,
                                         ErrRepReceiverFn function, void* argument)
{
    return reporter->registerAsExternalReceiver(clientId, function, argument);
}

int32_t ErrorReporter::externalReceiverCount()
{
    std::lock_guard<std::mutex> hold(lock);
    return numExternal;
}

void ErrorReporter::dbgPrintQueue()
{
    uint32_t slots[ERR_REP_MAX_QUEUED + 1];
    int32_t queued;
    {
        std::lock_guard<std::mutex> hold(lock);
        std::copy(errorQueue, errorQueue + ERR_REP_MAX_QUEUED + 1, slots);
        queued = numQueued;
    }
    for (int32_t k = 0; k <= ERR_REP_MAX_QUEUED; ++k)
        std::printf("%d\t%u%s\n", static_cast<int>(k), static_cast<unsigned>(slots[k]),
                    k == queued ? " <-----QueuePointer" : "");
    std::fflush(stdout);
}

// Kernel shell: the reporter's queue.
void dbgPrintQueue()
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->dbgPrintQueue();
}

SHELL_FUNC(dbgPrintQueue);

// Kernel shell: the external error receivers registered so far.
int errorReporterExternalReceivers()
{
    return ErrorReporterPtr != nullptr ? ErrorReporterPtr->externalReceiverCount() : 0;
}

SHELL_FUNC(errorReporterExternalReceivers);
