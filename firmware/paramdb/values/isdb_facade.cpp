#include "paramdb/isdb_facade.h"

#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

IsdbFacade* dbCheckPoint = nullptr;
IsdbFacade* dbDirty = nullptr;
IsdbFacade* dbFactory = nullptr;

namespace {

typedef uint32_t Ulong;

}  // namespace

IsdbFacade::IsdbFacade(dbmsDbObject* databaseArg, uint32_t accessWord)
    : database(databaseArg), clientId(accessWord)
{
}

IsdbFacade::~IsdbFacade() = default;

IsdbFacade* IsdbFacade::createDirtyFacade(dbmsDbObject* db)
{
    return new IsdbFacade(db, ISDB_DIRTY_ACCESS_WORD);
}

IsdbFacade* IsdbFacade::createCheckPointFacade(dbmsDbObject* db)
{
    return new IsdbFacade(db, ISDB_CHECKPOINT_ACCESS_WORD);
}

IsdbFacade* IsdbFacade::createFactoryFacade(dbmsDbObject* db)
{
    return new IsdbFacade(db, ISDB_FACTORY_ACCESS_WORD);
}

uint32_t IsdbFacade::getclientId()
{
    return clientId;
}

int32_t IsdbFacade::handleError(int32_t dbReturnStatus, dbErrorBehavior behavior)
{
    if (dbReturnStatus == EXIT_SUCCESS)
        return dbReturnStatus;
    switch (behavior) {
    case dbErrorAssert:
        SYS_syncLogMsg("IsdbFacade::handleError got an error from DBMS(%ld)\n",
                       static_cast<_Vx_usr_arg_t>(database->exitStatus));
        SYS_ASSERT(EXIT_SUCCESS == dbReturnStatus);
        break;
    case dbErrorLog:
        SYS_syncLogMsg("IsdbFacade::handleError got an error for db...->get...()\n");
        break;
    case dbErrorSilent:
        break;
    default:
        SYS_ASSERT(0);
    }
    return dbReturnStatus;
}

int32_t IsdbFacade::get(uint32_t paramId, dbmsInOutCurrValueDataType* value,
                        dbErrorBehavior behavior)
{
    return getAt(paramId, value, behavior, DBMS_SCALAR_ELEM);
}

int32_t IsdbFacade::getAt(uint32_t paramId, dbmsInOutCurrValueDataType* value,
                          dbErrorBehavior behavior, int32_t elem)
{
    return handleError(database->dbmsGet(clientId, paramId, value, elem), behavior);
}

double IsdbFacade::getDouble(uint32_t paramId, dbErrorBehavior behavior, double dflt)
{
    return getDoubleAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

double IsdbFacade::getDoubleAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               double dflt)
{
    SYS_ASSERT(( DBMS_GET_ID_TYPE(paramId) == evalDouble) ||
               ( DBMS_GET_ID_TYPE(paramId) == evalDoubleList));
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.doubleValue;
}

float IsdbFacade::getFloat(uint32_t paramId, dbErrorBehavior behavior, float dflt)
{
    return getFloatAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

float IsdbFacade::getFloatAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior, float dflt)
{
    SYS_ASSERT(( DBMS_GET_ID_TYPE(paramId) == evalFloat) ||
               ( DBMS_GET_ID_TYPE(paramId) == evalFloatList));
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.floatValue;
}

uint32_t IsdbFacade::getEnum(uint32_t paramId, dbErrorBehavior behavior, uint32_t dflt)
{
    return getEnumAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

uint32_t IsdbFacade::getEnumAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               uint32_t dflt)
{
    SYS_ASSERT( DBMS_GET_ID_TYPE(paramId) == evalEnumList);
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.enumValue;
}

int16_t IsdbFacade::getShort(uint32_t paramId, dbErrorBehavior behavior, int16_t dflt)
{
    return getShortAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

int16_t IsdbFacade::getShortAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               int16_t dflt)
{
    SYS_ASSERT( DBMS_GET_ID_TYPE(paramId) == evalShort);
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.shortValue;
}

int32_t IsdbFacade::getLong(uint32_t paramId, dbErrorBehavior behavior, int32_t dflt)
{
    return getLongAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

int32_t IsdbFacade::getLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                              int32_t dflt)
{
    SYS_ASSERT(( DBMS_GET_ID_TYPE(paramId) == evalLong) ||
               ( DBMS_GET_ID_TYPE(paramId) == evalLongList));
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.longValue;
}

int64_t IsdbFacade::getLongLong(uint32_t paramId, dbErrorBehavior behavior, int64_t dflt)
{
    return getLongLongAt(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt);
}

