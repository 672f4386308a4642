// Debug dump of the database object, printed on the console.
#include <cstdio>

#include "paramdb/dbms_db_object.h"
#include "shellSym.h"

namespace {

void rule(char c, int n)
{
    for (int i = 0; i < n; ++i)
        std::putchar(c);
    std::putchar('\n');
}

}  // namespace

void dbmsDbObject::dbmsPrintDbmsDbObject() const
{
    std::printf("\n");
    rule('=', 59);
    std::printf("Databases:\n");
    rule('=', 10);
    std::printf("databaseSignature: %s databaseID %s\n", databaseSignature, databaseID);
    std::printf("flashPath: %s ramPath: %s floppyPath: %s sramPath: %s\n", flashPath, ramPath,
                floppyPath, sramPath);
    std::printf("\n");
    std::printf("factoryDbFilename: %s\n", factoryDbFilename);
    std::printf("currValNewFilename: %s\n", currValNewFilename);
    std::printf("currValOldFilename: %s\n", currValOldFilename);
    std::printf("factorySetupFilename: %s\n", factorySetupFilename);
    std::printf("internalSetupDBSize: %ld\n", static_cast<long>(internalSetupDBSize));
    std::printf("internalSetupSlotSize: %ld\n", static_cast<long>(internalSetupSlotSize));
    for (long n = 0; n < DBMS_NUM_SETUP_SLOTS; ++n)
        std::printf("Setup #%ld Exists: %d Filename: %s\n", n, setupExists[n] ? 1 : 0,
                    setupFilename[n]);
    std::printf("\n");
    std::printf("dbmsVersion: %d.%d.%d\n", dbmsVersion.major, dbmsVersion.minor, dbmsVersion.patch);
    std::printf("dbVersion: %d.%d.%d\n", dbVersion.major, dbVersion.minor, dbVersion.patch);
    std::printf("databaseStartOffset: %ld\n", static_cast<long>(databaseStartOffset));
    std::printf("dbInitialized: %d dbStarted: %d\n", dbInitialized ? 1 : 0, dbStarted ? 1 : 0);
    std::printf("sizeOfRamDB: %ld\n", static_cast<long>(sizeOfRamDB));
    std::printf("\n(use DbgPrintRegistry to view)\n");
    std::printf("mapperRegistry %p uiRegistry %p gpibRegistry %p\n",
                static_cast<void*>(mapperRegistry), static_cast<void*>(uiRegistry),
                static_cast<void*>(gpibRegistry));
    std::printf("\n");
    std::printf("Value Enables:\n");
    rule('=', 14);
    for (long i = 0; i < numValueEnables; ++i)
        std::printf("client(%ld): 0x%08lx, valueEnable 0x%08lx\n", i,
                    static_cast<unsigned long>(valueEnables[i].accessWord),
                    static_cast<unsigned long>(valueEnables[i].mask));
    std::printf("\n");
    std::printf("Mode Variables:\n");
    rule('=', 15);
    std::printf("dbmsTransactionInProgress: %d currentTransactionId: %ld\n",
                dbmsTransactionInProgress ? 1 : 0, static_cast<long>(currentTransactionId));
    std::printf("currentCmdInProgress: %d\n", static_cast<int>(currentCmdInProgress));
    std::printf("exitStatus: %ld\n", static_cast<long>(exitStatus));
    std::printf("\n");
    rule('=', 59);
    std::printf("\n");
    std::fflush(stdout);
}

void dbmsDumpDbms(dbmsDbObject* object)
{
    if (object == nullptr) {
        std::printf("dbmsDumpDbms: no database object given (try DbmsInterfaceLibPtr)\n");
        return;
    }
    object->dbmsPrintDbmsDbObject();
}

SHELL_FUNC(dbmsDumpDbms);
