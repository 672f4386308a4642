// The look-up-table chain: each constraint picks its feature's entry of the
// channel's table, publishes it, and hands the entry's nested table on to the next
// feature's look-up-table parameter, whose notice runs the next constraint.
#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/conversions/vert_bandwidth.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/vertical/vert_constraints.h"
#include "constraints/vertical/vert_ids.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/pseudo_func_manager.h"
#include "vertical/gain_click.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut_source.h"

using namespace vertid;

namespace {

constexpr int32_t NumberOfSigLimits = 6;

template <typename T>
T* arr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

bool isChannel(int32_t elem) { return 0 <= elem && elem < VERT_NUM_CHANNELS; }

// The output that receives the chosen entry's nested table, by the kind in the
// table's value; null for a kind the function has no output for.
struct KindOutputs {
    int32_t kind[5];
    int argIndex[5];
};

int64_t* constrainedLut(void** args, const KindOutputs& outs, int32_t kind, int32_t channel)
{
    for (int i = 0; i < 5; ++i)
        if (outs.kind[i] == kind)
            return &arr<int64_t>(args, outs.argIndex[i])[channel];
    return nullptr;
}

float attenuationOf(const float* scale, uint32_t wavelength, int32_t channel)
{
    return scale[channel] * getWavelengthMultiplier(wavelength, channel);
}

bool hasNoticeOf(void** args, uint32_t paramId)
{
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i)
        if (static_cast<uint32_t>(notices[i].paramId) == paramId)
            return true;
    return false;
}

// Coupling and termination: the entry whose enumerator is requested, else entry 0;
// the request keeps its value.
int32_t setEnumeratedFeature(void** args, uint32_t ownLut, const KindOutputs& outs)
{
    auto* setting = arr<int32_t>(args, 2);
    auto* actual = arr<dbmsInOutAllArrayDataType>(args, 7);
    auto* requested = arr<dbmsInOutAllArrayDataType>(args, 8);
    const int64_t* lut = arr<int64_t>(args, 10);
    const bool tableChanged = hasNoticeOf(args, ownLut);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t c = notices[i].elem;
        if (!isChannel(c))
            continue;
        const VCLUT table(lut[c]);
        if (!table.hasData())
            continue;
        int64_t* constrained = constrainedLut(args, outs, table.constrainedKind(), c);
        SYS_ASSERT(NULL != constrained);
        dbmsRWEnumListType& actualRec = actual->values[c].enumData;
        dbmsRWEnumListType& requestedRec = requested->values[c].enumData;
        if (tableChanged) {
            table.setEnablesOfEnumList(&actualRec.list);
            table.setEnablesOfEnumList(&requestedRec.list);
        }
        int32_t g = table.length() - 1;
        while (g > 0 && table[g].enumValue() != requestedRec.currentValue)
            --g;
        const VCLUTE entry = table[g];
        setting[c] = static_cast<int32_t>((static_cast<uint32_t>(entry.rtlSetting()) & 0xFFFFu) | table.flags());
        actualRec.currentValue = entry.enumValue();
        entry.updateLUTin(constrained);
    }
    return 0;
}

}  // namespace

// Outputs: setting word, LUTs of kinds 2, 3, 5, 4, actual bandwidth, LUT of kind 6,
// menu records, limited flag. Inputs: bandwidth LUT, requested bandwidth. Force
// flags (not used).
int32_t setBandwidth(int32_t, void** args)
{
    static const KindOutputs outs{{2, 3, 5, 4, 6}, {3, 4, 5, 6, 8}};
    auto* setting = arr<int32_t>(args, 2);
    auto* actual = arr<float>(args, 7);
    auto* menu = arr<dbmsInOutAllArrayDataType>(args, 9);
    auto* limited = arr<uint32_t>(args, 10);
    const int64_t* lut = arr<int64_t>(args, 11);
    const float* request = arr<float>(args, 12);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    const int32_t count = cfNoticeCount(args);
    uint32_t tableChanged = 0;
    for (int32_t i = 0; i < count; ++i)
        if (static_cast<uint32_t>(notices[i].paramId) == signalPathMgr_bandwidthLUT &&
            isChannel(notices[i].elem))
            tableChanged |= 1u << notices[i].elem;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = notices[i].elem;
        if (!isChannel(c))
            continue;
        const VCLUT table(lut[c]);
        if (!table.hasData())
            continue;
        int64_t* constrained = constrainedLut(args, outs, table.constrainedKind(), c);
        SYS_ASSERT(NULL != constrained);
        const int32_t n = table.length();
        if (tableChanged & (1u << c)) {
            dbmsEnumList& list = menu->values[c].enumData.list;
            list.numValues = n;
            list.enableMask = dbmsEnumMaskType{};
            list.grayMask = dbmsEnumMaskType{};
            for (int32_t p = 0; p < n; ++p) {
                list.enableMask.word[2 - p / 64] |= 1ULL << (p % 64);
                list.grayMask.word[2 - p / 64] |= 1ULL << (p % 64);
                list.values[p] = p == 0 ? VERTbwFull : vertEnumForFloatBW(table[n - 1 - p].realValue());
            }
        }
        // Nearest on a logarithmic scale: the boundary is the neighbours' geometric
        // mean, and a request on it takes the upper entry.
        const float r = request[c];
        int32_t g = n - 1;
        while (g > 0 && r * r < table[g - 1].realValue() * table[g].realValue())
            --g;
        const VCLUTE entry = table[g];
        setting[c] = static_cast<int32_t>((static_cast<uint32_t>(entry.rtlSetting()) & 0xFFFFu) | table.flags());
        actual[c] = entry.realValue();
        limited[c] = g != n - 1 ? DBMStrue : DBMSfalse;
        entry.updateLUTin(constrained);
    }
    return 0;
}

