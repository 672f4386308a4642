// The host link's byte format: a message is {u32 kind, u32 body length} and a
// body of tagged chunks and records, every number big-endian. Writers append at
// a BufferData cursor that never passes its capacity; readers take the position
// of a chunk and the end of the received bytes and answer the position after
// what they read, or null when the chunk does not fit or is not what was asked for.
#pragma once
#include <cstddef>
#include <cstdint>

#include "paramdb/dbms_records.h"

// Kinds and tags: up to four letters, the first in the most significant byte.
template <std::size_t N>
constexpr uint32_t proxyTag(const char (&t)[N])
{
    static_assert(N >= 3 && N <= 5, "two to four letters");
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | (i + 1 < N ? static_cast<uint8_t>(t[i]) : 0u);
    return v;
}

enum : uint32_t {
    UIPROXY_INT16_ID = proxyTag("ix"),
    UIPROXY_UINT16_ID = proxyTag("ux"),
    UIPROXY_INT32_ID = proxyTag("iw"),
    UIPROXY_UINT32_ID = proxyTag("uw"),
    UIPROXY_INT64_ID = proxyTag("i64"),
    UIPROXY_UINT64_ID = proxyTag("u64"),
    UIPROXY_SFLT_ID = proxyTag("sf"),
    UIPROXY_DFLT_ID = proxyTag("df"),
    UIPROXY_STRING_ID = proxyTag("str"),
    UIPROXY_BLOCK_ID = proxyTag("blk"),
    UIPROXY_LONGARRAY_ID = proxyTag("la"),
    UIPROXY_FLOATARRAY_ID = proxyTag("faoo"),
    UIPROXY_DOUBLEARRAY_ID = proxyTag("daoo"),
    UIPROXY_SHORT_INFO_ID = proxyTag("sifo"),
    UIPROXY_LONG_INFO_ID = proxyTag("lifo"),
    UIPROXY_LLONG_INFO_ID = proxyTag("llio"),
    UIPROXY_FLOAT_INFO_ID = proxyTag("fifo"),
    UIPROXY_DOUBLE_INFO_ID = proxyTag("difo"),
    UIPROXY_ENUM_INFO_ID = proxyTag("eifo"),
    UIPROXY_ENUMLIST_ID = proxyTag("elfo"),
    UIPROXY_LONGLIST_ID = proxyTag("ll"),
    UIPROXY_FLOATLIST_ID = proxyTag("floo"),
    UIPROXY_DOUBLELIST_ID = proxyTag("dloo"),
    UIPROXY_LONGLIST_INFO_ID = proxyTag("llif"),
    UIPROXY_FLOATLIST_INFO_ID = proxyTag("flif"),
    UIPROXY_DOUBLELIST_INFO_ID = proxyTag("dlif"),
};

// Message kinds.
enum : uint32_t {
    PROXY_MSG_PWRA = proxyTag("pwra"),
    PROXY_MSG_GET = proxyTag("get"),
    PROXY_MSG_GALL = proxyTag("gall"),
    PROXY_MSG_SET = proxyTag("set"),
    PROXY_MSG_BATB = proxyTag("batb"),
    PROXY_MSG_BATA = proxyTag("bata"),
    PROXY_MSG_BATC = proxyTag("batc"),
    PROXY_MSG_SNOT = proxyTag("snot"),
    PROXY_MSG_DNOT = proxyTag("dnot"),
    PROXY_MSG_ALLN = proxyTag("alln"),
    PROXY_MSG_DALL = proxyTag("dall"),
    PROXY_MSG_GNLV = proxyTag("gnlv"),
    PROXY_MSG_GOBJ = proxyTag("gobj"),
    PROXY_MSG_SOBJ = proxyTag("sobj"),
    PROXY_MSG_ROBJ = proxyTag("robj"),
    PROXY_MSG_ASEL = proxyTag("asel"),
    PROXY_MSG_STDN = proxyTag("stdn"),
    PROXY_MSG_RET = proxyTag("ret"),
    PROXY_MSG_RETV = proxyTag("retv"),
    PROXY_MSG_PWRE = proxyTag("pwre"),
    PROXY_MSG_SYNC = proxyTag("sync"),
    PROXY_MSG_XCHG = proxyTag("xchg"),
    PROXY_MSG_XNOT = proxyTag("xnot"),
    PROXY_MSG_EEVT = proxyTag("eevt"),
};