int64_t IsdbFacade::getLongLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                                  int64_t dflt)
{
    SYS_ASSERT( DBMS_GET_ID_TYPE(paramId) == evalLongLong);
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, static_cast<int32_t>(elem)) != 0)
        return dflt;
    return value.llongValue;
}

void IsdbFacade::getString(uint32_t paramId, char* buf, uint32_t maxBytes,
                           dbErrorBehavior behavior, const char* dflt)
{
    stringAt(paramId, DBMS_SCALAR_ELEM, buf, maxBytes, behavior, dflt);
}

void IsdbFacade::getStringAt(uint32_t paramId, uint32_t elem, char* buf, uint32_t maxBytes,
                             dbErrorBehavior behavior, const char* dflt)
{
    stringAt(paramId, static_cast<int32_t>(elem), buf, maxBytes, behavior, dflt);
}

void IsdbFacade::stringAt(uint32_t paramId, int32_t elem, char* buf, uint32_t maxBytesToCopy,
                          dbErrorBehavior behavior, const char* dflt)
{
    SYS_ASSERT( DBMS_GET_ID_TYPE(paramId) == evalNString);
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, elem) == 0) {
        struct {
            dbmsNString* strValPtr;
        } dbData = {value.stringValue};
        SYS_ASSERT((Ulong)dbData.strValPtr->numChars < maxBytesToCopy);
        // The characters and the terminator the read put behind them.
        std::memcpy(buf, dbData.strValPtr->chars, static_cast<size_t>(dbData.strValPtr->numChars) + 1);
        std::free(dbData.strValPtr);
        return;
    }
    Ulong ii = static_cast<Ulong>(std::strlen(dflt));
    SYS_ASSERT(ii < maxBytesToCopy);
    std::memcpy(buf, dflt, ii + 1);
}

void IsdbFacade::getUnitsString(uint32_t paramId, char* buf, uint32_t maxBytes,
                                dbErrorBehavior behavior, const char* dflt)
{
    // Units are a parameter's, not an element's: the scalar form is read.
    unsigned char units[DBMS_UNITS_LEN + 1];
    int32_t status = 1;
    if (dbDirty != nullptr && clientId == dbDirty->getclientId())
        status = database->dbmsGetCurrentUnits(clientId, paramId, units, DBMS_SCALAR_ELEM);
    else if (dbCheckPoint != nullptr && clientId == dbCheckPoint->getclientId())
        status = database->dbmsGetCheckpointUnits(clientId, paramId, units, DBMS_SCALAR_ELEM);
    else if (dbFactory != nullptr && clientId == dbFactory->getclientId())
        status = database->dbmsGetFactoryUnits(clientId, paramId, units, DBMS_SCALAR_ELEM);
    else
        SYS_ASSERT(0);
    if (handleError(status, behavior) != 0) {
        std::strcpy(buf, dflt);
        return;
    }
    if (maxBytes == 0)
        return;
    size_t n = std::strlen(reinterpret_cast<const char*>(units));
    if (n > maxBytes - 1)
        n = maxBytes - 1;
    std::memcpy(buf, units, n);
    buf[n] = '\0';
}

int32_t IsdbFacade::getBlock(uint32_t paramId, dbmsBlock* out, dbErrorBehavior behavior)
{
    return blockAt(paramId, DBMS_SCALAR_ELEM, out, behavior);
}

int32_t IsdbFacade::getBlockAt(uint32_t paramId, uint32_t elem, dbmsBlock* out,
                               dbErrorBehavior behavior)
{
    return blockAt(paramId, static_cast<int32_t>(elem), out, behavior);
}

int32_t IsdbFacade::blockAt(uint32_t paramId, int32_t elem, dbmsBlock* out,
                            dbErrorBehavior behavior)
{
    SYS_ASSERT( DBMS_GET_ID_TYPE(paramId) == evalBlock);
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, elem) != 0)
        SYS_ASSERT(0);
    // The bytes go to the caller; only the holder is ours.
    out->length = value.blockValue->length;
    out->data = value.blockValue->data;
    std::free(value.blockValue);
    return 0;
}

void IsdbFacade::getBlockData(uint32_t paramId, uint8_t* buf, uint32_t len,
                              dbErrorBehavior behavior)
{
    dbmsBlock block;
    getBlock(paramId, &block, behavior);
    SYS_ASSERT(len <= (Ulong)block.length);
    std::memcpy(buf, block.data, len);
    std::free(block.data);
}

void IsdbFacade::getBlockDataAt(uint32_t paramId, uint32_t elem, uint8_t* buf, uint32_t len,
                                dbErrorBehavior behavior)
{
    dbmsBlock block;
    getBlockAt(paramId, elem, &block, behavior);
    SYS_ASSERT(len <= (Ulong)block.length);
    std::memcpy(buf, block.data, len);
    std::free(block.data);
}
