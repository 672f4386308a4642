// The full, abbreviated and icon names of a parameter or an enumerator, from the
// factory area: the same for every element and every area.
#include <cstring>

#include "paramdb/dbms_typed_access.h"
#include "paramdb/dbms_value_types.h"

namespace {

// Which pair of words of the 24-byte name record, and which text table.
int32_t readName(dbmsDbObject* db, dbmsDbIdType paramId, unsigned char* text, int pair,
                 int32_t textTable)
{
    if (DBMS_IS_HASH_TAG(paramId)) {
        dbmsDbIdType native;
        if (db->dbmsHashLookup(paramId, &native) != 0)
            return 1;
        paramId = native;
    }
    // Enumerators' name records follow the parameters' directory indices.
    const dbmsTocEntryType& names = db->tocEntry(dbmsNameRecordTbl);
    const bool enumerator = DBMS_GET_ID_TYPE(paramId) == evalEnum;
    const bool pastDirectory = DBMS_GET_DIR_INDEX(paramId) >= db->tocEntry(dbmsDirectoryTbl).numElements;
    if (!names.present() || DBMS_GET_DIR_INDEX(paramId) >= names.numElements || enumerator != pastDirectory) {
        db->exitStatus = DBMS_HASH_NOT_FOUND;
        return 1;
    }
    const uint8_t* image = db->areaImage(dbmsFactoryArea);
    const uint8_t* rec = image + db->tablePosition(dbmsNameRecordTbl, DBMS_GET_DIR_INDEX(paramId));
    uint32_t length = dbmsGetBE32(rec + 8 * pair);
    if (length != 0) {
        uint32_t location = dbmsGetBE32(rec + 8 * pair + 4);
        std::memcpy(text, image + db->tablePosition(textTable, DBMS_LOC_INDEX(location)), length);
    }
    text[length] = '\0';
    return 0;
}

}  // namespace

int32_t dbmsDbObject::dbmsGetFullName(uint32_t, dbmsDbIdType paramId, unsigned char* text)
{
    currentCmdInProgress = dbmsFullNameCmd;
    return readName(this, paramId, text, 0, dbmsFullNameTbl);
}

int32_t dbmsDbObject::dbmsGetAbbreviatedName(uint32_t, dbmsDbIdType paramId, unsigned char* text)
{
    currentCmdInProgress = dbmsAbbrNameCmd;
    return readName(this, paramId, text, 1, dbmsAbbrNameTbl);
}

int32_t dbmsDbObject::dbmsGetIconName(uint32_t, dbmsDbIdType paramId, unsigned char* text)
{
    currentCmdInProgress = dbmsIconNameCmd;
    return readName(this, paramId, text, 2, dbmsIconNameTbl);
}
