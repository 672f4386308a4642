#include "diagnostics/cal_ti_consts.h"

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

const FieldDef kFields[CC_TI_FIELDS] = {
    {"RANGE", K_LONG}, {"OFFSET", K_SHORT}, {"DAC", K_USHORT}, {"SCALE", K_LONG},
    {"MX", K_FLOAT}, {"MAX", K_USHORT}, {"MN", K_FLOAT}, {"MIN", K_USHORT},
};

const char* const kSetNames[CC_TI_SETS] = {"MAIN_ET", "DLY_ET", "MAIN_ZVH", "DLY_ZVH"};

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

// Ids: the main equivalent-time ones the other modules know; the rest in a block.
int32_t idOf(int32_t set, int32_t field)
{
    if (set == CC_TI_MAIN_ET) {
        switch (field) {
        case CC_TI_DAC: return CC_ACQTI_MAIN_ET_DAC;
        case CC_TI_OFFSET: return CC_ACQTI_MAIN_ET_OFFSET;
        case CC_TI_RANGE: return CC_ACQTI_MAIN_ET_RANGE;
        case CC_TI_SCALE: return CC_ACQTI_MAIN_ET_SCALE;
        default: return 1011 + field;   // 1015 to 1018
        }
    }
    return 1030 + (set - 1) * CC_TI_FIELDS + field;   // 1030 to 1053
}

const Limits& limitsOf(int32_t set, int32_t field)
{
    return set <= CC_TI_DLY_ET ? kEtLimits[field] : kZvhLimits[field];
}

void* addressOf(int32_t set, int32_t field)
{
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

double load(int32_t set, int32_t field)
{
    const void* a = addressOf(set, field);
    switch (kFields[field].kind) {
    case K_LONG: return *static_cast<const int32_t*>(a);
    case K_SHORT: return *static_cast<const int16_t*>(a);
    case K_USHORT: return *static_cast<const uint16_t*>(a);
    case K_FLOAT: return *static_cast<const float*>(a);
    }
    return 0;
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
    char* n = names[s][f];
    if (n[0] == '\0')
        std::snprintf(n, sizeof names[s][f], "CC_ACQTI_%s_%s", kSetNames[s], kFields[f].suffix);
    return n;
}

int32_t cc_tiIdByName(const char* name)
{
    if (name == nullptr)
        return -1;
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

int32_t cc_atIdPut(int32_t id, const void* value)
{
    int32_t s = 0, f = 0;
    if (value == nullptr)
        return -1;
    if (!find(id, &s, &f))
        return cc_phasePut(id, value);
    double v = 0;
    switch (kFields[f].kind) {
    case K_LONG: v = *static_cast<const int32_t*>(value); break;
    case K_SHORT: v = *static_cast<const int16_t*>(value); break;
    case K_USHORT: v = *static_cast<const uint16_t*>(value); break;
    case K_FLOAT: v = *static_cast<const float*>(value); break;
    }
    const Limits& l = limitsOf(s, f);
    const double wanted = v;
    if (v < l.minimum)
        v = l.minimum;
    else if (v > l.maximum)
        v = l.maximum;
    {
        std::lock_guard<std::mutex> hold(bankLock);
        store(s, f, v);
    }
    if (v == wanted || std::isnan(wanted))
        return 1;
    // The name is static text: the queued log may print it later.
    SYS_logMsg("cc_loadV: %s was %.6g; clipped\n", cc_tiName(id), wanted);
    return 0;
}

int32_t cc_query(void* value, int32_t id)
{
    int32_t s = 0, f = 0;
    if (value == nullptr)
        return -1;
    if (!find(id, &s, &f)) {
        return cc_phaseQuery(value, id);
    }
    std::lock_guard<std::mutex> hold(bankLock);
    const size_t bytes = kFields[f].kind == K_LONG || kFields[f].kind == K_FLOAT ? 4 : 2;
    std::memcpy(value, addressOf(s, f), bytes);
    return 0;
}

void ccSaveTiBank()
{
    std::lock_guard<std::mutex> hold(bankLock);
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            saved[s][f] = load(s, f);
}

void ccRestoreTiBank()
{
    std::lock_guard<std::mutex> hold(bankLock);
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            store(s, f, saved[s][f]);
}

void ccTiBankToFactory()
{
    std::lock_guard<std::mutex> hold(bankLock);
    toFactory();
}

SHELL_FUNC(cc_query);
SHELL_VAR(cc_acqTICons);
