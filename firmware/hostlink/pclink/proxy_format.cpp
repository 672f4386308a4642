#include "proxy_format.h"

#include <cstring>

#include "paramdb/dbms_ids.h"

uint32_t proxyGetBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void proxyPutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

BufferData proxyBufferAt(uint8_t* start, uint32_t capacity)
{
    return BufferData{start, 0, capacity, false};
}

namespace {

// Room for n more bytes, or the overflow mark.
uint8_t* reserve(BufferData* b, uint32_t n)
{
    if (b->overflow || n > b->capacity - b->size) {
        b->overflow = true;
        return nullptr;
    }
    uint8_t* at = b->pointer;
    b->pointer += n;
    b->size += n;
    return at;
}

void put32(BufferData* b, uint32_t v)
{
    if (uint8_t* at = reserve(b, 4))
        proxyPutBE32(at, v);
}

void put64(BufferData* b, uint64_t v)
{
    put32(b, uint32_t(v >> 32));
    put32(b, uint32_t(v));
}

template <typename T, typename U>
U bitsOf(T v)
{
    static_assert(sizeof(T) == sizeof(U));
    U u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

void chunkHead(BufferData* b, uint32_t tag, uint32_t size)
{
    put32(b, tag);
    put32(b, size);
}

// A record: its tag, a size word patched by end().
struct Record {
    BufferData* b;
    uint8_t* sizeWord;
    uint32_t start;
    Record(BufferData* buffer, uint32_t tag) : b(buffer), start(buffer->size)
    {
        put32(b, tag);
        sizeWord = b->pointer;
        put32(b, 0);
    }
    ~Record()
    {
        if (!b->overflow)
            proxyPutBE32(sizeWord, b->size - start - 8);
    }
};

uint32_t unitsLength(const char* units)
{
    return static_cast<uint32_t>(strnlen(units, DBMS_UNITS_LEN + 1));
}

void addUnits(BufferData* b, const char* units)
{
    addChunkToOutBuf(b, units, unitsLength(units), UIPROXY_STRING_ID);
}

// Values of a list, clipped to the record's capacity.
int32_t listCount(int32_t n) { return n < 0 ? 0 : (n > DBMS_MAX_LIST_VALUES ? DBMS_MAX_LIST_VALUES : n); }

}  // namespace

void addValueToOutBuf(BufferData* b, int16_t v)
{
    put32(b, uint32_t(uint16_t(v)) << 16);
}
void addValueToOutBuf(BufferData* b, int32_t v) { put32(b, uint32_t(v)); }
void addValueToOutBuf(BufferData* b, uint32_t v) { put32(b, v); }
void addValueToOutBuf(BufferData* b, int64_t v) { put64(b, uint64_t(v)); }
void addValueToOutBuf(BufferData* b, uint64_t v) { put64(b, v); }
void addValueToOutBuf(BufferData* b, float v) { put32(b, bitsOf<float, uint32_t>(v)); }
void addValueToOutBuf(BufferData* b, double v) { put64(b, bitsOf<double, uint64_t>(v)); }

void addChunkToOutBuf(BufferData* b, int16_t v) { chunkHead(b, UIPROXY_INT16_ID, 4); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, int32_t v) { chunkHead(b, UIPROXY_INT32_ID, 4); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, uint32_t v) { chunkHead(b, UIPROXY_UINT32_ID, 4); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, int64_t v) { chunkHead(b, UIPROXY_INT64_ID, 8); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, uint64_t v) { chunkHead(b, UIPROXY_UINT64_ID, 8); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, float v) { chunkHead(b, UIPROXY_SFLT_ID, 4); addValueToOutBuf(b, v); }
void addChunkToOutBuf(BufferData* b, double v) { chunkHead(b, UIPROXY_DFLT_ID, 8); addValueToOutBuf(b, v); }

void addChunkToOutBuf(BufferData* b, const void* bytes, uint32_t n, uint32_t tag)
{
    const uint32_t pad = 4 - n % 4;
    if (n > b->capacity) {   // keeps 4 + n + pad from wrapping
        b->overflow = true;
        return;
    }
    chunkHead(b, tag, 4 + n + pad);
    put32(b, n);
    if (uint8_t* at = reserve(b, n + pad)) {
        if (n > 0)
            std::memcpy(at, bytes, n);
        std::memset(at + n, 0, pad);
    }
}

namespace {

// A number's record: value, range, resolution and units.
template <typename Rec>
void addNumberRecord(BufferData* b, uint32_t id, const Rec* r)
{
    Record rec(b, id);
    addChunkToOutBuf(b, r->currentValue);
    addChunkToOutBuf(b, r->minValue);
    addChunkToOutBuf(b, r->maxValue);
    addChunkToOutBuf(b, r->resolution);
    addUnits(b, r->units);
}

}  // namespace

void addChunkToOutBuf(BufferData* b, const dbmsRWShortType* r) { addNumberRecord(b, UIPROXY_SHORT_INFO_ID, r); }

void addChunkToOutBuf(BufferData* b, const dbmsRWLongType* r) { addNumberRecord(b, UIPROXY_LONG_INFO_ID, r); }

void addChunkToOutBuf(BufferData* b, const dbmsRWLLongType* r) { addNumberRecord(b, UIPROXY_LLONG_INFO_ID, r); }

void addChunkToOutBuf(BufferData* b, const dbmsRWFloatType* r) { addNumberRecord(b, UIPROXY_FLOAT_INFO_ID, r); }

void addChunkToOutBuf(BufferData* b, const dbmsRWDoubleType* r) { addNumberRecord(b, UIPROXY_DOUBLE_INFO_ID, r); }

void addChunkToOutBuf(BufferData* b, const dbmsEnumList* r)
{
    Record rec(b, UIPROXY_ENUMLIST_ID);
    // The store keeps positions 0-63 in its last word; the wire wants them first.
    for (int k = 2; k >= 0; --k)
        addChunkToOutBuf(b, r->enableMask.word[k]);
    for (int k = 2; k >= 0; --k)
        addChunkToOutBuf(b, r->grayMask.word[k]);
    int32_t n = r->numValues < 0 ? 0 : (r->numValues > DBMS_MAX_ENUM_VALUES ? DBMS_MAX_ENUM_VALUES : r->numValues);
    chunkHead(b, UIPROXY_LONGARRAY_ID, 4 * uint32_t(n));
    for (int32_t k = 0; k < n; ++k)
        addValueToOutBuf(b, r->values[k]);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWEnumListType* r)
{
    Record rec(b, UIPROXY_ENUM_INFO_ID);
    addChunkToOutBuf(b, r->currentValue);
    addChunkToOutBuf(b, &r->list);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWStringType* r)
{
    int32_t n = 0;
    const char* chars = "";
    if (r->value != nullptr) {
        n = r->value->numChars;
        n = n < 0 ? 0 : (n > DBMS_NSTRING_MAX_CHARS ? DBMS_NSTRING_MAX_CHARS : n);
        chars = r->value->chars;
    }
    addChunkToOutBuf(b, chars, uint32_t(n), UIPROXY_STRING_ID);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWBlockType* r)
{
    if (r->value != nullptr && r->value->length > 0)
        addChunkToOutBuf(b, r->value->data, uint32_t(r->value->length), UIPROXY_BLOCK_ID);
    else
        addChunkToOutBuf(b, nullptr, 0, UIPROXY_BLOCK_ID);
    addUnits(b, r->units);
}

namespace {

template <typename T>
void addList(BufferData* b, uint32_t recordTag, uint32_t arrayTag, int32_t start, int32_t end,
             int32_t count, const T* values)
{
    Record rec(b, recordTag);
    addChunkToOutBuf(b, start);
    addChunkToOutBuf(b, end);
    int32_t n = listCount(count);
    chunkHead(b, arrayTag, uint32_t(n) * uint32_t(sizeof(T)));
    for (int32_t k = 0; k < n; ++k)
        addValueToOutBuf(b, values[k]);
}

}  // namespace

void addChunkToOutBuf(BufferData* b, const dbmsLongList* r)
{
    addList(b, UIPROXY_LONGLIST_ID, UIPROXY_LONGARRAY_ID, r->valueRangeStart, r->valueRangeEnd,
            r->numValues, r->values);
}

void addChunkToOutBuf(BufferData* b, const dbmsFloatList* r)
{
    addList(b, UIPROXY_FLOATLIST_ID, UIPROXY_FLOATARRAY_ID, r->valueRangeStart, r->valueRangeEnd,
            r->numValues, r->values);
}

void addChunkToOutBuf(BufferData* b, const dbmsDoubleList* r)
{
    addList(b, UIPROXY_DOUBLELIST_ID, UIPROXY_DOUBLEARRAY_ID, r->valueRangeStart,
            r->valueRangeEnd, r->numValues, r->values);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWLongListType* r)
{
    Record rec(b, UIPROXY_LONGLIST_INFO_ID);
    addChunkToOutBuf(b, r->currentValue);
    addList(b, UIPROXY_LONGLIST_ID, UIPROXY_LONGARRAY_ID, r->valueRangeStart, r->valueRangeEnd,
            r->numValues, r->values);
    addList(b, UIPROXY_LONGLIST_ID, UIPROXY_LONGARRAY_ID, r->resRangeStart, r->resRangeEnd,
            r->numResValues, r->resValues);
    addUnits(b, r->units);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWFloatListType* r)
{
    Record rec(b, UIPROXY_FLOATLIST_INFO_ID);
    addChunkToOutBuf(b, r->currentValue);
    addList(b, UIPROXY_FLOATLIST_ID, UIPROXY_FLOATARRAY_ID, r->valueRangeStart, r->valueRangeEnd,
            r->numValues, r->values);
    addList(b, UIPROXY_FLOATLIST_ID, UIPROXY_FLOATARRAY_ID, r->resRangeStart, r->resRangeEnd,
            r->numResValues, r->resValues);
    addUnits(b, r->units);
}

void addChunkToOutBuf(BufferData* b, const dbmsRWDoubleListType* r)
{
    Record rec(b, UIPROXY_DOUBLELIST_INFO_ID);
    addChunkToOutBuf(b, r->currentValue);
    addList(b, UIPROXY_DOUBLELIST_ID, UIPROXY_DOUBLEARRAY_ID, r->valueRangeStart,
            r->valueRangeEnd, r->numValues, r->values);
    addList(b, UIPROXY_DOUBLELIST_ID, UIPROXY_DOUBLEARRAY_ID, r->resRangeStart, r->resRangeEnd,
            r->numResValues, r->resValues);
    addUnits(b, r->units);
}

bool addCurrentValueChunk(BufferData* b, uint32_t paramId, const dbmsInOutCurrValueDataType* v)
{
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalShort: addChunkToOutBuf(b, v->shortValue); return true;
    case evalLong: case evalLongList: addChunkToOutBuf(b, v->longValue); return true;
    case evalLongLong: addChunkToOutBuf(b, v->llongValue); return true;
    case evalFloat: case evalFloatList: addChunkToOutBuf(b, v->floatValue); return true;
    case evalDouble: case evalDoubleList: addChunkToOutBuf(b, v->doubleValue); return true;
    case evalEnumList: addChunkToOutBuf(b, v->enumValue); return true;
    case evalNString: {
        dbmsRWStringType r{v->stringValue};
        addChunkToOutBuf(b, &r);
        return true;
    }
    case evalBlock:
        if (v->blockValue != nullptr && v->blockValue->length > 0)
            addChunkToOutBuf(b, v->blockValue->data, uint32_t(v->blockValue->length),
                             UIPROXY_BLOCK_ID);
        else
            addChunkToOutBuf(b, nullptr, 0, UIPROXY_BLOCK_ID);
        return true;
    default: return false;
    }
}

