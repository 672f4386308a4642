// Saving the persistent values: the two current-value files on the NVRAM disk are
// rewritten one after the other, so that one valid copy always exists.
#include <cstdio>

#include "paramdb/dbms_db_object.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace {

struct CurrValFile {
    FILE** file;
    const char* path;
    dbmsDbObject::dbmsCurrValFileState damagedState;
};

}  // namespace

// A save that cannot write a file (full or failing disk) stops at that file: the
// other file still holds the last saved values, and the instrument goes on with the
// values in memory. The change count stays, so the next commit saves again.
int32_t dbmsDbObject::dbmsSavePersistentValues()
{
    // The files hold the recalled values, the check-point area only the factory
    // ones (the factory fall-back at power-up saves first): keep the files. What
    // is pending stays for the commit that follows.
    if (checkpointBehindFiles)
        return 0;
    CurrValFile oldFile = {&currValOldFile, currValOldFilename, dbmsCurrValOldDamaged};
    CurrValFile newFile = {&currValNewFile, currValNewFilename, dbmsCurrValNewDamaged};
    CurrValFile order[2] = {oldFile, newFile};
    if (currValFileState == dbmsCurrValNewDamaged) {
        order[0] = newFile;
        order[1] = oldFile;
    }
    for (const CurrValFile& f : order) {
        if (*f.file != nullptr) {
            std::fclose(*f.file);   // opened for update, nothing of ours is buffered
            *f.file = nullptr;
        }
        if (dbmsWriteInternalSetupDB(f.path, dbmsCheckpointArea) != 0) {
            currValFileState = f.damagedState;
            *f.file = vxfsFopen(f.path, "r+b");
            const char* kept = f.path == currValOldFilename ? currValNewFilename : currValOldFilename;
            SYS_logMsg("dbmsSavePersistentValues: cannot write %s, the last saved values stay in %s\n",
                       reinterpret_cast<_Vx_usr_arg_t>(f.path), reinterpret_cast<_Vx_usr_arg_t>(kept));
            return DBMS_CANT_WRITE_FILE;
        }
        currValFileState = dbmsCurrValFilesValid;
        *f.file = vxfsFopen(f.path, "r+b");
        if (*f.file == nullptr) {
            SYS_logMsg("dbmsSavePersistentValues: cannot open %s again\n",
                       reinterpret_cast<_Vx_usr_arg_t>(f.path));
            return DBMS_CANT_WRITE_FILE;
        }
    }
    pendingNvChanges = 0;
    return 0;
}
