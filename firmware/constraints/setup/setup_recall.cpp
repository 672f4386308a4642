// Recalling a set-up in two passes: the first (a change of the recall selector)
// checks the request and recalls the factory set-up, so the whole database is
// re-evaluated from factory values; the second (a notice of the recall-in-progress
// flag, force-set by setupRecall2 in the re-evaluation) applies the slot or file.
#include <cstdlib>

#include "constraints/constraint_support.h"
#include "constraints/setup/setup_constraint_support.h"
#include "constraints/setup/setup_constraints.h"
#include "paramdb/change_notify_records.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/setup_slot_names.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

using namespace setupcons;

namespace {

constexpr int kInputDefaultsFirst = 12;

// The recall's first pass. 0x1001 once the factory values are in.
int32_t startRecall(uint32_t selector, const dbmsNString& fileName)
{
    if (selector == kDone)
        return 0;
    if (selector == kSetupFile) {
        char path[DBMS_NSTRING_MAX_CHARS + 1];
        uint32_t error = checkClientFileName(fileName, path);
        if (error == 0) {
            int32_t check = DbmsInterfaceLibPtr->dbmsCheckForValidSetupDB(path);
            // The file is the client's: a code the check gives for it refuses the
            // recall with the error it stands for.
            if (check != 0)
                error = errorOfFileCode(check, kErrNotFound);
        }
        if (error != 0) {
            reportError(error);
            return 1;
        }
    }
    int32_t status = 0;
    int32_t exitCode = DbmsInterfaceLibPtr->dbmsRecallFactoryFile(&status);
    SYS_ASSERT(exitCode == EXIT_SUCCESS);
    return 0x1001;
}

}  // namespace

// args: notice count, notices, out recall selector, out slot states[11], three
// enumerators, a string and four enumerators left alone, the input defaults group
// (args[12] to args[19]), in file name, force-set flag A, force-set flag B.
int32_t setupRecall(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 23);
    // Both triggers at once (a client's batch writing the recall flag beside the
    // selector) is not a recall: refused, so "tmgr" goes on.
    if (cfNoticeCount(args) != 1)
        return 1;
    const dbmsParameterChangeNoticeType* notice = cfNotices(args);
    uint32_t* selector = static_cast<uint32_t*>(args[2]);
    const uint32_t* states = static_cast<const uint32_t*>(args[3]);
    const dbmsNString* fileName = static_cast<const dbmsNString*>(args[20]);
    int32_t* flagA = static_cast<int32_t*>(args[21]);
    int32_t* flagB = static_cast<int32_t*>(args[22]);

    if (notice->paramId == kRecallParam)
        return startRecall(*selector, *fileName);
    if (notice->paramId != kRecallInProgressParam) {
        CF_UNEXPECTED_NOTICE();
        return 1;
    }

    char path[DBMS_NSTRING_MAX_CHARS + 1];
    int32_t result = 0;
    if (*selector == kSetupFile) {
        uint32_t error = checkClientFileName(*fileName, path);
        if (error != 0) {
            reportError(error);
            return 1;
        }
        DbmsInterfaceLibPtr->dbmsRecallSetupFile(path, &result);
        uint32_t recall = 0;
        int32_t status = DbmsInterfaceLibPtr->dbmsGetCurrentValue(ISDB_DIRTY_ACCESS_WORD, kRecallParam, &recall, -1);
        SYS_ASSERT(status == 0);
        if (recall == kDone)
            *flagB = 1;
    } else if (states[setupEnum2ArrayPos(*selector)] == kSetupUser) {
        setupGetName(*selector, path);
        DbmsInterfaceLibPtr->dbmsRecallSetupFile(path, &result);
    } else {
        *selector = kDone;
        *flagA = -9;
        writeInputDefaults(args, kInputDefaultsFirst);
        return 0;
    }

    *selector = kDone;
    switch (result) {
    case 0x100:
        reportError(kErrPartialRecall);
        [[fallthrough]];
    case 0:
        *flagA = -9;
        return 0x1000;
    case DBMS_FILE_CRC_WRONG:
    case DBMS_CANT_READ_HEADER:
        reportError(kErrNotASetup);
        return 1;
    case DBMS_SETUP_ERROR_161:
        reportError(kErrNotFound);
        return 1;
    default:
        SYS_logMsg("unrecognized error %#x\n", static_cast<_Vx_usr_arg_t>(result));
        reportError(kErrNotFound);
        return 1;
    }
}

// args: notice count, notices, three standard-selection records, the acquisition
// mode selections A2 and A1 and the gating selection G (enumeration-list records),
// in recall selector, force-set flag (the recall-in-progress flag).
int32_t setupRecall2(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 10);
    dbmsRWEnumListType* standards[3] = {static_cast<dbmsRWEnumListType*>(args[2]),
                                        static_cast<dbmsRWEnumListType*>(args[3]),
                                        static_cast<dbmsRWEnumListType*>(args[4])};
    dbmsRWEnumListType* modes[2] = {static_cast<dbmsRWEnumListType*>(args[5]),
                                    static_cast<dbmsRWEnumListType*>(args[6])};
    dbmsRWEnumListType* gating = static_cast<dbmsRWEnumListType*>(args[7]);
    uint32_t selector = *static_cast<const uint32_t*>(args[8]);
    int32_t* recallInProgress = static_cast<int32_t*>(args[9]);

    if (selector != kDone) {
        // The recall still has its second pass to go; older set-ups may hold values
        // that the lists no longer offer, so they are let in until it is done.
        *recallInProgress = 1;
        if (selector == kSetupFile)
            for (dbmsRWEnumListType* list : standards)
                for (int32_t i = 0; i < list->list.numValues; ++i)
                    list->setEnable(list->list.values[i], true);
        gating->setEnable(kGatingZoom, true);
        for (dbmsRWEnumListType* mode : modes) {
            mode->setEnable(kOff, true);
            mode->setEnable(kAcqAuto, true);
        }
        return 0;
    }
    if (gating->currentValue == kGatingZoom)
        gating->currentValue = kZoom1;
    gating->setEnable(kGatingZoom, false);
    for (dbmsRWEnumListType* mode : modes) {
        if (mode->currentValue == kOff)
            mode->currentValue = kAcqIt;
        else if (mode->currentValue == kAcqAuto)
            mode->currentValue = kAcqEt;
        mode->setEnable(kOff, false);
        mode->setEnable(kAcqAuto, false);
    }
    return 0;
}
