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

// One typed value, the default on a database error.
template <typename T>
T IsdbFacade::valueAt(uint32_t paramId, int32_t elem, dbErrorBehavior behavior, T dflt,
                      T dbmsInOutCurrValueDataType::*field)
{
    dbmsInOutCurrValueDataType value;
    if (getAt(paramId, &value, behavior, elem) != 0)
        return dflt;
    return value.*field;
}

// The identifier's type is checked by assertion: the scalar type or its list type
// (types without a list form name their scalar type twice).
#define ISDB_TYPED_GETTERS(T, Name, field, type, listType)                                       \
    T IsdbFacade::get##Name(uint32_t paramId, dbErrorBehavior behavior, T dflt)                 \
    {                                                                                           \
        return get##Name##At(paramId, static_cast<uint32_t>(DBMS_SCALAR_ELEM), behavior, dflt); \
    }                                                                                           \
    T IsdbFacade::get##Name##At(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,      \
                                T dflt)                                                         \
    {                                                                                           \
        SYS_ASSERT(( DBMS_GET_ID_TYPE(paramId) == type) ||                                      \
                   ( DBMS_GET_ID_TYPE(paramId) == listType));                                   \
        return valueAt(paramId, static_cast<int32_t>(elem), behavior, dflt,                     \
                       &dbmsInOutCurrValueDataType::field);                                     \
    }

ISDB_TYPED_GETTERS(double, Double, doubleValue, evalDouble, evalDoubleList)
ISDB_TYPED_GETTERS(float, Float, floatValue, evalFloat, evalFloatList)
ISDB_TYPED_GETTERS(uint32_t, Enum, enumValue, evalEnumList, evalEnumList)
ISDB_TYPED_GETTERS(int16_t, Short, shortValue, evalShort, evalShort)
ISDB_TYPED_GETTERS(int32_t, Long, longValue, evalLong, evalLongList)
ISDB_TYPED_GETTERS(int64_t, LongLong, llongValue, evalLongLong, evalLongLong)
#undef ISDB_TYPED_GETTERS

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
    blockDataAt(paramId, DBMS_SCALAR_ELEM, buf, len, behavior);
}

void IsdbFacade::getBlockDataAt(uint32_t paramId, uint32_t elem, uint8_t* buf, uint32_t len,
                                dbErrorBehavior behavior)
{
    blockDataAt(paramId, static_cast<int32_t>(elem), buf, len, behavior);
}

void IsdbFacade::blockDataAt(uint32_t paramId, int32_t elem, uint8_t* buf, uint32_t len,
                             dbErrorBehavior behavior)
{
    dbmsBlock block;
    blockAt(paramId, elem, &block, behavior);
    SYS_ASSERT(len <= (Ulong)block.length);
    std::memcpy(buf, block.data, len);
    std::free(block.data);
}
