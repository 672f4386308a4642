// The enumerations of the waveform records and their parts, the units limit and
// the records' debug switch. The values are 32-bit codes; the names are the ones
// the dumps print.
#pragma once
#include <cstdint>

enum WfmDataType : int32_t {
    WFMDATA_SCALAR_MEAS = 0,
    WFMDATA_SCALAR_CONST = 1,
    WFMDATA_VECTOR = 2,
    WFMDATA_PIXMAP = 3,
    WFMDATA_INVALID = 4,
    WFMDATA_ZIZIR = 5,
};

// Image format of a pixel map.
enum DisplayFormat : int32_t {
    DSY_FORMAT_INVALID = 0,
    DSY_FORMAT_YT = 1,
    DSY_FORMAT_XY = 2,
    DSY_FORMAT_XYZ = 3,
};

enum SweepMode : int32_t {
    SWEEP_ROLL = 0,
    SWEEP_SAMPLE = 1,
    SWEEP_ET = 2,   // equivalent time
};

enum BaseType : int32_t {
    BASE_TIME = 0,
    BASE_SPECTRAL_MAG = 1,
    BASE_SPECTRAL_PHASE = 2,
};

enum DimensionType : int32_t {
    DIMENSION_EXPLICIT = 0,
    DIMENSION_IMPLICIT = 1,
    DIMENSION_SCALAR = 2,
};

// Sample format of an explicit dimension.
enum ExpFormatType : int32_t {
    EXPLICIT_INT16 = 0,
    EXPLICIT_INT32 = 1,
    EXPLICIT_UINT32 = 2,
    EXPLICIT_UINT64 = 3,
    EXPLICIT_FP32 = 4,
    EXPLICIT_FP64 = 5,
    EXPLICIT_INVALID_FORMAT = 6,
};

enum ExpStorageType : int32_t {
    EXPLICIT_SAMPLE = 0,
    EXPLICIT_MIN_MAX = 1,
    EXPLICIT_VERT_HIST = 2,
    EXPLICIT_HOR_HIST = 3,
    EXPLICIT_ROW_ORDER = 4,
    EXPLICIT_COLUMN_ORDER = 5,
};

// Values of each 2-bit field of WfmCurveStateFlags (3 is none).
enum WfmCurveFlag : uint32_t {
    WFM_CURVEFLAG_YES = 0,
    WFM_CURVEFLAG_NO = 1,
    WFM_CURVEFLAG_MAYBE = 2,
};

// Equivalent-time bins of a record: the bin count and one fill flag byte per bin.
struct WfmETBins {
    uint32_t numBins = 0;
    uint8_t* binsFilled = nullptr;
};

// Kind of checksum over a curve; the records only store it.
typedef int32_t CurveCheckType;

// Units texts hold at most 19 characters and their terminating zero.
constexpr unsigned MAX_UNITS_LENGTH = 20;

// Results of a measurement environment, indexed by measurement; 0-131 are named.
constexpr int MEAS_INDEX_COUNT = 178;
constexpr int MEAS_NAMED_COUNT = 132;

// Shell switch: non-zero writes trace lines from the records' constructors,
// copies and destructors and every line of their dumps (0 at start).
extern int WFM_HDR_DEBUG;

// Names for the dumps: the enumerator, or "NOT IN ENUMERATION".
const char* wfmDataTypeName(int32_t value);
const char* displayFormatName(int32_t value);
const char* sweepModeName(int32_t value);
const char* baseTypeName(int32_t value);
const char* dimensionTypeName(int32_t value);
const char* expFormatName(int32_t value);
const char* expStorageName(int32_t value);
// The measurement's name for 0-131, null beyond.
const char* measIndexName(int index);
