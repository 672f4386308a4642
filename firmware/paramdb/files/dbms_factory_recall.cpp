// Recall of the factory set-up: the set-up part of every current-value table from
// the factory set-up file into the working area, inside the caller's transaction.
// Persistent-only values are not touched.
#include <cstdio>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/sys_assert.h"
#include "vxfs.h"

int32_t dbmsDbObject::dbmsRecallFactoryFile(int32_t* statusOut)
{
    dbmsSavePersistentValues();

    FILE* setupSlotFile = vxfsFopen(factorySetupFilename, "rb");
    SYS_ASSERT(setupSlotFile != NULL);
    if (dbmsCheckCrc(&setupSlotFile, false, 0) != 0)
        SYS_ASSERT(0);
    std::vector<uint8_t> file(static_cast<size_t>(internalSetupDBSize));
    std::rewind(setupSlotFile);
    long status = static_cast<long>(std::fread(file.data(), file.size(), 1, setupSlotFile));
    SYS_ASSERT(status == 1);

    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        const dbmsNvTocEntryType& e = nvToc[nv - 1];
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        uint32_t from = nvPersistentOnlySize[nv];
        int32_t length = static_cast<int32_t>(nvTableSize[nv] - from);
        const uint8_t* setupPart = file.data() + e.offset + from;
        Set(static_cast<dbmsNvTableType>(nv), static_cast<int32_t>(from), length, setupPart);
        Set(tablePosition(dbmsNvTableToTableType(nv), 0) + static_cast<int32_t>(from), length,
            setupPart);
    }

    status = std::fclose(setupSlotFile);
    SYS_ASSERT(status == 0);
    *statusOut = 0;
    return 0;
}