bool addAttributeRecord(BufferData* b, uint32_t paramId, const dbmsInOutAllDataType* r)
{
    switch (DBMS_GET_ID_TYPE(paramId)) {
    case evalShort: addChunkToOutBuf(b, &r->shortData); return true;
    case evalLong: addChunkToOutBuf(b, &r->longData); return true;
    case evalLongLong: addChunkToOutBuf(b, &r->llongData); return true;
    case evalFloat: addChunkToOutBuf(b, &r->floatData); return true;
    case evalDouble: addChunkToOutBuf(b, &r->doubleData); return true;
    case evalNString: addChunkToOutBuf(b, &r->stringData); return true;
    case evalBlock: addChunkToOutBuf(b, &r->blockData); return true;
    case evalEnumList: addChunkToOutBuf(b, &r->enumData); return true;
    case evalLongList: addChunkToOutBuf(b, &r->longListData); return true;
    case evalFloatList: addChunkToOutBuf(b, &r->floatListData); return true;
    case evalDoubleList: addChunkToOutBuf(b, &r->doubleListData); return true;
    default: return false;
    }
}

void proxyBeginMessage(BufferData* b, uint32_t kind)
{
    put32(b, kind);
    put32(b, 0);
}

bool proxyEndMessage(BufferData* b, uint8_t* start)
{
    if (b->overflow || b->size < PROXY_HEADER_BYTES || b->size >= MAX_SOCKET_READ_BYTES)
        return false;
    proxyPutBE32(start + 4, b->size - PROXY_HEADER_BYTES);
    return true;
}

