// Saving the working values to a slot or a client-named file, and deleting slots.
#include <cstring>

#include "constraints/setup/setup_constraint_support.h"
#include "constraints/setup/setup_constraints.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_setup_file.h"
#include "platform/setup_slot_names.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

using namespace setupcons;

namespace {

// A client's name for a file of its own: a name of the store's files would make
// the store act on a slot (or its own files) behind the slot states' back.
uint32_t checkClientFileToWrite(const dbmsNString& name, char* path)
{
    uint32_t error = checkClientFileName(name, path);
    if (error == 0 && dbmsIsStoreFileName(path))
        error = kErrMediaProtected;
    return error;
}

}  // namespace

// args: notice count, notices, out save selector, out slot states[11], out status,
// out slot labels[10], in file name.
int32_t setupSave(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 7);
    uint32_t* command = static_cast<uint32_t*>(args[2]);
    uint32_t* states = static_cast<uint32_t*>(args[3]);
    uint32_t* status = static_cast<uint32_t*>(args[4]);
    dbmsNString* labels = static_cast<dbmsNString*>(args[5]);
    const dbmsNString* fileName = static_cast<const dbmsNString*>(args[6]);
    if (*command == kDone)
        return 0;
    char path[DBMS_NSTRING_MAX_CHARS + 1];
    *status = kDone;

    int position = -1;
    uint32_t oldState = 0;
    dbmsNString oldLabel = {};
    if (*command == kSetupFile) {
        uint32_t error = checkClientFileToWrite(*fileName, path);
        if (error != 0) {
            reportError(error);
            return 1;
        }
    } else {
        setupGetName(*command, path);
        position = setupEnum2ArrayPos(*command);
        oldState = states[position];
        states[position] = kSetupUser;
        if (position >= 1) {
            oldLabel = labels[position - 1];
            if (isFactoryLabel(labels[position - 1]))
                labels[position - 1].fillWith("User");
        }
    }

    int32_t code = 0;
    DbmsInterfaceLibPtr->dbmsSaveSetupFile(path, &code);
    *command = kDone;
    if (code == 0) {
        *status = kSuccess;
        return 0;
    }
    SYS_ASSERT(code != 1);
    if (code == DBMS_CANT_WRITE_FILE) {
        reportError(kErrMediaFull);
    } else {
        if (code != DBMS_SETUP_ERROR_162)
            SYS_logMsg("unrecognized error %ld\n", static_cast<_Vx_usr_arg_t>(code));
        reportError(kErrMediaProtected);
    }
    // A slot whose file could not be written shows what it holds now: the store
    // removes a partial file, so the slot may have become empty.
    if (position >= 0) {
        states[position] = DbmsInterfaceLibPtr->setupExists[position] ? oldState : kSetupFactory;
        if (position >= 1)
            labels[position - 1] = oldLabel;
    }
    *status = kFailure;
    return 0x100;
}

// args: notice count, notices, out delete selector, out slot states[11], out slot
// labels[10], in file name.
int32_t setupDelete(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 6);
    uint32_t* command = static_cast<uint32_t*>(args[2]);
    uint32_t* states = static_cast<uint32_t*>(args[3]);
    dbmsNString* labels = static_cast<dbmsNString*>(args[4]);
    const dbmsNString* fileName = static_cast<const dbmsNString*>(args[5]);
    if (*command == kDone)
        return 0;
    char path[DBMS_NSTRING_MAX_CHARS + 1];

    int32_t code = 0;
    if (*command == kAll) {
        DbmsInterfaceLibPtr->dbmsDeleteAllSetupFiles(&code);
        for (int slot = 0; slot < kNumSlots; ++slot)
            states[slot] = kSetupFactory;
        for (int k = 0; k < kNumLabels; ++k)
            labels[k].fillWith("Factory");
    } else if (*command == kSetupFile) {
        uint32_t error = checkClientFileToWrite(*fileName, path);
        if (error != 0) {
            reportError(error);
            return 1;
        }
        DbmsInterfaceLibPtr->dbmsDeleteSetupFile(path, &code);
    } else {
        setupGetName(*command, path);
        int position = setupEnum2ArrayPos(*command);
        DbmsInterfaceLibPtr->dbmsDeleteSetupFile(path, &code);
        states[position] = kSetupFactory;
        if (position >= 1)
            labels[position - 1].fillWith("Factory");
    }

    if (code == 1)
        return 1;
    *command = kDone;
    if (code == 0)
        return 0;
    reportError(errorOfFileCode(code));
    return 0x100;
}
