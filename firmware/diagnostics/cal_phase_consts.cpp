#include "diagnostics/cal_phase_consts.h"

#include "diagnostics/cal_const_store.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/sys_log.h"
#include "shellSym.h"

int32_t phaseCalCenteringSkew = 0;
int32_t phaseCalFractionPU = 0x7FFFFFFF;
int32_t phaseCalFractionPELM = 0x7FFFFFFF;
int32_t digPhaseDebugConst = 0;
float phaseCalSkewAdj = 0.0f;
float phaseCalInitFiftyPU = 200.0f;
float phaseCalInitFiftyPELM = 200.0f;
float chanSkew4ChanModeCons[4] = {};
float chanSkew2ChanModeCons[CHAN_SKEW_PAIR_ROWS][2] = {};
float chanSkew4ChanModeSpc[4] = {};
float chanSkew2ChanModeSpc[CHAN_SKEW_PAIR_ROWS][2] = {};

namespace {

// One bank entry: {address, default, minimum, maximum} with the id and name that
// reach it; arrays are one entry of several values.
struct Entry {
    int32_t id;
    const char* name;
    int32_t bank;
    CalConstType type;   // CC_TYPE_LONG or CC_TYPE_FLOAT
    void* address;
    int32_t count;
    double factory, minimum, maximum;
};

constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

Entry kEntries[] = {
    {CC_PhsCalCenterSkew, "CC_PhsCalCenterSkew", CC_DEMUX_BANK, CC_TYPE_LONG, &phaseCalCenteringSkew, 1, 0, -800, 800},
    {CC_ACQ_PHSOFFS_FRAC_PU, "CC_ACQ_PHSOFFS_FRAC_PU", CC_DEMUX_BANK, CC_TYPE_LONG, &phaseCalFractionPU, 1, 0x7FFFFFFF,
     kLongMin, kLongMax},
    {CC_ACQ_PHSOFFS_FRAC_PELM, "CC_ACQ_PHSOFFS_FRAC_PELM", CC_DEMUX_BANK, CC_TYPE_LONG, &phaseCalFractionPELM, 1,
     0x7FFFFFFF, kLongMin, kLongMax},
    {CC_ACQ_PHSDEBUGCONST, "CC_ACQ_PHSDEBUGCONST", CC_DEMUX_BANK, CC_TYPE_LONG, &digPhaseDebugConst, 1, 0, 0, 0x1FF},
    {CC_ACQ_PHS_SKEW_ADJ, "CC_ACQ_PHS_SKEW_ADJ", CC_DEMUX_BANK, CC_TYPE_FLOAT, &phaseCalSkewAdj, 1, 0, -1, 1},
    {CC_ACQ_PHS_INIT50_PU, "CC_ACQ_PHS_INIT50_PU", CC_SERVICE2_BANK, CC_TYPE_FLOAT, &phaseCalInitFiftyPU, 1, 200, -200,
     200},
    {CC_ACQ_PHS_INIT50_PELM, "CC_ACQ_PHS_INIT50_PELM", CC_SERVICE2_BANK, CC_TYPE_FLOAT, &phaseCalInitFiftyPELM, 1, 200,
     -200, 200},
    {1077, "CC_ACQ_CHANSKEW_4CHAN", CC_DEMUX_BANK, CC_TYPE_FLOAT, chanSkew4ChanModeCons, 4, 0, -2e-9, 2e-9},
    {1078, "CC_ACQ_CHANSKEW_2CHAN", CC_DEMUX_BANK, CC_TYPE_FLOAT, chanSkew2ChanModeCons, 2 * CHAN_SKEW_PAIR_ROWS, 0,
     -2e-9, 2e-9},
    {1079, "CC_ACQ_CHANSKEW_4CHAN_SPC", CC_DEMUX_BANK, CC_TYPE_FLOAT, chanSkew4ChanModeSpc, 4, 0, -2e-9, 2e-9},
    {1080, "CC_ACQ_CHANSKEW_2CHAN_SPC", CC_DEMUX_BANK, CC_TYPE_FLOAT, chanSkew2ChanModeSpc, 2 * CHAN_SKEW_PAIR_ROWS, 0,
     -2e-9, 2e-9},
};
constexpr size_t kCount = sizeof kEntries / sizeof kEntries[0];

std::mutex bankLock;

Entry* entryOf(int32_t id)
{
    for (Entry& e : kEntries)
        if (e.id == id)
            return &e;
    return nullptr;
}

void setFactory(Entry& e)
{
    for (int32_t k = 0; k < e.count; ++k) {
        if (e.type == CC_TYPE_LONG)
            static_cast<int32_t*>(e.address)[k] = static_cast<int32_t>(e.factory);
        else
            static_cast<float*>(e.address)[k] = static_cast<float>(e.factory);
    }
}

}  // namespace