// ---- readers ----

namespace {

bool has(const uint8_t* p, const uint8_t* end, uint32_t n)
{
    return p != nullptr && p <= end && uint64_t(end - p) >= n;
}

// Tag and size of a chunk, with its value bytes inside the message.
const uint8_t* head(const uint8_t* p, const uint8_t* end, uint32_t* tag, uint32_t* size)
{
    if (!has(p, end, 8))
        return nullptr;
    *tag = proxyGetBE32(p);
    *size = proxyGetBE32(p + 4);
    if (!has(p + 8, end, *size))
        return nullptr;
    return p + 8;
}

template <typename T>
const uint8_t* scalarChunk(const uint8_t* p, const uint8_t* end, T* out, uint32_t tagA,
                           uint32_t tagB)
{
    uint32_t tag = 0, size = 0;
    const uint8_t* v = head(p, end, &tag, &size);
    if (v == nullptr || (tag != tagA && tag != tagB) || size != sizeof(T))
        return nullptr;
    return extractValueFromBuf(v, end, out);
}

}  // namespace

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint16_t* out)
{
    if (!has(p, end, 2))
        return nullptr;
    *out = uint16_t((p[0] << 8) | p[1]);
    return p + 2;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int16_t* out)
{
    uint16_t u = 0;
    const uint8_t* next = extractValueFromBuf(p, end, &u);
    if (next != nullptr)
        *out = static_cast<int16_t>(u);
    return next;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint32_t* out)
{
    if (!has(p, end, 4))
        return nullptr;
    *out = proxyGetBE32(p);
    return p + 4;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int32_t* out)
{
    uint32_t u = 0;
    const uint8_t* next = extractValueFromBuf(p, end, &u);
    if (next != nullptr)
        *out = static_cast<int32_t>(u);
    return next;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint64_t* out)
{
    if (!has(p, end, 8))
        return nullptr;
    *out = (uint64_t(proxyGetBE32(p)) << 32) | proxyGetBE32(p + 4);
    return p + 8;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int64_t* out)
{
    uint64_t u = 0;
    const uint8_t* next = extractValueFromBuf(p, end, &u);
    if (next != nullptr)
        *out = static_cast<int64_t>(u);
    return next;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, float* out)
{
    uint32_t u = 0;
    const uint8_t* next = extractValueFromBuf(p, end, &u);
    if (next != nullptr)
        *out = bitsOf<uint32_t, float>(u);
    return next;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, double* out)
{
    uint64_t u = 0;
    const uint8_t* next = extractValueFromBuf(p, end, &u);
    if (next != nullptr)
        *out = bitsOf<uint64_t, double>(u);
    return next;
}

