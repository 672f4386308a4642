/*
 * Builds and tears down the parameter database object and gives access to its value areas. The
 * constructor fixes the file names, creates the pseudo-function manager and the notification
 * registries, and leaves the area pointers null. An element's address is areaImage plus
 * tablePosition, read under readLockOf for the check-point area, which publishWorkingArea
 * overwrites under the same mutex.
 */
#include "paramdb/dbms_db_object.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "paramdb/dbms_client_name.h"
#include "platform/sys_assert.h"

namespace {

const char* const kDefinitionFile = "MvlScope.DBF";
const char* const kFactorySetupFile = "Qrs5100.CVF";
const char* const kCurrValNewFile = "Qrs5100.CVN";
const char* const kCurrValOldFile = "Qrs5100.CVO";
const char* const kBootDisk = "C:\\vxBoot";   // slots 9 and 10 live on the boot disk

// Paths longer than 127 characters are cut; the store never builds such paths.
void copyPath(char* dst, const std::string& src)
{
    // The last byte is kept for the terminator: a 200-character source copies 127 and ends at
    // index 127.
    size_t n = src.size() < DBMS_PATH_LEN - 1 ? src.size() : DBMS_PATH_LEN - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

void joinPath(char* dst, const char* dir, const char* name)
{
    copyPath(dst, std::string(dir) + "/" + name);
}

void slotPath(char* dst, const char* dir, long slot)
{
    copyPath(dst, std::string(dir) + "/Qrs" + std::to_string(slot) + ".DBS");
}

}  // namespace

dbmsDbObject::dbmsDbObject(const char* ramPathArg, const char* flashPathArg,
                           const char* sramPathArg, const char* floppyPathArg,
                           uint32_t accessWord)
    : exitStatus(0),
      currentCmdInProgress(dbmsNoCmd),
      dbInitialized(false),
      dbStarted(false),
      dbmsTransactionInProgress(false),
      currentTransactionId(0),
      dbmsVersion{1, 0, 1},
      dbVersion{0, 0, 0},
      databaseStartOffset(0),
      databaseStamp(0),
      databaseSignature{},
      databaseID{},
      toc{},
      definitionImage(nullptr),
      workingArea(nullptr),
      checkpointArea(nullptr),
      sizeOfRamDB(0),
      internalSetupDBSize(0),
      internalSetupSlotSize(0),
      currValNewFile(nullptr),
      currValOldFile(nullptr),
      factorySetupFile(nullptr),
      tableSize{},
      persistentOnlySize{},
      nvPersistentOnlySize{},
      nvToc{},
      nvTableSize{},
      numPersistentStrings(0),
      numPersistentOnlyStrings(0),
      numPersistentBlocks(0),
      numPersistentOnlyBlocks(0),
      setupExists{},
      pendingNvChanges(0),
      changedElems{},
      numChangedElems(0),
      valueEnables{},
      numValueEnables(0),
      pseudoFcnMgr(nullptr),
      pseudoChangeListCount(0),
      mapperRegistry(nullptr),
      uiRegistry(nullptr),
      gpibRegistry(nullptr),
      ownAccessWord(accessWord)
{
    // A null argument becomes an empty path, since std::string cannot be built from null; file
    // names under it then start with "/".
    copyPath(ramPath, ramPathArg ? ramPathArg : "");
    copyPath(flashPath, flashPathArg ? flashPathArg : "");
    copyPath(sramPath, sramPathArg ? sramPathArg : "");
    copyPath(floppyPath, floppyPathArg ? floppyPathArg : "");

    // The manager receives this object before its file names and registries exist, so its
    // constructor must not use them.
    pseudoFcnMgr = new dbmsPseudoFcnMgr(ownAccessWord, this);

    joinPath(factoryDbFilename, flashPath, kDefinitionFile);
    joinPath(factorySetupFilename, flashPath, kFactorySetupFile);
    joinPath(currValNewFilename, sramPath, kCurrValNewFile);
    joinPath(currValOldFilename, sramPath, kCurrValOldFile);
    for (long n = 0; n < DBMS_NUM_SETUP_SLOTS; ++n) {
        slotPath(setupFilename[n], sramPath, n);
        setupExists[n] = false;
    }
    // Replaces the SRAM paths that the loop above gave these two slots; their cleared flags stay.
    for (long n = 9; n <= 10; ++n)
        slotPath(setupFilename[n], kBootDisk, n);

    mapperRegistry = new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER);
    uiRegistry = new ChangeNotifyRegistry(DBMS_CLIENT_UI);
    gpibRegistry = new ChangeNotifyRegistry(DBMS_CLIENT_GPIB);
    uiRegistry->registerParameter(DBMS_SETUPMGR_STATE_CHANGE_ID, DBMS_SCALAR_ELEM);
    cnotAddRegistry(mapperRegistry);
    cnotAddRegistry(uiRegistry);
    cnotAddRegistry(gpibRegistry);

    dbInitialized = true;
    dbStarted = false;
}

dbmsDbObject::~dbmsDbObject()
{
    // fclose needs an open stream, hence the checks; delete accepts null, so the areas need none.
    if (currValNewFile)
        std::fclose(currValNewFile);
    if (currValOldFile)
        std::fclose(currValOldFile);
    if (factorySetupFile)
        std::fclose(factorySetupFile);
    delete[] definitionImage;
    delete[] workingArea;
    delete[] checkpointArea;
    delete pseudoFcnMgr;
    delete mapperRegistry;
    delete uiRegistry;
    delete gpibRegistry;
}

int32_t dbmsDbObject::dbmsSelfCheck() const
{
    SYS_ASSERT(dbInitialized == TRUE);
    return 0;
}

// The caller must keep the returned lock alive for the whole read. For the other areas it is empty
// and owns no mutex.
std::shared_lock<std::shared_mutex> dbmsDbObject::readLockOf(dbmsDbFileType area) const
{
    if (area == dbmsCheckpointArea)
        return std::shared_lock<std::shared_mutex>(checkpointLock);
    return {};
}

void dbmsDbObject::publishWorkingArea()
{
    // Waits until every shared holder has let go, so a task must not call this while it holds a
    // lock from readLockOf.
    std::unique_lock<std::shared_mutex> alone(checkpointLock);
    std::memcpy(checkpointArea, workingArea, static_cast<size_t>(sizeOfRamDB));
}

// Takes no lock, and also returns null for a known area whose buffer is not allocated yet.
const uint8_t* dbmsDbObject::areaImage(dbmsDbFileType area) const
{
    switch (area) {
    case dbmsCheckpointArea: return checkpointArea;
    case dbmsWorkingArea: return workingArea;
    case dbmsFactoryArea: return definitionImage;
    }
    return nullptr;
}

// Tables count from 1 and nothing checks the range, so table 0 would read before toc. With start
// offset 512, table offset 4096 and bytesOf(k) 40, the position is 4648.
int32_t dbmsDbObject::tablePosition(int32_t table, uint32_t k) const
{
    const dbmsTocEntryType& e = toc[table - 1];
    return databaseStartOffset + static_cast<int32_t>(e.offset + e.bytesOf(k));
}
