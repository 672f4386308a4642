#include "paramdb/dbms_logger.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mathmeas/compiler/resource_table_dump.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger_names.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "shellSym.h"

int32_t DbmsShowAllSets = 0;
int32_t DbmsWfmDump = 0;

namespace {

constexpr size_t kMaxLine = 255;
constexpr int32_t kMaxStringChars = 127;
constexpr int kEnumNamesPerLine = 10;
constexpr int kDumpBytesPerLine = 32;
constexpr int kDumpLinesPerMessage = 3;

_Vx_usr_arg_t arg(const char* text) { return reinterpret_cast<_Vx_usr_arg_t>(text); }
_Vx_usr_arg_t arg(uint32_t word) { return static_cast<_Vx_usr_arg_t>(word); }

void appendf(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void appendf(char* buf, size_t size, const char* format, ...)
{
    size_t used = std::strlen(buf);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf + used, size - used, format, args);
    va_end(args);
}

const char* typeWord(uint32_t type)
{
    switch (type) {
    case evalShort: return "SHORT";
    case evalLong: return "LONG";
    case evalLongLong: return "LONG LONG";
    case evalFloat: return "FLOAT";
    case evalDouble: return "DOUBLE";
    case evalNString: return "STRING";
    case evalBlock: return "BLOCK";
    case evalEnumList: return "ENUM";
    case evalLongList: return "LONG LIST";
    case evalFloatList: return "FLOAT LIST";
    case evalDoubleList: return "DOUBLE LIST";
    }
    return nullptr;
}

uint32_t high(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }
uint32_t low(int64_t v) { return static_cast<uint32_t>(v); }

void enumLookupFailed(uint32_t enumId)
{
    SYS_syncLogMsg("lkup for enumId index %#lx failed\n", arg(enumId));
}

// The bytes in lines of 32, three lines to a message.
void dumpBlock(const dbmsBlock* block)
{
    if (block == nullptr || block->data == nullptr || block->length <= 0)
        return;
    char buf[1024] = "";
    int lines = 0;
    for (int32_t i = 0; i < block->length; ++i) {
        if (i % kDumpBytesPerLine == 0) {
            if (lines > 0 && lines % kDumpLinesPerMessage == 0) {
                SYS_syncLogMsg("%s", arg(buf));
                buf[0] = '\0';
            }
            appendf(buf, sizeof buf, "\n\t%#05lx:", static_cast<unsigned long>(i));
            ++lines;
        }
        if (i % 4 == 0)
            appendf(buf, sizeof buf, " ");
        appendf(buf, sizeof buf, "%02x", block->data[i]);
    }
    appendf(buf, sizeof buf, "\n");
    SYS_syncLogMsg("%s", arg(buf));
}

// The waveform resource tables decoded from the working values; false when they
// cannot be read (no working-area view yet, or parameters this definition lacks).
bool dumpWfmResources(dbmsDbObject* db)
{
    if (dbDirty == nullptr)
        return false;
    uint32_t tableId = dbmsLoggerParamId("wfmMgr_resourceTable");
    uint32_t countersId = dbmsLoggerParamId("wfmMgr_activationCounters");
    uint32_t statesId = dbmsLoggerParamId("wfmMgr_activationState");
    int32_t tableElems, countersElems, numStates;
    // The facade stops the task on a block it cannot read: check first.
    if (DBMS_GET_ID_TYPE(tableId) != evalBlock || DBMS_GET_ID_TYPE(countersId) != evalBlock ||
        DBMS_GET_ID_TYPE(statesId) != evalShort ||
        db->dbmsGetArrayNumElems(tableId, &tableElems) != 0 ||
        db->dbmsGetArrayNumElems(countersId, &countersElems) != 0 ||
        db->dbmsGetArrayNumElems(statesId, &numStates) != 0 || tableElems >= 0 ||
        countersElems >= 0)
        return false;

    dbmsBlock table, counters;
    dbDirty->getBlock(tableId, &table, dbErrorLog);
    dbDirty->getBlock(countersId, &counters, dbErrorLog);

    // Fixed-size copies: a block shorter than its layout reads as zeros beyond its end.
    uint8_t tableCells[FIRST_Row_Size * FIRST_Column_Size] = {};
    uint8_t counts[RESOURCE_ACTIVATION_ROWS] = {};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {};
    if (table.length > 0)
        std::memcpy(tableCells, table.data,
                    std::min<size_t>(sizeof tableCells, static_cast<size_t>(table.length)));
    if (counters.length > 0)
        std::memcpy(counts, counters.data,
                    std::min<size_t>(sizeof counts, static_cast<size_t>(counters.length)));
    if (numStates < 0)
        states[0] = dbDirty->getShort(statesId, dbErrorLog, 0);
    for (int32_t k = 0; k < numStates && k < RESOURCE_ACTIVATION_ROWS; ++k)
        states[k] = dbDirty->getShortAt(statesId, static_cast<uint32_t>(k), dbErrorLog, 0);

    dumpResourceTable(tableCells, counts, states);
    std::free(table.data);
    std::free(counters.data);
    return true;
}

bool isWfmResource(const char* name)
{
    return std::strcmp(name, "wfmMgr_resourceTable") == 0 ||
           std::strcmp(name, "wfmMgr_activationCounters") == 0 ||
           std::strcmp(name, "wfmMgr_activationState") == 0;
}

// Enumeration with its attribute part, then the names of its list.
void logEnumWithList(const char* head, const char* valuePart, const dbmsRWEnumListType& e)
{
    const dbmsEnumMaskType& m = e.list.enableMask;
    const dbmsEnumMaskType& g = e.list.grayMask;
    char attributes[256];
    std::snprintf(attributes, sizeof attributes,
                  ", numVals %ld, mask 0x%08" PRIx32 "%08" PRIx32 " 0x%08" PRIx32 "%08" PRIx32
                  " %08" PRIx32 "%08" PRIx32 ", grayMask %08" PRIx32 "%08" PRIx32 " %08" PRIx32
                  "%08" PRIx32 " %08" PRIx32 "%08" PRIx32 ", list below\n",
                  static_cast<long>(e.list.numValues), high(m.word[0]), low(m.word[0]),
                  high(m.word[1]), low(m.word[1]), high(m.word[2]), low(m.word[2]),
                  high(g.word[0]), low(g.word[0]), high(g.word[1]), low(g.word[1]),
                  high(g.word[2]), low(g.word[2]));
    SYS_syncLogMsg("%s%s%s", arg(head), arg(valuePart), arg(attributes));

    int32_t count = e.list.numValues;
    if (count > DBMS_MAX_ENUM_VALUES)
        count = DBMS_MAX_ENUM_VALUES;
    char line[kEnumNamesPerLine * (DBMS_LOGGER_NAME_LEN + 1) + 2] = "";
    for (int32_t i = 0; i < count; ++i) {
        const char* name = dbmsLoggerEnumName(e.list.values[i]);
        if (name == nullptr) {
            enumLookupFailed(e.list.values[i]);
            return;
        }
        appendf(line, sizeof line, "%s ", name);
        if ((i + 1) % kEnumNamesPerLine == 0 || i + 1 == count) {
            appendf(line, sizeof line, "\n");
            SYS_syncLogMsg("%s", arg(line));
            line[0] = '\0';
        }
    }
}

void logSet(dbmsDbObject* db, dbmsDbIdType id, const dbmsInOutAllDataType* rec, int32_t elem)
{
    if (db->exitStatus == DBMS_OP_BEGUN && DbmsShowAllSets == 0)
        return;

    dbmsDbIdType hashId = id;
    if (!DBMS_IS_HASH_TAG(id))
        db->dbmsDbmsIdLookup(id, &hashId);
    const char* name = dbmsLoggerParamName(hashId);
    if (name == nullptr) {
        SYS_syncLogMsg("string lkup for paramId hash %#lx failed\n", arg(hashId));
        return;
    }
    uint32_t attributes = 0;
    db->dbmsGetParameterAttributes(id, &attributes, elem);
    const bool pseudo = (attributes & DBMS_ATTR_PSEUDO) != 0;
    const bool withAttributes = (DbmsLogger & 0x2) != 0;

    char head[128];
    std::snprintf(head, sizeof head, "DBMS SET: %32s[%2ld]", name, static_cast<long>(elem));

    const uint32_t type = DBMS_GET_ID_TYPE(id);
    const char* word = typeWord(type);
    if (word == nullptr) {
        SYS_syncLogMsg("Unknown numeric DB parameter type encountered\n");
        return;
    }
    char value[512];
    if (dbmsLoggerIsSecret(name)) {
        std::snprintf(value, sizeof value, " %s currVal ********", word);
        dbmsLoggerLogLine(head, value);
        return;
    }
    if (pseudo && type != evalNString && type != evalBlock)
        std::snprintf(value, sizeof value, " %s currVal <pseudo>", word);
    else
        value[0] = '\0';

    switch (type) {
    case evalShort: {
        const dbmsRWShortType& r = rec->shortData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " SHORT currVal %d", r.currentValue);
        if (withAttributes)
            appendf(value, sizeof value, ", min/max %d/%d, res %d, units \"%.8s\"", r.minValue,
                    r.maxValue, r.resolution, r.units);
        break;
    }
    case evalLong: {
        const dbmsRWLongType& r = rec->longData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " LONG currVal %" PRId32 " (%#" PRIx32 ")",
                          r.currentValue, static_cast<uint32_t>(r.currentValue));
        if (withAttributes)
            appendf(value, sizeof value,
                    ", min/max %" PRId32 "/%" PRId32 ", res %" PRId32 ", units \"%.8s\"",
                    r.minValue, r.maxValue, r.resolution, r.units);
        break;
    }
    case evalLongLong: {
        const dbmsRWLLongType& r = rec->llongData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " LONG LONG currVal %#08" PRIx32 "%08" PRIx32,
                          high(r.currentValue), low(r.currentValue));
        if (withAttributes)
            appendf(value, sizeof value,
                    ", min/max %#08" PRIx32 "%08" PRIx32 "/%#08" PRIx32 "%08" PRIx32
                    ", res %#08" PRIx32 "%08" PRIx32 ", units \"%.8s\"",
                    high(r.minValue), low(r.minValue), high(r.maxValue), low(r.maxValue),
                    high(r.resolution), low(r.resolution), r.units);
        break;
    }
    case evalFloat: {
        const dbmsRWFloatType& r = rec->floatData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " FLOAT currVal %.7e", static_cast<double>(r.currentValue));
        if (withAttributes)
            appendf(value, sizeof value, ", min/max %.7e/%.7e, res %.7e, units \"%.8s\"",
                    static_cast<double>(r.minValue), static_cast<double>(r.maxValue),
                    static_cast<double>(r.resolution), r.units);
        break;
    }
    case evalDouble: {
        const dbmsRWDoubleType& r = rec->doubleData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " DOUBLE currVal %.7e", r.currentValue);
        if (withAttributes)
            appendf(value, sizeof value, ", min/max %.7e/%.7e, res %.7e, units \"%.8s\"",
                    r.minValue, r.maxValue, r.resolution, r.units);
        break;
    }
    case evalNString: {
        // The characters are counted, not terminated: print numChars of them.
        const dbmsNString* s = rec->stringData.value;
        if (s != nullptr && s->numChars >= 0 && s->numChars <= kMaxStringChars)
            std::snprintf(value, sizeof value, " STRING length %ld, currVal \"%.*s\"",
                          static_cast<long>(s->numChars), static_cast<int>(s->numChars), s->chars);
        else
            std::snprintf(value, sizeof value, " STRING UNITITIALIZED/BAD STRING!!!");
        break;
    }
    case evalEnumList: {
        const dbmsRWEnumListType& r = rec->enumData;
        if (!pseudo) {
            const char* enumName = dbmsLoggerEnumName(r.currentValue);
            if (enumName == nullptr) {
                enumLookupFailed(r.currentValue);
                return;
            }
            std::snprintf(value, sizeof value, " ENUM currVal %s", enumName);
        }
        if (withAttributes) {
            logEnumWithList(head, value, r);
            return;
        }
        break;
    }
    case evalLongList: {
        const dbmsRWLongListType& r = rec->longListData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " LONG LIST currVal %" PRId32, r.currentValue);
        if (withAttributes)
            appendf(value, sizeof value, ", numVals %ld, range start/end %ld/%ld, list",
                    static_cast<long>(r.numValues), static_cast<long>(r.valueRangeStart),
                    static_cast<long>(r.valueRangeEnd));
        break;
    }
    case evalFloatList: {
        const dbmsRWFloatListType& r = rec->floatListData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " FLOAT LIST currVal %.7e",
                          static_cast<double>(r.currentValue));
        if (withAttributes)
            appendf(value, sizeof value, ", numVals %ld, range start/end %ld/%ld, list",
                    static_cast<long>(r.numValues), static_cast<long>(r.valueRangeStart),
                    static_cast<long>(r.valueRangeEnd));
        break;
    }
    case evalDoubleList: {
        const dbmsRWDoubleListType& r = rec->doubleListData;
        if (!pseudo)
            std::snprintf(value, sizeof value, " DOUBLE LIST currVal %.7e", r.currentValue);
        if (withAttributes)
            appendf(value, sizeof value, ", numVals %ld, range start/end %ld/%ld, list",
                    static_cast<long>(r.numValues), static_cast<long>(r.valueRangeStart),
                    static_cast<long>(r.valueRangeEnd));
        break;
    }
    case evalBlock: {
        const dbmsBlock* b = rec->blockData.value;
        std::snprintf(value, sizeof value, " BLOCK length %ld, currVal below.\n",
                      static_cast<long>(b != nullptr ? b->length : 0));
        SYS_syncLogMsg("%s%s", arg(head), arg(value));
        if (DbmsWfmDump == 1 && isWfmResource(name) && dumpWfmResources(db))
            return;
        dumpBlock(b);
        return;
    }
    }
    dbmsLoggerLogLine(head, value);
}

}  // namespace

void dbmsLoggerLogLine(const char* head, const char* valuePart)
{
    if (std::strlen(head) + std::strlen(valuePart) + 1 > kMaxLine) {
        SYS_syncLogMsg("DB LOGGER buffer overflow!\n");
        return;
    }
    SYS_syncLogMsg("%s%s\n", arg(head), arg(valuePart));
}

bool dbmsLoggerIsSecret(const char* name)
{
    static const char kSecret[] = "password";
    const size_t n = sizeof kSecret - 1;
    for (const char* p = name; std::strlen(p) >= n; ++p) {
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(p[k])) == kSecret[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

void dbmsLoggerDataSet(dbmsDbObject* db, uint32_t /*accessWord*/, dbmsCmdType /*command*/,
                       dbmsDbIdType id, const dbmsInOutAllDataType* record, int32_t elem)
{
    // The look-ups and reads below set the store's status; the set's own must stay.
    const int32_t status = db->exitStatus;
    const dbmsCmdType command = db->currentCmdInProgress;
    logSet(db, id, record, elem);
    db->exitStatus = status;
    db->currentCmdInProgress = command;
}

SHELL_VAR(DbmsShowAllSets);
SHELL_VAR(DbmsWfmDump);
