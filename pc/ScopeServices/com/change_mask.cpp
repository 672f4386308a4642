#include "change_mask.h"

#include <algorithm>
#include <cstring>

#include "isdb_dictionary.h"

namespace osv {

namespace {

constexpr long kCurVal = 0x1, kResolution = 0x2, kMaxValue = 0x4, kMinVal = 0x8, kString = 0x10,
               kListIndex = 0x20, kValRangeStart = 0x40, kValRangeEnd = 0x80, kResRangeStart = 0x100,
               kResRangeEnd = 0x200, kValidEnumMask = 0x400, kValidGrayMask = 0x800, kValList = 0x1000,
               kResList = 0x2000, kUnits = 0x4000;

// A NaN is never different: only a clear less or greater counts.
template <class T>
bool differs(T a, T b)
{
    return a < b || a > b;
}

bool unitsDiffer(const char* a, const char* b) { return std::strncmp(a, b, kParamUnitsSize) != 0; }

template <class Info>
long numberBits(const Info& o, const Info& n)
{
    long bits = kCurVal | kString;
    if (differs(o.minimum, n.minimum)) bits |= kMinVal;
    if (differs(o.maximum, n.maximum)) bits |= kMaxValue;
    if (differs(o.resolution, n.resolution)) bits |= kResolution;
    if (unitsDiffer(o.units, n.units)) bits |= kUnits;
    return bits;
}

template <class List>
long listBits(const ParamInfoRecord& old, const ParamInfoRecord& fresh, const List& o, const List& n)
{
    long bits = kCurVal | kString;
    if (ListPosition(old) != ListPosition(fresh)) bits |= kListIndex;
    if (unitsDiffer(o.units, n.units)) bits |= kUnits;
    if (o.resolutionCount != n.resolutionCount) bits |= kResList;
    if (o.resolutionEnd != n.resolutionEnd) bits |= kResRangeEnd;
    if (o.resolutionStart != n.resolutionStart) bits |= kResRangeStart;
    if (o.valueCount != n.valueCount) bits |= kValList;
    if (o.valueEnd != n.valueEnd) bits |= kValRangeEnd;
    if (o.valueStart != n.valueStart) bits |= kValRangeStart;
    return bits;
}

bool maskBit(const uint64_t (&mask)[3], int position)
{
    return (mask[2 - position / 64] >> (position % 64)) & 1u;
}

template <class List>
int32_t listPosition(const List& l)
{
    const int32_t last = std::min(l.valueEnd, static_cast<int32_t>(kParamListEntries) - 1);
    for (int32_t k = std::max(l.valueStart, 0); k <= last; ++k) {
        if (l.values[k] == l.value) return k - l.valueStart;
    }
    return -1;
}

int32_t timeParam(const char* name)
{
    static const int32_t setNow = isdbDictionary().paramIdFromName("time_setTimeAndDateNow");
    static const int32_t newGmt = isdbDictionary().paramIdFromName("realDateTime_newWinGMTtime");
    return name[0] == 's' ? setNow : newGmt;
}

}  // namespace

int32_t ListPosition(const ParamInfoRecord& rec)
{
    switch (rec.type) {
    case PARAM_RECORD_ENUM: {
        const ParamEnumInfo& e = rec.enumInfo;
        const int count = std::clamp(e.count, 0, kParamListEntries);
        int valid = 0;
        for (int k = 0; k < count; ++k) {
            if (!maskBit(e.validMask, k)) continue;
            if (e.entries[k] == e.value) return valid;
            ++valid;
        }
        return -1;
    }
    case PARAM_RECORD_LONG_LIST: return listPosition(rec.longList);
    case PARAM_RECORD_FLOAT_LIST: return listPosition(rec.floatList);
    case PARAM_RECORD_DOUBLE_LIST: return listPosition(rec.doubleList);
    default: return -1;
    }
}

long ChangedFields(const ParamInfoRecord* cached, const ParamInfoRecord& fresh, int32_t paramId)
{
    if (!cached || fresh.type < PARAM_RECORD_SHORT || fresh.type > PARAM_RECORD_LONG_LONG) return 0;
    const ParamInfoRecord& old = *cached;
    switch (fresh.type) {
    case PARAM_RECORD_SHORT: return numberBits(old.shortInfo, fresh.shortInfo);
    case PARAM_RECORD_LONG: return numberBits(old.longInfo, fresh.longInfo);
    case PARAM_RECORD_FLOAT: return numberBits(old.floatInfo, fresh.floatInfo);
    case PARAM_RECORD_DOUBLE: return numberBits(old.doubleInfo, fresh.doubleInfo);
    case PARAM_RECORD_LONG_LONG: return numberBits(old.longLongInfo, fresh.longLongInfo);
    case PARAM_RECORD_ENUM: {
        const ParamEnumInfo& o = old.enumInfo;
        const ParamEnumInfo& n = fresh.enumInfo;
        long bits = kCurVal | kString;
        if (!std::equal(std::begin(o.validMask), std::end(o.validMask), std::begin(n.validMask))) bits |= kValidEnumMask;
        if (!std::equal(std::begin(o.grayMask), std::end(o.grayMask), std::begin(n.grayMask))) bits |= kValidGrayMask;
        if (ListPosition(old) != ListPosition(fresh)) bits |= kListIndex;
        if (o.count != n.count) bits |= kValList;
        return bits;
    }
    case PARAM_RECORD_LONG_LIST: return listBits(old, fresh, old.longList, fresh.longList);
    case PARAM_RECORD_FLOAT_LIST: return listBits(old, fresh, old.floatList, fresh.floatList);
    case PARAM_RECORD_DOUBLE_LIST: return listBits(old, fresh, old.doubleList, fresh.doubleList);
    case PARAM_RECORD_STRING:
        if (paramId == timeParam("setNow") || paramId == timeParam("newGmt")) return kCurVal | kString;
        return std::strncmp(old.text, fresh.text, sizeof fresh.text) != 0 ? (kCurVal | kString) : 0;
    }
    return 0;
}

}  // namespace osv