// A message as built is shorter than this.
constexpr uint32_t MAX_SOCKET_READ_BYTES = 30000;
constexpr uint32_t PROXY_HEADER_BYTES = 8;

// The writer's cursor. A write that does not fit sets overflow and writes
// nothing; every later write is then dropped too.
struct BufferData {
    uint8_t* pointer;
    uint32_t size;
    uint32_t capacity;
    bool overflow;
};

BufferData proxyBufferAt(uint8_t* start, uint32_t capacity);

// Raw values: a short as a 4-byte word with the value in its first two bytes.
void addValueToOutBuf(BufferData* b, int16_t v);
void addValueToOutBuf(BufferData* b, int32_t v);
void addValueToOutBuf(BufferData* b, uint32_t v);
void addValueToOutBuf(BufferData* b, int64_t v);
void addValueToOutBuf(BufferData* b, uint64_t v);
void addValueToOutBuf(BufferData* b, float v);
void addValueToOutBuf(BufferData* b, double v);

// Scalar chunks: ix (size 4), iw, uw, i64, u64, sf, df.
void addChunkToOutBuf(BufferData* b, int16_t v);
void addChunkToOutBuf(BufferData* b, int32_t v);
void addChunkToOutBuf(BufferData* b, uint32_t v);
void addChunkToOutBuf(BufferData* b, int64_t v);
void addChunkToOutBuf(BufferData* b, uint64_t v);
void addChunkToOutBuf(BufferData* b, float v);
void addChunkToOutBuf(BufferData* b, double v);
// A str or blk chunk: size 4 + n + p, n, the bytes, p = 4 - n mod 4 zero bytes.
void addChunkToOutBuf(BufferData* b, const void* bytes, uint32_t n, uint32_t tag);

// Attribute records.
void addChunkToOutBuf(BufferData* b, const dbmsRWShortType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWLongType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWLLongType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWFloatType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWDoubleType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWEnumListType* r);
void addChunkToOutBuf(BufferData* b, const dbmsEnumList* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWStringType* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWBlockType* r);
void addChunkToOutBuf(BufferData* b, const dbmsLongList* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWLongListType* r);
void addChunkToOutBuf(BufferData* b, const dbmsFloatList* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWFloatListType* r);
void addChunkToOutBuf(BufferData* b, const dbmsDoubleList* r);
void addChunkToOutBuf(BufferData* b, const dbmsRWDoubleListType* r);

// The current-value chunk of a get, by the parameter's value type; false (nothing
// written) for a type without one (the aggregate).
bool addCurrentValueChunk(BufferData* b, uint32_t paramId, const dbmsInOutCurrValueDataType* v);
// The attribute record of a get-all; false (nothing written) for the aggregate.
bool addAttributeRecord(BufferData* b, uint32_t paramId, const dbmsInOutAllDataType* r);

// Message frame: the kind and a zero length; the length patched at the end.
void proxyBeginMessage(BufferData* b, uint32_t kind);
// Patches the body length of the message that starts at start; false when the
// buffer overflowed or the message is not shorter than MAX_SOCKET_READ_BYTES.
bool proxyEndMessage(BufferData* b, uint8_t* start);

// Readers. end: one past the last received byte.
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int16_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint16_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int32_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint32_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, int64_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, uint64_t* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, float* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, double* out);
const uint8_t* extractValueFromBuf(const uint8_t* p, const uint8_t* end, void* destination,
                                   uint32_t n);

// Chunks with their tag and size checked: ix or ux of size 2 or 4 (the position
// moves past size bytes); iw or uw of size 4; i64 or u64 of size 8; sf; df.
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int16_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint16_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int32_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint32_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, int64_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, uint64_t* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, float* out);
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, double* out);
// A str or blk chunk of the given tag: copies its n bytes (at most capacity) to
// destination; *n the count in the chunk.
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, void* destination,
                                   uint32_t capacity, uint32_t* n, uint32_t tag);
// The value of a set, untyped: for str and blk the n bytes after the count,
// otherwise the size bytes after the size word. *value points into the message.
const uint8_t* extractChunkFromBuf(const uint8_t* p, const uint8_t* end, const uint8_t** value,
                                   uint32_t* size);

uint32_t proxyGetBE32(const uint8_t* p);
void proxyPutBE32(uint8_t* p, uint32_t v);
