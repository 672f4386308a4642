// Attribute blocks: the block's tag and size, then its chunks by kind. Lists
// are raw big-endian values after an array header whose size gives the count;
// a count that would pass the record's arrays fails the block.
#include "link_chunks.h"
#include "param_info_record.h"

#include <cstring>

#include "mfc/memfile.h"

using namespace linkchunk;

namespace {

int units(CMemFile& f, char (&field)[kParamUnitsSize])
{
    return ReadUnits(f, field);
}

// An inner header whose tag must be want (0: any tag).
int innerHeader(CMemFile& f, uint32_t want, uint32_t& size)
{
    // The size is handed back for the caller to judge; only the tag is checked here.
    uint32_t t = 0;
    return ReadHeader(f, t, size) && (want == 0 || t == want) ? 1 : 0;
}

// An array header of size S: count = S / width after rounding S down to whole
// entries; at most maxCount entries.
int arrayCount(CMemFile& f, uint32_t want, uint32_t width, int maxCount, int32_t& count)
{
    uint32_t size = 0;
    if (!innerHeader(f, want, size))
        return 0;
    // A size of 10 with a width of 4 gives 2 entries.
    uint32_t n = size / width;
    // Compared while still unsigned, so that a huge size cannot become a negative count. The
    // readers that follow rely on this bound and do not check the array's size themselves.
    if (n > static_cast<uint32_t>(maxCount))
        return 0;
    count = static_cast<int32_t>(n);
    return 1;
}

int raw32s(CMemFile& f, int32_t count, uint32_t* out)
{
    // A count of 0 reads nothing and succeeds, so an empty list is valid. On a failure the entries
    // read so far stay in the record.
    for (int32_t k = 0; k < count; ++k)
        if (!ReadRaw32(f, out[k]))
            return 0;
    return 1;
}

int rawFloats(CMemFile& f, int32_t count, float* out)
{
    for (int32_t k = 0; k < count; ++k) {
        uint32_t bits = 0;
        if (!ReadRaw32(f, bits))
            return 0;
        // Copies the bit pattern; an assignment would convert the integer's value to a float
        // instead.
        std::memcpy(&out[k], &bits, sizeof bits);
    }
    return 1;
}

int rawDoubles(CMemFile& f, int32_t count, double* out)
{
    for (int32_t k = 0; k < count; ++k) {
        uint64_t bits = 0;
        if (!ReadRaw64(f, bits))
            return 0;
        // The same bit copy as for floats, with 64 bits per entry.
        std::memcpy(&out[k], &bits, sizeof bits);
    }
    return 1;
}

// A list's header, range and array header; the count it gives.
int listHead(CMemFile& f, uint32_t listTag, uint32_t arrayTag, uint32_t width, int maxCount, int32_t& start,
             int32_t& end, int32_t& count)
{
    // The list's own size is read but not used: the count comes from the array header alone. Start
    // and end are stored as received and are not compared with that count.
    uint32_t size = 0;
    return innerHeader(f, listTag, size) && Read32(f, start) && Read32(f, end) &&
           arrayCount(f, arrayTag, width, maxCount, count);
}

int decodeEnum(CMemFile& f, ParamEnumInfo& e)
{
    uint32_t size = 0;
    // The value comes before the inner header, and the masks and entries follow it. The chain
    // stops at the first failed read, so the order of the terms is the order on the wire.
    if (!Read32(f, e.value) || !innerHeader(f, kElfo, size))
        return 0;
    // The wire sends positions 0-63 first; the record keeps them last.
    for (uint64_t* mask : {e.validMask, e.grayMask})
        for (int k = 2; k >= 0; --k)
            if (!Read64(f, mask[k]))
                return 0;
    return arrayCount(f, kLa, 4, kParamListEntries, e.count) &&
           raw32s(f, e.count, reinterpret_cast<uint32_t*>(e.entries));
}

int decodeLongList(CMemFile& f, ParamLongListInfo& l)
{
    // Two lists follow the value, the values and then the resolutions, with the units last. A tag
    // of 0 accepts whatever array header comes. The resolutions are limited to 64 entries, unlike
    // the values, so the two limits must follow their own arrays.
    return Read32(f, l.value) &&
           listHead(f, kLl, 0, 4, kParamListEntries, l.valueStart, l.valueEnd, l.valueCount) &&
           raw32s(f, l.valueCount, reinterpret_cast<uint32_t*>(l.values)) &&
           listHead(f, kLl, 0, 4, 64, l.resolutionStart, l.resolutionEnd, l.resolutionCount) &&
           raw32s(f, l.resolutionCount, reinterpret_cast<uint32_t*>(l.resolutions)) && units(f, l.units);
}

int decodeFloatList(CMemFile& f, ParamFloatListInfo& l)
{
    // Same order as the long list, but the array tag must match and both lists share one limit.
    // With 4 bytes an entry, an array size of 24 gives 6 floats.
    return ReadFloat(f, l.value) &&
           listHead(f, kFloo, kFaoo, 4, kParamListEntries, l.valueStart, l.valueEnd, l.valueCount) &&
           rawFloats(f, l.valueCount, l.values) &&
           listHead(f, kFloo, kFaoo, 4, kParamListEntries, l.resolutionStart, l.resolutionEnd, l.resolutionCount) &&
           rawFloats(f, l.resolutionCount, l.resolutions) && units(f, l.units);
}

int decodeDoubleList(CMemFile& f, ParamDoubleListInfo& l)
{
    // The width of 8 has to agree with rawDoubles: an array size of 24 gives 3 entries here, and a
    // width of 4 would give 6 and read past the list.
    return ReadDouble(f, l.value) &&
           listHead(f, kDloo, kDaoo, 8, kParamListEntries, l.valueStart, l.valueEnd, l.valueCount) &&
           rawDoubles(f, l.valueCount, l.values) &&
           listHead(f, kDloo, kDaoo, 8, kParamListEntries, l.resolutionStart, l.resolutionEnd, l.resolutionCount) &&
           rawDoubles(f, l.resolutionCount, l.resolutions) && units(f, l.units);
}

// The text up to the chunk's end, cut to the field (which keeps its zero).
int decodeString(CMemFile& f, uint32_t size, ParamInfoRecord& rec)
{
    uint32_t length = 0;
    ULONGLONG at = f.GetPosition();
    // The order of these tests matters: size >= 4 keeps the subtraction below from wrapping, and
    // the position is compared with the file's length before the two are subtracted. The length
    // word is read only to step over it.
    if (size < 4 || at > f.GetLength() || f.GetLength() - at < size || !ReadRaw32(f, length))
        return 0;
    // The text's length comes from the chunk's size, less the 4 bytes of the length word: a size
    // of 20 leaves 16 bytes of text.
    UINT bytes = size - 4;
    UINT room = sizeof rec.text - 1;
    f.Read(rec.text, bytes < room ? bytes : room);
    // Counted from the chunk's start, so the position ends up behind the whole chunk even when the
    // text was cut to fit.
    f.Seek(static_cast<LONGLONG>(at + size), CFile::begin);
    return 1;
}

}  // namespace

