// The output preamble's pseudo parameters: each value computed from the selected
// data source on every read.
#include <cmath>
#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/wfm_transfer/wfm_transfer_constraints.h"
#include "constraints/wfm_transfer/wfm_transfer_ids.h"
#include "display/cursor_constraint_lib.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

using namespace wfmxfer;

namespace {

constexpr int32_t kPixmapBytes = 8;
constexpr int32_t kPixmapColumns = 500;
constexpr int32_t kPixmapPointsPerColumn = 200;
constexpr uint32_t WFMDATArpBinary = 0x0095C004;

// One of the twelve waveforms: its class (channel, math, reference) and number.
bool particularsOf(uint32_t source, WfmParticularsType* out)
{
    for (uint32_t i = 0; i < MAXWFMS; ++i) {
        if (wfmID[i] == source) {
            *out = WfmParticulars[i];
            return true;
        }
    }
    return false;
}

void logUnavailable(const char* format, uint32_t source) { SYS_logMsg(format, source); }

// The source's record length from the bound channel, math and reference values;
// -1 for another source.
int32_t recordLengthOf(uint32_t source, int32_t channel, const int32_t* maths, const int32_t* refs)
{
    WfmParticularsType p;
    if (!particularsOf(source, &p))
        return -1;
    switch (p.wfmClass) {
    case wfmClassChannel: return channel;
    case wfmClassMath: return maths[p.number];
    default: return refs[p.number];
    }
}

// The Y scaling divisor and factor by byte count; 0 for a count no transfer has.
double yDivisor(int32_t byteNr)
{
    switch (byteNr) {
    case 1: return 25.0;
    case 2: return 6400.0;
    case 4: return 1.0;
    case 8: return -25.0;
    default: return 0.0;
    }
}

}  // namespace

// args: out long bits per point; in long bytes per point.
int32_t saveRecallWfmPreInBitNrGetPsd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 2);
    *static_cast<int32_t*>(args[0]) = 8 * *static_cast<const int32_t*>(args[1]);
    return 0;
}

int32_t saveRecallWfmPreOutBitNrGet(int32_t argCount, void** args) { return saveRecallWfmPreInBitNrGetPsd(argCount, args); }

// args: out long bytes per point; in requested bits; in the bits' value list and
// resolution list.
int32_t saveRecallWfmPreInBitNrSetPsd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4);
    int32_t bits = *static_cast<const int32_t*>(args[1]);
    DbmsInterfaceLibPtr->dbmsRoundToList(&bits, *static_cast<const dbmsLongList*>(args[2]),
                                         *static_cast<const dbmsLongList*>(args[3]));
    *static_cast<int32_t*>(args[0]) = bits / 8;
    return 0;
}

int32_t saveRecallWfmPreOutBitNrSet(int32_t argCount, void** args) { return saveRecallWfmPreInBitNrSetPsd(argCount, args); }

// args: out long frames; in long first frame; in long last frame; in source.
int32_t saveRecallWfmPreOutNrFramesGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4);
    const int32_t first = *static_cast<const int32_t*>(args[1]);
    const int32_t last = *static_cast<const int32_t*>(args[2]);
    const uint32_t source = *static_cast<const uint32_t*>(args[3]);
    int32_t n = 0;
    WfmParticularsType p;
    if (!particularsOf(source, &p))
        logUnavailable("source %#x not available yet or at all\n", source);
    else if (p.wfmClass == wfmClassChannel)
        n = dbDirty->getLong(trevanish_acqFrames, dbErrorAssert, 0);
    else if (p.wfmClass == wfmClassMath)
        n = dbDirty->getLongAt(mathMgr_trevanishCount, p.number, dbErrorAssert, 0);
    else
        n = dbDirty->getLongAt(refMgr_trevanishCount, p.number, dbErrorAssert, 0);
    if (n < 1)
        n = 1;
    const int64_t f = first < n ? first : n;
    const int64_t l = last < n ? last : n;
    *static_cast<int32_t*>(args[0]) = static_cast<int32_t>(std::llabs(l - f) + 1);
    return 0;
}

