// Knob steps. A step reads the element's working record, turns the click count
// into a new absolute value and hands it to the absolute set, which clips, rounds
// or fits it. Numbers step by their resolution, by a decade step when the range is
// wide or the resolution is 0, and ten times faster in coarse mode; enumerations
// step over their enabled positions; lists from entry to entry or, fine, by the
// resolution of the interval they are in.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/fuzzy_compare.h"
#include "paramdb/dbms_relative_set.h"
#include "paramdb/dbms_typed_access.h"
#include "platform/num_utils.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

int32_t bad_set_Relative = 0;
int32_t DbmsAssertOnBadSetRel = 1;

namespace {

const int kCoarseFactor = 10;
const double kCoarseRangeMin = 60.0;        // integer ranges wider than this step coarse
const double kDecadeResolutions = 10000.0;  // more resolutions than this: decade steps
const double kZeroStart = 1e-9;

// One hundredth of the leading decade of x.
double decadeStep(double x)
{
    return std::pow(10.0, instfw::floor(std::log10(std::fabs(x))) - 2.0);
}

template <typename R>
bool wantsDecadeStep(const R& r, double resolution)
{
    return resolution == 0 ||
           (static_cast<double>(r.maxValue) - static_cast<double>(r.minValue)) / resolution >
               kDecadeResolutions;
}

// Short, long and long long; the sum keeps the type's width as on the board.
template <typename T, typename R>
T integerStep(const R& r, int32_t clicks, DbmsSetCmdType type)
{
    int64_t n = clicks;
    if (type == setRelative &&
        static_cast<double>(r.maxValue) - static_cast<double>(r.minValue) > kCoarseRangeMin)
        n *= kCoarseFactor;
    T resolution = r.resolution;
    if (wantsDecadeStep(r, static_cast<double>(resolution))) {
        double x = r.currentValue != 0 ? static_cast<double>(r.currentValue)
                                       : (resolution != 0 ? static_cast<double>(resolution) : 1.0);
        double d = decadeStep(x);
        if (static_cast<double>(resolution) < d)
            resolution = static_cast<T>(d);
    }
    if (resolution == 0)
        resolution = 1;
    uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(r.currentValue)) +
                   static_cast<uint64_t>(static_cast<int64_t>(resolution)) * static_cast<uint64_t>(n);
    return static_cast<T>(sum);
}

// Float and double. startedAtZero: the value was moved off 0 (resolution 0) first.
template <typename T, typename R>
T floatStep(const dbmsDbObject* db, const R& r, int32_t clicks, DbmsSetCmdType type,
            bool startedAtZero)
{
    T n = static_cast<T>(clicks);
    if (type == setRelative)
        n *= kCoarseFactor;
    T resolution = r.resolution;
    if (wantsDecadeStep(r, static_cast<double>(resolution))) {
        if (db->atPrecisionBoundary(r, n))
            return 0;
        T x = r.currentValue != 0 ? r.currentValue : (resolution != 0 ? resolution : T(1));
        T d = static_cast<T>(decadeStep(x));
        if (resolution < d)
            resolution = d;
    }
    if (startedAtZero)
        return r.currentValue;
    T product = resolution * n;
    return static_cast<T>(r.currentValue + product);
}

bool maskBit(const dbmsEnumMaskType& mask, int32_t position)
{
    return ((mask.word[2 - position / 64] >> (position % 64)) & 1u) != 0;
}

bool anyEnabled(const dbmsEnumMaskType& mask, int32_t from, int32_t to)
{
    for (int32_t i = from < 0 ? 0 : from; i <= to && i < DBMS_MAX_ENUM_VALUES; ++i) {
        if (maskBit(mask, i))
            return true;
    }
    return false;
}

