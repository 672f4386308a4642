// The decoded attributes of one parameter element: the record type, then the
// layout of that type. Zero-filled before decoding; copied as a whole.
#pragma once

#include <cstdint>

class CMemFile;

constexpr int kParamListEntries = 192;
constexpr int kParamUnitsSize = 16;   // NUL-terminated

enum ParamRecordType : int32_t {
    PARAM_RECORD_NONE = 0,
    PARAM_RECORD_SHORT = 1,
    PARAM_RECORD_LONG = 2,
    PARAM_RECORD_FLOAT = 3,
    PARAM_RECORD_DOUBLE = 4,
    PARAM_RECORD_ENUM = 5,
    PARAM_RECORD_LONG_LIST = 6,
    PARAM_RECORD_FLOAT_LIST = 7,
    PARAM_RECORD_DOUBLE_LIST = 8,
    PARAM_RECORD_STRING = 9,
    PARAM_RECORD_LONG_LONG = 10,
};

struct ParamShortInfo {
    int16_t value, minimum, maximum, resolution;
    char units[kParamUnitsSize];
};
struct ParamLongInfo {
    int32_t value, minimum, maximum, resolution;
    char units[kParamUnitsSize];
};
struct ParamFloatInfo {
    float value, minimum, maximum, resolution;
    char units[kParamUnitsSize];
};
struct ParamDoubleInfo {
    double value, minimum, maximum, resolution;
    char units[kParamUnitsSize];
};
struct ParamLongLongInfo {
    int64_t value, minimum, maximum, resolution;
    char units[kParamUnitsSize];
};
// Mask words: [0] list positions 128-191, [1] 64-127, [2] 0-63; bit n of the word
// holding positions 64k to 64k+63 is position 64k + n.
struct ParamEnumInfo {
    int32_t value;   // enumerator id
    uint64_t validMask[3];
    uint64_t grayMask[3];
    int32_t count;
    int32_t entries[kParamListEntries];   // enumerator ids in list order
};
struct ParamLongListInfo {
    int32_t value;
    int32_t valueStart, valueEnd, valueCount;
    int32_t values[kParamListEntries];
    int32_t resolutionStart, resolutionEnd, resolutionCount;
    int32_t resolutions[kParamListEntries];
    char units[kParamUnitsSize];
};
struct ParamFloatListInfo {
    float value;
    int32_t valueStart, valueEnd, valueCount;
    float values[kParamListEntries];
    int32_t resolutionStart, resolutionEnd, resolutionCount;
    float resolutions[kParamListEntries];
    char units[kParamUnitsSize];
};
struct ParamDoubleListInfo {
    double value;
    int32_t valueStart, valueEnd, valueCount;
    double values[kParamListEntries];
    int32_t resolutionStart, resolutionEnd, resolutionCount;
    double resolutions[kParamListEntries];
    char units[kParamUnitsSize];
};

struct ParamInfoRecord {
    int32_t type;   // ParamRecordType; 0: nothing decoded
    union {
        ParamShortInfo shortInfo;
        ParamLongInfo longInfo;
        ParamFloatInfo floatInfo;
        ParamDoubleInfo doubleInfo;
        ParamEnumInfo enumInfo;
        ParamLongListInfo longList;
        ParamFloatListInfo floatList;
        ParamDoubleListInfo doubleList;
        char text[sizeof(ParamDoubleListInfo)];   // NUL-terminated
        ParamLongLongInfo longLongInfo;
    };
};

// Decodes the attribute block at the file's position into rec (which the caller
// zeroed): 1 on success; 0 for a block that fails part-way (rec keeps what was
// stored, its type set once the tag was known) or of another tag. Reads nothing
// past the file's length.
int DecodeAttributeBlock(CMemFile& file, ParamInfoRecord& rec);