// args: out long points; in long start; in long stop; in source; in long channel
// record length; in long math record lengths (4); in long reference record
// lengths (4); in long byte count.
int32_t saveRecallWfmPreOutNrPtGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 8);
    const int32_t start = *static_cast<const int32_t*>(args[1]);
    const int32_t stop = *static_cast<const int32_t*>(args[2]);
    const uint32_t source = *static_cast<const uint32_t*>(args[3]);
    const int32_t byteNr = *static_cast<const int32_t*>(args[7]);
    int64_t a = kPixmapColumns;
    if (byteNr != kPixmapBytes) {
        a = recordLengthOf(source, *static_cast<const int32_t*>(args[4]), static_cast<const int32_t*>(args[5]),
                           static_cast<const int32_t*>(args[6]));
        if (a < 0) {
            logUnavailable("source %#x not available yet or at all\n", source);
            a = 0;
        }
    }
    const int64_t s = start < a ? start : a;
    const int64_t e = stop < a ? stop : a;
    int64_t points = std::llabs(e - s) + 1;
    if (a - s + 1 < points)
        points = a - s + 1;
    if (byteNr == kPixmapBytes)
        points *= kPixmapPointsPerColumn;
    *static_cast<int32_t*>(args[0]) = static_cast<int32_t>(points);
    return 0;
}

// args: out double; in source; in double channel value; in double math values (4);
// in double reference values (4).
int32_t saveRecallWfmPreXIncGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    const uint32_t source = *static_cast<const uint32_t*>(args[1]);
    WfmParticularsType p;
    if (!particularsOf(source, &p)) {
        logUnavailable("source %#x not available, yet or at all\n", source);
        return 0;
    }
    double* out = static_cast<double*>(args[0]);
    if (p.wfmClass == wfmClassChannel)
        *out = *static_cast<const double*>(args[2]);
    else if (p.wfmClass == wfmClassMath)
        *out = static_cast<const double*>(args[3])[p.number];
    else
        *out = static_cast<const double*>(args[4])[p.number];
    return 0;
}

// args: out string; in source; in string channel unit; in strings math units,
// one argument each (4); in strings reference units, one each (4): string arrays
// are not handed to pseudo functions whole. A source clients can pick that has
// no unit (the histogram) reads as no unit: the store stops the reader on a
// failed string read.
int32_t saveRecallWfmPreXUnitGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 11);
    WfmParticularsType p;
    dbmsNString* out = static_cast<dbmsNString*>(args[0]);
    if (!particularsOf(*static_cast<const uint32_t*>(args[1]), &p)) {
        out->fillWith("");
        return 0;
    }
    const int first = p.wfmClass == wfmClassChannel ? 2 : p.wfmClass == wfmClassMath ? 3 : 7;
    *out = *static_cast<const dbmsNString*>(args[p.wfmClass == wfmClassChannel ? first : first + p.number]);
    return 0;
}

// args: out float; in float per waveform (12); in source; in double factor.
int32_t saveRecallWfmPreXZeroGetPsd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4);
    const uint32_t source = *static_cast<const uint32_t*>(args[2]);
    WfmParticularsType p;
    if (!particularsOf(source, &p))
        return 1;
    const float value = static_cast<const float*>(args[1])[convertWfmEnumToIndex(source)];
    *static_cast<float*>(args[0]) = static_cast<float>(*static_cast<const double*>(args[3]) * value);
    return 0;
}

// args: out double; in source; in float channel scales (4); in float reference
// scales (4); in long byte count.
int32_t saveRecallWfmPreYMultGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    WfmParticularsType p;
    if (!particularsOf(*static_cast<const uint32_t*>(args[1]), &p))
        return 1;
    double* out = static_cast<double*>(args[0]);
    if (p.wfmClass == wfmClassMath) {
        *out = 1.0;
        return 0;
    }
    const double divisor = yDivisor(*static_cast<const int32_t*>(args[4]));
    SYS_ASSERT(divisor != 0.0);
    const float* scales = static_cast<const float*>(p.wfmClass == wfmClassChannel ? args[2] : args[3]);
    *out = scales[p.number] / divisor;
    return 0;
}

// args: out double; in source; in float channel positions (4); in float reference
// positions (4); in long byte count. The binary format is the working one.
int32_t saveRecallWfmPreYOffGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 5);
    WfmParticularsType p;
    if (!particularsOf(*static_cast<const uint32_t*>(args[1]), &p))
        return 1;
    double* out = static_cast<double*>(args[0]);
    if (p.wfmClass == wfmClassMath) {
        *out = 0.0;
        return 0;
    }
    const int32_t byteNr = *static_cast<const int32_t*>(args[4]);
    const bool positive = dbDirty->getEnum(saveRecallWfm_preOutBinFmt, dbErrorAssert, 0) == WFMDATArpBinary;
    float y = 0.0f, z = 0.0f;
    switch (byteNr) {
    case 1: y = 25.0f; z = positive ? 128.0f : 0.0f; break;
    case 2: y = 6400.0f; z = positive ? 32767.0f : 0.0f; break;
    case 4: y = 1.0f; break;
    case 8: y = 25.0f; break;
    default: SYS_ASSERT(0);
    }
    const float* positions = static_cast<const float*>(p.wfmClass == wfmClassChannel ? args[2] : args[3]);
    const float offset = positions[p.number] * y + z;
    *out = byteNr == kPixmapBytes ? (100.0 - offset) - 100.0 : offset;
    return 0;
}

