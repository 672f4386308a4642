// The constraint tables of the definition (68 to 80), read from the factory area
// at every queuing; nothing is cached.
#include <cstdlib>
#include <cstring>

#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"

namespace {

uint32_t word(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t indexOf(uint32_t location) { return (location >> 7) & 0x1FFFFu; }

bool tablePresent(dbmsDbObject* db, int32_t table) { return (db->tocEntry(table).flags & 0x8000u) != 0; }

void readBytes(dbmsDbObject* db, int32_t table, uint32_t byteOffset, int32_t length, void* out)
{
    db->Get(dbmsFactoryArea, db->tablePosition(table, 0) + static_cast<int32_t>(byteOffset), length, out);
}

// A constant of an input descriptor from the pools 74 to 79.
void readConstant(dbmsDbObject* db, dbmsInputDescriptorType* d)
{
    uint32_t type = DBMS_GET_ID_TYPE(d->paramId);
    uint32_t entry = indexOf(d->paramId);
    uint8_t raw[8];
    int32_t size;
    int32_t table;
    switch (type) {
    case 20: table = 74; size = 2; break;
    case 21: table = 75; size = 4; break;
    case 22: table = 76; size = 8; break;
    case 23: table = 78; size = 4; break;
    case 24: table = 79; size = 8; break;
    case 26: {
        uint8_t count[4];
        readBytes(db, 77, entry, 4, count);
        uint32_t n = word(count);
        dbmsNString* s = static_cast<dbmsNString*>(std::calloc(1, sizeof(dbmsNString)));
        SYS_ASSERT(s != NULL);
        SYS_ASSERT(n < DBMS_NSTRING_MAX_CHARS);
        s->numChars = static_cast<int32_t>(n);
        readBytes(db, 77, entry + 4, static_cast<int32_t>(n), s->chars);
        d->constSize = sizeof(dbmsNString);
        d->constData = s;
        return;
    }
    default:
        SYS_ASSERT(0);
        return;
    }
    readBytes(db, table, entry * static_cast<uint32_t>(size), size, raw);
    void* value = std::malloc(8);
    SYS_ASSERT(value != NULL);
    switch (size) {
    case 2: { int16_t v = static_cast<int16_t>((raw[0] << 8) | raw[1]); std::memcpy(value, &v, 2); break; }
    case 4: { uint32_t v = word(raw); std::memcpy(value, &v, 4); break; }
    default: { uint64_t v = (uint64_t(word(raw)) << 32) | word(raw + 4); std::memcpy(value, &v, 8); break; }
    }
    d->constSize = size;
    d->constData = value;
}

}  // namespace

int32_t dbmsGetConstraintId(dbmsDbObject* db, uint32_t paramId, uint32_t* constraintId, int32_t elem)
{
    db->currentCmdInProgress = dbmsConstraintIdCmd;
    dbmsParameterHeaderType header;
    int32_t r = db->dbmsGetParameterHeader(paramId, &header, elem);
    if (r == 0)
        *constraintId = header.constraintId;
    return r;
}

void dbmsGetConstraintNode(dbmsDbObject* db, uint32_t constraintId, int32_t* position,
                           ConstraintQueueNode** node, int32_t nodeClass)
{
    db->currentCmdInProgress = dbmsConstraintNodeCmd;
    *node = nullptr;
    if (*position == -1 || !tablePresent(db, 68))
        return;
    uint8_t index[8];
    db->Get(dbmsFactoryArea, db->tablePosition(68, indexOf(constraintId)), 8, index);
    int32_t count = static_cast<int32_t>(word(index));
    uint32_t first = indexOf(word(index + 4));
    for (int32_t k = *position; k < count; ++k) {
        uint8_t rec[36];
        readBytes(db, 69, first + 36u * static_cast<uint32_t>(k), 36, rec);
        if (((rec[0] >> 5) & 7) != nodeClass)
            continue;
        *position = -1;
        for (int32_t j = k + 1; j < count; ++j) {
            uint8_t next[1];
            readBytes(db, 69, first + 36u * static_cast<uint32_t>(j), 1, next);
            if (((next[0] >> 5) & 7) == nodeClass) {
                *position = j;
                break;
            }
        }
        auto* n = static_cast<ConstraintQueueNode*>(std::calloc(1, sizeof(ConstraintQueueNode)));
        SYS_ASSERT(n != NULL);
        n->nodeClass = nodeClass;
        n->priority = static_cast<int16_t>((rec[2] << 8) | rec[3]);
        n->nodeId = word(rec + 4);
        n->functionIndex = static_cast<int32_t>(word(rec + 8));
        n->numInputs = static_cast<int32_t>(word(rec + 12));
        n->numSets = static_cast<int32_t>(word(rec + 20));
        n->numForceSets = static_cast<int32_t>(word(rec + 28));
        n->inputs = static_cast<dbmsInputDescriptorType*>(std::calloc(n->numInputs + 1, sizeof(dbmsInputDescriptorType)));
        n->sets = static_cast<dbmsSetDescriptorType*>(std::calloc(n->numSets + 1, sizeof(dbmsSetDescriptorType)));
        n->forceSets = static_cast<dbmsForceSetDescriptorType*>(std::calloc(n->numForceSets + 1, sizeof(dbmsForceSetDescriptorType)));
        SYS_ASSERT(n->inputs != NULL && n->sets != NULL && n->forceSets != NULL);
        for (int32_t i = 0; i < n->numInputs; ++i) {
            uint8_t d[12];
            db->Get(dbmsFactoryArea, db->tablePosition(71, indexOf(word(rec + 16)) + i), 12, d);
            n->inputs[i] = {static_cast<int32_t>(word(d)), word(d + 4), static_cast<int32_t>(word(d + 8)), 0, nullptr};
            if (n->inputs[i].attribute == CFCN_CONSTANT_INPUT)
                readConstant(db, &n->inputs[i]);
        }
        for (int32_t i = 0; i < n->numSets; ++i) {
            uint8_t d[12];
            db->Get(dbmsFactoryArea, db->tablePosition(70, indexOf(word(rec + 24)) + i), 12, d);
            n->sets[i] = {static_cast<int32_t>(word(d)), word(d + 4), static_cast<int32_t>(word(d + 8))};
        }
        for (int32_t i = 0; i < n->numForceSets; ++i) {
            uint8_t d[8];
            db->Get(dbmsFactoryArea, db->tablePosition(72, indexOf(word(rec + 32)) + i), 8, d);
            n->forceSets[i] = {word(d), static_cast<int32_t>(word(d + 4))};
        }
        *node = n;
        return;
    }
    *position = -1;
}

int32_t dbmsGetConstraintQueue(dbmsDbObject* db, int32_t* count, dbmsConstraintQueueType* out,
                               int32_t capacity)
{
    db->currentCmdInProgress = dbmsConstraintQueueCmd;
    *count = 0;
    if (!tablePresent(db, 80))
        return 0;
    const dbmsTocEntryType& e = db->tocEntry(80);
    int32_t n = static_cast<int32_t>(e.numElements);
    if (n > capacity)
        return 1;   // checked before anything is copied
    for (int32_t i = 0; i < n; ++i) {
        uint8_t raw[20];
        db->Get(dbmsFactoryArea, db->tablePosition(80, static_cast<uint32_t>(i)), 20, raw);
        out[i] = {word(raw), word(raw + 4), static_cast<int32_t>(word(raw + 8)),
                  static_cast<int32_t>(word(raw + 12)), word(raw + 16)};
    }
    *count = n;
    return 0;
}
