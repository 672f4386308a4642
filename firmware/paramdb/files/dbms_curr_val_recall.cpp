// Power-up recall: the values of the new current-value file into the working area
// (the power-up transaction commits them), then the serial number, which NVRAM
// keeps for the instrument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "platform/nvram_config.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

void dbmsDbObject::dbmsRecallCurrValNewDB()
{
    std::vector<uint8_t> file(static_cast<size_t>(internalSetupDBSize));
    std::rewind(currValNewFile);
    long status = static_cast<long>(std::fread(file.data(), file.size(), 1, currValNewFile));
    SYS_ASSERT(status == 1);
    for (int nv = 1; nv <= DBMS_NUM_NV_VALUE_TABLES; ++nv) {
        const dbmsNvTocEntryType& e = nvToc[nv - 1];
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        Set(tablePosition(dbmsNvTableToTableType(nv), 0), static_cast<int32_t>(nvTableSize[nv]),
            file.data() + e.offset);
    }
    checkpointBehindFiles = true;

    // Serial number: NVRAM holds the instrument's own; the stored parameter wins once
    // it differs from the factory default.
    dbmsInOutCurrValueDataType working = {};
    dbmsInOutCurrValueDataType factory = {};
    status = dbmsGet(DBMS_AREA_ACCESS_WORD(ownAccessWord, dbmsWorkingArea), NVRAM_SERIAL_NUMBER_ID,
                     &working, DBMS_SCALAR_ELEM);
    SYS_ASSERT(status == EXIT_SUCCESS);
    status = dbmsGet(DBMS_AREA_ACCESS_WORD(ownAccessWord, dbmsFactoryArea), NVRAM_SERIAL_NUMBER_ID,
                     &factory, DBMS_SCALAR_ELEM);
    SYS_ASSERT(status == EXIT_SUCCESS);
    const dbmsNString* stored = working.stringValue;
    const dbmsNString* byDefault = factory.stringValue;
    bool isDefault = stored->numChars == byDefault->numChars &&
                     std::memcmp(stored->chars, byDefault->chars, static_cast<size_t>(stored->numChars)) == 0;
    if (isDefault) {
        NvramConfigBlock block;
        nvramConfigLoadValuesFromNvram(&block);
        if (block.serialLength != 0 && block.serialLength <= NVRAM_SERIAL_MAX) {
            dbmsNString serial = {};
            serial.numChars = static_cast<int32_t>(block.serialLength);
            std::memcpy(serial.chars, block.serialNumber, block.serialLength);
            dbmsInOutCurrValueDataType value;
            value.stringValue = &serial;
            if (dbmsSet(ownAccessWord, NVRAM_SERIAL_NUMBER_ID, &value, DBMS_SCALAR_ELEM) != 0)
                SYS_logMsg("Could not set hwAccount_Scope_serial!!\n");
        }
    } else {
        nvramConfigCommitValue(NVRAM_SERIAL_NUMBER_ID, stored);
    }
    std::free(working.stringValue);
    std::free(factory.stringValue);
}