// args: out string; in source; in strings channel, math and reference units, one
// argument each (4 + 4 + 4). No unit for the histogram, as the X unit.
int32_t saveRecallWfmPreYUnitGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 14);
    WfmParticularsType p;
    dbmsNString* out = static_cast<dbmsNString*>(args[0]);
    if (!particularsOf(*static_cast<const uint32_t*>(args[1]), &p)) {
        out->fillWith("");
        return 0;
    }
    *out = *static_cast<const dbmsNString*>(args[2 + 4 * p.wfmClass + p.number]);
    return 0;
}

// args: out double; in source; in float channel offsets (4); in float reference
// offsets (4); in long byte count; in float channel second values (4); in float
// reference second values (4).
int32_t saveRecallWfmPreYZeroGet(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 7);
    WfmParticularsType p;
    if (!particularsOf(*static_cast<const uint32_t*>(args[1]), &p))
        return 1;
    double* out = static_cast<double*>(args[0]);
    if (p.wfmClass == wfmClassMath) {
        *out = 0.0;
        return 0;
    }
    const bool channel = p.wfmClass == wfmClassChannel;
    double value = static_cast<const float*>(channel ? args[2] : args[3])[p.number];
    if (*static_cast<const int32_t*>(args[4]) == kPixmapBytes)
        value += 4.0 * static_cast<const float*>(channel ? args[5] : args[6])[p.number];
    *out = value;
    return 0;
}

// args: out long long point offset; in long data start; in long channel record
// length; in long math record lengths (4); in long reference record lengths (4);
// in double acquisition position, offset and span; in double reference offsets (4),
// math sample intervals (4), reference sample intervals (4); in double start and
// end gate (in place of position and offset while gating is ON); in source; in
// gating enumerator.
int32_t saveRecallWfmOutPrePtOffGetPsd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 15);
    const int32_t start = *static_cast<const int32_t*>(args[1]);
    const int32_t chRL = *static_cast<const int32_t*>(args[2]);
    const auto* mathRL = static_cast<const int32_t*>(args[3]);
    const auto* refRL = static_cast<const int32_t*>(args[4]);
    double acqPosition = *static_cast<const double*>(args[5]);
    double acqOffset = *static_cast<const double*>(args[6]);
    const double acqSpan = *static_cast<const double*>(args[7]);
    const auto* refOffsets = static_cast<const double*>(args[8]);
    const auto* mathSI = static_cast<const double*>(args[9]);
    const auto* refSI = static_cast<const double*>(args[10]);
    const uint32_t source = *static_cast<const uint32_t*>(args[13]);
    WfmParticularsType p;
    if (!particularsOf(source, &p))
        return 1;
    int64_t* out = static_cast<int64_t*>(args[0]);
    if (p.wfmClass == wfmClassMath &&
        dbDirty->getEnumAt(mathMgr_baseType, p.number, dbErrorAssert, 0) == BASEspectralMag) {
        *out = 0;
        return 0;
    }
    if (*static_cast<const uint32_t*>(args[14]) == ON) {
        acqPosition = *static_cast<const double*>(args[11]);
        acqOffset = *static_cast<const double*>(args[12]);
    }
    double refPositions[4];
    for (uint32_t r = 0; r < 4; ++r)
        refPositions[r] = dbDirty->getDoubleAt(refMgr_horzPosition, r, dbErrorAssert, 0.0);
    double position = 0.0, delay = 0.0, span = 0.0;
    setHorizSrcDependentAttributes(&position, &delay, &span, nullptr, nullptr, acqPosition, refPositions, acqOffset,
                                   50.0, refOffsets, acqSpan, mathRL, refRL, mathSI, refSI, nullptr, nullptr, source);
    const double length = recordLengthOf(source, chRL, mathRL, refRL);
    double offset = length * position / 100.0 - (start - 1);
    if (span != 0.0)
        offset -= delay * (length / span);
    *out = std::llround(offset);
    return 0;
}
