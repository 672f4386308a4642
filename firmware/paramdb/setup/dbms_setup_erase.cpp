// Deleting set-ups: a delete only empties the slot (its file stays and counts again
// at the next start when valid); the secure erase overwrites every slot file with
// zeros, which fail the CRC check, so the next start removes them.
#include <cstdio>
#include <cstring>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_setup_file.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

void dbmsDbObject::dbmsDeleteSetupFile(const char* name, int32_t* statusOut)
{
    int slot = dbmsSetupSlotOfName(name);
    if (slot < 0) {
        *statusOut = DBMS_SETUP_FILE_MISSING;
        return;
    }
    setupExists[slot] = false;
    *statusOut = 0;
}

void dbmsDbObject::dbmsDeleteAllSetupFiles(int32_t* statusOut)
{
    for (bool& exists : setupExists)
        exists = false;
    *statusOut = 0;
}

void dbmsDbObject::dbmsMvlsecureFiles(int32_t* statusOut)
{
    int32_t status;
    dbmsRecallFactoryFile(&status);
    publishWorkingArea();

    std::vector<uint8_t> zeros(static_cast<size_t>(internalSetupSlotSize), 0);
    for (int slot = 0; slot < DBMS_NUM_SETUP_SLOTS; ++slot) {
        FILE* setupFile = vxfsFopen(setupFilename[slot], "w+b");
        SYS_ASSERT(setupFile != NULL);
        bool written = std::fwrite(zeros.data(), zeros.size(), 1, setupFile) == 1 && std::fflush(setupFile) == 0;
        bool closed = std::fclose(setupFile) == 0;
        if (!written || !closed) {
            // Only a slot that had no file can lack the room: nothing is left of a
            // set-up in it either way.
            vxfsRemove(setupFilename[slot]);
            SYS_logMsg("dbmsMvlsecureFiles: no room for %s, removed\n",
                       reinterpret_cast<_Vx_usr_arg_t>(setupFilename[slot]));
        }
        setupExists[slot] = false;
    }
    *statusOut = 0;
}