// Reads one block and returns 1, or 0 when it is unknown, cut short or too long for the record.
// The kind is set before the contents are read, so a failed block can leave a new type with only
// part of its fields filled. Callers must look at the result before they use the record.
int DecodeAttributeBlock(CMemFile& f, ParamInfoRecord& rec)
{
    uint32_t t = 0, size = 0;
    if (!ReadHeader(f, t, size))
        return 0;
    switch (t) {
    case kSifo: {
        rec.type = PARAM_RECORD_SHORT;
        ParamShortInfo& s = rec.shortInfo;
        // The scalar kinds share one order: value, minimum, maximum, resolution, units. Each read
        // moves the file on, so swapping two terms would swap the fields without any error.
        return Read16(f, s.value) && Read16(f, s.minimum) && Read16(f, s.maximum) && Read16(f, s.resolution) &&
               units(f, s.units);
    }
    case kLifo: {
        rec.type = PARAM_RECORD_LONG;
        ParamLongInfo& l = rec.longInfo;
        return Read32(f, l.value) && Read32(f, l.minimum) && Read32(f, l.maximum) && Read32(f, l.resolution) &&
               units(f, l.units);
    }
    case kFifo: {
        rec.type = PARAM_RECORD_FLOAT;
        ParamFloatInfo& v = rec.floatInfo;
        return ReadFloat(f, v.value) && ReadFloat(f, v.minimum) && ReadFloat(f, v.maximum) &&
               ReadFloat(f, v.resolution) && units(f, v.units);
    }
    case kDifo: {
        rec.type = PARAM_RECORD_DOUBLE;
        ParamDoubleInfo& v = rec.doubleInfo;
        return ReadDouble(f, v.value) && ReadDouble(f, v.minimum) && ReadDouble(f, v.maximum) &&
               ReadDouble(f, v.resolution) && units(f, v.units);
    }
    case kLlio: {
        rec.type = PARAM_RECORD_LONG_LONG;
        ParamLongLongInfo& v = rec.longLongInfo;
        return Read64(f, v.value) && Read64(f, v.minimum) && Read64(f, v.maximum) && Read64(f, v.resolution) &&
               units(f, v.units);
    }
    case kEifo:
        rec.type = PARAM_RECORD_ENUM;
        return decodeEnum(f, rec.enumInfo);
    case kLlif:
        rec.type = PARAM_RECORD_LONG_LIST;
        return decodeLongList(f, rec.longList);
    case kFlif:
        rec.type = PARAM_RECORD_FLOAT_LIST;
        return decodeFloatList(f, rec.floatList);
    case kDlif:
        rec.type = PARAM_RECORD_DOUBLE_LIST;
        return decodeDoubleList(f, rec.doubleList);
    case kStr:
        rec.type = PARAM_RECORD_STRING;
        // The only kind that needs the block's size, because its text has no count of its own that
        // is used.
        return decodeString(f, size, rec);
    default:
        // The header has already been read at this point, but the record is unchanged.
        return 0;   // a block value ('blk\0') or no block
    }
}
