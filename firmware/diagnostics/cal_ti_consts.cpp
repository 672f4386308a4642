/*
 * Maps the ids and names of the time-interpolator constants to fields of cc_acqTICons, together
 * with their types, factory values and limits. The numbering is defined once, in idOf; find
 * inverts it by search, and the name, type, address and limit lookups build on one or the other.
 * Each set's smoothing weight has an id outside the field table, so cc_tiAddress and cc_tiLimits
 * handle it separately. Factory values are loaded during static initialization.
 */
#include "diagnostics/cal_ti_consts.h"

#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_phase_consts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

enum Kind { K_LONG, K_SHORT, K_USHORT, K_FLOAT };

struct FieldDef {
    const char* suffix;
    Kind kind;
};

// Indexed by CcTiField, so the rows must keep that enum's order. Each kind must match the type of
// the member that addressOf returns, because store writes through a cast chosen by it.
const FieldDef kFields[CC_TI_FIELDS] = {
    {"RANGE", K_LONG}, {"OFFSET", K_SHORT}, {"DAC", K_USHORT}, {"SCALE", K_LONG},
    {"MX", K_FLOAT}, {"MAX", K_USHORT}, {"MN", K_FLOAT}, {"MIN", K_USHORT},
};

const char* const kSetNames[CC_TI_SETS] = {"MAIN_ET", "DLY_ET", "MAIN_ZVH", "DLY_ZVH"};

// Doubles hold the 16-bit and 32-bit integer values exactly, so one table type serves all kinds.
// In kEtLimits the factory maximum of 970 is the offset 170 plus the range 800.
struct Limits {
    double factory, minimum, maximum;
};

// Equivalent-time sets: the main set's defaults and limits serve both. Fast raster
// sets: the same, but the range and its extremes around the fast ideal of 160
// counts, and zero until calibrated as before.
const Limits kEtLimits[CC_TI_FIELDS] = {
    {800, 700, 900},      {170, 10, 370},  {1750, 0, 4095},  {32767, 16383, 65534},
    {970, 370, 1570},     {970, 370, 1570}, {170, 10, 370},  {170, 10, 370},
};
const Limits kZvhLimits[CC_TI_FIELDS] = {
    {0, 0, 400},          {0, 0, 370},     {0, 0, 4095},     {0, 0, 65534},
    {0, 0, 1570},         {0, 0, 1570},    {0, 0, 370},      {0, 0, 370},
};

// Ids of the time-interpolator bank: the 16-bit DAC, maximum and minimum of each
// set, then each set's offset, its range and scale, and its floats.
int32_t idOf(int32_t set, int32_t field)
{
    // The id blocks adjoin without overlapping: 1010 to 1021, offsets 1022 to 1025, range and
    // scale 1026 to 1033, then 1034 to 1045 for the floats, where tcId takes every third id. For
    // set 2 the DAC is 1010 + 6 = 1016.
    switch (field) {
    case CC_TI_DAC: return 1010 + 3 * set;
    case CC_TI_MAX: return 1011 + 3 * set;
    case CC_TI_MIN: return 1012 + 3 * set;
    case CC_TI_OFFSET: return 1022 + set;
    case CC_TI_RANGE: return 1026 + 2 * set;
    case CC_TI_SCALE: return 1027 + 2 * set;
    case CC_TI_MX: return 1034 + 3 * set;
    default: return 1035 + 3 * set;   // CC_TI_MN
    }
}

// The smoothing weight of each set (its "TC" constant).
constexpr int32_t tcId(int32_t set) { return 1036 + 3 * set; }

const Limits& limitsOf(int32_t set, int32_t field)
{
    return set <= CC_TI_DLY_ET ? kEtLimits[field] : kZvhLimits[field];
}

void* addressOf(int32_t set, int32_t field)
{
    // Set 3 gives [1][1], the delayed interpolator of the fast raster mode.
    TiCalEntry& e = cc_acqTICons[set / 2][set % 2];
    switch (field) {
    case CC_TI_RANGE: return &e.fullScale;
    case CC_TI_OFFSET: return &e.zeroOffset;
    case CC_TI_DAC: return &e.slowRamp;
    case CC_TI_SCALE: return &e.gain;
    case CC_TI_MX: return &e.maxAvg;
    case CC_TI_MAX: return &e.maxSeen;
    case CC_TI_MN: return &e.minAvg;
    default: return &e.minSeen;
    }
}

// Leaves set and field untouched when it fails. A smoothing weight's id, such as 1036, is not
// found here, so cc_tiName returns null for it.
bool find(int32_t id, int32_t* set, int32_t* field)
{
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            if (idOf(s, f) == id) {
                *set = s;
                *field = f;
                return true;
            }
    return false;
}