// The position an enumeration steps to: moves go over the enabled positions,
// clicks are used up only where the gray bit is set as well.
int32_t enumStep(const dbmsEnumList& list, uint32_t current, int32_t clicks, DbmsSetCmdType type)
{
    int32_t count = list.numValues;
    if (count < 0)
        count = 0;
    if (count > DBMS_MAX_ENUM_VALUES)
        count = DBMS_MAX_ENUM_VALUES;
    auto counts = [&](int32_t p) { return maskBit(list.enableMask, p) && maskBit(list.grayMask, p); };

    int32_t p = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list.values[i] == current) {
            p = i;
            break;
        }
    }
    const int32_t start = p;
    const bool up = clicks > 0;
    const int32_t last = count > 0 ? count - 1 : 0;
    int64_t remaining = std::llabs(static_cast<int64_t>(clicks));
    while (remaining > 0) {
        bool wrapped = false;
        if (up) {
            if (anyEnabled(list.enableMask, p + 1, DBMS_MAX_ENUM_VALUES - 1)) {
                ++p;
            } else if (type == setRelativeNoWrap) {
                break;
            } else {
                p = 0;
                wrapped = true;
            }
        } else {
            if (anyEnabled(list.enableMask, 0, p - 1)) {
                --p;
            } else if (type == setRelativeNoWrap) {
                break;
            } else {
                p = last;
                wrapped = true;
            }
        }
        if (wrapped) {
            // From a wrap on the moves repeat; a round holds every counting
            // position up to the highest enabled one (upward) or to the list's end.
            int32_t roundEnd = up ? DBMS_MAX_ENUM_VALUES - 1 : last;
            int64_t perRound = 0;
            for (int32_t i = 0; i <= roundEnd; ++i)
                perRound += counts(i) ? 1 : 0;
            if (perRound == 0)
                return start;   // nothing to count: a wrapping step would never end
            remaining = (remaining - 1) % perRound + 1;
        }
        if (counts(p))
            --remaining;
    }
    return p;
}

enum ListKind { kLongList, kFloatList, kDoubleList };

template <typename T>
int fuzzyCompare(T a, T b)
{
    if constexpr (sizeof(T) == sizeof(float))
        return fuzzyFloatCompare(a, b);
    else
        return fuzzyDoubleCompare(a, b);
}

// (to - from) / resolution in the list's arithmetic: integers truncate, float
// lists divide in single precision.
template <typename T>
double clicksWithin(T from, T to, T resolution)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<double>((static_cast<int64_t>(to) - from) / resolution);
    else
        return static_cast<double>((to - from) / resolution);
}

// Whether n fine clicks from cur reach target (upward: at or above it).
template <typename T>
bool reaches(T cur, T resolution, double n, T target, bool up)
{
    if constexpr (std::is_integral_v<T>) {
        int64_t delta = static_cast<int64_t>(resolution) * static_cast<int64_t>(n);
        return up ? cur + delta >= target : cur - delta <= target;
    } else {
        T delta = resolution * static_cast<T>(n);
        return up ? cur + delta >= target : cur - delta <= target;
    }
}

template <typename T>
T fineResult(T cur, T resolution, double n, bool up)
{
    if constexpr (std::is_integral_v<T>) {
        int64_t whole = static_cast<int64_t>(n);
        int64_t delta = static_cast<int64_t>(resolution) * whole;
        return static_cast<T>(up ? cur + delta : cur - delta);
    } else {
        T delta = static_cast<T>(resolution * n);
        return static_cast<T>(up ? cur + delta : cur - delta);
    }
}