// Outputs: setting word, LUTs of kinds 1, 3, 4, 5, actual coupling records,
// requested coupling records (masks), LUT of kind 6. Input: coupling LUT.
int32_t setCoupling(int32_t, void** args)
{
    static const KindOutputs outs{{1, 3, 4, 5, 6}, {3, 4, 5, 6, 9}};
    return setEnumeratedFeature(args, signalPathMgr_couplingLUT, outs);
}

// As setCoupling with LUTs of kinds 2, 1, 3, 4 and the termination LUT.
int32_t setTermination(int32_t, void** args)
{
    static const KindOutputs outs{{2, 1, 3, 4, 6}, {3, 4, 5, 6, 9}};
    return setEnumeratedFeature(args, signalPathMgr_terminationLUT, outs);
}

// Outputs: gain, gain setting word, four LUTs (the third, the offset LUT, written),
// limited gain, an unused 64-bit, offset range records, sixth limit value. Inputs:
// gain LUT, gain click, attenuation scale, wavelength. Force flags.
int32_t setGainSetting(int32_t, void** args)
{
    auto* gain = arr<float>(args, 2);
    auto* setting = arr<int32_t>(args, 3);
    auto* offsetLut = arr<int64_t>(args, 6);
    auto* limitedGain = arr<float>(args, 8);
    auto* range = arr<dbmsInOutAllArrayDataType>(args, 10);
    auto* sixth = arr<float>(args, 11);
    const int64_t* lut = arr<int64_t>(args, 12);
    const int32_t* click = arr<int32_t>(args, 13);
    const float* scale = arr<float>(args, 14);
    const uint32_t wavelength = *arr<uint32_t>(args, 15);
    auto* force = arr<int32_t>(args, 16);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t c = notices[i].elem;
        if (!isChannel(c))
            continue;
        const VCLUT table(lut[c]);
        if (!table.hasData())
            continue;
        SYS_ASSERT(VERTFEATURE_OFFSET == table.constrainedKind());
        const double g = gainClickToFloat(click[c]);
        const float s = attenuationOf(scale, wavelength, c);
        const auto threshold = static_cast<float>((g * 1.002) / s);
        const int32_t last = table.length() - 1;
        const float gmax = table[last].realValue() * s;
        int32_t k = last - 1;
        while (k > 0 && table[k].realValue() > threshold)
            --k;
        if (k < 0)
            k = 0;   // a one-entry table has nothing below its ceiling
        const VCLUTE entry = table[k];
        setting[c] = static_cast<int32_t>((static_cast<uint32_t>(k) << 8) |
                                          (static_cast<uint32_t>(entry.rtlSetting()) & 0xFFu) | table.flags());
        gain[c] = static_cast<float>(g);
        limitedGain[c] = static_cast<float>(g) > gmax ? gmax : static_cast<float>(g);

        int64_t limitsValue = 0;
        entry.updateLUTin(&limitsValue);
        const VCLUT limits(limitsValue);
        SYS_ASSERT(limits.hasData());
        SYS_ASSERT(NumberOfSigLimits == limits.length());
        dbmsRWFloatType& r = range->values[c].floatData;
        float lo = limits[0].realValue() * s;
        float hi = limits[1].realValue() * s;
        if ((limits[0].rtlSetting() & 1) == 0 && (limits[1].rtlSetting() & 1) == 0) {
            lo = std::fmax(lo, limits[3].realValue());
            hi = std::fmin(hi, limits[4].realValue());
        }
        r.minValue = std::fmin(lo, 0.0f);
        r.maxValue = std::fmax(hi, 0.0f);
        r.resolution = 0.0f;
        force[c] = 1;
        sixth[c] = limits[5].realValue();
        entry.updateLUTin(&offsetLut[c]);
    }
    return 0;
}