void store(int32_t set, int32_t field, double v)
{
    void* a = addressOf(set, field);
    switch (kFields[field].kind) {
    case K_LONG: *static_cast<int32_t*>(a) = static_cast<int32_t>(v); break;
    case K_SHORT: *static_cast<int16_t*>(a) = static_cast<int16_t>(v); break;
    case K_USHORT: *static_cast<uint16_t*>(a) = static_cast<uint16_t>(v); break;
    case K_FLOAT: *static_cast<float*>(a) = static_cast<float>(v); break;
    }
}


std::mutex bankLock;
double saved[CC_TI_SETS][CC_TI_FIELDS];

void toFactory()
{
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f) {
            store(s, f, limitsOf(s, f).factory);
            saved[s][f] = limitsOf(s, f).factory;
        }
}

// cc_acqTICons is defined further down, but its constant initializer takes effect before this
// dynamic one runs, so it cannot wipe these values. avgWeight is not among the eight fields and is
// not set here.
const bool factoryLoaded = [] {
    toFactory();
    return true;
}();

char names[CC_TI_SETS][CC_TI_FIELDS][32];

}  // namespace

TiCalEntry cc_acqTICons[MAX_TI_MODES][MAX_TI_HW] = {};

int32_t cc_tiId(int32_t set, int32_t field)
{
    SYS_ASSERT(set >= 0 && set < CC_TI_SETS && field >= 0 && field < CC_TI_FIELDS);
    return idOf(set, field);
}

const char* cc_tiName(int32_t id)
{
    int32_t s = 0, f = 0;
    if (!find(id, &s, &f))
        return nullptr;
    // The name is built on first use and then kept, so the returned pointer stays valid. The
    // longest, CC_ACQTI_MAIN_ZVH_OFFSET, takes 25 of the 32 bytes with its terminator.
    char* n = names[s][f];
    if (n[0] == '\0')
        std::snprintf(n, sizeof names[s][f], "CC_ACQTI_%s_%s", kSetNames[s], kFields[f].suffix);
    return n;
}

int32_t cc_tiIdByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // Phase constants share this lookup and are tried first; cc_tiTypeOf likewise passes ids it
    // does not find to them.
    const int32_t phaseId = cc_phaseIdByName(name);
    if (phaseId >= 0)
        return phaseId;
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            if (std::strcmp(cc_tiName(idOf(s, f)), name) == 0)
                return idOf(s, f);
    return -1;
}

int32_t cc_tiTypeOf(int32_t id)
{
    int32_t s = 0, f = 0;
    if (!find(id, &s, &f))
        return cc_phaseTypeOf(id);
    switch (kFields[f].kind) {
    case K_LONG: return CC_TYPE_LONG;
    case K_SHORT: return CC_TYPE_WORD;
    case K_USHORT: return CC_TYPE_UWORD;
    case K_FLOAT: return CC_TYPE_FLOAT;
    }
    return CC_TYPE_NONE;
}

void* cc_tiAddress(const char* name)
{
    const int32_t id = cc_idForString(name);
    for (int32_t set = 0; set < CC_TI_SETS; ++set) {
        if (id == tcId(set))
            return &cc_acqTICons[set / 2][set % 2].avgWeight;
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            if (idOf(set, f) == id)
                return addressOf(set, f);
    }
    return nullptr;
}

bool cc_tiLimits(const char* name, double* factory, double* minimum, double* maximum)
{
    const int32_t id = cc_idForString(name);
    for (int32_t set = 0; set < CC_TI_SETS; ++set) {
        if (id == tcId(set)) {
            // The weight's limits are given here because the tables have no row for it. The
            // factory value is 0.2f, exactly what the float avgWeight can hold.
            const bool et = set <= CC_TI_DLY_ET;
            *factory = et ? 0.2f : 0.0;
            *minimum = et ? 0.001 : 0.0;
            *maximum = 1;
            return true;
        }
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            if (idOf(set, f) == id) {
                const Limits& l = limitsOf(set, f);
                *factory = l.factory;
                *minimum = l.minimum;
                *maximum = l.maximum;
                return true;
            }
    }
    return false;
}

void ccSaveTiBank() { cc_saveIDBank(CC_TI_BANK); }
void ccRestoreTiBank() { cc_restoreIDBank(CC_TI_BANK); }
void ccTiBankToFactory() { cc_toFactoryIDBank(CC_TI_BANK); }

SHELL_VAR(cc_acqTICons);