// The new value of a long, float or double list after clicks.
template <typename T, typename R>
T listStep(const R& r, int32_t clicks, DbmsSetCmdType type, ListKind kind)
{
    T cur = r.currentValue;
    const int32_t s = r.valueRangeStart;
    const int32_t e = r.valueRangeEnd;
    if (s == e)
        return cur;
    if (s < 0 || e >= DBMS_MAX_LIST_VALUES || s > e)
        return cur;
    const T* v = r.values;
    const T* res = r.resValues;

    // The interval holding the value; a value outside the selected entries has
    // none and is set as it is (the absolute set fits it to the list).
    int32_t lo = s;
    while (lo < e && !(v[lo] <= cur && cur <= v[lo + 1]))
        ++lo;
    if (lo == e)
        return cur;
    int32_t hi = lo + 1;

    if (type == setRelativeFine && res[0] != T(-1)) {
        double n = std::fabs(static_cast<double>(clicks));
        if (clicks > 0) {
            while (res[hi] > 0 && reaches(cur, res[hi], n, v[hi], true)) {
                n -= clicksWithin<T>(cur, v[hi], res[hi]);
                cur = v[hi];
                if (hi == e) {
                    n = 0;
                    break;
                }
                ++lo;
                ++hi;
            }
            if (!(res[hi] > 0))   // no resolution to walk on: stay where the walk got
                return cur;
            return fineResult(cur, res[hi], n, true);
        }
        while (res[hi] > 0 && reaches(cur, res[hi], n, v[lo], false)) {
            n -= clicksWithin<T>(v[lo], cur, res[hi]);
            cur = v[lo];
            if (lo == s) {
                n = 0;
                break;
            }
            --lo;
            --hi;
        }
        if (!(res[hi] > 0))
            return cur;
        return fineResult(cur, res[hi], n, false);
    }

    int32_t base;
    if (kind == kLongList) {
        if (cur == v[lo])
            base = lo;
        else if (cur == v[hi])
            base = hi;
        else
            base = clicks > 0 ? lo : hi;
    } else if (res[0] == T(-1)) {
        base = std::fabs(static_cast<double>(cur - v[lo])) < std::fabs(static_cast<double>(cur - v[hi]))
                   ? lo
                   : hi;
    } else if (fuzzyCompare(cur, v[lo]) <= 0) {
        base = lo;
    } else if (fuzzyCompare(cur, v[hi]) >= 0) {
        base = hi;
    } else {
        base = clicks > 0 ? lo : hi;
    }
    int64_t position = static_cast<int64_t>(base) + clicks;
    if (position < s)
        position = s;
    if (position > e)
        position = e;
    return v[position];
}

// Releases what the working read allocated for a string or block.
void releaseRead(uint32_t type, dbmsInOutAllDataType* record)
{
    if (type == evalNString) {
        std::free(record->stringData.value);
    } else if (type == evalBlock && record->blockData.value != nullptr) {
        std::free(record->blockData.value->data);
        std::free(record->blockData.value);
    }
}

void clearPendingStep(dbmsPseudoFcnMgr* mgr)
{
    if (mgr->pendingSetType != directSet) {
        mgr->pendingSetType = directSet;
        mgr->pendingClicks = 0;
    }
}

}  // namespace

unsigned char dbmsDbObject::atPrecisionBoundary(const dbmsRWFloatType& r, float step) const
{
    float e = r.resolution != 0 ? r.resolution : static_cast<float>(kZeroStart);
    bool holdsZero = (r.minValue < 0 && r.maxValue > 0) || r.minValue == 0 || r.maxValue == 0;
    if (!holdsZero)
        return 0;
    float v = r.currentValue;
    return ((v > 0 && v <= e && step < 0) || (v >= -e && v < 0 && step > 0)) ? 1 : 0;
}

unsigned char dbmsDbObject::atPrecisionBoundary(const dbmsRWDoubleType& r, double step) const
{
    double e = r.resolution != 0 ? r.resolution : kZeroStart;
    bool holdsZero = (r.minValue < 0 && r.maxValue > 0) || r.minValue == 0 || r.maxValue == 0;
    if (!holdsZero)
        return 0;
    double v = r.currentValue;
    return ((v > 0 && v <= e && step < 0) || (v >= -e && v < 0 && step > 0)) ? 1 : 0;
}