const char* cc_phaseName(int32_t id)
{
    const Entry* e = entryOf(id);
    return e != nullptr ? e->name : nullptr;
}

int32_t cc_phaseTypeOf(int32_t id)
{
    const Entry* e = entryOf(id);
    return e != nullptr ? e->type : CC_TYPE_NONE;
}

int32_t cc_phaseIdByName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (const Entry& e : kEntries)
        if (e.count == 1 && std::strcmp(e.name, name) == 0)
            return e.id;
    return -1;
}

int32_t cc_phaseQuery(void* value, int32_t id)
{
    const Entry* e = entryOf(id);
    if (e == nullptr || value == nullptr)
        return -1;
    std::lock_guard<std::mutex> hold(bankLock);
    std::memcpy(value, e->address, 4 * static_cast<size_t>(e->count));
    return 0;
}

int32_t cc_phasePut(int32_t id, const void* value)
{
    Entry* e = entryOf(id);
    if (e == nullptr || value == nullptr)
        return -1;
    // Arrays are reached by id as a whole: each value clipped on its own.
    int32_t result = 1;
    std::lock_guard<std::mutex> hold(bankLock);
    for (int32_t k = 0; k < e->count; ++k) {
        double v = e->type == CC_TYPE_LONG ? static_cast<const int32_t*>(value)[k] : static_cast<const float*>(value)[k];
        const double wanted = v;
        if (v < e->minimum)
            v = e->minimum;
        else if (v > e->maximum)
            v = e->maximum;
        if (e->type == CC_TYPE_LONG)
            static_cast<int32_t*>(e->address)[k] = static_cast<int32_t>(v);
        else
            static_cast<float*>(e->address)[k] = static_cast<float>(v);
        if (v != wanted && !std::isnan(wanted)) {
            SYS_logMsg("cc_loadV: %s was %.6g; clipped\n", e->name, wanted);
            result = 0;
        }
    }
    return result;
}

bool cc_phaseHolds(const void* address)
{
    const auto* a = static_cast<const unsigned char*>(address);
    for (const Entry& e : kEntries) {
        const auto* first = static_cast<const unsigned char*>(e.address);
        if (a >= first && a < first + 4 * e.count)
            return true;
    }
    return false;
}

bool cc_phaseLimits(const void* address, double* factory, double* minimum, double* maximum)
{
    const auto* a = static_cast<const unsigned char*>(address);
    for (const Entry& e : kEntries) {
        const auto* first = static_cast<const unsigned char*>(e.address);
        if (a >= first && a < first + 4 * e.count) {
            *factory = e.factory;
            *minimum = e.minimum;
            *maximum = e.maximum;
            return true;
        }
    }
    return false;
}

void ccPhaseBanksToFactory()
{
    std::lock_guard<std::mutex> hold(bankLock);
    for (Entry& e : kEntries)
        setFactory(e);
}

SHELL_VAR(phaseCalCenteringSkew);
SHELL_VAR(phaseCalFractionPU);
SHELL_VAR(phaseCalFractionPELM);
SHELL_VAR(digPhaseDebugConst);
SHELL_VAR(phaseCalSkewAdj);
SHELL_VAR(phaseCalInitFiftyPU);
SHELL_VAR(phaseCalInitFiftyPELM);
SHELL_VAR(chanSkew4ChanModeCons);
SHELL_VAR(chanSkew2ChanModeCons);
SHELL_VAR(chanSkew4ChanModeSpc);
SHELL_VAR(chanSkew2ChanModeSpc);
