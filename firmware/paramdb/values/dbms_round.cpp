// Rounding of set values: to a resolution (halfway values go up), into a range,
// onto a value list, and the enumerator check. Constraint and pseudo functions
// call these directly too.
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "paramdb/dbms_absolute_set.h"
#include "paramdb/dbms_db_object.h"
#include "platform/num_utils.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

unsigned char foreignRecallInProgress = 0;
char DbmsBuf[DBMS_BUF_SIZE];

namespace {

// floor(value / resolution + 0.5) * resolution, in double precision.
double roundedMultiple(double value, double resolution)
{
    return instfw::floor(value / resolution + 0.5) * resolution;
}

// Conversion of a rounded double back to 64 bits; saturates where the host would
// have no defined result.
int64_t toInt64(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

bool cannotRound(double r, const char* format)
{
    if (std::isfinite(r))
        return false;
    std::snprintf(DbmsBuf, sizeof DbmsBuf, format, r);
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(DbmsBuf));
    return true;
}

template <typename T>
void clip(T* value, T minValue, T maxValue)
{
    if (minValue > maxValue)
        return;
    if (*value < minValue)
        *value = minValue;
    else if (*value > maxValue)
        *value = maxValue;
}

// The interval i (v[i] to v[i+1]) of the list the value lies in; false when the
// value was set to an end of the selected range or no interval holds it.
template <typename T, typename L>
bool findInterval(T* value, const L& list, int32_t* interval)
{
    int32_t s = list.valueRangeStart;
    int32_t e = list.valueRangeEnd;
    T a = list.values[s];
    T b = list.values[e];
    if (a <= b) {
        if (*value <= a) {
            *value = a;
            return false;
        }
        if (*value >= b) {
            *value = b;
            return false;
        }
        for (int32_t i = s; i < e; ++i)
            if (*value < list.values[i + 1]) {
                *interval = i;
                return true;
            }
    } else {
        if (*value >= a) {
            *value = a;
            return false;
        }
        if (*value <= b) {
            *value = b;
            return false;
        }
        for (int32_t i = s; i < e; ++i)
            if (*value > list.values[i + 1]) {
                *interval = i;
                return true;
            }
    }
    return false;
}

// Short and long values: rounded in double precision.
template <typename T>
void roundWholeToRes(T* value, T resolution)
{
    if (resolution == 0 || resolution == 1)
        return;
    SYS_ASSERT(resolution > 0);
    *value = static_cast<T>(toInt64(roundedMultiple(*value, resolution)));
}

// Onto a value list: resolution list entry 0 says how. 0: to the resolution of the
// interval's upper entry; -1: to the nearer end of the interval (long values in
// double precision); any other: to that resolution.
template <typename T, typename L>
void roundToList(dbmsDbObject* db, T* value, const L& list, const L& resList)
{
    int32_t i;
    if (!findInterval(value, list, &i))
        return;
    T mode = resList.values[0];
    T lo = list.values[i];
    T hi = list.values[i + 1];
    if (mode == 0) {
        db->dbmsRoundToRes(value, resList.values[i + 1]);
    } else if (mode == -1) {
        using F = std::conditional_t<std::is_integral_v<T>, double, T>;
        F f = lo <= hi ? static_cast<F>(*value - lo) / static_cast<F>(hi - lo)
                       : static_cast<F>(lo - *value) / static_cast<F>(lo - hi);
        T k = static_cast<T>(instfw::floor(f + static_cast<F>(0.5)));
        *value = lo + k * (hi - lo);
    } else {
        db->dbmsRoundToRes(value, mode);
    }
}

}  // namespace

void dbmsDbObject::dbmsRoundToRes(int16_t* value, int16_t resolution)
{
    roundWholeToRes(value, resolution);
}

void dbmsDbObject::dbmsRoundToRes(int32_t* value, int32_t resolution)
{
    roundWholeToRes(value, resolution);
}

void dbmsDbObject::dbmsRoundToRes(int64_t* value, int64_t resolution)
{
    if (resolution == 0 || resolution == 1)
        return;
    SYS_ASSERT(resolution > 0);
    SYS_syncLogMsg("WARNING!  I AM CLIPPING A LONGLONG w/o RES 1 (lost precision)!!\n");
    *value = toInt64(roundedMultiple(static_cast<double>(*value), static_cast<double>(resolution)));
}

void dbmsDbObject::dbmsRoundToRes(float* value, float resolution)
{
    double r = std::fabs(static_cast<double>(resolution));
    if (cannotRound(r, "DBMS: Cannot round float value to resolution of %.15e\n") || r == 0.0)
        return;
    *value = static_cast<float>(r * instfw::floor(*value / r + 0.5));
}

void dbmsDbObject::dbmsRoundToRes(double* value, double resolution)
{
    double r = std::fabs(resolution);
    if (cannotRound(r, "DBMS: Cannot round double value to resolution of %.15e\n") || r == 0.0)
        return;
    *value = r * instfw::floor(*value / r + 0.5);
}

void dbmsDbObject::dbmsRoundToRange(int16_t* value, int16_t minValue, int16_t maxValue)
{
    clip(value, minValue, maxValue);
}

void dbmsDbObject::dbmsRoundToRange(int32_t* value, int32_t minValue, int32_t maxValue)
{
    clip(value, minValue, maxValue);
}

void dbmsDbObject::dbmsRoundToRange(int64_t* value, int64_t minValue, int64_t maxValue)
{
    clip(value, minValue, maxValue);
}

void dbmsDbObject::dbmsRoundToRange(float* value, float minValue, float maxValue)
{
    clip(value, minValue, maxValue);
}

void dbmsDbObject::dbmsRoundToRange(double* value, double minValue, double maxValue)
{
    clip(value, minValue, maxValue);
}

void dbmsDbObject::dbmsRoundToList(int32_t* value, dbmsLongList list, dbmsLongList resList)
{
    roundToList(this, value, list, resList);
}

void dbmsDbObject::dbmsRoundToList(float* value, dbmsFloatList list, dbmsFloatList resList)
{
    roundToList(this, value, list, resList);
}

void dbmsDbObject::dbmsRoundToList(double* value, dbmsDoubleList list, dbmsDoubleList resList)
{
    roundToList(this, value, list, resList);
}

unsigned char dbmsDbObject::dbmsEnumExists(uint32_t enumId, dbmsEnumList list)
{
    for (int32_t i = 0; i < list.numValues && i < DBMS_MAX_ENUM_VALUES; ++i) {
        if (DBMS_GET_HASH_KEY(enumId) != DBMS_GET_HASH_KEY(list.values[i]))
            continue;
        bool enabled = (list.enableMask.word[2 - i / 64] >> (i % 64)) & 1u;
        if (enabled)
            return 1;
        return foreignRecallInProgress ? 0 : 1;
    }
    SYS_syncLogMsg("Enum 0x%lx does not exist in param list\n", static_cast<_Vx_usr_arg_t>(enumId));
    exitStatus = DBMS_ENUM_NOT_IN_LIST;
    return 0;
}