int32_t dbmsDbObject::dbmsSetRelative(uint32_t accessWord, dbmsDbIdType paramId, int32_t clicks,
                                      DbmsSetCmdType type, int32_t elem)
{
    if (type != setRelative && type != setRelativeFine && type != setRelativeNoWrap) {
        if (bad_set_Relative == 0) {
            SYS_syncLogMsg("Bad Set Relative request!: param %#lx, elem %ld, numClicks %ld, typeOfSet %d\n",
                           static_cast<_Vx_usr_arg_t>(paramId), static_cast<_Vx_usr_arg_t>(elem),
                           static_cast<_Vx_usr_arg_t>(clicks), static_cast<_Vx_usr_arg_t>(type));
            if (DbmsAssertOnBadSetRel != 0)
                SYS_ASSERT(0);
            SYS_syncLogMsg("                         : see global int bad_set_Relative for how many of "
                           "these happened\n");
        }
        ++bad_set_Relative;
        return 0;
    }
    if (clicks == 0) {
        exitStatus = DBMS_OP_BEGUN;
        return 0;
    }

    const uint32_t typeCode = DBMS_GET_ID_TYPE(paramId);
    bool delegated = false;
    if (type == setRelative || type == setRelativeFine) {
        uint32_t attributes = 0;
        int32_t status = dbmsGetParameterAttributes(paramId, &attributes, elem);
        if (status != 0)
            return status;
        if (attributes & DBMS_ATTR_PSEUDO) {
            switch (typeCode) {
            case evalShort: case evalLong: case evalLongLong: case evalFloat: case evalDouble:
                // The parameter's own set function makes the step.
                pseudoFcnMgr->pendingSetType = type;
                pseudoFcnMgr->pendingClicks = clicks;
                delegated = true;
                clicks = 0;
                break;
            case evalEnumList:
                pseudoFcnMgr->pendingSetType = type;
                pseudoFcnMgr->pendingClicks = clicks;
                break;
            case evalLongList: case evalFloatList: case evalDoubleList:
                break;
            default:
                exitStatus = DBMS_BAD_TYPE;
                return 1;
            }
        }
    }

    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    int32_t status = dbmsGetAllCurrent(accessWord, paramId, &rec, elem, delegated ? 1 : 0);
    if (status != 0) {
        clearPendingStep(pseudoFcnMgr);
        return status;
    }

    dbmsInOutCurrValueDataType value;
    std::memset(&value, 0, sizeof value);
    switch (typeCode) {
    case evalShort:
        value.shortValue = delegated ? rec.shortData.currentValue
                                     : integerStep<int16_t>(rec.shortData, clicks, type);
        break;
    case evalLong:
        value.longValue = delegated ? rec.longData.currentValue
                                    : integerStep<int32_t>(rec.longData, clicks, type);
        break;
    case evalLongLong:
        value.llongValue = delegated ? rec.llongData.currentValue
                                     : integerStep<int64_t>(rec.llongData, clicks, type);
        break;
    case evalFloat: {
        dbmsRWFloatType& r = rec.floatData;
        bool atZero = !delegated && r.resolution == 0 && r.currentValue == 0;
        if (atZero)
            r.currentValue = clicks < 0 ? -static_cast<float>(kZeroStart) : static_cast<float>(kZeroStart);
        value.floatValue = delegated ? r.currentValue : floatStep<float>(this, r, clicks, type, atZero);
        break;
    }
    case evalDouble: {
        dbmsRWDoubleType& r = rec.doubleData;
        bool atZero = !delegated && r.resolution == 0 && r.currentValue == 0;
        if (atZero)
            r.currentValue = clicks < 0 ? -kZeroStart : kZeroStart;
        value.doubleValue = delegated ? r.currentValue : floatStep<double>(this, r, clicks, type, atZero);
        break;
    }
    case evalEnumList:
        value.enumValue = rec.enumData.list.values[enumStep(rec.enumData.list,
                                                            rec.enumData.currentValue, clicks, type)];
        break;
    case evalLongList:
        value.longValue = listStep<int32_t>(rec.longListData, clicks, type, kLongList);
        break;
    case evalFloatList:
        value.floatValue = listStep<float>(rec.floatListData, clicks, type, kFloatList);
        break;
    case evalDoubleList:
        value.doubleValue = listStep<double>(rec.doubleListData, clicks, type, kDoubleList);
        break;
    default:
        releaseRead(typeCode, &rec);
        clearPendingStep(pseudoFcnMgr);
        exitStatus = DBMS_BAD_TYPE;
        return 1;
    }

    status = dbmsSet(accessWord, paramId, &value, elem);
    clearPendingStep(pseudoFcnMgr);
    return status;
}