// Output: gain click. Input: requested gain click.
int32_t setGainClick(int32_t, void** args)
{
    auto* click = arr<int32_t>(args, 2);
    const int32_t* requested = arr<int32_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t c = notices[i].elem;
        if (isChannel(c))
            click[c] = requested[c];
    }
    return 0;
}

// Output: gain-click range records. Inputs: gain LUT, attenuation scale,
// wavelength. Force flags: force set, force notify.
int32_t setGainMinMax(int32_t, void** args)
{
    auto* range = arr<dbmsInOutAllArrayDataType>(args, 2);
    const int64_t* lut = arr<int64_t>(args, 3);
    const float* scale = arr<float>(args, 4);
    const uint32_t wavelength = *arr<uint32_t>(args, 5);
    auto* forceSet = arr<int32_t>(args, 6);
    auto* forceNotify = arr<int32_t>(args, 7);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t c = notices[i].elem;
        if (!isChannel(c))
            continue;
        const VCLUT table(lut[c]);
        if (!table.hasData())
            continue;
        const float s = attenuationOf(scale, wavelength, c);
        dbmsRWLongType& r = range->values[c].longData;
        r.minValue = floatToGainClick(table[0].realValue() * s);
        r.maxValue = floatToGainClick(table[table.length() - 1].realValue() * s);
        forceSet[c] = 1;
        forceNotify[c] = -9;
    }
    return 0;
}

// Outputs: offset, upper and lower limit. Inputs: requested offset, offset LUT,
// attenuation scale, wavelength.
int32_t setOffset(int32_t, void** args)
{
    auto* offset = arr<float>(args, 2);
    auto* upperLimit = arr<float>(args, 3);
    auto* lowerLimit = arr<float>(args, 4);
    const float* requested = arr<float>(args, 5);
    const int64_t* lut = arr<int64_t>(args, 6);
    const float* scale = arr<float>(args, 7);
    const uint32_t wavelength = *arr<uint32_t>(args, 8);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t c = notices[i].elem;
        if (!isChannel(c))
            continue;
        const VCLUT limits(lut[c]);
        if (!limits.hasData() || limits.length() < NumberOfSigLimits)
            continue;
        const float s = attenuationOf(scale, wavelength, c);
        float lower = limits[3].realValue();
        float upper = limits[4].realValue();
        if (limits[3].rtlSetting() != 0)
            lower += requested[c];
        if (limits[4].rtlSetting() != 0)
            upper += requested[c];
        offset[c] = requested[c];
        lowerLimit[c] = lower * s;
        upperLimit[c] = upper * s;
    }
    return 0;
}

int32_t setOffsetMinMax(int32_t, void**) { return 0; }

// Output: the requested gain clicks. Inputs: the written gain, the current clicks,
// the minimum click of each element, then the maximum of each.
int32_t setFloatGain(int32_t, void** args)
{
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    if (!isChannel(e))
        return 1;
    int32_t& result = arr<int32_t>(args, 0)[e];
    const CfStepKind kind = cfPendingStep();
    if (kind == cfStepDirect) {
        result = floatToGainClick(*arr<float>(args, 1));
        return 0;
    }
    if (kind == cfStepUnhandled)
        return 1;
    const uint32_t grat = dbDirty->getEnum(dsyMgr_gratType, dbErrorAssert, 0);
    const int32_t current = arr<int32_t>(args, 2)[e];
    int32_t h = gainClickCoarse(current);
    int32_t f = gainClickFine(current);
    int32_t d = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    int32_t click;
    if (kind == cfStepCoarse) {
        if (d < 0 && f != 0)
            ++d;   // the first step down from a fine value lands on its coarse value
        click = makeGainClick(h + d, 0);
        const bool video = grat == GRATntsc || grat == GRATpal;
        const bool fromMinus2 = h == -2 && f == 0 && h + d == -3;
        const bool fromMinus3 = h == -3 && f == 0 && h + d == -2;
        if (video && (fromMinus2 || fromMinus3))
            click = makeGainClick(-3, 43);
    } else {
        f = static_cast<int16_t>(f + d);
        while (f < 0) {
            --h;
            f += clixInRange(h);
        }
        while (f > clixInRange(h)) {
            f -= clixInRange(h);
            ++h;
        }
        click = makeGainClick(h, f);
    }
    const int32_t minimum = *arr<int32_t>(args, 3 + e);
    const int32_t maximum = *arr<int32_t>(args, 3 + VERT_NUM_CHANNELS + e);
    if (click > maximum)
        click = maximum;
    if (click < minimum)
        click = minimum;
    result = click;
    return 0;
}