const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, void* destination,
                                   uint32_t n)
{
    if (!has(p, end, n))
        return nullptr;
    if (n > 0)
        std::memcpy(destination, p, n);
    return p + n;
}

namespace {

template <typename T>
const uint8_t* shortChunk(const uint8_t* p, const uint8_t* end, T* out)
{
    uint32_t tag = 0, size = 0;
    const uint8_t* v = head(p, end, &tag, &size);
    if (v == nullptr || (tag != UIPROXY_INT16_ID && tag != UIPROXY_UINT16_ID) ||
        (size != 2 && size != 4))
        return nullptr;
    extractValueFromBuf(v, end, out);
    return v + size;
}

}  // namespace

const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int16_t* out)
{
    return shortChunk(p, end, out);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint16_t* out)
{
    return shortChunk(p, end, out);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int32_t* out)
{
    return scalarChunk(p, end, out, UIPROXY_INT32_ID, UIPROXY_UINT32_ID);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint32_t* out)
{
    return scalarChunk(p, end, out, UIPROXY_INT32_ID, UIPROXY_UINT32_ID);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int64_t* out)
{
    return scalarChunk(p, end, out, UIPROXY_INT64_ID, UIPROXY_UINT64_ID);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint64_t* out)
{
    return scalarChunk(p, end, out, UIPROXY_INT64_ID, UIPROXY_UINT64_ID);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, float* out)
{
    return scalarChunk(p, end, out, UIPROXY_SFLT_ID, UIPROXY_SFLT_ID);
}
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, double* out)
{
    return scalarChunk(p, end, out, UIPROXY_DFLT_ID, UIPROXY_DFLT_ID);
}

namespace {

// The count word and the bytes of a str or blk chunk, all inside its size.
const uint8_t* textChunk(const uint8_t* p, const uint8_t* end, uint32_t* tag, const uint8_t** bytes,
                         uint32_t* n)
{
    uint32_t size = 0;
    const uint8_t* v = head(p, end, tag, &size);
    if (v == nullptr || size < 4)
        return nullptr;
    *n = proxyGetBE32(v);
    if (*n > size - 4)
        return nullptr;
    *bytes = v + 4;
    return v + size;
}

}  // namespace

const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, void* destination,
                                   uint32_t capacity, uint32_t* n, uint32_t tag)
{
    uint32_t got = 0;
    const uint8_t* bytes = nullptr;
    const uint8_t* next = textChunk(p, end, &got, &bytes, n);
    if (next == nullptr || got != tag || *n > capacity)
        return nullptr;
    if (*n > 0)
        std::memcpy(destination, bytes, *n);
    return next;
}

const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, const uint8_t** value,
                                   uint32_t* size)
{
    uint32_t tag = 0;
    if (!has(p, end, 8))
        return nullptr;
    tag = proxyGetBE32(p);
    if (tag == UIPROXY_STRING_ID || tag == UIPROXY_BLOCK_ID)
        return textChunk(p, end, &tag, value, size);
    const uint8_t* v = head(p, end, &tag, size);
    if (v == nullptr)
        return nullptr;
    *value = v;
    return v + *size;
}
